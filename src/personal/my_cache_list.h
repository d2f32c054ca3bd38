// The user's own caches: full cache records kept apart from the loaded GPX
// data, saved in the settings file and kept across loads. The list owns each
// cache together with its waypoint list and field note, and destroys them
// with the cache.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "cachedb/geocache.h"

class CacheDatabase;
class CStream;

class MyCacheList {
 public:
  // Destroys a cache with the waypoint list and field note it owns here.
  struct CacheDeleter {
    void operator()(Geocache* cache) const;
  };
  using OwnedCache = std::unique_ptr<Geocache, CacheDeleter>;
  using Caches = std::vector<OwnedCache>;

  MyCacheList();
  ~MyCacheList();
  MyCacheList(const MyCacheList&) = delete;
  MyCacheList& operator=(const MyCacheList&) = delete;

  // Appends a cache with the placeholder texts of a new listing, the current
  // local time as placed date, an empty waypoint list and an empty field note.
  Geocache* CreateCache(const std::u16string& owner);
  // True when a cache of the list has the same name and the same code.
  bool Contains(const Geocache& cache) const;
  // Destroys the cache; one not in the list is ignored.
  void Remove(Geocache* cache);
  // Makes `target` a copy of `source` from the loaded database without its
  // logs and travel bugs, keeping the target's own waypoint list and field
  // note (which takes the source's note content when the source has one).
  // Long texts held in the database's text store are fetched into the copy.
  static void CopyCache(CacheDatabase& database, Geocache& target, const Geocache& source);

  void clear() { caches_.clear(); }
  size_t count() const { return caches_.size(); }
  Geocache* at(size_t index) const { return caches_[index].get(); }
  Caches::const_iterator begin() const { return caches_.begin(); }
  Caches::const_iterator end() const { return caches_.end(); }

  void Serialize(CStream& stream);

 private:
  Caches caches_;
};
