// Cost of one cache page and of the log markup pass, for a cache with many
// long logs full of codes: the work behind each tap on a row.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "cachedb/cache_database.h"
#include "cachedb/geocache.h"
#include "pages/cache_page_generator.h"
#include "pages/log_rendering.h"

namespace {

// Twenty lines of 63 bytes, 1,260 in all, each with a smiley code and a bold pair.
std::string logText() {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "Found it after a long walk [:D] with the [b]whole[/b] family.\r\n";
  return text;
}

// The name holds characters that are markup in HTML, and every log repeats the same text, so 500
// logs bring 630,000 characters.
Geocache busyCache(int logCount) {
  Geocache cache;
  cache.code = u"GCBENCH";
  cache.name = u"Benchmark <cache> & friends";
  cache.type = u"Multi-Cache";
  cache.difficulty = 3.5;
  cache.terrain = 2.5;
  cache.longDescription = std::u16string(4000, u'x');
  cache.encodedHints = u"  Haqre gur ebpx\r\n";
  const std::string text = logText();
  for (int i = 0; i < logCount; ++i) {
    CacheLog log;
    log.finder = u"Finder";
    log.type = u"Found it";
    log.text = std::u16string(text.begin(), text.end());
    cache.addLog(log);
  }
  for (int i = 0; i < 3; ++i) cache.addTravelBug({i, u"TB", u"Travel bug"});
  return cache;
}

std::string templateBytes() {
  // The template that ships with the program, from the source tree.
  const std::string source = __FILE__;
  // Cuts at the last /bench/, so a folder of that name higher up does no harm. The compiler must
  // have been given a path containing it; otherwise the file does not open and the result is an
  // empty string.
  const std::string root = source.substr(0, source.rfind("/bench/"));
  std::ifstream in(root + "/resources/Docs/CachePageTpl.htm", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The template is read and parsed once, before the loop, so only rendering is timed.
void BM_CachePage(benchmark::State& state) {
  CacheDatabase database;
  Geocache cache = busyCache(static_cast<int>(state.range(0)));
  CachePageGenerator generator;
  generator.parseTemplate(templateBytes());
  // Does not leave the function, but the loop below then runs zero times.
  if (generator.segments().empty()) state.SkipWithError("page template not found");
  size_t bytes = 0;
  for (auto _ : state) {
    std::string page = generator.renderCachePage(database, cache);
    bytes += page.size();
    benchmark::DoNotOptimize(page);
  }
  // Counts the bytes of the finished pages, whereas BM_RenderLogMarkup counts its input, so the
  // two rates do not compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_CachePage)->Arg(5)->Arg(25)->Arg(500);

// Times the markup pass by itself on the text of a single log.
void BM_RenderLogMarkup(benchmark::State& state) {
  const std::string text = logText();
  for (auto _ : state) benchmark::DoNotOptimize(renderLogMarkup(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RenderLogMarkup);

}  // namespace

BENCHMARK_MAIN();
