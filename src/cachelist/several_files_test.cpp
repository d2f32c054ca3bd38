// The list of several files: one list from all of them, a failure among
// them said once, and the set reopened at the next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cachedb/gpx_file_statistics.h"
#include "cachelist/cache_list_session.h"
#include "persist/text_util.h"
#include "platform/recording_platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

// GoogleTest looks for PrintTo in the namespace of the printed type, and that lookup does not see
// into an unnamed namespace, so this function stands between the two unnamed blocks. Moved into
// one of them, it would no longer be picked up for a failed comparison of rows.
void PrintTo(const GpxFileInfoRow& row, std::ostream* out) {
  *out << row.image << " " << toUtf8(row.label) << " " << toUtf8(row.count) << " " << toUtf8(row.date) << " "
       << toUtf8(row.waypoints);
}

namespace {

// Sorted, so that a comparison depends on which caches are listed and not on the order the list
// shows them in.
std::vector<std::string> rowCodes(const CacheListSession& session) {
  std::vector<std::string> codes;
  for (const ListRow& row : session.rows()) codes.push_back(toUtf8(row.cache->code));
  std::sort(codes.begin(), codes.end());
  return codes;
}

class SeveralFiles : public ::testing::Test {
 protected:
  // Runs after the members below are initialised, so the folder exists and the paths are set by
  // the time the files are copied.
  SeveralFiles() {
    fs::copy_file(fixturePath("cgeo/gc31j2h.gpx"), first);
    // No test names this file in a load. It lies beside pq.gpx under the same stem with "-wpts",
    // and the two additional waypoints expected below depend on it.
    fs::copy_file(fixturePath("cgeo/gc31j2h_wpts.gpx"), folder.file("/pq-wpts.gpx"));
    fs::copy_file(fixturePath("GC7FA4.gpx"), second);
  }

