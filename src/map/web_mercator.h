// Web Mercator (slippy map) arithmetic: positions as world coordinates from 0
// to 1 (x east from the antimeridian, y south from 85.05 N), the 256-pixel
// tiles of a zoom level, the tiles a viewport needs and the ground length of
// a pixel. Longitudes wrap; latitudes are held within what the projection
// shows (+-85.0511 degrees).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace map {

inline constexpr int kTileSize = 256;
inline constexpr int kMinZoom = 0;
inline constexpr int kMaxZoom = 20;
// atan(sinh(pi)): the latitude where the square world ends.
inline constexpr double kMaxLatitude = 85.05112877980659;
// The equator's length on the WGS 84 ellipsoid, as every tile server uses it.
inline constexpr double kEquatorMetres = 40075016.68557849;

struct WorldPoint {
  double x = 0;
  double y = 0;
};

// Longitude -180..180 to 0..1 (180 itself gives 1, the same meridian as 0).
double worldX(double longitude);
// Latitude to 0 (north) .. 1 (south), held within +-kMaxLatitude.
double worldY(double latitude);
WorldPoint toWorld(double latitude, double longitude);
double longitudeOf(double worldX);
double latitudeOf(double worldY);

// Pixels across the whole world at a zoom: 256 * 2^zoom.
double worldPixels(int zoom);
// Tiles across the world at a zoom: 2^zoom.
int tilesAcross(int zoom);
int clampZoom(int zoom);
// Ground metres one pixel spans at this latitude and zoom.
double metresPerPixel(double latitude, int zoom);

struct TileId {
  int z = 0;
  int x = 0;
  int y = 0;
  friend bool operator==(const TileId&, const TileId&) = default;
};
// The tile holding the position at the zoom.
TileId tileAt(double latitude, double longitude, int zoom);
// A key for maps and caches: z, x and y packed.
uint64_t tileKey(const TileId& tile);

// What the map shows: a centre, a zoom and a size in pixels.
struct Viewport {
  WorldPoint centre{0.5, 0.5};
  int zoom = 2;
  int width = 256;
  int height = 256;

  // Pixel of a world point, the copy of the world nearest the centre taken
  // so that the antimeridian is crossed seamlessly.
  double pixelX(double worldX) const;
  double pixelY(double worldY) const;
  // The world point under a pixel (x wrapped into 0..1, y not held).
  WorldPoint worldAt(double pixelX, double pixelY) const;
  // The centre moved by a number of pixels, x wrapped, y held within the world.
  void panBy(double dx, double dy);
  // Zooms by `steps` levels keeping the world point under the pixel in place.
  void zoomAround(int steps, double pixelX, double pixelY);
};

// One tile to draw and where its top-left corner lands on the viewport. The
// tile's x is wrapped into 0..2^z-1; rows above and below the world are left
// out.
struct TileSlot {
  TileId tile;
  int left = 0;
  int top = 0;
};
std::vector<TileSlot> tilesCovering(const Viewport& viewport);

// The smallest zoom (from maxZoom down) at which every point fits inside the
// viewport less a margin, and the centre of their box. One point gives
// maxZoom centred on it; none gives zoom 0 on the whole world. The box is
// taken the short way round, across the antimeridian when that is shorter.
Viewport fitting(const std::vector<WorldPoint>& points, int width, int height, int margin, int maxZoom);

// A scale bar: the longest length of 1, 2 or 5 times a power of ten in the
// unit (metres per unit, or the unit's smaller one below a whole unit) that
// fits in maxPixels.
struct ScaleBar {
  int pixels = 0;
  std::string label;  // e.g. "500 m", "2 km", "200 ft", "1 mi", "0.5 nm"
};
// unitMetres: 1000 (km), 1609.344 (mi) or 1852 (nm).
ScaleBar scaleBar(double metresPerPixel, int maxPixels, double unitMetres);

}  // namespace map
