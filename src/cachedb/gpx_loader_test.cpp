/*
 * Checks how GPX text becomes Geocache records in a CacheDatabase, from well-formed files to
 * broken, padded, oddly encoded and cancelled ones. A typical test passes XML to loadText(), which
 * loads it as input.gpx in the program folder, then reads the result through the fixture's shared
 * database, cache(i), lastError() and sometimes the log file. As the numeric results here show, a
 * load gives 1 on success, 0 when the file cannot be opened and 2 on a parse error. Settings such
 * as setStoreLongTexts(), setSkipLongTexts() and setLoadObserver() stay on the database between
 * loads, so they must be set before the load they are meant for. The text store also outlives a
 * load, while the caches are replaced by the next one.
 */
#include "cachedb/gpx_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "cachedb/cache_database.h"
#include "cachedb/gpx_loader_test_support.h"
#include "persist/path.h"
#include "persist/text_util.h"
#include "test_support.h"

namespace {

TEST_F(LoaderTest, FullCacheFillsEveryMappedField) {
  ASSERT_EQ(loadText(gpx(kFullCache)), 1);
  EXPECT_EQ(database.gpxVersion, 1.0);
  EXPECT_EQ(database.gpxCreator, u"Test");
  // In a DateRecord the day is the fourth value and the third stays 0: the time
  // 2009-02-03T00:00:00Z used further down becomes {2009, 2, 0, 3, 0, 0, 0, 0}. Here the fifth
  // value, 10, is the hour.
  EXPECT_EQ(database.gpxTime, (DateRecord{2008, 5, 0, 1, 10, 0, 0, 0}));
  ASSERT_EQ(database.count(), 1u);
  // A reference into the database's records; it must not be used after another load, which
  // replaces the caches.
  Geocache& c = cache(0);
  EXPECT_EQ(c.latitude, 47.3769);
  EXPECT_EQ(c.longitude, 8.5417);
  EXPECT_EQ(c.placedDate, (DateRecord{2004, 1, 0, 15, 0, 0, 0, 0}));
  EXPECT_EQ(c.code, u"GC1A2B");
  EXPECT_EQ(c.symbol, u"Geocache Found");
  EXPECT_EQ(c.cacheId, 123456);
  EXPECT_FALSE(c.available);
  EXPECT_TRUE(c.archived);
  EXPECT_EQ(c.name, u"Lindenhof Zürich");
  EXPECT_EQ(c.placedBy, u"Anna & Beat");
  EXPECT_EQ(c.owner, u"Anna");
  EXPECT_EQ(c.ownerId, 42);
  EXPECT_EQ(c.type, u"Multi-Cache");
  // The index is derived from the type text, so a change in the spelling of a type name shows up
  // here as well as in the line above.
  EXPECT_EQ(c.typeIndex(), 1);
  EXPECT_EQ(c.container, u"Micro");
  EXPECT_EQ(c.difficulty, 1.5);
  EXPECT_EQ(c.terrain, 2.0);
  EXPECT_EQ(c.country, u"Switzerland");
  EXPECT_EQ(c.state, u"Zürich");
  EXPECT_EQ(c.shortDescription, u"Short <b>text</b>");
  EXPECT_TRUE(c.shortDescriptionIsHtml);
  EXPECT_EQ(c.longDescription, u"Line one\nLine two");
  EXPECT_FALSE(c.longDescriptionIsHtml);
  EXPECT_EQ(c.encodedHints, u"Haqre gur gerr");

  ASSERT_EQ(c.logs.size(), 2u);
  EXPECT_EQ(c.logs[0].logId, 9001);
  EXPECT_EQ(c.logs[0].date, (DateRecord{2008, 4, 0, 30, 0, 0, 0, 0}));
  EXPECT_EQ(c.logs[0].type, u"Didn't find it");
  EXPECT_EQ(c.logs[0].finder, u"Chris");
  EXPECT_EQ(c.logs[0].text, u"Abg urer");
  EXPECT_TRUE(c.logs[0].textEncoded);
  EXPECT_EQ(c.logs[0].latitude, 47.1);
  EXPECT_EQ(c.logs[0].longitude, 8.2);
  EXPECT_EQ(c.logs[1].text, u"TFTC!\nSecond line");
  EXPECT_FALSE(c.logs[1].textEncoded);
  EXPECT_EQ(c.logs[1].latitude, 0.0);
  // Compared by address: currentLog() points into the logs vector itself, at its last element
  // here, so the pointer does not survive anything that makes the vector reallocate.
  EXPECT_EQ(c.currentLog(), &c.logs[1]);

  ASSERT_EQ(c.travelBugs.size(), 1u);
  EXPECT_EQ(c.travelBugs[0].id, 555);
  EXPECT_EQ(c.travelBugs[0].reference, u"TB12AB");
  // The name is the character data since the last inner start tag, so the
  // white space before the travel bug's end tag belongs to it.
  EXPECT_EQ(c.travelBugs[0].name, u"Rubber Duck\n      ");
  // Agrees with the date of logs[0], {2008, 4, 0, 30, ...}: month and day are padded to two
  // digits.
  EXPECT_EQ(c.lastLogDateText(), u"2008-04-30");
}

// Each case is one small file and the fields it must produce.
struct ContextCase {
  // Names the case in the failure output through SCOPED_TRACE, since all the cases share the same
  // expectations below.
  const char* description;
  std::string body;
  std::u16string name;
  // Filled by the plain name element only; a case without one expects an empty code even when the
  // cache has a groundspeak:name.
  std::u16string code;
  std::u16string hints;
  std::u16string cacheType;
  bool available;
  // Compared with the database's own time, not with a field of the cache.
  DateRecord gpxTime;
};

// A field is taken inside its record wherever it stands there: the
// innermost open wpt, log or travel bug, or the file.
TEST_F(LoaderTest, EachFieldIsTakenInsideItsRecordWhereverItStands) {
  // The all-zero date is what the database holds when the file has no time element of its own, so
  // gpx() must not add one around the body.
  const DateRecord none{};
  // desc and groundspeak:name write the same name field, so whichever comes later in the file
  // wins. Names inside a travel bug go to the bug: in the fourth case "Bug" is read first, yet the
  // cache ends up as "Late name".
  const std::vector<ContextCase> cases = {
      {"desc before groundspeak:name: the cache name wins",
       "<wpt lat=\"1\" lon=\"2\"><name>GC1</name><desc>Desc text</desc>"
       "<groundspeak:cache id=\"1\"><groundspeak:name>Cache name</groundspeak:name></groundspeak:cache></wpt>",
       u"Cache name", u"GC1", u"", u"", true, none},
      {"groundspeak:name before desc: desc overwrites it",
       "<wpt lat=\"1\" lon=\"2\"><groundspeak:cache id=\"1\"><groundspeak:name>Cache name</groundspeak:name>"
       "</groundspeak:cache><desc>Desc text</desc></wpt>",
       u"Desc text", u"", u"", u"", true, none},
      {"plain waypoint without the extension",
       "<wpt lat=\"1\" lon=\"2\"><name>WP01</name><desc>Parking</desc><sym>Parking Area</sym></wpt>", u"Parking",
       u"WP01", u"", u"", true, none},
      {"cache fields after the logs and travel bugs are the cache's",
       "<wpt lat=\"1\" lon=\"2\"><groundspeak:cache id=\"2\" available=\"false\">"
       "<groundspeak:logs><groundspeak:log id=\"1\"><groundspeak:type>Found it</groundspeak:type></groundspeak:log>"
       "</groundspeak:logs><groundspeak:travelbugs><groundspeak:travelbug ref=\"TB1\"><groundspeak:name>Bug"
       "</groundspeak:name></groundspeak:travelbug></groundspeak:travelbugs>"
       "<groundspeak:encoded_hints>late</groundspeak:encoded_hints><groundspeak:name>Late name</groundspeak:name>"
       "<groundspeak:type>Virtual Cache</groundspeak:type></groundspeak:cache><name>GC2</name></wpt>",
       u"Late name", u"GC2", u"late", u"Virtual Cache", false, none},
      {"the file's time after the caches is the file's, not the last cache's",
       "<wpt lat=\"1\" lon=\"2\"><name>GC3</name></wpt><time>2009-01-01T00:00:00Z</time>", u"", u"GC3", u"", u"",
       true, DateRecord{2009, 1, 0, 1, 0, 0, 0, 0}},
      {"elements after a cache's end are not the cache's",
       "<wpt lat=\"1\" lon=\"2\"><name>GC5</name></wpt><name>stray</name><groundspeak:encoded_hints>stray"
       "</groundspeak:encoded_hints>",
       u"", u"GC5", u"", u"", true, none},
      {"gpx time before the first wpt is matched",
       "<time>2009-02-03T00:00:00Z</time><wpt lat=\"1\" lon=\"2\"><name>GC4</name></wpt>", u"", u"GC4", u"", u"",
       true, DateRecord{2009, 2, 0, 3, 0, 0, 0, 0}},
      {"log type goes to the log, cache type to the cache",
       "<wpt lat=\"1\" lon=\"2\"><groundspeak:cache><groundspeak:type>Webcam Cache</groundspeak:type>"
       "<groundspeak:encoded_hints>Hint</groundspeak:encoded_hints>"
       "<groundspeak:log><groundspeak:type>Other</groundspeak:type></groundspeak:log></groundspeak:cache></wpt>",
       u"", u"", u"Hint", u"Webcam Cache", true, none},
  };
  // The same database serves the whole table. A count of 1 after each load also shows that the
  // previous case's cache is gone, so a field left over from it cannot make a later case pass.
  for (const ContextCase& c : cases) {
    SCOPED_TRACE(c.description);
    ASSERT_EQ(loadText(gpx(c.body)), 1);
    ASSERT_EQ(database.count(), 1u);
    EXPECT_EQ(cache(0).name, c.name);
    EXPECT_EQ(cache(0).code, c.code);
    EXPECT_EQ(cache(0).encodedHints, c.hints);
    EXPECT_EQ(cache(0).type, c.cacheType);
    // The attribute is missing in most cases, and a cache without it counts as available; only
    // available="false" in the file turns it off.
    EXPECT_EQ(cache(0).available, c.available);
    EXPECT_EQ(database.gpxTime, c.gpxTime);
  }
}

// The loader skips character data no open element can take; whatever it
// skips, an end row still sees all the text since the last start tag.
TEST_F(LoaderTest, EndRowsSeeTheTextSinceTheLastStartTagWhateverTheNesting) {
  // An empty finder or travelBugName stands both for a missing record and for a record whose field
  // is empty; the comparisons below treat the two alike.
  struct Case {
    const char* description;
    std::string body;
    std::u16string code;
    std::u16string finder;
    std::u16string travelBugName;
  };
  // A start tag throws the collected text away, an end tag does not. In
  // <name>GC<b>x</b>tail</name> the start of b drops "GC", then "x" and "tail" gather, so the end
  // of name sees "xtail". In the last case the start of empty drops "direct" and nothing follows,
  // so the travel bug's name is empty.
  const std::vector<Case> cases = {
      {"a file-level element around a cache is not the cache's", "<name>before<wpt/>after</name>", u"", u"", u""},
      {"text after an inner element belongs to the outer one", "<wpt><name>GC<b>x</b>tail</name></wpt>", u"xtail",
       u"", u""},
      {"a log inside an unknown element",
       "<wpt><name>GC1</name><unknown><groundspeak:log><groundspeak:finder>Zoë</groundspeak:finder>"
       "</groundspeak:log>text</unknown></wpt>",
       u"GC1", u"Zoë", u""},
      {"a travel bug name with elements before it and text after it",
       "<wpt><groundspeak:travelbug ref=\"TB1\"><x>a</x><groundspeak:name>Bug</groundspeak:name> tail "
       "</groundspeak:travelbug></wpt>",
       u"", u"", u"Bug tail "},
      {"a travel bug without inner elements", "<wpt><groundspeak:travelbug>direct<empty/></groundspeak:travelbug></wpt>",
       u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    ASSERT_EQ(loadText(gpx(c.body)), 1) << toUtf8(database.lastError());
    ASSERT_EQ(database.count(), 1u);
    EXPECT_EQ(cache(0).code, c.code);
    // The empty() test keeps a case without logs from indexing an empty vector. finder is not a
    // plain std::u16string, hence str(), which gives both arms of the conditional one type.
    EXPECT_EQ(cache(0).logs.empty() ? std::u16string() : cache(0).logs[0].finder.str(), c.finder);
    EXPECT_EQ(cache(0).travelBugs.empty() ? std::u16string() : cache(0).travelBugs[0].name, c.travelBugName);
  }
}

// Thousands of caches with long texts over many chunks of the file: every
// cache arrives whole and in file order, in both modes.
TEST_F(LoaderTest, ManyCachesArriveWholeAndInFileOrder) {
  // One cache takes about 1730 bytes, so 3000 of them make over 5 MB, or more than 300 reads of
  // 16382 bytes. The read boundaries therefore fall in many different places of a record.
  std::string body;
  const std::string filler(700, 'x');
  for (int i = 0; i < 3000; ++i) {
    std::string n = std::to_string(i);
    body += "<wpt lat=\"1\" lon=\"2\"><name>GC" + n + "</name><groundspeak:cache id=\"" + n + "\">"
            "<groundspeak:name>Cache &amp; " + n + "</groundspeak:name>"
            "<groundspeak:long_description>" + filler + n + "</groundspeak:long_description>"
            "<groundspeak:log><groundspeak:text>" + filler + "</groundspeak:text>"
            "<groundspeak:finder>F" + n + "</groundspeak:finder></groundspeak:log></groundspeak:cache></wpt>\n";
  }
  // The kept pass comes first and the skipping pass reuses the database, so a long text surviving
  // from the first load would be noticed in the second.
  for (bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "long texts skipped" : "long texts kept");
    database.setSkipLongTexts(skip);
    ASSERT_EQ(loadText(gpx(body)), 1) << toUtf8(database.lastError());
    ASSERT_EQ(database.count(), 3000u);
    for (int i = 0; i < 3000; i += 1) {
      const Geocache& c = cache(static_cast<size_t>(i));
      std::u16string n = fromUtf8(std::to_string(i));
      ASSERT_EQ(c.code, u"GC" + n);
      ASSERT_EQ(c.name, u"Cache & " + n);
      ASSERT_EQ(c.cacheId, i);
      // The number after the filler is the point: a description cut short at a chunk boundary, or
      // mixed up with a neighbour's, would lack the right digits at its end.
      ASSERT_EQ(c.longDescription, skip ? u"" : fromUtf8(filler) + n);
      // The finder follows a 700-character log text, so this also shows that skipping that text
      // does not swallow the element after it.
      ASSERT_EQ(c.logs.at(0).finder, u"F" + n);
    }
  }
}

// Both levels use the same element name. If a log's type were written to the cache, the last one
// would win and the cache would end up as "Camera" instead of "Event Cache".
TEST_F(LoaderTest, LogTypeInsideLogDoesNotTouchTheCacheType) {
  ASSERT_EQ(loadText(gpx("<wpt><groundspeak:cache><groundspeak:type>Event Cache</groundspeak:type>"
                         "<groundspeak:log><groundspeak:type>Found it</groundspeak:type></groundspeak:log>"
                         "<groundspeak:log><groundspeak:type>Camera</groundspeak:type></groundspeak:log>"
                         "</groundspeak:cache></wpt>")),
            1);
  EXPECT_EQ(cache(0).type, u"Event Cache");
  ASSERT_EQ(cache(0).logs.size(), 2u);
  // The two indexes belong to the log types, which are numbered apart from the cache types: "Found
  // it" is 1 and "Camera" is 7.
  EXPECT_EQ(cache(0).logs[0].typeIndex(), 1);
  EXPECT_EQ(cache(0).logs[1].typeIndex(), 7);
}

// Records are not merged or looked up by code. The two caches differ only in their position, so
// the latitudes tell which wpt each came from.
TEST_F(LoaderTest, EachWptGivesItsOwnCacheEvenWithDuplicateCodes) {
  ASSERT_EQ(loadText(gpx("<wpt lat=\"1\" lon=\"2\"><name>GC1</name></wpt>"
                         "<wpt lat=\"3\" lon=\"4\"><name>GC1</name></wpt>")),
            1);
  ASSERT_EQ(database.count(), 2u);
  EXPECT_EQ(cache(0).latitude, 1.0);
  EXPECT_EQ(cache(1).latitude, 3.0);
  EXPECT_EQ(cache(1).code, u"GC1");
}

TEST_F(LoaderTest, LogFieldsOutsideALogAreNotTaken) {
  // The log elements close themselves, so when text and log_wpt arrive the cache has logs but none
  // is open. Writing to the last log of the vector would be wrong here, and in the second wpt,
  // which has no log, there would be nothing to write to.
  ASSERT_EQ(loadText(gpx("<wpt><groundspeak:log id=\"1\"/><groundspeak:log id=\"2\"/>"
                         "<groundspeak:text encoded=\"True\">x</groundspeak:text><groundspeak:log_wpt lat=\"5\"/></wpt>"
                         "<wpt><groundspeak:text encoded=\"True\"/><groundspeak:log_wpt lat=\"5\"/></wpt>")),
            1);
  ASSERT_EQ(cache(0).logs.size(), 2u);
  EXPECT_EQ(cache(0).logs[1].logId, 2);
  EXPECT_FALSE(cache(0).logs[1].textEncoded);
  EXPECT_EQ(cache(0).logs[1].text, u"");
  EXPECT_EQ(cache(0).logs[1].latitude, 0.0);
  EXPECT_TRUE(cache(1).logs.empty());
}

// Log and travel bug come before the first wpt, when no cache exists that could own them. They
// must be passed over without failing the load and without being saved up for the next cache.
TEST_F(LoaderTest, LogOutsideAnyWptIsSkipped) {
  ASSERT_EQ(loadText(gpx("<groundspeak:log id=\"1\"><groundspeak:text>x</groundspeak:text></groundspeak:log>"
                         "<groundspeak:travelbug ref=\"TB1\"/><wpt><name>GC1</name></wpt>")),
            1);
  ASSERT_EQ(database.count(), 1u);
  EXPECT_TRUE(cache(0).logs.empty());
  EXPECT_EQ(cache(0).code, u"GC1");
}

TEST_F(LoaderTest, AttributesOfTheStartingWptLandInItsOwnCache) {
  // Leading white space and a plus sign are accepted and parsing stops at the first character that
  // does not fit: " -33.5" gives -33.5 and "+151.25xyz" gives 151.25. "abc" has no number at all,
  // which also costs the second wpt its valid longitude of 7.
  ASSERT_EQ(loadText(gpx("<wpt lat=\" -33.5\" lon=\"+151.25xyz\"></wpt><wpt lat=\"abc\" lon=\"7\"></wpt>")), 1);
  EXPECT_EQ(cache(0).latitude, -33.5);
  EXPECT_EQ(cache(0).longitude, 151.25);
  EXPECT_TRUE(cache(0).hasCoordinates);
  // A latitude that is no number: no position at all.
  EXPECT_FALSE(cache(1).hasCoordinates);
  EXPECT_EQ(cache(1).latitude, 0.0);
  EXPECT_EQ(cache(1).longitude, 0.0);
}

// first() may be called on an empty database: it still gives a cache whose fields can be read, and
// the cursor is then at the end, so a loop over the caches stops before its first round.
TEST_F(LoaderTest, WellFormedFileWithoutWaypointsLoadsEmpty) {
  ASSERT_EQ(loadText(gpx("<name>Nothing here</name>")), 1);
  EXPECT_EQ(database.count(), 0u);
  size_t cursor = 99;
  EXPECT_EQ(database.first(cursor).code, u"");
  EXPECT_TRUE(database.atEnd(cursor));
}

// Caches are replaced, not added: two caches followed by a file with one leave a count of 1.
TEST_F(LoaderTest, EveryLoadStartsFromAnEmptyDatabase) {
  ASSERT_EQ(loadText(gpx("<wpt><name>GC1</name></wpt><wpt><name>GC2</name></wpt>")), 1);
  ASSERT_EQ(loadText(gpx("<wpt><name>GC3</name></wpt>")), 1);
  ASSERT_EQ(database.count(), 1u);
  EXPECT_EQ(cache(0).code, u"GC3");
}

TEST_F(LoaderTest, CountriesAndStatesAreDistinctInOrderOfFirstAppearance) {
  std::string body;
  // Country and state are gathered independently of each other. Germany, Austria, Germany, Germany
  // leaves two countries, while Bayern, Tirol, Berlin, Bayern leaves three states, with no record
  // of which state belongs to which country.
  for (auto [country, state] : std::vector<std::pair<const char*, const char*>>{
           {"Germany", "Bayern"}, {"Austria", "Tirol"}, {"Germany", "Berlin"}, {"Germany", "Bayern"}}) {
    body += std::string("<wpt><groundspeak:cache><groundspeak:country>") + country +
            "</groundspeak:country><groundspeak:state>" + state + "</groundspeak:state></groundspeak:cache></wpt>";
  }
  ASSERT_EQ(loadText(gpx(body)), 1);
  EXPECT_EQ(database.countries, (std::vector<std::u16string>{u"Germany", u"Austria"}));
  EXPECT_EQ(database.states, (std::vector<std::u16string>{u"Bayern", u"Tirol", u"Berlin"}));

  // Neither a load without the text store nor a failed load rebuilds them.
  ASSERT_EQ(loadText(gpx("<wpt><groundspeak:cache><groundspeak:country>France</groundspeak:country>"
                         "</groundspeak:cache></wpt>"),
                     false),
            1);
  EXPECT_EQ(database.countries, (std::vector<std::u16string>{u"Germany", u"Austria"}));
  // The text breaks off with elements still open, after the country has already been read. The
  // lists must be rebuilt only once a load has succeeded, or "Italy" would show up here.
  ASSERT_EQ(loadText("<gpx><wpt><groundspeak:cache><groundspeak:country>Italy</groundspeak:country>"), 2);
  EXPECT_EQ(database.countries, (std::vector<std::u16string>{u"Germany", u"Austria"}));
}

// ---------------------------------------------------------------------------
// Text store

const std::string kStoredCache = R"(<wpt lat="1" lon="2"><name>GC1</name><groundspeak:cache>
<groundspeak:short_description html="True">Kurz</groundspeak:short_description>
<groundspeak:long_description html="True">Lang: Café</groundspeak:long_description>
<groundspeak:encoded_hints>Uvag</groundspeak:encoded_hints>
<groundspeak:log id="1"><groundspeak:text encoded="False">Log text</groundspeak:text></groundspeak:log>
</groundspeak:cache></wpt>)";

