/*
 * Runs the GPX writer over a set of test caches and checks its output in four ways: against a
 * stored golden file, against the GPX 1.0 element order, by loading it back and comparing records,
 * and by handing it to outside tools. The fixture tests drive GpxExporter directly through
 * writeGolden, while the round trip and run tests go through exportGpxTo or exportGpx and read the
 * result back with loadInto. The helpers are shared, so a change to fillGoldenDatabase or
 * expectSameRecords touches several tests at once. Output goes into a ProgramFolder that each test
 * makes for itself.
 */
#include "export/gpx_exporter.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include <unistd.h>

#include "cachedb/cache_database.h"
#include "export/export_location_list.h"
#include "export/export_run.h"
#include "export/export_test_caches.h"
#include "fieldnotes/field_note.h"
#include "gpx_generator.h"
#include "persist/text_util.h"
#include "test_support.h"

namespace {

// Borrows the caches in database order, hidden ones included. The database still owns them, so the
// list must not outlive it or be kept across a change to `caches`.
std::vector<Geocache*> allCaches(CacheDatabase& database) {
  std::vector<Geocache*> caches;
  for (auto& cache : database.caches) caches.push_back(cache.get());
  return caches;
}

// Loads into a database of its own, made active for the load only.
int loadInto(CacheDatabase& database, const std::string& path) {
  // The active database is global state, so the earlier one is put back before the result is
  // handed on. A failed load takes the same path: it comes back as a value for the caller to
  // compare with LoadOk, with no early return that would skip the restore.
  CacheDatabase* previous = CacheDatabase::activeDatabase();
  CacheDatabase::setActiveDatabase(&database);
  const int result = database.load(path, true);
  CacheDatabase::setActiveDatabase(previous);
  return result;
}

// The golden database: the writer test caches plus one cache with every
// field the loader reads, logs, travel bugs and a field note.
void fillGoldenDatabase(CacheDatabase& database, FieldNote& note) {
  // The shared caches go in first, so the full cache ends up last.
  // GoldenTestCachesReadBackIntoTheSameRecords reaches it through caches.back() and depends on
  // that order.
  fillExportTestDatabase(database);
  auto full = std::make_unique<Geocache>();
  full->code = u"GC2FULL";
  full->cacheId = 123456;
  full->name = u"Full <Record> & \"Friends\"";
  full->placedBy = u"Pat & Co";
  full->owner = u"Pat";
  full->type = u"Multi-cache";
  full->container = u"Small";
  full->difficulty = 2.5;
  full->terrain = 4;
  full->country = u"Germany";
  full->state = u"Bayern";
  full->latitude = 48.137154;
  full->longitude = 11.576124;
  // A date record lists year, month, a third value the comparisons leave out, then the day: this
  // is 4 July 2019. Putting the day in third place would make a date without a day, which
  // writtenDate treats as no date.
  full->placedDate = {2019, 7, 0, 4};
  full->available = false;
  full->archived = true;
  full->symbol = u"Geocache Found";
  full->shortDescriptionIsHtml = false;
  // Holds the awkward cases for element text together: a line feed and a tab that must survive, a
  // "]]>" that may not stand raw in XML text, and U+0001 and U+FFFF, which XML 1.0 does not allow
  // in any form.
  full->shortDescription = u"Line one\nLine two\ttabbed ]]> \u0001bell\uFFFF";
  full->longDescriptionIsHtml = true;
  // The HTML already carries an entity, so the writer has to escape its ampersand once more. A
  // parser then gives back the HTML source with "&amp;" still in it.
  full->longDescription = u"<p>Start at the <b>bridge</b> &amp; walk.</p>";
  full->encodedHints = u"Haqre gur fgbar";
  CacheLog& found = full->addLog();
  found.logId = 900;
  found.date = {2023, 12, 0, 31};
  found.type = u"Found it";
  found.finder = u"Kim";
  // The last character lies outside the basic plane and takes two char16_t units, so the writer
  // has to join the pair into one four-byte UTF-8 sequence.
  found.text = u"TFTC! \u00e9\u00e8 \U0001F600";
  found.latitude = 48.1;
  found.longitude = 11.5;
  // The first log is complete before the second is added, and `found` is not used again, so
  // nothing here relies on a reference staying good while the log list grows.
  CacheLog& encoded = full->addLog();
  encoded.logId = 899;
  encoded.date = {2023, 1, 0, 2};
  encoded.type = u"Didn't find it";
  encoded.finder = u"Lee";
  encoded.text = u"Ab pnpur";
  encoded.textEncoded = true;
  full->addTravelBug({4711, u"TB1234", u"Rubber \"Duck\""});
  // The line feed and blanks at the end are there on purpose: the writer drops them, and
  // expectSameRecords trims the original name to "Coin" before it compares.
  full->addTravelBug({4712, u"TB5678", u"Coin\n  "});
  note.text = u"Found it with \"Kim\", signed log\r\nsecond line";
  note.type = FieldNote::FoundIt;
  note.time = {2024, 3, 6, 9, 9, 23, 30, 0};
  note.latitude = 48.13716;
  note.longitude = 11.57613;
  // The cache holds just a pointer to the caller's note, so the note has to stay alive while the
  // database is exported.
  full->fieldNote = &note;
  // writeGolden passes over caches that are not visible, so without this flag the full cache would
  // be missing from the golden file.
  full->visible = true;
  database.caches.push_back(std::move(full));
}

// Fixture that pins the local time zone, because the field note's time is local and is written as
// UTC. On a machine in another zone the golden bytes would otherwise differ. It also owns the
// folder the files are written to.
class GpxExporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "Europe/Berlin", 1);
    // Makes the C library take up the changed TZ value. localtime_r, for one, is not required to
    // look at the variable again by itself.
    tzset();
  }
  void TearDown() override {
    unsetenv("TZ");
    tzset();
  }

  // Writes the golden database through the exporter's own Open, Write and Close, and returns the
  // file's bytes. The file also stays in the folder as golden.gpx, which the schema, GPSBabel and
  // xmllint tests use after the call. The checks are EXPECT rather than ASSERT because ASSERT
  // cannot be used in a function that returns a value.
  std::string writeGolden(bool withNotes) {
    CacheDatabase database;
    FieldNote note;
    fillGoldenDatabase(database, note);
    GpxExporter exporter(&database);
    exporter.withFieldNotes = withNotes;
    exporter.finder = u"Me & You";
    // Without a fixed time the header would carry the clock's now, and no two runs would give the
    // same bytes.
    exporter.fixedTime = true;
    exporter.headerTime = {2024, 3, 0, 10, 8, 0, 0, 0};
    const std::string path = folder_.file("/golden.gpx");
    EXPECT_NE(exporter.Open(path), nullptr);
    for (const auto& cache : database.caches) {
      if (cache->visible) exporter.Write(*cache);
    }
    // Close has to come before the file is read, since stdio may still hold the end of the output
    // in its buffer. Asking failed() afterwards lets an error during closing count too.
    exporter.Close();
    EXPECT_FALSE(exporter.failed());
    return readFileBytes(path);
  }

  ProgramFolder folder_;
};

