#include "export/export_options_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "export/export_location_list.h"
#include "persist/text_util.h"

namespace {

constexpr char kFileName[] = "Export.ini";
constexpr char kLocationsSection[] = "[Locations]";
constexpr char kGpxSection[] = "[GPX]";
constexpr char kFieldNotesKey[] = "FieldNotesAsFirstLog";
constexpr char kWaypointsSection[] = "[Waypoints]";
constexpr char kAdditionalWaypointsKey[] = "AdditionalWaypoints";

std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string exportOptionsPathBeside(const std::string& settingsPath) {
  return (std::filesystem::path(settingsPath).parent_path() / kFileName).string();
}

void loadExportOptions(const std::string& path, ExportLocationList& locations, ExportOptions& options) {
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
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::string value = line.substr(equals + 1);
    if (section == kLocationsSection) {
      ExportLocation* location = locations.Find(fromUtf8(key));
      if (location != nullptr && location->keptOutsideSettings && !value.empty()) location->path = fromUtf8(value);
    } else if (section == kGpxSection && key == kFieldNotesKey) {
      options.gpxWithFieldNotes = value != "0";
    } else if (section == kWaypointsSection && key == kAdditionalWaypointsKey) {
      options.withAdditionalWaypoints = value == "1";
    }
  }
}

std::string exportOptionsText(const ExportLocationList& locations, const ExportOptions& options) {
  std::string text = kLocationsSection;
  text += '\n';
  for (const ExportLocation& location : locations.locations) {
    if (!location.keptOutsideSettings) continue;
    text += toUtf8(location.name) + '=' + toUtf8(location.path) + '\n';
  }
  text += kGpxSection;
  text += '\n';
  text += kFieldNotesKey;
  text += options.gpxWithFieldNotes ? "=1\n" : "=0\n";
  // Only when on, so the file of a user who never turns it on stays as it was.
  if (options.withAdditionalWaypoints) {
    text += kWaypointsSection;
    text += '\n';
    text += kAdditionalWaypointsKey;
    text += "=1\n";
  }
  return text;
}

bool saveExportOptions(const std::string& path, const ExportLocationList& locations, const ExportOptions& options) {
  const std::string text = exportOptionsText(locations, options);
  std::error_code error;
  if (std::filesystem::exists(path, error) && readWholeFile(path) == text) return true;
  const std::string temporaryPath = path + ".tmp";
  std::FILE* file = std::fopen(temporaryPath.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) == 0 && written && std::rename(temporaryPath.c_str(), path.c_str()) == 0) return true;
  std::remove(temporaryPath.c_str());
  return false;
}
