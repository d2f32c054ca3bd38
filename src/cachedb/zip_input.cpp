#include "cachedb/zip_input.h"

#include <isa-l/igzip_lib.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "cachedb/cache_database.h"
#include "cachedb/gpx_byte_source.h"
#include "persist/text_util.h"

namespace {

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
  void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using EntryFile = std::unique_ptr<zip_file_t, EntryCloser>;

std::u16string text(const std::string& utf8) { return fromUtf8(utf8); }

std::string lowered(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The entries worth reading: GPX files, not folders, and not the resource
// forks that macOS adds to archives it makes ("__MACOSX/", "._name.gpx").
bool isGpxEntry(std::string_view name) {
  const std::string lower = lowered(name);
  const size_t slash = lower.rfind('/');
  const std::string_view base = std::string_view(lower).substr(slash == std::string::npos ? 0 : slash + 1);
  if (lower.rfind("__macosx/", 0) == 0 || base.rfind("._", 0) == 0) return false;
  return base.size() > 4 && endsWith(base, ".gpx");
}

bool isNamedAsWaypointFile(std::string_view name) {
  const std::string lower = lowered(name);
  const std::string_view stem = std::string_view(lower).substr(0, lower.size() - 4);
  return endsWith(stem, "-wpts") || endsWith(stem, "_wpts");
}

// One entry inflated as the loader reads it; the caps are checked on the
// bytes that come out, not on the sizes the headers claim. A deflated entry
// is inflated here, with ISA-L's inflater (about three times zlib's speed,
// which libzip uses), from the packed bytes libzip gives, and its CRC-32 is
// checked at its end; any other entry is inflated by libzip.
class ZipEntrySource : public GpxByteSource {
 public:
  ZipEntrySource(EntryFile entry, const std::string& archive, const std::string& name, uint64_t packed,
                 uint64_t claimed, std::optional<uint32_t> deflatedCrc)
      : entry_(std::move(entry)), archive_(archive), name_(name), packed_(packed), claimed_(claimed) {
    if (deflatedCrc) {
      crc_ = *deflatedCrc;
      inflater_ = std::make_unique<inflate_state>();
      isal_inflate_init(inflater_.get());
      // Raw deflate, with the CRC-32 of what comes out.
      inflater_->crc_flag = ISAL_GZIP_NO_HDR;
      packedBytes_.resize(size_t{64} << 10);
    }
  }

  int64_t read(char* buffer, size_t size) override {
    size_t filled = 0;
    while (filled < size) {
      const int64_t got =
          inflater_ ? inflate(buffer + filled, size - filled) : libzipRead(buffer + filled, size - filled);
      if (got < 0) return -1;
      if (got == 0) break;
      filled += static_cast<size_t>(got);
      inflated_ += static_cast<uint64_t>(got);
      if (inflated_ > kZipLargestEntry) {
        error_ = refusal(u"inflates to more than " + text(std::to_string(kZipLargestEntry >> 20)) + u" MB");
        return -1;
      }
      if (inflated_ > kZipInflationAllowance && inflated_ / kZipMostInflation > packed_) {
        error_ = refusal(u"inflates to more than " + text(std::to_string(kZipMostInflation)) +
                         u" times its packed size");
        return -1;
      }
    }
    return static_cast<int64_t>(filled);
  }

  uint64_t expectedSize() const override { return std::min(claimed_, kZipLargestEntry); }

 private:
  int64_t libzipRead(char* buffer, size_t size) {
    const zip_int64_t got = zip_fread(entry_.get(), buffer, size);
    if (got < 0) return damaged(zip_error_strerror(zip_file_get_error(entry_.get())));
    return got;
  }

  // Up to `size` inflated bytes; 0 at the entry's end.
  int64_t inflate(char* buffer, size_t size) {
    inflate_state& state = *inflater_;
    for (;;) {
      if (state.block_state == ISAL_BLOCK_FINISH) {
        if (!checked_) {
          checked_ = true;
          if (state.crc != crc_) return damaged("CRC error");
        }
        return 0;
      }
      if (state.avail_in == 0 && !packedEnded_) {
        const zip_int64_t got = zip_fread(entry_.get(), packedBytes_.data(), packedBytes_.size());
        if (got < 0) return damaged(zip_error_strerror(zip_file_get_error(entry_.get())));
        packedEnded_ = got == 0;
        state.next_in = reinterpret_cast<uint8_t*>(packedBytes_.data());
        state.avail_in = static_cast<uint32_t>(got);
      }
      state.next_out = reinterpret_cast<uint8_t*>(buffer);
      state.avail_out = static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX));
      const int result = isal_inflate(&state);
      if (result < 0 || result == ISAL_NEED_DICT) return damaged("Invalid deflate data");
      const size_t produced = std::min<size_t>(size, UINT32_MAX) - state.avail_out;
      if (produced > 0) return static_cast<int64_t>(produced);
      // Nothing more to come while the packed bytes have ended: cut short.
      if (packedEnded_ && state.avail_in == 0 && state.block_state != ISAL_BLOCK_FINISH) {
        return damaged("Unexpected end of deflate data");
      }
    }
  }

