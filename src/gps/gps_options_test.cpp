/*
 * Tests splitting the gpsd address and the round trip of the options file. The address cases also
 * check that a refused text leaves the outputs alone; the file cases work in a temporary folder
 * and cover a missing file, the exact bytes after a save, and lines the loader has to pass over.
 */
#include "gps/gps_options.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

TEST(GpsdAddressTest, SplitsHostAndPortOrRefusesTheText) {
  struct Case {
    const char* text;
    bool valid;
    const char* host;
    const char* port;
  };
  // The port range is tried just outside both ends, with 0 and 65536, and "::1" is refused since
  // its colons cannot be told from the one before a port.
  const Case cases[] = {
      {"localhost:2947", true, "localhost", "2947"},
      {"gps.lan", true, "gps.lan", "2947"},
      {"127.0.0.1:40001", true, "127.0.0.1", "40001"},
      {"[::1]:2948", true, "::1", "2948"},
      {"[fe80::1]", true, "fe80::1", "2947"},
      {"::1", false, "", ""},
      {"", false, "", ""},
      {":2947", false, "", ""},
      {"host:", false, "", ""},
      {"host:0", false, "", ""},
      {"host:65536", false, "", ""},
      {"host:29x", false, "", ""},
      {"host:-1", false, "", ""},
      {"[::1", false, "", ""},
      {"[::1]2947", false, "", ""},
      {"my host:2947", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string host = "unchanged";
    std::string port = "unchanged";
    EXPECT_EQ(parseGpsdAddress(c.text, host, port), c.valid);
    EXPECT_EQ(host, c.valid ? c.host : "unchanged");
    EXPECT_EQ(port, c.valid ? c.port : "unchanged");
  }
}

TEST(GpsOptionsFileTest, SitsBesideTheSettingsFile) {
  EXPECT_EQ(gpsOptionsPathBeside("/opt/Kestrava/Config/Kestrava.dat"), "/opt/Kestrava/Config/Gps.ini");
}

TEST(GpsOptionsFileTest, WhatIsSavedReadsBackAndAMissingFileGivesTheDefaults) {
  TempDir temp;
  const std::string path = temp.file("Config/Gps.ini");
  const GpsOptions defaults = loadGpsOptions(path);
  EXPECT_FALSE(defaults.follow);
  EXPECT_EQ(defaults.gpsdAddress, "localhost:2947");

  GpsOptions options;
  options.follow = true;
  options.gpsdAddress = "[::1]:2948";
  ASSERT_TRUE(saveGpsOptions(path, options)) << "the Config folder is made when missing";
  EXPECT_EQ(readFileBytes(path), "[GPS]\nFollow=1\nGpsd=[::1]:2948\n");
  const GpsOptions read = loadGpsOptions(path);
  EXPECT_TRUE(read.follow);
  EXPECT_EQ(read.gpsdAddress, "[::1]:2948");
}

TEST(GpsOptionsFileTest, ForeignLinesAndABadAddressKeepTheDefaults) {
  TempDir temp;
  const std::string path = temp.file("Gps.ini");
  // Follow=1 stands before a section header and the first Gpsd line under [Other], so both are
  // ignored; "no port:x" has a space in the host and no numeric port, and "yes" is not "1".
  writeFileBytes(path, "Follow=1\r\n[Other]\r\nGpsd=elsewhere:1\r\n[GPS]\r\nGpsd=no port:x\r\nnoise\r\nFollow=yes\r\n");
  const GpsOptions options = loadGpsOptions(path);
  EXPECT_FALSE(options.follow);
  EXPECT_EQ(options.gpsdAddress, "localhost:2947");
}

}  // namespace
