// Loads the input as a GPX file three ways and requires the same database
// from each: long texts kept in memory, long texts written to the text store
// (references resolved before comparing), and long texts skipped (everything
// but those texts). None of the loads may crash, leak or trip a sanitizer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "cachedb/cache_database.h"
#include "cachedb/geocache.h"
#include "database_description.h"
#include "loader_fuzz_folder.h"
#include "persist/text_util.h"
#include "test_support.h"

namespace {

std::string gpxPath;

enum class Mode { TextsInMemory, TextsInStore, TextsSkipped };

std::string loadAndDescribe(Mode mode) {
  CacheDatabase database;
  database.setStoreLongTexts(mode == Mode::TextsInStore);
  database.setSkipLongTexts(mode == Mode::TextsSkipped);
  const int result = database.load(gpxPath, true);
  if (mode == Mode::TextsInStore && result == CacheDatabase::LoadOk && database.count() > 0 &&
      database.textStore == nullptr) {
    std::fprintf(stderr, "the text store could not be created beside %s\n", gpxPath.c_str());
    std::abort();
  }
  return describeDatabase(database, result);
}

void requireEqual(const std::string& expected, const std::string& actual, const char* what) {
  if (expected == actual) return;
  size_t line = 1;
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
    if (expected[at] == '\n') ++line;
    ++at;
  }
  const size_t from = expected.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t start = from == std::string::npos ? 0 : from + 1;
  std::fprintf(stderr, "%s differs from texts in memory at line %zu:\n  in memory: %s\n  %s: %s\n", what, line,
               expected.substr(start, expected.find('\n', at) - start).c_str(), what,
               actual.substr(start, actual.find('\n', at) - start).c_str());
  std::abort();
}

// The database without its long texts, for comparing with a skipping load.
std::string withoutLongTexts(const std::string& description) {
  std::string out;
  size_t at = 0;
  while (at < description.size()) {
    size_t end = description.find('\n', at);
    if (end == std::string::npos) end = description.size();
    std::string_view line(description.data() + at, end - at);
    for (std::string_view name : {"shortDescription=", "longDescription=", "text="}) {
      if (line.starts_with(name)) {
        line = name;
        break;
      }
    }
    out.append(line);
    out += '\n';
    at = end + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gpxPath = makeLoaderFuzzFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeFileBytes(gpxPath, std::string(reinterpret_cast<const char*>(data), size));
  const std::string inMemory = loadAndDescribe(Mode::TextsInMemory);
  requireEqual(inMemory, loadAndDescribe(Mode::TextsInStore), "texts in the store");
  requireEqual(withoutLongTexts(inMemory), withoutLongTexts(loadAndDescribe(Mode::TextsSkipped)),
               "texts skipped");
  return 0;
}
