// Writing and reading back a settings file holding 5,000 field notes: the
// save runs every 30 seconds while the user works, so it must stay cheap.
// The save syncs the file and its folder; BM_StreamSaveWithoutSync leaves
// the syncs out to show what they cost (run with TMPDIR on the disk the
// settings live on: a tmpfs syncs for nothing).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "persist/output_file.h"
#include "persist/stream.h"

namespace {

constexpr int kNotes = 5000;

std::string benchFile() {
  return (std::filesystem::temp_directory_path() / "kestrava-stream-bench.dat").string();
}

void writeNotes(CStream& stream) {
  stream.SetWriting(true);
  stream.Put(static_cast<uint32_t>(kNotes));
  for (int i = 0; i < kNotes; ++i) {
    stream.Put(int32_t{101});
    stream.Put(u"GC" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u"1B2C");
    stream.Put(u"Found it after a long search under the old oak. Thanks for the cache!\r\nTFTC");
    stream.Put(int32_t{i % 7});
    stream.Put(51.123456 + i * 1e-5);
    stream.Put(-0.987654 - i * 1e-5);
    stream.Put(DateRecord{2024, 6, 3, 12, 14, 5, 9, 250});
  }
}

void readNotes(CStream& stream) {
  uint32_t count = 0;
  stream.Get(count);
  std::u16string code;
  std::u16string text;
  int32_t version = 0;
  int32_t type = 0;
  double latitude = 0;
  double longitude = 0;
  DateRecord time;
  for (uint32_t i = 0; i < count; ++i) {
    stream.Get(version);
    stream.Get(code);
    stream.Get(text);
    stream.Get(type);
    stream.Get(latitude);
    stream.Get(longitude);
    stream.Get(time);
    benchmark::DoNotOptimize(time);
  }
}

void BM_StreamWriteAndSave5000Notes(benchmark::State& state) {
  const std::string path = benchFile();
  for (auto _ : state) {
    CStream stream;
    writeNotes(stream);
    benchmark::DoNotOptimize(stream.Save(path));
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_StreamWriteAndSave5000Notes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The system's calls without the two syncs.
class NoSyncCalls : public FileCalls {
 public:
  int Sync(std::FILE*) override { return 0; }
  int SyncFolder(const std::string&) override { return 0; }
};

void BM_StreamSaveWithoutSync(benchmark::State& state) {
  const std::string path = benchFile();
  NoSyncCalls calls;
  for (auto _ : state) {
    CStream stream;
    writeNotes(stream);
    benchmark::DoNotOptimize(stream.Save(path, calls));
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_StreamSaveWithoutSync)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StreamLoadAndRead5000Notes(benchmark::State& state) {
  const std::string path = benchFile();
  {
    CStream stream;
    writeNotes(stream);
    stream.Save(path);
  }
  for (auto _ : state) {
    CStream stream;
    benchmark::DoNotOptimize(stream.Load(path));
    readNotes(stream);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_StreamLoadAndRead5000Notes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
