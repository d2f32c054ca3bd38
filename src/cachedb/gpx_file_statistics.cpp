/*
 * Counts the database's caches in one pass and turns the counts into the labelled rows of a
 * report. countGpxFile has to run first: the gpxFileInfoRows overloads take its result and never
 * look at the database, so the rows show it as it was at that call. The overloads differ in their
 * top rows, one path or a row per loaded file with a total, and share addStatistics for the rest.
 */
#include "cachedb/gpx_file_statistics.h"

#include "cachedb/cache_database.h"
#include "cachedb/geocache.h"
#include "persist/text_util.h"

namespace {

// Images of the list's icon strip the report borrows.
constexpr int kTravelBugImage = 10;
constexpr int kHeadingImage = 11;  // the blank image
constexpr int kFileImage = 12;
constexpr int kFoundImage = 17;
constexpr int kArchivedImage = 19;
constexpr int kDisabledImage = 20;

}  // namespace

GpxFileStatistics countGpxFile(CacheDatabase& database) {
  GpxFileStatistics counts;
  counts.caches = static_cast<int64_t>(database.caches.size());
  counts.additionalWaypoints = static_cast<int64_t>(database.additionalWaypoints().size());
  counts.orphanWaypoints = static_cast<int64_t>(database.orphanWaypointCount());
  for (const auto& cache : database.caches) {
    counts.travelBugs += static_cast<int64_t>(cache->travelBugs.size());
    const int type = cache->typeIndex();
    // The check keeps an index outside the table from writing past byType. Such a cache would
    // still count in the total and in the states below.
    if (type >= 0 && type < GpxFileStatistics::kTypeCount) ++counts.byType[type];
    // These tests are independent, so one cache can count in several: an archived cache that is
    // not available adds to both archived and disabled.
    if (cache->isFound()) ++counts.found;
    if (cache->fieldNote) ++counts.fieldNotes;
    if (cache->archived) ++counts.archived;
    if (!cache->available) ++counts.disabled;
  }
  return counts;
}

namespace {

std::u16string countText(int64_t count) {
  // The digits are ASCII, so each char widens to the same UTF-16 unit.
  const std::string digits = std::to_string(count);
  return std::u16string(digits.begin(), digits.end());
}

void addStatistics(std::vector<GpxFileInfoRow>& rows, const GpxFileStatistics& counts) {
  auto addCount = [&rows](int image, const std::u16string& label, int64_t count) {
    // Rows with a count of 0 are dropped here; the headings are pushed directly and so always
    // appear.
    if (count != 0) rows.push_back({image, label, countText(count)});
  };
  rows.push_back({kHeadingImage, u"--- Statistics ---", u""});
  addCount(kTravelBugImage, u"Travel Bugs", counts.travelBugs);
  addCount(kHeadingImage, u"Additional Waypoints", counts.additionalWaypoints);
  // The type index selects image, label and count alike, so the rows follow the order of the type
  // table.
  for (int type = 0; type < GpxFileStatistics::kTypeCount; ++type)
    addCount(cache_tables::typeImage(type), cache_tables::typeStatisticsLabel(type), counts.byType[type]);
  rows.push_back({kHeadingImage, u"--- Other ---", u""});
  addCount(kFoundImage, u"Found Caches", counts.found);
  addCount(kFileImage, u"Field Notes", counts.fieldNotes);
  addCount(kArchivedImage, u"Archived Caches", counts.archived);
  addCount(kDisabledImage, u"Disabled Caches", counts.disabled);
  addCount(kHeadingImage, u"Waypoints Without Cache", counts.orphanWaypoints);
}

}  // namespace

std::vector<GpxFileInfoRow> gpxFileInfoRows(const std::u16string& gpxPath, const GpxFileStatistics& counts) {
  std::vector<GpxFileInfoRow> rows;
  // Without caches the path row is left out as well, even when there are waypoints to count.
  if (counts.caches != 0) rows.push_back({kFileImage, gpxPath, countText(counts.caches)});
  addStatistics(rows, counts);
  return rows;
}

std::vector<GpxFileInfoRow> gpxFileInfoRows(const std::vector<LoadedGpxFile>& files, const GpxFileStatistics& counts) {
  std::vector<GpxFileInfoRow> rows;
  for (const LoadedGpxFile& file : files) {
    if (file.result != CacheDatabase::LoadOk) continue;
    rows.push_back({kFileImage, fileNameToUtf16(file.path), countText(static_cast<int64_t>(file.caches)),
                    formatDate(file.time), countText(static_cast<int64_t>(file.waypoints))});
  }
  // Not the sum of the rows above: two files of 2 caches that share one give a total of 3.
  rows.push_back({kHeadingImage, u"All Files", countText(counts.caches), u"", countText(counts.additionalWaypoints)});
  addStatistics(rows, counts);
  return rows;
}
