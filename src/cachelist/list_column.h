// One column of the cache list: caption, width, its own sort direction and
// the comparison that orders two caches by the column's key. The comparison
// is chosen from the column id and never stored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Geocache;

// Natural (ascending) order of two caches by one key: -1, 0 or +1. Takes the
// caches by reference and never copies their texts.
using CacheCompare = int (*)(Geocache& a, Geocache& b);

enum ColumnId : int32_t {
  kTypeColumn = 0,
  kWaypointColumn = 1,
  kTravelBugColumn = 2,
  kNoteColumn = 3,
  kFoundColumn = 4,
  kNameColumn = 5,
  kDifficultyColumn = 6,
  kTerrainColumn = 7,
  kDistanceColumn = 8,
  kBearingColumn = 9,
  kOwnerColumn = 10,
  kLastFoundColumn = 11,
  kColumnCount = 12,  // the columns of the settings file
  // The desktop's own columns, kept in Desktop.ini and never in the
  // settings file.
  kSizeColumn = 12,
  kCacheTypeColumn = 13,
  kHiddenColumn = 14,
  kCountryColumn = 15,
  kStateColumn = 16,
  kTravelBugCountColumn = 17,
  kLogCountColumn = 18,
  kNoteTypeColumn = 19,
  kAllColumnsCount = 20,
};

// Whether a column id names one of the desktop's own columns (12..19).
inline bool isDesktopColumn(int32_t columnId) { return columnId >= kColumnCount && columnId < kAllColumnsCount; }

struct ListColumn {
  std::u16string header;   // caption, and the column's identity when sorting
  int32_t width = 0;       // pixels
  int32_t sortDirection = 1;  // +1 ascending, -1 descending
  int32_t columnId = 0;
  bool visible = true;
  bool isTextColumn = false;  // saved with the settings, otherwise unused
  CacheCompare compare = nullptr;

  // The stream record: int 100, id, header, width, direction, visible, text
  // flag. Returns the record version (0 past the end of the data, when
  // nothing else was read).
  int32_t Serialize(class CStream& stream);
};

// The comparison for a column id; ids outside 0..19 get one that calls every
// pair equal, so a damaged settings file cannot break sorting.
CacheCompare compareForColumn(int32_t columnId);
// The twelve columns in their fixed order with their default widths.
std::vector<ListColumn> defaultColumns();
// The desktop's eight columns (ids 12..19), hidden, with their default widths.
std::vector<ListColumn> desktopColumns();
// A long typical value of the column ("25000.00" for "Dist."), for a window
// to size the column so that its values show whole; empty for image columns.
std::u16string_view columnSampleText(int32_t columnId);

// The text of the "Cache Type" column: the type's GPX spelling, or for a
// waypoint row of the caches file (no cache type) its symbol.
const std::u16string& cacheTypeText(Geocache& cache);

// Case-insensitive order of two texts (letters folded to lower case), the
// order of the "Waypoint", "Name" and "Owner" columns.
int compareTextNoCase(const std::u16string& a, const std::u16string& b);