// Any change to the writer's layout, to fillGoldenDatabase or to the shared export test caches
// shows up here, and the stored file then has to change with it. The fixture's time zone and the
// fixed header time keep the comparison repeatable.
TEST_F(GpxExporterTest, GoldenFileIsWrittenByteForByte) {
  EXPECT_EQ(writeGolden(true), readFileBytes(testDataPath("export_golden.gpx")));
}

TEST_F(GpxExporterTest, FieldNoteIsTheFirstLogOnlyWhenAsked) {
  const std::string with = writeGolden(true);
  const std::string without = writeGolden(false);
  const size_t logs = with.find("<groundspeak:logs>");
  ASSERT_NE(logs, std::string::npos);
  // The note's local 09:23 on 9 March is 08:23 UTC in Berlin's winter.
  EXPECT_NE(with.find("<groundspeak:log id=\"0\">\n"
                      "          <groundspeak:date>2024-03-09T08:23:30Z</groundspeak:date>\n"
                      "          <groundspeak:type>Found it</groundspeak:type>\n"
                      "          <groundspeak:finder>Me &amp; You</groundspeak:finder>\n",
                      logs),
            std::string::npos);
  // The note's log is written with id 0, and 900 is the id of the cache's first own log. If the
  // note's log were missing, find would return npos, the largest size_t, and the comparison would
  // fail.
  EXPECT_LT(with.find("<groundspeak:log id=\"0\">"), with.find("<groundspeak:log id=\"900\">"));
  EXPECT_EQ(without.find("<groundspeak:log id=\"0\">"), std::string::npos);
  EXPECT_NE(without.find("<groundspeak:log id=\"900\">"), std::string::npos);
}

TEST_F(GpxExporterTest, InvalidXmlCharactersAreLeftOutAndMarkupEscaped) {
  const std::string gpx = writeGolden(true);
  EXPECT_NE(gpx.find("Line one\nLine two\ttabbed ]]&gt; bell</groundspeak:short_description>"), std::string::npos);
  EXPECT_NE(gpx.find("&lt;p&gt;Start at the &lt;b&gt;bridge&lt;/b&gt; &amp;amp; walk."), std::string::npos);
  // Double quotes need no escaping in element text, so they are expected as they are, although the
  // angle brackets and the ampersand beside them are escaped.
  EXPECT_NE(gpx.find("<groundspeak:name>Full &lt;Record&gt; &amp; \"Friends\"</groundspeak:name>"),
            std::string::npos);
  // These three bytes are U+FFFF in UTF-8. They are searched for in the whole file, not just in
  // the description.
  EXPECT_EQ(gpx.find("\xEF\xBF\xBF"), std::string::npos);
  EXPECT_EQ(gpx.find('\x01'), std::string::npos);
}

// ---------------------------------------------------------------------------
// Element order: GPX 1.0 fixes the order of a gpx's and a wpt's children.