  int64_t damaged(const char* why) {
    error_ = u"Cannot read " + text(name_) + u" in the ZIP archive " + text(archive_) +
             u": it is truncated or damaged (" + text(why) + u")\n";
    return -1;
  }

  std::u16string refusal(const std::u16string& why) const {
    return u"The entry " + text(name_) + u" of the ZIP archive " + text(archive_) + u" " + why +
           u"; the archive is not read.\n";
  }

  EntryFile entry_;
  std::string archive_;
  std::string name_;
  uint64_t packed_;
  uint64_t claimed_;
  uint64_t inflated_ = 0;
  // The entry's own inflating, for a deflated entry.
  std::unique_ptr<inflate_state> inflater_;
  std::vector<char> packedBytes_;
  bool packedEnded_ = false;
  uint32_t crc_ = 0;
  bool checked_ = false;
};

struct Entry {
  zip_uint64_t index = 0;
  std::string name;  // UTF-8: flagged so, else valid UTF-8, else the DOS code page converted
  uint64_t packed = 0;
  uint64_t size = 0;
  bool waypoints = false;  // read for its waypoints, after the caches
  // Deflated, with the CRC-32 of its inflated bytes: inflated here.
  std::optional<uint32_t> deflatedCrc;
};

class ZipReader {
 public:
  explicit ZipReader(const std::string& path) : path_(path) {}

  // Opens the archive and lists its GPX entries; false with `error` set.
  bool open(std::u16string& error) {
    int code = 0;
    // Without ZIP_CHECKCONS: it refuses the archives Info-ZIP's zip streams
    // (local headers that differ from the directory in their extra fields),
    // which every other reader takes; damaged data fails its checksum.
    archive_.reset(zip_open(path_.c_str(), ZIP_RDONLY, &code));
    if (archive_ == nullptr) {
      if (code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_NOENT) {
        error = u"Cannot open " + text(path_) + u" for reading\n";
      } else {
        zip_error_t failure;
        zip_error_init_with_code(&failure, code);
        error = damaged(zip_error_strerror(&failure));
        zip_error_fini(&failure);
      }
      return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive_.get(), 0);
    if (count < 0 || static_cast<uint64_t>(count) > kZipMostEntries) {
      error = u"The ZIP archive " + text(path_) + u" holds more than " + text(std::to_string(kZipMostEntries)) +
              u" entries; it is not read.\n";
      return false;
    }
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
      zip_stat_t status;
      if (zip_stat_index(archive_.get(), index, ZIP_FL_ENC_GUESS, &status) != 0) {
        error = damaged(zip_strerror(archive_.get()));
        return false;
      }
      if ((status.valid & ZIP_STAT_NAME) == 0 || !isGpxEntry(status.name)) continue;
      Entry entry;
      entry.index = index;
      entry.name = status.name;
      entry.packed = (status.valid & ZIP_STAT_COMP_SIZE) != 0 ? status.comp_size : 0;
      entry.size = (status.valid & ZIP_STAT_SIZE) != 0 ? status.size : 0;
      entry.waypoints = isNamedAsWaypointFile(entry.name);
      if ((status.valid & ZIP_STAT_COMP_METHOD) != 0 && status.comp_method == ZIP_CM_DEFLATE &&
          (status.valid & ZIP_STAT_CRC) != 0) {
        entry.deflatedCrc = status.crc;
      }
      if ((status.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && status.encryption_method != ZIP_EM_NONE) {
        error = u"The ZIP archive " + text(path_) + u" is encrypted (" + text(entry.name) +
                u"); only archives without a password can be read.\n";
        return false;
      }
      entries_.push_back(std::move(entry));
    }
    if (entries_.empty()) {
      error = u"The ZIP archive " + text(path_) + u" holds no GPX file.\n";
      return false;
    }
    // An archive of waypoint files alone lists them, as the file alone does.
    if (std::all_of(entries_.begin(), entries_.end(), [](const Entry& entry) { return entry.waypoints; })) {
      for (Entry& entry : entries_) entry.waypoints = false;
    }
    return true;
  }

  std::unique_ptr<ZipEntrySource> openEntry(const Entry& entry, std::u16string& error) {
    EntryFile file(zip_fopen_index(archive_.get(), entry.index, entry.deflatedCrc ? ZIP_FL_COMPRESSED : 0));
    if (file == nullptr) {
      error = u"Cannot read " + text(entry.name) + u" in the ZIP archive " + text(path_) + u" (" +
              text(zip_strerror(archive_.get())) + u")\n";
      return nullptr;
    }
    return std::make_unique<ZipEntrySource>(std::move(file), path_, entry.name, entry.packed, entry.size,
                                            entry.deflatedCrc);
  }

