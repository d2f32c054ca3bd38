/*
 * Checks sendToDevice and its helpers by sending to a pretend handheld in a temporary folder and
 * looking at what ends up there. The fixture loads a pocket query into a session and builds a
 * device with an empty GPX folder; a test then adds files, swaps the device or changes the options
 * before it sends. Several tests compare the exact set of names in the folder, so a leftover
 * temporary file fails them as well. Lack of room is produced in two ways: a small mounted volume,
 * and a file size limit that holds for the whole process.
 */
#include "device/device_send.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include "cachedb/cache_database.h"
#include "cachelist/cache_list_session.h"
#include "persist/text_util.h"
#include "platform/recording_platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using Status = DeviceSendResult::Status;

// deviceAt parses this when the fixture builds its device: the InputOutput entry makes Garmin/GPX
// the folder that sends go to. The leading bytes are a UTF-8 byte order mark, which the parser has
// to accept.
const char kDeviceXml[] =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><Device "
    "xmlns=\"http://www.garmin.com/xmlschemas/GarminDevice/v2\"><Model><Description>eTrex 30</Description>"
    "</Model><MassStorageMode><DataType><Name>GPSData</Name><File><Specification><Identifier>"
    "http://www.topografix.com/GPX/1/1</Identifier></Specification><Location><Path>Garmin/GPX</Path>"
    "<FileExtension>GPX</FileExtension></Location><TransferDirection>InputOutput</TransferDirection></File>"
    "</DataType></MassStorageMode></Device>";
// A file another program (or the unit itself) put in the GPX folder.
const char kOtherProgramsGpx[] =
    "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"Basecamp\"><wpt lat=\"1\" lon=\"2\"><name>HOME</name>"
    "</wpt></gpx>\n";

// Lists direct children only, whatever their kind, so symbolic links and stray temporary files
// show up in the comparisons too.
std::set<std::string> filesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Members are destroyed in reverse order, so the session goes before the platform it was built
// with and before the temporary folder that holds its settings file. Keep temp first and session
// last.
class DeviceSendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = makeDevice(temp.path() + "/GARMIN");
    // A pocket query with its waypoint companion: 1 cache, 2 waypoints.
    options.settingsPath = temp.file("settings.dat");
    // The settings path has to be set before this line, because the session is built from the
    // options here.
    session = std::make_unique<CacheListSession>(platform, options);
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a loaded
    // list.
    ASSERT_EQ(session->loadGpx(fixturePath("cgeo/gc31j2h.gpx")), CacheDatabase::LoadOk);
  }

  // The XML must be in place before deviceAt runs, since deviceAt decides at that moment whether
  // the folder is a Garmin volume. Without it the root itself would become the GPX folder.
  static GpsDevice makeDevice(const std::string& root) {
    fs::create_directories(root + "/Garmin/GPX");
    writeFileBytes(root + "/Garmin/GarminDevice.xml", kDeviceXml);
    return deviceAt(root);
  }

  // Sends what the session lists to the current device, so a test can replace the device member
  // first. Tests that need another list call sendToDevice themselves.
  DeviceSendResult send(const DeviceSendOptions& sendOptions = {}) {
    return sendToDevice(session->listedCaches(), session->database(), device, sendOptions);
  }

  TempDir temp;
  GpsDevice device;
  RecordingPlatform platform;
  CacheListSession::Options options;
  std::unique_ptr<CacheListSession> session;
};

