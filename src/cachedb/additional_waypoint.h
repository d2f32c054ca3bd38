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
class GpxByteSource;

// A pocket query holds tens of thousands of these, so the record is small:
// the name and comment stay the UTF-8 bytes they were read as (what pages
// and files write; short names need no allocation), and each type text is
// held once and shared.
class AdditionalWaypoint {
 public:
  double latitude = 0;
  double longitude = 0;
  Geocache* parent = nullptr;  // none: an orphan, whose cache is not loaded
  std::u16string code;         // "PK1234": a prefix, then the parent's code without its own
  std::string name;            // `desc`, UTF-8
  std::string comment;         // `cmt`, UTF-8

  // `type` ("Waypoint|Parking Area"), or `sym` when there is none.
  const std::u16string& type() const { return *type_; }
  void setType(std::u16string_view type);
  // The type for people: the part after the last "|" ("Parking Area").
  std::u16string_view typeName() const;

 private:
  const std::u16string* type_ = &noType();
  static const std::u16string& noType();
};

// The companion waypoint files of a GPX file, in the order they are tried:
// the same name with "-wpts" before the extension, then with "_wpts".
std::vector<std::string> companionWaypointPaths(const std::string& gpxPath);
// The first of them that is a regular file; empty when there is none.
std::string findCompanionWaypointFile(const std::string& gpxPath);

// What a waypoint file holds: its waypoints in file order and, beside each,
// the code of the cache an extension element (such as gsak:Parent) names as
// its parent, empty when none does.
struct WaypointFile {
  std::vector<AdditionalWaypoint> waypoints;
  std::vector<std::u16string> parentCodes;
};

// Reads the waypoints without a cache extension of a GPX file into `file`.
// Returns a CacheDatabase::LoadResult (LoadOk, LoadOpenFailed or
// LoadParseFailed) with the message of a failure in `error`, worded like the
// cache loader's; the waypoints completed before a parse error are kept.
int readAdditionalWaypoints(const std::string& path, WaypointFile& file, std::u16string& error);
// The same over a document's bytes (an archive entry); a failing source
// gives LoadOpenFailed with its message.
int readAdditionalWaypoints(GpxByteSource& source, WaypointFile& file, std::u16string& error);
