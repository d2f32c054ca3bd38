// kestrava-cli map, run as the built program.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <cmath>

#include "map/qt_map_renderer.h"
#include "map/qt_tile_server_test_support.h"
#include "test_support.h"

namespace {

// The directory macro is a string literal, joined to the program's name at compile time.
const QString kProgram = QStringLiteral(KESTRAVA_PROGRAM_DIR "/kestrava-cli");

// The groundspeak prefix has to be declared by the gpx element around this text, as SetUp does.
std::string cacheXml(const char* code, double lat, double lon) {
  return std::string("<wpt lat=\"") + std::to_string(lat) + "\" lon=\"" + std::to_string(lon) + "\"><name>" + code +
         "</name><sym>Geocache</sym><groundspeak:cache id=\"1\" available=\"True\" archived=\"False\">"
         "<groundspeak:name>" + code + "</groundspeak:name><groundspeak:type>Traditional Cache</groundspeak:type>"
         "<groundspeak:container>Regular</groundspeak:container><groundspeak:difficulty>2</groundspeak:difficulty>"
         "<groundspeak:terrain>2</groundspeak:terrain></groundspeak:cache></wpt>\n";
}

// Gives each test its own folder with three caches and fresh settings. A test calls run, then
// looks at the exit status, the captured error text and the picture at out().
class MapCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so a build without the tool reports
    // skips instead of failures.
    if (!QFileInfo::exists(kProgram)) GTEST_SKIP() << "kestrava-cli is not built";
    writeFileBytes(gpx(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<gpx version=\"1.0\" "
                          "xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\">\n" +
                              cacheXml("GC1", 46.05, 14.50) + cacheXml("GC2", 46.06, 14.53) +
                              cacheXml("GC3", 46.03, 14.46) + "</gpx>\n");
    ASSERT_EQ(run({"init-settings", "--center", "46.05,14.5", "--unit", "km", "--settings", settings()}), 0);
  }
  std::string gpx() const { return temp.file("caches.gpx"); }
  std::string settings() const { return temp.file("Config/Kestrava.dat"); }
  std::string out() const { return temp.file("map.png"); }

