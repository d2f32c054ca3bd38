// The list and settings commands of kestrava-cli, run as the built program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "cachedb/cache_database.h"
#include "cachelist/cache_list_session.h"
#include "filters/cache_lists_filter.h"
#include "filters/rating_filter.h"
#include "persist/text_util.h"
#include "personal/my_travel_bug_list.h"
#include "platform/recording_platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The tool of this build and the program that draws its maps (cli_tests
// depend on both).
const std::string kBuiltProgram = KESTRAVA_CLI_PROGRAM;
// Both paths come from macros that must expand to string literals, set by the build. The map
// program is a separate executable, and the suite copies it under the fixed name the tool looks
// for beside itself.
const std::string kBuiltMapProgram = KESTRAVA_CLI_MAP_PROGRAM;
const std::string kSmallGpx = testDataPath("cachelist/small.gpx");

// What one run left behind, copied out of the files it wrote, so a result stays valid after a
// later run overwrites them. A status of -1 means there was no normal exit to take a code from.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Wraps a word for the shell so that spaces, dollar signs and the like reach the program
// unchanged. The text must not hold a single quote itself, since that would end the quoting.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The tests run the built tool through the shell and check its exit status, its two output streams
// and the files it leaves. The program folder is shared by the suite, so a file left there is seen
// by later tests, while `temp` is new for each test. The statuses expected below are 0 for done,
// including an empty list, 1 for wrong usage, 2 for input or output that failed and 3 for a
// settings file that already exists.
class CliCommandsTest : public ::testing::Test {
 protected:
  // The tool runs as a copy in a program folder of the suite's own, so what
  // it logs stays out of the build's program folder.
  static void SetUpTestSuite() {
    // Leaves the folder pointer null when either program is absent. SetUp then fails each test
    // with the paths it looked for, instead of this step failing on the copy.
    if (!fs::exists(kBuiltProgram) || !fs::exists(kBuiltMapProgram)) return;
    programFolder_ = new TempDir;
    fs::copy_file(kBuiltProgram, programFolder_->file("kestrava-cli"));
    fs::copy_file(kBuiltMapProgram, programFolder_->file("kestrava-cli-map"));
  }
  static void TearDownTestSuite() {
    // The pointer may still be null here, when the programs were not found; deleting null does
    // nothing.
    delete programFolder_;
    programFolder_ = nullptr;
  }

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the bodies may use the folder
    // without checking it.
    ASSERT_NE(programFolder_, nullptr) << "kestrava-cli is not built at " << kBuiltProgram << " or "
                                       << kBuiltMapProgram;
  }

  static std::string program() { return programFolder_->file("kestrava-cli"); }

  RunResult run(const std::vector<std::string>& args) { return runProgram(program(), args); }

  // `environment` goes before the command, e.g. "LD_DEBUG=files".
  RunResult runProgram(const std::string& path, const std::vector<std::string>& args,
                       const std::string& environment = "") {
    // The environment goes in unquoted because the shell must read it as an assignment before the
    // command; quoted, it would be taken for the program's name. When it is empty, only a leading
    // blank remains.
    std::string command = environment + " " + quoted(path);
    for (const std::string& arg : args) command += " " + quoted(arg);
    // The same two files serve each run of a test and are truncated each time. Redirecting to
    // files also means the tool sees no terminal on either stream.
    command += " >" + quoted(temp.file("out")) + " 2>" + quoted(temp.file("err"));
    const int raw = std::system(command.c_str());
    RunResult result;
    // std::system returns a wait status, not the exit code: an exit with 2 comes back as 512 on
    // Linux, and WEXITSTATUS turns it into 2 again.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readFileBytes(temp.file("out"));
    result.err = readFileBytes(temp.file("err"));
    return result;
  }

  // A settings file with a note, an ignored cache, a travel bug taken into
  // the inventory and one left in another cache.
  std::string userSettings(void (*extra)(CacheListSession&) = nullptr) {
    // Saves through the session class itself rather than from stored bytes, so the file has the
    // format of this build. `extra` is a plain function pointer: a lambda passed for it cannot
    // capture anything.
    const std::string path = temp.file("settings.dat");
    RecordingPlatform platform;
    CacheListSession::Options options;
    options.settingsPath = path;
    CacheListSession session(platform, options);
    // Several tests rely on this single note: the settings print it as type 1, the GPX export
    // writes it as a log, and the field notes command counts one note.
    session.fieldNotes().Set(u"GC1002", u"searched an hour", FieldNote::DidNotFind);
    // The id is the one thing filled in here, and it is what the settings later print as ignored.
    // It takes GC1003 out of the list, so the four caches of small.gpx become three in tests that
    // use these settings.
    Geocache stand;
    stand.cacheId = 1003;
    session.cacheListsFilter()->Ignore(stand);
    MyTravelBug* taken = session.travelBugs().FindOrAdd(11, u"Taken Bug");
    taken->reference = u"TB1111";
    MyTravelBug* left = session.travelBugs().FindOrAdd(22, u"Left Bug");
    left->reference = u"TB2222";
    left->location = u"GC1002";
    // The alias becomes the finder's name in the log that the GPX export writes for the note.
    session.userAlias = u"Kestrel";
    if (extra) extra(session);
    // A non-fatal check, because the ASSERT macros return without a value and so cannot stand in a
    // function that returns a string.
    EXPECT_TRUE(session.saveSettings());
    return path;
  }

  // A folder holding an xdg-open that runs `script` (it writes beside
  // itself what a test checks), to put first on the PATH.
  std::string openerFolder(const std::string& script) {
    const std::string bin = temp.file("bin");
    fs::create_directories(bin);
    // The script finds its own folder through $0, so it needs no path built into it. Without the
    // execute permission set next, the search along the PATH could not run it.
    writeFileBytes(bin + "/xdg-open", "#!/bin/sh\n" + script);
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    return bin;
  }

  // Static because the suite's set-up runs before any fixture object exists; `inline` lets it be
  // defined inside the class.
  static inline TempDir* programFolder_ = nullptr;
  TempDir temp;
};

