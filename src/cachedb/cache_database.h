// The caches of the loaded GPX file with the file's header values and the
// text store for long texts. The parse state of a load lives in its readers
// (gpx_reader.h), so loads into different databases may run at once, each
// on its own thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cachedb/additional_waypoint.h"
#include "cachedb/geocache.h"
#include "cachedb/gpx_byte_source.h"
#include "persist/date_record.h"

// Told how a load advances, on the loading thread.
struct GpxPart;

class LoadObserver {
 public:
  virtual ~LoadObserver() = default;
  // Called after each chunk is parsed; returning false cancels the load.
  virtual bool loadProgress(uint64_t bytesRead, uint64_t bytesTotal, size_t caches) = 0;
};

// One file of a load of several (gpx_file_set.h).
struct LoadedGpxFile {
  std::string path;
  // The GPX header's `time` (UTC; the newest of an archive's entries), else
  // the file's modification time: which file is newer.
  DateRecord time;
  size_t caches = 0;     // the caches the file held, those another file also held included
  size_t waypoints = 0;  // the additional waypoints it brought
  int result = 0;        // its CacheDatabase::LoadResult
  std::u16string error;  // why it did not load, or why its companion waypoint file did not
};

class CacheDatabase {
 public:
  // Result of load(). A cancelled load leaves the database empty.
  enum LoadResult { LoadOpenFailed = 0, LoadOk = 1, LoadParseFailed = 2, LoadCancelled = 3 };

  CacheDatabase();
  ~CacheDatabase();
  CacheDatabase(const CacheDatabase&) = delete;
  CacheDatabase& operator=(const CacheDatabase&) = delete;

  // Empties the database and reads the GPX file; returns a LoadResult and
  // leaves the message of a failure in lastError().
  // A file that starts like a ZIP archive is read as one (zip_input.h).
  int load(const std::string& path, bool textStoreEnabled);
  // The steps of load(), for loads that read several documents into one
  // database (the entries of an archive, several files): beginLoad empties
  // the database; readDocument appends the caches of one document and
  // returns its LoadResult (LoadOpenFailed when the source failed);
  // eraseCaches removes `count` caches from `first` on (a document that
  // failed part way, or one read again as waypoints); endLoad ends the load with its result (a cancelled
  // load leaves the database empty, a successful one rebuilds the country
  // and state lists).
  void beginLoad(bool textStoreEnabled);
  int readDocument(GpxByteSource& source, const std::string& name);
  // readDocument of a document that may be large (an archive's entry): read
  // in parts side by side as its bytes arrive, with the one-thread read's
  // result. `open` gives the document's bytes from their start; it is called
  // once more when the parts cannot be used, and the one-thread read reads
  // them then. When it cannot open them it sets lastError() and returns
  // nullptr (LoadOpenFailed).
  int readDocumentInParts(const std::function<std::unique_ptr<GpxByteSource>()>& open, const std::string& name);
  // readDocument over a GPX file on disk (not an archive); a file that
  // cannot be opened, or a folder, gives LoadOpenFailed with the reason.
  int readFile(const std::string& path);
  void eraseCaches(size_t first, size_t count = SIZE_MAX);
  void endLoad(int result);
  // Progress over several documents: the bytes read before the next one
  // and the bytes of all of them (0: each document's own size).
  void setLoadProgress(uint64_t done, uint64_t total) {
    progressDone_ = done;
    progressTotal_ = total;
  }
  uint64_t loadProgressDone() const { return progressDone_; }
  void setLastError(std::u16string error) { lastError_ = std::move(error); }
  // nullptr: none. The observer is not owned.
  void setLoadObserver(LoadObserver* observer) { loadObserver_ = observer; }

