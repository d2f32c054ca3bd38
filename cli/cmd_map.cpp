// kestrava-cli map: the caches the list shows, drawn on the map into a PNG,
// over tiles of a tile server, an MBTiles file or a folder, or over the
// plain background.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "map/map_markers.h"
#include "map/map_options.h"
#include "map/qt_map_renderer.h"
#include "map/qt_online_tile_source.h"
#include "map/qt_tile_source.h"
#include "session.h"

namespace {

constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 768;
// An RGB32 picture takes four bytes a pixel, so the largest size accepted, 8192x8192, needs 256
// MiB.
constexpr int kMaxSide = 8192;
// The longest the tool waits for a tile server: every tile, all told.
constexpr int kTileWaitMs = 60000;
constexpr int kFitMargin = 24;
constexpr int kFitMaxZoom = 16;

// True only when the whole text is one number: "12a" stops at the "a" and fails, as do an empty
// text, a leading "+" or space, and a number too large for int. A minus sign is accepted, so
// callers check the range themselves. After a failure value may already hold a partial result such
// as the 12.
bool parseInt(const std::string& text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// "WxH", each side 1 to 8192.
bool parseSize(const std::string& text, int& width, int& height) {
  // Splitting at the first "x" leaves any further one to the height: "800x600x2" gives "600x2",
  // which parseInt rejects.
  const size_t x = text.find('x');
  return x != std::string::npos && parseInt(text.substr(0, x), width) && parseInt(text.substr(x + 1), height) &&
         width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide;
}

}  // namespace

int runMap(const CliArgs& args) {
  SessionArgs options;
  if (!parseSessionArgs(args, {"--out", "--size", "--zoom", "--tiles"}, true, options) ||
      options.positional.size() != 1 || !options.values.count("--out"))
    return usageError();
  int width = kDefaultWidth;
  int height = kDefaultHeight;
  if (options.values.count("--size") && !parseSize(options.values["--size"], width, height)) return usageError();
  std::optional<int> zoom;
  if (options.values.count("--zoom")) {
    int z = 0;
    if (!parseInt(options.values["--zoom"], z) || z < map::kMinZoom || z > map::kMaxZoom) return usageError();
    zoom = z;
  }

  // Fonts and images need a Gui application; no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // QGuiApplication keeps a reference to argc and the argv pointer, so these locals must be
  // declared before it and outlive it. The name is an array of its own because argv wants writable
  // characters.
  int qtArgc = 1;
  char name[] = "kestrava-cli";
  char* qtArgv[] = {name, nullptr};
  QGuiApplication application(qtArgc, qtArgv);

  CliSession session(options, CliSession::Texts::ListedFieldsOnly);
  if (const int status = session.loadSettings()) return status;
  // Stays null without --tiles, and each later use allows for that. It is declared before the
  // renderer, which gets only a plain pointer, so it is destroyed after it. A tile option that
  // cannot be used ends the run here, before the GPX file is loaded.
  std::unique_ptr<CTileSource> source;
  if (options.values.count("--tiles")) {
    QString error;
    source = makeTileSource(optionsForTiles(options.values["--tiles"]),
                            QString::fromStdString(map::tileCacheFolderBeside(session.list().settingsPath())), &error);
    if (!source) {
      std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
      return 2;
    }
  }
  if (session.loadGpx(options.positional[0]) != CacheDatabase::LoadOk) return 2;

  CacheListSession& list = session.list();
  map::MapMarkers markers;
  map::fillMarkers(list, markers);
  map::Viewport viewport = map::fitting(markers.index.points(), width, height, kFitMargin, kFitMaxZoom);
  viewport.width = width;
  viewport.height = height;
  // --center and --zoom each replace one part of the fitted view: --zoom 12 alone keeps the fitted
  // centre, --center alone the fitted zoom. The longitude needs no test, since parseSessionArgs
  // sets both coordinates together.
  if (options.centerLatitude) viewport.centre = map::toWorld(*options.centerLatitude, *options.centerLongitude);
  if (zoom) viewport.zoom = *zoom;

  MapScene scene;
  // The scene points into markers, which must therefore live until the last render.
  scene.markers = &markers.index;
  scene.looks = &markers.looks;
  scene.centre = MapPosition{list.centre.latitude, list.centre.longitude};
  scene.ringMetres = map::distanceRingMetres(list);
  // A divisor of zero or less falls back to 1000 metres, one kilometre.
  scene.unitMetres = list.centre.unitDivisor() > 0 ? list.centre.unitDivisor() : 1000;

  CMapRenderer renderer;
  renderer.setSource(source.get());
  QImage image(width, height, QImage::Format_RGB32);
  {
    // The first frame asks for the tiles; a tile server's arrive meanwhile.
    QPainter painter(&image);
    renderer.render(painter, viewport, scene);
  }
  if (source && source->busy()) {
    // Timers and other Qt events are delivered only while an event loop runs, and nothing else
    // here runs one. The poll looks every 20 ms and quits when the source is idle or the time is
    // up, so a slow server delays the picture but cannot hold it back.
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (!source->busy() || waited.elapsed() > kTileWaitMs) loop.quit();
    });
    poll.start(20);
    loop.exec();
  }
  // Draws the same view again over the first frame, now with the tiles that have come, even when
  // the wait ran out. Without a source the first frame is already the final one.
  if (source) {
    QPainter painter(&image);
    renderer.render(painter, viewport, scene);
  }
  // A tile error is only reported: the picture is still saved and the status stays 0 if that
  // works.
  if (source && !source->lastError().isEmpty())
    std::fprintf(stderr, "%s\n", source->lastError().toLocal8Bit().constData());
  const QString out = QString::fromStdString(options.values["--out"]);
  // The format is given outright, so the file holds a PNG whatever its name ends in.
  if (!image.save(out, "PNG")) {
    std::fprintf(stderr, "Cannot write %s.\n", options.values["--out"].c_str());
    return 2;
  }
  return 0;
}
