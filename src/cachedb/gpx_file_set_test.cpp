// Several pocket queries loaded as one list: a cache two files hold appears
// once, the newer file's record with the logs of both; a file named twice is
// read once; a file that fails leaves the others loaded.
#include "cachedb/gpx_file_set.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <filesystem>
#include <string>
#include <vector>

#include "persist/text_util.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

struct LogSpec {
  int id;
  const char* date;
  const char* text;
};

struct CacheSpec {
  const char* code;
  const char* name;
  std::vector<LogSpec> logs;
};

// A pocket query's GPX: the header's time ("" for none) and its caches.
std::string pocketQuery(const std::string& time, const std::vector<CacheSpec>& caches) {
  // The arguments go into the XML unescaped, so codes, names and log texts must hold no "&" or
  // "<".
  std::string gpx =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<gpx version=\"1.0\" creator=\"Groundspeak Pocket Query\" xmlns=\"http://www.topografix.com/GPX/1/0\">\n";
  // An empty time leaves the element out altogether, so the file carries no header date and its
  // age has to come from elsewhere.
  if (!time.empty()) gpx += "<time>" + time + "</time>\n";
  for (const CacheSpec& cache : caches) {
    // Every cache gets the same coordinates and the same id, so only the code tells caches apart.
    // The long description is built from the name ("About New name"), which lets a test see which
    // file's record was kept.
    gpx += std::string("<wpt lat=\"46.05\" lon=\"14.5\"><name>") + cache.code +
           "</name><type>Geocache|Traditional Cache</type>\n"
           "<groundspeak:cache id=\"1\" available=\"True\" archived=\"False\" "
           "xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0\">\n<groundspeak:name>" +
           cache.name +
           "</groundspeak:name><groundspeak:type>Traditional Cache</groundspeak:type>\n"
           "<groundspeak:long_description html=\"False\">About " +
           cache.name + "</groundspeak:long_description>\n<groundspeak:logs>\n";
    for (const LogSpec& log : cache.logs) {
      gpx += "<groundspeak:log id=\"" + std::to_string(log.id) + "\"><groundspeak:date>" + log.date +
             "</groundspeak:date><groundspeak:type>Found it</groundspeak:type><groundspeak:finder>f" +
             std::to_string(log.id) + "</groundspeak:finder><groundspeak:text encoded=\"False\">" + log.text +
             "</groundspeak:text></groundspeak:log>\n";
    }
    gpx += "</groundspeak:logs>\n</groundspeak:cache>\n</wpt>\n";
  }
  return gpx + "</gpx>\n";
}

// Keeps the order of the list, so comparing the result checks the order of the caches as well as
// which are there.
std::vector<std::string> codes(const CacheDatabase& database) {
  std::vector<std::string> all;
  for (const auto& cache : database.caches) all.push_back(toUtf8(cache->code));
  return all;
}

std::vector<int> logIds(const Geocache& cache) {
  std::vector<int> ids;
  for (const CacheLog& log : cache.logs) ids.push_back(log.logId);
  return ids;
}

const Geocache& cacheOf(const CacheDatabase& database, const std::u16string& code) {
  for (const auto& cache : database.caches) {
    if (cache->code == code) return *cache;
  }
  // Static, so the reference returned after a failure stays valid. ADD_FAILURE does not end the
  // test, and the caller goes on to read this empty cache.
  static const Geocache none;
  ADD_FAILURE() << "no cache " << toUtf8(code);
  return none;
}

void setModificationTime(const std::string& path, time_t seconds) {
  const timeval times[2] = {{seconds, 0}, {seconds, 0}};
  // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
  ASSERT_EQ(0, utimes(path.c_str(), times));
}

class GpxFileSet : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = folder.file(name);
    writeFileBytes(path, bytes);
    return path;
  }

  // The older pocket query: GC1 and GC2; GC1 with logs 11 and 10.
  std::string older(const std::string& time = "2025-01-10T08:00:00Z") {
    return write(
        "older.gpx",
        pocketQuery(time,
                    {{"GC1", "Old name", {{11, "2025-01-05T00:00:00Z", "eleven"}, {10, "2024-12-01T00:00:00Z", "ten"}}},
                     {"GC2", "Two", {}}}));
  }
  // The newer one: GC3 and GC1 with logs 12 and 11 (10 has dropped out).
  std::string newer(const std::string& time = "2025-02-10T08:00:00Z") {
    return write(
        "newer.gpx",
        pocketQuery(time, {{"GC3", "Three", {}},
                           {"GC1",
                            "New name",
                            {{12, "2025-02-01T00:00:00Z", "twelve"}, {11, "2025-01-05T00:00:00Z", "eleven again"}}}}));
  }

  TempDir folder;
  CacheDatabase database;
};

