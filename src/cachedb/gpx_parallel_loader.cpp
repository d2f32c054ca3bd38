// The parallel read of a large GPX file (CacheDatabase::readInParts): the
// file is cut before `wpt` start tags in the root's content (gpx_split.h);
// the first part is read by the calling thread as the one-thread read reads
// the file, up to the first cut and then a closing `</gpx>`; each later part
// by a reader on a thread of its own, framed by a `gpx` start tag with the
// root's namespace declarations and (all but the last) a closing `</gpx>`.
//
// Why that reads what the one-thread read reads: a part's frame or closing
// tag can end no comment, CDATA section, processing instruction, tag or
// reference, and `</gpx>` matches only an open `gpx`, so a part parses
// without error only when its bytes, entered in the root's content with no
// other element open, leave it there. Then the one-thread parser stands at
// each cut in the root's content too, its reader with no record open and
// nothing gathered, and meets the same events as the part's reader: each
// part builds the caches the one-thread read builds from its bytes. Any
// failure of any part (an error, a cut that was not in the root's content,
// memory, the text store) discards the parts and the one-thread read runs,
// so its result and its error are the one-thread read's by construction.
//
// Texts to be stored: each part writes its texts into a region of the
// store of its own, from an offset no earlier part can reach (a byte of the
// file becomes at most three bytes of text: a control byte or a broken
// UTF-8 sequence becomes U+FFFD). The regions lie in file order; the gaps
// between them are never written and take no space on the disk.
#include <sched.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "cachedb/cache_database.h"
#include "cachedb/gpx_input_filter.h"
#include "cachedb/gpx_loader.h"
#include "cachedb/gpx_reader.h"
#include "cachedb/gpx_split.h"

namespace {

constexpr std::string_view kClosingTag = "</gpx>";
// The most bytes of text one byte of the file can become.
constexpr int64_t kMostTextPerByte = 3;

struct Part {
  uint64_t begin = 0;
  uint64_t end = 0;  // the last part reads to the end of the file
  bool first = false;
  bool last = false;
  GpxReadOutput output;
  std::optional<TextStoreRegion> region;
  size_t controlBytesReplaced = 0;
  size_t paddingBytesDropped = 0;
  // Read by the calling thread for progress while the part is read.
  std::atomic<uint64_t> bytesRead{0};
  std::atomic<size_t> caches{0};
  std::atomic<bool> done{false};
  bool ok = false;
};

int64_t readAt(int descriptor, char* buffer, size_t size, uint64_t offset) {
  size_t got = 0;
  while (got < size) {
    const ssize_t read = pread(descriptor, buffer + got, size - got, static_cast<off_t>(offset + got));
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) return -1;
    if (read == 0) break;
    got += static_cast<size_t>(read);
  }
  return static_cast<int64_t>(got);
}

// Reads one part; false when it failed or `stop` was set. `progress`,
// when given, is called after each chunk and returns false to stop.
template <typename Progress>
bool readPart(Part& part, int descriptor, const std::string& frame, GpxReader::Options options,
              const std::atomic<bool>& stop, Progress progress) {
  options.framed = !part.first;
  GpxReader reader(options, part.output, nullptr, part.region ? &*part.region : nullptr);
  if (!reader.valid()) return false;
  GpxInputFilter filter;
  auto feed = [&](const char* data, size_t size, bool final) {
    const std::string_view bytes = filter.filter(data, size, final);
    return reader.parse(bytes.data(), bytes.size(), final) && !part.output.outOfMemory;
  };
  if (!part.first && !feed(frame.data(), frame.size(), false)) return false;
  std::vector<char> chunk(kGpxChunkSize);
  for (uint64_t at = part.begin;;) {
    if (stop.load(std::memory_order_relaxed)) return false;
    const size_t wanted =
        part.last ? chunk.size() : static_cast<size_t>(std::min<uint64_t>(chunk.size(), part.end - at));
    const int64_t got = readAt(descriptor, chunk.data(), wanted, at);
    if (got < 0) return false;
    at += static_cast<uint64_t>(got);
    // A short read ends the last part; any other part ends at its cut (a
    // file shorter than it was scanned fails here).
    const bool finalChunk = static_cast<size_t>(got) < wanted;
    if (!part.last && finalChunk) return false;
    if (!feed(chunk.data(), static_cast<size_t>(got), part.last && finalChunk)) return false;
    part.bytesRead.store(at - part.begin, std::memory_order_relaxed);
    part.caches.store(part.output.caches.size(), std::memory_order_relaxed);
    if (!progress()) return false;
    if (part.last ? finalChunk : at == part.end) break;
  }
  if (!part.last && !feed(kClosingTag.data(), kClosingTag.size(), true)) return false;
  if (part.region && !part.region->flush()) return false;
  reader.finish();
  part.controlBytesReplaced = filter.controlBytesReplaced();
  part.paddingBytesDropped = filter.paddingBytesDropped();
  return true;
}

template <typename Progress>
void readPartSafely(Part& part, int descriptor, const std::string& frame, const GpxReader::Options& options,
                    const std::atomic<bool>& stop, Progress progress) {
  try {
    part.ok = readPart(part, descriptor, frame, options, stop, progress);
  } catch (const std::bad_alloc&) {
    part.ok = false;
  }
  part.done.store(true, std::memory_order_release);
}

// The processors this process may run on (taskset narrows them).
size_t processorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<size_t>(std::max(1, CPU_COUNT(&set)));
  return std::max<size_t>(1, std::thread::hardware_concurrency());
}

}  // namespace

