// Two runs of the tool writing one file at the same moment: each writes a
// temporary file of its own, so the file ends whole, as one of them wrote it,
// and a run that was to create a file never replaces one another run made.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cachelist/cache_list_session.h"
#include "persist/data_lock.h"
#include "platform/recording_platform.h"
#include "test_support.h"

extern char** environ;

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

// A command that saves the settings waits while another holder (the window)
// has the folder's lock, then does its work once the lock is free.
TEST(ConcurrentWrites, CommandsThatSaveTheSettingsWaitForTheFoldersLock) {
  const TempDir temp;
  const std::string settings = temp.file("Kestrava.dat");
  const std::string visits = temp.file("geocache_visits.txt");
  writeFileBytes(visits, "GC1002,2024-06-01T09:15:20Z,Found it,\"Found it with the pen\"\n");
  const struct {
    const char* name;
    bool settingsFirst;
    std::vector<std::string> arguments;
  } cases[] = {
      {"init-settings", false, {"init-settings", "--center", "46.05,14.5", "--settings", settings}},
      {"fieldnotes import", true, {"fieldnotes", "import", visits, "--settings", settings}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(settings);
    fs::remove(temp.file("FieldNotesImported.txt"));
    RecordingPlatform platform;
    CacheListSession::Options options;
    options.settingsPath = settings;
    options.writeProgramFiles = false;
    if (c.settingsFirst) {
      CacheListSession list(platform, options);
      ASSERT_EQ(list.createSettings(), SettingsFile::Creation::Created);
    }
    const std::string before = c.settingsFirst ? readFileBytes(settings) : std::string();

    CDataLock window(settings);
    ASSERT_EQ(window.tryLock(), CDataLock::Result::Taken);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.begin(), kProgram);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, kProgram.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the command did not wait";
    EXPECT_EQ(readFileBytes(settings), before);

    window.unlock();
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    CacheListSession list(platform, options);
    ASSERT_EQ(list.loadSettings(), SettingsLoad::Loaded);
    if (c.settingsFirst) {
      EXPECT_NE(list.fieldNotes().Find(u"GC1002"), nullptr);
    } else {
      EXPECT_EQ(list.centre.latitude, 46.05);
    }
  }
}

}  // namespace
