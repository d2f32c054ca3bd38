// The load sequence reads a pocket query's waypoint file beside its caches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cachelist/cache_list_session.h"
#include "export/export_run.h"
#include "persist/text_util.h"
#include "platform/recording_platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Codes in row order, so comparing the result with a list checks the sorting as well as the
// contents.
std::vector<std::string> rowCodes(const CacheListSession& session) {
  std::vector<std::string> codes;
  for (const ListRow& row : session.rows()) codes.push_back(toUtf8(row.cache->code));
  return codes;
}

// Each waypoint as "code>parent code", or the bare code when no parent was found. A lost link to
// the cache thus fails the same comparison as a lost waypoint.
std::vector<std::string> waypointCodes(const CacheDatabase& database) {
  std::vector<std::string> codes;
  for (const AdditionalWaypoint& waypoint : database.additionalWaypoints()) {
    codes.push_back(toUtf8(waypoint.code) + (waypoint.parent ? ">" + toUtf8(waypoint.parent->code) : ""));
  }
  return codes;
}

// Googletest builds a new fixture for each test, so the folder and the recorded messages start
// afresh per test. Within one test they are shared by all its sessions, and messages add up over
// several loads.
class CompanionWaypoints : public ::testing::Test {
 protected:
  // The real pocket query pair, copied beside each other under `name`.
  std::string copyRealPair(const std::string& name, const std::string& companionSuffix) {
    const std::string caches = folder.file("/" + name + ".gpx");
    // copy_file without an overwrite option throws if the target exists, so a test that copies the
    // pair twice needs a different name each time.
    fs::copy_file(fixturePath("cgeo/gc31j2h.gpx"), caches);
    fs::copy_file(fixturePath("cgeo/gc31j2h_wpts.gpx"), folder.file("/" + name + companionSuffix + ".gpx"));
    return caches;
  }

  ProgramFolder folder;
  RecordingPlatform platform;
};

TEST_F(CompanionWaypoints, ARealPairLoadsItsWaypointsBesideTheCachesAndNotAsRows) {
  // The suffix is also part of the base name, which keeps the two passes apart in the shared
  // folder. It means the caches file itself ends in the suffix: the first pass loads "pq-wpts.gpx"
  // with "pq-wpts-wpts.gpx" beside it.
  for (const char* suffix : {"-wpts", "_wpts"}) {
    SCOPED_TRACE(suffix);
    CacheListSession session(platform);
    ASSERT_EQ(CacheDatabase::LoadOk, session.loadGpx(copyRealPair(std::string("pq") + suffix, suffix)));
    EXPECT_EQ((std::vector<std::string>{"GC31J2H"}), rowCodes(session));
    EXPECT_EQ((std::vector<std::string>{"0031J2H>GC31J2H", "S131J2H>GC31J2H"}), waypointCodes(session.database()));
  }
  // Checked after the loop because the platform collects the messages of both passes.
  EXPECT_TRUE(platform.messages.empty());
}

TEST_F(CompanionWaypoints, EitherFileOfThePairAloneLoadsAsBefore) {
  CacheListSession session(platform);
  ASSERT_EQ(CacheDatabase::LoadOk, session.loadGpx(copyRealPair("pq", "-wpts")));
  // Loaded by itself, the waypoint file is the main file: its two points become rows, and the
  // cache and waypoint table of the load before are gone.
  ASSERT_EQ(CacheDatabase::LoadOk, session.loadGpx(folder.file("/pq-wpts.gpx")));
  EXPECT_EQ((std::vector<std::string>{"S131J2H", "0031J2H"}), rowCodes(session)) << "rows by distance";
  EXPECT_TRUE(session.database().additionalWaypoints().empty());

  // The companion has to be deleted before the caches are loaded again, or it would be picked up
  // and the waypoint table would not be empty.
  fs::remove(folder.file("/pq-wpts.gpx"));
  ASSERT_EQ(CacheDatabase::LoadOk, session.loadGpx(folder.file("/pq.gpx")));
  EXPECT_EQ((std::vector<std::string>{"GC31J2H"}), rowCodes(session));
  EXPECT_TRUE(session.database().additionalWaypoints().empty());
  EXPECT_TRUE(platform.messages.empty());
}

// A GPX export with waypoints writes the pair again: loaded back it gives
// the same rows and the same waypoint tables, read by GPSBabel as well.
TEST_F(CompanionWaypoints, AGpxExportWithWaypointsLoadsBackAsThePairItCameFrom) {
  CacheListSession session(platform);
  ASSERT_EQ(CacheDatabase::LoadOk, session.loadGpx(copyRealPair("pq", "-wpts")));
  GpxExportOptions options;
  options.withWaypoints = true;
  const std::string out = folder.file("/out.gpx");
  std::vector<Geocache*> caches;
  for (const ListRow& row : session.rows()) caches.push_back(row.cache);
  const ExportResult result = exportGpxTo(caches, session.database(), out, options);
  ASSERT_FALSE(result.failed);
  // One cache and its two waypoints are counted together.
  EXPECT_EQ(3, result.written);
  EXPECT_EQ(folder.file("/out-wpts.gpx"), gpxWaypointFilePath(out));

  // A second session, so that the rows and waypoints compared below can come only from the written
  // files and not from what the first session holds.
  CacheListSession reread(platform);
  ASSERT_EQ(CacheDatabase::LoadOk, reread.loadGpx(out));
  EXPECT_EQ((std::vector<std::string>{"GC31J2H"}), rowCodes(reread));
  EXPECT_EQ((std::vector<std::string>{"0031J2H>GC31J2H", "S131J2H>GC31J2H"}), waypointCodes(reread.database()));
  EXPECT_TRUE(platform.messages.empty());

  // This check stands last because the skip leaves the test at once; the round trip above is
  // checked with or without the tool.
  if (std::system("command -v gpsbabel >/dev/null 2>&1") != 0) GTEST_SKIP() << "gpsbabel is not installed";
  const std::string listing = folder.file("/listing.csv");
  // The paths are put in single quotes for the shell, so the folder's path must not hold a single
  // quote itself.
  ASSERT_EQ(0, std::system(("gpsbabel -i gpx -f '" + out + "' -f '" + folder.file("/out-wpts.gpx") +
                            "' -o unicsv -F '" + listing + "' 2>&1")
                               .c_str()));
  const std::string csv = readFileBytes(listing);
  for (const char* code : {"GC31J2H", "0031J2H", "S131J2H"}) EXPECT_NE(std::string::npos, csv.find(code)) << csv;
}

