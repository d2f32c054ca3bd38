/*
 * Supplies the cache list's columns and the comparison behind each. A column id is an index into
 * several parallel tables here (comparisons, captions with widths, sample texts), so these and the
 * ColumnId enum must change together. The comparisons give the ascending order only and leave a
 * column's sort direction to the caller. Reading a column from a stream looks its comparison up
 * again from the id, with out-of-range ids falling back to one that calls all caches equal.
 */
#include "cachelist/list_column.h"

#include <cstdio>
#include <string_view>

#include "cachedb/cache_tables.h"
#include "cachedb/geocache.h"
#include "fieldnotes/field_note.h"
#include "persist/stream.h"

namespace {

// Lower-case folding of the letters users meet in cache names and owner ids:
// ASCII, Latin-1, Latin Extended-A pairs, Greek and Cyrillic capitals.
char16_t foldCase(char16_t c) {
  // Each unit folds to exactly one unit, so texts keep their length and can be compared position
  // by position. Units outside the ranges below come back unchanged.
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
  // Capitals lie 0x20 below their small letters, as 0xC9 and 0xE9 for E acute. 0xD7 is the
  // multiplication sign and has no small form.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  // The small form of this letter, y with diaeresis, is in Latin-1, outside the pairs handled
  // next.
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F) {
    // Pairs alternate capital/small; the run 0x139..0x148 and 0x179..0x17E
    // start on an odd code point.
    const bool oddRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // In the odd runs 0x139 folds to 0x13A, elsewhere 0x100 folds to 0x101. 0x138 is a small
    // letter without a capital, and it shifts the pairs after it to odd code points.
    if (oddRun ? (c % 2 == 1) : (c % 2 == 0 && c != 0x138)) return static_cast<char16_t>(c + 1);
    return c;
  }
  // 0x3A2 is an unassigned gap in the Greek capitals.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);
  // These Cyrillic capitals lie 0x50 below their small letters: 0x401 folds to 0x451. The main
  // alphabet above uses 0x20.
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
  return c;
}