const std::vector<std::string> kGpxChildren = {"name", "desc", "author", "email", "url", "urlname", "time",
                                               "keywords", "bounds", "wpt", "rte", "trk"};
// The position in this list is what expectSchemaOrder compares. Optional elements may be missing,
// so going from "time" straight to "name" is fine, but "name" before "time" is not.
const std::vector<std::string> kWptChildren = {"ele",  "time", "magvar", "geoidheight", "name", "cmt",
                                               "desc", "src",  "url",    "urlname",     "sym",  "type",
                                               "fix",  "sat",  "hdop",   "vdop",        "pdop", "ageofdgpsdata",
                                               "dgpsid"};

// Every child in the GPX namespace must come at or after the one before it
// in `order`; elements of other namespaces may only follow them all.
void expectSchemaOrder(const std::vector<std::pair<std::string, bool>>& children,
                       const std::vector<std::string>& order, bool repeatsAllowed, const std::string& where) {
  size_t position = 0;
  bool foreignSeen = false;
  std::string previous;
  for (const auto& [name, inGpxNamespace] : children) {
    if (!inGpxNamespace) {
      // From here on a GPX element is an error, because extension elements have to come last. The
      // extensions themselves are not checked for order.
      foreignSeen = true;
      continue;
    }
    EXPECT_FALSE(foreignSeen) << where << ": " << name << " after an extension element";
    const auto found = std::find(order.begin(), order.end(), name);
    // Without this stop, the index below would be list size for an unknown name. ASSERT leaves
    // this function only, so the caller goes on with its next element.
    ASSERT_NE(found, order.end()) << where << ": " << name << " is not a GPX 1.0 child";
    const size_t index = static_cast<size_t>(found - order.begin());
    // A child must lie further on in the list than the one before. Equality is accepted in two
    // cases: the first child at index 0, and a repeated wpt where repeats are allowed. So name,
    // desc, wpt, wpt gives 0, 1, 9, 9 and passes, while two time elements in one wpt give 1, 1 and
    // fail.
    EXPECT_TRUE(index > position || (index == position && (previous.empty() || (repeatsAllowed && name == "wpt"))))
        << where << ": " << name << " out of order";
    position = index;
    previous = name;
  }
}

// Streams through the file with libxml2's reader and sorts elements by depth: 0 is the gpx
// element, 1 its children, 2 the children of those. A finished group of depth 2 names is checked
// when the next depth 1 element starts, and the last group after the loop, as no further element
// follows it. Deeper elements, such as those inside the cache extension, are not looked at.
void expectGpx10ElementOrder(const std::string& path) {
  constexpr char kGpxNamespace[] = "http://www.topografix.com/GPX/1/0";
  xmlTextReaderPtr reader = xmlReaderForFile(path.c_str(), nullptr, 0);
  ASSERT_NE(reader, nullptr);
  std::vector<std::pair<std::string, bool>> gpxChildren;
  std::vector<std::pair<std::string, bool>> wptChildren;
  int result;
  int wpts = 0;
  // The reader returns 1 for a node, 0 at the end of the document and -1 on a parse error. The
  // loop ends on either of the last two, and the check after it tells them apart.
  while ((result = xmlTextReaderRead(reader)) == 1) {
    if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT) continue;
    const std::string name = reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader));
    // Null for an element in no namespace, which then counts as foreign. The string belongs to the
    // reader, so it is compared at once and not freed.
    const xmlChar* ns = xmlTextReaderConstNamespaceUri(reader);
    const bool inGpx = ns != nullptr && std::string(reinterpret_cast<const char*>(ns)) == kGpxNamespace;
    const int depth = xmlTextReaderDepth(reader);
    if (depth == 0) {
      EXPECT_EQ(name, "gpx");
      EXPECT_TRUE(inGpx);
      // Unlike the const getters above, this call returns a copy that has to be released with
      // xmlFree. EXPECT_STREQ copes with the null that a missing attribute gives.
      const xmlChar* version = xmlTextReaderGetAttribute(reader, BAD_CAST "version");
      EXPECT_STREQ(reinterpret_cast<const char*>(version), "1.0");
      xmlFree(const_cast<xmlChar*>(version));
    } else if (depth == 1) {
      // `wpts` has not been raised yet for the element now starting, so the message names the
      // waypoint just finished, counted from 1.
      if (!wptChildren.empty()) expectSchemaOrder(wptChildren, kWptChildren, false, "wpt " + std::to_string(wpts));
      wptChildren.clear();
      gpxChildren.emplace_back(name, inGpx);
      if (name == "wpt") ++wpts;
    } else if (depth == 2) {
      wptChildren.emplace_back(name, inGpx);
    }
  }
  EXPECT_EQ(result, 0) << "not well-formed: " << path;
  if (!wptChildren.empty()) expectSchemaOrder(wptChildren, kWptChildren, false, "last wpt");
  expectSchemaOrder(gpxChildren, kGpxChildren, true, "gpx");
  xmlFreeTextReader(reader);
}

