/*
 * Checks how waypoint files are read and how their waypoints are joined to the caches of a
 * database. The fixture's read() writes text to a file and fills the shared members from it; tests
 * of the join hand a WaypointFile to setAdditionalWaypoints() and look at what a cache then owns.
 * They put the caches in first, since a later load drops the joined waypoints. The rules of the
 * join are tried on records built by hand, without the parser.
 */
#include "cachedb/additional_waypoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cachedb/cache_database.h"
#include "cachedb/gpx_loader_test_support.h"
#include "persist/text_util.h"
#include "test_support.h"

namespace {

std::unique_ptr<Geocache> cacheWithCode(const std::u16string& code) {
  auto cache = std::make_unique<Geocache>();
  cache->code = code;
  return cache;
}

// Pushes to both vectors, as the join pairs a waypoint with the parent code at the same index; an
// empty code means that no parent is named.
void addWaypoint(WaypointFile& file, const std::u16string& code, const std::u16string& parentCode = u"") {
  AdditionalWaypoint waypoint;
  waypoint.code = code;
  file.waypoints.push_back(std::move(waypoint));
  file.parentCodes.push_back(parentCode);
}

// Keeps the order given, because the tests check order as well as content.
std::vector<std::string> codesOf(std::span<const AdditionalWaypoint> waypoints) {
  std::vector<std::string> codes;
  for (const AdditionalWaypoint& each : waypoints) codes.push_back(toUtf8(each.code));
  return codes;
}

class AdditionalWaypointTest : public LoaderTest {
 protected:
  int read(const std::string& bytes) {
    std::string path = program.file("/input-wpts.gpx");
    writeFileBytes(path, bytes);
    // Reading adds to the list, so the result of an earlier read() is cleared first. The reference
    // waypoints stays bound to the same member.
    file = WaypointFile{};
    return readAdditionalWaypoints(path, file, error);
  }

