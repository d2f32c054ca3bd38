/*
 * Checks the geocache record, its logs and travel bugs, the text type that logs use, and the
 * database's walk over its caches. Records are built by hand from their defaults, so no file is
 * loaded. The record keeps state between calls that the tests probe: a type index remembered until
 * reset, and a current position in its log and travel bug lists that adding, stepping and removing
 * move. The database keeps no position itself but works on a cursor the caller passes to each
 * call.
 */
#include "cachedb/geocache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cachedb/cache_database.h"
#include "persist/text_util.h"

namespace {

// Matching ignores case, so "traditional cache" gives 0 like its capitalised form. A text outside
// the table, or an empty one, falls back to 4, the index "Unknown Cache" also has.
TEST(GeocacheTest, TypeIndexFollowsTheTypeTableAndIsCached) {
  const std::vector<std::pair<std::u16string, int>> cases = {
      {u"Traditional Cache", 0}, {u"Multi-Cache", 1},  {u"Virtual Cache", 2},
      {u"Webcam Cache", 3},      {u"Unknown Cache", 4}, {u"Letterbox Hybrid", 5},
      {u"Event Cache", 6},       {u"Project APE Cache", 7}, {u"Locationless (Reverse) Cache", 8},
      {u"Cache In Trash Out Event", 9}, {u"traditional cache", 0}, {u"Earthcache", 10},
      {u"Bogus Cache", 4},       {u"", 4},
  };
  // Each case needs a fresh record: typeIndex() remembers its first answer, so a reused one would
  // return 0 for every later text.
  for (const auto& [type, index] : cases) {
    Geocache cache;
    cache.type = type;
    EXPECT_EQ(cache.typeIndex(), index) << std::string(type.begin(), type.end());
  }
  Geocache cache;
  cache.type = u"Virtual Cache";
  // This first call is what fills the remembered index; without it the next assertion would look
  // up "Event Cache" and get 6.
  EXPECT_EQ(cache.typeIndex(), 2);
  cache.type = u"Event Cache";
  EXPECT_EQ(cache.typeIndex(), 2);  // cached until reset
  // reset() forgets the index but keeps the type text, so the following call looks up "Event
  // Cache" again.
  cache.reset();
  EXPECT_EQ(cache.typeIndex(), 6);
}

// One index can carry different wordings: 4 is "Unknown Cache" as a type and "Mystery/Puzzle
// Cache" as a filter name. An index past either end of a table gives an empty text.
TEST(GeocacheTest, TypeTableNamesEachIndex) {
  EXPECT_EQ(Geocache::typeText(4), u"Unknown Cache");
  EXPECT_EQ(Geocache::typeFilterName(4), u"Mystery/Puzzle Cache");
  EXPECT_EQ(Geocache::typeStatisticsLabel(9), u"CITO");
  EXPECT_EQ(Geocache::typeFilterName(1), u"Multi-Stage Cache");
  EXPECT_EQ(Geocache::typeText(10), u"Earthcache");
  EXPECT_EQ(Geocache::typeText(20), u"");
  EXPECT_EQ(Geocache::containerText(6), u"Not Listed");
  EXPECT_EQ(Geocache::containerText(-1), u"");
}

// Two spellings lead to 6: "Not chosen" and "Not Listed", of which containerText(6) gives back the
// second. Unmatched and empty texts give 0, the index of "Unknown".
TEST(GeocacheTest, ContainerIndexFollowsTheContainerTable) {
  const std::vector<std::pair<std::u16string, int>> cases = {
      {u"Unknown", 0}, {u"Micro", 1}, {u"Other", 2},  {u"Regular", 3},    {u"Large", 4},
      {u"Virtual", 5}, {u"Not Listed", 6}, {u"Small", 7}, {u"Not chosen", 6}, {u"micro", 1}, {u"Bogus", 0},
      {u"", 0},
  };
  for (const auto& [container, index] : cases) {
    Geocache cache;
    cache.container = container;
    EXPECT_EQ(cache.containerIndex(), index) << std::string(container.begin(), container.end());
  }
}

// Indices start at 1 here, so typeText(0) is empty. Unmatched and empty types count as 6, "Other".
TEST(GeocacheTest, LogTypeIndexFollowsTheLogTypeTable) {
  const std::vector<std::pair<std::u16string, int>> cases = {
      {u"Found it", 1},          {u"Didn't find it", 2}, {u"Needs Archived", 3}, {u"Archive (no show)", 4},
      {u"Archive (show)", 5},    {u"Other", 6},          {u"Camera", 7},         {u"Write note", 8},
      {u"found it", 1},          {u"Bogus", 6},          {u"", 6},
  };
  for (const auto& [type, index] : cases) {
    CacheLog log;
    log.type = type;
    EXPECT_EQ(log.typeIndex(), index) << std::string(type.begin(), type.end());
  }
  EXPECT_EQ(CacheLog::typeText(2), u"Didn't find it");
  EXPECT_EQ(CacheLog::typeText(0), u"");
}

TEST(GeocacheTest, NewCacheHasTheDefaults) {
  Geocache cache;
  EXPECT_EQ(cache.listIndex, -1);
  // -1 means the type has not been looked up yet; 0 could not serve, being the index of
  // "Traditional Cache".
  EXPECT_EQ(cache.cachedTypeIndex, -1);
  EXPECT_TRUE(cache.available);
  EXPECT_FALSE(cache.archived);
  EXPECT_FALSE(cache.visible);
  EXPECT_FALSE(cache.isFound());
  EXPECT_FALSE(cache.isDisabled());
  EXPECT_FALSE(cache.hasFieldNote());
  EXPECT_FALSE(cache.hasTravelBugs());
  EXPECT_EQ(cache.currentLog(), nullptr);
  // An empty list is already at its end, so a loop that tests atLogsEnd() first runs zero times.
  EXPECT_TRUE(cache.atLogsEnd());
  EXPECT_TRUE(cache.atTravelBugsEnd());
}

// The whole symbol must match apart from case: "Geocache" alone is too short, and a single
// trailing space is enough to fail.
TEST(GeocacheTest, OnlyTheFoundGeocacheSymbolInAnyCaseMarksAFind) {
  const struct {
    const char16_t* symbol;
    bool found;
  } cases[] = {
      {u"Geocache Found", true},   {u"geocache found", true}, {u"GEOCACHE FOUND", true}, {u"", false},
      {u"Geocache", false},        {u"geocache", false},      {u"Parking Area", false},  {u"Final Location", false},
      {u"Geocache Found ", false},
  };
  for (const auto& c : cases) {
    Geocache cache;
    cache.symbol = c.symbol;
    EXPECT_EQ(cache.isFound(), c.found) << toUtf8(c.symbol);
  }
}

// Only the scalars go back to their defaults. Code that reuses a record after reset() still finds
// the old texts and has to overwrite them itself.
TEST(GeocacheTest, ResetRestoresScalarsAndKeepsTexts) {
  Geocache cache;
  cache.listIndex = 4;
  cache.available = false;
  cache.distance = 3.5;
  cache.code = u"GC1";
  cache.reset();
  EXPECT_EQ(cache.listIndex, -1);
  EXPECT_TRUE(cache.available);
  EXPECT_EQ(cache.distance, 0.0);
  EXPECT_EQ(cache.code, u"GC1");
}

// The date comes from the first entry in list order, with no search for the latest, so logs must
// be added newest first for the answer to be the last visit. Without logs the text is "Never".
TEST(GeocacheTest, LastLogDateIsTheFirstLogsDateWhateverItsType) {
  Geocache cache;
  EXPECT_EQ(cache.lastLogDateText(), u"Never");
  CacheLog newest;
  newest.type = u"Didn't find it";
  // The third value is the day of the week and the fourth the day of the month, so this is 5
  // January 2004.
  newest.date = DateRecord{2004, 1, 0, 5, 0, 0, 0, 0};
  cache.addLog(newest);
  CacheLog older;
  older.type = u"Found it";
  older.date = DateRecord{2003, 12, 0, 24, 0, 0, 0, 0};
  cache.addLog(older);
  EXPECT_EQ(cache.lastLogDateText(), u"2004-01-05");
}

TEST(GeocacheTest, AddingMakesTheNewEntryCurrentAndIterationVisitsAll) {
  Geocache cache;
  for (int id : {1, 2, 3}) {
    CacheLog log;
    log.logId = id;
    CacheLog& added = cache.addLog(log);
    // Compares addresses: the current log must be the stored entry that addLog() returned, not the
    // local one it was copied from.
    EXPECT_EQ(cache.currentLog(), &added);
  }
  std::vector<int> seen;
  // The end test runs before the body, so the null that nextLog() returns after the third log is
  // not dereferenced.
  for (CacheLog* log = cache.firstLog(); !cache.atLogsEnd(); log = cache.nextLog()) seen.push_back(log->logId);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  // Stepping again once past the end stays there and keeps returning null.
  EXPECT_EQ(cache.nextLog(), nullptr);
  EXPECT_EQ(cache.currentLog(), nullptr);

  cache.addTravelBug(TravelBug{1, u"TB1", u"One"});
  cache.addTravelBug(TravelBug{2, u"TB2", u"Two"});
  // The last one added is current until firstTravelBug() moves the position back to the start.
  EXPECT_EQ(cache.currentTravelBug()->reference, u"TB2");
  EXPECT_EQ(cache.firstTravelBug()->reference, u"TB1");
  EXPECT_EQ(cache.nextTravelBug()->reference, u"TB2");
  EXPECT_EQ(cache.nextTravelBug(), nullptr);
  EXPECT_TRUE(cache.atTravelBugsEnd());
  EXPECT_EQ(cache.travelBugCount(), 2u);

  // The original stands past its last log at this point; the copy can still be walked from its own
  // first log.
  Geocache copy = cache;
  EXPECT_EQ(copy.firstLog()->logId, 1);
  EXPECT_EQ(copy.logs.size(), 3u);
}

TEST(GeocacheTest, RemoveTravelBugRemovesOnlyTheFirstWithThatReference) {
  Geocache cache;
  cache.addTravelBug(TravelBug{1, u"TB1", u"First"});
  cache.addTravelBug(TravelBug{2, u"TB2", u"Second"});
  cache.addTravelBug(TravelBug{3, u"TB1", u"Again"});
  // Only the reference is compared; the id 99 and the name match no entry, yet the first "TB1"
  // goes.
  cache.removeTravelBug(TravelBug{99, u"TB1", u"any name"});
  ASSERT_EQ(cache.travelBugCount(), 2u);
  EXPECT_EQ(cache.travelBugs[0].name, u"Second");
  EXPECT_EQ(cache.travelBugs[1].name, u"Again");
  // "Again" was current as the third entry; it has moved down to index 1 and must still be the
  // current one.
  EXPECT_EQ(cache.currentTravelBug()->name, u"Again");

  cache.removeTravelBug(TravelBug{0, u"TB7", u""});
  EXPECT_EQ(cache.travelBugCount(), 2u);
  // The argument refers into the list being changed, so the removal must not depend on it once
  // entries shift. Taking out the current last entry leaves no current one.
  cache.removeTravelBug(cache.travelBugs[1]);  // passing an element of the list itself
  ASSERT_EQ(cache.travelBugCount(), 1u);
  EXPECT_EQ(cache.travelBugs[0].name, u"Second");
  EXPECT_EQ(cache.currentTravelBug(), nullptr);
}

// The alias is compared with as many characters at the start of the owner as it has itself. "ANNA"
// therefore owns "Anna & Beat", while "Annabel" is longer than "Anna" and "anna" does not begin
// "Hanna". An empty alias owns nothing, and case is ignored beyond ASCII too.
TEST(GeocacheTest, OwnershipComparesTheAliasLengthIgnoringCase) {
  struct Case {
    std::u16string owner;
    std::u16string alias;
    bool owned;
  };
  const std::vector<Case> cases = {
      {u"Anna", u"anna", true},
      {u"Anna & Beat", u"ANNA", true},
      {u"Anna", u"Annabel", false},
      {u"Anna", u"", false},
      {u"Hanna", u"anna", false},
      {u"Jörg Müller", u"JÖRG", true},
      {u"Łukasz", u"łUKASZ", true},
  };
  for (const Case& c : cases) {
    Geocache cache;
    cache.owner = c.owner;
    EXPECT_EQ(cache.isOwnedBy(c.alias), c.owned) << std::string(c.owner.begin(), c.owner.end());
  }
}

// A function of the kind other code passes log texts to.
size_t lengthOf(const std::u16string& text) { return text.size(); }
// With lengthOf this covers both parameter kinds, a string reference and a view; the calls below
// compile only while a log text converts to each implicitly.
std::u16string_view viewOf(std::u16string_view text) { return text; }

TEST(LogTextTest, ReadsAndComparesLikeAString) {
  CacheLog log;
  EXPECT_TRUE(log.text.empty());
  EXPECT_EQ(log.text, u"");
  log.type = u"Found it";
  log.finder = std::u16string(u"Zoë");
  log.text = std::u16string(100, u'x');
  EXPECT_EQ(log.type, u"Found it");
  EXPECT_EQ(log.typeIndex(), 1);
  EXPECT_EQ(lengthOf(log.text), 100u);
  EXPECT_EQ(viewOf(log.finder), u"Zoë");
  EXPECT_EQ(std::u16string(log.finder) + u"!", u"Zoë!");
  EXPECT_EQ(log.finder.str().c_str()[1], u'o');
}

TEST(LogTextTest, EqualShortTextsShareOneStringAndCopiesAreIndependent) {
  CacheLog a;
  CacheLog b;
  a.type = u"Didn't find it";
  b.type = std::u16string(u"Didn't find it");
  // Equal addresses show that both logs refer to one shared string, whichever way the text was
  // assigned.
  EXPECT_EQ(&a.type.str(), &b.type.str());

  a.text = std::u16string(60, u'a');
  CacheLog copy = a;
  // At 60 characters a text is not shared: the copy has its own string, so changing a.text leaves
  // it alone.
  EXPECT_NE(&copy.text.str(), &a.text.str());
  a.text = u"changed";
  EXPECT_EQ(copy.text, std::u16string(60, u'a'));
  CacheLog moved = std::move(copy);
  EXPECT_EQ(moved.text.size(), 60u);
}

TEST(LogTextTest, Utf8TextReadsAsItsDecodedTextWhetherSharedOrKeptAsBytes) {
  const std::vector<std::string> texts = {
      "",
      "Found it",                                           // shared
      std::string(48, 'x') + "\xC3\xA9",                     // 49 units, 50 bytes
      std::string(140, 'y'),                                // 140 units: own
      "Z\xC3\xBCrich " + std::string(200, 'z') + " \xF0\x9F\x98\x80",  // kept as bytes
      "cut \xE2\x82 and " + std::string(150, 'w'),          // broken bytes are repaired as fromUtf8 does
  };
  for (const std::string& utf8 : texts) {
    SCOPED_TRACE(utf8);
    LogText text;
    text.assignUtf8(utf8);
    // Copied before anything reads the text, so the copy has to carry the undecoded form and still
    // decode after the original is replaced.
    LogText copy = text;
    const std::u16string expected = fromUtf8(utf8);
    EXPECT_EQ(text.str(), expected);
    EXPECT_EQ(&text.str(), &text.str());  // decoded once
    text = u"replaced";
    EXPECT_EQ(copy, expected);
    EXPECT_EQ(copy.size(), expected.size());
  }
  LogText first;
  LogText second;
  first.assignUtf8("Didn't find it");
  second.assign(u"Didn't find it");
  // Bytes and UTF-16 lead to the same shared string.
  EXPECT_EQ(&first.str(), &second.str());
}

// Two numbers are kept and turned into the marker text only on reading. The second pair, 2 to the
// 41st and 2 to the 23rd, is too large to be packed and must read back just as exactly.
TEST(LogTextTest, StoredReferenceIsSpelledOutWhenRead) {
  LogText text;
  text.assignStored(1234567, 89);
  EXPECT_EQ(text, u"{@|~|#}&1234567&89");
  EXPECT_TRUE(CacheDatabase::isStoredText(text));
  LogText large;
  large.assignStored(int64_t{1} << 41, int64_t{1} << 23);  // past the packed range
  EXPECT_EQ(large, u"{@|~|#}&2199023255552&8388608");
  LogText copy = text;
  EXPECT_EQ(copy, text);
}

TEST(CacheDatabaseTest, IteratingAnEmptyDatabaseEndsAtOnce) {
  CacheDatabase database;
  // Starts at a position that does not exist, so the test fails unless first() sets the cursor
  // itself.
  size_t cursor = 5;
  Geocache& first = database.first(cursor);
  EXPECT_TRUE(database.atEnd(cursor));
  EXPECT_EQ(database.count(), 0u);
  // first() returns a reference even with no caches; it is a record with default values, and only
  // atEnd() tells it from a real one.
  EXPECT_EQ(first.listIndex, -1);
  EXPECT_TRUE(first.available);
  EXPECT_TRUE(database.atEnd(cursor));
  EXPECT_EQ(database.next(cursor).code, u"");
}

TEST(CacheDatabaseTest, IterationVisitsCachesInOrder) {
  CacheDatabase database;
  EXPECT_FALSE(database.storeLongTexts());
  EXPECT_TRUE(database.textStoreEnabled());
  for (const char16_t* code : {u"GC1", u"GC2"}) {
    database.caches.push_back(std::make_unique<Geocache>());
    database.caches.back()->code = code;
  }
  size_t cursor = 0;
  std::vector<std::u16string> codes;
  // The address is taken because a reference could not be moved on to the next cache; atEnd()
  // guards the body from the record past the end.
  for (Geocache* cache = &database.first(cursor); !database.atEnd(cursor); cache = &database.next(cursor)) {
    codes.push_back(cache->code);
  }
  EXPECT_EQ(codes, (std::vector<std::u16string>{u"GC1", u"GC2"}));
  // The shared record past the end always comes back with defaults.
  database.next(cursor).code = u"scribbled";
  EXPECT_EQ(database.next(cursor).code, u"");
}

}  // namespace
