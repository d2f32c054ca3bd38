/*
 * Checks the online, MBTiles and folder tile sources, in part through the map renderer. Every tile
 * is one flat colour worked out from its zoom, column and row, so a single pixel tells whether the
 * right image came. The online tests draw one frame to make the source ask for its tiles, run the
 * event loop until it is no longer busy, then draw again and compare pixels, the server's counters
 * or the failure signals. Server, source and test share one thread, so nothing arrives unless the
 * loop runs in between. The file tests write their own tiles into a temporary folder first.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

#include "map/qt_folder_tile_source.h"
#include "map/qt_map_renderer.h"
#include "map/qt_mbtiles_source.h"
#include "map/qt_online_tile_source.h"
#include "map/qt_tile_server_test_support.h"
#include "test_support.h"

namespace {

// Runs the event loop until done() or the bound.
template <class Done>
bool waitFor(Done done, int boundMs = 10000) {
  // done() is tested before the clock, so a condition that already holds passes without an event
  // being handled. The bound is looked at between rounds only; one slow handler can overrun it.
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > boundMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

map::Viewport viewAt(int zoom, double lat, double lon, int width = 600, int height = 400) {
  map::Viewport view;
  view.zoom = zoom;
  view.width = width;
  view.height = height;
  view.centre = map::toWorld(lat, lon);
  return view;
}

// The image starts with undefined pixels, so whatever a test reads from it must have been painted
// by the renderer.
QImage renderFrame(CMapRenderer& renderer, const map::Viewport& view, const MapScene& scene = {}) {
  QImage image(view.width, view.height, QImage::Format_RGB32);
  QPainter painter(&image);
  renderer.render(painter, view, scene);
  return image;
}

// The colour of each tile's middle pixel, where it is on the frame.
void expectTileColours(const QImage& frame, const map::Viewport& view) {
  // The middle lies 128 pixels in from the tile's corner, far from any seam. Tiles whose middle is
  // off the frame are passed over, so a view must show some middles for this to check anything.
  for (const map::TileSlot& place : map::tilesCovering(view)) {
    const int x = place.left + 128;
    const int y = place.top + 128;
    if (x < 0 || y < 0 || x >= frame.width() || y >= frame.height() - 40) continue;  // the scale bar's corner
    EXPECT_EQ(frame.pixel(x, y), tileColour(place.tile.z, place.tile.x, place.tile.y))
        << place.tile.z << "/" << place.tile.x << "/" << place.tile.y;
  }
}

// A set, because a view wider than the world holds the same tile in several slots while the source
// should ask for it once.
std::set<std::string> pathsOf(const map::Viewport& view) {
  std::set<std::string> paths;
  for (const map::TileSlot& place : map::tilesCovering(view))
    paths.insert("/" + std::to_string(place.tile.z) + "/" + std::to_string(place.tile.x) + "/" +
                 std::to_string(place.tile.y) + ".png");
  return paths;
}

class OnlineTileSourceTest : public testing::Test {
 protected:
  std::unique_ptr<COnlineTileSource> makeSource() {
    return std::make_unique<COnlineTileSource>(server.urlTemplate(), "test tiles", QString::fromStdString(cache.path()),
                                               10 * 1024 * 1024);
  }
  TempDir cache;
  TestTileServer server;
};

TEST_F(OnlineTileSourceTest, FetchesTheTilesInViewAndDrawsThemWhereTheyBelong) {
  auto source = makeSource();
  CMapRenderer renderer;
  renderer.setSource(source.get());
  // Across the antimeridian, so that x wraps.
  const map::Viewport view = viewAt(3, 10, 179.5, 700, 500);
  QSignalSpy arrived(source.get(), &CTileSource::tileArrived);
  // The event loop has not run since the source was made, so no answer can be in yet and this
  // frame must be plain background.
  const QImage first = renderFrame(renderer, view);
  EXPECT_FALSE(renderer.drewTiles());
  EXPECT_EQ(first.pixel(300, 200), CMapRenderer::backgroundColour().rgb());
  ASSERT_TRUE(waitFor([&] { return !source->busy(); }));
  // Columns 6 to 9 wrap to 6, 7, 0 and 1 over rows 2 to 4, twelve tiles. The sets show that the
  // right ones were asked for; the count on the next line shows that none was asked for twice.
  EXPECT_EQ(std::set<std::string>(server.paths.begin(), server.paths.end()), pathsOf(view));
  EXPECT_EQ(server.paths.size(), pathsOf(view).size());
  EXPECT_EQ(arrived.count(), static_cast<int>(pathsOf(view).size()));
  expectTileColours(renderFrame(renderer, view), view);
  ASSERT_FALSE(server.userAgents.empty());
  for (const std::string& agent : server.userAgents) EXPECT_EQ(agent, COnlineTileSource::userAgent());
  // rfind from position 0 is a test of the prefix, so the rest of the version may change freely.
  EXPECT_EQ(std::string(COnlineTileSource::userAgent()).rfind("Kestrava/1.", 0), 0u);
}

TEST_F(OnlineTileSourceTest, ASecondPassOverTheSameAreaAsksTheNetworkNothing) {
  // Six degrees are 68 pixels at zoom 4: the first view needs columns 7 to 9, the panned one 7 to
  // 10, so the pan has something new to fetch.
  const map::Viewport view = viewAt(4, 46, 14);
  const map::Viewport panned = viewAt(4, 46, 20);
  {
    // The block ends the first source before a second one opens the same cache folder.
    auto source = makeSource();
    CMapRenderer renderer;
    renderer.setSource(source.get());
    renderFrame(renderer, view);
    ASSERT_TRUE(waitFor([&] { return !source->busy(); }));
    renderFrame(renderer, panned);
    ASSERT_TRUE(waitFor([&] { return !source->busy(); }));
    const size_t asked = server.paths.size();
    // Back and forth in the same run: from memory.
    renderFrame(renderer, view);
    renderFrame(renderer, panned);
    // Had a tile been missing from memory, the source would be busy now; the request count alone
    // could not show it, as the loop has not run since.
    EXPECT_FALSE(source->busy());
    EXPECT_EQ(server.paths.size(), asked);
  }
  // A new run: from the disk cache, as the server allowed a day.
  const size_t asked = server.paths.size();
  auto source = makeSource();
  CMapRenderer renderer;
  renderer.setSource(source.get());
  renderFrame(renderer, view);
  ASSERT_TRUE(waitFor([&] { return !source->busy(); }));
  // asked was taken after the first run, so a single tile missing from the disk cache would raise
  // the count.
  EXPECT_EQ(server.paths.size(), asked);
  expectTileColours(renderFrame(renderer, view), view);
}

TEST_F(OnlineTileSourceTest, TilesTheServerForbidsToKeepAreAskedForAgainInTheNextRun) {
  server.cacheControl = "no-store";
  const map::Viewport view = viewAt(3, 46, 14);
  for (int run = 1; run <= 2; ++run) {
    auto source = makeSource();
    CMapRenderer renderer;
    renderer.setSource(source.get());
    renderFrame(renderer, view);
    ASSERT_TRUE(waitFor([&] { return !source->busy(); }));
    // The view holds six tiles, so the server must have seen 6 requests after the first run and 12
    // after the second. Within a run the second frame still has its tiles, without the disk.
    EXPECT_EQ(server.paths.size(), run * pathsOf(view).size()) << run;
    expectTileColours(renderFrame(renderer, view), view);
  }
}

TEST_F(OnlineTileSourceTest, TheDiskCacheStaysUnderItsCap) {
  constexpr qint64 kCap = 24 * 1024;
  auto source = std::make_unique<COnlineTileSource>(server.urlTemplate(), "test tiles",
                                                    QString::fromStdString(cache.path()), kCap);
  CMapRenderer renderer;
  renderer.setSource(source.get());
  // The whole world at zoom 3 (64 tiles), then zoom 4 (256): far more than the cap holds.
  for (int zoom : {3, 4}) {
    // At 256 << zoom pixels a side the frame is exactly the world, with its corner at pixel 0, so
    // no column comes twice.
    const map::Viewport view = viewAt(zoom, 0, 0, 256 << zoom, 256 << zoom);
    renderFrame(renderer, view);
    ASSERT_TRUE(waitFor([&] { return !source->busy(); }, 30000));
  }
  // Counts every file below the cache folder, whatever the cache keeps there beside the images.
  qint64 bytes = 0;
  QDirIterator files(QString::fromStdString(cache.path()), QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) bytes += QFileInfo(files.next()).size();
  // These two lower bounds keep the cap check from passing on an empty cache: 64 + 256 = 320 tiles
  // were asked for, and something was kept.
  EXPECT_GT(server.paths.size(), 300u);
  EXPECT_GT(bytes, 0);
  // What the cache wrote last may stand over the cap until its next sweep.
  EXPECT_LE(bytes, kCap + 4 * 1024) << bytes;
}

TEST_F(OnlineTileSourceTest, NeverMoreThanTwoRequestsOrConnectionsAtOnce) {
  // The delay holds each request open long enough for others to overlap it; the server lowers its
  // running count only when it answers.
  server.answerDelayMs = 30;
  auto source = makeSource();
  CMapRenderer renderer;
  renderer.setSource(source.get());
  const map::Viewport view = viewAt(6, 46, 14, 1200, 900);  // 24 tiles or more
  renderFrame(renderer, view);
  ASSERT_TRUE(waitFor([&] { return !source->busy(); }));
  EXPECT_EQ(server.paths.size(), pathsOf(view).size());
  EXPECT_GE(server.paths.size(), 20u);
  EXPECT_LE(server.mostRequestsRunning, COnlineTileSource::kMaxConnections);
  EXPECT_LE(server.mostConnectionsOpen, COnlineTileSource::kMaxConnections);
  // The limits above would also hold for a source that asks for one tile at a time; this shows
  // that two really run side by side.
  EXPECT_EQ(server.mostRequestsRunning, 2);
}

TEST_F(OnlineTileSourceTest, MissingTilesAreSaidOnceAndShowTheBackground) {
  const map::Viewport view = viewAt(2, 0, 0, 512, 512);  // the four middle tiles of zoom 2
  // All four tiles are set to fail, then 2/1/1 is taken out again, which leaves one good tile
  // among three missing ones.
  for (const std::string& path : pathsOf(view)) server.notFound.insert(path);
  server.notFound.erase("/2/1/1.png");
  auto source = makeSource();
  QSignalSpy failures(source.get(), &CTileSource::failed);
  CMapRenderer renderer;
  renderer.setSource(source.get());
  renderFrame(renderer, view);
  ASSERT_TRUE(waitFor([&] { return !source->busy(); }));
  const QImage frame = renderFrame(renderer, view);
  // Each tile fills a quarter of the frame: (128, 128) is the middle of 2/1/1 and (384, 128) that
  // of the missing 2/2/1.
  EXPECT_EQ(frame.pixel(128, 128), tileColour(2, 1, 1));
  EXPECT_EQ(frame.pixel(384, 128), CMapRenderer::backgroundColour().rgb());
  // The order of the answers is not fixed. Missing, good, missing, missing gives two signals; good
  // first, or good last, gives one.
  EXPECT_LE(failures.count(), 2);  // once, and once more only after a tile came in between
  EXPECT_GE(failures.count(), 1);
  EXPECT_TRUE(source->lastError().contains("404")) << source->lastError().toStdString();
  // Not asked again.
  const size_t asked = server.paths.size();
  // A missing tile must be remembered as such, or each new frame would send its request again.
  renderFrame(renderer, view);
  EXPECT_FALSE(source->busy());
  EXPECT_EQ(server.paths.size(), asked);
}

TEST_F(OnlineTileSourceTest, AServerThatNeverAnswersLeavesTheLoopRunningAndThePlainMap) {
  server.neverAnswer = true;
  auto source = makeSource();
  // A fetch that waited for the answer would hold the loop for the whole
  // timeout; the bounds below sit far under it and far over what a busy
  // machine or a sanitizer build costs a loop that keeps running.
  source->setTimeout(3000);
  // No tile ever comes, so nothing arms the signal again and all the timeouts together must give
  // exactly one.
  QSignalSpy failures(source.get(), &CTileSource::failed);
  CMapRenderer renderer;
  renderer.setSource(source.get());
  const map::Viewport view = viewAt(5, 46, 14);
  // The loop keeps serving a 10 ms timer while the requests hang.
  int ticks = 0;
  qint64 longestGap = 0;
  QElapsedTimer sinceTick;
  sinceTick.start();
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    // restart() gives the milliseconds since the last tick and starts anew, so longestGap ends as
    // the longest time the loop was held up, the drawing of the frame included.
    longestGap = std::max(longestGap, sinceTick.restart());
  });
  timer.start(10);
  QElapsedTimer frameTime;
  frameTime.start();
  renderFrame(renderer, view);
  EXPECT_LT(frameTime.elapsed(), 1500);
  // The bound leaves ample room over the 3 second timeout, which is what ends the requests here.
  ASSERT_TRUE(waitFor([&] { return !source->busy(); }, 20000));
  EXPECT_EQ(failures.count(), 1);
  EXPECT_TRUE(source->lastError().contains("did not answer")) << source->lastError().toStdString();
  // A free loop would tick some 300 times in 3 seconds; 20 leaves room for a slow machine.
  EXPECT_GT(ticks, 20);
  EXPECT_LT(longestGap, 1500);
  const QImage frame = renderFrame(renderer, view);
  EXPECT_FALSE(renderer.drewTiles());
  EXPECT_EQ(frame.pixel(300, 100), CMapRenderer::backgroundColour().rgb());
}

// An MBTiles file written by the sqlite3 program from SQL text, the way
// tile tools write them: rows counted from the south.
std::string makeMbTiles(const TempDir& temp, const std::string& metadata, const std::vector<map::TileId>& tiles) {
  std::string sql =
      "CREATE TABLE metadata (name text, value text);\n"
      "CREATE TABLE tiles (zoom_level integer, tile_column integer, tile_row integer, tile_data blob);\n" +
      metadata;
  for (const map::TileId& t : tiles) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(tileColour(t.z, t.x, t.y));
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    // Odd columns are stored as JPEG and even ones as PNG, whatever the metadata names as the
    // format, so both kinds must decode from the same file.
    image.save(&out, t.x % 2 ? "JPG" : "PNG", 100);
    // The file's row 0 is the southernmost: at zoom 2, y = 0 in the north becomes row 3.
    const int tmsRow = (1 << t.z) - 1 - t.y;
    // X'...' is SQL's hexadecimal blob literal, which lets the image bytes travel inside plain
    // text.
    sql += "INSERT INTO tiles VALUES (" + std::to_string(t.z) + "," + std::to_string(t.x) + "," + std::to_string(tmsRow) +
           ",X'" + bytes.toHex().toStdString() + "');\n";
  }
  writeFileBytes(temp.file("tiles.sql"), sql);
  const std::string path = temp.file("tiles.mbtiles");
  // Needs the sqlite3 program on the search path.
  QProcess sqlite;
  sqlite.setStandardInputFile(QString::fromStdString(temp.file("tiles.sql")));
  sqlite.start("sqlite3", {QString::fromStdString(path)});
  // A function that returns a value cannot use ASSERT, so a failure here is noted and the path
  // returned all the same; the caller's check of isOpen stops the test.
  EXPECT_TRUE(sqlite.waitForFinished(20000));
  EXPECT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
  return path;
}

// JPEG shifts colours slightly, even at quality 100. Red moves by 10 from one zoom to the next, so
// a tolerance of 3 still tells the zooms apart.
bool closeTo(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 && std::abs(qBlue(a) - qBlue(b)) <= 3;
}

TEST(MbTilesSourceTest, RowsCountFromTheSouthAndTheMetadataBoundsAndZoomsHold) {
  TempDir temp;
  std::vector<map::TileId> tiles;
  // Every tile of both zooms goes in, 4 + 16 = 20, those outside the bounds too.
  for (int z = 1; z <= 2; ++z)
    for (int x = 0; x < (1 << z); ++x)
      for (int y = 0; y < (1 << z); ++y) tiles.push_back({z, x, y});
  // Bounds: the north-east quarter of the world; zooms 1 and 2.
  const std::string path = makeMbTiles(temp,
                                       "INSERT INTO metadata VALUES ('minzoom','1'),('maxzoom','2'),"
                                       "('bounds','0,0,180,85.0511'),('attribution','test map'),('format','png');\n",
                                       tiles);
  CMbTilesSource source(QString::fromStdString(path));
  ASSERT_TRUE(source.isOpen()) << source.lastError().toStdString();
  EXPECT_EQ(source.minZoom(), 1);
  EXPECT_EQ(source.maxZoom(), 2);
  EXPECT_EQ(source.attribution(), "test map");
  struct Case {
    map::TileId tile;
    bool inside;
  };
  // 1/0/0, 1/1/1 and 2/1/0 are in the file, so only the bounds can hold them back; they merely
  // touch the quarter's edge, which does not count as inside. 0/0/0 and 3/6/1 lie beyond the
  // stored zooms.
  const Case cases[] = {{{1, 1, 0}, true},  {{2, 3, 0}, true},   {{2, 2, 1}, true}, {{1, 0, 0}, false},
                        {{1, 1, 1}, false}, {{2, 1, 0}, false},  {{0, 0, 0}, false}, {{3, 6, 1}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tile.z << "/" << c.tile.x << "/" << c.tile.y);
    const QImage image = source.tile(c.tile);
    ASSERT_EQ(!image.isNull(), c.inside);
    if (c.inside) {
      EXPECT_TRUE(closeTo(image.pixel(100, 100), tileColour(c.tile.z, c.tile.x, c.tile.y)));
    }
  }
  // Deeper than the file goes, the map enlarges its deepest tiles.
  CMapRenderer renderer;
  renderer.setSource(&source);
  map::Viewport view = viewAt(4, 60, 100, 256, 256);
  const QImage frame = renderFrame(renderer, view);
  // The view is two zooms deeper, so one pixel of the stored tile covers 4 x 4 on the frame.
  // Longitude 100 gives 280 / 360 * 4 = 3.11, column 3, and latitude 60 falls in row 1.
  const map::TileId deepest = map::tileAt(60, 100, 2);
  EXPECT_TRUE(closeTo(frame.pixel(128, 128), tileColour(2, deepest.x, deepest.y)));
}

TEST(MbTilesSourceTest, AFileThatIsNotMbTilesIsRefusedWithAMessage) {
  TempDir temp;
  writeFileBytes(temp.file("fake.mbtiles"), "this is not a database, it only has the name of one\n");
  map::MapOptions options;
  options.source = map::TileSourceKind::MbTiles;
  // A text file, a path with nothing there and a folder: each must give null and a message that
  // names the path.
  for (const std::string& path : {temp.file("fake.mbtiles"), temp.file("missing.mbtiles"), temp.path()}) {
    options.mbtilesPath = path;
    QString error;
    EXPECT_EQ(makeTileSource(options, {}, &error), nullptr) << path;
    EXPECT_TRUE(error.contains(QString::fromStdString(path))) << error.toStdString();
  }
  EXPECT_TRUE(parseMbTilesBounds("-10.5, 40,20,60.25", std::array<double, 4>().data()));
  double bounds[4] = {};
  // In turn: empty, too few, too many, west beyond east, a latitude over 90, no numbers, and text
  // after the last number.
  for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "20,0,10,10", "0,0,10,95", "a,b,c,d", "0,0,10,10x"})
    EXPECT_FALSE(parseMbTilesBounds(bad, bounds)) << bad;
}

TEST(FolderTileSourceTest, ReadsZoomXYFilesAndTakesItsZoomRangeFromTheFolders) {
  TempDir temp;
  // Zoom 4 is left out on purpose: the range runs from the lowest to the highest folder, gaps or
  // not.
  for (const map::TileId& t : std::vector<map::TileId>{{3, 4, 2}, {5, 17, 11}}) {
    QDir().mkpath(QString::fromStdString(temp.path() + "/" + std::to_string(t.z) + "/" + std::to_string(t.x)));
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(tileColour(t.z, t.x, t.y));
    image.save(QString::fromStdString(temp.path() + "/" + std::to_string(t.z) + "/" + std::to_string(t.x) + "/" +
                                      std::to_string(t.y) + ".png"));
  }
  // A folder whose name is no number must not disturb the zoom range.
  QDir().mkpath(QString::fromStdString(temp.path() + "/notes"));
  const std::unique_ptr<CTileSource> source = makeTileSource(optionsForTiles(temp.path()), {}, nullptr);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->minZoom(), 3);
  EXPECT_EQ(source->maxZoom(), 5);
  EXPECT_EQ(source->tile({5, 17, 11}).pixel(5, 5), tileColour(5, 17, 11));
  EXPECT_TRUE(source->tile({3, 4, 3}).isNull());
}

}  // namespace
