// Whether the list follows the receiver and where gpsd is reached, kept in
// "Gps.ini" beside the settings file rather than in it, so the settings
// format stays as every build reads it. Plain UTF-8 text:
//
//   [GPS]
//   Follow=1
//   Gpsd=localhost:2947
#pragma once

#include <string>

struct GpsOptions {
  static constexpr char kDefaultGpsdAddress[] = "localhost:2947";

  bool follow = false;
  std::string gpsdAddress = kDefaultGpsdAddress;
};

// gpsd's address split into host and port: "HOST:PORT", "HOST" (port 2947),
// "[IPv6]:PORT" or "[IPv6]". False for an empty host, a port that is not a
// number from 1 to 65535, or a bare IPv6 address without brackets.
bool parseGpsdAddress(const std::string& text, std::string& host, std::string& port);

// "<folder of the settings file>/Gps.ini".
std::string gpsOptionsPathBeside(const std::string& settingsPath);
// A missing file or line, an unknown line, or an address that does not
// parse keeps the option's default.
GpsOptions loadGpsOptions(const std::string& path);
std::string gpsOptionsText(const GpsOptions& options);
// Writes the file when its text differs from what is there (through a
// temporary file); false when writing failed.
bool saveGpsOptions(const std::string& path, const GpsOptions& options);