TEST_F(GpxExporterTest, ElementsComeInTheOrderOfTheGpx10Schema) {
  writeGolden(true);
  expectGpx10ElementOrder(folder_.file("/golden.gpx"));
}

// ---------------------------------------------------------------------------
// Round trip: what the writer writes, the loader reads into the same records.

std::string describe(const DateRecord& d) {
  return formatString("%u-%u-%u %u:%u:%u.%u", d.year, d.month, d.day, d.hour, d.minute, d.second, d.milliseconds);
}

// The loader keeps a date only when it is one (with its UTC time of day);
// the writer leaves others out.
DateRecord writtenDate(const DateRecord& d) {
  // Each part is checked against its own range. A record of zeros, the state of a cache without a
  // date, fails on the year and is expected back as an empty record.
  const bool valid = d.year > 0 && d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31;
  return valid ? DateRecord{d.year, d.month, 0, d.day, d.hour, d.minute, d.second, d.milliseconds} : DateRecord{};
}

// Compares two databases cache by cache by position, so the exporter has to keep the order.
// `original` must be the side that was written: the expected values allow for what the writer
// fills in or leaves out, and those allowances do not work the other way round. Size mismatches
// stop the function, as the loops index both sides.
void expectSameRecords(CacheDatabase& original, CacheDatabase& reread, const std::string& where) {
  ASSERT_EQ(original.caches.size(), reread.caches.size()) << where;
  for (size_t i = 0; i < original.caches.size(); ++i) {
    const Geocache& a = *original.caches[i];
    const Geocache& b = *reread.caches[i];
    const std::string at = where + " cache " + toUtf8(a.code);
    EXPECT_EQ(a.code, b.code) << at;
    // Exact comparison of doubles is intended: the writer has to put out enough digits for the
    // loader to arrive at the same value.
    EXPECT_EQ(a.latitude, b.latitude) << at;
    EXPECT_EQ(a.longitude, b.longitude) << at;
    EXPECT_EQ(describe(writtenDate(a.placedDate)), describe(b.placedDate)) << at;
    EXPECT_EQ(a.cacheId, b.cacheId) << at;
    EXPECT_EQ(a.available, b.available) << at;
    EXPECT_EQ(a.archived, b.archived) << at;
    // A cache without a symbol, type or container is written with the plain
    // cache symbol and the table's names; a waypoint row as it was.
    const bool row = a.isWaypointRow();
    // A cache with an empty symbol is expected back as "Geocache", whereas a waypoint row with an
    // empty symbol is expected back empty. The next two lines follow the same pattern.
    EXPECT_EQ(a.symbol.empty() && !row ? u"Geocache" : a.symbol, b.symbol) << at;
    EXPECT_EQ(a.type.empty() && !row ? Geocache::typeText(4) : a.type, b.type) << at;
    EXPECT_EQ(a.container.empty() && !row ? Geocache::containerText(0) : a.container, b.container) << at;
    EXPECT_EQ(a.attributes, b.attributes) << at;
    EXPECT_EQ(a.comment, b.comment) << at;
    EXPECT_EQ(a.url, b.url) << at;
    // The link's name goes out only together with a link, so a cache that has a urlName but no url
    // is expected to come back without either.
    EXPECT_EQ(a.url.empty() ? std::string() : a.urlName, b.urlName) << at;
    EXPECT_EQ(a.ownerId, b.ownerId) << at;
    if (a.isWaypointRow()) {
      EXPECT_TRUE(b.isWaypointRow()) << at;
      EXPECT_EQ(a.gpxType, b.gpxType) << at;
    }
    EXPECT_EQ(a.name, b.name) << at;
    EXPECT_EQ(a.placedBy, b.placedBy) << at;
    EXPECT_EQ(a.owner, b.owner) << at;
    EXPECT_EQ(a.difficulty, b.difficulty) << at;
    EXPECT_EQ(a.terrain, b.terrain) << at;
    EXPECT_EQ(a.country, b.country) << at;
    EXPECT_EQ(a.state, b.state) << at;
    EXPECT_EQ(a.shortDescriptionIsHtml, b.shortDescriptionIsHtml) << at;
    EXPECT_EQ(a.longDescriptionIsHtml, b.longDescriptionIsHtml) << at;
    // With the text store on, the field may hold a reference instead of the text, and the two
    // databases need not store alike. Each side is therefore resolved through its own database,
    // and the texts are compared rather than the fields.
    EXPECT_EQ(original.resolveText(a.shortDescription, a.shortDescriptionStored),
              reread.resolveText(b.shortDescription, b.shortDescriptionStored))
        << at;
    EXPECT_EQ(original.resolveText(a.longDescription, a.longDescriptionStored),
              reread.resolveText(b.longDescription, b.longDescriptionStored))
        << at;
    EXPECT_EQ(a.encodedHints, b.encodedHints) << at;
    ASSERT_EQ(a.logs.size(), b.logs.size()) << at;
    for (size_t j = 0; j < a.logs.size(); ++j) {
      const CacheLog& x = a.logs[j];
      const CacheLog& y = b.logs[j];
      EXPECT_EQ(x.logId, y.logId) << at << " log " << j;
      EXPECT_EQ(describe(writtenDate(x.date)), describe(y.date)) << at << " log " << j;
      EXPECT_EQ(x.type, y.type) << at << " log " << j;
      EXPECT_EQ(x.finder, y.finder) << at << " log " << j;
      EXPECT_EQ(original.resolveText(x.text.str(), x.textStored), reread.resolveText(y.text.str(), y.textStored))
          << at << " log " << j;
      EXPECT_EQ(x.textEncoded, y.textEncoded) << at << " log " << j;
      EXPECT_EQ(x.latitude, y.latitude) << at << " log " << j;
      EXPECT_EQ(x.longitude, y.longitude) << at << " log " << j;
    }
    ASSERT_EQ(a.travelBugs.size(), b.travelBugs.size()) << at;
    for (size_t j = 0; j < a.travelBugs.size(); ++j) {
      EXPECT_EQ(a.travelBugs[j].id, b.travelBugs[j].id) << at;
      EXPECT_EQ(a.travelBugs[j].reference, b.travelBugs[j].reference) << at;
      // The white space the loader takes after a name is not written.
      std::u16string name = a.travelBugs[j].name;
      while (!name.empty() && (name.back() == u' ' || name.back() == u'\n' || name.back() == u'\r')) name.pop_back();
      EXPECT_EQ(name, b.travelBugs[j].name) << at;
    }
  }
}