  // Declared before the paths, because their initialisers call folder.file().
  ProgramFolder folder;
  RecordingPlatform platform;
  const std::string first = folder.file("/pq.gpx");
  const std::string second = folder.file("/GC7FA4.gpx");
  const std::string missing = folder.file("/gone.gpx");
};

TEST_F(SeveralFiles, TheGoodFilesLoadAsOneListAndTheFailureIsSaidOnce) {
  CacheListSession session(platform);
  // The missing file comes first, so this also shows that a failure at the start does not keep the
  // later files from loading.
  ASSERT_EQ(CacheDatabase::LoadOk, session.loadGpx({missing, first, second}));
  EXPECT_EQ((std::vector<std::string>{"GC31J2H", "GC7FA4"}), rowCodes(session));
  EXPECT_EQ(2u, session.database().additionalWaypoints().size());
  ASSERT_EQ(1u, platform.messages.size());
  EXPECT_EQ(u"GPX File Loading Failure", platform.messages[0].title);
  EXPECT_EQ(u"The other files are loaded, but these could not be read whole:\nCannot open " + fromUtf8(missing) +
                u" for reading: No such file or directory\n",
            platform.messages[0].text);
  // The first file that loaded is the list's file, as for one file.
  EXPECT_EQ(first, session.gpxPath);
  // Only files that loaded are kept here, in the order given; the missing one has no place in the
  // set.
  EXPECT_EQ((std::vector<std::string>{first, second}), session.gpxPaths);

  // None loads: one message with each failure, and the list stays.
  platform.messages.clear();
  // Both elements are left open, so the parser fails on the first line.
  writeFileBytes(folder.file("/broken.gpx"), "<gpx><wpt>");
  EXPECT_EQ(CacheDatabase::LoadParseFailed, session.loadGpx({folder.file("/broken.gpx"), missing}));
  ASSERT_EQ(1u, platform.messages.size());
  EXPECT_EQ(u"Malformed GPX File", platform.messages[0].title);
  EXPECT_NE(std::u16string::npos, platform.messages[0].text.find(u"broken.gpx: XML parser error at 1"));
  EXPECT_NE(std::u16string::npos, platform.messages[0].text.find(u"Cannot open " + fromUtf8(missing)));
  // The rows are still those of the earlier load: a load in which every file fails replaces
  // nothing.
  EXPECT_EQ((std::vector<std::string>{"GC31J2H", "GC7FA4"}), rowCodes(session));
}

TEST_F(SeveralFiles, TheSetIsKeptBesideTheSettingsAndReopenedWithTheAutoReloadFile) {
  CacheListSession session(platform);
  const std::string loadedFiles = session.loadedFilesPath();
  EXPECT_EQ(fs::path(session.settingsPath()).parent_path() / "LoadedFiles.txt", fs::path(loadedFiles));
  ASSERT_EQ(CacheDatabase::LoadOk, session.loadGpx({first, second}));
  // One path per line in load order, with a line break after the last one too.
  EXPECT_EQ(first + "\n" + second + "\n", readFileBytes(loadedFiles));
  // The auto-reload file names the first, as after a load of it alone.
  const std::string defaultFile = readFileBytes(CacheListSession::defaultGpxFilePath());
  std::string expected;
  // Each byte of the path is followed by a zero byte, which is UTF-16LE for ASCII text: "/p"
  // becomes 2F 00 70 00. The expectation therefore holds for ASCII paths only.
  for (char c : first) expected += std::string{c, '\0'};
  EXPECT_EQ(expected, defaultFile);

  const struct {
    const char* what;
    std::string reopenedFirst;
    std::vector<std::string> expected;
  } cases[] = {
      {"the set starts with the file", first, {first, second}},
      {"another file alone", second, {second}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole set comes back only when the file to reopen is its first entry. The second file,
    // though a member of the set, is reopened alone.
    EXPECT_EQ(c.expected, session.filesToReopen(c.reopenedFirst));
  }
  fs::remove(second);
  EXPECT_EQ((std::vector<std::string>{first}), session.filesToReopen(first)) << "a file gone since";

  // A load of one file forgets the set.
  ASSERT_EQ(CacheDatabase::LoadOk, session.loadGpx(first));
  // The list file is deleted, not just shortened to one line.
  EXPECT_FALSE(fs::exists(loadedFiles));
  EXPECT_EQ((std::vector<std::string>{first}), session.filesToReopen(first));
}

TEST_F(SeveralFiles, FileInfoHasARowPerFileAndTheTotals) {
  CacheListSession session(platform);
  // The first file twice: its caches count once in the totals.
  fs::copy_file(first, folder.file("/copy.gpx"));
  ASSERT_EQ(CacheDatabase::LoadOk, session.loadGpx({first, second, folder.file("/copy.gpx"), missing}));
  const std::vector<GpxFileInfoRow> rows =
      gpxFileInfoRows(session.database().loadedFiles, countGpxFile(session.database()));
  // Guards the indexes up to 4 below; rows after the statistics heading are not compared.
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ((GpxFileInfoRow{12, fromUtf8(first), u"1", u"2011-09-16", u"2"}), rows[0]);
  EXPECT_EQ((GpxFileInfoRow{12, fromUtf8(second), u"1", u"2005-07-16", u"0"}), rows[1]);
  // The copy still counts its own cache, but shows no waypoints: no "-wpts" file was put beside
  // copy.gpx.
  EXPECT_EQ((GpxFileInfoRow{12, fromUtf8(folder.file("/copy.gpx")), u"1", u"2011-09-16", u"0"}), rows[2]);
  // The three rows above add up to 3 caches, while the total is 2 because the copy repeats
  // GC31J2H. This row follows the copy's directly, so the missing file got none.
  EXPECT_EQ((GpxFileInfoRow{11, u"All Files", u"2", u"", u"2"}), rows[3]);
  EXPECT_EQ((GpxFileInfoRow{11, u"--- Statistics ---", u""}), rows[4]);
}

}  // namespace
