#include "cachedb/gpx_file_set.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "cachedb/additional_waypoint.h"
#include "cachedb/zip_input.h"
#include "persist/base_exception.h"
#include "persist/clock.h"
#include "persist/text_util.h"

namespace {

auto dateKey(const DateRecord& date) {
  return std::tie(date.year, date.month, date.day, date.hour, date.minute, date.second, date.milliseconds);
}

bool isLater(const DateRecord& a, const DateRecord& b) { return dateKey(a) > dateKey(b); }

DateRecord modificationTime(const std::string& path) {
  struct stat status {};
  std::tm utc{};
  if (stat(path.c_str(), &status) != 0 || gmtime_r(&status.st_mtim.tv_sec, &utc) == nullptr) return {};
  return dateRecordOf(utc, static_cast<uint16_t>(status.st_mtim.tv_nsec / 1000000));
}

// The same file however it is named ("a.gpx", "./a.gpx", a link to it).
std::string fileKey(const std::string& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

uint64_t gpxBytes(const std::string& path, bool archive) {
  if (archive) return zipGpxBytes(path);
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<uint64_t>(size);
}

// Reads one file's caches after those of the files before it, and its
// waypoints into `waypoints`; a failure adds nothing.
int readOneFile(CacheDatabase& database, LoadedGpxFile& file, WaypointFile& waypoints) {
  const size_t first = database.caches.size();
  database.gpxTime = DateRecord{};
  int result = CacheDatabase::LoadOk;
  if (isZipArchive(file.path)) {
    std::vector<GpxDocument> documents;
    result = readZipArchive(database, file.path, documents, waypoints, file.error);
    for (const GpxDocument& document : documents) {
      if (isLater(document.time, file.time)) file.time = document.time;
    }
  } else {
    result = database.readFile(file.path);
    if (result == CacheDatabase::LoadParseFailed) {
      file.error = fileNameToUtf16(file.path) + u": " + database.lastError();
    } else if (result != CacheDatabase::LoadOk) {
      file.error = database.lastError();
    } else {
      file.time = database.gpxTime;
      if (const std::string companion = findCompanionWaypointFile(file.path); !companion.empty()) {
        std::u16string error;
        // What could be read of it is kept, as for a file loaded alone.
        if (readAdditionalWaypoints(companion, waypoints, error) != CacheDatabase::LoadOk) {
          file.error = u"Waypoint file " + fileNameToUtf16(companion) + u": " + error;
        }
      }
    }
  }
  if (result != CacheDatabase::LoadOk) {
    database.eraseCaches(first);
    waypoints = WaypointFile{};
    return result;
  }
  file.caches = database.caches.size() - first;
  file.waypoints = waypoints.waypoints.size();
  if (file.time == DateRecord{}) file.time = modificationTime(file.path);
  return result;
}

// Adds the logs of `from` that `into` lacks (by log id; logs without an id
// by date, finder and type), newest first; equal dates keep `into`'s first.
// `ids` is scratch space, reused from cache to cache.
void uniteLogs(Geocache& into, Geocache& from, std::vector<int32_t>& ids) {
  if (from.logs.empty()) return;
  ids.clear();
  for (const CacheLog& log : into.logs) ids.push_back(log.logId);
  std::sort(ids.begin(), ids.end());
  const size_t before = into.logs.size();
  for (CacheLog& log : from.logs) {
    bool known = false;
    if (log.logId != 0) {
      known = std::binary_search(ids.begin(), ids.end(), log.logId);
    } else {
      known = std::any_of(
          into.logs.begin(), into.logs.begin() + static_cast<std::ptrdiff_t>(before), [&log](const CacheLog& kept) {
            return kept.logId == 0 && kept.date == log.date && kept.finder == log.finder && kept.type == log.type;
          });
    }
    if (!known) into.logs.push_back(std::move(log));
  }
  from.logs.clear();
  if (into.logs.size() == before) return;
  std::stable_sort(into.logs.begin(), into.logs.end(),
                   [](const CacheLog& a, const CacheLog& b) { return isLater(a.date, b.date); });
}

struct CacheRange {
  size_t first = 0;
  size_t count = 0;
  size_t file = 0;  // index into the loaded files
};

// One record per code: the newest file's (a later file wins a tie), in the
// place of the code's first appearance, with every file's logs.
void mergeCaches(CacheDatabase& database, const std::vector<CacheRange>& ranges,
                 const std::vector<LoadedGpxFile>& files) {
  auto& caches = database.caches;
  // Views into the codes of records that live until the end of the merge.
  std::unordered_map<std::u16string_view, size_t> slotOfCode;
  slotOfCode.reserve(caches.size());
  std::vector<size_t> kept;  // per slot, the index of its record in `caches`
  std::vector<size_t> keptFile;
  kept.reserve(caches.size());
  keptFile.reserve(caches.size());
  std::vector<int32_t> ids;
  size_t duplicates = 0;
  for (const CacheRange& range : ranges) {
    for (size_t i = range.first; i < range.first + range.count; ++i) {
      Geocache& cache = *caches[i];
      // Rows without a code (waypoints of an export) are never one cache.
      if (!cache.code.empty()) {
        const auto [slot, added] = slotOfCode.try_emplace(std::u16string_view(cache.code), kept.size());
        if (!added) {
          ++duplicates;
          const size_t s = slot->second;
          if (isLater(files[keptFile[s]].time, files[range.file].time)) {
            uniteLogs(*caches[kept[s]], cache, ids);
          } else {
            uniteLogs(cache, *caches[kept[s]], ids);
            kept[s] = i;
            keptFile[s] = range.file;
          }
          continue;
        }
      }
      kept.push_back(i);
      keptFile.push_back(range.file);
    }
  }
  if (duplicates == 0) return;
  std::vector<std::unique_ptr<Geocache>> merged;
  merged.reserve(kept.size());
  for (size_t index : kept) merged.push_back(std::move(caches[index]));
  // The records that lost go with the old vector; the views are not used again.
  slotOfCode.clear();
  caches.swap(merged);
}

// One waypoint per code, the newest file's, in the place of its first
// appearance.
WaypointFile mergeWaypoints(std::vector<WaypointFile>& perFile, const std::vector<LoadedGpxFile>& files) {
  WaypointFile all;
  size_t total = 0;
  for (const WaypointFile& file : perFile) total += file.waypoints.size();
  all.waypoints.reserve(total);
  all.parentCodes.reserve(total);
  std::unordered_map<std::u16string, size_t> slotOfCode;
  std::vector<size_t> fileOf;
  for (size_t f = 0; f < perFile.size(); ++f) {
    WaypointFile& file = perFile[f];
    for (size_t i = 0; i < file.waypoints.size(); ++i) {
      std::u16string parent = i < file.parentCodes.size() ? std::move(file.parentCodes[i]) : std::u16string();
      AdditionalWaypoint& waypoint = file.waypoints[i];
      if (!waypoint.code.empty()) {
        const auto [slot, added] = slotOfCode.try_emplace(waypoint.code, all.waypoints.size());
        if (!added) {
          if (!isLater(files[fileOf[slot->second]].time, files[f].time)) {
            all.waypoints[slot->second] = std::move(waypoint);
            all.parentCodes[slot->second] = std::move(parent);
            fileOf[slot->second] = f;
          }
          continue;
        }
      }
      all.waypoints.push_back(std::move(waypoint));
      all.parentCodes.push_back(std::move(parent));
      fileOf.push_back(f);
    }
  }
  return all;
}

}  // namespace

int loadGpxFiles(CacheDatabase& database, const std::vector<std::string>& paths, bool textStoreEnabled) {
  database.beginLoad(textStoreEnabled);
  // Each file once; a companion waypoint file chosen with its GPX file is
  // read with it, not as a list of its own.
  std::unordered_set<std::string> given;
  for (const std::string& path : paths) given.insert(fileKey(path));
  std::unordered_set<std::string> companions;
  for (const std::string& path : paths) {
    for (const std::string& companion : companionWaypointPaths(path)) {
      if (std::string key = fileKey(companion); given.count(key) != 0) companions.insert(std::move(key));
    }
  }
  std::vector<LoadedGpxFile> files;
  std::unordered_set<std::string> seen;
  for (const std::string& path : paths) {
    std::string key = fileKey(path);
    if (companions.count(key) != 0 || !seen.insert(std::move(key)).second) continue;
    LoadedGpxFile file;
    file.path = path;
    files.push_back(std::move(file));
  }
  std::vector<bool> archive(files.size());
  uint64_t total = 0;
  for (size_t f = 0; f < files.size(); ++f) {
    archive[f] = isZipArchive(files[f].path);
    total += gpxBytes(files[f].path, archive[f]);
  }
  database.setLoadProgress(0, total);

  std::vector<WaypointFile> waypoints(files.size());
  std::vector<CacheRange> ranges;
  ranges.reserve(files.size());
  int firstFailure = CacheDatabase::LoadOk;
  std::u16string errors;
  for (size_t f = 0; f < files.size(); ++f) {
    LoadedGpxFile& file = files[f];
    const size_t first = database.caches.size();
    const uint64_t done = database.loadProgressDone();
    file.result = readOneFile(database, file, waypoints[f]);
    // A file that stopped early still counts whole towards the progress.
    database.setLoadProgress(done + gpxBytes(file.path, archive[f]), total);
    if (file.result == CacheDatabase::LoadCancelled) {
      database.endLoad(CacheDatabase::LoadCancelled);
      return CacheDatabase::LoadCancelled;
    }
    if (!file.error.empty()) {
      CBaseException failure;
      failure.source = u"loadGpxFiles()";
      failure.message = file.error;
      failure.Log();
      errors += file.error;
      if (errors.back() != u'\n') errors += u'\n';
    }
    if (file.result != CacheDatabase::LoadOk) {
      if (firstFailure == CacheDatabase::LoadOk) firstFailure = file.result;
      continue;
    }
    ranges.push_back({first, file.caches, f});
  }
  if (ranges.empty()) {
    database.setLastError(errors);
    database.loadedFiles = std::move(files);
    database.endLoad(firstFailure);
    return firstFailure;
  }
  mergeCaches(database, ranges, files);
  database.setAdditionalWaypoints(mergeWaypoints(waypoints, files));
  // The header of the newest file is the list's.
  DateRecord newest;
  for (const CacheRange& range : ranges) {
    if (isLater(files[range.file].time, newest)) newest = files[range.file].time;
  }
  database.gpxTime = newest;
  database.setLastError(errors);
  database.loadedFiles = std::move(files);
  database.endLoad(CacheDatabase::LoadOk);
  return CacheDatabase::LoadOk;
}
