/*
 * Converts between latitude and longitude, a unit square for the whole world, and pixels and tiles
 * at a zoom. In the square x runs east from longitude -180 and y runs south from the northern
 * edge, both from 0 to 1; x wraps round, y ends at its edges. A Viewport holds its centre in these
 * units, so its zoom changes only the scale, and tilesCovering, panning and zooming all work from
 * that centre. The zoom is clamped wherever a size is derived from it.
 */
#include "map/web_mercator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace map {

namespace {

// 1.25 gives 0.25 and -0.25 gives 0.75. A tiny negative x rounds up to exactly 1 after the
// subtraction, which would be one column too far, hence the 0.
double wrapUnit(double x) {
  x -= std::floor(x);
  return x >= 1 ? 0 : x;
}

}  // namespace

double worldX(double longitude) { return (longitude + 180.0) / 360.0; }

// The clamp keeps tan() away from the poles, where the projection runs to infinity. The equator
// gives 0.5.
double worldY(double latitude) {
  const double lat = std::clamp(latitude, -kMaxLatitude, kMaxLatitude) * std::numbers::pi / 180.0;
  return (1.0 - std::asinh(std::tan(lat)) / std::numbers::pi) / 2.0;
}

WorldPoint toWorld(double latitude, double longitude) { return {worldX(longitude), worldY(latitude)}; }

double longitudeOf(double x) { return x * 360.0 - 180.0; }

double latitudeOf(double y) { return std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * y))) * 180.0 / std::numbers::pi; }

double worldPixels(int zoom) { return std::ldexp(static_cast<double>(kTileSize), clampZoom(zoom)); }

int tilesAcross(int zoom) { return 1 << clampZoom(zoom); }

int clampZoom(int zoom) { return std::clamp(zoom, kMinZoom, kMaxZoom); }

// The projection stretches with latitude, so a pixel covers less ground away from the equator:
// half as much at 60 degrees.
double metresPerPixel(double latitude, int zoom) {
  const double lat = std::clamp(latitude, -kMaxLatitude, kMaxLatitude) * std::numbers::pi / 180.0;
  return kEquatorMetres * std::cos(lat) / worldPixels(zoom);
}

TileId tileAt(double latitude, double longitude, int zoom) {
  const int n = tilesAcross(zoom);
  const WorldPoint p = toWorld(latitude, longitude);
  const int x = std::clamp(static_cast<int>(std::floor(wrapUnit(p.x) * n)), 0, n - 1);
  // A point on the southern edge has y = 1 and would give row n; the clamp puts it in the last
  // row.
  const int y = std::clamp(static_cast<int>(std::floor(p.y * n)), 0, n - 1);
  return {clampZoom(zoom), x, y};
}

// Zoom from bit 58 up, x in the 29 bits below it, y in the lowest 29. Keys stay distinct while x
// and y are neither negative nor 2^29 or more.
uint64_t tileKey(const TileId& tile) {
  return (static_cast<uint64_t>(tile.z) << 58) | (static_cast<uint64_t>(static_cast<uint32_t>(tile.x)) << 29) |
         static_cast<uint32_t>(tile.y);
}

// With the centre at 0.99, a point at 0.01 is -0.98 away, which becomes 0.02: just right of the
// middle, not a world to the left.
double Viewport::pixelX(double x) const {
  double dx = x - centre.x;
  dx -= std::round(dx);  // the copy of the world nearest the centre
  return dx * worldPixels(zoom) + width / 2.0;
}

double Viewport::pixelY(double y) const { return (y - centre.y) * worldPixels(zoom) + height / 2.0; }

// x is wrapped but y is not clamped, so a pixel above the map gives a y below 0.
WorldPoint Viewport::worldAt(double px, double py) const {
  const double world = worldPixels(zoom);
  return {wrapUnit(centre.x + (px - width / 2.0) / world), centre.y + (py - height / 2.0) / world};
}

// Positive steps move the centre east and south, so the picture itself shifts left and up.
void Viewport::panBy(double dx, double dy) {
  const double world = worldPixels(zoom);
  centre.x = wrapUnit(centre.x + dx / world);
  centre.y = std::clamp(centre.y + dy / world, 0.0, 1.0);
}

void Viewport::zoomAround(int steps, double px, double py) {
  const int target = clampZoom(zoom + steps);
  if (target == zoom) return;
  // The point under the pixel stays there: centre' = p - (p - centre) / scale.
  const double world = worldPixels(zoom);
  const double offsetX = (px - width / 2.0) / world;
  const double offsetY = (py - height / 2.0) / world;
  // One step in gives scale 2: an offset of 0.1 moves the centre by 0.05 and leaves 0.05, the same
  // number of pixels at the new zoom. The old zoom is needed up to here, so it is replaced last.
  const double scale = std::ldexp(1.0, target - zoom);
  centre.x = wrapUnit(centre.x + offsetX - offsetX / scale);
  centre.y = std::clamp(centre.y + offsetY - offsetY / scale, 0.0, 1.0);
  zoom = target;
}

