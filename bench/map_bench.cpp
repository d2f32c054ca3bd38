// The map's frames over 100,000 shown caches: a pan and a zoom, each frame
// drawn whole (tiles, clusters and markers, centre, ring and scale bar) into
// a 1280 x 800 image, as the window's map view draws it, at zooms from the
// whole world to a street. The caches come from the generated 100,000-cache
// file (six regions of one degree square, the densest case a map meets), and
// the counters give the map's memory beside the memory of the loaded caches.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "cachelist/cache_list_session.h"
#include "gpx_generator.h"
#include "map/map_markers.h"
#include "map/qt_map_renderer.h"
#include "map/qt_tile_source.h"
#include "persist/path.h"
#include "platform/recording_platform.h"

namespace {

constexpr int kCaches = 100000;
constexpr uint32_t kSeed = 20240630;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

long residentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

// Tiles at hand in memory, as a source gives them once fetched or read.
class MemoryTileSource : public CTileSource {
 public:
  MemoryTileSource() : tile_(256, 256, QImage::Format_RGB32) { tile_.fill(qRgb(200, 220, 190)); }
  QImage tile(const map::TileId&) override { return tile_; }

 private:
  QImage tile_;
};

struct Scene {
  Scene() {
    const char* dir = std::getenv("KESTRAVA_BENCH_DIR");
    const std::string folder = dir && *dir ? dir : "/tmp/kestrava-bench";
    std::filesystem::create_directories(folder + "/Kestrava/Docs");
    CPath::SetExecutablePathForTesting(folder + "/Kestrava/Kestrava");
    const std::string path = folder + "/generated-" + std::to_string(kCaches) + "-" + std::to_string(kSeed) + ".gpx";
    ensureGpxFile(path, kCaches, kSeed);
    CacheListSession::Options options;
    options.writeProgramFiles = false;
    options.settingsPath = folder + "/map-bench-settings.dat";
    list = std::make_unique<CacheListSession>(platform, options);
    list->centre.set(46.05, 14.5);
    const long before = residentKilobytes();
    list->loadGpx(path);
    cachesKilobytes = residentKilobytes() - before;
    const long beforeMarkers = residentKilobytes();
    map::fillMarkers(*list, markers);
    markersResidentKilobytes = residentKilobytes() - beforeMarkers;
    scene.markers = &markers.index;
    scene.looks = &markers.looks;
    scene.centre = MapPosition{46.05, 14.5};
    scene.ringMetres = 20000;
    scene.selected = 17;
    renderer.setSource(&tiles);
  }

  RecordingPlatform platform;
  std::unique_ptr<CacheListSession> list;
  map::MapMarkers markers;
  MapScene scene;
  MemoryTileSource tiles;
  CMapRenderer renderer;
  long cachesKilobytes = 0;
  long markersResidentKilobytes = 0;
};

Scene& scene() {
  static Scene instance;
  return instance;
}

void setCounters(benchmark::State& state, Scene& s, size_t items) {
  const double mapKilobytes = static_cast<double>(s.markers.memoryBytes()) / 1024.0;
  state.counters["caches"] = static_cast<double>(s.markers.index.size());
  state.counters["items_drawn"] = static_cast<double>(items);
  state.counters["map_KB"] = mapKilobytes;
  state.counters["caches_KB"] = static_cast<double>(s.cachesKilobytes);
  state.counters["map/caches_%"] = 100.0 * mapKilobytes / static_cast<double>(s.cachesKilobytes);
}

// Pans 7 pixels right and 3 down each frame at the zoom given.
void BM_MapPanFrame(benchmark::State& state) {
  Scene& s = scene();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  map::Viewport view;
  view.width = kWidth;
  view.height = kHeight;
  view.zoom = static_cast<int>(state.range(0));
  view.centre = map::toWorld(46.05, 14.5);
  for (auto _ : state) {
    view.panBy(7, 3);
    QPainter painter(&image);
    s.renderer.render(painter, view, s.scene);
    painter.end();
    benchmark::DoNotOptimize(image.bits());
  }
  setCounters(state, s, s.renderer.items().size());
}
BENCHMARK(BM_MapPanFrame)->Arg(2)->Arg(8)->Arg(11)->Arg(14)->Arg(17)->Unit(benchmark::kMillisecond);

// Zooms in and out a level at a time between zoom 3 and 16, round a point
// off the centre, as the wheel does.
void BM_MapZoomFrame(benchmark::State& state) {
  Scene& s = scene();
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  map::Viewport view;
  view.width = kWidth;
  view.height = kHeight;
  view.zoom = 3;
  view.centre = map::toWorld(46.05, 14.5);
  int step = 1;
  size_t most = 0;
  for (auto _ : state) {
    if (view.zoom + step > 16 || view.zoom + step < 3) step = -step;
    view.zoomAround(step, kWidth / 2.0 + 40, kHeight / 2.0 - 30);
    QPainter painter(&image);
    s.renderer.render(painter, view, s.scene);
    painter.end();
    most = std::max(most, s.renderer.items().size());
    benchmark::DoNotOptimize(image.bits());
  }
  setCounters(state, s, most);
}
BENCHMARK(BM_MapZoomFrame)->Unit(benchmark::kMillisecond);

// The markers of every row, as after a load or a filter change.
void BM_MapFillMarkers(benchmark::State& state) {
  Scene& s = scene();
  map::MapMarkers markers;
  for (auto _ : state) {
    map::fillMarkers(*s.list, markers);
    benchmark::DoNotOptimize(markers.index.size());
  }
  state.counters["markers_resident_KB"] = static_cast<double>(s.markersResidentKilobytes);
}
BENCHMARK(BM_MapFillMarkers)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
