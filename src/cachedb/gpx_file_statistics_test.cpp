/*
 * Checks the counts and the report rows on databases built in memory, with no file read. Most
 * tests pass the result of countGpxFile straight to gpxFileInfoRows and compare the whole list, so
 * a wrong image, label, count or order, or a row too many, fails the test. The last test looks at
 * the counts themselves.
 */
#include "cachedb/gpx_file_statistics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cachedb/cache_database.h"
#include "cachedb/geocache.h"

namespace {

// The reference stays valid while more caches are added, because the vector holds pointers and
// growing it does not move the caches.
Geocache& addCache(CacheDatabase& database, const std::u16string& type) {
  auto cache = std::make_unique<Geocache>();
  cache->type = type;
  database.caches.push_back(std::move(cache));
  return *database.caches.back();
}

// The counts only ask whether a cache has a note, never read it.
FieldNote* someNote() {
  // Gives a pointer that is not null without building a note. The buffer holds no FieldNote
  // object, so code that reads through the pointer must not be run on these caches.
  static unsigned char standIn[64];
  return reinterpret_cast<FieldNote*>(standIn);
}

using Rows = std::vector<GpxFileInfoRow>;

TEST(GpxFileStatisticsTest, NoFileLoadedShowsOnlyTheTwoHeadings) {
  CacheDatabase database;
  // With no caches the path row is dropped, and every count is 0, so the headings alone remain.
  EXPECT_EQ(gpxFileInfoRows(u"", countGpxFile(database)),
            (Rows{{11, u"--- Statistics ---", u""}, {11, u"--- Other ---", u""}}));
}

TEST(GpxFileStatisticsTest, TwelveTraditionalCachesShowTheFileAndOneTypeRow) {
  CacheDatabase database;
  for (int i = 0; i < 12; ++i) addCache(database, u"Traditional Cache");
  // All twelve caches share one type, so the number 12 shows twice: in the file's row and in the
  // row of the type.
  EXPECT_EQ(gpxFileInfoRows(u"/cards/trip.gpx", countGpxFile(database)),
            (Rows{{12, u"/cards/trip.gpx", u"12"},
                  {11, u"--- Statistics ---", u""},
                  {0, u"Traditional", u"12"},
                  {11, u"--- Other ---", u""}}));
}

TEST(GpxFileStatisticsTest, EveryRowAppearsInItsOrderWithItsImageAndCount) {
  CacheDatabase database;
  const std::u16string kTypes[] = {u"Traditional Cache", u"Multi-Cache",       u"Virtual Cache",
                                   u"Webcam Cache",      u"Unknown Cache",     u"Letterbox Hybrid",
                                   u"Event Cache",       u"Project APE Cache", u"Locationless (Reverse) Cache",
                                   u"Cache In Trash Out Event"};
  // The caches are added in the order of kTypes, so database.caches[i] below has the type
  // kTypes[i].
  for (const std::u16string& type : kTypes) addCache(database, type);
  // The eleventh cache: it raises the file's count to 11 and "Unknown" to 2, together with the
  // real "Unknown Cache".
  addCache(database, u"Bogus Cache");  // a type the table lacks counts as "Unknown"
  // Two entries here and one on another cache make 3 travel bugs: entries are counted, not caches
  // that have some.
  database.caches[0]->travelBugs.resize(2);
  database.caches[3]->travelBugs.resize(1);
  database.caches[1]->symbol = u"Geocache Found";
  database.caches[2]->fieldNote = someNote();
  database.caches[4]->archived = true;
  // This cache is both archived and not available, so it counts in both rows; with the next one,
  // disabled comes to 2 and archived to 1.
  database.caches[4]->available = false;
  database.caches[5]->available = false;
  for (auto& cache : database.caches) cache->visible = false;  // filters hide them all
  // PK0001 and S10001 share the characters after the first two with this code, so they find their
  // cache. PKZZZZ does not, which gives 3 additional waypoints with 1 of them lacking a cache.
  database.caches[0]->code = u"GC0001";
  std::vector<AdditionalWaypoint> waypoints(3);  // joined by their codes
  waypoints[0].code = u"PK0001";
  waypoints[1].code = u"S10001";
  waypoints[2].code = u"PKZZZZ";  // its cache is not loaded
  database.setAdditionalWaypoints(std::move(waypoints));

  EXPECT_EQ(gpxFileInfoRows(u"all.gpx", countGpxFile(database)),
            (Rows{{12, u"all.gpx", u"11"},
                  {11, u"--- Statistics ---", u""},
                  {10, u"Travel Bugs", u"3"},
                  {11, u"Additional Waypoints", u"3"},
                  {0, u"Traditional", u"1"},
                  {1, u"Multi", u"1"},
                  {2, u"Virtual", u"1"},
                  {3, u"Webcam", u"1"},
                  {4, u"Unknown", u"2"},
                  {5, u"Letterbox Hybrid", u"1"},
                  {6, u"Event", u"1"},
                  {7, u"Project APE", u"1"},
                  {8, u"Locationless", u"1"},
                  {9, u"CITO", u"1"},
                  {11, u"--- Other ---", u""},
                  {17, u"Found Caches", u"1"},
                  {12, u"Field Notes", u"1"},
                  {19, u"Archived Caches", u"1"},
                  {20, u"Disabled Caches", u"2"},
                  {11, u"Waypoints Without Cache", u"1"}}));
}

// Today's spellings count under their own rows, after the first ten types,
// with the images that follow the strip's other images.
TEST(GpxFileStatisticsTest, LaterTypesCountInRowsOfTheirOwn) {
  CacheDatabase database;
  // The two spellings of the multi type fall into one row with a count of 2, and "Mystery Cache"
  // counts as "Unknown", so 13 caches give 12 type rows.
  const std::u16string kTypes[] = {u"Multi-cache", u"Multi-Cache", u"Mystery Cache", u"Earthcache",
                                   u"Wherigo Cache", u"Mega-Event Cache", u"Giga-Event Cache", u"Lab Cache",
                                   u"GPS Adventures Exhibit", u"Community Celebration Event", u"Geocaching HQ",
                                   u"Geocaching HQ Celebration", u"Geocaching HQ Block Party"};
  for (const std::u16string& type : kTypes) addCache(database, type);
  // The images go from 4 to 21 because 10 to 20 lie between the first ten types and the later ones
  // in the strip; the rows still follow the type table.
  EXPECT_EQ(gpxFileInfoRows(u"today.gpx", countGpxFile(database)),
            (Rows{{12, u"today.gpx", u"13"},
                  {11, u"--- Statistics ---", u""},
                  {1, u"Multi", u"2"},
                  {4, u"Unknown", u"1"},
                  {21, u"Earthcache", u"1"},
                  {22, u"Wherigo", u"1"},
                  {23, u"Mega-Event", u"1"},
                  {24, u"Giga-Event", u"1"},
                  {25, u"Lab", u"1"},
                  {26, u"GPS Adventures", u"1"},
                  {27, u"Community Celebration", u"1"},
                  {28, u"Geocaching HQ", u"1"},
                  {29, u"HQ Celebration", u"1"},
                  {30, u"HQ Block Party", u"1"},
                  {11, u"--- Other ---", u""}}));
}

TEST(GpxFileStatisticsTest, FoundCountsSymbolsOnlyNotNotes) {
  CacheDatabase database;
  // The symbol is left empty, so the note is the only sign of a visit and must not make the cache
  // count as found.
  addCache(database, u"Virtual Cache").fieldNote = someNote();
  const GpxFileStatistics counts = countGpxFile(database);
  EXPECT_EQ(counts.found, 0);
  EXPECT_EQ(counts.fieldNotes, 1);
}

}  // namespace
