// Export choices kept in "Export.ini" beside the settings file rather than
// in it, so the settings format stays as every build reads it: the paths of
// the locations kept outside the settings (GPX file, field notes file) and
// whether the GPX export adds the user's field notes, and whether every
// export writes each cache's additional waypoints after it (the section is
// written only when it is on), and whether every export writes only the
// caches selected in the list (likewise only when on). Plain UTF-8 text:
//
//   [Locations]
//   GPX File=/home/me/Documents/Caches.gpx
//   [GPX]
//   FieldNotesAsFirstLog=1
//   [Waypoints]
//   AdditionalWaypoints=1
//   [Selection]
//   SelectedCachesOnly=1
#pragma once

#include <string>

class ExportLocationList;

struct ExportOptions {
  bool gpxWithFieldNotes = true;
  bool withAdditionalWaypoints = false;
  bool selectedCachesOnly = false;
};

// "<folder of the settings file>/Export.ini".
std::string exportOptionsPathBeside(const std::string& settingsPath);

// Reads the file into the locations kept outside the settings and the
// options; a missing file, an unknown line or an unknown location changes
// nothing.
void loadExportOptions(const std::string& path, ExportLocationList& locations, ExportOptions& options);
// The file's text for the current values.
std::string exportOptionsText(const ExportLocationList& locations, const ExportOptions& options);
// Writes the file when its text differs from what is there (through a
// temporary file); false when writing failed.
bool saveExportOptions(const std::string& path, const ExportLocationList& locations, const ExportOptions& options);
