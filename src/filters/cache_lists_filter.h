// "Cache Attributes": keeps the user's ignored caches and hides them, and
// can hide found or unavailable caches, or show only found caches or only
// caches with a field note. The only filter enabled from the start.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "filters/cache_filter.h"

class CacheDatabase;

class CacheListsFilter : public CacheFilter {
 public:
  enum ShowOnlyMode : int32_t { ShowOnlyFound = 0, ShowOnlyWithFieldNotes = 1 };

  // One row of the "Ignored Caches" list: "(" code ") " name.
  struct IgnoredEntry {
    std::u16string text;
    Geocache* cache = nullptr;
  };

  CacheListsFilter();

  bool Matches(Geocache& cache) override;
  void Serialize(CStream& stream) override;

  // A non-empty symbol, or a field note of type "found it".
  static bool countsAsFound(const Geocache& cache);
  static bool countsAsUnavailable(const Geocache& cache);

  bool IsIgnored(int32_t cacheId) const;
  // Both mark the cache, update the id list and set the cache's `visible`
  // from this filter alone, enabled or not, so a list row can go at once.
  void Ignore(Geocache& cache);
  void Unignore(Geocache& cache);

  // Rows for the loaded caches marked ignored, in database order (the list
  // box sorts them); ids of caches not in the file do not appear.
  static std::vector<IgnoredEntry> ignoredEntries(CacheDatabase& database);
  // Unignore on every ignored cache of the database.
  void UnignoreAll(CacheDatabase& database);

  const std::vector<int32_t>& ignoredIds() const { return ignoredIds_; }

  // The dialog's settings, read and written directly by it.
  bool showIgnored = false;
  bool hideFound = false;
  bool hideUnavailable = false;
  bool useShowOnly = false;
  int32_t showOnlyMode = ShowOnlyFound;  // any value but 0 means field notes

 private:
  void forget(int32_t cacheId);

  // In the order the settings file keeps them (an id a file holds twice
  // stays twice).
  std::vector<int32_t> ignoredIds_;
  // How often each id stands in ignoredIds_: the look-up of every cache of a
  // load and of every cache of a large selection, which a search of the list
  // made quadratic.
  std::unordered_map<int32_t, uint32_t> ignoredCounts_;
};
