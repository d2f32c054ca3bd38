/*
 * Keeps the map's settings in an INI section and builds tile addresses from a URL template.
 * Loading starts from the defaults of MapOptions and replaces them entry by entry, so a missing
 * entry, or one that fails its check, leaves the value as it was. Saving builds the whole text
 * before anything is written. Both directions take the source's spelling from sourceName, so a
 * saved source reads back as the same kind.
 */
#include "map/map_options.h"

#include <charconv>
#include <filesystem>

#include "persist/small_ini.h"

namespace map {

namespace {

constexpr char kFileName[] = "Map.ini";
constexpr char kCacheFolderName[] = "TileCache";
constexpr char kSection[] = "[Map]";
constexpr int kMinCacheMegabytes = 10;
constexpr int kMaxCacheMegabytes = 10000;

// Counts matches that do not overlap. The part must not be empty, or the search would never move
// on.
size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

}  // namespace

bool validUrlTemplate(const std::string& url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) return false;
  if (url.find_first_of(" \t\r\n") != std::string::npos) return false;
  return countOf(url, "{z}") == 1 && countOf(url, "{x}") == 1 && countOf(url, "{y}") == 1;
}

// Goes through the template once and never rescans the numbers it puts in. Other text, even other
// braces, is copied as it is: "{z}/{x}/{y}.png" with 3, 4 and 2 gives "3/4/2.png".
std::string tileUrl(const std::string& urlTemplate, int z, int x, int y) {
  std::string url;
  url.reserve(urlTemplate.size() + 16);
  for (size_t i = 0; i < urlTemplate.size(); ++i) {
    if (urlTemplate.compare(i, 3, "{z}") == 0) url += std::to_string(z);
    else if (urlTemplate.compare(i, 3, "{x}") == 0) url += std::to_string(x);
    else if (urlTemplate.compare(i, 3, "{y}") == 0) url += std::to_string(y);
    else {
      url.push_back(urlTemplate[i]);
      continue;
    }
    // Together with the loop's own step this passes the three characters of the placeholder.
    i += 2;
  }
  return url;
}

const char* sourceName(TileSourceKind kind) {
  switch (kind) {
    case TileSourceKind::None: return "none";
    case TileSourceKind::Online: return "online";
    case TileSourceKind::MbTiles: return "mbtiles";
    case TileSourceKind::Folder: return "folder";
  }
  return "none";
}

// Leaves kind untouched when no name matches; loadMapOptions ignores the result and relies on this
// to keep its source.
bool parseSourceName(const std::string& text, TileSourceKind& kind) {
  for (const TileSourceKind k :
       {TileSourceKind::None, TileSourceKind::Online, TileSourceKind::MbTiles, TileSourceKind::Folder}) {
    if (text == sourceName(k)) {
      kind = k;
      return true;
    }
  }
  return false;
}

std::string mapOptionsPathBeside(const std::string& settingsPath) {
  return (std::filesystem::path(settingsPath).parent_path() / kFileName).string();
}

std::string tileCacheFolderBeside(const std::string& settingsPath) {
  return (std::filesystem::path(settingsPath).parent_path() / kCacheFolderName).string();
}

MapOptions loadMapOptions(const std::string& path) {
  MapOptions options;
  for (const IniEntry& entry : readIniEntries(path)) {
    if (entry.section != kSection) continue;
    if (entry.key == "Source") {
      parseSourceName(entry.value, options.source);
    } else if (entry.key == "Url") {
      if (validUrlTemplate(entry.value)) options.url = entry.value;
    } else if (entry.key == "Attribution") {
      options.attribution = entry.value;
    } else if (entry.key == "MbTiles") {
      options.mbtilesPath = entry.value;
    } else if (entry.key == "Folder") {
      options.folderPath = entry.value;
    } else if (entry.key == "CacheMB") {
      int value = 0;
      // from_chars stops at the first character that is not part of the number, so the check of
      // end refuses "200 MB". A number too large for int sets error, and one outside 10 to 10000
      // is ignored, not clamped.
      const auto [end, error] = std::from_chars(entry.value.data(), entry.value.data() + entry.value.size(), value);
      if (error == std::errc() && end == entry.value.data() + entry.value.size() && value >= kMinCacheMegabytes &&
          value <= kMaxCacheMegabytes)
        options.cacheMegabytes = value;
    }
  }
  return options;
}

std::string mapOptionsText(const MapOptions& options) {
  // Line breaks in a value would start a line of their own.
  auto line = [](const char* key, std::string value) {
    // Each character is replaced singly, so a CR LF pair becomes two spaces.
    for (char& c : value) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    return std::string(key) + '=' + value + '\n';
  };
  std::string text = std::string(kSection) + '\n';
  text += line("Source", sourceName(options.source));
  text += line("Url", options.url);
  text += line("Attribution", options.attribution);
  text += line("MbTiles", options.mbtilesPath);
  text += line("Folder", options.folderPath);
  text += line("CacheMB", std::to_string(options.cacheMegabytes));
  return text;
}

bool saveMapOptions(const std::string& path, const MapOptions& options) {
  return saveSmallFile(path, mapOptionsText(options), u"MapOptions::Save()");
}

}  // namespace map
