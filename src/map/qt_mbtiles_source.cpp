/*
 * Serves map tiles out of an SQLite file through one prepared query that lives as long as the
 * source. The constructor opens the file, prepares the query and then reads the metadata, which
 * narrows the zoom range and bounds. A request outside those limits is answered with a null image
 * without touching the database. If opening fails, the query stays null, the failure is reported
 * and later requests also return null images.
 */
#include "map/qt_mbtiles_source.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <charconv>
#include <cmath>

// Writes to bounds only once the whole text has passed, so a caller's defaults survive bad input.
// "13.3,45.4,16.6,46.9" is accepted; "170,-20,-170,-10" is refused because west is not below east.
bool parseMbTilesBounds(const std::string& text, double bounds[4]) {
  double values[4];
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 4; ++i) {
    while (at < end && *at == ' ') ++at;
    const auto [next, error] = std::from_chars(at, end, values[i]);
    // from_chars also accepts "inf" and "nan", which the finiteness check turns away.
    if (error != std::errc() || !std::isfinite(values[i])) return false;
    at = next;
    while (at < end && *at == ' ') ++at;
    if (i < 3) {
      if (at == end || *at != ',') return false;
      ++at;
    }
  }
  if (at != end) return false;
  // Two limits per axis suffice, since the order check below bounds the other two values.
  if (values[0] < -180 || values[2] > 180 || values[1] < -90 || values[3] > 90) return false;
  if (!(values[0] < values[2]) || !(values[1] < values[3])) return false;
  std::copy(values, values + 4, bounds);
  return true;
}

CMbTilesSource::CMbTilesSource(const QString& path) {
  if (!QFileInfo(path).isFile()) {
    reportFailure(QStringLiteral("The MBTiles file does not exist: %1").arg(path));
    return;
  }
  const QByteArray name = path.toUtf8();
  // SQLite reads little on opening, so preparing the query is what shows whether this is a
  // database with the expected table and columns.
  if (sqlite3_open_v2(name.constData(), &database_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(database_,
                         "SELECT tile_data FROM tiles WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3",
                         -1, &statement_, nullptr) != SQLITE_OK) {
    // A failed open usually still leaves a handle that carries the error text, and the destructor
    // closes it; the handle is null only when memory ran out.
    reportFailure(QStringLiteral("%1 is not an MBTiles file (%2).")
                      .arg(path, QString::fromUtf8(database_ ? sqlite3_errmsg(database_) : "out of memory")));
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    return;
  }
  readMetadata();
}

CMbTilesSource::~CMbTilesSource() {
  // The statement goes first, because sqlite3_close refuses while one is still open. Both calls
  // accept null.
  sqlite3_finalize(statement_);
  sqlite3_close(database_);
}

void CMbTilesSource::readMetadata() {
  sqlite3_stmt* query = nullptr;
  // A file without this table still works, with the default range and bounds.
  if (sqlite3_prepare_v2(database_, "SELECT name, value FROM metadata", -1, &query, nullptr) != SQLITE_OK) return;
  int lowest = -1;
  int highest = -1;
  while (sqlite3_step(query) == SQLITE_ROW) {
    const unsigned char* key = sqlite3_column_text(query, 0);
    const unsigned char* value = sqlite3_column_text(query, 1);
    // Either column may be NULL, and a string cannot be built from a null pointer.
    if (!key || !value) continue;
    const std::string k(reinterpret_cast<const char*>(key));
    const std::string v(reinterpret_cast<const char*>(value));
    int number = 0;
    // Only the start has to be a number: "14.0" reads as 14.
    const bool isNumber = std::from_chars(v.data(), v.data() + v.size(), number).ec == std::errc();
    if (k == "minzoom" && isNumber && number >= map::kMinZoom && number <= map::kMaxZoom) lowest = number;
    else if (k == "maxzoom" && isNumber && number >= map::kMinZoom && number <= map::kMaxZoom) highest = number;
    else if (k == "bounds") parseMbTilesBounds(v, bounds_);
    else if (k == "attribution") attribution_ = QString::fromStdString(v);
  }
  sqlite3_finalize(query);
  if (lowest >= 0) minZoom_ = lowest;
  if (highest >= 0) maxZoom_ = highest;
  if (minZoom_ > maxZoom_) std::swap(minZoom_, maxZoom_);
}

QImage CMbTilesSource::tile(const map::TileId& id) {
  // The null query of a source that failed to open is caught here as well.
  if (!statement_ || id.z < minZoom_ || id.z > maxZoom_) return {};
  // Outside the bounds the file has nothing to give.
  const int n = map::tilesAcross(id.z);
  const double west = map::longitudeOf(static_cast<double>(id.x) / n);
  const double east = map::longitudeOf(static_cast<double>(id.x + 1) / n);
  const double north = map::latitudeOf(static_cast<double>(id.y) / n);
  const double south = map::latitudeOf(static_cast<double>(id.y + 1) / n);
  // A tile that merely touches the bounds has no area inside them and counts as outside.
  if (east <= bounds_[0] || west >= bounds_[2] || north <= bounds_[1] || south >= bounds_[3]) return {};
  // SQLite refuses new bindings on a statement that is still being stepped.
  sqlite3_reset(statement_);
  sqlite3_bind_int(statement_, 1, id.z);
  sqlite3_bind_int(statement_, 2, id.x);
  // With 8 rows, y 2 from the north is row 8 - 1 - 2 = 5.
  sqlite3_bind_int(statement_, 3, n - 1 - id.y);  // rows count from the south
  QImage image;
  const int step = sqlite3_step(statement_);
  if (step == SQLITE_ROW) {
    const void* data = sqlite3_column_blob(statement_, 0);
    const int size = sqlite3_column_bytes(statement_, 0);
    // The blob belongs to SQLite until the statement moves on, so it is decoded before the reset
    // below.
    if (data && size > 0) image.loadFromData(static_cast<const uchar*>(data), size);
    if (image.isNull())
      reportFailure(QStringLiteral("The MBTiles file holds a tile that is neither PNG nor JPEG (%1/%2/%3).")
                        .arg(id.z).arg(id.x).arg(id.y));
  } else if (step != SQLITE_DONE) {
    reportFailure(QStringLiteral("The MBTiles file could not be read: %1").arg(QString::fromUtf8(sqlite3_errmsg(database_))));
  }
  // Ends the read now, so no lock on the file is held between tiles.
  sqlite3_reset(statement_);
  return image;
}
