// The in-memory records of the loaded GPX data: one Geocache per `wpt`, with
// its logs and travel bugs in file order, and the per-cache user state the
// list needs (visibility, ignored, distance, compass point, field note, row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "cachedb/cache_attribute.h"
#include "persist/date_record.h"

class CStream;
struct FieldNote;
class WaypointList;

// A text field of a log in eight bytes; a loaded file holds hundreds of
// thousands of logs. It is empty, a short text shared with every equal one
// (log types and finder names repeat across thousands of logs), a text of
// its own, a long text kept as the UTF-8 bytes it was loaded from (half the
// memory of most texts; most log texts are never shown) and decoded when
// first read, or a text-store reference kept as offset and length and
// spelled out ("{@|~|#}&offset&length") when first read. It reads as a
// `const std::u16string&` or `std::u16string_view` wherever one is expected
// and is assigned from either.
class LogText {
 public:
  LogText() = default;
  LogText(const std::u16string& text) { assign(text); }  // NOLINT: reads like a string
  LogText(std::u16string_view text) { assign(text); }    // NOLINT
  LogText(const char16_t* text) { assign(text); }        // NOLINT
  LogText(const LogText& other);
  LogText(LogText&& other) noexcept : bits_(other.bits_) { other.bits_ = 0; }
  LogText& operator=(const LogText& other);
  LogText& operator=(LogText&& other) noexcept;
  LogText& operator=(const std::u16string& text) { return assign(text); }
  LogText& operator=(std::u16string_view text) { return assign(text); }
  LogText& operator=(const char16_t* text) { return assign(text); }
  ~LogText() { release(); }

  LogText& assign(std::u16string_view text);
  // The same text as assign(fromUtf8(utf8)); a long one keeps its bytes
  // until first read.
  LogText& assignUtf8(std::string_view utf8);
  // A reference to `length` bytes at `offset` of the text store.
  LogText& assignStored(int64_t offset, int64_t length);

  const std::u16string& str() const;
  operator const std::u16string&() const { return str(); }  // NOLINT
  operator std::u16string_view() const { return str(); }    // NOLINT
  bool empty() const { return str().empty(); }
  size_t size() const { return str().size(); }
  const char16_t* data() const { return str().data(); }
  const char16_t* c_str() const { return str().c_str(); }

  friend bool operator==(const LogText& a, const LogText& b) { return a.str() == b.str(); }
  friend bool operator==(const LogText& a, const std::u16string& b) { return a.str() == b; }
  friend bool operator==(const LogText& a, std::u16string_view b) { return std::u16string_view(a.str()) == b; }
  friend bool operator==(const LogText& a, const char16_t* b) { return std::u16string_view(a.str()) == b; }
  // Test output as UTF-8.
  friend void PrintTo(const LogText& text, std::ostream* out);

 private:
  void release();
  // Low two bits: 0 empty (all bits 0) or UTF-8 bytes, 1 shared text, 2 own
  // text, 3 stored reference (offset in the top 40 bits, length in the 22
  // below). Decoding bytes or spelling out a reference turns them into an
  // own text, hence mutable.
  mutable uintptr_t bits_ = 0;
};

class CacheLog {
 public:
  double latitude = 0;
  double longitude = 0;
  int32_t logId = 0;
  DateRecord date;
  bool textEncoded = false;  // placed here to keep the record small
  bool textStored = false;   // text is a text-store reference
  LogText type;
  LogText finder;
  LogText text;  // or a text-store reference

  // Index in the log type table (see cache_tables.h); 6 ("Other") for a
  // text not in it.
  int typeIndex() const;
  // GPX text of a log type index; empty for an index without one.
  static const std::u16string& typeText(int index);
};

class TravelBug {
 public:
  int32_t id = 0;
  std::u16string reference;  // public code; the key travel bugs match by
  std::u16string name;
};

class Geocache {
 public:
  Geocache();
  virtual ~Geocache();
  Geocache(const Geocache&) = default;
  Geocache& operator=(const Geocache&) = default;

