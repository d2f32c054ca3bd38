// The parallel read of a large GPX file (CacheDatabase::readInParts): the
// file is cut before `wpt` start tags in the root's content (gpx_split.h)
// into several parts per reader; the calling thread and a thread per other
// processor each take the next part no reader has taken. The first part is
// read as the one-thread read reads the file, up to the first cut and then a
// closing `</gpx>`; each later part framed by a `gpx` start tag with the
// root's namespace declarations and (all but the last) a closing `</gpx>`.
// A read that skips the long texts drops them before they reach expat
// (gpx_text_skipper.h).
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
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "cachedb/cache_database.h"
#include "cachedb/gpx_input_filter.h"
#include "cachedb/gpx_loader.h"
#include "cachedb/gpx_reader.h"
#include "cachedb/gpx_split.h"
#include "cachedb/gpx_text_skipper.h"

// Bytes gathered from a stream: read into directly, never zeroed first.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(ByteBuffer&& other) noexcept { *this = std::move(other); }
  ByteBuffer& operator=(ByteBuffer&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }
  std::string_view view() const { return {data_.get(), size_}; }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  void reserve(size_t capacity) {
    if (capacity <= capacity_) return;
    auto larger = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(larger.get(), data_.get(), size_);
    data_ = std::move(larger);
    capacity_ = capacity;
  }
  // Room for `count` more bytes at end(); commit() counts those written.
  char* end(size_t count) {
    if (size_ + count > capacity_) reserve(std::max(size_ + count, 2 * capacity_));
    return data_.get() + size_;
  }
  void commit(size_t count) { size_ += count; }
  void assign(std::string_view bytes) {
    size_ = 0;
    std::memcpy(end(bytes.size()), bytes.data(), bytes.size());
    size_ = bytes.size();
  }
  void resize(size_t size) { size_ = std::min(size, size_); }
  void clear() { size_ = 0; }

 private:
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

