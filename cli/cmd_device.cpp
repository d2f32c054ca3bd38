// kestrava-cli device: the GPS handhelds found (and the folder kept as a
// device beside the settings file), and sending the caches a GPX file's
// list would show to one of them, exactly as the window's "Send to GPS
// Device" does.
#include <cstdio>
#include <string>

#include "cachedb/cache_database.h"
#include "commands.h"
#include "device/device_options.h"
#include "device/device_send.h"
#include "device/gps_device.h"
#include "persist/text_util.h"
#include "session.h"

namespace {

// Dispatches on the first argument to either listing devices or sending caches to one. Both paths
// parse their arguments before a session exists and load the settings before using anything kept
// in or beside them. Sending then loads the GPX file, takes the listed caches from the session,
// and turns the outcome into one message and an exit status.
void printDevice(const GpsDevice& device) {
  std::printf("%s\t%s\n  GPX folder: %s\n", device.model.c_str(), device.root.c_str(), device.gpxFolder.c_str());
  if (!device.visitsFile.empty()) std::printf("  Visits file: %s\n", device.visitsFile.c_str());
}

int runDeviceList(const CliArgs& args) {
  SessionArgs options;
  if (!parseSessionArgs(args, {}, false, options) || !options.positional.empty()) return usageError();
  CliSession session(options);
  if (const int status = session.loadSettings()) return status;
  const std::vector<GpsDevice> found = findDevices(deviceSearchRoots(currentUserName()));
  for (const GpsDevice& device : found) printDevice(device);
  // The options path derives from the session's settings path, so this has to follow loadSettings.
  const DeviceOptions kept = loadDeviceOptions(deviceOptionsPathBeside(session.list().settingsPath()));
  if (!kept.folder.empty()) printDevice(deviceAt(kept.folder));
  // Finding nothing is not an error: the status stays 0.
  if (found.empty() && kept.folder.empty()) std::puts("No GPS device found.");
  return 0;
}

int runDeviceSend(const CliArgs& args) {
  CliArgs rest = args;
  bool withWaypoints = false;
  // Removes the flag from the copy, so parseSessionArgs sees only what is left.
  if (!takeFlag(rest, "--with-waypoints", withWaypoints)) return usageError();
  SessionArgs options;
  // Requiring --device here is what lets the at("--device") below run without throwing.
  if (!parseSessionArgs(rest, {"--device", "--name"}, false, options) || options.positional.size() != 1 ||
      options.values.count("--device") == 0) {
    return usageError();
  }
  CliSession session(options);
  if (const int status = session.loadSettings()) return status;
  // Must come before loadGpx, so that long descriptions and logs wait in the text store while the
  // file loads.
  session.list().database().setStoreLongTexts(true);
  if (session.loadGpx(options.positional[0]) != CacheDatabase::LoadOk) return 2;

  CacheListSession& list = session.list();
  DeviceSendOptions send;
  // Without --name, send.name keeps its default.
  if (const auto name = options.values.find("--name"); name != options.values.end()) send.name = name->second;
  send.gpx.withFieldNotes = list.exportOptions.gpxWithFieldNotes;
  send.gpx.withWaypoints = withWaypoints;
  send.gpx.finder = list.userAlias;
  const GpsDevice device = deviceAt(options.values.at("--device"));
  const DeviceSendMessage message = deviceSendMessage(sendToDevice(list.listedCaches(), list.database(), device, send));
  const std::string text = toUtf8(message.text) + "\n";
  std::fputs(text.c_str(), message.isError ? stderr : stdout);
  return message.isError ? 2 : 0;
}

}  // namespace

int runDevice(const CliArgs& args) {
  // Has to come first: args.begin() + 1 and args[0] need at least one element.
  if (args.empty()) return usageError();
  const CliArgs rest(args.begin() + 1, args.end());
  if (args[0] == "list") return runDeviceList(rest);
  if (args[0] == "send") return runDeviceSend(rest);
  return usageError();
}