  int32_t listIndex = -1;
  int32_t cacheId = 0;  // placed here to keep the record small
  double latitude = 0;
  double longitude = 0;
  DateRecord placedDate;
  std::u16string code;
  bool visible = false;
  bool ignored = false;
  // False for a cache whose file gave no usable position (a lat or lon that
  // is missing, empty, not a number, infinite or out of range): it is listed
  // without distance, its page says so, and exports and the map leave it
  // out. latitude and longitude are then 0.
  bool hasCoordinates = true;
  int32_t cachedTypeIndex = -1;  // -1 until typeIndex() first runs
  bool available = true;
  bool archived = false;
  bool shortDescriptionIsHtml = false;
  bool longDescriptionIsHtml = false;
  // The description is a text-store reference, not a text that looks like
  // one.
  bool shortDescriptionStored = false;
  bool longDescriptionStored = false;
  double distance = 0;
  double difficulty = 0;
  double terrain = 0;
  std::u16string symbol;
  std::u16string type;
  std::u16string container;
  std::u16string name;
  std::u16string placedBy;
  std::u16string owner;
  std::u16string country;
  std::u16string state;
  std::u16string shortDescription;  // or a text-store reference
  std::u16string longDescription;   // or a text-store reference
  std::u16string encodedHints;
  std::u16string compassPoint;
  // What a GPX export writes back as it was read: the wpt's own `type`
  // ("Geocache|Traditional Cache", "Waypoint|Parking Area"), its `cmt`, its
  // `url` and `urlname` (UTF-8 as read) and the owner's account number (0
  // when the file gave none).
  LogText gpxType;
  LogText comment;
  std::string url;
  std::string urlName;
  int32_t ownerId = 0;
  FieldNote* fieldNote = nullptr;        // owned by the note store
  WaypointList* waypoints = nullptr;     // owned by the user's cache list
  std::vector<CacheLog> logs;            // file order, newest first
  std::vector<TravelBug> travelBugs;     // file order
  std::vector<CacheAttribute> attributes;  // file order

  // Restores the scalar defaults.
  void reset();

  // Cache type index (4 for a type not in the table, see cache_tables.h);
  // cached.
  int typeIndex();
  // Container index (0 for a text not in the table).
  int containerIndex() const;

  // Derived user states.
  // Only the site's symbol of a found cache, "Geocache Found" in any case,
  // marks a find; "Geocache" and the symbols of waypoints ("Parking Area")
  // do not.
  bool isFound() const;
  // A wpt of the caches file without the cache extension (an export's
  // parking or stage point listed as a row): no cache type, id or
  // container, and neither its type nor its symbol names a geocache.
  bool isWaypointRow() const;
  bool isDisabled() const { return !available; }
  bool hasFieldNote() const { return fieldNote != nullptr; }
  bool hasTravelBugs() const { return !travelBugs.empty(); }
  // The first characters of owner, as many as alias has, equal alias
  // ignoring case; false for an empty alias.
  bool isOwnedBy(const std::u16string& alias) const;

  CacheLog& addLog(CacheLog log = {});
  TravelBug& addTravelBug(TravelBug tb = {});
  // Removes the first travel bug whose reference equals tb.reference.
  void removeTravelBug(const TravelBug& tb);
  size_t travelBugCount() const { return travelBugs.size(); }

  // Log cursor: currentLog() is the log last added or reached; null when none.
  CacheLog* firstLog();
  CacheLog* nextLog();
  bool atLogsEnd() const;
  CacheLog* currentLog();
  TravelBug* firstTravelBug();
  TravelBug* nextTravelBug();
  bool atTravelBugsEnd() const;
  TravelBug* currentTravelBug();

  // "Never" without logs, else the first log's date as "%i-%02i-%02i".
  std::u16string lastLogDateText() const;

  // The stream record of the user's own caches (defined with the personal
  // data, which owns waypoint lists and notes of those caches).
  void serialize(CStream& stream);

  // The display names of the type and container tables.
  static const std::u16string& typeText(int index);        // GPX type text
  static const std::u16string& containerText(int index);   // GPX container text
  // Name of a type index in the cache type filter, e.g. "Mystery/Puzzle Cache".
  static const std::u16string& typeFilterName(int index);
  // Label of a type index in the file statistics, e.g. "CITO".
  static const std::u16string& typeStatisticsLabel(int index);

 private:
  uint32_t logCursor_ = 0;  // == logs.size() when past the end / none
  uint32_t travelBugCursor_ = 0;
};
