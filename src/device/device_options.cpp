/*
 * Reads and writes the small INI file that remembers the chosen device folder and the last file
 * name. Loading starts from the defaults and takes over only usable entries of its own section;
 * saving builds the whole text first and hands it to the shared small-file writer. Both sides use
 * the same section and key constants, so a saved file reads back.
 */
#include "device/device_options.h"

#include <filesystem>

#include "persist/small_ini.h"

namespace {

constexpr char kFileName[] = "Device.ini";
constexpr char kSection[] = "[Device]";
constexpr char kFolderKey[] = "Folder";
constexpr char kNameKey[] = "Name";

bool oneLine(const std::string& value) { return value.find_first_of("\r\n") == std::string::npos; }

}  // namespace

std::string deviceOptionsPathBeside(const std::string& settingsPath) {
  return (std::filesystem::path(settingsPath).parent_path() / kFileName).string();
}

DeviceOptions loadDeviceOptions(const std::string& path) {
  DeviceOptions options;
  for (const IniEntry& entry : readIniEntries(path)) {
    if (entry.section != kSection) continue;
    // A repeated key overwrites the earlier one, so the last usable entry counts.
    if (entry.key == kFolderKey) options.folder = entry.value;
    else if (entry.key == kNameKey && !deviceFileName(entry.value).empty()) options.name = entry.value;
  }
  return options;
}

std::string deviceOptionsText(const DeviceOptions& options) {
  std::string text = std::string(kSection) + '\n';
  // A value with a line break would read back as two lines: such a value
  // (never a folder a dialog gives) is not kept.
  if (oneLine(options.folder)) text += std::string(kFolderKey) + '=' + options.folder + '\n';
  if (oneLine(options.name)) text += std::string(kNameKey) + '=' + options.name + '\n';
  return text;
}

bool saveDeviceOptions(const std::string& path, const DeviceOptions& options) {
  return saveSmallFile(path, deviceOptionsText(options), u"DeviceOptions::Save()");
}
