/*
 * Runs the exports against real files in a program folder and checks the bytes, the result and the
 * exact message together. The cases cover the Magellan limit, the choice and order of caches,
 * failing targets, links and devices, the log, and the formats themselves. The formats are checked
 * twice, against golden files and by letting gpsbabel read the Loc and Magellan output back. Tests
 * that change process or folder state, such as the file size limit or permissions, put it back
 * before they end. Most expectations rest on the shared test caches, seven of which are exported.
 */
#include "export/export_run.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "export/export_location_list.h"
#include "export/export_test_caches.h"
#include "export/magellan_exporter.h"
#include "export/push_pin_exporter.h"
#include "fieldnotes/field_note_store.h"
#include "persist/text_util.h"
#include "test_support.h"

namespace {

// Counts newline characters, so a last line without one would be missed; the comparison with
// `written` therefore also requires each Magellan line to be terminated.
int countLines(const std::string& bytes) {
  int lines = 0;
  for (char c : bytes) lines += c == '\n';
  return lines;
}

class ExportRunTest : public ::testing::Test {
 protected:
  // The name is appended after a slash, so an empty name gives the folder itself, which the
  // failure test uses as a target that is a directory.
  std::string path(const std::string& name) const { return folder_.file("/" + name); }

  ProgramFolder folder_;
  CacheDatabase database_;
};

TEST_F(ExportRunTest, MagellanStopsAfter500LinesAndNamesTheDatabaseCount) {
  // The rows lie around the limit: exactly full, one too many, far too many, full with hidden
  // caches behind, and one below. In the fourth row no shown cache is lost, yet the text says 500
  // out of 503, because the total counts the 3 hidden ones.
  const struct {
    int shown;
    int hiddenAfter;
    long lines;
    const char* message;
  } cases[] = {
      {500, 0, 500, "Successfully wrote 500 waypoints to %s"},
      {501, 0, 500, "Successfully wrote 500 out of 501 waypoints to %s file due to GPSr limitation."},
      {600, 0, 500, "Successfully wrote 500 out of 600 waypoints to %s file due to GPSr limitation."},
      {500, 3, 500, "Successfully wrote 500 out of 503 waypoints to %s file due to GPSr limitation."},
      {499, 3, 499, "Successfully wrote 499 waypoints to %s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shown << " shown, " << c.hiddenAfter << " hidden after");
    // A database of its own for each row hides the fixture's name; filling a shared one would add
    // up the caches of all rows.
    CacheDatabase database;
    fillNumberedCaches(database, c.shown, true);
    // The hidden caches are added last on purpose: the limit check compares the last cache of the
    // database with the last one shown.
    fillNumberedCaches(database, c.hiddenAfter, false);
    const std::string out = path("MagWpts");
    const ExportResult result = exportWaypointsTo(ExportKind::Magellan, database, out);
    EXPECT_EQ(result.written, c.lines);
    EXPECT_EQ(countLines(readFileBytes(out)), c.lines);
    char expected[256];
    std::snprintf(expected, sizeof expected, c.message, out.c_str());
    const ExportMessage message = exportMessage(result);
    EXPECT_EQ(toUtf8(message.text), expected);
    EXPECT_EQ(message.title, u"GPS Export Complete");
    EXPECT_FALSE(message.isError);
  }
}

TEST_F(ExportRunTest, OnlyShownCachesAreWrittenInDatabaseOrder) {
  fillExportTestDatabase(database_);
  const std::string out = path("ostia.wpb");
  const ExportResult result = exportWaypointsTo(ExportKind::Ostia, database_, out);
  EXPECT_EQ(result.written, 7);
  const std::string bytes = readFileBytes(out);
  EXPECT_EQ(bytes.find("GCHIDDEN"), std::string::npos);
  // find gives npos, the largest value, for a missing code, so a missing first or second code
  // fails one of these two comparisons instead of passing unnoticed.
  EXPECT_LT(bytes.find("*GC1A2B"), bytes.find("*GC1A2C"));
  EXPECT_LT(bytes.find("*GC1A2C"), bytes.find("*GC9ZZZ"));
  EXPECT_EQ(toUtf8(exportMessage(result).text), "Successfully wrote 7 waypoints to " + out);
  EXPECT_EQ(exportMessage(result).title, u"Export Complete");
}

TEST_F(ExportRunTest, EmptyDatabaseGivesTheBareFileOfEachFormat) {
  const struct {
    ExportKind kind;
    size_t size;
  } cases[] = {{ExportKind::Magellan, 0}, {ExportKind::Loc, 80}, {ExportKind::Ostia, 32}, {ExportKind::PushPin, 32}};
  // No cache is written, so the sizes are what opening and closing alone leave in the file; for
  // Magellan that is nothing. An empty database is a success with 0 written, not a failure.
  for (const auto& c : cases) {
    const std::string out = path("empty");
    const ExportResult result = exportWaypointsTo(c.kind, database_, out);
    EXPECT_FALSE(result.failed);
    EXPECT_EQ(readFileBytes(out).size(), c.size);
    EXPECT_EQ(toUtf8(exportMessage(result).text), "Successfully wrote 0 waypoints to " + out);
  }
}

TEST_F(ExportRunTest, TheExportLocationDecidesThePath) {
  fillExportTestDatabase(database_);
  ExportLocationList locations;
  // Only the Loc location is put into the list, which lets the second half of the test ask for one
  // that is not there.
  locations.AddDefault(kLocLocationName, fromUtf8(folder_.path()), u"chosen.loc");
  const ExportResult result = exportWaypoints(ExportKind::Loc, database_, locations);
  EXPECT_EQ(result.path, folder_.path() + "/chosen.loc");
  EXPECT_EQ(result.written, 7);
  EXPECT_FALSE(readFileBytes(result.path).empty());

  // A stored list without the Ostia location writes nothing and says so.
  const ExportResult missing = exportWaypoints(ExportKind::Ostia, database_, locations);
  EXPECT_TRUE(missing.failed);
  EXPECT_EQ(exportMessage(missing).text, u"The waypoints could not be exported: no file is set for this export.");
}

TEST_F(ExportRunTest, UncreatableOutputIsReportedAsAFailureNamingThePath) {
  fillExportTestDatabase(database_);
  const std::string readOnly = path("read-only");
  std::filesystem::create_directories(readOnly);
  // Mode 0555 allows the folder to be entered but no file to be created in it, which gives the
  // "Permission denied" case.
  chmod(readOnly.c_str(), 0555);
  // The message names the path and the system's reason.
  const struct {
    std::string target;
    const char* reason;
  } targets[] = {{path("missing/folder/out"), "No such file or directory"},
                 {readOnly + "/out", "Permission denied"},
                 {path(""), "Is a directory"}};
  for (ExportKind kind : {ExportKind::Magellan, ExportKind::Loc, ExportKind::Ostia, ExportKind::PushPin}) {
    for (const auto& [target, reason] : targets) {
      if (target == readOnly + "/out" && geteuid() == 0) continue;  // root writes anywhere
      SCOPED_TRACE(target);
      const ExportResult result = exportWaypointsTo(kind, database_, target);
      EXPECT_TRUE(result.failed);
      const ExportMessage message = exportMessage(result);
      EXPECT_EQ(toUtf8(message.text), "The waypoints could not be exported to " + target + ": " + reason + ".");
      EXPECT_EQ(message.title, u"Export Failed");
      EXPECT_TRUE(message.isError);
      // A failed run must not leave its temporary file behind either.
      EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
    }
  }
  // Gives the owner write permission again, so that the folder can be changed and cleaned up as
  // usual.
  chmod(readOnly.c_str(), 0755);
}

// Lets the process write no file beyond a few bytes, as a full disk would.
class FileSizeLimit {
 public:
  // By default SIGXFSZ ends the process when a write passes the limit. Ignoring it makes the write
  // fail with EFBIG instead, so it has to be ignored before the limit is lowered.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    // Only the soft limit changes. An unprivileged process could not raise a lowered hard limit
    // again, and the destructor would then fail to restore it.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    // Reverse order of the constructor: the limit goes first, so that no write can meet it with
    // the default signal handling back in place.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t previousHandler_;
};

TEST_F(ExportRunTest, AFailedWriteLeavesNoFileAndNoSuccessMessage) {
  // 400 caches bring each format past the 1000 bytes allowed below and stay under Magellan's 500
  // lines, so the size is what stops the run.
  fillNumberedCaches(database_, 400, true);
  for (ExportKind kind : {ExportKind::Magellan, ExportKind::Loc, ExportKind::Ostia, ExportKind::PushPin}) {
    const std::string out = path("full");
    writeFileBytes(out, "previous export");
    ExportResult result;
    {
      // The limit applies to the whole process, so its scope covers the export alone; the checks
      // and the next round's writeFileBytes run without it.
      FileSizeLimit limit(1000);
      result = exportWaypointsTo(kind, database_, out);
    }
    EXPECT_TRUE(result.failed);
    EXPECT_EQ(result.errorCode, EFBIG);
    EXPECT_TRUE(exportMessage(result).isError);
    // The earlier export has to survive a failed run byte for byte, which rules out writing
    // straight over it.
    EXPECT_EQ(readFileBytes(out), "previous export");
    EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
  }
}

// Writes one kind of export (the four waypoint files and the GSAK notes) to
// a path; true when it succeeded.
bool exportTo(ExportKind kind, const CacheDatabase& database, const std::string& path) {
  if (kind != ExportKind::GsakNotes) return !exportWaypointsTo(kind, database, path).failed;
  // The notes come from a store and not from the database, so a store with a single note is built
  // for this kind.
  FieldNoteStore notes;
  notes.Set(u"GC1", u"one", FieldNote::FoundIt);
  return !exportGsakNotesTo(notes, path).failed;
}

// The five kinds exportTo can write. FieldNotesFile could not simply be added: exportTo would pass
// it to exportWaypointsTo, where makeExporter has no exporter for it and the run fails.
constexpr ExportKind kEveryKind[] = {ExportKind::Magellan, ExportKind::Loc, ExportKind::Ostia, ExportKind::PushPin,
                                     ExportKind::GsakNotes};

TEST_F(ExportRunTest, ALinkedPathKeepsItsLinkAndTheTargetGetsTheExport) {
  fillExportTestDatabase(database_);
  std::filesystem::create_directories(path("card"));
  // A relative link target is resolved from the folder that holds the link, not from the working
  // directory, so this leads to the file in "card".
  std::filesystem::create_symlink("card/target", path("link"));
  for (ExportKind kind : kEveryKind) {
    SCOPED_TRACE(static_cast<int>(kind));
    // Resetting the target each round makes sure that the bytes compared below come from this
    // kind's export and not from an earlier one.
    writeFileBytes(path("card/target"), "previous export");
    // The same export to an ordinary path supplies the bytes that the link's target must end up
    // with.
    ASSERT_TRUE(exportTo(kind, database_, path("regular")));
    ASSERT_TRUE(exportTo(kind, database_, path("link")));
    EXPECT_TRUE(std::filesystem::is_symlink(path("link")));
    EXPECT_EQ(readFileBytes(path("card/target")), readFileBytes(path("regular")));
    EXPECT_FALSE(std::filesystem::exists(path("card/target.tmp")));
  }
}

TEST_F(ExportRunTest, ADeviceIsWrittenInPlaceAndStaysADevice) {
  fillExportTestDatabase(database_);
  for (ExportKind kind : kEveryKind) {
    SCOPED_TRACE(static_cast<int>(kind));
    EXPECT_TRUE(exportTo(kind, database_, "/dev/null"));
    // Replacing the path with a finished temporary file would turn the device into a regular file,
    // at least for a user allowed to do so; this check would show it.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_FALSE(std::filesystem::exists("/dev/null.tmp"));
  }
}

TEST_F(ExportRunTest, FailuresAreLoggedWithTheirSourceAndWhatFailed) {
  fillExportTestDatabase(database_);
  const std::string missing = path("missing/out");
  struct Case {
    ExportKind kind;
    std::string path;
    std::string logged;
  };
  // An empty path is refused before the system is asked, hence number 0 and the name of the export
  // in the text. The missing folder gives 2, which is ENOENT, together with the path and the
  // system's reason.
  const Case cases[] = {
      {ExportKind::Loc, "", "\"WaypointExporter::Open()\",\"0\",\"no output path set for Topographix .LOC Wpts\""},
      {ExportKind::PushPin, "", "\"WaypointExporter::Open()\",\"0\",\"no output path set for MS Street & Trips Push Pins\""},
      {ExportKind::GsakNotes, "", "\"FieldNoteStore::WriteGsakNotes()\",\"0\",\"no output path set for GSAK Notes\""},
      {ExportKind::Magellan, missing,
       "\"WaypointExporter::Open()\",\"2\",\"Failed to create file: " + missing + ": No such file or directory\""},
      {ExportKind::GsakNotes, missing,
       "\"FieldNoteStore::WriteGsakNotes()\",\"2\",\"Failed to create file: " + missing +
           ": No such file or directory\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    EXPECT_FALSE(exportTo(c.kind, database_, c.path));
    const std::string log = readFileBytes(folder_.file("/Logs/Kestrava.log"));
    // The added newline ties the match to the end of a log line, so extra text after the expected
    // fields fails too.
    EXPECT_NE(log.find(c.logged + "\n"), std::string::npos) << log;
  }
}

TEST_F(ExportRunTest, PushPinHeaderAnnouncesTheShownCount) {
  fillExportTestDatabase(database_);
  const std::string out = path("pins.psp");
  exportWaypointsTo(ExportKind::PushPin, database_, out);
  const std::string bytes = readFileBytes(out);
  // Stops the test before the indexing below can run past a file that is too short.
  ASSERT_GE(bytes.size(), 32u);
  // The 16-bit pin count is expected at offset 12 with the low byte first: 7 pins give the bytes 7
  // and 0.
  EXPECT_EQ(bytes[12], 7);
  EXPECT_EQ(bytes[13], 0);
}

// Golden files: a whole export of the test caches, byte for byte. Run with
// KESTRAVA_UPDATE_GOLDEN=1 to write them again after a deliberate change.
TEST_F(ExportRunTest, EachFormatMatchesItsGoldenFile) {
  fillExportTestDatabase(database_);
  const struct {
    ExportKind kind;
    const char* golden;
  } cases[] = {
      {ExportKind::Magellan, "export_golden_magellan.txt"},
      {ExportKind::Loc, "export_golden.loc"},
      {ExportKind::Ostia, "export_golden_ostia.wpb"},
      {ExportKind::PushPin, "export_golden_pushpin.psp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    const std::string out = path(c.golden);
    // Must stop the test on failure, or an update run would store a broken export as the new
    // golden file.
    ASSERT_FALSE(exportWaypointsTo(c.kind, database_, out).failed);
    // In an update run the comparison below reads back what was just written, so only a later run
    // without the variable really checks the format.
    if (std::getenv("KESTRAVA_UPDATE_GOLDEN") != nullptr) {
      writeFileBytes(testDataPath(c.golden), readFileBytes(out));
    }
    EXPECT_EQ(readFileBytes(out), readFileBytes(testDataPath(c.golden)));
  }
}

// --- the files as a real peer reads them ---

bool gpsbabelAvailable() { return std::system("command -v gpsbabel >/dev/null 2>&1") == 0; }

std::string run(const std::string& command) {
  std::string output;
  // Returns only what the command prints to standard output. If the pipe cannot be opened the
  // result is empty, and the exit status is not looked at.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

// Splits one CSV line, with double-quoted fields and doubled quotes inside.
std::vector<std::string> csvFields(const std::string& line) {
  // Starts with one empty field, and each comma outside quotes opens another, so "a,,b" gives
  // three fields and an empty line gives one.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // A doubled quote must be tested before a single one, or it would end the field. The line
      // "a""b",c gives a"b and c: the pair adds one quote and is skipped as a whole, and the quote
      // before the comma closes the field.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      // A carriage return outside quotes is dropped in the branch below, since getline leaves it
      // at the end of lines that finish with CR and LF.
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

struct PeerWaypoint {
  std::string code;
  double latitude;
  double longitude;
};

std::vector<PeerWaypoint> readWithGpsbabel(const std::string& format, const std::string& file,
                                           const std::string& errors) {
  // Error output goes to a file of its own to keep it out of the table. The file names stand in
  // single quotes in the shell command and so must not contain one.
  const std::string csv =
      run("gpsbabel -D 2 -i " + format + " -f '" + file + "' -o unicsv,prec=8 -F - 2>'" + errors + "'");
  std::vector<PeerWaypoint> waypoints;
  std::istringstream lines(csv);
  std::string line;
  // With -D the debug lines come first on stdout; the table starts at its column names.
  while (std::getline(lines, line) && line.rfind("No,Latitude,Longitude,Name", 0) != 0) {
  }
  // If the column names never appeared, the loop above has used up all lines, and the empty list
  // then fails the caller's size check.
  while (std::getline(lines, line)) {
    const std::vector<std::string> fields = csvFields(line);
    if (fields.size() < 4) continue;
    // The columns are number, latitude, longitude and name, so field 0 is passed over. std::stod
    // throws if a coordinate is not a number.
    waypoints.push_back({fields[3], std::stod(fields[1]), std::stod(fields[2])});
  }
  return waypoints;
}

std::string magellanName(const std::u16string& code) {
  std::string name = toUtf8(code);
  if (name.size() <= 8) return name;
  // The name may take 8 bytes, and the cut must not split a UTF-8 character. With seven ASCII
  // letters and a two-byte é, byte 8 is a continuation byte, so the end moves back to 7 and the é
  // is dropped whole.
  size_t end = 8;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

TEST_F(ExportRunTest, GpsbabelReadsOurLocAndMagellanFilesBack) {
  if (!gpsbabelAvailable()) GTEST_SKIP() << "gpsbabel is not installed; the peer check needs it";
  fillExportTestDatabase(database_);
  // Keeps the order of the test table, since the waypoints read back are compared with it position
  // by position.
  std::vector<const ExportTestCache*> shown;
  for (const ExportTestCache& c : kExportTestCaches) {
    if (c.visible) shown.push_back(&c);
  }

  const struct {
    ExportKind kind;
    const char* format;
    double tolerance;  // degrees: LOC keeps twenty decimals, Magellan a thousandth of a minute
  } cases[] = {{ExportKind::Loc, "geo", 1e-7}, {ExportKind::Magellan, "magellan", 0.0011 / 60}};
  // The Magellan tolerance of 0.0011 / 60 is about 0.0000183 degrees, a thousandth of a minute
  // with a tenth of that to spare.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string out = path(std::string("peer.") + c.format);
    ASSERT_FALSE(exportWaypointsTo(c.kind, database_, out).failed);
    const std::string errors = path("gpsbabel.err");
    const std::vector<PeerWaypoint> read = readWithGpsbabel(c.format, out, errors);
    EXPECT_EQ(readFileBytes(errors).find("RXERR"), std::string::npos) << readFileBytes(errors);
    // Has to end the test on a mismatch, because the loop uses the same index for both lists.
    ASSERT_EQ(read.size(), shown.size());
    for (size_t i = 0; i < read.size(); ++i) {
      // Only Magellan shortens the code, so its names are compared in the cut form and Loc names
      // in full.
      const std::string code = c.kind == ExportKind::Magellan ? magellanName(shown[i]->code) : toUtf8(shown[i]->code);
      EXPECT_EQ(read[i].code, code);
      EXPECT_NEAR(read[i].latitude, shown[i]->latitude, c.tolerance) << code;
      EXPECT_NEAR(read[i].longitude, shown[i]->longitude, c.tolerance) << code;
    }
  }
}

TEST_F(ExportRunTest, GsakExportReportsItsCountOrItsFailure) {
  FieldNoteStore notes;
  notes.Set(u"GC1", u"one", FieldNote::FoundIt);
  notes.Set(u"GC2", u"two", FieldNote::Note);
  ExportLocationList locations;
  locations.AddDefault(kGsakLocationName, fromUtf8(folder_.path()), u"GsakNotes.txt");
  // Without a set of codes every note counts, so `written` equals the size of the store, 2.
  const ExportResult result = exportGsakNotes(notes, locations);
  EXPECT_FALSE(result.failed);
  const ExportMessage message = exportMessage(result);
  EXPECT_EQ(toUtf8(message.text), "2 notes successfully written to " + folder_.path() + "/GsakNotes.txt");
  EXPECT_EQ(message.title, u"GSAK Export Successful");
  EXPECT_FALSE(message.isError);

  // The folder does not exist, so the write fails with ENOENT, whose text must reach the message
  // through errorCode.
  const ExportResult failed = exportGsakNotesTo(notes, path("missing/GsakNotes.txt"));
  const ExportMessage failure = exportMessage(failed);
  EXPECT_EQ(failure.text, u"The notes could not be exported to GSAK: No such file or directory.");
  EXPECT_EQ(failure.title, u"Export Failed");
  EXPECT_TRUE(failure.isError);
}

}  // namespace