TEST_F(CliCommandsTest, ListPrintsTheListedCachesInDistanceOrder) {
  const std::string settings = userSettings();
  // Taken before the run, so the comparison at the end covers the whole file byte for byte.
  const std::string before = readFileBytes(settings);
  const RunResult result = run({"list", kSmallGpx, "--settings", settings});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // GC1001 and GC1004 both print 0.69, one to the north and one to the south, and GC1002 follows
  // at 1.38. GC1003 would come first at 0.34 but is ignored in these settings.
  EXPECT_EQ(result.out,
            "GC1001\tAlpha\tTraditional Cache\tRegular\t1.5\t2.0\t0.69\tN\tKestrel\t2004-01-05\n"
            "GC1004\tD\xC3\xA9lta tab\tLetterbox Hybrid\tLarge\t2.0\t2.0\t0.69\tS\tkestrel junior\t2005-12-24\n"
            "GC1002\tGeocache\tMulti-cache\tMicro\t3.0\t4.5\t1.38\tE\tsomeone\tNever\n");
  EXPECT_EQ(readFileBytes(settings), before) << "the tool never writes the settings";
}

TEST_F(CliCommandsTest, ListCentreAndUnitOverrideTheSettingsForOneRun) {
  const std::string settings = userSettings();
  // The centre starts with a minus sign, so this also checks that a value after an option is not
  // taken for another option. Moving the centre 0.01 degrees south doubles the way to GC1001 from
  // 0.01 to 0.02 degrees of latitude, about 2.21 km, and puts GC1004 first.
  const RunResult result = run({"list", kSmallGpx, "--settings", settings, "--center", "-0.01,0", "--unit", "km"});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.out, StartsWith("GC1004\t"));
  EXPECT_THAT(result.out, HasSubstr("GC1001\tAlpha\tTraditional Cache\tRegular\t1.5\t2.0\t2.21\tN\t"));
  // Run again without the overrides: the old order shows that neither was kept in the settings.
  const RunResult again = run({"list", kSmallGpx, "--settings", settings});
  EXPECT_THAT(again.out, StartsWith("GC1001\t"));
}

// The search box's text narrows the list as the window's does: over code,
// name, owner and placed-by, without regard to case or accents.
TEST_F(CliCommandsTest, ListSearchNarrowsTheListLikeTheSearchBox) {
  // The cases cover an accent left out, another case, blanks around the text and no match. KESTREL
  // finds GC1001 and GC1004 by the names in their owner column, and the results keep distance
  // order rather than code order.
  const std::string settings = userSettings();
  const struct {
    const char* text;
    const char* codes;
  } cases[] = {{"delta", "GC1004"}, {"KESTREL", "GC1001 GC1004"}, {" gc100 ", "GC1001 GC1004 GC1002"}, {"nothing", ""}};
  for (const auto& c : cases) {
    const RunResult result = run({"list", kSmallGpx, "--settings", settings, "--search", c.text});
    std::string codes;
    // Collects the text before the first tab of each line. The loop needs each line to end in a
    // newline: the step from the last one then lands on size() and ends it. Empty output gives no
    // codes at all, which the last case expects.
    for (size_t line = 0; line < result.out.size(); line = result.out.find('\n', line) + 1)
      codes += (codes.empty() ? "" : " ") + result.out.substr(line, result.out.find('\t', line) - line);
    EXPECT_EQ(codes, c.codes) << c.text;
  }
  EXPECT_EQ(run({"list", kSmallGpx, "--search", "a", "--search", "b"}).status, 1) << "given twice";
}

TEST_F(CliCommandsTest, ListWithoutAnySettingsMeasuresMilesFromZeroZero) {
  // The tool's own program folder (a copy of the suite's), never the build's.
  if (fs::exists(programFolder_->file("Config/Kestrava.dat"))) {
    // Such a file would supply its own centre and ignored caches, and the expected first line
    // below holds only for the defaults.
    GTEST_SKIP() << "an earlier test left settings in the program folder";
  }
  // With nothing ignored, GC1003 is listed and comes first, 0.34 miles from the default centre.
  const RunResult result = run({"list", kSmallGpx});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
            "GC1003\tIgnored One\tTraditional Cache\tSmall\t1.0\t1.0\t0.34\tN\tnobody\tNever");
  // Listing a file must not leave a record of it as the default file in the program folder.
  EXPECT_FALSE(fs::exists(programFolder_->file("DefaultGpxFile.txt")));
}

