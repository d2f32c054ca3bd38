/*
 * Reads and writes the small GPS options file and checks the gpsd address in it. Loading starts
 * from the defaults and replaces them with accepted entries of the [GPS] section; the address is
 * kept as its whole text, not as the split parts. Saving builds the complete text from the
 * options.
 */
#include "gps/gps_options.h"

#include <charconv>
#include <filesystem>

#include "persist/small_ini.h"

namespace {

constexpr char kFileName[] = "Gps.ini";
constexpr char kSection[] = "[GPS]";
constexpr char kFollowKey[] = "Follow";
constexpr char kGpsdKey[] = "Gpsd";
constexpr char kDefaultPort[] = "2947";

bool validPort(const std::string& port) {
  // from_chars takes no sign for an unsigned and stops at the first non-digit, so the end check
  // refuses "29x"; a number too large for the type comes back as an error.
  unsigned value = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  return !port.empty() && error == std::errc() && end == port.data() + port.size() && value >= 1 &&
         value <= 65535;
}

}  // namespace

bool parseGpsdAddress(const std::string& text, std::string& host, std::string& port) {
  std::string hostPart;
  std::string portPart = kDefaultPort;
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string::npos) return false;
    hostPart = text.substr(1, close - 1);
    const std::string rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      portPart = rest.substr(1);
    }
  } else {
    const size_t colon = text.find(':');
    // Without a colon both searches give npos, and the whole text becomes the host with the
    // default port.
    if (colon != text.rfind(':')) return false;  // an IPv6 address needs its brackets
    hostPart = text.substr(0, colon);
    if (colon != std::string::npos) portPart = text.substr(colon + 1);
  }
  if (hostPart.empty() || hostPart.find_first_of(" \t") != std::string::npos || !validPort(portPart)) return false;
  // The outputs are written only here, so a refused text leaves the caller's strings as they were.
  host = hostPart;
  port = portPart;
  return true;
}

std::string gpsOptionsPathBeside(const std::string& settingsPath) {
  return (std::filesystem::path(settingsPath).parent_path() / kFileName).string();
}

GpsOptions loadGpsOptions(const std::string& path) {
  GpsOptions options;
  for (const IniEntry& entry : readIniEntries(path)) {
    if (entry.section != kSection) continue;
    std::string host;
    std::string port;
    // A value other than "1" switches following off, and the last Follow line wins.
    if (entry.key == kFollowKey) options.follow = entry.value == "1";
    else if (entry.key == kGpsdKey && parseGpsdAddress(entry.value, host, port)) options.gpsdAddress = entry.value;
  }
  return options;
}

std::string gpsOptionsText(const GpsOptions& options) {
  std::string text = kSection;
  text += '\n';
  text += kFollowKey;
  text += options.follow ? "=1\n" : "=0\n";
  text += kGpsdKey;
  text += '=' + options.gpsdAddress + '\n';
  return text;
}

bool saveGpsOptions(const std::string& path, const GpsOptions& options) {
  return saveSmallFile(path, gpsOptionsText(options), u"GpsOptions::Save()");
}
