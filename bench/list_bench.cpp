// The cache list's load sequence after parsing (notes, travel bugs, ignored
// caches, distances, visibility, rows, sort) over 100,000 caches built in
// memory, a header-tap sort, and a large settings file written and read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "cachelist/cache_list_session.h"
#include "filters/cache_lists_filter.h"
#include "personal/my_cache_list.h"
#include "personal/my_travel_bug_list.h"
#include "personal/waypoint_list.h"
#include "platform/recording_platform.h"

namespace {

constexpr int kCacheCount = 100000;

// Copies each char into one UTF-16 unit without decoding, so the text passed in has to be plain
// ASCII.
std::u16string widen(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// Adding 0x10000 keeps the number at five hex digits for the whole range: index 0 gives GC10000
// and index 99,999 gives GC2869F. The user state calls this too, so equal indexes mean equal
// codes.
std::u16string codeOf(int index) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "GC%05X", index + 0x10000);
  return widen(buffer);
}

// Replaces the database's caches with the same 100,000 on each call. Every field follows from the
// index, so repeated runs work on equal data.
void fillDatabase(CacheDatabase& database) {
  static const char* const kTypes[] = {"Traditional Cache", "Multi-cache", "Unknown Cache", "Letterbox Hybrid"};
  static const char* const kOwners[] = {"Kestrel", "someone", "Another Owner", "kestrel junior", "Zed"};
  database.caches.clear();
  database.caches.reserve(kCacheCount);
  for (int i = 0; i < kCacheCount; ++i) {
    auto cache = std::make_unique<Geocache>();
    cache->code = codeOf(i);
    cache->cacheId = 100000 + i;
    char name[48];
    // 7919 shares no factor with 100,000, so each number comes up once, in scattered order: 0,
    // 7919, 15838 and so on. The names are therefore distinct and not already sorted. The product
    // peaks near 792 million, inside a 32-bit int; a count above about 271,000 would overflow it.
    std::snprintf(name, sizeof name, "Cache number %d in the park", (i * 7919) % kCacheCount);
    cache->name = widen(name);
    cache->owner = widen(kOwners[i % 5]);
    cache->type = widen(kTypes[i % 4]);
    cache->container = u"Regular";
    // Every tenth index is also a multiple of five, so all found caches carry the owner Kestrel.
    cache->symbol = (i % 10 == 0) ? u"Geocache Found" : u"Geocache";
    // Lays the caches on a grid of 1,000 latitudes by 100 longitudes, 0.001 degree apart: index
    // 2,500 lands at 47.5, -122.002.
    cache->latitude = 47.0 + (i % 1000) * 0.001;
    cache->longitude = -122.0 - (i / 1000) * 0.001;
    cache->difficulty = 1.0 + (i % 9) * 0.5;
    cache->terrain = 1.0 + (i % 7) * 0.5;
    CacheLog log;
    // Days stop at 28, so the date exists in every month.
    log.date = DateRecord{static_cast<uint16_t>(2000 + i % 8), static_cast<uint16_t>(1 + i % 12), 0,
                          static_cast<uint16_t>(1 + i % 28)};
    cache->logs.push_back(log);
    if (i % 50 == 0) {
      TravelBug bug;
      bug.reference = u"TB" + codeOf(i).substr(2);
      bug.name = u"Bug";
      cache->travelBugs.push_back(bug);
    }
    database.caches.push_back(std::move(cache));
  }
}

// 5,000 notes, 1,000 ignored ids, 500 own caches and 100 travel bugs.
void fillUserState(CacheListSession& session) {
  // Steps of 20 spread the notes over the whole list; the last one goes to index 99,980.
  for (int i = 0; i < 5000; ++i) session.fieldNotes().Set(codeOf(i * 20), u"Found it after a short search. TFTC!", i % 4);
  for (int i = 0; i < 1000; ++i) {
    Geocache stand;
    // Has to follow the cacheId formula in fillDatabase for the ids to match loaded caches. The
    // highest, 196,903, belongs to index 96,903.
    stand.cacheId = 100000 + i * 97;
    session.cacheListsFilter()->Ignore(stand);
  }
  for (int i = 0; i < 500; ++i) {
    Geocache* own = session.myCaches().CreateCache(u"Kestrel");
    // Same codes as the first 500 caches of the database, so each own cache has a counterpart
    // there.
    own->code = codeOf(i);
    auto waypoint = std::make_unique<Waypoint>();
    waypoint->name = u"Parking";
    own->waypoints->Append(std::move(waypoint));
  }
  for (int i = 0; i < 100; ++i) {
    MyTravelBug* bug = session.travelBugs().FindOrAdd(i + 1, u"My Bug");
    // Matches the bug that fillDatabase puts in cache i * 50. For odd i the location below names
    // cache i * 37 instead, so the stored place differs from the cache holding the bug.
    bug->reference = u"TB" + codeOf(i * 50).substr(2);
    bug->location = (i % 2 == 0) ? std::u16string(u"Inventory") : codeOf(i * 37);
  }
  session.userAlias = u"Kestrel";
  session.autoReloadLastFile = false;
  // The middle of the grid that fillDatabase lays out.
  session.centre.set(47.5, -122.05);
}