TEST_F(CliCommandsTest, ListReportsWhyNothingIsListed) {
  // The expected message is produced by loading the same missing path in this process, so the test
  // does not repeat the wording of the loader or the system.
  const std::string missing = temp.file("missing.gpx");
  RecordingPlatform platform;
  CacheDatabase reference;
  // The reference is a local object, so the active database is set back to null before the scope
  // ends and no pointer to it is left behind.
  CacheDatabase::setActiveDatabase(&reference);
  reference.load(missing, false);
  const std::string openError = toUtf8(reference.lastError());
  CacheDatabase::setActiveDatabase(nullptr);
  // Fatal, because the table below calls back() on this text, which is undefined for an empty
  // string.
  ASSERT_FALSE(openError.empty());

  const std::string empty = temp.file("empty.gpx");
  writeFileBytes(empty, "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\"></gpx>\n");
  const std::string malformed = temp.file("malformed.gpx");
  // Both the waypoint and the gpx element are left open, so the file ends in the middle of the
  // document.
  writeFileBytes(malformed, "<gpx><wpt lat=\"1\" lon=\"2\"><name>GC1</name>");
  // This lambda captures nothing, so it converts to the function pointer that userSettings takes.
  // No mode is set for the filter: the case relies on the default one, under which 5.0 lets none
  // of the listed difficulties 1.5, 2.0 and 3.0 through.
  const std::string strict = userSettings([](CacheListSession& session) {
    auto* ratings = dynamic_cast<RatingFilter*>(session.filters().FindById(kRatingsFilterId));
    ratings->SetEnabled(true);
    ratings->setDifficultyOn(true);
    ratings->setDifficultyValue(5.0);
  });

  struct Case {
    std::vector<std::string> args;
    int status;
    // An empty prefix matches anything, so for the malformed file the real check is that some
    // message was printed.
    std::string err;  // exact, or a prefix when `prefixOnly`
    bool prefixOnly;
  };
  // A readable file with nothing to show counts as success, a file that cannot be read gives 2 and
  // a wrong command line gives 1. Among the usage cases, latitude 91 is beyond 90, "12.5" lacks a
  // longitude and the last --unit has no value after it.
  const std::vector<Case> cases = {
      {{"list", missing}, 2, openError + (openError.back() == '\n' ? "" : "\n"), false},
      {{"list", malformed}, 2, "", true},
      {{"list", empty}, 0, "Empty GPX File.\n", false},
      {{"list", kSmallGpx, "--settings", strict}, 0, "No Cache Matches Your Criteria.\n", false},
      {{"list"}, 1, "usage: kestrava-cli list GPXFILE", true},
      {{"list", kSmallGpx, "--bogus", "1"}, 1, "usage: ", true},
      {{"list", kSmallGpx, "--center", "91,0"}, 1, "usage: ", true},
      {{"list", kSmallGpx, "--center", "12.5"}, 1, "usage: ", true},
      {{"list", kSmallGpx, "--unit", "furlong"}, 1, "usage: ", true},
      {{"list", kSmallGpx, "--unit"}, 1, "usage: ", true},
      {{"list", kSmallGpx, "--settings", temp.file("nothing.dat")}, 2, "Settings file not found: ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const RunResult result = run(c.args);
    EXPECT_EQ(result.status, c.status);
    // In each case the reason goes to standard error, so a script reading the list gets no line
    // that is not a cache.
    EXPECT_EQ(result.out, "");
    if (c.prefixOnly) {
      EXPECT_THAT(result.err, StartsWith(c.err));
      EXPECT_FALSE(result.err.empty());
    } else {
      EXPECT_EQ(result.err, c.err);
    }
  }
}

// A file the loader reads in many chunks: 10,000 caches with long
// descriptions, about 22 MB.
std::string longLoadGpx(const std::string& path) {
  std::string gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" creator=\"test\">\n";
  // The descriptions make up most of the size: 10,000 times 2,000 bytes is 20 MB, and the markup
  // around them adds the rest.
  const std::string description(2000, 'x');
  for (int i = 0; i < 10000; ++i) {
    gpx += "<wpt lat=\"1\" lon=\"2\"><name>GCP" + std::to_string(i) + "</name><groundspeak:cache id=\"" +
           std::to_string(i) +
           "\" xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\"><groundspeak:name>P</groundspeak:name>"
           "<groundspeak:long_description>" +
           description + "</groundspeak:long_description></groundspeak:cache></wpt>\n";
  }
  writeFileBytes(path, gpx + "</gpx>\n");
  // Returns the path it was given, so a call can stand where the file name is needed.
  return path;
}

// The progress line is for a person at a terminal: scripts that send stderr
// to a file or a pipe get exactly what they got before.
TEST_F(CliCommandsTest, NoProgressTextReachesAFileOrAPipe) {
  const std::string gpx = longLoadGpx(temp.file("long.gpx"));
  const RunResult toFile = run({"list", gpx});
  EXPECT_EQ(toFile.status, 0);
  EXPECT_EQ(toFile.err, "");

  // The order of the redirections matters: standard error first takes over the pipe, and only then
  // does standard output go to /dev/null. The other way round both would go to /dev/null and the
  // test would pass whatever was printed.
  const std::string command =
      quoted(program()) + " list " + quoted(gpx) + " 2>&1 >/dev/null | cat >" + quoted(temp.file("piped"));
  // The status of a pipeline is that of its last command, so this shows that cat ran, not that the
  // listing succeeded; the run above checks that.
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(readFileBytes(temp.file("piped")), "");

  // The option must be accepted and must leave the listing itself unchanged.
  const RunResult quiet = run({"list", kSmallGpx, "--quiet"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, run({"list", kSmallGpx}).out);
}

// A listing that cannot be written (a full disk) ends as a failure, not as
// a success with nothing printed.
TEST_F(CliCommandsTest, ListThatCannotBeWrittenFails) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  // Built by hand because run() sends standard output to a file of its own. Writes to /dev/full
  // fail as on a full disk; with so short a list, a buffered stream may not meet the error until
  // it is flushed.
  const std::string command =
      quoted(program()) + " list " + quoted(kSmallGpx) + " >/dev/full 2>" + quoted(temp.file("err"));
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  EXPECT_EQ(readFileBytes(temp.file("err")), "The output could not be written.\n");
  // The same listing succeeds once its output can be written, so the failure above came from the
  // device and not from the input.
  EXPECT_EQ(run({"list", kSmallGpx}).status, 0);
}

// Standard output redirected to a file: the export goes through the
// descriptor, so the file holds the export and then the message.
TEST_F(CliCommandsTest, ExportToStandardOutputWritesThroughIt) {
  // No settings are given, so no cache is ignored and all four of small.gpx are exported.
  const RunResult result = run({"export", "loc", kSmallGpx, "--out", "/dev/stdout"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.out, StartsWith("<?xml"));
  EXPECT_THAT(result.out, ::testing::EndsWith("</loc>Successfully wrote 4 waypoints to /dev/stdout\n"));
  // An export that wrote a new file and renamed it over the target would leave a regular file here
  // instead of the link or device.
  EXPECT_TRUE(fs::is_symlink("/dev/stdout") || fs::is_character_file("/dev/stdout"));
}

TEST_F(CliCommandsTest, ListWithADamagedSettingsFileUsesDefaultsAndWritesNothing) {
  const std::string settings = userSettings();
  std::string bytes = readFileBytes(settings);
  // Flipping one bit always changes the byte, whatever it held, and keeps the length, so only a
  // check of the content can notice it.
  bytes[bytes.size() - 3] ^= 0x01;
  writeFileBytes(settings, bytes);
  const RunResult result = run({"list", kSmallGpx, "--settings", settings});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.err, HasSubstr("failed its integrity check"));
  EXPECT_THAT(result.out, StartsWith("GC1003\t")) << "no ignored caches without the settings";
  // The damaged file must be neither rewritten with defaults nor moved aside under a new name: the
  // user may still want to recover it.
  EXPECT_EQ(readFileBytes(settings), bytes);
  EXPECT_FALSE(fs::exists(settings + ".bad"));
  EXPECT_THAT(readFileBytes(programFolder_->file("Logs/kestrava-cli.log")), HasSubstr("Md5 mismatch"));
}

TEST_F(CliCommandsTest, SettingsPrintsEveryItemAsJson) {
  const std::string settings = userSettings();
  const RunResult result = run({"settings", "--settings", settings});
  // Fatal, so that a failed run shows its error text rather than an exception from parsing empty
  // output.
  ASSERT_EQ(result.status, 0) << result.err;
  const nlohmann::json json = nlohmann::json::parse(result.out);
  EXPECT_EQ(json["settingsVersion"], 106);
  // The divisor is the number of metres in the unit: 1609.344 for the mile here, and 1000 when
  // kilometres are chosen.
  EXPECT_EQ(json["center"]["unitDivisor"], 1609.344);
  ASSERT_EQ(json["fieldNotes"].size(), 1u);
  EXPECT_EQ(json["fieldNotes"][0]["code"], "GC1002");
  EXPECT_EQ(json["fieldNotes"][0]["type"], 1);
  EXPECT_EQ(json["fieldNotes"][0]["text"], "searched an hour");
  // The fixture gives the note no time of its own, so only the length of the text can be compared.
  EXPECT_EQ(json["fieldNotes"][0]["time"]["text"].get<std::string>().size(), 20u);
  ASSERT_EQ(json["travelBugs"].size(), 2u);
  // Entry 1 is the bug with id 22, the one the fixture left in a cache.
  EXPECT_EQ(json["travelBugs"][1]["location"], "GC1002");
  ASSERT_EQ(json["filters"].size(), 9u);
  // Filters and columns are looked up by position, so adding one ahead of these shifts the
  // expected indexes as well as the counts.
  EXPECT_EQ(json["filters"][3]["name"], "Cache Attributes");
  EXPECT_EQ(json["filters"][3]["ignoredIds"], nlohmann::json::array({1003}));
  EXPECT_EQ(json["columns"].size(), 12u);
  EXPECT_EQ(json["columns"][8]["header"], "Dist.");
  EXPECT_EQ(json["userAlias"], "Kestrel");
  EXPECT_EQ(json["reportOptions"]["includeFound"], true);
  EXPECT_EQ(json["exportLocations"].size(), 5u);
  ASSERT_EQ(json["exportOptions"]["locations"].size(), 2u);
  EXPECT_EQ(json["exportOptions"]["locations"][0]["name"], "GPX File");
  EXPECT_EQ(json["exportOptions"]["gpxWithFieldNotes"], true);
  EXPECT_EQ(json["autoReloadLastFile"], true);
  // For these keys the test asks only that they are present, not what they hold.
  for (const char* key : {"database", "myCaches", "bookmarks", "doubleTapOpensPage"}) {
    EXPECT_TRUE(json.contains(key)) << key;
  }
}

TEST_F(CliCommandsTest, InitSettingsMakesANewFileWithTheCentreButNeverReplacesOne) {
  // The folder Config does not exist in the new temporary folder, so the command has to create it
  // as well as the file.
  const std::string path = temp.file("Config/new.dat");
  const RunResult made = run({"init-settings", "--center", "46.05,14.505", "--unit", "km", "--settings", path});
  ASSERT_EQ(made.status, 0) << made.err;
  const RunResult shown = run({"settings", "--settings", path});
  ASSERT_EQ(shown.status, 0) << shown.err;
  const nlohmann::json json = nlohmann::json::parse(shown.out);
  EXPECT_DOUBLE_EQ(json["center"]["latitude"].get<double>(), 46.05);
  EXPECT_DOUBLE_EQ(json["center"]["longitude"].get<double>(), 14.505);
  EXPECT_DOUBLE_EQ(json["center"]["unitDivisor"].get<double>(), 1000.0);

  const std::string before = readFileBytes(path);
  const RunResult again = run({"init-settings", "--center", "1,1", "--settings", path});
  // The existing file gets a status of its own, so a script can tell it from wrong usage and from
  // a failed write.
  EXPECT_EQ(again.status, 3);
  EXPECT_THAT(again.err, HasSubstr("left as it is"));
  EXPECT_EQ(readFileBytes(path), before);
  // The file exists by now, yet the status is 1 and not 3: the missing centre is reported before
  // the file is considered.
  EXPECT_EQ(run({"init-settings", "--settings", path}).status, 1) << "the centre is required";
}

TEST_F(CliCommandsTest, TheDataFolderHoldsTheSettingsEveryCommandReads) {
  // Neither "card" nor the folder inside it exists yet, so both have to be created.
  const std::string data = temp.file("card/Kestrava");
  const RunResult made = run({"init-settings", "--data", data, "--center", "46.05,14.505"});
  ASSERT_EQ(made.status, 0) << made.err;
  // The confirmation goes to standard error even on success, unlike the export's message, which
  // goes to standard output.
  EXPECT_EQ(made.err, "Wrote " + data + "/Config/Kestrava.dat.\n");
  const RunResult shown = run({"settings", "--data", data});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(nlohmann::json::parse(shown.out)["file"], data + "/Config/Kestrava.dat");
  const RunResult listed = run({"list", kSmallGpx, "--data", data});
  ASSERT_EQ(listed.status, 0) << listed.err;
  // The centre stored in the data folder must give the same list as the same centre named on the
  // command line.
  EXPECT_EQ(listed.out, run({"list", kSmallGpx, "--center", "46.05,14.505"}).out);
  // With --data nothing is written beside the program. This also relies on no earlier test having
  // made a Config folder there.
  EXPECT_FALSE(fs::exists(programFolder_->file("Config")));

  // A regular file stands where the folder should be, so the path exists but cannot hold Config.
  writeFileBytes(temp.file("file"), "x");
  const RunResult refused = run({"settings", "--data", temp.file("file")});
  EXPECT_EQ(refused.status, 2);
  EXPECT_THAT(refused.err, StartsWith("Cannot use " + temp.file("file") + " as the data folder: "));
  EXPECT_EQ(run({"settings", "--data"}).status, 1);
  EXPECT_EQ(run({"settings", "--data", data, "--data", data}).status, 1);
}

TEST_F(CliCommandsTest, PageOpenWritesWhereTheWindowWritesPagesAndHandsItToTheDesktop) {
  // The script records its first argument without a newline, so the recorded text can be compared
  // directly with the page's path.
  const std::string bin = openerFolder("printf '%s' \"$1\" > \"$(dirname \"$0\")/opened\"\n");
  const std::string path = bin + ":" + std::getenv("PATH");
  const ScopedEnv withOpener("PATH", path.c_str());
  const std::string data = temp.file("data");
  // The suite's program folder has no Docs/.
  const std::string pageTemplate = std::string(KESTRAVA_SOURCE_DIR) + "/resources/Docs/CachePageTpl.htm";
  const RunResult opened = run({"page", kSmallGpx, "GC1001", "--open", "--data", data, "--template", pageTemplate});
  ASSERT_EQ(opened.status, 0) << opened.err;
  ASSERT_THAT(opened.out, StartsWith(data + "/Docs/"));
  // Drops the newline after the printed path, which would otherwise become part of the file name.
  const std::string page = opened.out.substr(0, opened.out.size() - 1);
  // The page saved for the desktop must be identical to the one the command prints when not asked
  // to open it.
  EXPECT_EQ(readFileBytes(page), run({"page", kSmallGpx, "GC1001", "--template", pageTemplate}).out);
  // The tool may return before the opener has done its work, so the test polls for up to 100 times
  // 20 ms, two seconds in all.
  for (int wait = 0; wait < 100 && !fs::exists(bin + "/opened"); ++wait) usleep(20000);
  EXPECT_EQ(readFileBytes(bin + "/opened"), page);

  // --open chooses the place of the page itself, so naming another with --out is wrong usage.
  EXPECT_EQ(run({"page", kSmallGpx, "GC1001", "--open", "--out", temp.file("p.html")}).status, 1);
  fs::remove(bin + "/xdg-open");
  // The PATH now holds just the folder whose opener was removed, so an xdg-open installed on the
  // machine cannot be found instead. The tool still starts, because it is run by its full path.
  const ScopedEnv withoutOpener("PATH", bin.c_str());
  const RunResult unopened = run({"page", kSmallGpx, "GC1001", "--open", "--data", data, "--template", pageTemplate});
  EXPECT_EQ(unopened.status, 2);
  EXPECT_THAT(unopened.err, HasSubstr("The page could not be opened (xdg-open: No such file or directory)."));
}

// A large input makes the tool run itself again with glibc's allocator told
// to serve the load from huge pages; what it lists is the same, and what it
// starts does not inherit the setting.
TEST_F(CliCommandsTest, ALargeFileIsReadAsASmallOneAndTheAllocatorSettingStaysWithTheTool) {
  std::string xml = readFileBytes(kSmallGpx);
  // A comment in front of the first waypoint makes the file larger than the threshold without
  // changing its caches, so the small file's output serves as the expected one.
  xml.insert(xml.find("<wpt"), "<!--" + std::string(CacheDatabase::kParallelLoadMinimumBytes, 'x') + "-->\n");
  const std::string large = temp.file("large.gpx");
  writeFileBytes(large, xml);
  const std::string settings = userSettings();
  const RunResult small = run({"list", kSmallGpx, "--settings", settings});
  ASSERT_EQ(small.status, 0);
  // With no tunables the tool sets its own and runs itself again; with tunables given it leaves
  // them alone and goes on in the same process. The cast gives both entries one type, without
  // which the list could not be deduced.
  for (const char* tunables : {static_cast<const char*>(nullptr), "glibc.malloc.perturb=0"}) {
    const ScopedEnv given("GLIBC_TUNABLES", tunables);
    const RunResult listed = run({"list", large, "--settings", settings});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, small.out) << (tunables != nullptr ? tunables : "no tunables given");
  }

  // "${GLIBC_TUNABLES-none}" prints "none" only for a variable that is not set; one set to nothing
  // would print as empty. The text is written to another name and then renamed, so the wait below
  // cannot see a half-written file.
  const std::string bin = openerFolder(
      "printf '%s' \"${GLIBC_TUNABLES-none}\" > \"$(dirname \"$0\")/opened.tmp\"\n"
      "mv \"$(dirname \"$0\")/opened.tmp\" \"$(dirname \"$0\")/opened\"\n");
  const std::string path = bin + ":" + std::getenv("PATH");
  const ScopedEnv withOpener("PATH", path.c_str());
  // Tunables inherited from whoever runs the tests would keep the tool from running itself again,
  // and the check at the end would not cover that path.
  const ScopedEnv noTunables("GLIBC_TUNABLES", nullptr);
  const std::string pageTemplate = std::string(KESTRAVA_SOURCE_DIR) + "/resources/Docs/CachePageTpl.htm";
  const RunResult opened =
      run({"page", large, "GC1001", "--open", "--data", temp.file("data"), "--template", pageTemplate});
  ASSERT_EQ(opened.status, 0) << opened.err;
  for (int wait = 0; wait < 100 && !fs::exists(bin + "/opened"); ++wait) usleep(20000);
  EXPECT_EQ(readFileBytes(bin + "/opened"), "none");
}

