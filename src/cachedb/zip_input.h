// GPX files inside ZIP archives, as the listing site delivers a pocket query:
// the caches' GPX and its "-wpts" waypoint file in one archive. An archive is
// known by its first bytes, whatever its name. Its GPX entries are inflated
// chunk by chunk straight into the loader; nothing is extracted to disk. An
// archive that is encrypted, truncated or damaged, holds no GPX entry, or
// inflates past the caps below (checked while inflating, whatever its headers
// claim) is refused whole, with a message, and adds no cache.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cachedb/additional_waypoint.h"
#include "persist/date_record.h"

class CacheDatabase;

// Caps against archive bombs.
inline constexpr uint64_t kZipMostEntries = 1000;
inline constexpr uint64_t kZipLargestEntry = uint64_t{4} << 30;  // inflated bytes of one entry
// Inflated bytes of an entry may exceed this many times its packed bytes
// only while they are fewer than kZipInflationAllowance: GPX text packs
// five to twenty times, a bomb a thousand.
inline constexpr uint64_t kZipMostInflation = 100;
inline constexpr uint64_t kZipInflationAllowance = uint64_t{1} << 20;

// True when the file starts with a ZIP signature (a local file header, or
// the end record of an empty archive).
bool isZipArchive(const std::string& path);

// One GPX document of a load: the caches it added to the database (from
// `firstCache`, `cacheCount` of them) and the date of its GPX header.
struct GpxDocument {
  std::string name;  // the file's path, or the entry's name (UTF-8) inside an archive
  size_t firstCache = 0;
  size_t cacheCount = 0;
  DateRecord time;
};

// Appends the caches of every GPX entry of the archive to the database
// (after its beginLoad) and collects the waypoints of its waypoint entries,
// read after the cache entries: an entry named like a waypoint file
// ("12345-wpts.gpx", "12345_wpts.gpx") or one whose `wpt`s all lack the
// cache extension while another entry has caches. An archive of waypoint
// entries only lists them as caches, as the waypoint file alone does.
// Returns a CacheDatabase::LoadResult; after a failure the database holds
// what it held before and `error` says why (one line, ending in a line feed).
int readZipArchive(CacheDatabase& database, const std::string& path, std::vector<GpxDocument>& documents,
                   WaypointFile& waypoints, std::u16string& error);

// CacheDatabase::load of an archive: readZipArchive with the waypoints
// joined to the caches.
int loadZipArchive(CacheDatabase& database, const std::string& path, std::u16string& error);

// The inflated bytes the archive's GPX entries claim, for progress; 0 when
// it cannot be opened.
uint64_t zipGpxBytes(const std::string& path);