// The caches load whatever the waypoint file holds; a broken one is logged
// and shown once, and the waypoints it held before the fault are kept.
TEST_F(CompanionWaypoints, ABrokenWaypointFileLeavesTheCachesLoadedAndIsShownOnce) {
  // The suffix "_unused" parks the real waypoint file under a name the load does not look for,
  // leaving "pq-wpts.gpx" free for the broken file written next.
  const std::string caches = copyRealPair("pq", "_unused");
  // The first waypoint is complete, the second breaks off inside its name on the third line. That
  // is where the 3 in the expected message comes from, and why PK31J2H is kept while S2 never
  // appears. The byte order mark and the CR LF line ends must not disturb the line count.
  writeFileBytes(folder.file("/pq-wpts.gpx"),
                 "\xEF\xBB\xBF<gpx>\r\n<wpt lat=\"49.3\" lon=\"8.5\"><name>PK31J2H</name></wpt>\r\n<wpt><name>S2");
  CacheListSession session(platform);
  ASSERT_EQ(CacheDatabase::LoadOk, session.loadGpx(caches));

  EXPECT_EQ((std::vector<std::string>{"GC31J2H"}), rowCodes(session));
  EXPECT_EQ((std::vector<std::string>{"PK31J2H>GC31J2H"}), waypointCodes(session.database()));
  // An ASSERT, since the lines below index the first message and must not run on an empty list.
  ASSERT_EQ(1u, platform.messages.size());
  EXPECT_EQ(u"The caches are loaded, but the waypoint file " + fromUtf8(folder.file("/pq-wpts.gpx")) +
                u" could not be read whole:\nXML parser error at 3: no element found\n",
            platform.messages[0].text);
  EXPECT_EQ(u"Malformed Waypoint File", platform.messages[0].title);
  EXPECT_EQ(MessageIcon::Exclamation, platform.messages[0].icon);
  EXPECT_NE(std::string::npos, readFileBytes(folder.file("/Logs/Kestrava.log")).find("pq-wpts.gpx: XML parser error"));
}

// A pocket query as it arrives: its pair in one archive, read without
// unpacking; an archive that cannot be read leaves the list as it was.
TEST_F(CompanionWaypoints, ThePairInAZipLoadsLikeThePairOnDisk) {
  const std::string caches = copyRealPair("pq", "-wpts");
  const std::string archive = folder.file("/pq.zip");
  // Changing into the folder first stores the two entries under their bare names. The test needs a
  // zip program on the path and fails here without one.
  ASSERT_EQ(0, std::system(("cd '" + folder.path() + "' && zip -q pq.zip pq.gpx pq-wpts.gpx").c_str()));
  // With the loose files gone, the waypoints can be read only from the archive.
  fs::remove(caches);
  fs::remove(folder.file("/pq-wpts.gpx"));
  CacheListSession session(platform);
  ASSERT_EQ(CacheDatabase::LoadOk, session.loadGpx(archive));
  EXPECT_EQ((std::vector<std::string>{"GC31J2H"}), rowCodes(session));
  EXPECT_EQ((std::vector<std::string>{"0031J2H>GC31J2H", "S131J2H>GC31J2H"}), waypointCodes(session.database()));
  EXPECT_EQ(archive, session.gpxPath);
  EXPECT_TRUE(platform.messages.empty());

  // A ZIP keeps its central directory at the end, so a copy cut after 2000 bytes has lost it. This
  // holds as long as the whole archive is longer than that.
  writeFileBytes(folder.file("/cut.zip"), readFileBytes(archive).substr(0, 2000));
  EXPECT_EQ(CacheDatabase::LoadOpenFailed, session.loadGpx(folder.file("/cut.zip")));
  // The failed load must leave both the rows and gpxPath of the archive loaded before.
  EXPECT_EQ((std::vector<std::string>{"GC31J2H"}), rowCodes(session));
  EXPECT_EQ(archive, session.gpxPath);
  ASSERT_EQ(1u, platform.messages.size());
  EXPECT_EQ(u"GPX File Loading Failure", platform.messages[0].title);
  const std::u16string reason =
      u"Cannot read the ZIP archive " + fromUtf8(folder.file("/cut.zip")) + u": it is truncated or damaged (";
  // Only the start of the message is compared; the detail in the brackets is left open.
  EXPECT_EQ(reason, platform.messages[0].text.substr(0, reason.size()));
}

}  // namespace