// A reference is the marker {@|~|#} followed by the offset and the length, both counted in UTF-8
// bytes. The texts are stored in file order: "Kurz" takes 4 bytes at 0, "Lang: Café" 11 bytes at 4
// and "Log text" 8 bytes at 15.
TEST_F(LoaderTest, StoredTextsBecomeReferencesIntoTheStore) {
  database.setStoreLongTexts(true);
  ASSERT_EQ(loadText(gpx(kStoredCache)), 1);
  Geocache& c = cache(0);
  EXPECT_EQ(c.shortDescription, u"{@|~|#}&0&4");
  EXPECT_EQ(c.longDescription, u"{@|~|#}&4&11");  // "é" is two UTF-8 bytes
  EXPECT_EQ(c.logs.at(0).text, u"{@|~|#}&15&8");
  EXPECT_EQ(c.encodedHints, u"Uvag");  // hints never go to the store
  // The sum of the three texts, 4 + 11 + 8; the hint adds nothing.
  EXPECT_EQ(database.textStoreSize, 23);
  EXPECT_EQ(database.readStoredText(c.shortDescription), "Kurz");
  EXPECT_EQ(database.readStoredText(c.longDescription), "Lang: Caf\xC3\xA9");
  // readStoredText() gives the raw UTF-8 bytes, while resolveText() gives UTF-16 and needs the
  // record's stored flag to know whether the field is a reference or the text itself.
  EXPECT_EQ(database.resolveText(c.logs.at(0).text, c.logs.at(0).textStored), u"Log text");
  EXPECT_TRUE(CacheDatabase::isStoredText(c.shortDescription));
  EXPECT_FALSE(CacheDatabase::isStoredText(c.encodedHints));
  // A hand-made reference over the whole store shows that the texts lie end to end, without
  // separators or terminators. Only the lengths in the references mark where one stops.
  EXPECT_EQ(database.readStoredText(u"{@|~|#}&0&23"), "KurzLang: Caf\xC3\xA9Log text");
}