TEST_F(CliCommandsTest, SettingsRefusesAFileThatFailsItsDigest) {
  const std::string settings = userSettings();
  std::string bytes = readFileBytes(settings);
  bytes[bytes.size() - 3] ^= 0x01;
  writeFileBytes(settings, bytes);
  // Unlike the list, which falls back to defaults, this command has nothing else to show, so it
  // prints no JSON and fails.
  const RunResult result = run({"settings", "--settings", settings});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_THAT(result.err, HasSubstr("failed its integrity check"));

  // The command takes no plain argument and no centre: it shows what is stored and does not
  // override it.
  EXPECT_EQ(run({"settings", "extra"}).status, 1);
  EXPECT_EQ(run({"settings", "--center", "1,2"}).status, 1);
}

}  // namespace

TEST_F(CliCommandsTest, ExportGpxWritesTheListInListOrderWithTheUsersNote) {
  const std::string settings = userSettings();
  const std::string out = temp.file("caches.gpx");
  const RunResult result = run({"export", "gpx", kSmallGpx, "--settings", settings, "--out", out});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Successfully wrote 3 waypoints to " + out + "\n");
  const std::string gpx = readFileBytes(out);
  // Distance order, as the list shows the caches.
  EXPECT_LT(gpx.find("<name>GC1001</name>"), gpx.find("<name>GC1004</name>"));
  // find() returns npos, the largest value, for a missing name, so a missing GC1001 or GC1004
  // fails one of these two comparisons. A missing GC1002 would pass here; the count of 3 above
  // guards against that.
  EXPECT_LT(gpx.find("<name>GC1004</name>"), gpx.find("<name>GC1002</name>"));
  EXPECT_THAT(gpx, HasSubstr("<groundspeak:type>Didn't find it</groundspeak:type>\n"
                             "          <groundspeak:finder>Kestrel</groundspeak:finder>\n"
                             "          <groundspeak:text encoded=\"False\">searched an hour</groundspeak:text>"));

  // Writes over the same file, so a note still found afterwards could only come from this run.
  const RunResult without = run({"export", "gpx", kSmallGpx, "--settings", settings, "--out", out, "--no-notes"});
  EXPECT_EQ(without.status, 0);
  EXPECT_EQ(readFileBytes(out).find("searched an hour"), std::string::npos);
  // The option belongs to the GPX export alone; other kinds refuse it rather than ignore it.
  EXPECT_EQ(run({"export", "loc", kSmallGpx, "--no-notes"}).status, 1);
}