std::vector<TileSlot> tilesCovering(const Viewport& viewport) {
  const double world = worldPixels(viewport.zoom);
  const int n = tilesAcross(viewport.zoom);
  // World pixel of the viewport's top-left corner.
  const double left = viewport.centre.x * world - viewport.width / 2.0;
  const double top = viewport.centre.y * world - viewport.height / 2.0;
  // Columns stay unwrapped and may be negative or past n. The - 1 below makes the last pixel
  // count, so a view that ends exactly on a tile's edge does not take in the next tile.
  const long long firstX = static_cast<long long>(std::floor(left / kTileSize));
  const long long lastX = static_cast<long long>(std::floor((left + viewport.width - 1) / kTileSize));
  const long long firstY = std::max(0LL, static_cast<long long>(std::floor(top / kTileSize)));
  const long long lastY =
      std::min<long long>(n - 1, static_cast<long long>(std::floor((top + viewport.height - 1) / kTileSize)));
  std::vector<TileSlot> slots;
  // Must come before reserve, where a negative count would turn into a huge one.
  if (lastY < firstY || lastX < firstX) return slots;
  slots.reserve(static_cast<size_t>((lastX - firstX + 1) * (lastY - firstY + 1)));
  for (long long ty = firstY; ty <= lastY; ++ty) {
    for (long long tx = firstX; tx <= lastX; ++tx) {
      // % keeps the sign in C++: with n = 8, column -1 gives -1, then 7. The slot's position uses
      // the unwrapped column, so repeated worlds stand side by side.
      const int wrapped = static_cast<int>(((tx % n) + n) % n);
      slots.push_back({{clampZoom(viewport.zoom), wrapped, static_cast<int>(ty)},
                       static_cast<int>(std::lround(tx * kTileSize - left)),
                       static_cast<int>(std::lround(ty * kTileSize - top))});
    }
  }
  return slots;
}

Viewport fitting(const std::vector<WorldPoint>& points, int width, int height, int margin, int maxZoom) {
  Viewport view;
  view.width = width;
  view.height = height;
  view.zoom = clampZoom(maxZoom);
  if (points.empty()) {
    view.zoom = kMinZoom;
    return view;
  }
  // Longitudes: the box is the circle less its widest gap between points.
  std::vector<double> xs;
  xs.reserve(points.size());
  double minY = 1;
  double maxY = 0;
  for (const WorldPoint& p : points) {
    xs.push_back(wrapUnit(p.x));
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  std::sort(xs.begin(), xs.end());
  // For longitudes 170 and -170 this gap is 0.056 and the inner one 0.944, so west becomes 170 and
  // the box spans 20 degrees, not 340. A single point has gap 1 and span 0 and keeps the largest
  // zoom allowed.
  double gap = xs.front() + 1 - xs.back();  // the gap across the antimeridian
  double west = xs.front();
  for (size_t i = 1; i < xs.size(); ++i) {
    if (xs[i] - xs[i - 1] > gap) {
      gap = xs[i] - xs[i - 1];
      west = xs[i];
    }
  }
  const double spanX = 1 - gap;
  const double spanY = maxY - minY;
  view.centre = {wrapUnit(west + spanX / 2), (minY + maxY) / 2};
  const double roomX = std::max(1, width - 2 * margin);
  const double roomY = std::max(1, height - 2 * margin);
  // Stops at kMinZoom even when the points still do not fit.
  while (view.zoom > kMinZoom && (spanX * worldPixels(view.zoom) > roomX || spanY * worldPixels(view.zoom) > roomY))
    --view.zoom;
  return view;
}

ScaleBar scaleBar(double metresPerPixel, int maxPixels, double unitMetres) {
  struct Unit {
    double metres;
    const char* name;
  };
  // Below one whole unit the bar counts in the unit's smaller one; nautical
  // miles have none in use and go to tenths and hundredths.
  const bool metric = unitMetres == 1000.0;
  const bool statute = std::abs(unitMetres - 1609.344) < 1e-6;
  const Unit large{unitMetres, metric ? "km" : statute ? "mi" : "nm"};
  const Unit small = metric ? Unit{1.0, "m"} : statute ? Unit{0.3048, "ft"} : large;
  ScaleBar bar;
  // Written as a negation so that NaN is turned away too.
  if (!(metresPerPixel > 0) || maxPixels <= 0) return bar;
  const double maxMetres = metresPerPixel * maxPixels;
  const Unit& unit = maxMetres >= large.metres ? large : small;
  const double maxCount = maxMetres / unit.metres;
  // The largest 1, 2 or 5 times a power of ten that fits: 35 m per pixel over 100 pixels are 3.5
  // km, so power is 1, 5 is too much and 2 km fits, 57 pixels long.
  double power = std::pow(10.0, std::floor(std::log10(maxCount)));
  double count = power;
  for (const double step : {5.0, 2.0, 1.0}) {
    // The small allowance keeps a limit of 5 that was computed a hair too low from falling to 2.
    if (step * power <= maxCount * (1 + 1e-9)) {
      count = step * power;
      break;
    }
  }
  bar.pixels = static_cast<int>(std::lround(count * unit.metres / metresPerPixel));
  char text[48];
  // Below 1 the label gets just the decimals it needs: 0.05 has -log10 of 1.3, so two, and 0.1
  // gets one.
  if (count >= 1) std::snprintf(text, sizeof text, "%.0f %s", count, unit.name);
  else std::snprintf(text, sizeof text, "%.*f %s", static_cast<int>(std::ceil(-std::log10(count) - 1e-9)), count, unit.name);
  bar.label = text;
  return bar;
}

}  // namespace map