TEST_F(GpxFileSet, TheNewerFileGivesTheRecordAndBothGiveTheLogs) {
  const struct {
    const char* what;
    std::string olderTime;
    std::string newerTime;
    bool newerFirst;  // the order the files are given in
    // The header time cases give the older file the later modification time (2000000000 against
    // 1000000000), so a load that went by modification time would keep "Old name" and fail. Only
    // the last case, without header times, lets the modification times decide, 100 seconds apart.
    time_t olderModified;
    time_t newerModified;
  } cases[] = {
      {"header times, older first", "2025-01-10T08:00:00Z", "2025-02-10T08:00:00Z", false, 2000000000, 1000000000},
      {"header times, newer first", "2025-01-10T08:00:00Z", "2025-02-10T08:00:00Z", true, 2000000000, 1000000000},
      {"same day, later hour", "2025-02-10T07:59:59Z", "2025-02-10T08:00:00Z", true, 0, 0},
      {"no header time: modification times", "", "", true, 1000000000, 1000000100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string a = older(c.olderTime);
    const std::string b = newer(c.newerTime);
    // Each case writes both files anew, which changes their modification times, so these are set
    // after both writes and before the load.
    setModificationTime(a, c.olderModified);
    setModificationTime(b, c.newerModified);
    const std::vector<std::string> paths = c.newerFirst ? std::vector{b, a} : std::vector{a, b};
    // The same database serves every case. The counts below hold only if the load drops what the
    // case before left in it.
    ASSERT_EQ(CacheDatabase::LoadOk, loadGpxFiles(database, paths, true));
    // The order follows the paths given, not the age of the files. With the newer first its GC3
    // and GC1 lead and GC2 is added; with the older first GC1 keeps its first place although its
    // record comes from the second file.
    EXPECT_EQ(c.newerFirst ? (std::vector<std::string>{"GC3", "GC1", "GC2"})
                           : (std::vector<std::string>{"GC1", "GC2", "GC3"}),
              codes(database));
    const Geocache& merged = cacheOf(database, u"GC1");
    EXPECT_EQ(u"New name", merged.name);
    // Log 11 is in both files and is listed once; 12 comes from the newer file alone and 10 from
    // the older alone. Newest first means 1 February, 5 January, 1 December.
    EXPECT_EQ((std::vector<int>{12, 11, 10}), logIds(merged));
    // For a log both files hold, the newer file's text is kept, not "eleven".
    EXPECT_EQ(u"eleven again", merged.logs[1].text.str());
    ASSERT_EQ(2u, database.loadedFiles.size());
    EXPECT_EQ(paths[0], database.loadedFiles[0].path);
    // These counts are of each file's own caches: 2 and 2, though the merged list holds 3.
    EXPECT_EQ(2u, database.loadedFiles[0].caches);
    EXPECT_EQ(2u, database.loadedFiles[1].caches);
  }
}

TEST_F(GpxFileSet, MergedRecordsReadTheirTextsFromTheTextStore) {
  // Asked for before the load, so that the long texts go to the store while the files are read.
  database.setStoreLongTexts(true);
  ASSERT_EQ(CacheDatabase::LoadOk, loadGpxFiles(database, {newer(), older()}, true));
  ASSERT_NE(nullptr, database.textStore);
  Geocache& merged = const_cast<Geocache&>(cacheOf(database, u"GC1"));
  ASSERT_TRUE(merged.longDescriptionStored);
  EXPECT_EQ(u"About New name", database.resolveText(merged.longDescription, true));
  std::vector<std::u16string> texts;
  // Logs 12 and 11 come from the newer file and 10 from the older, so stored texts of both files
  // must still resolve after the merge.
  for (const CacheLog& log : merged.logs) {
    EXPECT_TRUE(log.textStored);
    texts.push_back(database.resolveText(log.text.str(), log.textStored));
  }
  EXPECT_EQ((std::vector<std::u16string>{u"twelve", u"eleven again", u"ten"}), texts);
  // GC2 is in the older file only, so its record was not replaced and its description must resolve
  // too.
  EXPECT_EQ(u"About Two", database.resolveText(cacheOf(database, u"GC2").longDescription, true));
}

TEST_F(GpxFileSet, AFileNamedTwiceIsReadOnceAndACopyAddsNothing) {
  const std::string a = older();
  // The copy has the same bytes under another path, so it counts as a file of its own, unlike the
  // other spellings of the first path.
  fs::copy_file(a, folder.file("copy.gpx"));
  ASSERT_EQ(CacheDatabase::LoadOk,
            loadGpxFiles(database, {a, folder.path() + "/./older.gpx", a, folder.file("copy.gpx")}, true));
  // Four paths give two entries: older.gpx, named three times, and the copy.
  ASSERT_EQ(2u, database.loadedFiles.size());
  EXPECT_EQ((std::vector<std::string>{"GC1", "GC2"}), codes(database));
  // The copy's logs have ids 11 and 10 again, so the merged cache still has two logs, not four.
  EXPECT_EQ((std::vector<int>{11, 10}), logIds(cacheOf(database, u"GC1")));
}

TEST_F(GpxFileSet, AFailingFileLeavesTheOthersLoadedAndIsSaidOnce) {
  const std::string good = older();
  const std::string broken =
      write("broken.gpx", "<?xml version=\"1.0\"?>\n<gpx>\n<wpt lat=\"1\" lon=\"2\"><name>GC9</name>\n");
  const std::string missing = folder.file("missing.gpx");
  // Starts with the signature of a ZIP entry, but what follows is no archive.
  const std::string notZip = write("bad.zip", std::string("PK\3\4") + std::string(40, 'x'));
  ASSERT_EQ(CacheDatabase::LoadOk, loadGpxFiles(database, {broken, good, missing, notZip}, true));
  // GC9 must not be listed: what was read of a file before it failed is dropped.
  EXPECT_EQ((std::vector<std::string>{"GC1", "GC2"}), codes(database));
  ASSERT_EQ(4u, database.loadedFiles.size());
  // The entries stand in the order of the paths, failed files included. A missing file and an
  // unreadable archive both give LoadOpenFailed.
  EXPECT_EQ(CacheDatabase::LoadParseFailed, database.loadedFiles[0].result);
  EXPECT_EQ(CacheDatabase::LoadOk, database.loadedFiles[1].result);
  EXPECT_EQ(CacheDatabase::LoadOpenFailed, database.loadedFiles[2].result);
  EXPECT_EQ(CacheDatabase::LoadOpenFailed, database.loadedFiles[3].result);
  const std::string errors = toUtf8(database.lastError());
  // Compares the path and the 25 characters of ": XML parser error at 4: "; the parser's own
  // wording after that is left unchecked.
  EXPECT_EQ(broken + ": XML parser error at 4: ", errors.substr(0, broken.size() + 25));
  EXPECT_NE(std::string::npos, errors.find("Cannot open " + missing + " for reading: No such file or directory\n"));
  EXPECT_NE(std::string::npos, errors.find("Cannot read the ZIP archive " + notZip));
  // One line for each of the three failures, so a message given twice would make the count too
  // high.
  EXPECT_EQ(3, std::count(errors.begin(), errors.end(), '\n'));

  // None loads: the first failure, every message.
  EXPECT_EQ(CacheDatabase::LoadParseFailed, loadGpxFiles(database, {broken, missing}, true));
  // GC1 and GC2 of the load above are gone too, since a load empties the database even when no
  // file succeeds.
  EXPECT_TRUE(database.caches.empty());
  EXPECT_EQ(2, std::count(database.lastError().begin(), database.lastError().end(), u'\n'));
}

TEST_F(GpxFileSet, CompanionWaypointsJoinTheMergedCaches) {
  const std::string wpts =
      "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\">\n"
      "<wpt lat=\"46.1\" lon=\"14.6\"><name>PK1</name><desc>NAME</desc><type>Waypoint|Parking Area</type></wpt>\n"
      "</gpx>\n";
  const std::string a = older();
  const std::string b = newer();
  // Works on a copy of the template, so each call still finds the word NAME to replace.
  auto replaced = [&wpts](const std::string& name) {
    std::string text = wpts;
    text.replace(text.find("NAME"), 4, name);
    return text;
  };
  // A companion is named after its GPX file with "-wpts" before the extension.
  write("older-wpts.gpx", replaced("Old parking"));
  write("newer-wpts.gpx", replaced("New parking"));
  // The companion chosen with its file is read with it, not listed.
  ASSERT_EQ(CacheDatabase::LoadOk, loadGpxFiles(database, {a, folder.file("older-wpts.gpx"), b}, true));
  EXPECT_EQ((std::vector<std::string>{"GC1", "GC2", "GC3"}), codes(database));
  // Three paths were given but two entries result, as the companion counts with older.gpx, whose
  // entry shows its one waypoint.
  ASSERT_EQ(2u, database.loadedFiles.size());
  EXPECT_EQ(1u, database.loadedFiles[0].waypoints);
  // Both companions hold PK1, so one is left, and the name below shows that it is the newer
  // file's.
  ASSERT_EQ(1u, database.additionalWaypoints().size());
  const AdditionalWaypoint& parking = database.additionalWaypoints()[0];
  EXPECT_EQ("New parking", parking.name);
  // PK1 belongs to GC1, as the codes agree after their first two characters. The parent has to be
  // the cache in the merged list.
  ASSERT_NE(nullptr, parking.parent);
  EXPECT_EQ(u"GC1", parking.parent->code);
}

class CancelAtOnce : public LoadObserver {
 public:
  // Returning false asks the load to stop, here at the first report of progress.
  bool loadProgress(uint64_t, uint64_t, size_t) override { return false; }
};

TEST_F(GpxFileSet, ACancelledLoadLeavesNothing) {
  CancelAtOnce cancel;
  // The database is given a pointer to this local, so the observer has to live until the load
  // returns.
  database.setLoadObserver(&cancel);
  EXPECT_EQ(CacheDatabase::LoadCancelled, loadGpxFiles(database, {older(), newer()}, true));
  EXPECT_TRUE(database.caches.empty());
}

}  // namespace