// The real pocket query pair: the caches file and its waypoint file beside it.
TEST_F(CliCommandsTest, ExportWithWaypointsWritesEachCachesWaypointsAfterIt) {
  const std::string caches = fixturePath("cgeo/gc31j2h.gpx");
  const std::string out = temp.file("out.file");
  // "gpx" must stay last, because the checks after the loop read the output file that the final
  // round left.
  for (const char* kind : {"magellan", "loc", "ostia", "pushpin", "gpx"}) {
    SCOPED_TRACE(kind);
    const RunResult plain = run({"export", kind, caches, "--out", out});
    EXPECT_EQ(plain.out, "Successfully wrote 1 waypoints to " + out + "\n");
    // Read before the second export overwrites the file. The count then rises from 1 to 3, the
    // cache and its two waypoints.
    const std::string plainBytes = readFileBytes(out);
    const RunResult with = run({"export", kind, caches, "--out", out, "--with-waypoints"});
    EXPECT_EQ(with.status, 0);
    EXPECT_EQ(with.out, "Successfully wrote 3 waypoints to " + out + "\n");
    // The GPX export puts them into its companion file.
    if (std::string(kind) != "gpx") {
      EXPECT_GT(readFileBytes(out).size(), plainBytes.size());
    }
  }
  EXPECT_EQ(readFileBytes(out).find("0031J2H</name>"), std::string::npos);
  // The companion's name is made by putting "-wpts" before the extension, so out.file gets
  // out-wpts.file.
  EXPECT_THAT(readFileBytes(temp.file("out-wpts.file")),
              HasSubstr("<name>0031J2H</name>\n    <cmt>Kostenfreies Parken"));
  EXPECT_EQ(run({"export", "loc", caches, "--with-waypoints", "--with-waypoints"}).status, 1);
}

