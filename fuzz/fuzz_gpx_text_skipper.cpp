// Reads the input as a document with one reader that skips the long texts,
// and again after the text skipper dropped what it may (the bytes handed to
// it in pieces of a size the input's last byte picks), and requires: both
// reads succeed or both fail, and when they succeed the same database (every
// field of every cache, log and travel bug, the header values, the counts,
// the control bytes replaced with those the skipper dropped). Where they
// fail only the failing matters: a part that fails is read again whole.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "cachedb/cache_database.h"
#include "cachedb/gpx_input_filter.h"
#include "cachedb/gpx_text_skipper.h"
#include "database_description.h"
#include "loader_fuzz_folder.h"
#include "test_support.h"

namespace {

std::string gpxPath;

std::string readAndDescribe(const std::string& bytes, bool& ok) {
  CacheDatabase database;
  database.setSkipLongTexts(true);
  database.beginLoad(true);
  GpxMemorySource source(bytes);
  const int result = database.readDocument(source, gpxPath);
  database.endLoad(result);
  ok = result == CacheDatabase::LoadOk;
  return describeDatabase(database, result);
}

// The description with its count of control bytes replaced raised by `more`.
std::string withMoreControlBytes(const std::string& description, uint64_t more) {
  const std::string key = "controlBytesReplaced=";
  const size_t at = description.find(key);
  if (at == std::string::npos) return description;
  const size_t end = description.find('\n', at);
  const uint64_t count = std::stoull(description.substr(at + key.size(), end - at - key.size()));
  return description.substr(0, at + key.size()) + std::to_string(count + more) + description.substr(end);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gpxPath = makeLoaderFuzzFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Only a document read as UTF-8 is ever cut into parts and skipped.
  if (!GpxInputFilter::readsAsUtf8(std::string_view(bytes).substr(0, 256))) return 0;
  const size_t piece = size == 0 ? 1 : 1 + data[size - 1] % 64;
  GpxTextSkipper skipper;
  std::string skipped;
  for (size_t at = 0;; at += piece) {
    const bool final = at + piece >= size;
    skipped += skipper.pass(std::string_view(bytes).substr(std::min(at, size), piece), final);
    if (final) break;
  }
  bool wholeOk = false;
  bool skippedOk = false;
  const std::string whole = readAndDescribe(bytes, wholeOk);
  const std::string read = readAndDescribe(skipped, skippedOk);
  if (wholeOk != skippedOk) {
    std::fprintf(stderr, "the whole bytes %s, the skipped bytes %s:\n%s\n--\n%s\n", wholeOk ? "read" : "fail",
                 skippedOk ? "read" : "fail", whole.c_str(), read.c_str());
    std::abort();
  }
  if (wholeOk && withMoreControlBytes(read, skipper.controlBytesDropped()) != whole) {
    std::fprintf(stderr, "the skipped bytes read otherwise:\n%s\n--\n%s\n", whole.c_str(), read.c_str());
    std::abort();
  }
  return 0;
}
