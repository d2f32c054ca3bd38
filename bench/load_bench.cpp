// GPX load speed and memory. BM_BareExpatParse is expat alone over the same
// generated file with empty handlers, the floor the loader is measured
// against; BM_Load is CacheDatabase::load with texts in memory and in the
// text store; BM_LoadPeakMemory reports the peak resident memory of a load.
// Files are generated once into $KESTRAVA_BENCH_DIR (default
// /tmp/kestrava-bench) and reused.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cachedb/cache_database.h"
#include "gpx_generator.h"
#include "persist/path.h"

namespace {

constexpr uint32_t kSeed = 20240630;

std::string benchDir() {
  const char* dir = std::getenv("KESTRAVA_BENCH_DIR");
  std::string path = dir != nullptr && *dir != '\0' ? dir : "/tmp/kestrava-bench";
  std::filesystem::create_directories(path + "/Kestrava/Docs");
  // The program folder takes the log; each load's text store is a nameless
  // file in the temporary folder.
  CPath::SetExecutablePathForTesting(path + "/Kestrava/Kestrava");
  return path;
}

struct GeneratedFile {
  std::string path;
  long long bytes = 0;
};

GeneratedFile generatedFile(int caches, bool distinctRegions = false) {
  GeneratedFile file;
  file.path = benchDir() + "/generated-" + std::to_string(caches) + "-" + std::to_string(kSeed) +
              (distinctRegions ? "-regions" : "") + ".gpx";
  file.bytes = distinctRegions ? ensureGpxFileWithDistinctRegions(file.path, caches, kSeed)
                               : ensureGpxFile(file.path, caches, kSeed);
  return file;
}

// VmHWM or VmRSS of this process in kB.
long statusKilobytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  std::string prefix = std::string(key) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  }
  return -1;
}

// Restarts the peak resident size from the current one (Linux 4.0 and later).
void resetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

void XMLCALL emptyStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL emptyEnd(void*, const XML_Char*) {}
void XMLCALL emptyCharacterData(void*, const XML_Char*, int) {}

void BM_BareExpatParse(benchmark::State& state) {
  GeneratedFile file = generatedFile(static_cast<int>(state.range(0)));
  if (file.bytes < 0) {
    state.SkipWithError("cannot generate the GPX file");
    return;
  }
  std::vector<char> chunk(16382);
  for (auto _ : state) {
    std::FILE* in = std::fopen(file.path.c_str(), "rb");
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, emptyStart, emptyEnd);
    XML_SetCharacterDataHandler(parser, emptyCharacterData);
    bool done = false;
    while (!done) {
      size_t read = std::fread(chunk.data(), 1, chunk.size(), in);
      done = read == 0 || std::feof(in) != 0;
      if (XML_Parse(parser, chunk.data(), static_cast<int>(read), done) == XML_STATUS_ERROR) {
        state.SkipWithError("parse error");
        break;
      }
    }
    XML_ParserFree(parser);
    std::fclose(in);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.bytes);
  state.counters["caches/s"] =
      benchmark::Counter(static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

// range(0): caches in the file; range(1): 1 keeps long texts in the store.
void BM_Load(benchmark::State& state) {
  GeneratedFile file = generatedFile(static_cast<int>(state.range(0)));
  if (file.bytes < 0) {
    state.SkipWithError("cannot generate the GPX file");
    return;
  }
  for (auto _ : state) {
    // A fresh database each time, so the store does not grow across runs.
    CacheDatabase database;
    database.setStoreLongTexts(state.range(1) != 0);
    if (database.load(file.path, true) != CacheDatabase::LoadOk) {
      state.SkipWithError("load failed");
      break;
    }
    if (database.count() != static_cast<size_t>(state.range(0))) {
      state.SkipWithError("wrong cache count");
      break;
    }
    // Freeing the caches is not part of loading.
    state.PauseTiming();
    database.caches.clear();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.bytes);
  state.counters["caches/s"] =
      benchmark::Counter(static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["file_MB"] = static_cast<double>(file.bytes) / 1e6;
}

// range(0): caches; range(1): 1 gives every cache a country and a state of
// its own, 0 spreads them over six. The two must take about the same time:
// the lists of distinct names cost one look-up per cache.
void BM_LoadDistinctRegions(benchmark::State& state) {
  GeneratedFile file = generatedFile(static_cast<int>(state.range(0)), state.range(1) != 0);
  if (file.bytes < 0) {
    state.SkipWithError("cannot generate the GPX file");
    return;
  }
  for (auto _ : state) {
    CacheDatabase database;
    database.setSkipLongTexts(true);
    if (database.load(file.path, true) != CacheDatabase::LoadOk) {
      state.SkipWithError("load failed");
      break;
    }
    if (database.countries.size() != (state.range(1) != 0 ? static_cast<size_t>(state.range(0)) : 6u)) {
      state.SkipWithError("wrong country count");
      break;
    }
    state.PauseTiming();
    database.caches.clear();
    state.ResumeTiming();
  }
  state.counters["caches/s"] =
      benchmark::Counter(static_cast<double>(state.range(0)) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

// One load; peak_MB is the process's peak resident memory during it, with
// the memory in use before the load counted in; after_MB what stays resident
// once the load is done and the database still holds the caches.
void BM_LoadPeakMemory(benchmark::State& state) {
  GeneratedFile file = generatedFile(static_cast<int>(state.range(0)));
  if (file.bytes < 0) {
    state.SkipWithError("cannot generate the GPX file");
    return;
  }
  long before = 0;
  long peak = 0;
  long after = 0;
  for (auto _ : state) {
    CacheDatabase database;
    database.setStoreLongTexts(state.range(1) != 0);
    resetPeakMemory();
    before = statusKilobytes("VmRSS");
    if (database.load(file.path, true) != CacheDatabase::LoadOk) {
      state.SkipWithError("load failed");
      break;
    }
    peak = statusKilobytes("VmHWM");
    after = statusKilobytes("VmRSS");
  }
  state.counters["before_MB"] = static_cast<double>(before) / 1024.0;
  state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
  state.counters["after_MB"] = static_cast<double>(after) / 1024.0;
  state.counters["file_MB"] = static_cast<double>(file.bytes) / (1024.0 * 1024.0);
  state.counters["peak/file"] = static_cast<double>(peak) * 1024.0 / static_cast<double>(file.bytes);
}

}  // namespace

// A load runs on the caller's thread alone; the CPU column counts the whole
// process and is the one to compare on a machine shared with other work.
BENCHMARK(BM_BareExpatParse)->Arg(10000)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDistinctRegions)
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPeakMemory)
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