  std::vector<Entry>& entries() { return entries_; }

 private:
  std::u16string damaged(const char* why) const {
    return u"Cannot read the ZIP archive " + text(path_) + u": it is truncated or damaged (" + text(why) + u")\n";
  }

  std::string path_;
  Archive archive_;
  std::vector<Entry> entries_;
};

// The loader sees every `wpt` as a cache; one with the cache extension has
// its id, type or container.
bool hasCacheExtension(const CacheDatabase& database, size_t first) {
  for (size_t i = first; i < database.caches.size(); ++i) {
    const Geocache& cache = *database.caches[i];
    if (cache.cacheId != 0 || !cache.type.empty() || !cache.container.empty()) return true;
  }
  return false;
}

}  // namespace

bool isZipArchive(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char head[4] = {};
  const size_t read = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  return read == sizeof head && (std::memcmp(head, "PK\3\4", 4) == 0 || std::memcmp(head, "PK\5\6", 4) == 0);
}

int readZipArchive(CacheDatabase& database, const std::string& path, std::vector<GpxDocument>& documents,
                   WaypointFile& waypoints, std::u16string& error) {
  const size_t before = database.caches.size();
  const size_t documentsBefore = documents.size();
  const size_t waypointsBefore = waypoints.waypoints.size();
  auto fail = [&](int result) {
    database.eraseCaches(before);
    documents.resize(documentsBefore);
    waypoints.waypoints.resize(waypointsBefore);
    waypoints.parentCodes.resize(waypointsBefore);
    return result;
  };
  ZipReader reader(path);
  if (!reader.open(error)) return CacheDatabase::LoadOpenFailed;

  // Entries whose waypoints all lack the cache extension are waypoint files
  // by their content; they are read as such once it is known that another
  // entry holds caches.
  std::vector<size_t> plainEntries;
  bool cachesFound = false;
  std::vector<Entry>& entries = reader.entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].waypoints) continue;
    GpxDocument document;
    document.name = entries[i].name;
    document.firstCache = database.caches.size();
    database.gpxTime = DateRecord{};
    // Inflated into parts read side by side when it is large.
    bool opened = true;
    const auto open = [&]() -> std::unique_ptr<GpxByteSource> {
      std::unique_ptr<ZipEntrySource> source = reader.openEntry(entries[i], error);
      opened = source != nullptr;
      return source;
    };
    const int result = database.readDocumentInParts(open, path + "/" + entries[i].name);
    if (!opened) return fail(CacheDatabase::LoadOpenFailed);
    if (result != CacheDatabase::LoadOk) {
      error = database.lastError();
      if (result == CacheDatabase::LoadParseFailed) error = u"In " + text(entries[i].name) + u": " + error;
      return fail(result);
    }
    document.cacheCount = database.caches.size() - document.firstCache;
    document.time = database.gpxTime;
    if (hasCacheExtension(database, document.firstCache)) {
      cachesFound = true;
    } else if (document.cacheCount > 0) {
      plainEntries.push_back(documents.size());
    }
    documents.push_back(std::move(document));
  }
  if (cachesFound) {
    // From the last, so the earlier ranges stay where they are.
    for (auto it = plainEntries.rbegin(); it != plainEntries.rend(); ++it) {
      GpxDocument& document = documents[*it];
      database.eraseCaches(document.firstCache, document.cacheCount);
      for (size_t later = *it + 1; later < documents.size(); ++later) documents[later].firstCache -= document.cacheCount;
      for (Entry& entry : entries) {
        if (entry.name == document.name) entry.waypoints = true;
      }
      documents.erase(documents.begin() + static_cast<std::ptrdiff_t>(*it));
    }
  }
  for (const Entry& entry : entries) {
    if (!entry.waypoints) continue;
    std::unique_ptr<ZipEntrySource> source = reader.openEntry(entry, error);
    if (source == nullptr) return fail(CacheDatabase::LoadOpenFailed);
    const int result = readAdditionalWaypoints(*source, waypoints, error);
    if (result != CacheDatabase::LoadOk) {
      if (result == CacheDatabase::LoadParseFailed) error = u"In " + text(entry.name) + u": " + error;
      return fail(result);
    }
  }
  return CacheDatabase::LoadOk;
}

int loadZipArchive(CacheDatabase& database, const std::string& path, std::u16string& error) {
  std::vector<GpxDocument> documents;
  WaypointFile waypoints;
  const int result = readZipArchive(database, path, documents, waypoints, error);
  if (result == CacheDatabase::LoadOk) database.setAdditionalWaypoints(std::move(waypoints));
  return result;
}

uint64_t zipGpxBytes(const std::string& path) {
  ZipReader reader(path);
  std::u16string error;
  if (!reader.open(error)) return 0;
  uint64_t bytes = 0;
  for (const Entry& entry : reader.entries()) bytes += std::min(entry.size, kZipLargestEntry);
  return bytes;
}