struct GpxPart {
  uint64_t begin = 0;
  uint64_t end = 0;  // the last part reads to the end of the file
  bool first = false;
  bool last = false;
  // A part of a document that arrived in pieces holds its bytes here;
  // begin and end are then their place in the document.
  bool inMemory = false;
  ByteBuffer bytes;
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

namespace {

using Part = GpxPart;

constexpr std::string_view kClosingTag = "</gpx>";
// The parts of a file per reader.
constexpr size_t kPartsPerReader = 4;
// The most bytes of text one byte of the file can become.
constexpr int64_t kMostTextPerByte = 3;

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
  // A read that skips the long texts need not parse them either (a part is
  // always of a document read as UTF-8, as the skipper requires).
  std::optional<GpxTextSkipper> skipper;
  if (options.skipLongTexts) skipper.emplace();
  auto feed = [&](const char* data, size_t size, bool final) {
    std::string_view bytes(data, size);
    if (skipper) bytes = skipper->pass(bytes, final);
    bytes = filter.filter(bytes.data(), bytes.size(), final);
    if (skipper && !bytes.empty() && !filter.readsUtf8()) return false;
    return reader.parse(bytes.data(), bytes.size(), final) && !part.output.outOfMemory;
  };
  if (!part.first && !feed(frame.data(), frame.size(), false)) return false;
  if (part.inMemory) {
    const std::string_view bytes = part.bytes.view();
    size_t at = 0;
    do {
      if (stop.load(std::memory_order_relaxed)) return false;
      const size_t size = std::min(kGpxChunkSize, bytes.size() - at);
      if (!feed(bytes.data() + at, size, part.last && at + size == bytes.size())) return false;
      at += size;
      part.bytesRead.store(at, std::memory_order_relaxed);
      part.caches.store(part.output.caches.size(), std::memory_order_relaxed);
      if (!progress()) return false;
    } while (at < bytes.size());
  }
  std::vector<char> chunk(part.inMemory ? 0 : kGpxChunkSize);
  for (uint64_t at = part.begin; !part.inMemory;) {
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
  part.controlBytesReplaced = filter.controlBytesReplaced() + (skipper ? skipper->controlBytesDropped() : 0);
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

// The readers a parallel read uses: those asked for, else one per part asked
// for, else one per processor.
size_t readersFor(size_t readersAsked, size_t partsAsked) {
  if (readersAsked != 0) return readersAsked;
  return partsAsked != 0 ? partsAsked : usableProcessorCount();
}

}  // namespace

size_t usableProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<size_t>(std::max(1, CPU_COUNT(&set)));
  return std::max<size_t>(1, std::thread::hardware_concurrency());
}

bool CacheDatabase::openPartsStore(bool storeLongTexts, PartsStore& store) {
  // The store opens as the one-thread read opens it at its first `wpt`.
  store.wasOpen = textStore != nullptr;
  if (storeLongTexts) openTextStore();
  store.size = textStoreSize;
  store.regions = storeLongTexts && textStore != nullptr;
  if (store.regions && !flushTextStore()) {
    restorePartsStore(store);
    return false;
  }
  return true;
}

void CacheDatabase::restorePartsStore(const PartsStore& store) {
  if (textStore == nullptr) return;
  if (!store.wasOpen) {
    std::fclose(textStore);
    textStore = nullptr;
    textStoreSize = 0;
    return;
  }
  if (ftruncate(fileno(textStore), static_cast<off_t>(store.size)) != 0) {
    // What the parts wrote stays past the store's end, never read.
  }
  textStoreSize = store.size;
  textStoreAtEnd = false;
}

int CacheDatabase::endParts(std::vector<std::unique_ptr<GpxPart>>& parts, const PartsStore& store, bool cancelled,
                            bool allRead, const std::string& name) {
  if (cancelled || !allRead) {
    restorePartsStore(store);
    return cancelled ? LoadCancelled : kReadInOnePiece;
  }
  // Joined in file order: the last header value read is the file's.
  size_t cacheCount = caches.size();
  for (const auto& part : parts) cacheCount += part->output.caches.size();
  caches.reserve(cacheCount);
  LoadCounts counts;
  uint64_t bytesRead = 0;
  int64_t storeEnd = store.size;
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
  if (store.regions) {
    textStoreSize = storeEnd;
    textStoreAtEnd = false;
  }
  progressDone_ += bytesRead;
  loadParts_ = parts.size();
  countDocument(name, counts);
  return LoadOk;
}

int CacheDatabase::readInParts(int descriptor, uint64_t size, const std::string& name) {
  if (size < parallelMinimumBytes_) return kReadInOnePiece;
  const size_t readers = readersFor(parallelReaders_, parallelParts_);
  if (readers < 2) return kReadInOnePiece;
  // Several parts per reader, each taken by the next reader free: a reader
  // slowed by other work on its processor takes fewer (tests ask for a
  // number of parts, one reader each).
  const size_t wantedParts = parallelParts_ != 0 ? parallelParts_ : readers * kPartsPerReader;
  const GpxSplit split = splitGpxFile(descriptor, size, wantedParts);
  if (split.cuts.empty()) return kReadInOnePiece;

  GpxReader::Options options;
  options.skipLongTexts = skipLongTexts();
  options.storeLongTexts = storeLongTexts() && !skipLongTexts();
  PartsStore store;
  if (!openPartsStore(options.storeLongTexts, store)) return kReadInOnePiece;

  std::vector<std::unique_ptr<Part>> parts;
  try {
    int64_t base = store.size;
    for (size_t i = 0; i <= split.cuts.size(); ++i) {
      auto part = std::make_unique<Part>();
      part->first = i == 0;
      part->last = i == split.cuts.size();
      part->begin = part->first ? 0 : split.cuts[i - 1];
      part->end = part->last ? size : split.cuts[i];
      if (store.regions) {
        part->region.emplace(fileno(textStore), base);
        base += kMostTextPerByte * static_cast<int64_t>(part->end - part->begin);
      }
      parts.push_back(std::move(part));
    }
  } catch (const std::bad_alloc&) {
    restorePartsStore(store);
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
  // The parts in file order, each to the next reader free; this thread is
  // one of the readers and tells the progress. A part that fails stops the
  // others: the file is then read in one piece.
  std::atomic<size_t> nextPart{0};
  auto readParts = [&](auto partProgress) {
    for (size_t i; !stop.load(std::memory_order_relaxed) && (i = nextPart.fetch_add(1)) < parts.size();) {
      readPartSafely(*parts[i], descriptor, split.frame, options, stop, partProgress);
      if (!parts[i]->ok) stop.store(true);
    }
  };
  std::vector<std::thread> threads;
  std::atomic<size_t> threadsDone{0};
  bool started = true;
  try {
    for (size_t i = 1; i < std::min(readers, parts.size()); ++i) {
      threads.emplace_back([&] {
        readParts([] { return true; });
        threadsDone.fetch_add(1, std::memory_order_release);
      });
    }
  } catch (const std::system_error&) {
    started = false;
  } catch (const std::bad_alloc&) {
    started = false;
  }
  if (started) {
    readParts(progress);
  } else {
    stop.store(true);
  }
  // The others, with progress (and Cancel) while they finish.
  if (loadObserver_ != nullptr) {
    while (started && threadsDone.load(std::memory_order_acquire) < threads.size()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!cancelled) progress();
    }
    // The whole file, as the one-thread read's last call tells it.
    if (started && !cancelled && !stop.load()) progress();
  }
  for (std::thread& thread : threads) thread.join();

  // A part no reader took (after a failure) is not read.
  const bool allRead = started && std::all_of(parts.begin(), parts.end(), [](const auto& part) { return part->ok; });
  return endParts(parts, store, cancelled, allRead, name);
}

int CacheDatabase::readDocumentInParts(const std::function<std::unique_ptr<GpxByteSource>()>& open,
                                       const std::string& name) {
  std::unique_ptr<GpxByteSource> source = open();
  if (source == nullptr) return LoadOpenFailed;
  const uint64_t expected = source->expectedSize();
  const size_t workers = readersFor(parallelReaders_, parallelParts_);
  if (expected >= parallelMinimumBytes_ && workers >= 2) {
    const int result = readStreamInParts(*source, name);
    if (result != kReadInOnePiece) return result;
    source = open();
    if (source == nullptr) return LoadOpenFailed;
  }
  return readDocument(*source, name);
}

// The bytes are gathered into a part until it holds `partBytes`; the
// part ends before the next `wpt` start tag in the root's content and is
// handed to the next free reader, while the bytes after the cut begin the
// next part. At most one part per reader waits, so the bytes in memory stay
// a few parts whatever the document's size. Everything else is as in the
// read of a file in parts: each reader parses its part framed by the root's
// namespace declarations, and any failure discards the parts.
int CacheDatabase::readStreamInParts(GpxByteSource& source, const std::string& name) {
  const size_t workers = readersFor(parallelReaders_, parallelParts_);
  const uint64_t expected = source.expectedSize();
  constexpr uint64_t kLargestPart = uint64_t{1} << 20;
  constexpr uint64_t kLongestUncutPart = uint64_t{8} << 20;
  // About eight parts per reader, so they share the work evenly, and at most
  // a megabyte each, so a part is parsed while its bytes are still in the
  // processor's cache (4 MB parts cost a tenth more time); tests that cut
  // every document (no minimum size) cut before every `wpt`.
  const uint64_t partBytes =
      parallelMinimumBytes_ == 0
          ? 1
          : std::clamp<uint64_t>(expected / (8 * workers), std::max<uint64_t>(1, parallelMinimumBytes_ / 16),
                                 kLargestPart);
  constexpr size_t kReadBytes = size_t{256} << 10;
  const uint64_t bytesTotal = progressTotal_ != 0 ? progressTotal_ : expected;

  // The head: the prolog and the root's start tag.
  ByteBuffer pending;
  uint64_t arrived = 0;  // bytes of the document read so far
  bool ended = false;
  auto readMore = [&] {
    const int64_t got = source.read(pending.end(kReadBytes), kReadBytes);
    if (got < 0) return false;
    pending.commit(static_cast<size_t>(got));
    arrived += static_cast<uint64_t>(got);
    ended = static_cast<size_t>(got) < kReadBytes;
    return true;
  };
  GpxHead head;
  try {
    pending.reserve(partBytes + 2 * kReadBytes);
    for (;;) {
      if (!readMore()) return kReadInOnePiece;
      head = readGpxHead(pending.view());
      // A head longer than a megabyte is not looked into (as in a file).
      if (head.rootEnd != 0 || !head.more || ended || pending.size() > (size_t{1} << 20)) break;
    }
  } catch (const std::bad_alloc&) {
    return kReadInOnePiece;
  }
  if (head.rootEnd == 0) return kReadInOnePiece;

  GpxReader::Options options;
  options.skipLongTexts = skipLongTexts();
  options.storeLongTexts = storeLongTexts() && !skipLongTexts();
  PartsStore store;
  if (!openPartsStore(options.storeLongTexts, store)) return kReadInOnePiece;
  int64_t regionBase = store.size;

  std::vector<std::unique_ptr<Part>> parts;
  // The buffers of parts read, kept for the parts to come: a new one would
  // cost its pages again.
  std::vector<ByteBuffer> spare;
  std::mutex mutex;
  std::condition_variable changed;
  size_t nextToRead = 0;  // the first part no reader has taken
  bool allHanded = false;
  std::atomic<bool> stop{false};
  auto work = [&] {
    for (;;) {
      Part* part = nullptr;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop.load() || nextToRead < parts.size() || allHanded; });
        if (stop.load() || nextToRead == parts.size()) return;
        part = parts[nextToRead++].get();
      }
      changed.notify_all();
      readPartSafely(*part, -1, head.frame, options, stop, [] { return true; });
      if (!part->ok) stop.store(true);
      {
        std::lock_guard lock(mutex);
        part->bytes.clear();
        if (spare.size() <= 2 * workers) spare.push_back(std::move(part->bytes));
        part->bytes = ByteBuffer();
      }
      changed.notify_all();
    }
  };
  // Hands a part of `size` bytes of `pending` to the readers; false when it
  // cannot be (memory, or a reader failed).
  auto hand = [&](size_t size, bool last) {
    try {
      auto part = std::make_unique<Part>();
      part->inMemory = true;
      part->first = parts.empty();
      part->last = last;
      part->begin = arrived - pending.size();
      part->end = part->begin + size;
      if (store.regions) {
        part->region.emplace(fileno(textStore), regionBase);
        regionBase += kMostTextPerByte * static_cast<int64_t>(size);
      }
      // The part takes the gathered bytes; only those after the cut are
      // copied, to begin the next part.
      part->bytes = std::move(pending);
      pending = ByteBuffer();
      if (!last) {
        {
          std::lock_guard lock(mutex);
          if (!spare.empty()) {
            pending = std::move(spare.back());
            spare.pop_back();
          }
        }
        pending.reserve(partBytes + 2 * kReadBytes);
        pending.assign(part->bytes.view().substr(size));
        part->bytes.resize(size);
      }
      std::unique_lock lock(mutex);
      // One part waiting per reader at most.
      changed.wait(lock, [&] { return stop.load() || parts.size() - nextToRead < workers; });
      if (stop.load()) return false;
      parts.push_back(std::move(part));
    } catch (const std::bad_alloc&) {
      stop.store(true);
      return false;
    }
    changed.notify_all();
    return true;
  };

  bool cancelled = false;
  auto progress = [&] {
    if (loadObserver_ == nullptr) return true;
    size_t cacheCount = caches.size();
    {
      std::lock_guard lock(mutex);
      for (const auto& part : parts) cacheCount += part->caches.load(std::memory_order_relaxed);
    }
    if (!loadObserver_->loadProgress(progressDone_ + arrived, bytesTotal, cacheCount)) {
      cancelled = true;
      stop.store(true);
      changed.notify_all();
    }
    return !cancelled;
  };

  std::vector<std::thread> threads;
  bool started = true;
  try {
    for (size_t i = 0; i < workers; ++i) threads.emplace_back(work);
  } catch (const std::system_error&) {
    started = false;
  } catch (const std::bad_alloc&) {
    started = false;
  }
  bool sourceFailed = false;
  if (started) {
    // The first part's scan starts in the root's content; a later part's
    // after its own `wpt` start tag.
    uint64_t scanAt = head.rootEnd;
    try {
      while (!stop.load()) {
        if (pending.size() >= partBytes) {
          bool documentType = false;
          const uint64_t cut = findGpxCut(pending.view(), scanAt, partBytes, documentType);
          if (documentType) {
            stop.store(true);
            break;
          }
          if (cut != kNoGpxCut) {
            if (!hand(static_cast<size_t>(cut), false)) break;
            scanAt = 1;
            continue;
          }
        }
        if (ended) {
          hand(pending.size(), true);
          break;
        }
        // No `wpt` to cut before for far too long (one huge waypoint, or no
        // GPX at all): the one-thread read reads it.
        if (pending.size() > std::max(4 * partBytes, kLongestUncutPart)) {
          stop.store(true);
          break;
        }
        if (!readMore()) {
          sourceFailed = true;
          stop.store(true);
          break;
        }
        if (!progress()) break;
      }
    } catch (const std::bad_alloc&) {
      stop.store(true);
    }
  } else {
    stop.store(true);
  }
  {
    std::lock_guard lock(mutex);
    allHanded = true;
  }
  changed.notify_all();
  // The readers finish, with progress (and Cancel) meanwhile.
  if (loadObserver_ != nullptr && started) {
    auto allDone = [&] {
      std::lock_guard lock(mutex);
      return stop.load() ||
             (nextToRead == parts.size() && std::all_of(parts.begin(), parts.end(), [](const auto& part) {
                return part->done.load(std::memory_order_acquire);
              }));
    };
    while (!allDone()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!cancelled) progress();
    }
  }
  for (std::thread& thread : threads) thread.join();
  pending = ByteBuffer();

  const bool allRead = !cancelled && started && !sourceFailed && !stop.load() && !parts.empty() && parts.back()->last &&
                       std::all_of(parts.begin(), parts.end(), [](const auto& part) { return part->ok; });
  // The whole document, as the one-thread read's last call tells it (and
  // may still cancel).
  if (allRead) progress();
  return endParts(parts, store, cancelled, allRead, name);
}