int CacheDatabase::readInParts(int descriptor, uint64_t size, const std::string& name) {
  if (size < parallelMinimumBytes_) return kReadInOnePiece;
  const size_t wantedParts = parallelParts_ != 0 ? parallelParts_ : processorCount();
  if (wantedParts < 2) return kReadInOnePiece;
  const GpxSplit split = splitGpxFile(descriptor, size, wantedParts);
  if (split.cuts.empty()) return kReadInOnePiece;

  GpxReader::Options options;
  options.skipLongTexts = skipLongTexts();
  options.storeLongTexts = storeLongTexts() && !skipLongTexts();
  // The store opens as the one-thread read opens it at its first `wpt`.
  const bool storeWasOpen = textStore != nullptr;
  if (options.storeLongTexts) openTextStore();
  const int64_t storeSize = textStoreSize;
  auto restoreStore = [&] {
    if (textStore == nullptr) return;
    if (!storeWasOpen) {
      std::fclose(textStore);
      textStore = nullptr;
      textStoreSize = 0;
      return;
    }
    if (ftruncate(fileno(textStore), static_cast<off_t>(storeSize)) != 0) {
      // What the parts wrote stays past the store's end, never read.
    }
    textStoreSize = storeSize;
    textStoreAtEnd = false;
  };
  const bool regions = options.storeLongTexts && textStore != nullptr;
  if (regions && !flushTextStore()) {
    restoreStore();
    return kReadInOnePiece;
  }

  std::vector<std::unique_ptr<Part>> parts;
  try {
    int64_t base = storeSize;
    for (size_t i = 0; i <= split.cuts.size(); ++i) {
      auto part = std::make_unique<Part>();
      part->first = i == 0;
      part->last = i == split.cuts.size();
      part->begin = part->first ? 0 : split.cuts[i - 1];
      part->end = part->last ? size : split.cuts[i];
      if (regions) {
        part->region.emplace(fileno(textStore), base);
        base += kMostTextPerByte * static_cast<int64_t>(part->end - part->begin);
      }
      parts.push_back(std::move(part));
    }
  } catch (const std::bad_alloc&) {
    restoreStore();
    return kReadInOnePiece;
  }

  const uint64_t bytesTotal = progressTotal_ != 0 ? progressTotal_ : size;
  std::atomic<bool> stop{false};
  bool cancelled = false;
  // Progress over every part, told on this thread only.
  auto progress = [&] {
    if (loadObserver_ == nullptr) return true;
    uint64_t bytesRead = progressDone_;
    size_t cacheCount = caches.size();
    for (const auto& part : parts) {
      bytesRead += part->bytesRead.load(std::memory_order_relaxed);
      cacheCount += part->caches.load(std::memory_order_relaxed);
    }
    if (!loadObserver_->loadProgress(bytesRead, bytesTotal, cacheCount)) {
      cancelled = true;
      stop.store(true, std::memory_order_relaxed);
    }
    return !cancelled;
  };
  std::vector<std::thread> threads;
  bool started = true;
  try {
    for (size_t i = 1; i < parts.size(); ++i) {
      threads.emplace_back(
          [&, i] { readPartSafely(*parts[i], descriptor, split.frame, options, stop, [] { return true; }); });
    }
  } catch (const std::system_error&) {
    started = false;
  } catch (const std::bad_alloc&) {
    started = false;
  }
  if (started) {
    readPartSafely(*parts[0], descriptor, split.frame, options, stop, progress);
  } else {
    stop.store(true);
  }
  // The others, with progress (and Cancel) while they finish.
  if (loadObserver_ != nullptr) {
    auto allDone = [&] {
      return std::all_of(parts.begin(), parts.end(),
                         [](const auto& part) { return part->done.load(std::memory_order_acquire); });
    };
    while (started && !allDone()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!cancelled) progress();
    }
    // The whole file, as the one-thread read's last call tells it.
    if (started && !cancelled) progress();
  }
  for (std::thread& thread : threads) thread.join();

  const bool allRead = started && std::all_of(parts.begin(), parts.end(), [](const auto& part) { return part->ok; });
  if (cancelled) {
    restoreStore();
    return LoadCancelled;
  }
  if (!allRead) {
    restoreStore();
    return kReadInOnePiece;
  }

  // Joined in file order: the last header value read is the file's.
  size_t cacheCount = caches.size();
  for (const auto& part : parts) cacheCount += part->output.caches.size();
  caches.reserve(cacheCount);
  LoadCounts counts;
  uint64_t bytesRead = 0;
  int64_t storeEnd = storeSize;
  for (const auto& part : parts) {
    GpxReadOutput& output = part->output;
    std::move(output.caches.begin(), output.caches.end(), std::back_inserter(caches));
    if (output.gpxVersionRead) gpxVersion = output.gpxVersion;
    if (output.gpxCreatorRead) gpxCreator = std::move(output.gpxCreator);
    if (output.gpxTimeRead) gpxTime = output.gpxTime;
    counts.numbersRefused += output.numbersRefused;
    counts.controlBytesReplaced += part->controlBytesReplaced;
    counts.paddingBytesDropped += part->paddingBytesDropped;
    bytesRead += part->bytesRead.load();
    if (part->region && part->region->wroteAny()) storeEnd = part->region->end();
  }
  if (regions) {
    textStoreSize = storeEnd;
    textStoreAtEnd = false;
  }
  progressDone_ += bytesRead;
  loadParts_ = parts.size();
  countDocument(name, counts);
  return LoadOk;
}