// A text spelled like a reference is a text in either mode; only the stored
// flags mark references.
TEST_F(LoaderTest, TextsSpelledLikeReferencesStayTexts) {
  // Written with &amp; because it is placed in XML; after parsing, the text reads {@|~|#}&0&100,
  // which has the exact form of a reference.
  const std::string lookalike = "{@|~|#}&amp;0&amp;100";
  std::string xml = kStoredCache;
  xml.replace(xml.find("Kurz"), 4, lookalike);
  xml.replace(xml.find("Log text"), 8, lookalike);
  // With the store on, the field holds a true reference to the stored lookalike; with it off, the
  // field holds the lookalike itself. Both must resolve to the same text, which is possible only
  // if the flag, and not the spelling, decides.
  for (bool store : {false, true}) {
    SCOPED_TRACE(store ? "store" : "memory");
    database.setStoreLongTexts(store);
    ASSERT_EQ(loadText(gpx(xml)), 1);
    const Geocache& c = cache(0);
    EXPECT_EQ(c.shortDescriptionStored, store);
    EXPECT_EQ(c.longDescriptionStored, store);
    EXPECT_EQ(c.logs.at(0).textStored, store);
    EXPECT_EQ(database.resolveText(c.shortDescription, c.shortDescriptionStored), u"{@|~|#}&0&100");
    EXPECT_EQ(database.resolveText(c.longDescription, c.longDescriptionStored), u"Lang: Café");
    EXPECT_EQ(database.resolveText(c.logs.at(0).text, c.logs.at(0).textStored), u"{@|~|#}&0&100");
  }
}

TEST_F(LoaderTest, SecondLoadAppendsToTheOpenStore) {
  database.setStoreLongTexts(true);
  ASSERT_EQ(loadText(gpx(kStoredCache)), 1);
  // A copy, because the second load replaces the cache it comes from. The store itself is kept, so
  // the copied reference must still work afterwards.
  std::u16string firstShort = cache(0).shortDescription;
  EXPECT_EQ(database.readStoredText(firstShort), "Kurz");  // moves the store's position
  ASSERT_EQ(loadText(gpx(kStoredCache)), 1);
  // The first load left 23 bytes, so the second starts there: the short description is at 23 and
  // the log text at 23 + 15 = 38. Without going back to the end before writing, the new texts
  // would land after the "Kurz" just read and overwrite the old ones.
  EXPECT_EQ(cache(0).shortDescription, u"{@|~|#}&23&4");
  EXPECT_EQ(cache(0).logs.at(0).text, u"{@|~|#}&38&8");
  EXPECT_EQ(database.readStoredText(cache(0).logs.at(0).text), "Log text");
  EXPECT_EQ(database.readStoredText(firstShort), "Kurz");
  EXPECT_EQ(database.textStoreSize, 46);
}

// The flag is not set in this test, so the texts stay in the records and no store is opened, even
// though the load itself allows one.
TEST_F(LoaderTest, StoreFlagTakesItsValueWhenTheWptStarts) {
  ASSERT_EQ(loadText(gpx(kStoredCache)), 1);
  EXPECT_EQ(cache(0).shortDescription, u"Kurz");
  EXPECT_EQ(cache(0).logs.at(0).text, u"Log text");
  // Texts kept in memory need no store.
  EXPECT_EQ(database.textStore, nullptr);
}

