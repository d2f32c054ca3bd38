// Draws one frame of the map with QPainter, for the window's map view and
// for `kestrava-cli map` alike: the tiles (or a plain background with a
// grid where there are none), the distance filter's ring, the receiver's
// error circle, the caches' markers (grouped into clusters with their count
// where they would overlap), the selected cache on top, the centre, the
// receiver, a scale bar and the tiles' attribution. Frames visit only the
// markers in view, so 100,000 shown caches draw as quickly as a thousand.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "map/map_markers.h"
#include "map/marker_index.h"

class CTileSource;
class QPainter;

struct MapPosition {
  double latitude = 0;
  double longitude = 0;
};

// What a frame shows besides the tiles.
struct MapScene {
  const map::MarkerIndex* markers = nullptr;
  const std::vector<map::MarkerLook>* looks = nullptr;  // one per point, or null
  int selected = -1;                                  // a point, or -1
  const std::vector<uint32_t>* alsoSelected = nullptr;  // further selected points, or null
  std::optional<MapPosition> centre;
  std::optional<MapPosition> receiver;
  double receiverErrorMetres = 0;       // 0: no error circle
  double ringMetres = 0;                // the distance filter's radius round the centre; 0: none
  double unitMetres = 1000;             // the scale bar's unit
};

class CMapRenderer {
 public:
  // Markers closer than this share a cluster.
  static constexpr int kClusterPixels = 28;
  static constexpr int kMarkerPixels = 20;
  static const QColor& backgroundColour();

  CMapRenderer();

  // The source to draw tiles from; null draws the plain background.
  void setSource(CTileSource* source) { source_ = source; }
  CTileSource* source() const { return source_; }

  // Draws a frame of the viewport's size at the painter's origin.
  void render(QPainter& painter, const map::Viewport& viewport, const MapScene& scene);
  // What the last frame drew (singles and clusters), for hit tests.
  const std::vector<map::MapItem>& items() const { return items_; }
  // Whether the last frame drew any tile.
  bool drewTiles() const { return drewTiles_; }

  // The item under the pixel in the last frame, nearest first, or null.
  const map::MapItem* itemAt(double pixelX, double pixelY) const { return itemIn(items_, pixelX, pixelY); }
  // The same among any items (a marker's or cluster's disc round its point).
  static const map::MapItem* itemIn(const std::vector<map::MapItem>& items, double pixelX, double pixelY);

 private:
  void drawTiles(QPainter& painter, const map::Viewport& viewport);
  void drawMarkers(QPainter& painter, const MapScene& scene);
  const QImage& markerImage(map::MarkerLook look, bool selected);
  const QImage& clusterImage(uint32_t count);

  CTileSource* source_ = nullptr;
  QImage strip_;
  QHash<int, QImage> markerImages_;
  QHash<QString, QImage> clusterImages_;
  std::vector<map::MapItem> items_;
  bool drewTiles_ = false;
};