// Pocket queries as they arrive: several files, archives among them, listed
// and exported as one; page and report read one file, which may be an archive.
TEST_F(CliCommandsTest, ListAndExportTakeSeveralFilesPageAndReportOneArchive) {
  const std::string archive = temp.file("pq.zip");
  // Python builds the archive, so the test needs python3. The code stands in double quotes for the
  // shell and uses single quotes inside, and the paths are passed as arguments instead of being
  // written into it.
  const std::string make =
      "python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED); "
      "z.write(sys.argv[2], 'gc31j2h.gpx'); z.write(sys.argv[3], 'gc31j2h-wpts.gpx'); z.close()\" " +
      quoted(archive) + " " + quoted(fixturePath("cgeo/gc31j2h.gpx")) + " " +
      quoted(fixturePath("cgeo/gc31j2h_wpts.gpx"));
  ASSERT_EQ(0, std::system(make.c_str()));
  const std::string settings = userSettings();

  // small.gpx is named twice with the archive between: its caches must still appear once each,
  // without a complaint, and the archive's cache is sorted in by distance.
  const RunResult list = run({"list", kSmallGpx, archive, kSmallGpx, "--settings", settings, "--center", "0,0"});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.err, "");
  std::vector<std::string> codes;
  for (size_t line = 0; line < list.out.size(); line = list.out.find('\n', line) + 1)
    codes.push_back(list.out.substr(line, list.out.find('\t', line) - line));
  EXPECT_EQ(codes, (std::vector<std::string>{"GC1001", "GC1004", "GC1002", "GC31J2H"}));

  // One unreadable file among several does not fail the run: the three listed caches of the other
  // are printed and the problem is named on standard error. When none can be read, as in the
  // second run below, the status is 2.
  const RunResult partly = run({"list", kSmallGpx, temp.file("gone.gpx"), "--settings", settings});
  EXPECT_EQ(partly.status, 0);
  EXPECT_EQ(partly.err, "The other files are loaded, but these could not be read whole:\nCannot open " +
                            temp.file("gone.gpx") + " for reading: No such file or directory\n");
  EXPECT_EQ(std::count(partly.out.begin(), partly.out.end(), '\n'), 3);
  EXPECT_EQ(run({"list", temp.file("gone.gpx"), temp.file("gone2.gpx")}).status, 2);

  const std::string out = temp.file("out.loc");
  const RunResult exported =
      run({"export", "loc", kSmallGpx, archive, "--with-waypoints", "--out", out, "--settings", settings});
  EXPECT_EQ(exported.status, 0);
  // Six is the three caches listed from small.gpx, the one in the archive and its two waypoints.
  EXPECT_EQ(exported.out, "Successfully wrote 6 waypoints to " + out + "\n");

  // The suite's program folder has no Docs/.
  const std::string docs = std::string(KESTRAVA_SOURCE_DIR) + "/resources/Docs/";
  const RunResult page =
      run({"page", archive, "GC31J2H", "--out", temp.file("page.html"), "--template", docs + "CachePageTpl.htm"});
  EXPECT_EQ(page.status, 0) << page.err;
  EXPECT_THAT(readFileBytes(temp.file("page.html")), HasSubstr("Hockenheimer City-Brunnen"));
  EXPECT_EQ(run({"page", kSmallGpx, archive, "GC31J2H"}).status, 1) << "page takes one file";
  EXPECT_EQ(run({"report", kSmallGpx, archive}).status, 1) << "report takes one file";
  EXPECT_EQ(run({"map", kSmallGpx, archive, "--out", temp.file("map.png")}).status, 1) << "map takes one file";
}

