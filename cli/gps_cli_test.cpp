// kestrava-cli list --gps, run as the built program against gpsfake's gpsd
// and against nothing at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "geo/geodesy.h"
#include "gps/gpsfake_session.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The tool of this build (cli_tests depend on it).
const std::string kBuiltProgram = KESTRAVA_CLI_PROGRAM;

struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

class GpsCliTest : public ::testing::Test {
 protected:
  // The tool runs as a copy in a program folder of the test's own, so the
  // Config/ it reads is the test's.
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kBuiltProgram)) << "kestrava-cli is not built at " << kBuiltProgram;
    fs::create_directories(folder.file("Config"));
    fs::copy_file(kBuiltProgram, folder.file("kestrava-cli"));
  }

  RunResult run(const std::vector<std::string>& args) {
    std::string command = "'" + folder.file("kestrava-cli") + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " >'" + folder.file("out") + "' 2>'" + folder.file("err") + "'";
    const int raw = std::system(command.c_str());
    RunResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readFileBytes(folder.file("out"));
    result.err = readFileBytes(folder.file("err"));
    return result;
  }

  TempDir folder;
  const std::string caches = testDataPath("nmea/walk_caches.gpx");
};

TEST_F(GpsCliTest, WrongUsesOfTheGpsOptionsAreUsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"list", caches, "--gpsd", "127.0.0.1:2947"}, {"list", caches, "--gps", "--center", "1,2"},
      {"list", caches, "--gps", "--gps"},           {"list", caches, "--gps", "--gpsd", "::1"},
      {"list", caches, "--gps", "--gpsd"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.back());
    const RunResult result = run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, HasSubstr("usage: kestrava-cli list GPXFILE"));
  }
}

TEST_F(GpsCliTest, NoGpsdAtTheGivenAddressEndsWithStatus2) {
  const std::string address = "127.0.0.1:" + std::to_string(freeLocalPort());
  const RunResult result = run({"list", caches, "--gps", "--gpsd", address});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "No gpsd at " + address + ".\n");
  EXPECT_EQ(result.out, "");
}

TEST_F(GpsCliTest, WithoutAnAddressGpsdIsSoughtWhereAppConfigKeptIt) {
  const std::string address = "127.0.0.1:" + std::to_string(freeLocalPort());
  writeFileBytes(folder.file("Config/Gps.ini"), "[GPS]\nFollow=0\nGpsd=" + address + "\n");
  const RunResult result = run({"list", caches, "--gps"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "No gpsd at " + address + ".\n");
}

TEST_F(GpsCliTest, TheFirstFixIsTheCentreOfTheList) {
  if (gpsfakeProgram().empty()) GTEST_SKIP() << "gpsfake is not installed (Debian package gpsd-clients)";
  GpsfakeSession fake(testDataPath("nmea/walk.nmea"), "0.002");
  ASSERT_TRUE(fake.waitUntilListening());
  const RunResult result = run({"list", caches, "--gps", "--gpsd", fake.address(), "--unit", "km"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The walk's first fix is its start, N 47° 37.2000 W 122° 21.0000.
  std::string expected;
  const char* names[] = {"GK0001\tStart Bench", "GK0002\tCorner Oak", "GK0003\tEast Gate", "GK0004\tFar Tower"};
  const double positions[][2] = {
      {47.6199, -122.3502}, {47.6213, -122.3480}, {47.6212, -122.3462}, {47.6300, -122.3400}};
  for (int i = 0; i < 4; ++i) {
    const InverseResult line = inverse(47.62, -122.35, positions[i][0], positions[i][1]);
    char fields[128];
    std::snprintf(fields, sizeof fields, "%s\tTraditional Cache\tSmall\t1.5\t1.5\t%.2f\t", names[i],
                  line.metres / 1000);
    expected += fields;
  }
  std::string listed;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    // Up to the distance: the compass point and what follows are other tests' matter.
    size_t cut = 0;
    for (int tabs = 0; tabs < 7 && cut != std::string::npos; ++tabs) cut = line.find('\t', cut + 1);
    listed += line.substr(0, cut + 1);
  }
  EXPECT_EQ(listed, expected);
}

// The walk's first ten epochs search without a fix; played a quarter second
// a sentence they last longer than the tool waits.
TEST_F(GpsCliTest, NoFixWithinTenSecondsEndsWithStatus2AndTheLastState) {
  if (gpsfakeProgram().empty()) GTEST_SKIP() << "gpsfake is not installed (Debian package gpsd-clients)";
  GpsfakeSession fake(testDataPath("nmea/walk.nmea"), "0.25");
  ASSERT_TRUE(fake.waitUntilListening());
  const RunResult result = run({"list", caches, "--gps", "--gpsd", fake.address()});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("No GPS fix from gpsd at " + fake.address() + " within 10 seconds ("), std::string::npos)
      << result.err;
}

}  // namespace
