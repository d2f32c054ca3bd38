#include "gps/gps_options.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr char kFileName[] = "Gps.ini";
constexpr char kSection[] = "[GPS]";
constexpr char kFollowKey[] = "Follow";
constexpr char kGpsdKey[] = "Gpsd";
constexpr char kDefaultPort[] = "2947";

std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool validPort(const std::string& port) {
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
    if (colon != text.rfind(':')) return false;  // an IPv6 address needs its brackets
    hostPart = text.substr(0, colon);
    if (colon != std::string::npos) portPart = text.substr(colon + 1);
  }
  if (hostPart.empty() || hostPart.find_first_of(" \t") != std::string::npos || !validPort(portPart)) return false;
  host = hostPart;
  port = portPart;
  return true;
}

std::string gpsOptionsPathBeside(const std::string& settingsPath) {
  return (std::filesystem::path(settingsPath).parent_path() / kFileName).string();
}

GpsOptions loadGpsOptions(const std::string& path) {
  GpsOptions options;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::string section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      section = line;
      continue;
    }
    const size_t equals = line.find('=');
    if (section != kSection || equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    std::string host;
    std::string port;
    if (key == kFollowKey) options.follow = value == "1";
    else if (key == kGpsdKey && parseGpsdAddress(value, host, port)) options.gpsdAddress = value;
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
  const std::string text = gpsOptionsText(options);
  std::error_code error;
  if (std::filesystem::exists(path, error) && readWholeFile(path) == text) return true;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  const std::string temporaryPath = path + ".tmp";
  std::FILE* file = std::fopen(temporaryPath.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) == 0 && written && std::rename(temporaryPath.c_str(), path.c_str()) == 0) return true;
  std::remove(temporaryPath.c_str());
  return false;
}
