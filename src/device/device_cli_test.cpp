// kestrava-cli device and fieldnotes import, run as the built program on a
// fake handheld in a temporary folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "cachelist/cache_list_session.h"
#include "device/device_options.h"
#include "device/visits_import.h"
#include "persist/text_util.h"
#include "platform/recording_platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The folder comes from a macro set by the build, so the tests run the program of that same build.
const std::string kBuiltProgram = std::string(KESTRAVA_PROGRAM_DIR) + "/kestrava-cli";

// A status of -1 means that no normal exit was seen; the program's own codes checked below are 0,
// 1 and 2.
struct RunResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Builds the bytes of a visits file: the byte order mark FF FE, then each code unit with its low
// byte first, so "G" (0x0047) becomes 47 00.
std::string utf16le(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

class DeviceCliTest : public ::testing::Test {
 protected:
  // Lays out the program, the fake unit and the settings file in the temporary folder. When the
  // program was not built, the skip here also keeps the test body from running.
  void SetUp() override {
    if (!fs::exists(kBuiltProgram)) GTEST_SKIP() << "kestrava-cli is not built";
    fs::create_directories(folder.file("Config"));
    fs::copy_file(kBuiltProgram, folder.file("kestrava-cli"));
    fs::create_directories(device + "/Garmin/GPX");
    // The description is the name that "device list" is expected to print.
    writeFileBytes(device + "/Garmin/GarminDevice.xml",
                   "<?xml version=\"1.0\"?><Device xmlns=\"http://www.garmin.com/xmlschemas/GarminDevice/v2\">"
                   "<Model><Description>Oregon 700</Description></Model></Device>");
    // A settings file with one note written at home.
    setenv("TZ", "UTC", 1);
    // Makes this process take up the changed TZ, as the session below runs here and not in the
    // program.
    tzset();
    RecordingPlatform platform;
    CacheListSession::Options options;
    options.settingsPath = settings;
    CacheListSession list(platform, options);
    list.fieldNotes().Set(u"GC1002", u"bring a pen", FieldNote::Note)->time = {2024, 5, 0, 1, 10, 0, 0, 0};
    // The program runs as a process of its own, so it can see the note only through the saved
    // file.
    ASSERT_TRUE(list.saveSettings());
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
  }

  // Runs the program through the shell and waits for it. Each argument is put in single quotes, so
  // spaces pass unharmed, but an argument must not contain a single quote itself. Both outputs go
  // to files in the folder, which the next run overwrites.
  RunResult run(const std::vector<std::string>& args) {
    std::string command = "TZ=UTC '" + folder.file("kestrava-cli") + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " >'" + folder.file("out") + "' 2>'" + folder.file("err") + "'";
    const int raw = std::system(command.c_str());
    RunResult result;
    // std::system returns a wait status, not the exit code, so the code has to be taken out of it.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readFileBytes(folder.file("out"));
    result.err = readFileBytes(folder.file("err"));
    return result;
  }

  TempDir folder;
  const std::string device = folder.file("GARMIN");
  const std::string settings = folder.file("Config/Kestrava.dat");
};

TEST_F(DeviceCliTest, ListsTheKeptFolderAsADevice) {
  DeviceOptions kept;
  kept.folder = device;
  ASSERT_TRUE(saveDeviceOptions(deviceOptionsPathBeside(settings), kept));
  const RunResult result = run({"device", "list", "--settings", settings});
  EXPECT_EQ(result.status, 0) << result.err;
  // Searched for within the output rather than compared with all of it, so other devices in the
  // list do no harm.
  EXPECT_NE(result.out.find("Oregon 700\t" + device + "\n  GPX folder: " + device +
                            "/Garmin/GPX\n"
                            "  Visits file: " +
                            device + "/Garmin/geocache_visits.txt\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(run({"device", "list", "extra"}).status, 1);
}

TEST_F(DeviceCliTest, SendsTheListedCachesToTheDevice) {
  RunResult result = run({"device", "send", testDataPath("cachelist/small.gpx"), "--device", device, "--name", "trip",
                          "--settings", settings});
  ASSERT_EQ(result.status, 0) << result.err;
  // rfind with position 0 tests for a prefix. The text after this line is left open, as the free
  // space it reports differs from run to run.
  EXPECT_EQ(result.out.rfind("Done: 4 caches written to " + device + "/Garmin/GPX/trip.gpx\n", 0), 0u) << result.out;
  EXPECT_NE(readFileBytes(device + "/Garmin/GPX/trip.gpx").find("creator=\"Kestrava\""), std::string::npos);

  // The creator in this header is another program's, so the send must refuse with status 2 and
  // leave these bytes alone.
  writeFileBytes(device + "/Garmin/GPX/theirs.gpx", "<gpx creator=\"Other\"/>");
  result = run({"device", "send", testDataPath("cachelist/small.gpx"), "--device", device, "--name", "theirs.gpx",
                "--settings", settings});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("was not written by Kestrava"), std::string::npos) << result.err;
  EXPECT_EQ(readFileBytes(device + "/Garmin/GPX/theirs.gpx"), "<gpx creator=\"Other\"/>");

  // Wrong usage gives status 1, unlike the 2 of a send that was refused. In turn: no device, no
  // GPX file, an option given twice, no subcommand and an unknown one.
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"device", "send", testDataPath("cachelist/small.gpx")},
        {"device", "send", "--device", device},
        {"device", "send", testDataPath("cachelist/small.gpx"), "--device", device, "--with-waypoints",
         "--with-waypoints"},
        {"device"},
        {"device", "eject"}}) {
    EXPECT_EQ(run(wrong).status, 1) << wrong.back();
  }
}

