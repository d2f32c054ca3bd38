// The Kestrava executable end to end: started on a program folder of its
// own, asked to end by the session's SIGTERM, it saves as "Exit" does; a
// second start on its data folder hands its file over and ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/app_test_support.h"
#include "cachelist/cache_list_session.h"
#include "platform/recording_platform.h"

extern char** environ;

namespace {

// True once the process has a handler for the signal (its SigCgt mask in
// /proc), so a signal sent now is handled rather than fatal.
bool catchesSignal(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) == 0) {
      unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (signal - 1)) & 1u;
    }
  }
  return false;
}

}  // namespace

TEST(Program, TerminationSignalEndsTheRunAsExitAndSaves) {
  TempDir temp;
  std::string folder = temp.path() + "/Kestrava";
  std::filesystem::create_directories(folder);
  std::string program = folder + "/Kestrava";
  std::filesystem::copy_file(std::string(KESTRAVA_PROGRAM_DIR) + "/Kestrava", program);
  std::string gpx = temp.file("caches.gpx");
  writeFileBytes(gpx, gpxOf(threeCaches()));
  {
    std::ofstream out(folder + "/DefaultGpxFile.txt", std::ios::binary);
    for (char c : gpx) out.put(c).put('\0');
  }

  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  pid_t pid = 0;
  char* argv[] = {program.data(), nullptr};
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  for (int i = 0; i < 400 && !catchesSignal(pid, SIGTERM); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(catchesSignal(pid, SIGTERM));
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_TRUE(std::filesystem::exists(folder + "/Config/Kestrava.dat"));
  // The load rewrote the auto-reload file with the same path.
  EXPECT_TRUE(std::filesystem::exists(folder + "/DefaultGpxFile.txt"));
}

TEST(Program, HelpAndVersionPrintAndEndWithoutAWindow) {
  const std::string program = std::string(KESTRAVA_PROGRAM_DIR) + "/Kestrava";
  const struct {
    const char* option;
    const char* expected;
  } cases[] = {{"--help", "Usage: "}, {"--version", "Kestrava v"}};
  for (const auto& c : cases) {
    // No display at all: the answer must not need one.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" + program + "' " + c.option;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (size_t read = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, read);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.option;
    EXPECT_EQ(output.rfind(c.expected, 0), 0u) << output;
  }
}

// Two windows on one data folder would save over each other's settings: a
// second start hands its file to the first window, which opens it, and ends
// without touching the settings.
TEST(Program, ASecondStartOnTheSameDataFolderHandsItsFileToTheFirstAndEnds) {
  TempDir temp;
  const std::string program = std::string(KESTRAVA_PROGRAM_DIR) + "/Kestrava";
  const std::string data = temp.path() + "/data";
  const std::string first = temp.file("first.gpx");
  const std::string second = temp.file("second.gpx");
  writeFileBytes(first, gpxOf(threeCaches()));
  writeFileBytes(second, gpxOf(threeCaches()));
  const std::string settings = data + "/Config/Kestrava.dat";
  RecordingPlatform platform;
  CacheListSession::Options options;
  options.settingsPath = settings;
  options.writeProgramFiles = false;
  {
    CacheListSession list(platform, options);
    list.centre.set(46.05, 14.5);
    ASSERT_EQ(list.createSettings(), SettingsFile::Creation::Created);
  }

  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string dataOption = "--data";
  pid_t pid = 0;
  char* argv[] = {const_cast<char*>(program.c_str()), dataOption.data(), const_cast<char*>(data.c_str()),
                  const_cast<char*>(first.c_str()), nullptr};
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
  for (int i = 0; i < 400 && !catchesSignal(pid, SIGTERM); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(catchesSignal(pid, SIGTERM));

  // A second window that stayed would never end: the timeout ends it.
  FILE* pipe = popen(("timeout 60 '" + program + "' --data '" + data + "' '" + second + "' 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (size_t read = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, read);
  const int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_NE(output.find("Kestrava is already running on the data folder " + data + "/Config; its window opens " +
                        second + "."),
            std::string::npos)
      << output;

  // The first window loads the file, which makes it the file the next start
  // reopens.
  std::string reopened;
  for (char c : second) reopened.append({c, '\0'});
  const std::string autoReload = data + "/DefaultGpxFile.txt";
  for (int i = 0; i < 400 && readFileBytes(autoReload).rfind(reopened, 0) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(readFileBytes(autoReload).rfind(reopened, 0), 0u);

  kill(pid, SIGTERM);
  int firstStatus = 0;
  ASSERT_EQ(waitpid(pid, &firstStatus, 0), pid);
  EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0);
  CacheListSession list(platform, options);
  ASSERT_EQ(list.loadSettings(), SettingsLoad::Loaded);
  EXPECT_EQ(list.centre.latitude, 46.05);
  EXPECT_EQ(list.centre.longitude, 14.5);
}