  // A file of at least `minimumBytes` bytes is read in `parts` parts (0:
  // four per reader) by `readers` readers on threads of their own (0: as
  // many as parts asked for, else one per processor), each part taken by the
  // next reader free, when it can be cut safely (gpx_split.h); the result is
  // the one-thread read's. Tests make small files take this path too.
  static constexpr uint64_t kParallelLoadMinimumBytes = uint64_t{4} << 20;
  void setParallelLoad(uint64_t minimumBytes, size_t parts, size_t readers = 0) {
    parallelMinimumBytes_ = minimumBytes;
    parallelParts_ = parts;
    parallelReaders_ = readers;
  }
  // The parts the last load read its file in; 1 when one reader read it.
  size_t loadParts() const { return loadParts_; }
  // What the loads since beginLoad changed in or dropped from their files:
  // what the error log is told.
  struct LoadCounts {
    size_t numbersRefused = 0;        // not finite or out of their field's range
    size_t controlBytesReplaced = 0;  // by U+FFFD
    size_t paddingBytesDropped = 0;   // NULs at the end of a file
  };
  const LoadCounts& loadCounts() const { return loadCounts_; }

  size_t count() const { return caches.size(); }
  // Cursor iteration; at the end first/next return a shared empty record.
  Geocache& first(size_t& cursor);
  Geocache& next(size_t& cursor);
  bool atEnd(size_t cursor) const { return cursor >= caches.size(); }

  bool storeLongTexts() const { return storeLongTexts_; }
  void setStoreLongTexts(bool store) { storeLongTexts_ = store; }
  // For callers that never read descriptions or log texts (the command-line
  // list and exports): the loader leaves them empty instead of decoding
  // them, which spares most of a file's bytes.
  bool skipLongTexts() const { return skipLongTexts_; }
  void setSkipLongTexts(bool skip) { skipLongTexts_ = skip; }
  bool textStoreEnabled() const { return textStoreEnabled_; }
  const std::u16string& lastError() const { return lastError_; }
  // The system error number of the first write or read of the text store
  // that failed, 0 while none did. A load whose texts could not all be
  // written fails; a read that fails later is logged and kept here, so an
  // export of the texts can fail instead of writing blanks.
  int textStoreError() const { return textStoreError_; }

  // True when the text is spelled like a text-store reference
  // ("{@|~|#}&offset&length"). A literal text may be spelled so too: only a
  // field whose stored flag is set holds a reference (isReference).
  static bool isStoredText(const std::u16string& text);
  static bool isReference(const std::u16string& text, bool stored) { return stored && isStoredText(text); }
  // The UTF-8 bytes a reference points at; "Failed" when no store is open.
  // A store that cannot be read back gives an empty text and sets
  // textStoreError().
  std::string readStoredText(const std::u16string& reference);
  // The text itself, or the stored text converted, for a field that may hold
  // a reference; `stored` is the field's stored flag.
  std::u16string resolveText(const std::u16string& text, bool stored);

  // Joins the waypoints to the caches loaded now and keeps them, replacing
  // any joined before. A waypoint that names its parent (parentCodes, beside
  // the waypoints, or empty when none does) belongs to the cache with that
  // code; one that names none, to the cache whose code has the same
  // characters after the two-letter prefix ("PK1234" and "GC1234"; the first
  // such cache in file order). A waypoint whose parent is not loaded is an
  // orphan, kept and counted. A load empties them with the caches.
  void setAdditionalWaypoints(std::vector<AdditionalWaypoint> waypoints,
                              const std::vector<std::u16string>& parentCodes = {});
  void setAdditionalWaypoints(WaypointFile file) {
    setAdditionalWaypoints(std::move(file.waypoints), file.parentCodes);
  }
  // Grouped by parent in cache order, each group in file order; orphans last.
  const std::vector<AdditionalWaypoint>& additionalWaypoints() const { return additionalWaypoints_; }
  // The waypoints of one cache, in file order; empty when it has none.
  std::span<const AdditionalWaypoint> additionalWaypointsOf(const Geocache& cache) const;
  size_t orphanWaypointCount() const { return orphanWaypoints_; }
  void clearAdditionalWaypoints();