TEST_F(DeviceCliTest, ImportedVisitsGoIntoTheSettingsAndOutThroughTheUploadFile) {
  writeFileBytes(device + "/Garmin/geocache_visits.txt",
                 utf16le(u"GC1002,2024-06-01T09:15:20Z,Found it,\"Found it with the pen\"\r\n"
                         u"GC1003,2024-06-01T10:00Z,Didn't find it,\"Two lines,\r\n\"\"no luck\"\"\"\r\n"
                         u"garbage\r\n"));
  // The device's folder stands for its visits file.
  RunResult result = run({"fieldnotes", "import", device, "--settings", settings});
  ASSERT_EQ(result.status, 0) << result.err;
  // GC1002 already has the note from SetUp, so its visit is added to that one; GC1003 gets a new
  // note.
  EXPECT_EQ(result.out,
            "Read geocache_visits.txt:\n2 new visits (1 field note added, 1 field note added to)\n"
            "0 visits already there\n1 unreadable line: 4\n");
  result = run({"fieldnotes", "import", device + "/Garmin/geocache_visits.txt", "--settings", settings});
  // The same file again changes nothing: both visits are recognised, even though the first now
  // shares its note with the text written at home.
  EXPECT_EQ(result.out,
            "Read geocache_visits.txt:\n0 new visits (0 field notes added, 0 field notes added to)\n"
            "2 visits already there\n1 unreadable line: 4\n");

  result = run({"fieldnotes", "--all", "--out", folder.file("upload.txt"), "--settings", settings});
  ASSERT_EQ(result.status, 0) << result.err;
  // In the upload the seconds are gone (09:15:20 becomes 09:15), the visit's text follows the home
  // note after a space, and the line break inside the second text has become a space.
  EXPECT_EQ(readFileBytes(folder.file("upload.txt")),
            utf16le(u"GC1002,2024-06-01T09:15Z,Found it,\"bring a pen Found it with the pen\"\r\n"
                    u"GC1003,2024-06-01T10:00Z,Didn't find it,\"Two lines, \"\"no luck\"\"\"\r\n"));

  result = run({"fieldnotes", "import", folder.file("missing.txt"), "--settings", settings});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "Cannot read " + folder.file("missing.txt") + ": No such file or directory. No field note was changed.\n");
  EXPECT_EQ(run({"fieldnotes", "import"}).status, 1);
}

}  // namespace
