// Tiles from an MBTiles file: an SQLite database with a `tiles` table
// (zoom_level, tile_column, tile_row, tile_data as PNG or JPEG) whose rows
// count from the south (TMS), and a `metadata` table whose bounds and zoom
// range say where the file has tiles. The file is only read.
#pragma once

#include "map/qt_tile_source.h"

struct sqlite3;
struct sqlite3_stmt;

class CMbTilesSource : public CTileSource {
  Q_OBJECT

 public:
  explicit CMbTilesSource(const QString& path);
  ~CMbTilesSource() override;

  bool isOpen() const { return statement_ != nullptr; }
  QImage tile(const map::TileId& id) override;
  int minZoom() const override { return minZoom_; }
  int maxZoom() const override { return maxZoom_; }
  QString attribution() const override { return attribution_; }
  // West, south, east, north in degrees (the whole world when the file
  // does not say).
  const double* bounds() const { return bounds_; }

 private:
  void readMetadata();

  sqlite3* database_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
  int minZoom_ = 0;
  int maxZoom_ = 19;
  double bounds_[4] = {-180, -map::kMaxLatitude, 180, map::kMaxLatitude};
  QString attribution_;
};

// "west,south,east,north" in degrees; false for anything else (four numbers
// in range with west < east and south < north).
bool parseMbTilesBounds(const std::string& text, double bounds[4]);
