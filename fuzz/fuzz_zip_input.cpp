// Reads the input as a file that starts like a ZIP archive, through the
// loader's own entry point, as the program reads a pocket query's archive.
// An archive is taken whole or refused whole: after a refusal the database
// holds nothing and the message ends in a line feed; after a load every
// waypoint sits once in its cache's group or among the orphans. Nothing may
// crash, leak, hang or trip a sanitizer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cachedb/cache_database.h"
#include "cachedb/zip_input.h"
#include "test_support.h"

namespace {

// Made once for the whole run; the process's end takes them back.
ProgramFolder* programFolder = nullptr;
std::string archivePath;

void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  programFolder = new ProgramFolder();
  archivePath = programFolder->file("/input.zip");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeFileBytes(archivePath, std::string(reinterpret_cast<const char*>(data), size));
  CacheDatabase database;
  const int result = database.load(archivePath, true);
  if (!isZipArchive(archivePath)) return 0;
  if (result != CacheDatabase::LoadOk) {
    if (!database.caches.empty() || !database.additionalWaypoints().empty()) fail("a refused archive left records");
    const std::u16string& error = database.lastError();
    if (error.empty() || error.back() != u'\n') fail("a refusal without its message");
    return 0;
  }
  size_t grouped = database.orphanWaypointCount();
  for (const auto& cache : database.caches) grouped += database.additionalWaypointsOf(*cache).size();
  if (grouped != database.additionalWaypoints().size()) fail("a waypoint lost or counted twice");
  return 0;
}
