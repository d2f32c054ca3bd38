// The filter interface and the owning list that decides which caches the
// list shows: a cache is visible exactly when every enabled filter of the
// top-level list accepts it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CStream;
class CacheDatabase;
class Geocache;
class CacheFilter;

class FilterManager {
 public:
  FilterManager();
  ~FilterManager();
  FilterManager(const FilterManager&) = delete;
  FilterManager& operator=(const FilterManager&) = delete;

  // Appends and takes ownership unless a filter with the same id exists
  // anywhere in the tree; then returns the existing one and leaves `filter`
  // with the caller.
  CacheFilter* Add(std::unique_ptr<CacheFilter>& filter);
  // Depth-first in list order; null when no filter has the id.
  CacheFilter* FindById(int32_t id) const;
  // Sets `visible` on every cache of the database.
  void Apply(CacheDatabase& database) const;
  // Number of enabled filters at the top level.
  int CountEnabled() const;
  size_t size() const { return filters_.size(); }
  CacheFilter* at(size_t index) const { return filters_[index].get(); }
  void Serialize(CStream& stream);

 private:
  std::vector<std::unique_ptr<CacheFilter>> filters_;
};

class CacheFilter {
 public:
  CacheFilter(int32_t id, std::u16string name, bool enabled = false);
  virtual ~CacheFilter();

  virtual bool Matches(Geocache& cache) = 0;
  // The base part; every filter calls it first, then handles its own part.
  virtual void Serialize(CStream& stream);

  std::u16string GetName() const { return name; }
  int32_t GetId() const { return id; }
  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool on) { enabled = on; }
  void SetTreeItem(void* item) { treeItem = item; }
  void* GetTreeItem() const { return treeItem; }

  FilterManager children;

 protected:
  std::u16string name;
  bool enabled = false;
  int32_t id = 0;
  void* treeItem = nullptr;
};

// Filter ids, in the order the list creates them.
enum FilterId : int32_t {
  kCacheTypesFilterId = 0,
  kContainersFilterId = 1,
  kBearingDistanceFilterId = 2,
  kCacheListsFilterId = 3,
  kStatesFilterId = 4,
  kCountriesFilterId = 5,
  kSearchFilterId = 6,
  kRatingsFilterId = 7,
  kTravelBugFilterId = 8,
};