  static CacheDatabase* activeDatabase();
  static void setActiveDatabase(CacheDatabase* database);

  std::vector<std::unique_ptr<Geocache>> caches;  // file order
  double gpxVersion = 0;
  std::u16string gpxCreator;
  DateRecord gpxTime;
  std::vector<std::u16string> countries;  // distinct, first appearance
  std::vector<std::u16string> states;
  // The files of a load of several, in the order given (failed ones too);
  // empty after a load of one file.
  std::vector<LoadedGpxFile> loadedFiles;

  // Opens the text store for this load's long texts, unless it is open, not
  // wanted (texts kept in memory or skipped), or cannot be created (logged
  // once). The store is a file of this database's own, without a name, in
  // the temporary folder ($TMPDIR, else /tmp).
  void openTextStore();
  // Writes the bytes at the end of the store and counts them; false once a
  // write of the store failed (textStoreError() says why).
  bool appendToTextStore(const std::string& bytes);
  // Writes out what the store still buffers; false when that failed.
  bool flushTextStore();

  // The text store: written only by loads, read at any time.
  std::FILE* textStore = nullptr;
  // Bytes written to the store: the offset of the next stored text. 64 bits
  // so that a store past 2 GB still gives right references.
  int64_t textStoreSize = 0;
  std::u16string lastError_;
  bool storeLongTexts_ = false;
  bool skipLongTexts_ = false;
  bool textStoreEnabled_ = true;
  bool textStoreAtEnd = true;          // the store's position is its end
  bool textStoreFailureLogged = false; // the store could not be created
  int textStoreError_ = 0;
  LoadObserver* loadObserver_ = nullptr;
  uint64_t progressDone_ = 0;
  uint64_t progressTotal_ = 0;

 private:
  // readInParts: the file is to be read by one reader.
  static constexpr int kReadInOnePiece = -1;
  // The parallel read of a regular file of `size` bytes: LoadOk,
  // LoadCancelled, or kReadInOnePiece when the file cannot be cut or a part
  // failed (the database and its store are then as they were).
  int readInParts(int descriptor, uint64_t size, const std::string& name);
  // The same over bytes as they arrive, cut into parts as they come;
  // kReadInOnePiece after reading some of them when they cannot be used.
  int readStreamInParts(GpxByteSource& source, const std::string& name);
  // The steps both parallel reads share: the text store opened as the
  // one-thread read opens it (false: read in one piece), put back as it was
  // after the parts failed; at the end LoadCancelled or kReadInOnePiece with
  // the store put back, or the parts' results joined in file order (LoadOk).
  struct PartsStore {
    bool wasOpen = false;
    int64_t size = 0;
    bool regions = false;  // each part writes its texts into a region of its own
  };
  bool openPartsStore(bool storeLongTexts, PartsStore& store);
  void restorePartsStore(const PartsStore& store);
  int endParts(std::vector<std::unique_ptr<GpxPart>>& parts, const PartsStore& store, bool cancelled, bool allRead,
               const std::string& name);
  // Adds a document's counts to loadCounts() and logs them.
  void countDocument(const std::string& name, const LoadCounts& counts);
  // Records (once) and logs the first failure of the store; what is "write"
  // or "read".
  void textStoreFailed(int error, const char* what);
  // "Cannot write the text store in FOLDER: REASON", for a failed load.
  std::u16string textStoreFailureText() const;

  std::vector<AdditionalWaypoint> additionalWaypoints_;
  // Each cache's group in additionalWaypoints_, sorted by cache address.
  struct WaypointGroup {
    const Geocache* cache;
    uint32_t first;
    uint32_t count;
  };
  std::vector<WaypointGroup> waypointGroups_;
  size_t orphanWaypoints_ = 0;
  uint64_t parallelMinimumBytes_ = kParallelLoadMinimumBytes;
  size_t parallelParts_ = 0;
  size_t parallelReaders_ = 0;
  size_t loadParts_ = 1;
  LoadCounts loadCounts_;
};
