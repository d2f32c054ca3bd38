// Additional waypoints of a 10,000-cache pocket query (about 20,000 in its
// generated waypoint file): what reading and joining them costs beside the
// load of the caches, in time and in memory.
//
// BM_LoadCaches is the load alone; BM_ReadWaypointFile reads the waypoint
// file; BM_JoinWaypoints joins the waypoints read to the loaded caches. The
// join's share of the load is join/load; BM_WaypointMemory reports the heap
// the caches hold (texts in memory and in the store) and what the joined
// waypoints add, as waypoints/caches.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cachedb/cache_database.h"
#include "gpx_generator.h"
#include "persist/path.h"

namespace {

constexpr uint32_t kSeed = 20240630;
constexpr int kCaches = 10000;

struct Files {
  std::string caches;
  std::string waypoints;
  bool ok = false;
};

Files generatedFiles() {
  const char* dir = std::getenv("KESTRAVA_BENCH_DIR");
  std::string path = dir != nullptr && *dir != '\0' ? dir : "/tmp/kestrava-bench";
  std::filesystem::create_directories(path + "/Kestrava/Docs");
  CPath::SetExecutablePathForTesting(path + "/Kestrava/Kestrava");
  Files files;
  const std::string stem = path + "/generated-" + std::to_string(kCaches) + "-" + std::to_string(kSeed);
  files.caches = stem + ".gpx";
  files.waypoints = stem + "-wpts.gpx";
  files.ok = ensureGpxFile(files.caches, kCaches, kSeed) > 0 &&
             ensureWaypointGpxFile(files.waypoints, kCaches, kSeed) > 0;
  return files;
}

size_t heapInUse() { return mallinfo2().uordblks; }

void BM_LoadCaches(benchmark::State& state) {
  const Files files = generatedFiles();
  for (auto _ : state) {
    CacheDatabase database;
    if (!files.ok || database.load(files.caches, true) != CacheDatabase::LoadOk) {
      state.SkipWithError("load failed");
      break;
    }
    state.PauseTiming();
    database.caches.clear();
    state.ResumeTiming();
  }
}

void BM_ReadWaypointFile(benchmark::State& state) {
  const Files files = generatedFiles();
  size_t count = 0;
  for (auto _ : state) {
    WaypointFile waypoints;
    std::u16string error;
    if (!files.ok || readAdditionalWaypoints(files.waypoints, waypoints, error) != CacheDatabase::LoadOk) {
      state.SkipWithError("read failed");
      break;
    }
    count = waypoints.waypoints.size();
  }
  state.counters["waypoints"] = static_cast<double>(count);
}

void BM_JoinWaypoints(benchmark::State& state) {
  const Files files = generatedFiles();
  CacheDatabase database;
  WaypointFile read;
  std::u16string error;
  if (!files.ok || database.load(files.caches, true) != CacheDatabase::LoadOk ||
      readAdditionalWaypoints(files.waypoints, read, error) != CacheDatabase::LoadOk) {
    state.SkipWithError("load failed");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    WaypointFile waypoints = read;
    state.ResumeTiming();
    database.setAdditionalWaypoints(std::move(waypoints));
  }
  state.counters["orphans"] = static_cast<double>(database.orphanWaypointCount());
}

// range(0): 1 keeps long texts in the store.
void BM_WaypointMemory(benchmark::State& state) {
  const Files files = generatedFiles();
  double cachesMB = 0;
  double waypointsMB = 0;
  for (auto _ : state) {
    malloc_trim(0);
    const size_t start = heapInUse();
    CacheDatabase database;
    database.setStoreLongTexts(state.range(0) != 0);
    if (!files.ok || database.load(files.caches, true) != CacheDatabase::LoadOk) {
      state.SkipWithError("load failed");
      break;
    }
    const size_t withCaches = heapInUse();
    WaypointFile waypoints;
    std::u16string error;
    readAdditionalWaypoints(files.waypoints, waypoints, error);
    database.setAdditionalWaypoints(std::move(waypoints));
    const size_t withWaypoints = heapInUse();
    cachesMB = static_cast<double>(withCaches - start) / (1024.0 * 1024.0);
    waypointsMB = static_cast<double>(withWaypoints - withCaches) / (1024.0 * 1024.0);
  }
  state.counters["caches_MB"] = cachesMB;
  state.counters["waypoints_MB"] = waypointsMB;
  state.counters["waypoints/caches"] = cachesMB > 0 ? waypointsMB / cachesMB : 0;
}

}  // namespace

BENCHMARK(BM_LoadCaches)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWaypointFile)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinWaypoints)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaypointMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
