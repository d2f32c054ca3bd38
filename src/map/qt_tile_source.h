// Where the map's tile images come from: the network (a URL template, with
// a disk cache), an MBTiles file or a folder of z/x/y.png files, behind one
// interface. tile() never waits: it gives the tile when at hand and an
// empty image otherwise; a source that fetches says tileArrived when one
// comes and failed once when it cannot deliver (not once per tile).
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

#include "map/map_options.h"
#include "map/web_mercator.h"

class CTileSource : public QObject {
  Q_OBJECT

 public:
  ~CTileSource() override = default;

  virtual QImage tile(const map::TileId& id) = 0;
  // The zooms the source has tiles for; the map draws deeper zooms from
  // the deepest tiles, enlarged.
  virtual int minZoom() const { return 0; }
  virtual int maxZoom() const { return 19; }
  // The text the map shows in its corner (the tiles' licence asks for it).
  virtual QString attribution() const { return {}; }
  // Whether tiles asked for are still on their way.
  virtual bool busy() const { return false; }
  // Drops the tiles asked for and not yet requested (the map moved on).
  virtual void forgetQueued() {}
  // The last failure, empty when none.
  QString lastError() const { return lastError_; }

 signals:
  void tileArrived(int z, int x, int y);
  void failed(const QString& message);

 protected:
  // Says the failure unless one was said since the last tile that came.
  void reportFailure(const QString& message);
  void clearFailure() { failureSaid_ = false; }

 private:
  QString lastError_;
  bool failureSaid_ = false;
};

// The source the options name; null with a message in *error when it cannot
// be opened (a missing file or folder, a file that is not MBTiles, a bad URL
// template). Source None gives null and no error. Downloads are cached in
// cacheFolder.
std::unique_ptr<CTileSource> makeTileSource(const map::MapOptions& options, const QString& cacheFolder,
                                            QString* error);
// The options for a text given on a command line: an http(s) URL template,
// an .mbtiles file or a folder.
map::MapOptions optionsForTiles(const std::string& text);
