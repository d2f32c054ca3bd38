/*
 * Finds mounted Garmin volumes and works out where their GPX folder and visits file are. The roots
 * from deviceSearchRoots go to findDevices, which tests each root and its direct subfolders and
 * has deviceAt describe those that hold the device file. deviceAt also takes a folder that is no
 * Garmin volume and then uses it as the GPX folder itself.
 */
#include "device/gps_device.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "device/garmin_device_xml.h"

namespace fs = std::filesystem;

namespace {

constexpr char kDeviceFile[] = "Garmin/GarminDevice.xml";
constexpr char kDefaultGpxFolder[] = "Garmin/GPX";
// Most units log visits inside Garmin/; some older ones at the top.
constexpr char kVisitsFile[] = "Garmin/geocache_visits.txt";
constexpr char kTopVisitsFile[] = "geocache_visits.txt";

bool isGarminVolume(const fs::path& folder) {
  // With an error code, a folder that cannot be read counts as no device instead of throwing.
  std::error_code error;
  return fs::is_regular_file(folder / kDeviceFile, error);
}

}  // namespace

std::vector<std::string> deviceSearchRoots(const std::string& user, const std::string& prefix) {
  std::vector<std::string> roots;
  // The name becomes part of a path, so one that would lead to another folder is left out.
  if (!user.empty() && user.find('/') == std::string::npos && user != "." && user != "..") {
    roots.push_back(prefix + "/media/" + user);
    roots.push_back(prefix + "/run/media/" + user);
  }
  roots.push_back(prefix + "/media");
  roots.push_back(prefix + "/mnt");
  return roots;
}

std::string currentUserName() {
  if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') return user;
  if (const passwd* account = getpwuid(getuid()); account != nullptr && account->pw_name != nullptr) {
    return account->pw_name;
  }
  return {};
}

std::vector<GpsDevice> findDevices(const std::vector<std::string>& roots) {
  std::vector<GpsDevice> devices;
  std::set<fs::path> seen;
  auto take = [&](const fs::path& folder) {
    if (!isGarminVolume(folder)) return;
    std::error_code error;
    fs::path canonical = fs::canonical(folder, error);
    if (error) canonical = folder;
    // A volume can be reached twice, for instance through a link; the first path found is the one
    // shown.
    if (!seen.insert(canonical).second) return;
    devices.push_back(deviceAt(folder.string()));
  };
  for (const std::string& root : roots) {
    take(root);
    std::error_code error;
    std::vector<fs::path> children;
    // A missing or unreadable root simply yields no children.
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
      std::error_code typeError;
      if (it->is_directory(typeError)) children.push_back(it->path());
    }
    // Directory order is unspecified; sorting keeps the device list the same between calls.
    std::sort(children.begin(), children.end());
    for (const fs::path& child : children) take(child);
  }
  return devices;
}

GpsDevice deviceAt(const std::string& folder) {
  GpsDevice device;
  device.root = folder;
  const fs::path root(folder);
  if (!isGarminVolume(root)) {
    device.model = "Folder";
    device.gpxFolder = folder;
    return device;
  }
  device.garmin = true;
  const GarminDeviceInfo info = readGarminDeviceXml((root / kDeviceFile).string());
  device.model = info.model.empty() ? "Garmin device" : info.model;
  device.gpxFolder = (root / (info.gpxFolder.empty() ? kDefaultGpxFolder : info.gpxFolder)).string();
  std::error_code error;
  // The top-level file is used only when it exists and the one in Garmin/ does not. With neither,
  // the path names a file that is not there yet.
  const bool topVisits = !fs::exists(root / kVisitsFile, error) && fs::exists(root / kTopVisitsFile, error);
  device.visitsFile = (root / (topVisits ? kTopVisitsFile : kVisitsFile)).string();
  return device;
}

std::string deviceLabel(const GpsDevice& device) { return device.model + " (" + device.root + ")"; }