// Only `map` draws with Qt, in a program of its own beside the tool, so the
// other commands start without the loader mapping Qt. The tool finds it in
// the folder of the running executable, also when started through a link
// (as /usr/bin holds); the loader names each library it maps on stderr.
TEST_F(CliCommandsTest, OnlyTheMapProgramBesideTheToolLoadsQt) {
  // LD_DEBUG=files makes the dynamic loader report each library it maps on standard error. The
  // assertion on libc comes first because without such a report the two checks for absent names
  // would pass for nothing.
  const RunResult list = runProgram(program(), {"list", kSmallGpx}, "LD_DEBUG=files");
  EXPECT_EQ(list.status, 0);
  ASSERT_THAT(list.err, HasSubstr("file=libc.so.6")) << "the loader did not name its libraries";
  EXPECT_THAT(list.err, Not(HasSubstr("libQt6")));
  EXPECT_THAT(list.err, Not(HasSubstr("libsqlite3")));

  const std::string link = temp.file("kestrava-cli");
  // The link lies in a folder without the map program, so the command works only if the tool looks
  // beside the file the link points to.
  fs::create_symlink(program(), link);
  const std::string png = temp.file("map.png");
  const RunResult map = runProgram(link, {"map", kSmallGpx, "--out", png, "--size", "64x48"}, "LD_DEBUG=files");
  EXPECT_EQ(map.status, 0) << map.err;
  // The environment passes on to the map program, so its libraries are reported too, and "needed
  // by" names the copy in the suite's folder as the one that asked for Qt.
  EXPECT_THAT(map.err, HasSubstr("file=libQt6Gui.so.6 [0];  needed by " + programFolder_->file("kestrava-cli-map")));
  // These eight bytes are the signature with which a PNG file starts.
  EXPECT_EQ(readFileBytes(png).substr(0, 8), "\x89PNG\r\n\x1A\n");
}

TEST_F(CliCommandsTest, MapWithoutItsProgramSaysWhatIsMissing) {
  const TempDir alone;
  // Only the tool is copied, into a folder of its own, because removing the map program from the
  // shared folder would break other tests.
  fs::copy_file(kBuiltProgram, alone.file("kestrava-cli"));
  const RunResult map = runProgram(alone.file("kestrava-cli"), {"map", kSmallGpx, "--out", temp.file("map.png")});
  EXPECT_EQ(map.status, 2);
  EXPECT_EQ(map.out, "");
  EXPECT_EQ(map.err, "kestrava-cli map needs the program kestrava-cli-map beside kestrava-cli: " +
                         alone.file("kestrava-cli-map") + ": No such file or directory\n");
  EXPECT_FALSE(fs::exists(temp.file("map.png")));
}

TEST_F(CliCommandsTest, FieldNotesWritesOnlyNewNotesUnlessAll) {
  const std::string settings = userSettings();
  const std::string out = temp.file("visits.txt");
  const RunResult first = run({"fieldnotes", "--settings", settings, "--out", out});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, "1 notes successfully written to " + out + "\n");
  // UTF-16, low byte first: two bytes of byte order mark and six characters of two bytes make 14.
  // The length is given because the text holds zero bytes, and "\000" is spelled out before a
  // digit because a shorter escape would swallow the digit.
  EXPECT_EQ(readFileBytes(out).substr(0, 14), std::string("\xFF\xFEG\0C\0001\0000\0000\0002\0", 14));
  const std::string firstFile = readFileBytes(out);
  // The second run is a new process, so it can know that the note was written only from what the
  // first one saved. With nothing new, the earlier file is kept rather than replaced by an empty
  // one.
  EXPECT_EQ(run({"fieldnotes", "--settings", settings, "--out", out}).out,
            "There are no new field notes to export; " + out + " was left as it was.\n");
  EXPECT_EQ(readFileBytes(out), firstFile);
  EXPECT_EQ(run({"fieldnotes", "--settings", settings, "--out", out, "--all"}).out,
            "1 notes successfully written to " + out + "\n");
  EXPECT_EQ(run({"fieldnotes", "--all", "--all"}).status, 1);
}

