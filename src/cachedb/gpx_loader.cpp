#include "cachedb/gpx_loader.h"

#include <expat.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "cachedb/cache_database.h"
#include "cachedb/gpx_reader.h"
#include "cachedb/gpx_input_filter.h"
#include "persist/base_exception.h"
#include "persist/text_util.h"

namespace {

void logLoadRecord(const std::string& what) {
  CBaseException record;
  record.source = u"CacheDatabase::load()";
  record.message = fromUtf8(what);
  record.Log();
}

std::u16string parserError(long line, const char* what) {
  char message[512];
  std::snprintf(message, sizeof message, "XML parser error at %ld: %s\n", line, what);
  return fromUtf8(message);
}

}  // namespace

int CacheDatabase::load(const std::string& path, bool textStoreEnabled) {
  textStoreEnabled_ = textStoreEnabled;
  gpxTime = DateRecord{};
  clearAdditionalWaypoints();
  caches.clear();

  std::FILE* file = std::fopen(path.c_str(), "rb");
  // A folder opens here but reads nothing; it is no file to load, not a
  // malformed one.
  struct stat status {};
  if (file != nullptr && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(file);
    file = nullptr;
  }
  if (file == nullptr) {
    lastError_ = u"Cannot open " + fromUtf8(path) + u" for reading\n";
    return LoadOpenFailed;
  }
  GpxReadOutput output;
  GpxReader::Options options;
  options.skipLongTexts = skipLongTexts();
  options.storeLongTexts = storeLongTexts() && !skipLongTexts();
  GpxReader reader(options, output, this);
  if (!reader.valid()) {
    lastError_ = u"Cannot create XML Parser\n";
    std::fclose(file);
    return LoadOpenFailed;
  }
  const uint64_t bytesTotal = S_ISREG(status.st_mode) ? static_cast<uint64_t>(status.st_size) : 0;

  int result = LoadOk;
  GpxInputFilter filter;
  try {
    std::vector<char> chunk(kGpxChunkSize);
    uint64_t bytesRead = 0;
    for (bool done = false; !done;) {
      size_t read = std::fread(chunk.data(), 1, chunk.size(), file);
      bytesRead += read;
      done = read == 0 || std::feof(file) != 0 || std::ferror(file) != 0;
      std::string_view bytes = filter.filter(chunk.data(), read, done);
      if (!reader.parse(bytes.data(), bytes.size(), done)) {
        lastError_ = parserError(reader.errorLine(), reader.errorString());
        result = LoadParseFailed;
        break;
      }
      if (loadObserver_ != nullptr && !loadObserver_->loadProgress(bytesRead, bytesTotal, output.caches.size())) {
        result = LoadCancelled;
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    // The input could not be buffered: the load ends where the parser was.
    output.outOfMemory = true;
    lastError_ = parserError(reader.errorLine(), XML_ErrorString(XML_ERROR_ABORTED));
    result = LoadParseFailed;
  }
  std::fclose(file);
  if (output.outOfMemory) logLoadRecord("Out of memory while loading");
  const size_t numbersRefused = output.numbersRefused;
  if (numbersRefused > 0) {
    logLoadRecord("Ignored " + std::to_string(numbersRefused) +
                  " numbers that were not finite or out of range in " + path);
  }
  if (filter.controlBytesReplaced() > 0) {
    logLoadRecord("Replaced " + std::to_string(filter.controlBytesReplaced()) +
                  " control characters with U+FFFD in " + path);
  }

  if (result == LoadCancelled) {
    countries.clear();
    states.clear();
    lastError_.clear();
    return result;
  }
  reader.finish();
  caches = std::move(output.caches);
  if (output.gpxVersionRead) gpxVersion = output.gpxVersion;
  if (output.gpxCreatorRead) gpxCreator = std::move(output.gpxCreator);
  if (output.gpxTimeRead) gpxTime = output.gpxTime;

  if (result == LoadOk && textStoreEnabled_) {
    countries.clear();
    states.clear();
    for (const auto& cache : caches) {
      if (std::find(countries.begin(), countries.end(), cache->country) == countries.end()) {
        countries.push_back(cache->country);
      }
      if (std::find(states.begin(), states.end(), cache->state) == states.end()) {
        states.push_back(cache->state);
      }
    }
  }
  return result;
}