// Loads `source`, exports it to `out`, loads that into a second database and compares the two. An
// existing `out` is replaced, so callers can use one path for several rounds.
void expectRoundTrip(const std::string& source, const std::string& out, bool storeLongTexts) {
  const std::string where = source + (storeLongTexts ? " (text store)" : "");
  CacheDatabase original;
  original.setStoreLongTexts(storeLongTexts);
  ASSERT_EQ(loadInto(original, source), CacheDatabase::LoadOk) << where;
  GpxExportOptions options;
  // A field note would come back as one more ordinary log and upset the comparison of log counts.
  options.withFieldNotes = false;
  const ExportResult result = exportGpxTo(allCaches(original), original, out, options);
  ASSERT_FALSE(result.failed) << where;
  EXPECT_EQ(result.written, static_cast<long>(original.caches.size()));
  CacheDatabase reread;
  ASSERT_EQ(loadInto(reread, out), CacheDatabase::LoadOk) << where << ": " << toUtf8(reread.lastError());
  expectSameRecords(original, reread, where);
}

TEST(GpxRoundTripTest, EveryFixtureReadsBackIntoTheSameRecords) {
  ProgramFolder folder;
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(KESTRAVA_FIXTURES_DIR)) {
    // The extension is compared exactly, so a file ending in ".GPX" is not picked up.
    if (entry.path().extension() != ".gpx") continue;
    ++files;
    for (const bool store : {false, true}) expectRoundTrip(entry.path().string(), folder.file("/out.gpx"), store);
  }
  // Keeps the test from passing without having checked anything, for example when the fixtures
  // directory holds no GPX file.
  EXPECT_GT(files, 0);
}

TEST(GpxRoundTripTest, GeneratedFileReadsBackIntoTheSameRecords) {
  ProgramFolder folder;
  const std::string generated = folder.file("/generated.gpx");
  ASSERT_GT(ensureGpxFile(generated, 300, 7), 0);
  expectRoundTrip(generated, folder.file("/out.gpx"), false);
  expectGpx10ElementOrder(folder.file("/out.gpx"));
}

TEST(GpxRoundTripTest, GoldenTestCachesReadBackIntoTheSameRecords) {
  ProgramFolder folder;
  CacheDatabase database;
  FieldNote note;
  fillGoldenDatabase(database, note);
  // Exported as a log, the note would give the reread cache three logs against the original's two.
  database.caches.back()->fieldNote = nullptr;
  // Text a parser cannot carry is left out: compare with what was written.
  database.caches.back()->shortDescription = u"Line one\nLine two\ttabbed ]]> bell";
  GpxExportOptions options;
  const ExportResult result = exportGpxTo(allCaches(database), database, folder.file("/out.gpx"), options);
  ASSERT_FALSE(result.failed);
  CacheDatabase reread;
  ASSERT_EQ(loadInto(reread, folder.file("/out.gpx")), CacheDatabase::LoadOk) << toUtf8(reread.lastError());
  expectSameRecords(database, reread, "golden caches");
}

