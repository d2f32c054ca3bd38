// The handhelds and folders caches can be sent to. A Garmin handheld shows
// up as a mounted USB volume holding Garmin/GarminDevice.xml; the volumes
// are looked for where desktops mount them. Any other folder the user
// chooses (a phone, another unit) takes the GPX file as it is.
#pragma once

#include <string>
#include <vector>

struct GpsDevice {
  std::string root;        // the volume or the chosen folder
  std::string model;       // the unit's name, or "Folder"
  std::string gpxFolder;   // where GPX files go
  std::string visitsFile;  // the visits file the unit logs finds to (may not exist yet)
  bool garmin = false;     // the folder holds Garmin/GarminDevice.xml
};

// Where desktops mount removable volumes for this user: /media/USER,
// /run/media/USER, /media and /mnt, each under `prefix` (tests root the
// search in a folder of their own). An empty user leaves out the first two.
std::vector<std::string> deviceSearchRoots(const std::string& user, const std::string& prefix = {});
// The user's name for the search: $USER, else the account's name.
std::string currentUserName();

// The Garmin handhelds mounted directly under the roots (or at a root
// itself), each once, in the roots' order and by name within a root.
std::vector<GpsDevice> findDevices(const std::vector<std::string>& roots);

// The device at a folder: a Garmin volume when it holds
// Garmin/GarminDevice.xml (its GPX folder from that file, else Garmin/GPX),
// else the folder itself as the GPX folder.
GpsDevice deviceAt(const std::string& folder);

// "eTrex 30 (/media/anna/GARMIN)".
std::string deviceLabel(const GpsDevice& device);
