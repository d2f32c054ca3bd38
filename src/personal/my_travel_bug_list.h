// The travel bugs the user owns or carries, each with where it is now:
// "Inventory" (with the user) or the waypoint code of the cache where the
// user left it. After every GPX load the loaded caches' travel bug lists are
// brought in line with it, whatever the file says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cachedb/geocache.h"

class CacheDatabase;
class CStream;

inline constexpr char16_t kInventoryLocation[] = u"Inventory";

class MyTravelBug : public TravelBug {
 public:
  std::u16string location;  // kInventoryLocation or a cache code
  int32_t serial = 0;       // 0 for bugs taken from a cache without one

  // Returns the record version written or read (0 past the end of the data).
  int32_t Serialize(CStream& stream);
};

class MyTravelBugList {
 public:
  using Entries = std::vector<std::unique_ptr<MyTravelBug>>;

  MyTravelBugList();
  ~MyTravelBugList();
  MyTravelBugList(const MyTravelBugList&) = delete;
  MyTravelBugList& operator=(const MyTravelBugList&) = delete;

  // The first entry with this serial and name, or a new one in the
  // inventory appended for them.
  MyTravelBug* FindOrAdd(int32_t serial, const std::u16string& name);
  // The first entry with this reference, or null.
  MyTravelBug* FindByReference(const std::u16string& reference) const;
  // The first entry with this reference or this serial, or null.
  MyTravelBug* FindDuplicate(const std::u16string& reference, int32_t serial) const;
  // Destroys the entry; one not in the list is ignored.
  void Remove(MyTravelBug* entry);
  void clear() { entries_.clear(); }

  size_t count() const { return entries_.size(); }
  MyTravelBug* at(size_t index) const { return entries_[index].get(); }
  Entries::const_iterator begin() const { return entries_.begin(); }
  Entries::const_iterator end() const { return entries_.end(); }

  void Serialize(CStream& stream);

 private:
  Entries entries_;
};

// Runs after every GPX load: a travel bug of the user that is elsewhere is
// taken out of the cache that lists it, and one the user left in a cache is
// added to that cache when the file does not list it.
void reconcileTravelBugs(CacheDatabase& database, const MyTravelBugList& travelBugs);
