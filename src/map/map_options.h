// Where the map's tiles come from, kept in "Map.ini" beside the settings file
// rather than in it, so the settings format stays as every build reads it.
// Plain UTF-8 text:
//
//   [Map]
//   Source=online            (online, mbtiles, folder or none)
//   Url=https://tile.openstreetmap.org/{z}/{x}/{y}.png
//   Attribution=© OpenStreetMap contributors
//   MbTiles=/home/me/maps/alps.mbtiles
//   Folder=/home/me/maps/tiles
//   CacheMB=200
#pragma once

#include <string>

namespace map {

enum class TileSourceKind { None, Online, MbTiles, Folder };

struct MapOptions {
  static constexpr char kDefaultUrl[] = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
  static constexpr char kDefaultAttribution[] = "\xC2\xA9 OpenStreetMap contributors";
  static constexpr int kDefaultCacheMegabytes = 200;

  TileSourceKind source = TileSourceKind::Online;
  std::string url = kDefaultUrl;
  std::string attribution = kDefaultAttribution;
  std::string mbtilesPath;
  std::string folderPath;
  int cacheMegabytes = kDefaultCacheMegabytes;  // 10 to 10000
};

// A URL template is usable when it is http or https and holds {z}, {x} and
// {y} once each.
bool validUrlTemplate(const std::string& url);
// The template with the tile's numbers put in.
std::string tileUrl(const std::string& urlTemplate, int z, int x, int y);
// "online" and so on, and back (an unknown text gives nothing).
const char* sourceName(TileSourceKind kind);
bool parseSourceName(const std::string& text, TileSourceKind& kind);

// "<folder of the settings file>/Map.ini".
std::string mapOptionsPathBeside(const std::string& settingsPath);
// The folder of downloaded tiles: "<folder of the settings file>/TileCache".
// Every user of the tile cache asks here, so it can move in one place.
std::string tileCacheFolderBeside(const std::string& settingsPath);
// A missing file or line, an unknown line or a value that does not parse
// keeps the option's default.
MapOptions loadMapOptions(const std::string& path);
std::string mapOptionsText(const MapOptions& options);
// Writes the file when its text differs from what is there; false when
// writing failed.
bool saveMapOptions(const std::string& path, const MapOptions& options);

}  // namespace map
