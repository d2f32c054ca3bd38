/*
 * Reads map tiles from image files on disk, learning the zoom range once from the folder's
 * subfolder names when constructed.
 */
#include "map/qt_folder_tile_source.h"

#include <QDir>
#include <QFileInfo>

CFolderTileSource::CFolderTileSource(QString folder) : folder_(std::move(folder)) {
  // The zoom folders present give the range.
  int lowest = map::kMaxZoom + 1;
  // Stays -1 when no zoom folder is found, and the default range then holds. Folders 3, 7 and
  // "old" give 3 to 7.
  int highest = -1;
  for (const QString& name : QDir(folder_).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const int z = name.toInt(&number);
    if (!number || z < map::kMinZoom || z > map::kMaxZoom) continue;
    lowest = std::min(lowest, z);
    highest = std::max(highest, z);
  }
  if (highest >= 0) {
    minZoom_ = lowest;
    maxZoom_ = highest;
  }
}

QImage CFolderTileSource::tile(const map::TileId& id) {
  const QString stem = QStringLiteral("%1/%2/%3/%4").arg(folder_).arg(id.z).arg(id.x).arg(id.y);
  for (const char* extension : {".png", ".jpg", ".jpeg"}) {
    const QString path = stem + QLatin1String(extension);
    if (!QFileInfo::exists(path)) continue;
    QImage image(path);
    // A file that does not decode falls through to the next extension.
    if (!image.isNull()) return image;
  }
  return {};
}