// Uses only operator<, so it also serves bool, where false comes before true, and string views.
template <typename T>
int threeWay(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// The standard fixes only the sign of compare's result, so it is reduced to the -1, 0 or +1 that
// CacheCompare promises.
int compareTextExact(const std::u16string& a, const std::u16string& b) {
  const int result = a.compare(b);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int compareType(Geocache& a, Geocache& b) { return threeWay(a.typeIndex(), b.typeIndex()); }
int compareCode(Geocache& a, Geocache& b) { return compareTextNoCase(a.code, b.code); }
int compareTravelBugs(Geocache& a, Geocache& b) { return threeWay(a.travelBugCount(), b.travelBugCount()); }
int compareNote(Geocache& a, Geocache& b) { return threeWay(a.hasFieldNote(), b.hasFieldNote()); }
// Found caches come first in ascending order.
int compareFound(Geocache& a, Geocache& b) { return threeWay(!a.isFound(), !b.isFound()); }
int compareName(Geocache& a, Geocache& b) { return compareTextNoCase(a.name, b.name); }
int compareDifficulty(Geocache& a, Geocache& b) { return threeWay(a.difficulty, b.difficulty); }
int compareTerrain(Geocache& a, Geocache& b) { return threeWay(a.terrain, b.terrain); }
int compareDistance(Geocache& a, Geocache& b) { return threeWay(a.distance, b.distance); }
// Orders the compass points as text and not by angle: "E" comes before "N", and "N" before "NNW".
int compareBearing(Geocache& a, Geocache& b) { return compareTextExact(a.compassPoint, b.compassPoint); }
int compareOwner(Geocache& a, Geocache& b) { return compareTextNoCase(a.owner, b.owner); }

// The "Last Found" text is "Never" or "%i-%02i-%02i" of the newest log. It is
// ordered as text without building it: four-digit years with two-digit
// months and days order like the numbers, and every digit sorts before "N".
int lastFoundTextInto(const Geocache& cache, char (&buffer)[40]) {
  if (cache.logs.empty()) return std::snprintf(buffer, sizeof buffer, "Never");
  const DateRecord& date = cache.logs.front().date;
  return std::snprintf(buffer, sizeof buffer, "%i-%02i-%02i", date.year, date.month, date.day);
}

// Tells whether number order and text order agree for this date. A three-digit year breaks this:
// as text "999-01-01" comes after "2020-01-01", since "9" is greater than "2".
bool plainDate(const DateRecord& date) {
  return date.year >= 1000 && date.year <= 9999 && date.month <= 99 && date.day <= 99;
}

int compareLastFound(Geocache& a, Geocache& b) {
  const bool aNever = a.logs.empty();
  const bool bNever = b.logs.empty();
  // A cache without logs counts as greater, so "Never" comes last in ascending order, as its text
  // would. This must precede the calls of front() below, which need a log to be there.
  if (aNever || bNever) return threeWay(aNever, bNever);
  const DateRecord& da = a.logs.front().date;
  const DateRecord& db = b.logs.front().date;
  if (plainDate(da) && plainDate(db)) {
    if (da.year != db.year) return threeWay(da.year, db.year);
    if (da.month != db.month) return threeWay(da.month, db.month);
    return threeWay(da.day, db.day);
  }
  // Reached when at least one date is outside the plain range. Both are then compared as the texts
  // the column shows, so the order still matches the display.
  char textA[40];
  char textB[40];
  lastFoundTextInto(a, textA);
  lastFoundTextInto(b, textB);
  // The string views make this a comparison of characters; the bare arrays would be compared by
  // address.
  return threeWay(std::string_view(textA), std::string_view(textB));
}

// Containers from the smallest up; the kinds without a size come last.
int containerRank(const Geocache& cache) {
  // A cache with no container text ranks after all the named kinds, Unknown included.
  if (cache.container.empty()) return 9;
  // Indexed by the container's number in cache_tables, so the entries must stay in that table's
  // order. Micro (index 1) has rank 1 and Small (index 7) rank 2, which puts Small ahead of
  // Regular with rank 3.
  static constexpr int kRanks[cache_tables::kContainerCount] = {
      8,  // Unknown
      1,  // Micro
      5,  // Other
      3,  // Regular
      4,  // Large
      6,  // Virtual
      7,  // Not Listed
      2,  // Small
  };
  const int index = cache.containerIndex();
  // An index outside the table ranks like Unknown.
  return index >= 0 && index < cache_tables::kContainerCount ? kRanks[index] : 8;
}

int compareSize(Geocache& a, Geocache& b) { return threeWay(containerRank(a), containerRank(b)); }
int compareCacheType(Geocache& a, Geocache& b) { return compareTextNoCase(cacheTypeText(a), cacheTypeText(b)); }
// Caches without a hidden date (year 0) come first.
int compareHidden(Geocache& a, Geocache& b) {
  const DateRecord& da = a.placedDate;
  const DateRecord& db = b.placedDate;
  if (da.year != db.year) return threeWay(da.year, db.year);
  if (da.month != db.month) return threeWay(da.month, db.month);
  return threeWay(da.day, db.day);
}
int compareCountry(Geocache& a, Geocache& b) { return compareTextNoCase(a.country, b.country); }
int compareState(Geocache& a, Geocache& b) { return compareTextNoCase(a.state, b.state); }
int compareLogCount(Geocache& a, Geocache& b) { return threeWay(a.logs.size(), b.logs.size()); }
// No note first, then the note types in their order (found, not found,
// note, archive, the later ones).
int compareNoteType(Geocache& a, Geocache& b) {
  // A missing note gets -1 so that it has a place in the order and the pointer is not followed.
  const int32_t ta = a.fieldNote ? a.fieldNote->type : -1;
  const int32_t tb = b.fieldNote ? b.fieldNote->type : -1;
  return threeWay(ta, tb);
}

int compareNothing(Geocache&, Geocache&) { return 0; }

// The position is the column id. compareTravelBugs stands twice on purpose of the ids: 2 is the
// "TB" column and 17 the "TBs" column. An entry left out would shift the later ones and leave a
// null pointer at the end.
constexpr CacheCompare kCompares[kAllColumnsCount] = {
    compareType,    compareCode,       compareTravelBugs, compareNote,      compareFound,
    compareName,    compareDifficulty, compareTerrain,    compareDistance,  compareBearing,
    compareOwner,   compareLastFound,  compareSize,       compareCacheType, compareHidden,
    compareCountry, compareState,      compareTravelBugs, compareLogCount,  compareNoteType,
};

}  // namespace

int compareTextNoCase(const std::u16string& a, const std::u16string& b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  const char16_t* pa = a.data();
  const char16_t* pb = b.data();
  for (size_t i = 0; i < common; ++i) {
    // Names in a list share long prefixes; equal units need no folding.
    if (pa[i] == pb[i]) continue;
    const char16_t ca = foldCase(pa[i]);
    const char16_t cb = foldCase(pb[i]);
    // The first differing pair of folded units decides, by code unit value. Accented letters
    // therefore follow plain "z" and are not sorted by any language's rules.
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // All common units matched, so the shorter text comes first: "Park" before "Parking". Texts that
  // differ only in case and have equal length give 0.
  return threeWay(a.size(), b.size());
}

// Returns a reference and builds no text, which keeps sorting by this column free of copies. For a
// waypoint row it points into the cache itself and is good only as long as that symbol is.
const std::u16string& cacheTypeText(Geocache& cache) {
  // A waypoint row of the caches file has no cache type: its symbol says
  // what it is ("Parking Area").
  if (cache.isWaypointRow()) return cache.symbol;
  return cache_tables::typeText(cache.typeIndex());
}

CacheCompare compareForColumn(int32_t columnId) {
  if (columnId < 0 || columnId >= kAllColumnsCount) return compareNothing;
  return kCompares[columnId];
}

std::vector<ListColumn> defaultColumns() {
  struct Default {
    const char16_t* header;
    int32_t width;
    bool isText;
  };
  // Listed by column id, because the loop below takes the id as the index. Direction and
  // visibility are not listed: they keep ListColumn's defaults, ascending and visible.
  static constexpr Default kDefaults[kColumnCount] = {
      {u"Type", 12, false},  {u"Waypoint", 72, true}, {u"TB", 10, false},
      {u"Note", 10, false},  {u"Found", 10, false},   {u"Name", 200, true},
      {u"Diff.", 48, false}, {u"Terr.", 48, false},   {u"Dist.", 56, false},
      {u"Bearing", 48, false}, {u"Owner", 100, true}, {u"Last Found", 100, false},
  };
  std::vector<ListColumn> columns;
  columns.reserve(kColumnCount);
  for (int32_t id = 0; id < kColumnCount; ++id) {
    ListColumn column;
    column.header = kDefaults[id].header;
    column.width = kDefaults[id].width;
    column.columnId = id;
    column.isTextColumn = kDefaults[id].isText;
    column.compare = compareForColumn(id);
    columns.push_back(std::move(column));
  }
  return columns;
}

std::vector<ListColumn> desktopColumns() {
  struct Default {
    const char16_t* header;
    int32_t width;
    bool isText;
  };
  static constexpr Default kDefaults[kAllColumnsCount - kColumnCount] = {
      {u"Size", 64, true},   {u"Cache Type", 120, true}, {u"Hidden", 80, false}, {u"Country", 100, true},
      {u"State", 100, true}, {u"TBs", 40, false},        {u"Logs", 40, false},   {u"Note Type", 100, true},
  };
  std::vector<ListColumn> columns;
  columns.reserve(std::size(kDefaults));
  for (int32_t id = kColumnCount; id < kAllColumnsCount; ++id) {
    // The table starts at id 12, so the first desktop id is subtracted: id 14 reads entry 2,
    // "Hidden".
    const Default& row = kDefaults[id - kColumnCount];
    ListColumn column;
    column.header = row.header;
    column.width = row.width;
    column.columnId = id;
    column.visible = false;
    column.isTextColumn = row.isText;
    column.compare = compareForColumn(id);
    columns.push_back(std::move(column));
  }
  return columns;
}

std::u16string_view columnSampleText(int32_t columnId) {
  // One sample per column id, in id order. Ids 0 and 2 to 5 have an empty one, the same answer an
  // id out of range gets, so a caller needs another width for those.
  static constexpr std::u16string_view kSamples[kAllColumnsCount] = {
      u"",
      u"GCZZZZZ",
      u"",
      u"",
      u"",
      u"",
      u"4.5",
      u"4.5",
      u"25000.00",
      u"NNW",
      u"Owner's name",
      u"2026-12-31",
      u"Not Listed",
      u"Letterbox Hybrid",
      u"2026-12-31",
      u"United Kingdom",
      u"Rheinland-Pfalz",
      u"99",
      u"999",
      u"Didn't find it",
  };
  if (columnId < 0 || columnId >= kAllColumnsCount) return {};
  return kSamples[columnId];
}

// Writing and reading must name the same fields in the same order, since the record carries no
// field names.
int32_t ListColumn::Serialize(CStream& stream) {
  if (stream.IsWriting()) {
    stream.Put(int32_t{100});
    stream.Put(columnId);
    stream.Put(header);
    stream.Put(width);
    stream.Put(sortDirection);
    stream.Put(visible);
    stream.Put(isTextColumn);
    return 100;
  }
  int32_t version = 0;
  stream.Get(version);
  // A record below version 100 ends the read here, leaving the column's other members as they
  // were.
  if (version < 100) return version;
  stream.Get(columnId);
  stream.Get(header);
  stream.Get(width);
  stream.Get(sortDirection);
  stream.Get(visible);
  stream.Get(isTextColumn);
  // Any stored number becomes a valid direction: negative values give -1, zero and positive ones
  // +1.
  sortDirection = sortDirection < 0 ? -1 : 1;
  // The comparison is a function pointer and not in the record, so it has to be set again once the
  // id is known.
  compare = compareForColumn(columnId);
  return version;
}