TEST_F(DeviceSendTest, WritesTheCachesAndTheirWaypointsThatOurLoaderAndGpsBabelReadBack) {
  writeFileBytes(device.gpxFolder + "/other.gpx", kOtherProgramsGpx);
  DeviceSendOptions sendOptions;
  sendOptions.gpx.withWaypoints = true;
  const DeviceSendResult result = send(sendOptions);
  ASSERT_EQ(result.status, Status::Sent) << toUtf8(deviceSendMessage(result).text);
  EXPECT_EQ(result.path, device.gpxFolder + "/kestrava.gpx");
  EXPECT_EQ(result.waypointsPath, device.gpxFolder + "/kestrava-wpts.gpx");
  EXPECT_EQ(result.caches, 1);
  EXPECT_EQ(result.waypoints, 2);
  // The reported size covers both files, not just the GPX export.
  EXPECT_EQ(result.bytes, fs::file_size(result.path) + fs::file_size(result.waypointsPath));
  EXPECT_GT(result.spaceLeft, 0u);
  EXPECT_EQ(filesIn(device.gpxFolder), (std::set<std::string>{"kestrava.gpx", "kestrava-wpts.gpx", "other.gpx"}));
  EXPECT_EQ(readFileBytes(device.gpxFolder + "/other.gpx"), kOtherProgramsGpx);
  // Pins the singular and plural wording as well: "1 cache" but "2 additional waypoints".
  EXPECT_EQ(toUtf8(deviceSendMessage(result).text),
            "Done: 1 cache written to " + result.path + "\n2 additional waypoints written to " + result.waypointsPath +
                "\nSpace left on the device: " + toUtf8(formatBytes(result.spaceLeft)));

  // Our loader: the cache with its two waypoints from the companion.
  RecordingPlatform readerPlatform;
  // The reader gets a settings file of its own, so nothing the first session stored can influence
  // what it loads.
  CacheListSession::Options readerOptions;
  readerOptions.settingsPath = temp.file("reader.dat");
  CacheListSession reader(readerPlatform, readerOptions);
  // Only the main file is named here; the two waypoints expected below show that loading it brings
  // in the companion too.
  ASSERT_EQ(reader.loadGpx(result.path), CacheDatabase::LoadOk);
  ASSERT_EQ(reader.database().caches.size(), 1u);
  const Geocache& cache = *reader.database().caches[0];
  const Geocache& original = *session->database().caches[0];
  EXPECT_EQ(cache.code, original.code);
  EXPECT_EQ(cache.name, original.name);
  // Compared exactly, not within a tolerance: the latitude must survive being written as text and
  // read again.
  EXPECT_EQ(cache.latitude, original.latitude);
  EXPECT_EQ(reader.database().additionalWaypointsOf(cache).size(), 2u);

  // GPSBabel: the same cache and waypoints.
  if (std::system("gpsbabel -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "GPSBabel is not installed";
  const std::string out = temp.file("babel.csv");
  // Both runs write the same CSV and error file, so each has to be checked before the next one
  // overwrites them.
  for (const std::string& path : {result.path, result.waypointsPath}) {
    const std::string command =
        "gpsbabel -i gpx -f '" + path + "' -o unicsv -F '" + out + "' 2>'" + temp.file("babel.err") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFileBytes(temp.file("babel.err"));
    // An exit code of 0 is not enough: a warning on a file that was still converted fails the test
    // too.
    EXPECT_EQ(readFileBytes(temp.file("babel.err")), "");
    const std::string csv = readFileBytes(out);
    if (path == result.path) {
      EXPECT_NE(csv.find("GC31J2H"), std::string::npos) << csv;
    } else {
      // The waypoint codes are the cache's 31J2H behind a two-character prefix, 00 and S1, in
      // place of GC.
      EXPECT_NE(csv.find("0031J2H"), std::string::npos) << csv;
      EXPECT_NE(csv.find("S131J2H"), std::string::npos) << csv;
    }
  }
}

TEST_F(DeviceSendTest, ReplacesOnlyItsOwnEarlierFile) {
  ASSERT_EQ(send().status, Status::Sent);
  fs::permissions(device.gpxFolder + "/kestrava.gpx", fs::perms(0640));
  ASSERT_EQ(send().status, Status::Sent);  // its own file: replaced
  // The new file arrives by a rename and would otherwise bring its own mode, so this checks that
  // the replaced file's mode is carried over.
  EXPECT_EQ(fs::status(device.gpxFolder + "/kestrava.gpx").permissions(), fs::perms(0640));

  writeFileBytes(device.gpxFolder + "/mine.gpx", kOtherProgramsGpx);
  fs::create_symlink(device.gpxFolder + "/kestrava.gpx", device.gpxFolder + "/link.gpx");
  // "mine" turns into mine.gpx and must be refused like it. link.gpx points to a file this program
  // did write, yet the link itself is refused, as replacing it would put a file where the user had
  // a link.
  for (const char* name : {"mine.gpx", "mine", "link.gpx"}) {
    DeviceSendOptions sendOptions;
    sendOptions.name = name;
    const DeviceSendResult result = send(sendOptions);
    EXPECT_EQ(result.status, Status::NotOurs) << name;
    EXPECT_NE(toUtf8(deviceSendMessage(result).text).find("was not written by Kestrava"), std::string::npos);
  }
  // The companion of another program is not taken either.
  writeFileBytes(device.gpxFolder + "/trip-wpts.gpx", kOtherProgramsGpx);
  DeviceSendOptions trip;
  trip.name = "trip.gpx";
  trip.gpx.withWaypoints = true;
  // The foreign companion stops the whole send: both targets are checked before either is written,
  // which is why trip.gpx must not exist afterwards.
  EXPECT_EQ(send(trip).status, Status::NotOurs);
  EXPECT_FALSE(fs::exists(device.gpxFolder + "/trip.gpx"));
  EXPECT_EQ(readFileBytes(device.gpxFolder + "/mine.gpx"), kOtherProgramsGpx);
  EXPECT_EQ(readFileBytes(device.gpxFolder + "/trip-wpts.gpx"), kOtherProgramsGpx);
  EXPECT_EQ(filesIn(device.gpxFolder),
            (std::set<std::string>{"kestrava.gpx", "mine.gpx", "link.gpx", "trip-wpts.gpx"}));
}

TEST_F(DeviceSendTest, NamesAreFileNamesInTheGpxFolder) {
  const struct {
    const char* name;
    const char* file;
  } cases[] = {{"kestrava.gpx", "kestrava.gpx"},
               {"  Trip  ", "Trip.gpx"},
               {"Trip.GPX", "Trip.GPX"},
               {"weekend.trip", "weekend.trip.gpx"},
               {"", ""},
               {"   ", ""},
               {".", ""},
               {"..", ""},
               {"../escape.gpx", ""},
               {"a/b.gpx", ""},
               {"a\\b.gpx", ""},
               {"line\nbreak", ""}};
  // For example "  Trip  " is trimmed to "Trip" and gets ".gpx", while "Trip.GPX" already ends in
  // it and keeps its capitals. "weekend.trip" has another ending, so the suffix is added behind
  // it. An empty expected name means the input is refused.
  for (const auto& c : cases) EXPECT_EQ(deviceFileName(c.name), c.file) << c.name;
  EXPECT_EQ(companionFileName("kestrava.gpx"), "kestrava-wpts.gpx");
  EXPECT_EQ(companionFileName("Trip.GPX"), "Trip-wpts.GPX");

  DeviceSendOptions escape;
  escape.name = "../escape.gpx";
  EXPECT_EQ(send(escape).status, Status::BadName);
  // From Garmin/GPX the name "../escape.gpx" would land here, one folder up.
  EXPECT_FALSE(fs::exists(device.root + "/Garmin/escape.gpx"));
}

TEST_F(DeviceSendTest, AMissingGpxFolderIsMadeOnAHandheldOnly) {
  // The device was described in SetUp and still counts as a handheld, so the send may make its
  // folder again.
  fs::remove_all(device.gpxFolder);
  EXPECT_EQ(send().status, Status::Sent);
  EXPECT_TRUE(fs::exists(device.gpxFolder + "/kestrava.gpx"));

  device = deviceAt(temp.file("phone"));  // a chosen folder that is gone
  // The path has no GarminDevice.xml, so it is a plain chosen folder. Making it could put the
  // files somewhere other than the volume the user meant, so the send stops instead.
  EXPECT_EQ(send().status, Status::NoFolder);
  EXPECT_FALSE(fs::exists(temp.file("phone")));
}

// Sends to a device that has too little room for the new file: nothing is
// written, the old file stays as it was, and no temporary file is left.
void expectFullDeviceKeepsTheOldFile(const GpsDevice& full, const std::function<DeviceSendResult()>& sendToFull) {
  const std::string old = full.gpxFolder + "/kestrava.gpx";
  const std::string oldBytes = readFileBytes(old);
  const DeviceSendResult result = sendToFull();
  EXPECT_NE(result.status, Status::Sent);
  EXPECT_TRUE(deviceSendMessage(result).isError);
  EXPECT_EQ(readFileBytes(old), oldBytes);
  // Callers must start with kestrava.gpx as the only file in the folder, or this comparison fails
  // for the wrong reason.
  EXPECT_EQ(filesIn(full.gpxFolder), (std::set<std::string>{"kestrava.gpx"}));
}

TEST_F(DeviceSendTest, AFullDeviceIsReportedAndKeepsTheOldFile) {
  // A 64 KiB volume holding an earlier, small send; the new one is larger.
  const std::string mountPoint = temp.file("small");
  fs::create_directories(mountPoint);
  if (geteuid() != 0 || mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "no small volume can be mounted here (needs root)";
  }
  // Unmounts on every way out, including an ASSERT that returns early. The fixture's temporary
  // folder is removed only later, when the mount is gone.
  struct Unmount {
    std::string point;
    ~Unmount() { umount(point.c_str()); }
  } unmount{mountPoint};
  GpsDevice full = makeDevice(mountPoint);
  std::vector<Geocache*> none;
  // An empty list still counts as sent and leaves a small kestrava.gpx, the old file that must
  // survive the next send.
  ASSERT_EQ(sendToDevice(none, session->database(), full, {}).status, Status::Sent);
  // Fill all but a few kilobytes.
  writeFileBytes(mountPoint + "/filler", std::string(40 * 1024, 'x'));
  // The pocket query's cache many times over: far more than is left.
  std::vector<Geocache*> many(200, session->listedCaches()[0]);
  DeviceSendResult result;
  // The helper checks what holds for any failed send; the result is kept outside the lambda so
  // that the exact status and message can be checked afterwards.
  expectFullDeviceKeepsTheOldFile(full, [&] {
    result = sendToDevice(many, session->database(), full, {});
    return result;
  });
  EXPECT_EQ(result.status, Status::NoSpace);
  EXPECT_EQ(toUtf8(deviceSendMessage(result).text),
            "Not enough space on the device: the caches take " + toUtf8(formatBytes(result.bytes)) + ", " +
                toUtf8(formatBytes(result.freeBefore)) + " is free. Nothing was written.");
}

TEST_F(DeviceSendTest, AWriteThatFailsPartWayKeepsTheOldFile) {
  // A size limit makes writes fail as a full volume would, after the free
  // space looked sufficient.
  ASSERT_EQ(send().status, Status::Sent);
  const uint64_t oldSize = fs::file_size(device.gpxFolder + "/kestrava.gpx");
  std::vector<Geocache*> many(50, session->listedCaches()[0]);
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with EFBIG instead.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = before;
  // Only the soft limit is lowered, so the old value can be set again without privileges. Three
  // times the one-cache file leaves room for a start but not for 50 caches.
  limit.rlim_cur = oldSize * 3;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  DeviceSendResult result;
  expectFullDeviceKeepsTheOldFile(device, [&] {
    result = sendToDevice(many, session->database(), device, {});
    return result;
  });
  // Limit and signal handler belong to the whole process, so both are put back before the
  // remaining checks and later tests.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(result.status, Status::Failed);
  EXPECT_EQ(result.errorCode, EFBIG);
  EXPECT_NE(toUtf8(deviceSendMessage(result).text).find("The device's earlier files are unchanged."),
            std::string::npos);
}

TEST(DeviceFileTest, TellsItsOwnFilesFromOthers) {
  TempDir temp;
  const struct {
    const char* bytes;
    bool ours;
  } cases[] = {
      {"<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" creator=\"Kestrava\" xmlns=\"x\">", true},
      {kOtherProgramsGpx, false},
      {"<?xml version=\"1.0\"?><gpx version=\"1.0\"><desc>creator=\"Kestrava\"</desc>", false},
      {"", false},
  };
  // The third case has the creator text in a description and not in the gpx tag, so a plain search
  // of the header for that text would wrongly claim the file.
  for (const auto& c : cases) {
    writeFileBytes(temp.file("f.gpx"), c.bytes);
    EXPECT_EQ(writtenByThisProgram(temp.file("f.gpx")), c.ours) << c.bytes;
  }
  EXPECT_FALSE(writtenByThisProgram(temp.file("missing.gpx")));
  EXPECT_EQ(formatBytes(0), u"0 bytes");
  EXPECT_EQ(formatBytes(999), u"999 bytes");
  // Units step by 1000, not 1024: 1500 bytes are 1.5 KB, and a whole number such as 64 GB shows no
  // decimal.
  EXPECT_EQ(formatBytes(1500), u"1.5 KB");
  EXPECT_EQ(formatBytes(3'400'000), u"3.4 MB");
  EXPECT_EQ(formatBytes(64'000'000'000), u"64 GB");
}

}  // namespace
