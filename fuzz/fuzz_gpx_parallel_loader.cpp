// Loads the input as a GPX file with one reader, again cut into two to four
// parts read side by side or five to seven parts taken by two readers (the
// cut forced on however few bytes), and again
// as bytes that arrive (an archive's entry) cut before every `wpt`, in each
// memory mode, and requires the same database: every field of every
// cache, log and travel bug, the header values, the counts the load logged,
// the file's statistics, and the result with its error message. The
// one-thread read is the reference the parallel read must equal.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "cachedb/cache_database.h"
#include "database_description.h"
#include "loader_fuzz_folder.h"
#include "test_support.h"

namespace {

std::string gpxPath;

enum class Mode { TextsInMemory, TextsInStore, TextsSkipped };

std::string loadAndDescribe(Mode mode, size_t parts, size_t readers = 0) {
  CacheDatabase database;
  database.setStoreLongTexts(mode == Mode::TextsInStore);
  database.setSkipLongTexts(mode == Mode::TextsSkipped);
  database.setParallelLoad(0, parts, readers);
  const int result = database.load(gpxPath, true);
  return describeDatabase(database, result);
}

// The same bytes as a document that arrives (an archive's entry): read by one
// reader (readers 1), or cut before every `wpt` and read by `readers`
// readers. Unlike a file, the bytes are a document whatever they start with.
std::string streamAndDescribe(Mode mode, size_t readers, const std::string& bytes) {
  CacheDatabase database;
  database.setStoreLongTexts(mode == Mode::TextsInStore);
  database.setSkipLongTexts(mode == Mode::TextsSkipped);
  database.setParallelLoad(0, readers);
  database.beginLoad(true);
  int result = 0;
  if (readers == 1) {
    GpxMemorySource source(bytes);
    result = database.readDocument(source, gpxPath);
  } else {
    result = database.readDocumentInParts([&] { return std::make_unique<GpxMemorySource>(bytes); }, gpxPath);
  }
  database.endLoad(result);
  return describeDatabase(database, result);
}

void requireEqual(const std::string& expected, const std::string& actual, size_t parts) {
  if (expected == actual) return;
  size_t line = 1;
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
    if (expected[at] == '\n') ++line;
    ++at;
  }
  const size_t from = expected.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t start = from == std::string::npos ? 0 : from + 1;
  std::fprintf(stderr, "%zu parts differ from one reader at line %zu:\n  one reader: %s\n  %zu parts: %s\n", parts,
               line, expected.substr(start, expected.find('\n', at) - start).c_str(), parts,
               actual.substr(start, actual.find('\n', at) - start).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gpxPath = makeLoaderFuzzFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  writeFileBytes(gpxPath, bytes);
  // Two to four parts, one reader each, or five to seven taken by two readers.
  const size_t parts = 2 + size % 3 + (size % 2 != 0 ? 3 : 0);
  const size_t readers = size % 2 != 0 ? 2 : 0;
  for (Mode mode : {Mode::TextsInMemory, Mode::TextsInStore, Mode::TextsSkipped}) {
    requireEqual(loadAndDescribe(mode, 1), loadAndDescribe(mode, parts, readers), parts);
    requireEqual(streamAndDescribe(mode, 1, bytes), streamAndDescribe(mode, parts, bytes), parts);
  }
  return 0;
}
