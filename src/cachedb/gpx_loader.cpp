#include "cachedb/gpx_loader.h"

#include <expat.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>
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
  int openError = errno;
  // A folder opens here but reads nothing; it is no file to load, not a
  // malformed one.
  struct stat status {};
  if (file != nullptr && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(file);
    file = nullptr;
    openError = EISDIR;
  }
  if (file == nullptr) {
    // Why, in words a user can act on: a folder, a missing file, no
    // permission, a loop of links.
    const std::string reason = openError == EISDIR ? "it is a folder" : std::strerror(openError);
    lastError_ = u"Cannot open " + fromUtf8(path) + u" for reading: " + fromUtf8(reason) + u"\n";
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
  std::string head;  // the file's first bytes, to say what a file that is no XML is
  try {
    std::vector<char> chunk(kGpxChunkSize);
    uint64_t bytesRead = 0;
    for (bool done = false; !done;) {
      size_t read = std::fread(chunk.data(), 1, chunk.size(), file);
      if (bytesRead == 0) head.assign(chunk.data(), std::min<size_t>(read, 16));
      bytesRead += read;
      done = read == 0 || std::feof(file) != 0 || std::ferror(file) != 0;
      std::string_view bytes = filter.filter(chunk.data(), read, done);
      if (!reader.parse(bytes.data(), bytes.size(), done)) {
        lastError_ = parserError(reader.errorLine(), reader.errorString());
        if (std::string_view what = describeNonXmlFile(head); !what.empty()) {
          lastError_ = fromUtf8(path) + u" is " + fromUtf8(what) + u", not a GPX file (" +
                       lastError_.substr(0, lastError_.size() - 1) + u")\n";
        }
        result = LoadParseFailed;
        break;
      }
      // Texts that cannot be written would come back blank: no load at all.
      if (textStoreError_ != 0) {
        result = LoadOpenFailed;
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
  if (filter.paddingBytesDropped() > 0) {
    logLoadRecord("Ignored " + std::to_string(filter.paddingBytesDropped()) + " NUL bytes of padding at the end of " +
                  path);
  }
  if (filter.controlBytesReplaced() > 0) {
    logLoadRecord("Replaced " + std::to_string(filter.controlBytesReplaced()) +
                  " control characters with U+FFFD in " + path);
  }

  if (result == LoadOk && !flushTextStore()) result = LoadOpenFailed;
  if (result == LoadCancelled || result == LoadOpenFailed) {
    countries.clear();
    states.clear();
    lastError_.clear();
    if (result == LoadOpenFailed) {
      lastError_ = textStoreFailureText() + u"; " + fromUtf8(path) + u" is not loaded.\n";
    }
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
    // One look-up per cache, however many distinct names a file has.
    std::unordered_set<std::u16string_view> seenCountries;
    std::unordered_set<std::u16string_view> seenStates;
    for (const auto& cache : caches) {
      if (seenCountries.insert(cache->country).second) countries.push_back(cache->country);
      if (seenStates.insert(cache->state).second) states.push_back(cache->state);
    }
  }
  return result;
}
