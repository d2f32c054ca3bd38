// Two runs of the tool writing one file at the same moment: each writes a
// temporary file of its own, so the file ends whole, as one of them wrote it,
// and a run that was to create a file never replaces one another run made.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "cachelist/cache_list_session.h"
#include "platform/recording_platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = KESTRAVA_CLI_PROGRAM;
constexpr int kRounds = 15;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Runs both commands at once; their exit statuses, in order.
std::pair<int, int> runTogether(const std::string& first, const std::string& second, const std::string& folder) {
  const std::string script = "(" + first + "; echo $? >" + quoted(folder + "/a.status") + ") & (" + second +
                             "; echo $? >" + quoted(folder + "/b.status") + ") & wait";
  std::system(("sh -c " + quoted(script) + " >/dev/null 2>&1").c_str());
  return {std::atoi(readFileBytes(folder + "/a.status").c_str()), std::atoi(readFileBytes(folder + "/b.status").c_str())};
}

TEST(ConcurrentWrites, TwoGpxExportsOfOneFileLeaveOneWellFormedFile) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  const TempDir temp;
  const std::string out = temp.file("out.gpx");
  const std::string gpx = testDataPath("cachelist/small.gpx");
  const std::string command = quoted(kProgram) + " export gpx " + quoted(gpx) + " --settings " +
                              quoted(temp.file("none.dat")) + " --out " + quoted(out);
  // The settings file must exist for --settings; an empty one reads as defaults.
  writeFileBytes(temp.file("none.dat"), "");
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const auto [a, b] = runTogether(command, command, temp.path());
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(std::system(("xmllint --noout " + quoted(out) + " 2>/dev/null").c_str()), 0);
    const std::string written = readFileBytes(out);
    EXPECT_EQ(written.find("</gpx>"), written.rfind("</gpx>"));
  }
  for (const std::string& name : folderEntries(temp.path())) {
    EXPECT_TRUE(name == "out.gpx" || name == "none.dat" || name.ends_with(".status")) << name;
  }
}

TEST(ConcurrentWrites, TwoInitSettingsAtOnceCreateOneFileAndTheOtherLeavesIt) {
  const TempDir temp;
  const std::string settings = temp.file("Kestrava.dat");
  const std::string first = quoted(kProgram) + " init-settings --center 46.05,14.5 --settings " + quoted(settings);
  const std::string second = quoted(kProgram) + " init-settings --center 10,20 --settings " + quoted(settings);
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    fs::remove(settings);
    const auto [a, b] = runTogether(first, second, temp.path());
    // One wrote it (0), the other found it there (3): never both "Wrote".
    EXPECT_EQ(std::min(a, b), 0);
    EXPECT_EQ(std::max(a, b), 3);
    RecordingPlatform platform;
    CacheListSession::Options options;
    options.settingsPath = settings;
    options.writeProgramFiles = false;
    CacheListSession list(platform, options);
    ASSERT_EQ(list.loadSettings(), SettingsLoad::Loaded);
    EXPECT_EQ(list.centre.latitude, a == 0 ? 46.05 : 10.0);
  }
}

}  // namespace