  // Runs the tool while this process's event loop keeps serving (the tile
  // server of a test lives there).
  int run(const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    QProcess process;
    process.start(kProgram, list);
    QElapsedTimer timer;
    timer.start();
    // Short turns of 10 and 5 milliseconds alternate between serving events and waiting for the
    // tool. One long blocking wait would leave the tile server unable to answer the very process
    // being waited for. The loop gives up after 30 seconds.
    while (process.state() != QProcess::NotRunning && timer.elapsed() < 30000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      process.waitForFinished(5);
    }
    // Replaced by every run, so it holds the messages of the latest one only.
    stderrText = process.readAllStandardError().toStdString();
    // A crash becomes -1, which matches none of the statuses the tests expect.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }

  TempDir temp;
  std::string stderrText;
};

TEST_F(MapCommandTest, DrawsEachShownCacheWhereTheMercatorFormulaPutsIt) {
  ASSERT_EQ(run({"map", gpx(), "--out", out(), "--size", "640x480", "--center", "46.05,14.5", "--zoom", "13",
                 "--settings", settings()}),
            0)
      << stderrText;
  const QImage image(QString::fromStdString(out()));
  ASSERT_EQ(image.size(), QSize(640, 480));
  constexpr double kPi = 3.14159265358979323846;
  // At zoom 13 the world is 8192 tiles of 256 pixels across. The formula is written out here so
  // that the check does not lean on the map's own projection.
  auto x = [](double lon) { return (lon + 180.0) / 360.0 * 256.0 * 8192; };
  auto y = [&](double lat) {
    const double r = lat * kPi / 180.0;
    return (1.0 - std::log(std::tan(r) + 1.0 / std::cos(r)) / kPi) / 2.0 * 256.0 * 8192;
  };
  // GC1 lies on the view's centre and would look right at any scale, so the two caches away from
  // it are checked.
  for (const auto& [lat, lon] : {std::pair{46.06, 14.53}, {46.03, 14.46}}) {
    // The centre is drawn at 320,240, half the picture's size. For longitude 14.53 the offset is
    // 0.03 / 360 * 2097152, about 175, which gives pixel 495.
    const int px = static_cast<int>(std::lround(320 + x(lon) - x(14.5)));
    const int py = static_cast<int>(std::lround(240 + y(lat) - y(46.05)));
    // The marker's white disc, just beside its icon.
    EXPECT_EQ(image.pixel(px - 8, py), qRgb(255, 255, 255)) << lat << "," << lon;
  }
  // A spot away from all three markers shows plain background.
  EXPECT_EQ(image.pixel(600, 40), CMapRenderer::backgroundColour().rgb());
}

// A cache whose position is unknown has no marker: without it the map that
// fits every shown cache is the same picture, not one stretched to 0,0.
TEST_F(MapCommandTest, ACacheWithoutCoordinatesIsLeftOffTheMap) {
  // No centre or zoom is given, so the view is fitted to the caches and a wrongly placed one would
  // change the whole picture.
  ASSERT_EQ(run({"map", gpx(), "--out", out(), "--size", "320x240", "--settings", settings()}), 0) << stderrText;
  const QImage without(QString::fromStdString(out()));
  std::string bytes = readFileBytes(gpx());
  // Goes in before the closing tag, so the file stays well formed and the three good caches stay
  // as they were.
  bytes.insert(bytes.rfind("</gpx>"), std::string(R"(<wpt lat="nan" lon="0"><name>GCNAN</name><sym>Geocache</sym>)") +
                                          R"(<groundspeak:cache id="2"><groundspeak:type>Traditional Cache)" +
                                          "</groundspeak:type></groundspeak:cache></wpt>\n");
  writeFileBytes(gpx(), bytes);
  ASSERT_EQ(run({"map", gpx(), "--out", out(), "--size", "320x240", "--settings", settings()}), 0) << stderrText;
  EXPECT_EQ(QImage(QString::fromStdString(out())), without);
}

TEST_F(MapCommandTest, DrawsTheTilesOfAServerAndOfAFolder) {
  TestTileServer server;
  // The world is 1024 pixels wide at zoom 2, so 512 pixels round its middle cover 256 to 768:
  // tiles 1 and 2 on each axis, four in all. Pixel 100,100 is world pixel 356,356, in tile 1,1.
  ASSERT_EQ(run({"map", gpx(), "--out", out(), "--size", "512x512", "--center", "0,0", "--zoom", "2", "--tiles",
                 server.urlTemplate().toStdString(), "--settings", settings()}),
            0)
      << stderrText;
  EXPECT_EQ(QImage(QString::fromStdString(out())).pixel(100, 100), tileColour(2, 1, 1));
  EXPECT_EQ(server.paths.size(), 4u);
  // The tiles are on disk now, beside the settings.
  EXPECT_TRUE(QDir(QString::fromStdString(temp.file("Config/TileCache"))).exists());

  // Only tile 2/2/1 is put in the folder. Pixel 400,100 is world pixel 656,356 and falls in it.
  QDir().mkpath(QString::fromStdString(temp.file("tiles/2/2")));
  QImage tile(256, 256, QImage::Format_RGB32);
  tile.fill(tileColour(2, 2, 1));
  tile.save(QString::fromStdString(temp.file("tiles/2/2/1.png")));
  ASSERT_EQ(run({"map", gpx(), "--out", out(), "--size", "512x512", "--center", "0,0", "--zoom", "2", "--tiles",
                 temp.file("tiles"), "--settings", settings()}),
            0);
  const QImage image(QString::fromStdString(out()));
  EXPECT_EQ(image.pixel(400, 100), tileColour(2, 2, 1));
  // Tile 2/1/1 is not in the folder, so its place stays background, although the server run before
  // drew a tile there.
  EXPECT_EQ(image.pixel(100, 100), CMapRenderer::backgroundColour().rgb());
}

TEST_F(MapCommandTest, WrongUsageAndUnusableTilesEndWithTheirStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // Status 1 goes with the usage text for a malformed command line, such as a size without a
  // height; status 2 is for a well-formed one whose tiles or output file cannot be used.
  const Case cases[] = {
      {{"map", gpx()}, 1, "usage: kestrava-cli"},
      {{"map", gpx(), "--out", out(), "--size", "0x10"}, 1, "usage: kestrava-cli"},
      {{"map", gpx(), "--out", out(), "--size", "800"}, 1, "usage: kestrava-cli"},
      {{"map", gpx(), "--out", out(), "--zoom", "21"}, 1, "usage: kestrava-cli"},
      {{"map", gpx(), "--out", out(), "--tiles", temp.file("none.mbtiles"), "--settings", settings()}, 2,
       "does not exist"},
      {{"map", gpx(), "--out", out(), "--tiles", "http://127.0.0.1:1/{z}/{x}.png", "--settings", settings()}, 2,
       "{z}, {x} and {y}"},
      {{"map", gpx(), "--out", temp.file("no/such/folder/map.png"), "--settings", settings()}, 2, "Cannot write"},
  };
  for (const Case& c : cases) {
    // Names the case by its last argument when a check in the loop fails.
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(run(c.args), c.status);
    EXPECT_NE(stderrText.find(c.message), std::string::npos) << stderrText;
  }
}

}  // namespace