// Each database's store is its own and leaves no file: a store file in the
// program's Docs/, another run's, is never touched, whatever the mode; the
// store lives in the temporary folder without a name; and a second database
// storing texts at the same time keeps its texts apart.
TEST_F(LoaderTest, TextStoreIsOwnAndTouchesNoOtherRunsFile) {
  const std::string otherRun = program.file("/Docs/TextStore.dat");
  writeFileBytes(otherRun, "another run's texts");
  const std::string scratch = program.file("/scratch");
  std::filesystem::create_directories(scratch);
  // Redirects the temporary folder to an empty one for the rest of the test, so that anything the
  // stores leave there can be seen. It has to be in place before the first store is opened.
  const ScopedTempDir temporary(scratch);
  CacheDatabase second;
  second.setStoreLongTexts(true);
  // The order matters: the last round must be the one with the store on, since the database's long
  // description is later read back as a reference.
  for (bool store : {false, true}) {
    database.setStoreLongTexts(store);
    ASSERT_EQ(loadText(gpx(kStoredCache)), 1);
  }
  std::string path = program.file("/second.gpx");
  writeFileBytes(path, gpx(R"(<wpt><groundspeak:long_description>Second</groundspeak:long_description></wpt>)"));
  ASSERT_EQ(second.load(path, true), 1);
  // Offset 0 although the other database has already stored 23 bytes: offsets count within a
  // database's own store. The 6 is the length of "Second".
  EXPECT_EQ(second.caches.at(0)->longDescription, u"{@|~|#}&0&6");
  EXPECT_EQ(second.readStoredText(second.caches.at(0)->longDescription), "Second");
  EXPECT_EQ(database.readStoredText(cache(0).longDescription), "Lang: Caf\xC3\xA9");

  EXPECT_EQ(readFileBytes(otherRun), "another run's texts");
  // Both databases are still alive and their stores readable at this point, so the listings show
  // that an open store has no visible name, not merely that it is cleaned up later.
  EXPECT_EQ(folderEntries(program.path() + "/Docs"), std::vector<std::string>{"TextStore.dat"});
  EXPECT_EQ(folderEntries(scratch), std::vector<std::string>{});
}

// A store that fills its disk fails the load, with the reason, rather than
// giving caches whose texts come back blank or cut.
TEST_F(LoaderTest, AStoreThatCannotBeWrittenFailsTheLoad) {
  // The texts come to 40 * 9000 = 360000 bytes, against a limit of 200 * 1024 = 204800 below.
  // After 22 caches the store needs 198000 bytes; the 23rd brings that to 207000, so the limit is
  // reached well inside the file.
  std::string body;
  for (int i = 0; i < 40; ++i) {
    body += "<wpt lat=\"1\" lon=\"2\"><name>GC" + std::to_string(i) +
            "</name><groundspeak:cache><groundspeak:long_description>" + std::string(6000, 'x') +
            "</groundspeak:long_description><groundspeak:log id=\"1\"><groundspeak:text>" +
            std::string(3000, 'y') + "</groundspeak:text></groundspeak:log></groundspeak:cache></wpt>";
  }
  const std::string path = program.file("/input.gpx");
  // The input is written before the limit is set, because it is larger than the limit itself and
  // could not be written under it.
  writeFileBytes(path, gpx(body));
  database.setStoreLongTexts(true);
  int result = -1;
  {
    // Lives in its own block so that the limit ends right after the load; the second database
    // further down must be able to write its whole store.
    const FileSizeLimit limit(200 * 1024);
    result = database.load(path, true);
  }
  // The input file did open; the same result also covers a store that cannot be written, and the
  // message tells the two apart.
  EXPECT_EQ(result, CacheDatabase::LoadOpenFailed);
  EXPECT_EQ(toUtf8(database.lastError()),
            "Cannot write the text store in " + CPath::GetTempDir() + ": File too large; " + path + " is not loaded.\n");
  // Caches read before the store ran full are dropped too, unlike after a parse error, which keeps
  // them. Their references would point at texts that may not have been written.
  EXPECT_EQ(database.count(), 0u);
  EXPECT_EQ(database.textStoreError(), EFBIG);
  EXPECT_THAT(readFileBytes(program.file("/Logs/Kestrava.log")),
              ::testing::HasSubstr("Cannot write the text store in " + CPath::GetTempDir() + ": File too large"));

  // Without the limit a new database loads the same file whole.
  CacheDatabase roomy;
  roomy.setStoreLongTexts(true);
  ASSERT_EQ(roomy.load(path, true), CacheDatabase::LoadOk);
  ASSERT_EQ(roomy.count(), 40u);
  // The last cache is checked because its texts lie at the far end of the store, beyond the size
  // at which the limited load gave up.
  EXPECT_EQ(roomy.readStoredText(roomy.caches.back()->longDescription), std::string(6000, 'x'));
  EXPECT_EQ(roomy.readStoredText(roomy.caches.back()->logs.at(0).text), std::string(3000, 'y'));
}

TEST_F(LoaderTest, WithoutTextStoreLongTextsStayInMemory) {
  database.setStoreLongTexts(true);
  // The second argument rules out the text store for this load and wins over
  // setStoreLongTexts(true), so the descriptions stay in the records.
  ASSERT_EQ(loadText(gpx(kStoredCache), false), 1);
  EXPECT_EQ(database.textStore, nullptr);
  EXPECT_EQ(cache(0).longDescription, u"Lang: Café");
  // With no store open, reading a reference gives the literal word "Failed" rather than an empty
  // text. Callers cannot tell this from a stored text that reads the same.
  EXPECT_EQ(database.readStoredText(u"{@|~|#}&0&4"), "Failed");
}

// A store that cannot even be created is not an error: nothing has been written yet, so the load
// falls back to keeping the texts in memory and succeeds. Compare the store that fails while being
// written, which fails the load.
TEST_F(LoaderTest, StoreThatCannotBeCreatedKeepsTextsInMemory) {
  const ScopedTempDir missing(program.file("/no such folder"));
  database.setStoreLongTexts(true);
  ASSERT_EQ(loadText(gpx(kStoredCache)), 1);
  EXPECT_EQ(database.textStore, nullptr);
  EXPECT_EQ(cache(0).shortDescription, u"Kurz");
  EXPECT_EQ(cache(0).logs.at(0).text, u"Log text");
}

// Skipping long texts leaves descriptions and log texts empty and every
// other field as a full load gives it, in both store modes; the text store is
// never opened. Checked on a hand-made cache and on real files.
TEST_F(LoaderTest, SkippingLongTextsKeepsEveryOtherField) {
  std::string handMade = program.file("/full.gpx");
  // Joins two records into one file, so the comparison also crosses from one cache to the next.
  writeFileBytes(handMade, gpx(kFullCache + kStoredCache));
  const std::vector<std::string> files = {handMade, fixturePath("GC7FA4.gpx"), fixturePath("GCGCA8.gpx"),
                                          std::string(KESTRAVA_SOURCE_DIR) + "/samples/sample.gpx"};
  for (const std::string& file : files) {
    for (bool store : {false, true}) {
      SCOPED_TRACE(file + (store ? " (store)" : ""));
      // The reference result: a new database with its default settings, loaded from the same file,
      // so nothing set on the fixture's database can reach it.
      CacheDatabase full;
      ASSERT_EQ(full.load(file, true), 1);
      database.setSkipLongTexts(true);
      database.setStoreLongTexts(store);
      ASSERT_EQ(database.load(file, true), 1) << toUtf8(database.lastError());
      // Holds in the round with the store on as well: there is no long text to put into a store,
      // so none is created.
      EXPECT_EQ(database.textStore, nullptr);
      ASSERT_EQ(database.count(), full.count());
      for (size_t i = 0; i < full.count(); ++i) {
        const Geocache& a = *full.caches[i];
        const Geocache& b = cache(i);
        EXPECT_TRUE(b.shortDescription.empty());
        EXPECT_TRUE(b.longDescription.empty());
        // std::tie compares the fields by reference in one go. A new Geocache field is not covered
        // until it is added to both lists, in the same position.
        EXPECT_EQ(std::tie(a.code, a.name, a.symbol, a.type, a.container, a.placedBy, a.owner, a.country, a.state,
                           a.encodedHints),
                  std::tie(b.code, b.name, b.symbol, b.type, b.container, b.placedBy, b.owner, b.country, b.state,
                           b.encodedHints));
        // The two HTML flags are compared as well: they must still be read from the description
        // elements even though the descriptions themselves are dropped.
        EXPECT_EQ(std::tie(a.latitude, a.longitude, a.difficulty, a.terrain, a.cacheId, a.placedDate, a.available,
                           a.archived, a.shortDescriptionIsHtml, a.longDescriptionIsHtml),
                  std::tie(b.latitude, b.longitude, b.difficulty, b.terrain, b.cacheId, b.placedDate, b.available,
                           b.archived, b.shortDescriptionIsHtml, b.longDescriptionIsHtml));
        // ASSERT, not EXPECT: the loop below indexes both vectors with the same counter and must
        // not run when the sizes differ. The travel bugs are guarded the same way.
        ASSERT_EQ(a.logs.size(), b.logs.size());
        for (size_t l = 0; l < a.logs.size(); ++l) {
          EXPECT_TRUE(b.logs[l].text.empty());
          EXPECT_EQ(std::tie(a.logs[l].logId, a.logs[l].date, a.logs[l].type, a.logs[l].finder,
                             a.logs[l].textEncoded),
                    std::tie(b.logs[l].logId, b.logs[l].date, b.logs[l].type, b.logs[l].finder,
                             b.logs[l].textEncoded));
        }
        ASSERT_EQ(a.travelBugs.size(), b.travelBugs.size());
        for (size_t t = 0; t < a.travelBugs.size(); ++t) {
          EXPECT_EQ(std::tie(a.travelBugs[t].id, a.travelBugs[t].reference, a.travelBugs[t].name),
                    std::tie(b.travelBugs[t].id, b.travelBugs[t].reference, b.travelBugs[t].name));
        }
      }
    }
  }
  // The next full load reads them again.
  database.setSkipLongTexts(false);
  // Both settings last beyond a load, so both must be taken back before a plain load keeps its
  // texts again.
  database.setStoreLongTexts(false);
  ASSERT_EQ(loadText(gpx(kStoredCache)), 1);
  EXPECT_EQ(cache(0).longDescription, u"Lang: Café");
  EXPECT_EQ(cache(0).logs.at(0).text, u"Log text");
}

