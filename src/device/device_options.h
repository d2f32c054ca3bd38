// What the send and import commands keep between runs: the folder the user
// chose as a device (besides the handhelds found) and the file name last
// given. Kept in "Device.ini" beside the settings file, so the settings
// format stays as every build reads it. Plain UTF-8 text:
//
//   [Device]
//   Folder=/home/anna/Phone/GPX
//   Name=kestrava.gpx
#pragma once

#include <string>

#include "device/device_send.h"

struct DeviceOptions {
  std::string folder;  // empty: none chosen
  std::string name = DeviceSendOptions::kDefaultName;
};

// "<folder of the settings file>/Device.ini".
std::string deviceOptionsPathBeside(const std::string& settingsPath);
// A missing file or line keeps the defaults; a name that is no file name too.
DeviceOptions loadDeviceOptions(const std::string& path);
std::string deviceOptionsText(const DeviceOptions& options);
// Writes the file when its text differs; false when writing failed.
bool saveDeviceOptions(const std::string& path, const DeviceOptions& options);
