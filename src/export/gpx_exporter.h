// GPX 1.0 with the Groundspeak cache extension 1/0/1, the file today's
// handheld receivers and phone apps load for paperless caching: per cache
// every field the loader reads (descriptions, hint, logs, travel bugs), and
// the user's field note as the first log when asked. Our own loader reads
// the file back into the same records.
//
// The file streams: each cache is formatted into one reused buffer and
// written, so an export of any size holds one cache's text at a time.
#pragma once

#include <string>

#include "export/waypoint_exporter.h"
#include "persist/date_record.h"

class CacheDatabase;
struct FieldNote;

class GpxExporter : public WaypointExporter {
 public:
  // Texts kept in the text store are read back through `textStore` (may be
  // null when no text is stored).
  explicit GpxExporter(CacheDatabase* textStore = nullptr) : textStore_(textStore) {}
  ~GpxExporter() override;

  std::FILE* Open(const std::string& path) override;
  void Close() override;
  void Write(const Geocache& cache) override;
  // A plain `wpt` as a pocket query's waypoint file holds it: name, comment,
  // description, symbol and type, no cache extension.
  void WriteAdditional(const AdditionalWaypoint& waypoint, const Geocache& parent) override;

  // The header names the file as the waypoint file that goes beside an
  // export (its WriteAdditional waypoints), not as the caches.
  bool waypointFile = false;
  // The cache's field note goes out as its first log (on by default).
  bool withFieldNotes = true;
  // The finder named in those logs: the user's alias.
  std::u16string finder;
  // The header's time, as a local date record (default: the clock's now).
  bool fixedTime = false;
  DateRecord headerTime;

  // The bytes of one cache's wpt element.
  std::string waypoint(const Geocache& cache);

 private:
  void appendWaypoint(const Geocache& cache, std::string& out);
  void appendWaypointRow(const Geocache& cache, std::string& out);
  void appendNoteLog(const FieldNote& note, std::string& out);
  // The text itself, or the stored text a reference points at when the
  // field's stored flag is set.
  std::string resolved(const std::u16string& text, bool stored);

  CacheDatabase* textStore_;
  std::string buffer_;
};
