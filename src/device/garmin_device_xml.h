// What a Garmin handheld says about itself in Garmin/GarminDevice.xml: its
// model name and the folder it reads GPX files from (the mass-storage entry
// for GPX data that the unit takes as input). Real devices write the file
// with or without a namespace prefix, with a byte order mark, and some leave
// entries out; whatever is missing stays empty.
#pragma once

#include <string>
#include <string_view>

struct GarminDeviceInfo {
  std::string model;      // Model/Description, else DisplayName; may be empty
  std::string gpxFolder;  // relative to the volume, '/' separated; may be empty
};

// The file's bytes read with expat. A folder that is absolute or leaves the
// volume ("..") is not taken: the field stays empty. Broken XML keeps what
// was read before the fault.
GarminDeviceInfo parseGarminDeviceXml(std::string_view bytes);
// Reads the file (at most 1 MiB of it); a file that cannot be read gives
// empty fields.
GarminDeviceInfo readGarminDeviceXml(const std::string& path);
