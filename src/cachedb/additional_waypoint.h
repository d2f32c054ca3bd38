// A cache's additional waypoints: the parking spot, the stages, the trailhead
// or the final location that a pocket query delivers in a waypoint file of
// its own beside the caches ("12345.gpx" and "12345-wpts.gpx"). The reader
// takes the `wpt` elements of such a file that carry no cache extension; the
// database joins them to their caches (CacheDatabase::setAdditionalWaypoints).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class Geocache;

class AdditionalWaypoint {
 public:
  double latitude = 0;
  double longitude = 0;
  std::u16string code;     // "PK1234": a prefix, then the parent's code without its own
  std::u16string name;     // `desc`
  std::u16string type;     // `type` ("Waypoint|Parking Area"), or `sym` when there is none
  std::u16string comment;  // `cmt`
  // The cache an extension element (such as gsak:Parent) names; emptied by
  // the join.
  std::u16string parentCode;
  Geocache* parent = nullptr;  // none: an orphan, whose cache is not loaded

  // The type for people: the part after the last "|" ("Parking Area").
  std::u16string_view typeName() const;
};

// The companion waypoint files of a GPX file, in the order they are tried:
// the same name with "-wpts" before the extension, then with "_wpts".
std::vector<std::string> companionWaypointPaths(const std::string& gpxPath);
// The first of them that is a regular file; empty when there is none.
std::string findCompanionWaypointFile(const std::string& gpxPath);

// Reads the waypoints without a cache extension of a GPX file. Returns a
// CacheDatabase::LoadResult (LoadOk, LoadOpenFailed or LoadParseFailed) with
// the message of a failure in `error`, worded like the cache loader's; the
// waypoints completed before a parse error are kept.
int readAdditionalWaypoints(const std::string& path, std::vector<AdditionalWaypoint>& waypoints,
                            std::u16string& error);
