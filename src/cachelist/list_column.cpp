#include "cachelist/list_column.h"

#include <cstdio>
#include <string_view>

#include "cachedb/geocache.h"
#include "persist/stream.h"

namespace {

// Lower-case folding of the letters users meet in cache names and owner ids:
// ASCII, Latin-1, Latin Extended-A pairs, Greek and Cyrillic capitals.
char16_t foldCase(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 0x20);
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F) {
    // Pairs alternate capital/small; the run 0x139..0x148 and 0x179..0x17E
    // start on an odd code point.
    const bool oddRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddRun ? (c % 2 == 1) : (c % 2 == 0 && c != 0x138)) return static_cast<char16_t>(c + 1);
    return c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
  return c;
}

template <typename T>
int threeWay(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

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

bool plainDate(const DateRecord& date) {
  return date.year >= 1000 && date.year <= 9999 && date.month <= 99 && date.day <= 99;
}

int compareLastFound(Geocache& a, Geocache& b) {
  const bool aNever = a.logs.empty();
  const bool bNever = b.logs.empty();
  if (aNever || bNever) return threeWay(aNever, bNever);
  const DateRecord& da = a.logs.front().date;
  const DateRecord& db = b.logs.front().date;
  if (plainDate(da) && plainDate(db)) {
    if (da.year != db.year) return threeWay(da.year, db.year);
    if (da.month != db.month) return threeWay(da.month, db.month);
    return threeWay(da.day, db.day);
  }
  char textA[40];
  char textB[40];
  lastFoundTextInto(a, textA);
  lastFoundTextInto(b, textB);
  return threeWay(std::string_view(textA), std::string_view(textB));
}

int compareNothing(Geocache&, Geocache&) { return 0; }

constexpr CacheCompare kCompares[kColumnCount] = {
    compareType,       compareCode,    compareTravelBugs, compareNote,
    compareFound,      compareName,    compareDifficulty, compareTerrain,
    compareDistance,   compareBearing, compareOwner,      compareLastFound,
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
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return threeWay(a.size(), b.size());
}

CacheCompare compareForColumn(int32_t columnId) {
  if (columnId < 0 || columnId >= kColumnCount) return compareNothing;
  return kCompares[columnId];
}

std::vector<ListColumn> defaultColumns() {
  struct Default {
    const char16_t* header;
    int32_t width;
    bool isText;
  };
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
  if (version < 100) return version;
  stream.Get(columnId);
  stream.Get(header);
  stream.Get(width);
  stream.Get(sortDirection);
  stream.Get(visible);
  stream.Get(isTextColumn);
  sortDirection = sortDirection < 0 ? -1 : 1;
  compare = compareForColumn(columnId);
  return version;
}
