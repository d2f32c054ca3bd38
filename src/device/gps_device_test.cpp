/*
 * Checks the search for handhelds against throwaway folder trees. makeVolume lays a
 * GarminDevice.xml under a temporary folder, that folder is passed to deviceSearchRoots as the
 * prefix, and findDevices then walks the roots it returns. The two XML texts differ in whether
 * they name a GPX folder, so both the path read from the file and the Garmin/GPX fallback are
 * covered.
 */
#include "device/gps_device.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// The path inside the XML is relative to the volume, so the tests expect it joined to the volume's
// root. This text has a default namespace and the next one has none; both must be understood.
const char kXmlWithGpxEntry[] =
    "<?xml version=\"1.0\"?><Device xmlns=\"http://www.garmin.com/xmlschemas/GarminDevice/v2\">"
    "<Model><Description>GPSMAP 66</Description></Model><MassStorageMode><DataType><Name>GPSData</Name>"
    "<File><Location><Path>Garmin/NewGPX</Path><FileExtension>GPX</FileExtension></Location>"
    "<TransferDirection>InputToUnit</TransferDirection></File></DataType></MassStorageMode></Device>";
const char kXmlWithoutGpxEntry[] =
    "<?xml version=\"1.0\"?><Device><Model><Description>eTrex 10</Description></Model></Device>";

void makeVolume(const std::string& root, const char* xml) {
  fs::create_directories(root + "/Garmin");
  writeFileBytes(root + "/Garmin/GarminDevice.xml", xml);
}

TEST(GpsDeviceTest, SearchRootsAreWhereDesktopsMountVolumes) {
  EXPECT_EQ(deviceSearchRoots("anna", "/t"),
            (std::vector<std::string>{"/t/media/anna", "/t/run/media/anna", "/t/media", "/t/mnt"}));
  EXPECT_EQ(deviceSearchRoots(""), (std::vector<std::string>{"/media", "/mnt"}));
  // A name that would climb out of the media folder is treated like an empty one, so no root is
  // built from it.
  EXPECT_EQ(deviceSearchRoots("../etc"), (std::vector<std::string>{"/media", "/mnt"}));
}

TEST(GpsDeviceTest, FindsGarminVolumesUnderTheRootsAndReadsTheirGpxFolder) {
  TempDir temp;
  const std::string prefix = temp.path();
  makeVolume(prefix + "/media/anna/GARMIN", kXmlWithGpxEntry);
  makeVolume(prefix + "/run/media/anna/ETREX", kXmlWithoutGpxEntry);
  makeVolume(prefix + "/mnt", kXmlWithoutGpxEntry);  // a volume mounted at the root itself
  fs::create_directories(prefix + "/media/anna/USBSTICK/Photos");
  fs::create_directories(prefix + "/media/anna/EMPTY/Garmin");  // no GarminDevice.xml: no handheld
  writeFileBytes(prefix + "/media/anna/GARMIN/Garmin/geocache_visits.txt", "");
  // This visits file lies at the volume's root, the one above in its Garmin folder; either place
  // must be found.
  writeFileBytes(prefix + "/run/media/anna/ETREX/geocache_visits.txt", "");
  // /media/anna is also a folder under /media: found once.
  const std::vector<GpsDevice> devices = findDevices(deviceSearchRoots("anna", prefix));

  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0].root, prefix + "/media/anna/GARMIN");
  EXPECT_EQ(devices[0].model, "GPSMAP 66");
  EXPECT_EQ(devices[0].gpxFolder, prefix + "/media/anna/GARMIN/Garmin/NewGPX");
  EXPECT_EQ(devices[0].visitsFile, prefix + "/media/anna/GARMIN/Garmin/geocache_visits.txt");
  EXPECT_TRUE(devices[0].garmin);
  EXPECT_EQ(devices[1].model, "eTrex 10");
  EXPECT_EQ(devices[1].gpxFolder, prefix + "/run/media/anna/ETREX/Garmin/GPX");
  EXPECT_EQ(devices[1].visitsFile, prefix + "/run/media/anna/ETREX/geocache_visits.txt");
  EXPECT_EQ(devices[2].root, prefix + "/mnt");
  EXPECT_EQ(deviceLabel(devices[1]), "eTrex 10 (" + prefix + "/run/media/anna/ETREX)");
}

TEST(GpsDeviceTest, AFolderWithoutAGarminFileTakesTheGpxFileItself) {
  TempDir temp;
  const GpsDevice phone = deviceAt(temp.path());
  EXPECT_FALSE(phone.garmin);
  EXPECT_EQ(phone.model, "Folder");
  EXPECT_EQ(phone.gpxFolder, temp.path());
  EXPECT_EQ(phone.visitsFile, "");
  // A root that does not exist gives an empty list, not an error.
  EXPECT_TRUE(findDevices({temp.path() + "/missing"}).empty());
}

}  // namespace
