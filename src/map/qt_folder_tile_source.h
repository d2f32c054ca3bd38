// Tiles from a folder laid out as tile servers and tile downloaders write
// them: <folder>/<z>/<x>/<y>.png (or .jpg).
#pragma once

#include "map/qt_tile_source.h"

class CFolderTileSource : public CTileSource {
  Q_OBJECT

 public:
  explicit CFolderTileSource(QString folder);
  QImage tile(const map::TileId& id) override;
  int minZoom() const override { return minZoom_; }
  int maxZoom() const override { return maxZoom_; }

 private:
  QString folder_;
  int minZoom_ = 0;
  int maxZoom_ = 19;
};