// What an XML reader would normalise (a CR anywhere, a tab or line feed in
// an attribute) reads back as it was, in our loader and in libxml2.
TEST(GpxRoundTripTest, CarriageReturnsTabsAndLineFeedsReadBackAsTheyWere) {
  ProgramFolder folder;
  CacheDatabase database;
  auto cache = std::make_unique<Geocache>();
  cache->code = u"GC1CR";
  cache->cacheId = 1;
  cache->type = u"Traditional Cache";
  cache->name = u"Name\rwith CR";
  cache->shortDescription = u"one\rtwo\r\nthree\tfour\nfive";
  // The reference is written as an attribute, where a parser turns raw tabs, line feeds and
  // carriage returns into blanks. They come through only as character references.
  cache->addTravelBug({1, u"TB\t1\n2\r3", u"Bug"});
  database.caches.push_back(std::move(cache));
  GpxExportOptions options;
  const std::string out = folder.file("/out.gpx");
  ASSERT_FALSE(exportGpxTo(allCaches(database), database, out, options).failed);
  EXPECT_EQ(readFileBytes(out).find('\r'), std::string::npos) << "no raw CR: readers make it a line feed";

  CacheDatabase reread;
  ASSERT_EQ(loadInto(reread, out), CacheDatabase::LoadOk) << toUtf8(reread.lastError());
  expectSameRecords(database, reread, "control characters");

  // Reading with libxml2 as well keeps a mistake shared by our writer and our loader from
  // cancelling itself out.
  xmlDocPtr document = xmlReadFile(out.c_str(), nullptr, 0);
  ASSERT_NE(document, nullptr);
  std::string description;
  std::string reference;
  // A stack of nodes still to visit takes the place of recursion. It visits siblings in reverse
  // order, which does not matter here, as the file has one description and one travel bug.
  std::vector<xmlNodePtr> pending = {xmlDocGetRootElement(document)};
  while (!pending.empty()) {
    xmlNodePtr node = pending.back();
    pending.pop_back();
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next) pending.push_back(child);
    if (node->type != XML_ELEMENT_NODE) continue;
    // libxml2 keeps the namespace prefix apart from the name, so "groundspeak:short_description"
    // appears here as "short_description".
    const std::string name = reinterpret_cast<const char*>(node->name);
    if (name == "short_description") {
      // Returns a newly allocated string, as xmlGetProp does below. It is copied into a
      // std::string and then released with xmlFree, because freeing the document does not cover
      // it.
      xmlChar* text = xmlNodeGetContent(node);
      description = reinterpret_cast<const char*>(text);
      xmlFree(text);
    } else if (name == "travelbug") {
      xmlChar* ref = xmlGetProp(node, BAD_CAST "ref");
      reference = reinterpret_cast<const char*>(ref);
      xmlFree(ref);
    }
  }
  xmlFreeDoc(document);
  EXPECT_EQ(description, "one\rtwo\r\nthree\tfour\nfive");
  EXPECT_EQ(reference, "TB\t1\n2\r3");
}

// A real export of an Opencaching site: a cache and, among the caches, its
// parking and stage points without the cache extension.
TEST_F(GpxExporterTest, WaypointRowsOfACachesFileGoOutAsTheWaypointsTheyAre) {
  CacheDatabase database;
  ASSERT_EQ(loadInto(database, fixturePath("cgeo/ocddd2.gpx")), CacheDatabase::LoadOk);
  const std::string out = folder_.file("/out.gpx");
  ASSERT_FALSE(exportGpxTo(allCaches(database), database, out, {}).failed);
  const std::string gpx = readFileBytes(out);
  EXPECT_NE(gpx.find("  <wpt lat=\"48.88542\" lon=\"9.1704\">\n"
                     "    <time>2012-03-23T00:00:00</time>\n"
                     "    <name>OCDDD2-1</name>\n"
                     "    <cmt>Parkm\xc3\xb6glichkeit</cmt>\n"
                     "    <desc>Parkplatz</desc>\n"
                     "    <url>http://www.opencaching.de/viewcache.php?cacheid=159890</url>\n"
                     "    <urlname>OCDDD2 Kaiserstein und Grabh\xc3\xbcgel Ludwigsburg</urlname>\n"
                     "    <sym>Parking Area</sym>\n"
                     "    <type>Waypoint|Parking Area</type>\n"
                     "  </wpt>\n"),
            std::string::npos)
      << gpx;
  // This is the kind of type name that a cache without a type would be given. A waypoint row has
  // to go out without one.
  EXPECT_EQ(gpx.find("Unknown Cache"), std::string::npos);
  EXPECT_EQ(gpx.find("groundspeak:cache id=\"0\""), std::string::npos);
  // One cache extension: the cache's own, with its link and owner's id.
  EXPECT_EQ(gpx.find("<groundspeak:cache "), gpx.rfind("<groundspeak:cache "));
  EXPECT_NE(gpx.find("<url>http://www.opencaching.de/viewcache.php?cacheid=159890</url>\n"
                     "    <urlname>Kaiserstein und Grabh\xc3\xbcgel Ludwigsburg</urlname>\n"
                     "    <sym>Geocache</sym>\n"),
            std::string::npos);
  EXPECT_NE(gpx.find("<groundspeak:owner id=\"114440\">Emmett</groundspeak:owner>"), std::string::npos);

  // GPSBabel reads the rows as plain waypoints: no cache type or container.
  if (std::system("command -v gpsbabel >/dev/null 2>&1") != 0) GTEST_SKIP() << "gpsbabel is not installed";
  const std::string listing = folder_.file("/listing.csv");
  // The paths are put in single quotes because the command runs through the shell, so they must
  // not contain a single quote themselves.
  ASSERT_EQ(0, std::system(("gpsbabel -i gpx -f '" + out + "' -o unicsv -F '" + listing + "' 2>&1").c_str()));
  std::istringstream lines(readFileBytes(listing));
  int waypointRows = 0;
  for (std::string line; std::getline(lines, line);) {
    // The hyphen picks out the waypoint rows such as OCDDD2-1 and leaves out the cache OCDDD2
    // itself, whose type may well be listed.
    if (line.find("\"OCDDD2-") == std::string::npos) continue;
    ++waypointRows;
    EXPECT_EQ(line.find("Unknown"), std::string::npos) << line;
  }
  // Also makes sure that the check in the loop has run at all.
  EXPECT_EQ(waypointRows, 3);
}