  WaypointFile file;
  std::vector<AdditionalWaypoint>& waypoints = file.waypoints;
  std::u16string error;
};

TEST_F(AdditionalWaypointTest, RealPocketQueryPairJoinsBothWaypointsToTheirCache) {
  ASSERT_EQ(CacheDatabase::LoadOk, database.load(fixturePath("cgeo/gc31j2h.gpx"), true));
  ASSERT_EQ(CacheDatabase::LoadOk, readAdditionalWaypoints(fixturePath("cgeo/gc31j2h_wpts.gpx"), file, error));
  database.setAdditionalWaypoints(std::move(file));

  ASSERT_EQ(1u, database.count());
  std::span<const AdditionalWaypoint> joined = database.additionalWaypointsOf(cache(0));
  ASSERT_EQ((std::vector<std::string>{"0031J2H", "S131J2H"}), codesOf(joined));
  const AdditionalWaypoint& parking = joined[0];
  EXPECT_EQ("Parkplatz", parking.name);
  EXPECT_EQ(u"Waypoint|Parking Area", parking.type());
  EXPECT_EQ(u"Parking Area", parking.typeName());
  EXPECT_EQ("Kostenfreies Parken (je nach Parkreihe Parkscheibe erforderlich)", parking.comment);
  EXPECT_DOUBLE_EQ(49.317517, parking.latitude);
  EXPECT_DOUBLE_EQ(8.545083, parking.longitude);
  EXPECT_EQ(&cache(0), parking.parent);
  EXPECT_EQ(u"Stages of a Multicache", joined[1].typeName());
  EXPECT_EQ(0u, database.orphanWaypointCount());
}

// The parent named by an extension element decides, whatever the code says;
// the cache itself in the same file is no waypoint.
TEST_F(AdditionalWaypointTest, WaypointsNamingTheirParentJoinItWithoutASuffixMatch) {
  ASSERT_EQ(CacheDatabase::LoadOk, database.load(fixturePath("cgeo/ocddd2.gpx"), true));
  ASSERT_EQ(CacheDatabase::LoadOk, readAdditionalWaypoints(fixturePath("cgeo/ocddd2.gpx"), file, error));
  ASSERT_EQ(4u, waypoints.size());
  EXPECT_EQ(u"OCDDD2", file.parentCodes[3]);
  database.setAdditionalWaypoints(std::move(file));

  // Suffixes would not join these: past the first two characters OCDDD2-1 leaves DDD2-1 where the
  // cache has DDD2, and 01 leaves nothing.
  EXPECT_EQ((std::vector<std::string>{"OCDDD2-1", "OCDDD2-2", "OCDDD2-3", "01"}),
            codesOf(database.additionalWaypointsOf(cache(0))));
  EXPECT_EQ(u"Question to Answer", database.additionalWaypointsOf(cache(0))[3].typeName());
  EXPECT_EQ(0u, database.orphanWaypointCount());
}

TEST(AdditionalWaypointJoin, JoinsByNamedParentElseBySuffixAndKeepsOrphansLast) {
  CacheDatabase database;
  for (const char16_t* code : {u"GC1234", u"OC1234", u"GC5678", u"GCABCD"})
    database.caches.push_back(cacheWithCode(code));
  WaypointFile file;
  addWaypoint(file, u"S25678");             // suffix: GC5678
  addWaypoint(file, u"PK1234");             // suffix: the first of GC1234 and OC1234
  addWaypoint(file, u"01", u"OC1234");      // named
  addWaypoint(file, u"PKNONE");             // no such cache
  addWaypoint(file, u"FN1234", u"GC9999");  // names a cache not loaded: not taken by suffix
  addWaypoint(file, u"S15678");
  addWaypoint(file, u"P");                  // too short for a suffix
  addWaypoint(file, u"AB");                 // empty suffix matches nothing
  database.setAdditionalWaypoints(std::move(file));

  EXPECT_EQ((std::vector<std::string>{"PK1234"}), codesOf(database.additionalWaypointsOf(*database.caches[0])));
  EXPECT_EQ((std::vector<std::string>{"01"}), codesOf(database.additionalWaypointsOf(*database.caches[1])));
  // S25678 stays before S15678: within a cache the order of the file is kept, not that of the
  // codes.
  EXPECT_EQ((std::vector<std::string>{"S25678", "S15678"}),
            codesOf(database.additionalWaypointsOf(*database.caches[2])));
  EXPECT_TRUE(database.additionalWaypointsOf(*database.caches[3]).empty());
  EXPECT_EQ(4u, database.orphanWaypointCount());
  // Grouped in the order of the caches, then the four orphans in file order. PK1234 moves ahead of
  // S25678, which came first in the file, because its cache GC1234 stands before GC5678.
  EXPECT_EQ((std::vector<std::string>{"PK1234", "01", "S25678", "S15678", "PKNONE", "FN1234", "P", "AB"}),
            codesOf(database.additionalWaypoints()));
}

TEST_F(AdditionalWaypointTest, ALoadDropsTheWaypointsOfTheCachesItReplaces) {
  ASSERT_EQ(CacheDatabase::LoadOk, database.load(fixturePath("cgeo/gc31j2h.gpx"), true));
  ASSERT_EQ(CacheDatabase::LoadOk, readAdditionalWaypoints(fixturePath("cgeo/gc31j2h_wpts.gpx"), file, error));
  database.setAdditionalWaypoints(std::move(file));
  // The same file again, so cache(0) is the same cache as before: its waypoints are gone because
  // the load forgot them, not because the cache changed.
  ASSERT_EQ(CacheDatabase::LoadOk, database.load(fixturePath("cgeo/gc31j2h.gpx"), true));
  EXPECT_TRUE(database.additionalWaypoints().empty());
  EXPECT_TRUE(database.additionalWaypointsOf(cache(0)).empty());
}

TEST_F(AdditionalWaypointTest, ByteOrderMarkAndCrLfLineEndsReadLikeAPlainFile) {
  // The byte order mark has to be the very first bytes to count as one. The spaces around the code
  // are there to be trimmed.
  std::string bytes = "\xEF\xBB\xBF" + gpx(R"(<wpt lat="-33.5" lon="151.25">
  <name> PK1234 </name>
  <desc>Car park</desc>
  <cmt>Line one
Line two</cmt>
  <sym>Parking Area</sym>
</wpt>)");
  std::string crlf;
  for (char c : bytes) {
    // The comment reaches the parser with a carriage return and a newline between its two lines;
    // XML turns that pair into a single newline, as checked below.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  ASSERT_EQ(CacheDatabase::LoadOk, read(crlf)) << toUtf8(error);
  ASSERT_EQ(1u, waypoints.size());
  EXPECT_EQ(u"PK1234", waypoints[0].code);
  EXPECT_EQ("Car park", waypoints[0].name);
  EXPECT_EQ("Line one\nLine two", waypoints[0].comment);
  EXPECT_EQ(u"Parking Area", waypoints[0].type()) << "the symbol stands in for a missing type";
  EXPECT_DOUBLE_EQ(-33.5, waypoints[0].latitude);
  EXPECT_DOUBLE_EQ(151.25, waypoints[0].longitude);
}

TEST_F(AdditionalWaypointTest, AParseErrorKeepsTheWaypointsCompletedBeforeIt) {
  // The second wpt is still open when the closing gpx tag comes, so its own end is never reached
  // and PK0002, though already read, is not added.
  EXPECT_EQ(CacheDatabase::LoadParseFailed, read(gpx(R"(<wpt lat="1" lon="2"><name>PK0001</name></wpt>
<wpt lat="3" lon="4"><name>PK0002</name>
</gpx>)")));
  EXPECT_EQ((std::vector<std::string>{"PK0001"}), codesOf(waypoints));
  EXPECT_EQ(u"XML parser error at 5: mismatched tag\n", error);

  EXPECT_EQ(CacheDatabase::LoadOpenFailed,
            readAdditionalWaypoints(program.file("/missing.gpx"), file, error));
  EXPECT_EQ(u"Cannot open " + fromUtf8(program.file("/missing.gpx")) + u" for reading\n", error);
}

TEST_F(AdditionalWaypointTest, OutOfRangeCoordinatesStayZero) {
  // 91 exceeds the limit of 90 and nan is no finite number, so both are dropped while the waypoint
  // itself is kept.
  ASSERT_EQ(CacheDatabase::LoadOk, read(gpx(R"(<wpt lat="91" lon="nan"><name>PK0001</name></wpt>)")));
  ASSERT_EQ(1u, waypoints.size());
  EXPECT_EQ(0, waypoints[0].latitude);
  EXPECT_EQ(0, waypoints[0].longitude);
}

TEST(CompanionWaypointFile, IsNamedAfterTheCachesFileWithDashOrUnderscoreWpts) {
  EXPECT_EQ((std::vector<std::string>{"/pq/12345-wpts.gpx", "/pq/12345_wpts.gpx"}),
            companionWaypointPaths("/pq/12345.gpx"));
  EXPECT_EQ((std::vector<std::string>{"/pq/my.file-wpts.GPX", "/pq/my.file_wpts.GPX"}),
            companionWaypointPaths("/pq/my.file.GPX"));

  TempDir folder;
  writeFileBytes(folder.file("a.gpx"), "");
  EXPECT_EQ("", findCompanionWaypointFile(folder.file("a.gpx")));
  // The folder bears the name tried first, so the search has to pass it over and go on to the
  // underscore name.
  std::filesystem::create_directories(folder.file("a-wpts.gpx"));  // a folder is no companion
  writeFileBytes(folder.file("a_wpts.gpx"), "");
  EXPECT_EQ(folder.file("a_wpts.gpx"), findCompanionWaypointFile(folder.file("a.gpx")));
  std::filesystem::remove(folder.file("a-wpts.gpx"));
  writeFileBytes(folder.file("a-wpts.gpx"), "");
  // Now both names are regular files, and the dash wins because it is tried first.
  EXPECT_EQ(folder.file("a-wpts.gpx"), findCompanionWaypointFile(folder.file("a.gpx")));
}

}  // namespace