// A cache whose file gives no usable position is listed without distance,
// last by distance; its page says so; every export and the device leave it
// out, write exactly what they write without it, and say how many they left.
TEST_F(CliCommandsTest, CachesWithoutCoordinatesAreListedButNeverExportedOrPlaced) {
  const std::string settings = userSettings();
  // The eight cases are values that are not finite, values out of range, empty values, and one or
  // both attributes missing. The count is repeated in the messages expected below, so a case added
  // here must be added there too.
  const struct {
    const char* code;
    const char* position;
  } refused[] = {
      {"GCBAD1", "lat=\"nan\" lon=\"0\""}, {"GCBAD2", "lat=\"0\" lon=\"inf\""},
      {"GCBAD3", "lat=\"-91\" lon=\"0\""}, {"GCBAD4", "lat=\"0\" lon=\"180.5\""},
      {"GCBAD5", "lat=\"\" lon=\"\""},     {"GCBAD6", "lon=\"0.01\""},
      {"GCBAD7", "lat=\"0.01\""},          {"GCBAD8", ""},
  };
  std::string extra;
  for (const auto& r : refused) {
    // All of them share one cache id and one name, so the list can show eight lines only if they
    // are kept apart by their codes.
    extra += std::string("  <wpt ") + r.position + ">\n    <name>" + r.code +
             "</name>\n    <sym>Geocache</sym>\n"
             "    <groundspeak:cache id=\"9\" available=\"True\" archived=\"False\" "
             "xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\">\n"
             "      <groundspeak:name>Nowhere</groundspeak:name>\n"
             "      <groundspeak:type>Traditional Cache</groundspeak:type>\n"
             "    </groundspeak:cache>\n  </wpt>\n";
  }
  std::string bytes = readFileBytes(kSmallGpx);
  // Inserted before the last closing tag, so they come after the ordinary caches and nothing ahead
  // of them in the file moves.
  bytes.insert(bytes.rfind("</gpx>"), extra);
  const std::string gpx = temp.file("caches.gpx");
  writeFileBytes(gpx, bytes);
  const std::string leftOut = ". 8 caches without coordinates were left out.\n";

  const RunResult plainList = run({"list", kSmallGpx, "--settings", settings});
  const RunResult list = run({"list", gpx, "--settings", settings});
  EXPECT_EQ(list.status, 0);
  std::string expectedList = plainList.out;
  for (const auto& r : refused) {
    // Distance, direction and owner stay empty, while the missing ratings print as 0.0. Having no
    // distance, these caches follow all that have one and keep their order in the file.
    expectedList += std::string(r.code) + "\tNowhere\tTraditional Cache\t\t0.0\t0.0\t\t\t\tNever\n";
  }
  EXPECT_EQ(list.out, expectedList);

  // The suite's program folder has no Docs/.
  const std::string pageTemplate = std::string(KESTRAVA_SOURCE_DIR) + "/resources/Docs/CachePageTpl.htm";
  const RunResult page = run({"page", gpx, "GCBAD1", "--settings", settings, "--template", pageTemplate});
  EXPECT_EQ(page.status, 0) << page.err;
  EXPECT_THAT(page.out, HasSubstr("<dd class=\"coords\">Coordinates unknown</dd>"));
  // An ordinary cache in the same file still shows its position: 0.01 degrees is 0.600 minutes.
  EXPECT_THAT(run({"page", gpx, "GC1001", "--settings", settings, "--template", pageTemplate}).out,
              HasSubstr("<dd class=\"coords\">N 0\u00B0 0.600 E 0\u00B0 0.000</dd>"));

  for (const char* kind : {"magellan", "loc", "ostia", "pushpin", "gpx"}) {
    SCOPED_TRACE(kind);
    const std::string plainOut = temp.file(std::string("plain.") + kind);
    const std::string out = temp.file(std::string("refused.") + kind);
    const RunResult plain = run({"export", kind, kSmallGpx, "--settings", settings, "--out", plainOut});
    const RunResult result = run({"export", kind, gpx, "--settings", settings, "--out", out});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "Successfully wrote 3 waypoints to " + out + leftOut);
    // The GPX file's header says when it was written; the rest is the same.
    const auto withoutExportTime = [](std::string bytes) {
      // Removes the first time element indented by two spaces, from the newline before it up to
      // the next one. The search for the end starts one character on, or it would find the same
      // newline and remove nothing. Formats without that line pass through unchanged.
      if (const size_t time = bytes.find("\n  <time>"); time != std::string::npos) {
        bytes.erase(time, bytes.find('\n', time + 1) - time);
      }
      return bytes;
    };
    // Comparing whole files shows more than a search for the refused codes would: leaving the
    // caches out must not disturb anything else either.
    EXPECT_EQ(withoutExportTime(readFileBytes(out)), withoutExportTime(readFileBytes(plainOut)));
  }

  // An ordinary folder stands in for the device, so the sent file can be read back directly.
  const std::string phone = temp.file("phone");
  fs::create_directories(phone);
  const RunResult sent = run({"device", "send", gpx, "--device", phone, "--settings", settings});
  EXPECT_EQ(sent.status, 0) << sent.err;
  EXPECT_THAT(sent.out, HasSubstr("Done: 3 caches written to "));
  EXPECT_THAT(sent.out, HasSubstr("\n8 caches without coordinates were left out.\n"));
  EXPECT_EQ(readFileBytes(phone + "/kestrava.gpx").find("GCBAD"), std::string::npos);
}