TEST_F(LoaderTest, ReadStoredTextFollowsTheReferenceRules) {
  database.setStoreLongTexts(true);
  ASSERT_EQ(loadText(gpx(kStoredCache)), 1);
  struct Case {
    std::u16string reference;
    std::string expected;
  };
  // The store holds KurzLang: Café followed by Log text, 23 bytes. Offset 4 with length 5 gives
  // "Lang:"; offset 19 lies four bytes into "Log text", which starts at 15, so only "text" is left
  // of the 100 bytes asked for. In the last two cases the part before the zeros is 10 characters:
  // with 40 zeros the 5 is the 51st and is cut off, with 30 it is the 41st and counts.
  const std::vector<Case> cases = {
      {u"{@|~|#}&4&5", "Lang:"},
      {u"{@|~|#}&0&0", ""},
      {u"{@|~|#}&-5&3", ""},          // the seek fails
      {u"{@|~|#}&19&100", "text"},     // short read: what is there
      {u"{@|~|#}&99&4", ""},          // past the end
      {u"{@|~|#}&16", ""},            // no length
      // Only the first 50 characters count: the length is cut to zeros.
      {u"{@|~|#}&0&" + std::u16string(40, u'0') + u"5", ""},
      {u"{@|~|#}&0&" + std::u16string(30, u'0') + u"5", "KurzL"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(database.readStoredText(c.reference), c.expected) << toUtf8(c.reference);
  }
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(LoaderTest, FailuresGiveTheirResultAndExactMessage) {
  struct Case {
    const char* description;
    std::string content;
    int result;
    std::u16string error;
    // A cache is created when its wpt starts, so one that is still open when the parser gives up
    // is counted. Callers may therefore find caches after a result of 2.
    size_t cachesKept;
  };
  const std::vector<Case> cases = {
      {"empty file", "", 2, u"XML parser error at 1: no element found\n", 0},
      {"truncated in a text", "<gpx>\n<wpt lat=\"1\" lon=\"2\">\n<name>GC1</na", 2,
       u"XML parser error at 3: unclosed token\n", 1},
      {"truncated after a tag", "<gpx>\n<wpt lat=\"1\" lon=\"2\">\n<name>GC1</name>\n", 2,
       u"XML parser error at 4: no element found\n", 1},
      {"mismatched tag", "<gpx>\n<wpt>\n</gpx>\n", 2, u"XML parser error at 3: mismatched tag\n", 1},
      {"binary garbage", std::string("\x01\x02\x00\xFF\xFE\x7F garbage", 13), 2,
       u"XML parser error at 1: not well-formed (invalid token)\n", 0},
      {"a second root", "<gpx><wpt/></gpx>\n<gpx/>", 2, u"XML parser error at 2: junk after document element\n", 1},
      {"an encoding no one knows", "<?xml version=\"1.0\" encoding=\"x-unheard-of\"?><gpx/>", 2,
       u"XML parser error at 1: unknown encoding\n", 0},
      {"a multi-byte encoding", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><gpx/>", 2,
       u"XML parser error at 1: unknown encoding\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(loadText(c.content), c.result);
    // Compared as UTF-8 so that a mismatch prints as readable text.
    EXPECT_EQ(toUtf8(database.lastError()), toUtf8(c.error));
    EXPECT_EQ(database.count(), c.cachesKept);
  }
}

// The message says why: a folder, a missing file, a loop of links, no
// permission (root reads any file, so that case is left to other users).
TEST_F(LoaderTest, AFileThatCannotBeOpenedSaysWhy) {
  std::filesystem::create_directories(program.file("/folder.gpx"));
  // The two links point at each other by relative name, so following either never reaches a file.
  std::filesystem::create_symlink("loop-b.gpx", program.file("/loop-a.gpx"));
  std::filesystem::create_symlink("loop-a.gpx", program.file("/loop-b.gpx"));
  writeFileBytes(program.file("/private.gpx"), gpx(""));
  std::filesystem::permissions(program.file("/private.gpx"), std::filesystem::perms::none);
  struct Case {
    const char* name;
    const char* reason;
  };
  std::vector<Case> cases = {{"/missing.gpx", "No such file or directory"},
                             {"/folder.gpx", "it is a folder"},
                             {"/loop-a.gpx", "Too many levels of symbolic links"}};
  if (geteuid() != 0) cases.push_back({"/private.gpx", "Permission denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fills the database first, so that the count of 0 below shows that a failed open also empties
    // it instead of leaving the previous caches in place.
    ASSERT_EQ(loadText(gpx("<wpt><name>GC1</name></wpt>")), 1);
    std::string path = program.file(c.name);
    EXPECT_EQ(database.load(path, true), 0);
    EXPECT_EQ(toUtf8(database.lastError()), "Cannot open " + path + " for reading: " + c.reason + "\n");
    EXPECT_EQ(database.count(), 0u);
  }
}

// A compressed file given as GPX is named for what it is.
TEST_F(LoaderTest, AFileThatIsNoXmlIsNamedForWhatItIs) {
  struct Case {
    std::string head;
    const char* what;
  };
  // The compressed heads contain NUL bytes and so need explicit lengths. The xz literal is split
  // because 7 is a hexadecimal digit and would otherwise be taken into the escape before it.
  const Case cases[] = {{std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00", 8), "gzip-compressed data"},
                        {std::string("\xFD" "7zXZ\x00\x00\x04", 9), "xz-compressed data"},
                        {"BZh91AY&SY", "bzip2-compressed data"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The bytes that follow are filler: the format is recognised from the first few bytes, and the
    // parser's own message is kept in brackets after it.
    EXPECT_EQ(loadText(c.head + std::string(100, '\xC7')), CacheDatabase::LoadParseFailed);
    EXPECT_EQ(toUtf8(database.lastError()), program.file("/input.gpx") + " is " + c.what +
                                                ", not a GPX file (XML parser error at 1: not well-formed "
                                                "(invalid token))\n");
  }
}

// The common single-byte encodings are read (through ICU) into the same
// characters as UTF-8 would give them.
TEST_F(LoaderTest, SingleByteEncodingsAreRead) {
  struct Case {
    const char* encoding;
    std::string name;  // in the encoding
    std::u16string expected;
  };
  // The same character comes from different bytes: the euro sign is 80 in windows-1252 but A4 in
  // ISO-8859-15. Getting both right shows that the declared encoding is used and not one fixed
  // table. The Polish literal is split because d is a hexadecimal digit.
  const Case cases[] = {
      {"windows-1252", "Caf\xE9 \x80 \x93quoted\x94", u"Café € “quoted”"},
      {"ISO-8859-15", "Caf\xE9 \xA4 \xBD", u"Café € œ"},
      {"ISO-8859-2", "\xA3\xF3" "d\xBC", u"Łódź"},
      {"KOI8-R", "\xED\xCF\xD3\xCB\xD7\xC1", u"Москва"},
      {"ISO-8859-1", "Caf\xE9", u"Café"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    const std::string xml = std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding +
                            "\"?>\n<gpx><wpt lat=\"1\" lon=\"2\"><name>GC1</name><groundspeak:cache>"
                            "<groundspeak:name>" + c.name + "</groundspeak:name></groundspeak:cache></wpt></gpx>\n";
    ASSERT_EQ(loadText(xml), CacheDatabase::LoadOk) << toUtf8(database.lastError());
    EXPECT_EQ(cache(0).name, c.expected);
  }
  // A byte the encoding leaves unmapped is malformed, not a guess.
  EXPECT_EQ(loadText("<?xml version=\"1.0\" encoding=\"ISO-8859-3\"?><gpx><name>\xA5</name></gpx>"),
            CacheDatabase::LoadParseFailed);
  EXPECT_EQ(database.lastError(), u"XML parser error at 1: not well-formed (invalid token)\n");
}

// A complete document followed by NUL padding loads, and the log says so.
TEST_F(LoaderTest, NulPaddingAfterTheDocumentIsDroppedAndLogged) {
  // The largest size, 3 * 16384 + 5 = 49157 bytes, exceeds three reads of 16382, so at least two
  // whole chunks consist of nothing but NULs.
  for (size_t padding : {size_t{1}, size_t{4096}, size_t{3 * 16384 + 5}}) {
    SCOPED_TRACE(padding);
    ASSERT_EQ(loadText(gpx("<wpt lat=\"1\" lon=\"2\"><name>GC1</name></wpt>") + std::string(padding, '\0')),
              CacheDatabase::LoadOk)
        << toUtf8(database.lastError());
    EXPECT_EQ(database.count(), 1u);
    EXPECT_THAT(readFileBytes(program.file("/Logs/Kestrava.log")),
                ::testing::HasSubstr("Ignored " + std::to_string(padding) + " NUL bytes of padding at the end of " +
                                     program.file("/input.gpx")));
  }
  // NULs inside the document are control bytes: replaced, not dropped, even
  // where a chunk ends in them.
  const std::string inside = "<gpx><wpt lat=\"1\" lon=\"2\"><name>GC1</name><desc>" + std::string(32760, '\0') +
                             "</desc></wpt></gpx>" + std::string(8, '\0');
  ASSERT_EQ(loadText(inside), CacheDatabase::LoadOk) << toUtf8(database.lastError());
  const std::string log = readFileBytes(program.file("/Logs/Kestrava.log"));
  // The two counts are kept apart: 32760 NULs inside the description are replaced, and only the 8
  // after the closing tag are dropped.
  EXPECT_THAT(log, ::testing::HasSubstr("Replaced 32760 control characters with U+FFFD in "));
  EXPECT_THAT(log, ::testing::HasSubstr("Ignored 8 NUL bytes of padding at the end of "));
}

TEST_F(LoaderTest, ReadOnlyFileLoads) {
  std::string path = program.file("/readonly.gpx");
  writeFileBytes(path, gpx("<wpt><name>GC1</name></wpt>"));
  // The owner may read but not write, so the load must not ask for write access to its input.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  EXPECT_EQ(database.load(path, true), 1);
  EXPECT_EQ(database.count(), 1u);
}

TEST_F(LoaderTest, HugeTextNodeLoadsWhole) {
  // A single text of 6 MB spans hundreds of reads, so it must be put together from many pieces.
  // The 7 extra bytes keep its length off a round size, and the size check would reveal a lost or
  // doubled piece.
  std::string text(6 * 1024 * 1024 + 7, 'x');
  for (size_t i = 1000; i < text.size(); i += 1000) text[i] = '\n';
  ASSERT_EQ(loadText(gpx("<wpt><groundspeak:long_description>" + text + "</groundspeak:long_description></wpt>")), 1);
  EXPECT_EQ(cache(0).longDescription.size(), text.size());
  EXPECT_EQ(cache(0).longDescription[1000], u'\n');
}

// ---------------------------------------------------------------------------
// Character references and invalid UTF-8

TEST_F(LoaderTest, CharacterReferencesAreDecodedAndForbiddenOnesNeutralised) {
  struct Case {
    std::string text;
    std::u16string expected;
  };
  // Characters XML forbids become one U+FFFD per reference instead of failing the parse: controls,
  // surrogates, FFFE and FFFF, and values past the last code point, 1114112 being 0x110000. The
  // twenty-digit number is too large for 64 bits and must not wrap round to a valid character. Tab
  // and line feed are allowed, and leading zeros do not count, so &#0000000065; is "A".
  const std::vector<Case> cases = {
      {"Caf&#233;", u"Café"},
      {"It&#x2019;s", u"It’s"},
      {"a&#0;b&#1;c", u"a\uFFFDb\uFFFDc"},
      {"&#xFFFE;&#xFFFF;&#xD800;&#xDFFF;", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"&#1114112;&#x110000;&#99999999999999999999;", u"\uFFFD\uFFFD\uFFFD"},
      {"&#9;&#10;&#x1F600;", u"\t\n\U0001F600"},
      {"&#0000000065;", u"A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(loadText(gpx("<wpt><desc>" + c.text + "</desc></wpt>")), 1) << toUtf8(database.lastError());
    EXPECT_EQ(cache(0).name, c.expected);
  }
}

TEST_F(LoaderTest, ForbiddenReferenceInAnAttributeIsNeutralised) {
  // Attribute values get the same treatment as texts. The valid reference right after the
  // forbidden one, &#66; for "B", must still be decoded.
  ASSERT_EQ(loadText(gpx("<wpt><groundspeak:travelbug id=\"1\" ref=\"TB&#1;&#66;\"/></wpt>")), 1);
  EXPECT_EQ(cache(0).travelBugs.at(0).reference, u"TB\uFFFDB");
}

// The loader reads 16382 bytes at a time; put the interesting bytes at every
// offset around the first boundary.
TEST_F(LoaderTest, ReferencesAndUtf8SequencesAcrossChunkBoundariesLoad) {
  // Ends inside desc, so the padding that follows is part of the text and can be checked along
  // with the sample.
  const std::string head = "<?xml version=\"1.0\"?>\n<gpx><wpt><desc>";
  const std::vector<std::pair<std::string, std::u16string>> samples = {
      {"&#233;", u"é"}, {"&#x1F600;", u"\U0001F600"}, {"&#0;", u"\uFFFD"},
      {"\xC3\xA9", u"é"}, {"\xF0\x9F\x98\x80", u"\U0001F600"}, {"\xE2\x82", u"\uFFFD"},
  };
  for (const auto& [sample, expected] : samples) {
    // start is the byte offset of the sample in the file. The longest sample has 9 bytes: from
    // 16372 it ends just before the boundary at 16382, and from 16384 it lies wholly after it, so
    // the offsets between cut it at every inner position.
    for (size_t start = 16382 - 10; start <= 16382 + 2; ++start) {
      SCOPED_TRACE(testing::Message() << toUtf8(expected) << " at " << start);
      std::string padding(start - head.size(), 'p');
      ASSERT_EQ(loadText(head + padding + sample + "q</desc></wpt></gpx>"), 1) << toUtf8(database.lastError());
      EXPECT_EQ(cache(0).name, fromUtf8(padding) + expected + u"q");
    }
  }
}

TEST_F(LoaderTest, InvalidUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string text;
    std::u16string expected;
  };
  // A sequence that begins correctly and breaks off, such as E2 82 before "z", counts as one
  // error. Bytes that cannot belong to a valid sequence count singly: ED A0 80 gives three
  // replacements. The text after the error must be kept in both cases.
  const std::vector<Case> cases = {
      {"Caf\xE9 au lait", u"Caf\uFFFD au lait"},
      {"\xC3\xA9t\xC3", u"ét\uFFFD"},
      {"a\xE2\x82z", u"a\uFFFDz"},                       // a cut three-byte sequence: one U+FFFD
      {"\xED\xA0\x80!", u"\uFFFD\uFFFD\uFFFD!"},          // an encoded surrogate
      {"\xC0\xAF\xF8", u"\uFFFD\uFFFD\uFFFD"},            // overlong and impossible bytes
      {"\xEF\xBF\xBE-\xEF\xBF\xBF", u"\uFFFD-\uFFFD"},     // noncharacters XML forbids
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    // The code gets a bad byte as well, so two fields of one record are repaired in the same load.
    // Its literal is split because the 1 would otherwise be read as part of the hexadecimal
    // escape.
    ASSERT_EQ(loadText(gpx("<wpt><desc>" + c.text + "</desc><name>GC\xFF" "1</name></wpt>")), 1)
        << toUtf8(database.lastError());
    EXPECT_EQ(cache(0).name, c.expected);
    EXPECT_EQ(cache(0).code, u"GC\uFFFD1");
  }
}

// Texts of every length around the short-text limit and the 16-byte blocks,
// with one- to four-byte characters at every position, decode as fromUtf8
// decodes them, in cache fields and in log texts alike.
TEST_F(LoaderTest, MixedTextsOfEveryLengthDecodeLikeFromUtf8) {
  const std::vector<std::string> pieces = {"a", "\xC3\xA9", "bc", "\xE6\x9D\xB1", "defgh", "\xF0\x9F\x98\x80",
                                           "ijklmnopqrstuvw"};
  std::vector<std::string> texts;
  for (size_t length = 1; length <= 140; ++length) {
    for (size_t first = 0; first < pieces.size(); first += 3) {
      std::string text;
      // Whole pieces are added until the text has at least the wanted number of bytes, so no
      // character is cut and the text may run over. Steps of 5 through 7 pieces visit each piece
      // before repeating. For length 1 and first 0 the index is (0 + 1) % 7 = 1, so the text is
      // the two-byte é alone.
      for (size_t i = first; text.size() < length; ++i) text += pieces[(i * 5 + length) % pieces.size()];
      texts.push_back(text);
    }
  }
  std::string body;
  // The same text goes into a short field, a long description and a log text, so that different
  // ways of storing a text are held to one expected result.
  for (const std::string& text : texts) {
    body += "<wpt><name>" + text + "</name><groundspeak:long_description>" + text +
            "</groundspeak:long_description><groundspeak:log><groundspeak:text>" + text +
            "</groundspeak:text></groundspeak:log></wpt>\n";
  }
  ASSERT_EQ(loadText(gpx(body)), 1) << toUtf8(database.lastError());
  ASSERT_EQ(database.count(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    const std::u16string expected = fromUtf8(texts[i]);
    EXPECT_EQ(cache(i).code, expected);
    EXPECT_EQ(cache(i).longDescription, expected);
    ASSERT_EQ(cache(i).logs.size(), 1u);
    EXPECT_EQ(cache(i).logs[0].text, expected);
  }
}

// One stray control byte in one log must not cost the whole file; the load
// says once how many it replaced.
TEST_F(LoaderTest, ControlBytesInTextsBecomeReplacementCharactersAndAreLoggedOnce) {
  ASSERT_EQ(loadText(gpx("<wpt><name>GC\x01" "1</name><groundspeak:log><groundspeak:text>a\x0B" "b\x1F</groundspeak:text>"
                         "</groundspeak:log></wpt><wpt><name>GC2</name></wpt>")),
            1)
      << toUtf8(database.lastError());
  ASSERT_EQ(database.count(), 2u);
  EXPECT_EQ(cache(0).code, u"GC\uFFFD1");
  EXPECT_EQ(cache(0).logs.at(0).text, u"a\uFFFDb\uFFFD");
  const std::string log = readFileBytes(program.file("/Logs/Kestrava.log"));
  EXPECT_NE(log.find("\"CacheDatabase::load()\""), std::string::npos) << log;
  EXPECT_NE(log.find("Replaced 3 control characters with U+FFFD in "), std::string::npos) << log;
  // Searching again just past the first hit finds nothing: the three control bytes, spread over a
  // name and a log text, are summed up in one line for the load.
  EXPECT_EQ(log.find("Replaced", log.find("Replaced") + 1), std::string::npos) << log;
}

// Coordinates that are not finite or out of range, and ratings that are not
// finite, are read like texts that are no numbers: the field keeps its
// default. The load says once how many there were.
TEST_F(LoaderTest, NumbersThatAreNotFiniteOrOutOfRangeKeepTheirDefaults) {
  // The limits themselves are valid: -90, 180 and -180 are kept. Rejected are nan, 181, inf and
  // NaN in the first wpt, -91 and -inf in the second and 1e308 in its log, which makes the 7 in
  // the log message.
  ASSERT_EQ(loadText(gpx(R"(<wpt lat="nan" lon="181"><groundspeak:difficulty>inf</groundspeak:difficulty>
<groundspeak:terrain>NaN</groundspeak:terrain></wpt>
<wpt lat="-91" lon="-inf"><groundspeak:difficulty>2.5</groundspeak:difficulty>
<groundspeak:log><groundspeak:log_wpt lat="1e308" lon="-180"/></groundspeak:log></wpt>
<wpt lat="-90" lon="180"/>)")),
            1)
      << toUtf8(database.lastError());
  ASSERT_EQ(database.count(), 3u);
  EXPECT_EQ(cache(0).latitude, 0.0);
  EXPECT_EQ(cache(0).longitude, 0.0);
  EXPECT_EQ(cache(0).difficulty, 0.0);
  EXPECT_EQ(cache(0).terrain, 0.0);
  EXPECT_EQ(cache(1).latitude, 0.0);
  EXPECT_EQ(cache(1).longitude, 0.0);
  EXPECT_EQ(cache(1).difficulty, 2.5);
  EXPECT_EQ(cache(1).logs.at(0).latitude, 0.0);
  // A log's two coordinates stand on their own: its longitude is kept although the latitude beside
  // it was rejected. For the cache itself, one bad value discards both.
  EXPECT_EQ(cache(1).logs.at(0).longitude, -180.0);
  EXPECT_EQ(cache(2).latitude, -90.0);
  EXPECT_EQ(cache(2).longitude, 180.0);
  const std::string log = readFileBytes(program.file("/Logs/Kestrava.log"));
  EXPECT_NE(log.find("Ignored 7 numbers that were not finite or out of range in "), std::string::npos) << log;
}

// A cache keeps its coordinates only when both are numbers in range;
// otherwise it is kept without any (at 0,0, marked as unknown), never half
// placed.
TEST_F(LoaderTest, ACacheWithoutUsableLatitudeAndLongitudeHasNoCoordinates) {
  const struct {
    const char* attributes;
    // Needed because 0,0 is both a real position and the value of an unknown one: the third case
    // and the failing ones have equal coordinates and differ only in this flag.
    bool known;
    double latitude;
    double longitude;
  } cases[] = {
      {R"(lat="46.05" lon="14.5")", true, 46.05, 14.5},
      {R"(lat="-90" lon="-180")", true, -90, -180},
      {R"(lat="0" lon="0")", true, 0, 0},
      {R"(lat="nan" lon="14.5")", false, 0, 0},
      {R"(lat="46" lon="-inf")", false, 0, 0},
      {R"(lat="Infinity" lon="1")", false, 0, 0},
      {R"(lat="90.5" lon="1")", false, 0, 0},
      {R"(lat="1" lon="-180.1")", false, 0, 0},
      {R"(lat="" lon="1")", false, 0, 0},
      {R"(lat="north" lon="1")", false, 0, 0},
      {R"(lon="14.5")", false, 0, 0},
      {R"(lat="46.05")", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    database.caches.clear();
    ASSERT_EQ(loadText(gpx(std::string("<wpt ") + c.attributes + "><name>GC1</name></wpt>")), 1);
    ASSERT_EQ(database.count(), 1u);
    EXPECT_EQ(cache(0).hasCoordinates, c.known);
    EXPECT_EQ(cache(0).latitude, c.latitude);
    EXPECT_EQ(cache(0).longitude, c.longitude);
  }
}

TEST_F(LoaderTest, DeclaredLatin1IsDecodedByTheParserNotRepaired) {
  // E9 alone is invalid UTF-8 and would become U+FFFD if the repair of bad bytes ran here; under
  // the declared encoding it is é. The forbidden reference is plain ASCII and is replaced whatever
  // the encoding.
  ASSERT_EQ(loadText("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<gpx><wpt><desc>Caf\xE9 &#0;</desc></wpt></gpx>"),
            1);
  EXPECT_EQ(cache(0).name, u"Café \uFFFD");
}

// ---------------------------------------------------------------------------
// Real files

TEST_F(LoaderTest, RealFilesLoadWithTheirCountsAndFields) {
  struct Case {
    const char* file;
    size_t logs;
    std::u16string code;
    std::u16string name;
    std::u16string type;
    int containerIndex;
    bool available;
    bool archived;
  };
  // Three of the files describe the same cache in different states, with 25, 1 and 8 logs, so the
  // log counts and the available flags tell which file was really read.
  const std::vector<Case> cases = {
      {"GC7FA4.gpx", 5, u"GC7FA4", u"Points géodésiques du Québec", u"Locationless (Reverse) Cache", 5, true,
       false},
      // "Not chosen" is today's spelling of "Not Listed".
      {"GCGCA8.gpx", 25, u"GCGCA8", u"Oozy rat in a sanitary zoo", u"Unknown Cache", 6, false, true},
      {"GCGCA8_nasty.gpx", 1, u"GCGCA8", u"Oozy rat in a sanitary zoo", u"Unknown Cache", 6, false, true},
      {"pre2023/GCGCA8.gpx", 8, u"GCGCA8", u"Oozy rat in a sanitary zoo", u"Unknown Cache", 6, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(database.load(fixturePath(c.file), true), 1) << toUtf8(database.lastError());
    ASSERT_EQ(database.count(), 1u);
    Geocache& g = cache(0);
    EXPECT_EQ(g.code, c.code);
    EXPECT_EQ(g.name, c.name);
    EXPECT_EQ(g.type, c.type);
    EXPECT_EQ(g.containerIndex(), c.containerIndex);
    EXPECT_EQ(g.available, c.available);
    EXPECT_EQ(g.archived, c.archived);
    EXPECT_EQ(g.logs.size(), c.logs);
    EXPECT_TRUE(g.travelBugs.empty());
  }
}

TEST_F(LoaderTest, RealFileKeepsCoordinatesAndLogDetails) {
  ASSERT_EQ(database.load(fixturePath("GC7FA4.gpx"), true), 1);
  Geocache& g = cache(0);
  // Compared exactly: the decimal text must become the same double as the literal here, without a
  // detour through lower precision.
  EXPECT_EQ(g.latitude, 46.1333333333333);
  EXPECT_EQ(g.longitude, -73.0);
  EXPECT_EQ(g.country, u"Canada");
  EXPECT_EQ(g.state, u"Quebec");
  EXPECT_EQ(g.difficulty, 1.0);
  EXPECT_TRUE(g.longDescriptionIsHtml);
  EXPECT_EQ(g.logs[0].typeIndex(), 1);
  // Only the first 16 characters are compared; the rest of the creator text is left open.
  EXPECT_EQ(database.gpxCreator.substr(0, 16), u"Groundspeak, Inc");
  EXPECT_EQ(database.countries, (std::vector<std::u16string>{u"Canada"}));
}

TEST_F(LoaderTest, RealFileKeepsAttributesAndTodaysLogTypes) {
  ASSERT_EQ(database.load(fixturePath("GCGCA8.gpx"), true), 1);
  Geocache& g = cache(0);
  std::vector<std::string> attributes;
  for (const CacheAttribute& attribute : g.attributes) {
    // Builds id, sign and name in one string: "24-" is an attribute the file denies and "19+" one
    // it affirms. A mismatch then prints as a readable list, in file order.
    attributes.push_back(std::to_string(attribute.id) + (attribute.positive ? "+" : "-") + toUtf8(attribute.name()));
  }
  EXPECT_EQ(attributes, (std::vector<std::string>{"24-Wheelchair accessible", "19+Ticks", "18+Dangerous animals",
                                                  "17+Poisonous plants", "39+Thorns", "30+Picnic tables nearby",
                                                  "28+Public restrooms nearby", "1+Dogs"}));
  // No spare capacity may remain after a load, since the vector exists once per cache and unused
  // room would add up over thousands of them.
  EXPECT_EQ(g.attributes.capacity(), g.attributes.size());
  // Archive, Temporarily Disable Listing, Owner Maintenance, Didn't find it
  std::vector<int> logTypes;
  for (size_t i = 0; i < 4; ++i) logTypes.push_back(g.logs[i].typeIndex());
  EXPECT_EQ(logTypes, (std::vector<int>{5, 11, 10, 2}));
  EXPECT_EQ(g.logs.back().typeIndex(), 8);  // Write note
  // The descriptions after the attributes are still read.
  EXPECT_FALSE(g.shortDescription.empty());
  EXPECT_EQ(g.difficulty, cache(0).difficulty);
}

TEST_F(LoaderTest, AttributesGoToTheirOwnCacheAndOddOnesAreSafe) {
  // The attribute before the wpt has no cache and the one inside the log belongs to no cache
  // field, so three of the five remain. The finder after the attribute in the log must still reach
  // that log.
  ASSERT_EQ(loadText(gpx(
                "<groundspeak:attribute id=\"5\" inc=\"1\">Outside</groundspeak:attribute>"
                "<wpt><groundspeak:cache><groundspeak:attributes>"
                "<groundspeak:attribute id=\"1\" inc=\"1\">Dogs</groundspeak:attribute>"
                "<groundspeak:attribute id=\"99999999\" inc=\"0\"></groundspeak:attribute>"
                "<groundspeak:attribute id=\"-3\">No inc</groundspeak:attribute>"
                "</groundspeak:attributes><groundspeak:difficulty>2.5</groundspeak:difficulty>"
                "<groundspeak:logs><groundspeak:log><groundspeak:type>Found it</groundspeak:type>"
                "<groundspeak:attribute id=\"7\" inc=\"1\">In a log</groundspeak:attribute>"
                "<groundspeak:finder>Sam</groundspeak:finder></groundspeak:log></groundspeak:logs>"
                "</groundspeak:cache></wpt>"
                "<wpt><name>GC2</name></wpt>")),
            1);
  ASSERT_EQ(database.count(), 2u);
  const auto& attributes = cache(0).attributes;
  ASSERT_EQ(attributes.size(), 3u);
  EXPECT_EQ(attributes[0], CacheAttribute::make(1, true, u"Dogs"));
  // Ids are held within 0 to 65535: 99999999 is cut to 65535, and -3 below becomes 0 instead of
  // wrapping round to a large number.
  EXPECT_EQ(attributes[1], CacheAttribute::make(65535, false, u""));
  // Without an inc attribute the entry counts as positive.
  EXPECT_EQ(attributes[2], CacheAttribute::make(0, true, u"No inc"));
  EXPECT_EQ(cache(0).difficulty, 2.5);
  EXPECT_EQ(cache(0).logs.at(0).finder, u"Sam");
  EXPECT_TRUE(cache(1).attributes.empty());
}

TEST_F(LoaderTest, BundledSampleLoads) {
  ASSERT_EQ(database.load(std::string(KESTRAVA_SOURCE_DIR) + "/samples/sample.gpx", true), 1)
      << toUtf8(database.lastError());
  // A range instead of an exact number, so that the sample may gain or lose a few caches without
  // breaking the test.
  EXPECT_GE(database.count(), 8u);
  EXPECT_LE(database.count(), 12u);
}

// ---------------------------------------------------------------------------
// Active database

TEST_F(LoaderTest, LoadIntoAnotherDatabaseLeavesTheActiveOneAlone) {
  ASSERT_EQ(CacheDatabase::activeDatabase(), &database);
  ASSERT_EQ(loadText(gpx("<wpt><name>GC1</name></wpt>")), 1);
  CacheDatabase other;
  // Creating a database does not make it the active one; that takes an explicit
  // setActiveDatabase().
  EXPECT_EQ(CacheDatabase::activeDatabase(), &database);

  std::string path = program.file("/other.gpx");
  writeFileBytes(path, gpx("<wpt><name>WP1</name></wpt><wpt><name>WP2</name></wpt>"));
  // The way the waypoint import does it: switch, load, restore.
  CacheDatabase* saved = CacheDatabase::activeDatabase();
  // The old pointer must be saved before this switch and put back before other goes out of scope,
  // or the active database would be a destroyed object.
  CacheDatabase::setActiveDatabase(&other);
  ASSERT_EQ(other.load(path, false), 1);
  CacheDatabase::setActiveDatabase(saved);
  EXPECT_EQ(other.count(), 2u);
  ASSERT_EQ(database.count(), 1u);
  EXPECT_EQ(cache(0).code, u"GC1");

  // Loading a database that is not active works the same way.
  ASSERT_EQ(other.load(program.file("/input.gpx"), false), 1);
  EXPECT_EQ(other.caches.at(0)->code, u"GC1");
  EXPECT_EQ(CacheDatabase::activeDatabase(), &database);
  EXPECT_EQ(database.count(), 1u);
}

// ---------------------------------------------------------------------------
// Progress and cancel

class RecordingObserver : public LoadObserver {
 public:
  // Calls are counted from 1, so the default 0 never matches and the observer just records.
  explicit RecordingObserver(size_t cancelAtCall = 0) : cancelAtCall_(cancelAtCall) {}

  bool loadProgress(uint64_t bytesRead, uint64_t bytesTotal, size_t caches) override {
    calls.push_back({bytesRead, bytesTotal, caches});
    // The report has already been added, so size() is the number of the current call: with
    // cancelAtCall_ at 3, the first two calls return true and the third returns false.
    return calls.size() != cancelAtCall_;
  }

  struct Call {
    uint64_t bytesRead;
    uint64_t bytesTotal;
    size_t caches;
  };
  std::vector<Call> calls;

 private:
  size_t cancelAtCall_;
};

// A cache takes about 259 bytes, so the 1000 used by the tests below make some 259 KB, or about 16
// chunks with roughly 63 caches in each. That leaves room to observe and cancel a load in the
// middle.
std::string manyCaches(size_t count) {
  std::string body;
  for (size_t i = 0; i < count; ++i) {
    body += "<wpt lat=\"1\" lon=\"2\"><name>GC" + std::to_string(i) + "</name><desc>" + std::string(200, 'd') +
            "</desc></wpt>\n";
  }
  return gpx(body);
}

TEST_F(LoaderTest, ProgressAdvancesChunkByChunkToTheWholeFile) {
  const std::string xml = manyCaches(1000);
  RecordingObserver observer;
  database.setLoadObserver(&observer);
  ASSERT_EQ(loadText(xml), 1);
  // The division rounds down, so a last, partly filled chunk is not demanded here; the checks on
  // the final call below cover the end of the file.
  ASSERT_GE(observer.calls.size(), xml.size() / kGpxChunkSize);
  for (size_t i = 0; i < observer.calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(observer.calls[i].bytesTotal, xml.size());
    if (i > 0) {
      EXPECT_GE(observer.calls[i].bytesRead, observer.calls[i - 1].bytesRead);
      EXPECT_GE(observer.calls[i].caches, observer.calls[i - 1].caches);
    }
  }
  EXPECT_EQ(observer.calls.back().bytesRead, xml.size());
  EXPECT_EQ(observer.calls.back().caches, 1000u);
  // The first report must come while the file is still being read; a single report at the end
  // would fail here.
  EXPECT_LT(observer.calls.front().caches, 1000u);

  // The database outlives the local observer, so the pointer has to be cleared before the test
  // ends. It also shows that a load works with no observer set.
  database.setLoadObserver(nullptr);
  ASSERT_EQ(loadText(xml), 1);
  EXPECT_EQ(observer.calls.back().caches, 1000u);
}

TEST_F(LoaderTest, CancelStopsAtOnceAndLeavesTheDatabaseEmpty) {
  const std::string xml = manyCaches(1000);
  for (size_t cancelAt : {size_t{1}, size_t{3}}) {
    SCOPED_TRACE(cancelAt);
    RecordingObserver observer(cancelAt);
    database.setLoadObserver(&observer);
    EXPECT_EQ(loadText(xml), CacheDatabase::LoadCancelled);
    // Exactly as many calls as it took to cancel: after a false the loader neither reads on nor
    // reports once more.
    EXPECT_EQ(observer.calls.size(), cancelAt);
    // Some caches had been made by the time of the cancel, so the count of 0 below means they were
    // removed, not that none had been read.
    EXPECT_GT(observer.calls.back().caches, 0u);
    EXPECT_EQ(database.count(), 0u);
    EXPECT_TRUE(database.countries.empty());
    // A cancel is no error and leaves no message; it is recognised by its result alone.
    EXPECT_TRUE(database.lastError().empty());
  }
  // The next load starts afresh.
  database.setLoadObserver(nullptr);
  ASSERT_EQ(loadText(xml), 1);
  EXPECT_EQ(database.count(), 1000u);
}

// The bookkeeping of open elements must not grow with the depth at each
// start tag: a file of deeply nested waypoints loads every one of them.
TEST_F(LoaderTest, DeeplyNestedWaypointsEachGiveTheirCache) {
  // Deep enough to make the cost show: looking through all open elements at each start tag would
  // take about 80000 * 80000 / 2 = 3.2 billion steps for the wpt tags alone.
  const size_t depth = 80000;
  std::string xml = "<gpx>";
  for (size_t i = 0; i < depth; ++i) xml += "<wpt><name>" + std::to_string(i) + "</name>";
  for (size_t i = 0; i < depth; ++i) xml += "</wpt>";
  xml += "</gpx>";
  ASSERT_EQ(loadText(xml), 1) << toUtf8(database.lastError());
  ASSERT_EQ(database.count(), depth);
  // Caches are numbered by their start tags, so the outermost wpt is the first and the innermost
  // the last. Each name goes to the innermost wpt open at that moment, although the outer ones are
  // still open too.
  EXPECT_EQ(cache(0).code, u"0");
  EXPECT_EQ(cache(depth - 1).code, fromUtf8(std::to_string(depth - 1)));
}

}  // namespace