TEST_F(GpxExporterTest, TravelBugNamesOfAPocketQueryAreWrittenWithoutTheirTrailingBlanks) {
  CacheDatabase database;
  ASSERT_EQ(loadInto(database, fixturePath("cgeo/gc31j2h.gpx")), CacheDatabase::LoadOk);
  const std::string out = folder_.file("/out.gpx");
  ASSERT_FALSE(exportGpxTo(allCaches(database), database, out, {}).failed);
  EXPECT_NE(readFileBytes(out).find("<groundspeak:name>2008 NCOG Horse Race: Cache or Charge?</groundspeak:name>"
                                    "</groundspeak:travelbug>"),
            std::string::npos);
}

TEST_F(GpxExporterTest, UtcTimesOfDayGoBackAsTheyWereReadAndOthersAsTheDay) {
  // Midnight UTC cannot be told from a date without a time, so it goes back without the "Z". In
  // the -07:00 case, 19:00 on 17 February is already 02:00 on the 18th in UTC, but the 17th is
  // written, so the day is not converted.
  const struct {
    const char* read;
    const char* written;
  } cases[] = {
      {"2011-09-04T19:00:00Z", "2011-09-04T19:00:00Z"},
      {"2011-09-04T19:05:07.25Z", "2011-09-04T19:05:07.250Z"},
      {"2011-09-04T00:00:00Z", "2011-09-04T00:00:00"},
      {"2011-09-04T00:00:00", "2011-09-04T00:00:00"},
      // A time in another zone or in none is not kept: the day stays the one read.
      {"2005-02-17T19:00:00-07:00", "2005-02-17T00:00:00"},
      {"2005-02-17T19:00:00", "2005-02-17T00:00:00"},
      {"2005-02-17", "2005-02-17T00:00:00"},
  };
  for (const auto& c : cases) {
    const std::string source = folder_.file("/in.gpx");
    // The input declares no namespaces, which our loader accepts. The same time stands in the
    // waypoint and in its log, so each case covers both places.
    writeFileBytes(source,
                   std::string("<gpx><wpt lat=\"1\" lon=\"2\"><time>") + c.read +
                       "</time><name>GC1</name><groundspeak:cache id=\"1\"><groundspeak:type>Traditional"
                       " Cache</groundspeak:type><groundspeak:logs><groundspeak:log id=\"5\"><groundspeak:date>" +
                       c.read +
                       "</groundspeak:date></groundspeak:log></groundspeak:logs></groundspeak:cache>"
                       "</wpt></gpx>");
    CacheDatabase database;
    ASSERT_EQ(loadInto(database, source), CacheDatabase::LoadOk) << c.read;
    const std::string out = folder_.file("/out.gpx");
    ASSERT_FALSE(exportGpxTo(allCaches(database), database, out, {}).failed);
    const std::string gpx = readFileBytes(out);
    // The name is part of the search so that the match is the waypoint's time and not the one in
    // the file's header.
    EXPECT_NE(gpx.find(std::string("<time>") + c.written + "</time>\n    <name>GC1"), std::string::npos) << c.read;
    EXPECT_NE(gpx.find(std::string("<groundspeak:date>") + c.written + "</groundspeak:date>"), std::string::npos)
        << c.read;
  }
}

// ---------------------------------------------------------------------------
// Peers: GPSBabel reads the file without complaint, xmllint finds it
// well-formed. Both are installed on CI; elsewhere the test says it skipped.

