// Counts over every cache of the database, hidden or not, and the rows of
// the "GPX File Info" report made from them. Rows whose count is 0 are left
// out; the two heading rows are always there.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cachedb/cache_tables.h"

class CacheDatabase;
struct LoadedGpxFile;

struct GpxFileStatistics {
  static constexpr int kTypeCount = cache_tables::kTypeCount;

  int64_t caches = 0;
  int64_t travelBugs = 0;        // every entry of every cache's travelBugs
  int64_t additionalWaypoints = 0;  // joined to a cache or not
  int64_t orphanWaypoints = 0;      // whose cache is not loaded
  int64_t byType[kTypeCount] = {};  // by typeIndex()
  int64_t found = 0;             // non-empty symbol, whatever the note says
  int64_t fieldNotes = 0;
  int64_t archived = 0;
  int64_t disabled = 0;          // not available
};

GpxFileStatistics countGpxFile(CacheDatabase& database);

// One row of the report: an image of the list's icon strip and two texts.
struct GpxFileInfoRow {
  GpxFileInfoRow() = default;
  GpxFileInfoRow(int image, std::u16string label, std::u16string count, std::u16string date = {},
                 std::u16string waypoints = {})
      : image(image),
        label(std::move(label)),
        count(std::move(count)),
        date(std::move(date)),
        waypoints(std::move(waypoints)) {}

  int image = 0;
  std::u16string label;
  std::u16string count;  // empty for the heading rows
  // Rows of a list of several files only: the file's date and its
  // additional waypoints.
  std::u16string date;
  std::u16string waypoints;

  bool operator==(const GpxFileInfoRow&) const = default;
};

// The report's rows in their fixed order; the first names the GPX file.
std::vector<GpxFileInfoRow> gpxFileInfoRows(const std::u16string& gpxPath, const GpxFileStatistics& counts);
// The report of a list of several files: a row per file that loaded (its
// path, caches, date and waypoints, all of its own), a row of the totals
// ("All Files": the caches listed, each once, and the waypoints joined), then
// the statistics rows.
std::vector<GpxFileInfoRow> gpxFileInfoRows(const std::vector<LoadedGpxFile>& files, const GpxFileStatistics& counts);
