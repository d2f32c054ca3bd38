/*
 * Turns a choice of tile origin into a working source and keeps failure reports from repeating. A
 * text from the command line goes through optionsForTiles, which only sorts it by kind;
 * makeTileSource then checks the choice, builds the matching source and hands it over to the
 * caller, or gives null with a message.
 */
#include "map/qt_tile_source.h"

#include <QDir>
#include <QFileInfo>

#include "map/qt_folder_tile_source.h"
#include "map/qt_mbtiles_source.h"
#include "map/qt_online_tile_source.h"

// lastError_ takes each message, but the signal goes out for the first alone until clearFailure
// arms it again.
void CTileSource::reportFailure(const QString& message) {
  lastError_ = message;
  if (failureSaid_) return;
  failureSaid_ = true;
  emit failed(message);
}

std::unique_ptr<CTileSource> makeTileSource(const map::MapOptions& options, const QString& cacheFolder,
                                            QString* error) {
  QString message;
  std::unique_ptr<CTileSource> source;
  switch (options.source) {
    case map::TileSourceKind::None:
      break;
    case map::TileSourceKind::Online:
      if (!map::validUrlTemplate(options.url)) {
        message = QStringLiteral("The map's tile address must start with http:// or https:// and hold {z}, {x} and {y}: %1")
                      .arg(QString::fromStdString(options.url));
        break;
      }
      // Widened before multiplying: 2048 megabytes are 2147483648 bytes, one more than a 32-bit
      // int holds.
      source = std::make_unique<COnlineTileSource>(QString::fromStdString(options.url),
                                                   QString::fromStdString(options.attribution), cacheFolder,
                                                   static_cast<qint64>(options.cacheMegabytes) * 1024 * 1024);
      break;
    case map::TileSourceKind::MbTiles: {
      auto mbtiles = std::make_unique<CMbTilesSource>(QString::fromStdString(options.mbtilesPath));
      // The message is taken now because a refused source is destroyed at the end of this case.
      if (!mbtiles->isOpen()) message = mbtiles->lastError();
      else source = std::move(mbtiles);
      break;
    }
    case map::TileSourceKind::Folder: {
      const QString folder = QString::fromStdString(options.folderPath);
      if (folder.isEmpty() || !QFileInfo(folder).isDir())
        message = QStringLiteral("The map's tile folder does not exist: %1").arg(folder);
      else source = std::make_unique<CFolderTileSource>(folder);
      break;
    }
  }
  if (error) *error = message;
  return source;
}

map::MapOptions optionsForTiles(const std::string& text) {
  map::MapOptions options;
  // Nothing is opened here. What is neither an address nor an existing folder counts as an MBTiles
  // file, so a mistyped folder name fails later, in makeTileSource.
  if (text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0) {
    options.source = map::TileSourceKind::Online;
    options.url = text;
  } else if (QFileInfo(QString::fromStdString(text)).isDir()) {
    options.source = map::TileSourceKind::Folder;
    options.folderPath = text;
  } else {
    options.source = map::TileSourceKind::MbTiles;
    options.mbtilesPath = text;
  }
  return options;
}
