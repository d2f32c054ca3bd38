// Named coordinates with a comment: the program-wide coordinate bookmarks and
// the extra waypoints of each of the user's own caches use the same list.
// The list owns its waypoints; pointers to them stay valid until they are
// removed or the list is cleared or re-read.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CStream;

struct Waypoint {
  double latitude = 0;   // decimal degrees, north positive
  double longitude = 0;  // decimal degrees, east positive
  std::u16string name;
  std::u16string comment;

  // Returns the record version written or read (0 past the end of the data).
  int32_t Serialize(CStream& stream);
};

class WaypointList {
 public:
  using Waypoints = std::vector<std::unique_ptr<Waypoint>>;

  WaypointList();
  ~WaypointList();
  WaypointList(const WaypointList&) = delete;
  WaypointList& operator=(const WaypointList&) = delete;

  // Appends and takes ownership; returns the appended waypoint.
  Waypoint* Append(std::unique_ptr<Waypoint> waypoint);
  // Destroys the waypoint; one not in the list is ignored.
  void Remove(Waypoint* waypoint);
  void clear() { waypoints_.clear(); }

  size_t count() const { return waypoints_.size(); }
  bool empty() const { return waypoints_.empty(); }
  Waypoint* at(size_t index) const { return waypoints_[index].get(); }
  Waypoints::const_iterator begin() const { return waypoints_.begin(); }
  Waypoints::const_iterator end() const { return waypoints_.end(); }

  // The name a new waypoint gets: "Wp#" and the number of waypoints already
  // in the list, so numbers repeat after a deletion.
  std::u16string newWaypointName() const;

  // Replaces the list with the records of a GPX file (code as name, cache
  // name or description as comment). The file is loaded into a temporary
  // database made active for the load only, with every text kept in memory.
  // Returns the loader's result (CacheDatabase::LoadResult); on failure the
  // list is unchanged and `errorText` holds the loader's message.
  int ImportGpx(const std::string& path, std::u16string& errorText);

  void Serialize(CStream& stream);

 private:
  Waypoints waypoints_;
};
