// Sending the listed caches to a GPS device: the GPX export (and, when
// asked, the additional waypoints in the companion "NAME-wpts.gpx") goes
// into the device's GPX folder under the name the user gives. The device
// may be pulled out the moment the program says "done", so each file is
// written to a temporary file in that folder, synced, renamed over the old
// one and the folder synced. The free space is checked first; only a file
// this program wrote before is replaced, and no other file is touched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/gps_device.h"
#include "export/export_run.h"

class CacheDatabase;
class Geocache;

struct DeviceSendOptions {
  static constexpr char kDefaultName[] = "kestrava.gpx";

  std::string name = kDefaultName;  // a plain file name; ".gpx" added when missing
  GpxExportOptions gpx;             // gpx.withWaypoints: the companion file too
};

struct DeviceSendResult {
  enum class Status {
    Sent,
    BadName,   // the name is no plain file name
    NoFolder,  // the GPX folder is missing and cannot be made
    NotOurs,   // a file of that name exists that this program did not write
    NoSpace,   // the files do not fit in the free space
    Failed,    // a write, sync or rename failed (errorCode says why)
  };
  Status status = Status::Failed;
  std::string path;           // the GPX file on the device
  std::string waypointsPath;  // the companion file; empty without waypoints
  std::string failedPath;     // the file a NotOurs or Failed result is about
  long caches = 0;
  long waypoints = 0;
  long withoutCoordinates = 0;  // caches left out: their position is unknown
  uint64_t bytes = 0;       // bytes the files take
  uint64_t freeBefore = 0;  // free space of the folder before writing
  uint64_t spaceLeft = 0;   // free space after writing
  int errorCode = 0;
  bool deviceChanged = false;  // a Failed send had already replaced a file
};

// The file name a user's name stands for: trimmed, ".gpx" appended unless
// it ends in it (any case); empty when it is no plain file name (empty,
// "." or "..", a slash, a control character).
std::string deviceFileName(const std::string& name);
// "NAME-wpts.gpx" beside "NAME.gpx", as a pocket query's companion is named.
std::string companionFileName(const std::string& fileName);
// Whether the file at path was written by this program (its GPX header
// names it as creator).
bool writtenByThisProgram(const std::string& path);

DeviceSendResult sendToDevice(const std::vector<Geocache*>& caches, CacheDatabase& database, const GpsDevice& device,
                              const DeviceSendOptions& options);

// What the program says about a send: the text and whether it failed.
struct DeviceSendMessage {
  std::u16string text;
  bool isError = false;
};
DeviceSendMessage deviceSendMessage(const DeviceSendResult& result);
// "3.4 MB", "812 KB", "120 bytes".
std::u16string formatBytes(uint64_t bytes);