bool haveTool(const char* name) {
  // `command -v` exits with 0 when the shell finds the tool. The name goes into the command line
  // unquoted, so it has to be a plain word.
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST_F(GpxExporterTest, GpsBabelReadsTheFileWithoutComplaint) {
  if (!haveTool("gpsbabel")) GTEST_SKIP() << "gpsbabel is not installed";
  writeGolden(true);
  const std::string in = folder_.file("/golden.gpx");
  const std::string messages = folder_.file("/gpsbabel.txt");
  const std::string copy = folder_.file("/copy.gpx");
  // Both output streams go into one file, so a mere warning makes the test fail even when the exit
  // status is 0.
  const int status = std::system(("gpsbabel -i gpx -f '" + in + "' -o gpx -F '" + copy + "' >'" + messages + "' 2>&1").c_str());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readFileBytes(messages), "");
  // The copy holds every cache, with its cache extension.
  const std::string copied = readFileBytes(copy);
  EXPECT_NE(copied.find("GC2FULL"), std::string::npos);
  EXPECT_NE(copied.find("groundspeak:long_description"), std::string::npos);
}

TEST_F(GpxExporterTest, XmllintFindsTheFileWellFormed) {
  if (!haveTool("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  writeGolden(true);
  const std::string messages = folder_.file("/xmllint.txt");
  // With --noout xmllint does not print the document, so whatever ends up in the messages file is
  // a complaint.
  EXPECT_EQ(std::system(("xmllint --noout '" + folder_.file("/golden.gpx") + "' >'" + messages + "' 2>&1").c_str()), 0);
  EXPECT_EQ(readFileBytes(messages), "");
}

TEST(GpxExportRunTest, ExportGoesToTheGpxLocationAndReportsItsCount) {
  ProgramFolder folder;
  ExportLocationList locations;
  locations.AddDefaults();
  CacheDatabase database;
  fillExportTestDatabase(database);
  std::vector<Geocache*> shown;
  for (auto& cache : database.caches) {
    // The filtering happens here: the export writes the list it is given, and the expected count
    // is that list's size.
    if (cache->visible) shown.push_back(cache.get());
  }
  // Makes list order differ from database order. Otherwise the last check could not tell which of
  // the two the export follows.
  std::reverse(shown.begin(), shown.end());
  const ExportResult result = exportGpx(shown, database, locations, {});
  EXPECT_FALSE(result.failed);
  EXPECT_EQ(result.path, folder.documents() + "/Caches.gpx");
  EXPECT_EQ(result.written, static_cast<long>(shown.size()));
  const ExportMessage message = exportMessage(result);
  EXPECT_EQ(message.title, u"Export Complete");
  // The 7 is the number of visible caches from fillExportTestDatabase, written out in full, so
  // adding one there means changing this text too.
  EXPECT_EQ(message.text, u"Successfully wrote 7 waypoints to " + fromUtf8(result.path));
  // List order, not database order: the last shown cache comes first.
  const std::string gpx = readFileBytes(result.path);
  EXPECT_LT(gpx.find("<name>GCXE"), gpx.find("<name>GC1A2B</name>"));
}

TEST(GpxExportRunTest, UnwritablePathIsReportedAsAFailureAndLeavesNoFile) {
  ProgramFolder folder;
  CacheDatabase database;
  fillExportTestDatabase(database);
  const std::string path = folder.file("/missing/folder/out.gpx");
  const ExportResult result = exportGpxTo(allCaches(database), database, path, {});
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.written, 0);
  EXPECT_TRUE(exportMessage(result).isError);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A text the store cannot give back after a good load (the store's file cut
// short under the program) fails the export with the reason and leaves the
// file that was there, rather than writing a GPX with blanks for the texts.
TEST(GpxExportRunTest, ATextTheStoreCannotGiveBackFailsTheExportAndKeepsTheFileThatWasThere) {
  ProgramFolder folder;
  const std::string input = folder.file("/input.gpx");
  ASSERT_GT(ensureGpxFile(input, 20, 3), 0);
  CacheDatabase database;
  // Has to be set before the load, as that is when the texts go into the store. Set later, there
  // would be nothing to lose.
  database.setStoreLongTexts(true);
  ASSERT_EQ(loadInto(database, input), CacheDatabase::LoadOk);
  // A null stream must not get further: fflush(nullptr) would flush all open streams and succeed,
  // and fileno needs a real one.
  ASSERT_NE(database.textStore, nullptr);
  const std::string path = folder.file("/out.gpx");
  writeFileBytes(path, "the last export");

  // Flushing first matters because ftruncate works on the descriptor, beneath stdio. Bytes still
  // in the buffer could otherwise be written after the cut and bring part of the texts back.
  ASSERT_EQ(std::fflush(database.textStore), 0);
  ASSERT_EQ(ftruncate(fileno(database.textStore), 0), 0);
  const ExportResult result = exportGpxTo(allCaches(database), database, path, {});
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.errorCode, EIO);
  const ExportMessage message = exportMessage(result);
  EXPECT_TRUE(message.isError);
  EXPECT_NE(toUtf8(message.text).find(path), std::string::npos) << toUtf8(message.text);
  // The old content must be intact to the byte, so a failing export may not have opened the target
  // for writing in place.
  EXPECT_EQ(readFileBytes(path), "the last export");
  // The database keeps the read error as well, so the cause can still be asked for after the
  // export has returned.
  EXPECT_EQ(database.textStoreError(), EIO);
}

}  // namespace