// Every session here shares this one settings path, so a save replaces what an earlier benchmark
// wrote.
CacheListSession::Options benchOptions() {
  CacheListSession::Options options;
  options.settingsPath = (std::filesystem::temp_directory_path() / "kestrava-list-bench.dat").string();
  return options;
}

void BM_LoadSequenceAfterParsing(benchmark::State& state) {
  RecordingPlatform platform;
  CacheListSession session(platform, benchOptions());
  fillUserState(session);
  for (auto _ : state) {
    state.PauseTiming();
    // Refilled for each pass so that every load starts from fresh caches. Freeing the previous
    // 100,000 also happens here, outside the timing. The user state is set up once and carries
    // over between passes.
    fillDatabase(session.database());
    state.ResumeTiming();
    session.applyLoadedFile("bench.gpx");
    benchmark::DoNotOptimize(session.rows().data());
  }
  state.counters["rows"] = static_cast<double>(session.rows().size());
}
BENCHMARK(BM_LoadSequenceAfterParsing)->Unit(benchmark::kMillisecond);

// The argument is an index into kHeaders, so the DenseRange below, which includes both ends, must
// change along with the array.
void BM_HeaderTapSort(benchmark::State& state) {
  static const char16_t* const kHeaders[] = {u"Name", u"Waypoint", u"Owner", u"Last Found", u"Dist.", u"Bearing"};
  const char16_t* header = kHeaders[state.range(0)];
  RecordingPlatform platform;
  CacheListSession session(platform, benchOptions());
  fillUserState(session);
  fillDatabase(session.database());
  session.applyLoadedFile("bench.gpx");
  for (auto _ : state) {
    session.sortByColumnHeader(header);
    benchmark::DoNotOptimize(session.rows().data());
  }
  // Narrows unit by unit, which works because the headings are ASCII.
  state.SetLabel(std::string(header, header + std::char_traits<char16_t>::length(header)));
}
BENCHMARK(BM_HeaderTapSort)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// Times refresh alone: the load is done once beforehand, and neither the centre nor the filters
// change inside the loop.
void BM_FillList(benchmark::State& state) {
  RecordingPlatform platform;
  CacheListSession session(platform, benchOptions());
  fillUserState(session);
  fillDatabase(session.database());
  session.applyLoadedFile("bench.gpx");
  for (auto _ : state) {
    session.refresh(false);
    benchmark::DoNotOptimize(session.rows().data());
  }
}
BENCHMARK(BM_FillList)->Unit(benchmark::kMillisecond);

// No caches are loaded, so the session being saved holds only the user state.
void BM_SettingsWrite(benchmark::State& state) {
  RecordingPlatform platform;
  CacheListSession session(platform, benchOptions());
  fillUserState(session);
  for (auto _ : state) benchmark::DoNotOptimize(session.saveSettings());
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(session.settingsPath()));
}
BENCHMARK(BM_SettingsWrite)->Unit(benchmark::kMillisecond);

void BM_SettingsRead(benchmark::State& state) {
  RecordingPlatform platform;
  {
    // Writes the file first, so the result does not depend on which benchmarks ran before. The
    // block ends the writer before timing starts.
    CacheListSession writer(platform, benchOptions());
    fillUserState(writer);
    writer.saveSettings();
  }
  for (auto _ : state) {
    // A new session for each pass keeps one read from building on the last; its construction and
    // destruction count in the time.
    CacheListSession session(platform, benchOptions());
    benchmark::DoNotOptimize(session.loadSettings());
  }
}
BENCHMARK(BM_SettingsRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
