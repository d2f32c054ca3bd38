/*
 * Checks which URL templates pass, how a template is filled in, and that options come back from a
 * file as they were saved. The second test uses one path for both halves: it saves and reloads
 * good options, then overwrites the file with values that must be refused.
 */
#include "map/map_options.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

TEST(MapOptionsTest, UrlTemplatesNeedEachNumberOnceOverHttp) {
  EXPECT_TRUE(map::validUrlTemplate(map::MapOptions::kDefaultUrl));
  EXPECT_TRUE(map::validUrlTemplate("http://127.0.0.1:8080/t/{z}/{y}/{x}.jpg?key=1"));
  for (const char* bad : {"", "file:///tmp/{z}/{x}/{y}.png", "https://a/{z}/{x}.png", "https://a/{z}/{x}/{y}/{y}",
                          "https://a b/{z}/{x}/{y}", "ftp://a/{z}/{x}/{y}"})
    EXPECT_FALSE(map::validUrlTemplate(bad)) << bad;
  // {z} stands twice here, which the rule of once each would refuse, yet both become 12: filling
  // in does not depend on the template being valid.
  EXPECT_EQ(map::tileUrl("https://t/{z}/{x}/{y}.png?s={z}x", 12, 2210, 1452), "https://t/12/2210/1452.png?s=12x");
}

TEST(MapOptionsTest, OptionsSurviveTheFileAndBadValuesKeepTheirDefaults) {
  TempDir temp;
  const std::string path = map::mapOptionsPathBeside(temp.file("Kestrava.dat"));
  EXPECT_EQ(path, temp.file("Map.ini"));
  EXPECT_EQ(map::tileCacheFolderBeside(temp.file("Kestrava.dat")), temp.file("TileCache"));
  map::MapOptions options;
  options.source = map::TileSourceKind::MbTiles;
  options.mbtilesPath = "/maps/alps \xC3\xA9t\xC3\xA9.mbtiles";
  options.folderPath = "/maps/tiles\nSource=none";  // a line break cannot start a line of its own
  options.url = "http://127.0.0.1:9/{z}/{x}/{y}.png";
  options.cacheMegabytes = 50;
  ASSERT_TRUE(map::saveMapOptions(path, options));
  const map::MapOptions read = map::loadMapOptions(path);
  EXPECT_EQ(read.source, map::TileSourceKind::MbTiles);
  EXPECT_EQ(read.mbtilesPath, options.mbtilesPath);
  EXPECT_EQ(read.folderPath, "/maps/tiles Source=none");
  EXPECT_EQ(read.url, options.url);
  EXPECT_EQ(read.cacheMegabytes, 50);

  // Each value fails differently: an unknown source name, a template without {x} and {y}, and 5,
  // below the least cache size of 10. The folder line belongs to [Other], so reading it would turn
  // the source into Folder.
  writeFileBytes(path, "[Map]\r\nSource=satellite\r\nUrl=https://x/{z}.png\r\nCacheMB=5\r\n[Other]\r\nSource=folder\r\n");
  const map::MapOptions defaults = map::loadMapOptions(path);
  EXPECT_EQ(defaults.source, map::TileSourceKind::Online);
  EXPECT_EQ(defaults.url, map::MapOptions::kDefaultUrl);
  EXPECT_EQ(defaults.cacheMegabytes, map::MapOptions::kDefaultCacheMegabytes);
  EXPECT_EQ(map::loadMapOptions(temp.file("missing.ini")).source, map::TileSourceKind::Online);
}

}  // namespace
