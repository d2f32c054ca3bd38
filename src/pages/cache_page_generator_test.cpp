/*
 * Pins the exact bytes a template turns into for a given cache. Page tests build a Geocache in
 * memory, wrap template text in segment markers and compare the rendered string; the ExpandSegment
 * tests that pass a null renderer call the expansion directly and so bypass the emission rules.
 * Rendering writes to the cache (trimmed hint, current log and travel bug), which is why most
 * cases start from a fresh one. The report tests write to a temporary folder and check the note
 * store and the caches' note pointers along with the file, since deletion has to follow what was
 * reported. Expected strings are byte-exact, down to the case of the break tags.
 */
#include "pages/cache_page_generator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "cachedb/cache_database.h"
#include "cachedb/geocache.h"
#include "fieldnotes/field_note_store.h"
#include "fieldnotes/field_notes_report_options.h"
#include "persist/text_util.h"
#include "test_support.h"

namespace {

// Spells the markers in upper case, the one form the parser recognises. Text left outside them is
// normally dropped, so templates in these tests are built by joining calls to this helper.
std::string seg(const std::string& text) { return "<!--BEGINSEG-->" + text + "<!--ENDSEG-->"; }

// Builds a new generator for each call, because parseTemplate appends and a reused one would also
// emit the segments of earlier calls. The cache is taken by non-const reference since rendering
// may alter it; a caller that renders twice sees the effects of the first pass.
std::string render(const std::string& templateBytes, CacheDatabase& database, Geocache& cache) {
  CachePageGenerator generator;
  generator.parseTemplate(templateBytes);
  return generator.renderCachePage(database, cache);
}

Geocache sampleCache() {
  Geocache cache;
  cache.code = u"GC1AB2";
  cache.name = u"Old Mill";
  cache.owner = u"Hider";
  cache.type = u"Traditional Cache";
  cache.container = u"Regular";
  cache.state = u"Ontario";
  cache.country = u"Canada";
  cache.latitude = 47.6;
  cache.longitude = -122.5;
  // The fields run year, month, a value the page does not print, then day, hour, minute, second
  // and milliseconds. This one therefore prints as 2003-07-04, not as the 0th.
  cache.placedDate = DateRecord{2003, 7, 0, 4, 0, 0, 0, 0};
  cache.difficulty = 1.5;
  cache.terrain = 2.0;
  return cache;
}

// Gives a log dated 2004-01-09 with its text held inline. Tests that need coordinates or a stored
// text set those fields on the result before adding the log, as addLog comes last.
CacheLog makeLog(const std::u16string& finder, const std::u16string& type, const std::u16string& text) {
  CacheLog log;
  log.finder = finder;
  log.type = type;
  log.text = text;
  log.date = DateRecord{2004, 1, 0, 9, 0, 0, 0, 0};
  return log;
}

// One segment of each kind, each emission leaving a short token.
const std::string kEveryKind = seg("P") + seg("(tb-label ###TB_LABEL###)") + seg("(unavailable###UNAVAILABLE_LABEL###)") +
                               seg("(tb ###TB_NAME###)") + seg("(hint ###HINTS###)") + seg("(hint-label###HINTS_LABEL###)") +
                               seg("(log ###FINDER######LOG_ENTRY###)") + seg("(note###REPORT###)");

// Runs one template holding all the segment kinds listed above against caches that differ in a
// single property, so an expected string shows both which segments appear and that the others stay
// silent.
TEST(CachePageGenerator, EmitsEachSegmentKindByItsRule) {
  FieldNote note;
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas cannot capture anything; the shared note has to
    // reach them as an argument.
    void (*prepare)(Geocache&, FieldNote&);
    std::string expected;
  };
  // The label placeholders for travel bugs, unavailability, hint heading and report choose a
  // renderer but have no value of their own, so they remain in the output as written. The blank
  // hint case shows that a backspace counts as trimmable along with spaces, tabs and line ends.
  const Case cases[] = {
      {"bare cache", [](Geocache&, FieldNote&) {}, "P"},
      {"three travel bugs",
       [](Geocache& c, FieldNote&) {
         c.addTravelBug({1, u"TB1", u"Alpha"});
         c.addTravelBug({2, u"TB2", u"Beta"});
         c.addTravelBug({3, u"TB3", u"Gamma"});
       },
       "P(tb-label ###TB_LABEL###)(tb Alpha)(tb Beta)(tb Gamma)"},
      {"archived", [](Geocache& c, FieldNote&) { c.archived = true; }, "P(unavailable###UNAVAILABLE_LABEL###)"},
      {"disabled", [](Geocache& c, FieldNote&) { c.available = false; }, "P(unavailable###UNAVAILABLE_LABEL###)"},
      {"hint", [](Geocache& c, FieldNote&) { c.encodedHints = u"\r\n  Haqre gur ebpx\t\r\n"; },
       "P(hint Haqre gur ebpx)(hint-label###HINTS_LABEL###)"},
      {"blank hint", [](Geocache& c, FieldNote&) { c.encodedHints = u" \r\n \b\t "; }, "P"},
      {"two logs",
       [](Geocache& c, FieldNote&) {
         // Nothing is inserted between emissions or between adjacent placeholders: finder "Ann"
         // and text "x" come out as "Annx", directly followed by the token for the next log.
         c.addLog(makeLog(u"Ann", u"Found it", u"x"));
         c.addLog(makeLog(u"Bob", u"Found it", u"y"));
       },
       "P(log Annx)(log Boby)"},
      {"field note", [](Geocache& c, FieldNote& n) { c.fieldNote = &n; }, "P(note###REPORT###)"},
  };
  for (const Case& c : cases) {
    // A new database and cache per case keep logs, bugs and flags from leaking into the next one.
    // The note outlives the loop, but only the last case attaches it.
    CacheDatabase database;
    Geocache cache;
    c.prepare(cache, note);
    EXPECT_EQ(render(kEveryKind, database, cache), c.expected) << c.what;
  }
}

// The list renderers mark one log or bug as current while they expand a segment. If the mark
// stayed after the loop, a later plain segment naming ###FINDER### or ###TB_NAME### would print
// the last entry instead of nothing.
TEST(CachePageGenerator, LeavesNoCurrentLogOrTravelBugAfterTheirSegments) {
  CacheDatabase database;
  Geocache cache;
  cache.addLog(makeLog(u"Ann", u"Found it", u"x"));
  cache.addTravelBug({1, u"TB1", u"Alpha"});
  render(kEveryKind, database, cache);
  EXPECT_EQ(cache.currentLog(), nullptr);
  EXPECT_EQ(cache.currentTravelBug(), nullptr);
}

// Trimming is a lasting side effect on the record, not just on the output. It happens even when
// the segment is then left out: the blank hint ends up as an empty string although nothing was
// emitted for it.
TEST(CachePageGenerator, TrimsTheHintInTheRecordWhenAHintSegmentIsRendered) {
  CacheDatabase database;
  Geocache cache;
  cache.encodedHints = u"  \r\n \b";
  render(kEveryKind, database, cache);
  EXPECT_EQ(cache.encodedHints, u"");
  cache.encodedHints = u"\tOrybj\r\n";
  render(kEveryKind, database, cache);
  EXPECT_EQ(cache.encodedHints, u"Orybj");
}

// The label rule takes precedence over the list rule. With two bugs the segment still appears
// once, and ###TB_NAME### expands to nothing because no bug is current outside the list renderer.
TEST(CachePageGenerator, ASegmentWithBothTravelBugLabelsIsEmittedOnce) {
  CacheDatabase database;
  Geocache cache;
  cache.addTravelBug({1, u"TB1", u"Alpha"});
  cache.addTravelBug({2, u"TB2", u"Beta"});
  EXPECT_EQ(render(seg("[###TB_LABEL### ###TB_NAME###]"), database, cache), "[###TB_LABEL### ]");
}

// An end marker closes the text that reaches back to the nearest begin marker, or to the previous
// end marker when no begin marker came since. That is why "loose" is emitted without a begin
// marker, while "between" is dropped when the next begin marker restarts the segment. Text never
// closed by an end marker is lost, and a lower-case marker is ordinary text.
TEST(CachePageGenerator, CutsSegmentsOnlyBetweenMarkers) {
  CacheDatabase database;
  Geocache cache;
  const std::pair<std::string, std::string> cases[] = {
      {"before" + seg("A") + "between" + seg("B") + "after", "AB"},
      {seg("A") + "loose<!--ENDSEG-->", "Aloose"},
      {"<!--BEGINSEG-->A<!--BEGINSEG-->B<!--ENDSEG-->", "B"},
      {"no markers at all", ""},
      {"<!--BEGINSEG-->unterminated", ""},
      {"<!--ENDSEG-->" + seg("A"), "A"},
      {"<!--beginseg-->A<!--ENDSEG-->", "<!--beginseg-->A"},
  };
  for (const auto& [templateBytes, expected] : cases) {
    EXPECT_EQ(render(templateBytes, database, cache), expected) << templateBytes;
  }
}

// Two segments from each of the two loads make 4; the missing file adds none and leaves those
// already loaded in place.
TEST(CachePageGenerator, LoadTemplateAppendsToSegmentsAlreadyPresent) {
  TempDir dir;
  writeFileBytes(dir.file("a.htm"), seg("one") + seg("two"));
  CachePageGenerator generator;
  generator.loadTemplate(dir.file("a.htm"));
  generator.loadTemplate(dir.file("a.htm"));
  generator.loadTemplate(dir.file("missing.htm"));
  EXPECT_EQ(generator.segments().size(), 4u);
}

TEST(CachePageGenerator, ReadsATemplateLongerThan5119BytesWhole) {
  TempDir dir;
  const std::string filler(6000, 'x');
  // The first segment takes 15 + 6000 + 13 = 6028 bytes with its markers, so the second one starts
  // well past 5119. A read that stopped there would lose the first segment's end marker as well as
  // the waypoint.
  writeFileBytes(dir.file("long.htm"), seg(filler) + seg("[###WAYPOINT###]"));
  CachePageGenerator generator;
  generator.loadTemplate(dir.file("long.htm"));
  CacheDatabase database;
  Geocache cache = sampleCache();
  EXPECT_EQ(generator.renderCachePage(database, cache), filler + "[GC1AB2]");
}

// Matching works on the complete placeholder, hashes included and case-sensitive. In
// "####WAYPOINT###" the first hash does not start a match, so it is copied and the scan succeeds
// one character later. In "###WAYPOINT###WAYPOINT###" the middle hashes are used up by the first
// match, leaving "WAYPOINT###" as text. Unknown names pass through untouched, whereas known ones
// without a current log, bug or note become empty.
TEST(ExpandSegment, ReplacesPlaceholdersOnlyWhereTheirWholeTextStands) {
  CacheDatabase database;
  Geocache cache = sampleCache();
  const std::pair<const char*, const char*> cases[] = {
      {"####WAYPOINT###", "#GC1AB2"},
      {"# ###WAYPOINT###", "# GC1AB2"},
      {"###WAYPOINT##", "###WAYPOINT##"},
      {"###WAYPOINT###WAYPOINT###", "GC1AB2WAYPOINT###"},
      {"###waypoint###", "###waypoint###"},
      {"###NOT_A_PLACEHOLDER### #", "###NOT_A_PLACEHOLDER### #"},
      {"color: #fff;", "color: #fff;"},
      {"###TB_LABEL######UNAVAILABLE_LABEL######HINTS_LABEL######REPORT###",
       "###TB_LABEL######UNAVAILABLE_LABEL######HINTS_LABEL######REPORT###"},
      {"###CACHE_NAME### by ###OWNER###", "Old Mill by Hider"},
      {"###CACHE_TYPE###.gif", "Traditional_Cache.gif"},
      {"###CONTAINER###|###STATE###|###COUNTRY###", "Regular|Ontario|Canada"},
      {"###HIDDEN###", "2003-07-04"},
      {"###COORDS###", "N 47\xC2\xB0 36.000 W 122\xC2\xB0 30.000"},
      {"###DIFFICULTY###",
       "<img src=\"./Images/staryellow.gif\"><img src=\"./Images/halfstaryellow.gif\">"},
      {"###TERRAIN###", "<img src=\"./Images/stargreen.gif\"><img src=\"./Images/stargreen.gif\">"},
      {"[###TB_NAME###|###LOG_ENTRY###|###FINDER###|###REPORT_ENTRY###|###REPORT_ICON###]", "[||||]"},
  };
  for (const auto& [text, expected] : cases) {
    // With no renderer and a direct call, the text is expanded exactly once whatever labels it
    // holds.
    TemplateSegment segment{text, nullptr};
    EXPECT_EQ(CachePageGenerator::expandSegment(segment, database, cache), expected) << text;
  }
}

// The type image is named by the table's own spelling of the type, so every
// spelling of a type shows its image; a text no row spells stays as it is.
TEST(ExpandSegment, NamesTheTypeImageByTheTablesSpelling) {
  CacheDatabase database;
  Geocache cache = sampleCache();
  // The type becomes part of a file name, so spaces turn into underscores after the table lookup.
  // "Mystery Cache" finds the row spelled "Unknown Cache" and gives "Unknown_Cache"; "Some Other
  // Type" has no row yet still gets its underscores. An empty type gives an empty name.
  const std::pair<std::u16string, const char*> cases[] = {
      {u"Multi-cache", "Multi-Cache"},       {u"Multi-Cache", "Multi-Cache"},
      {u"Mystery Cache", "Unknown_Cache"},   {u"Letterbox", "Letterbox_Hybrid"},
      {u"Earthcache", "Earthcache"},         {u"Geocaching HQ Block Party", "Geocaching_HQ_Block_Party"},
      {u"Some Other Type", "Some_Other_Type"}, {u"", ""},
  };
  for (const auto& [type, image] : cases) {
    cache.type = type;
    TemplateSegment segment{"###CACHE_TYPE###", nullptr};
    EXPECT_EQ(CachePageGenerator::expandSegment(segment, database, cache), image) << toUtf8(type);
  }
}

// The boolean selects the image and, when false, puts "No " before the text; the number does not
// show in the output. Images are joined by a single space with none at the end. The text lands
// inside quoted attributes, so its double quotes must be escaped or they would end alt and title
// early.
TEST(ExpandSegment, ShowsEachAttributeAsAnImageNamedByItsText) {
  CacheDatabase database;
  Geocache cache = sampleCache();
  TemplateSegment segment{"[###ATTRIBUTES###]", nullptr};
  EXPECT_EQ(CachePageGenerator::expandSegment(segment, database, cache), "[]");
  cache.attributes = {CacheAttribute::make(1, true, u"Dogs"), CacheAttribute::make(24, false, u"Wheelchair accessible"),
                      CacheAttribute::make(7, true, u"Fish & \"chips\"")};
  EXPECT_EQ(CachePageGenerator::expandSegment(segment, database, cache),
            "[<img src=\"./Images/attribute_yes.gif\" alt=\"Dogs\" title=\"Dogs\"> "
            "<img src=\"./Images/attribute_no.gif\" alt=\"No Wheelchair accessible\" title=\"No Wheelchair accessible\"> "
            "<img src=\"./Images/attribute_yes.gif\" alt=\"Fish &amp; &quot;chips&quot;\" "
            "title=\"Fish &amp; &quot;chips&quot;\">]");
}

TEST(ExpandSegment, RendersLogFieldsForTheCurrentLog) {
  CacheDatabase database;
  Geocache cache = sampleCache();
  CacheLog log = makeLog(u"Ann", u"Write note", u"Great [:D]\r\nThanks [b]all[/b]");
  // A latitude of exactly 0 counts as no position even though the longitude is set, so the first
  // log's coordinates stay empty. The second log has both: -33.25 becomes S 33 degrees and 0.25 *
  // 60 = 15.000 minutes.
  log.latitude = 0;
  log.longitude = 8.5;
  cache.addLog(log);
  CacheLog located = makeLog(u"Bob", u"Didn't find it", u"");
  located.latitude = -33.25;
  located.longitude = 151.5;
  cache.addLog(located);
  const std::string segmentText = seg("###LOG_ICON###|###LOG_DATE###|###FINDER###|###LOG_COORDS###|###LOG_ENTRY###;");
  EXPECT_EQ(render(segmentText, database, cache),
            "icon_note.gif|2004-01-09|Ann||Great <img src=\"./Images/Icons/icon_smile_big.gif\"><BR>Thanks <B>all</B>;"
            "icon_sad.gif|2004-01-09|Bob|S 33\xC2\xB0 15.000 E 151\xC2\xB0 30.000|;");
}

// The same record texts are rendered under both settings of the flag. Without it markup is escaped
// and a CR LF pair becomes one lower-case break tag; with it the bytes pass through unchanged,
// line ends included.
TEST(ExpandSegment, AppliesTheDescriptionRuleByTheHtmlFlag) {
  CacheDatabase database;
  Geocache cache;
  cache.shortDescription = u"a < b\r\nnext";
  cache.longDescription = u"<p>kept</p>\r\n<b>as is</b>";
  EXPECT_EQ(render(seg("###SHORT_DESC###|###LONG_DESC###"), database, cache),
            "a &lt; b<br>next|&lt;p&gt;kept&lt;/p&gt;<br>&lt;b&gt;as is&lt;/b&gt;");
  cache.shortDescriptionIsHtml = true;
  cache.longDescriptionIsHtml = true;
  EXPECT_EQ(render(seg("###SHORT_DESC###|###LONG_DESC###"), database, cache),
            "a < b\r\nnext|<p>kept</p>\r\n<b>as is</b>");
}

// The note type picks the icon. The time prints down to the second, so the 250 milliseconds
// disappear. A longitude of 0 suppresses the coordinates despite the valid latitude.
TEST(ExpandSegment, RendersTheFieldNote) {
  CacheDatabase database;
  Geocache cache;
  FieldNote note;
  note.type = FieldNote::DidNotFind;
  note.text = u"Looked <everywhere>\r\nfor an hour";
  note.time = DateRecord{2004, 3, 0, 7, 14, 5, 9, 250};
  note.latitude = 45.5;
  note.longitude = 0;
  cache.fieldNote = &note;
  const std::string segmentText = seg("###REPORT_ICON###|###REPORT_DATE###|###REPORT_COORDS###|###REPORT_ENTRY###");
  EXPECT_EQ(render(segmentText, database, cache),
            "icon_sad.gif|2004-03-07, 14:05:09||Looked &lt;everywhere&gt;<BR>for an hour");
  // The cache holds a pointer to the note, so changing the note here is enough for the next render
  // to show the new position and icon without attaching it again.
  note.longitude = -73.25;
  note.type = FieldNote::Archive;
  EXPECT_EQ(render(segmentText, database, cache),
            "icon_remove.gif|2004-03-07, 14:05:09|N 45\xC2\xB0 30.000 W 73\xC2\xB0 15.000|Looked &lt;everywhere&gt;<BR>for an hour");
}

TEST(ExpandSegment, EscapesEveryRecordTextThatIsNotHtml) {
  CacheDatabase database;
  Geocache cache;
  // A template may quote attributes either way: both quotes are escaped.
  const std::u16string attack = u"<script>alert(\"x\")</script>&'onmouseover='x";
  // Each special character is escaped once. Replacing the ampersand after the angle brackets would
  // turn "&lt;" into "&amp;lt;" and fail here. The text has no spaces, so the underscore rule for
  // types and the trimming of hints leave it alone and one expected string serves all fields.
  const std::string escaped = "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&amp;&#39;onmouseover=&#39;x";
  cache.code = attack;
  cache.name = attack;
  cache.owner = attack;
  cache.type = attack;
  cache.container = attack;
  cache.state = attack;
  cache.country = attack;
  cache.encodedHints = attack;
  cache.shortDescription = attack;
  cache.addTravelBug({1, u"TB1", attack});
  cache.addLog(makeLog(attack, u"Found it", attack));
  FieldNote note;
  note.text = attack;
  cache.fieldNote = &note;
  // These go through whole segments rather than expandSegment, because travel bug and log
  // placeholders are filled only while their list renderer has a current entry.
  const std::pair<const char*, std::string> cases[] = {
      {"###WAYPOINT###", escaped},     {"###CACHE_NAME###", escaped}, {"###OWNER###", escaped},
      {"###CACHE_TYPE###", escaped},   {"###CONTAINER###", escaped},  {"###STATE###", escaped},
      {"###COUNTRY###", escaped},      {"###SHORT_DESC###", escaped}, {"###REPORT_ENTRY###", escaped},
      {"###HINTS###", escaped},        {"###TB_NAME###", escaped},    {"###LOG_ENTRY###", escaped},
      {"###FINDER###|###LOG_ENTRY###", escaped + "|" + escaped},
  };
  for (const auto& [placeholder, expected] : cases) {
    EXPECT_EQ(render(seg(placeholder), database, cache), expected) << placeholder;
  }
}

// Only the spellings "<br>" and "<BR>" are accepted as breaks, and both come out in lower case.
// Mixed case and the self-closing form are escaped like other markup, and a CR LF in the hint
// stays a raw line end instead of becoming a tag.
TEST(ExpandSegment, AHintsBreakTagsAreLineBreaksAndItsOtherMarkupStaysText) {
  CacheDatabase database;
  Geocache cache;
  cache.encodedHints = u"Haqre<br>gur<BR>ebpx<Br>\r\n<b>fgbar</b><br/>";
  EXPECT_EQ(render(seg("###HINTS###"), database, cache),
            "Haqre<br>gur<br>ebpx&lt;Br&gt;\r\n&lt;b&gt;fgbar&lt;/b&gt;&lt;br/&gt;");
}

// The order matters: escaping after the bracket codes were replaced would also escape the tags
// just produced, and "<B>" would show as text. A lone LF gives a break here just as a CR LF pair
// does.
TEST(ExpandSegment, EscapesALogTextBeforeItsMarkupCodesBecomeTags) {
  CacheDatabase database;
  Geocache cache;
  cache.addLog(makeLog(u"Ann", u"Found it", u"<img src=x onerror=alert(1)> [b]bold[/b] [:)]\nbye"));
  EXPECT_EQ(render(seg("###LOG_ENTRY###"), database, cache),
            "&lt;img src=x onerror=alert(1)&gt; <B>bold</B> <img src=\"./Images/Icons/icon_smile.gif\"><BR>bye");
}

// Characters outside ASCII are written as UTF-8 bytes, not as HTML entities: U+00E9 becomes C3 A9
// and U+2019 becomes E2 80 99.
TEST(ExpandSegment, InsertsRecordTextsAsUtf8) {
  CacheDatabase database;
  Geocache cache;
  cache.name = u"Points g\u00e9od\u00e9siques \u2019";
  EXPECT_EQ(render(seg("###CACHE_NAME###"), database, cache), "Points g\xC3\xA9od\xC3\xA9siques \xE2\x80\x99");
}

// Supplies a database whose text store is a temporary file holding one known text, along with the
// reference that reads it back. Tests put the reference in a field and set the matching stored
// flag themselves.
class StoredTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    database.textStore = std::tmpfile();
    ASSERT_NE(database.textStore, nullptr);
    const std::string bytes = "Line <one>\r\nLine two [:P]\n";
    std::fwrite(bytes.data(), 1, bytes.size(), database.textStore);
    // No load runs in this fixture, so the size is set by hand to match the bytes just written.
    database.textStoreSize = static_cast<int32_t>(bytes.size());
    // The reference is the seven-character marker followed by 0 and the byte count. The text is 26
    // bytes long, CR and both LFs included, which gives "{@|~|#}&0&26".
    reference = u"{@|~|#}&0&" + fromUtf8(std::to_string(bytes.size()));
  }

  CacheDatabase database;
  std::u16string reference;
};

// A stored description differs from an inline one in its break tag, which is upper case here. The
// [:P] code remains text, since bracket codes are translated for logs and not for descriptions.
// With the HTML flag the stored bytes come back unchanged.
TEST_F(StoredTexts, ADescriptionFromTheStoreGetsUpperCaseBreaks) {
  Geocache cache;
  cache.longDescription = reference;
  cache.longDescriptionStored = true;
  EXPECT_EQ(render(seg("###LONG_DESC###"), database, cache), "Line &lt;one&gt;<BR>Line two [:P]<BR>");
  cache.longDescriptionIsHtml = true;
  EXPECT_EQ(render(seg("###LONG_DESC###"), database, cache), "Line <one>\r\nLine two [:P]\n");
}

// A stored log text gets the same treatment as an inline one: escaping, then bracket codes, then
// breaks for CR LF and LF alike.
TEST_F(StoredTexts, ALogTextFromTheStoreGetsItsMarkupAndBreaks) {
  Geocache cache;
  CacheLog log = makeLog(u"Ann", u"Found it", reference);
  log.textStored = true;
  cache.addLog(log);
  EXPECT_EQ(render(seg("###LOG_ENTRY###"), database, cache),
            "Line &lt;one&gt;<BR>Line two <img src=\"./Images/Icons/icon_smile_tongue.gif\"><BR>");
}

// A store cut short under the program after a good load: the page says the
// text could not be read back, and why, rather than showing a blank.
TEST_F(StoredTexts, ATextTheStoreCannotGiveBackIsSaidNotLeftBlank) {
  // The flush has to come before the truncation. Bytes still waiting in the stream's buffer could
  // otherwise reach the file afterwards and restore the text. textStoreSize keeps its old value,
  // so the reference still looks valid and the failure only appears on reading.
  ASSERT_EQ(std::fflush(database.textStore), 0);
  ASSERT_EQ(ftruncate(fileno(database.textStore), 0), 0);
  Geocache cache;
  cache.longDescription = reference;
  cache.longDescriptionStored = true;
  EXPECT_EQ(render(seg("###LONG_DESC###"), database, cache),
            "[This text could not be read back from the text store: Input/output error]");
}

// A text a file spells like a reference is a text: only the record's stored
// flag makes a reference.
TEST_F(StoredTexts, ATextSpelledLikeAReferenceIsShownAsItStands) {
  // Neither the cache nor the log has its stored flag set, so the reference is treated as ordinary
  // text and only its ampersands change.
  Geocache cache;
  cache.longDescription = reference;
  cache.addLog(makeLog(u"Ann", u"Found it", reference));
  const std::string shown = "{@|~|#}&amp;0&amp;26";
  EXPECT_EQ(render(seg("###LONG_DESC###"), database, cache), shown);
  EXPECT_EQ(render(seg("###LOG_ENTRY###"), database, cache), shown);
}

// The text lacks the marker's last two characters and the stored flag stays false, so it follows
// the inline description path.
TEST_F(StoredTexts, OnlyTheFullSevenCharacterMarkerMakesAReference) {
  Geocache cache;
  cache.shortDescription = u"{@|~|&0&5";
  EXPECT_EQ(render(seg("###SHORT_DESC###"), database, cache), "{@|~|&amp;0&amp;5");
}

// The flag marks a real reference, but this database was given no store. The page then carries the
// database's own answer, "Failed", instead of the raw reference or a blank.
TEST(ExpandSegment, InsertsWhatTheDatabaseGivesWhenNoStoreIsOpen) {
  CacheDatabase database;
  Geocache cache;
  cache.shortDescription = u"{@|~|#}&0&10";
  cache.shortDescriptionStored = true;
  EXPECT_EQ(render(seg("###SHORT_DESC###"), database, cache), "Failed");
}

TEST(WriteCachePage, WritesThePageBytesAndReportsAFileThatCannotBeCreated) {
  ProgramFolder folder;
  TempDir dir;
  CachePageGenerator generator;
  generator.parseTemplate(seg("<p>###WAYPOINT###</p>"));
  CacheDatabase database;
  Geocache cache = sampleCache();
  ASSERT_TRUE(generator.writeCachePage(database, cache, dir.file("page.html")));
  EXPECT_EQ(readFileBytes(dir.file("page.html")), "<p>GC1AB2</p>");
  // The parent folders do not exist and are not created, so opening the file fails and the call
  // returns false.
  EXPECT_FALSE(generator.writeCachePage(database, cache, dir.file("no/such/folder/page.html")));
}

// Report: a database of caches with notes of every type.
class FieldNotesReport : public ::testing::Test {
 protected:
  void SetUp() override {
    generator.parseTemplate(seg("<h1>###WAYPOINT###</h1>") + seg("[###WAYPOINT### ###REPORT_ICON###]") +
                            seg("<p>###CACHE_NAME###</p>") + seg("ignored"));
    const char16_t* codes[] = {u"GC0", u"GC1", u"GC2", u"GC3", u"GC4"};
    for (int i = 0; i < 5; ++i) {
      auto cache = std::make_unique<Geocache>();
      cache->code = codes[i];
      // The last cache has no note.
      if (i < 4) cache->fieldNote = notes.Set(codes[i], u"note", i);
      database.caches.push_back(std::move(cache));
    }
  }

  // Writes the report and returns the file's bytes. With deleteSelection set it also changes the
  // store and the caches, so a second call in the same test would start from what is left.
  std::string report(const FieldNotesReportOptions& options) {
    EXPECT_TRUE(generator.writeFieldNotesReport(options, notes, database, dir.file("report.html")));
    return readFileBytes(dir.file("report.html"));
  }

  ProgramFolder folder;
  TempDir dir;
  CachePageGenerator generator;
  CacheDatabase database;
  FieldNoteStore notes;
};

TEST_F(FieldNotesReport, ReportsTheIncludedTypesBetweenAnUnexpandedHeaderAndFooter) {
  struct Case {
    FieldNotesReportOptions options;
    std::string blocks;
  };
  // The first four flags follow the note types in the order found, not found, note, archive; the
  // fifth is deleteSelection. Default options leave out plain notes, hence no GC2 in the first
  // case. Header and footer belong to no single cache, so their placeholders stay as written.
  const Case cases[] = {
      {{}, "[GC0 icon_happy.gif][GC1 icon_sad.gif][GC3 icon_remove.gif]"},
      {{false, false, true, false, false}, "[GC2 icon_note.gif]"},
      {{false, false, false, false, false}, ""},
      {{true, true, true, true, false}, "[GC0 icon_happy.gif][GC1 icon_sad.gif][GC2 icon_note.gif][GC3 icon_remove.gif]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(report(c.options), "<h1>###WAYPOINT###</h1>" + c.blocks + "<p>###CACHE_NAME###</p>");
    // Nothing may be deleted while deleteSelection is false, and the following cases rely on all
    // four notes still being there.
    EXPECT_EQ(notes.size(), 4u);
  }
}

TEST_F(FieldNotesReport, DeleteSelectionRemovesExactlyTheReportedNotes) {
  FieldNotesReportOptions options{false, false, true, false, true};
  EXPECT_EQ(report(options), "<h1>###WAYPOINT###</h1>[GC2 icon_note.gif]<p>###CACHE_NAME###</p>");
  EXPECT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes.Find(u"GC2"), nullptr);
  // The cache must drop its pointer when the note leaves the store, or it would point at a
  // destroyed object.
  EXPECT_EQ(database.caches[2]->fieldNote, nullptr);
  EXPECT_NE(database.caches[0]->fieldNote, nullptr);
  // Removing one note must not move the others, since caches keep raw pointers to them.
  EXPECT_EQ(database.caches[0]->fieldNote, notes.Find(u"GC0"));
}

// An empty selection means no notes, not all of them: nothing is reported, so nothing qualifies
// for deletion.
TEST_F(FieldNotesReport, DeleteSelectionWithNoTypeChosenDeletesNothing) {
  report({false, false, false, false, true});
  EXPECT_EQ(notes.size(), 4u);
}

// Two caches point at the same note object. Going through caches would meet it twice, so it has to
// be reported and deleted once while both pointers are cleared. Of four notes the default options
// take three, leaving only GC2.
TEST_F(FieldNotesReport, ANoteSharedByTwoCachesIsReportedOnceAndReleasedByBoth) {
  auto twin = std::make_unique<Geocache>();
  twin->code = u"GC0";
  twin->fieldNote = notes.Find(u"GC0");
  database.caches.push_back(std::move(twin));
  FieldNotesReportOptions options;
  options.deleteSelection = true;
  EXPECT_EQ(report(options),
            "<h1>###WAYPOINT###</h1>[GC0 icon_happy.gif][GC1 icon_sad.gif][GC3 icon_remove.gif]<p>###CACHE_NAME###</p>");
  EXPECT_EQ(database.caches[5]->fieldNote, nullptr);
  EXPECT_EQ(notes.size(), 1u);
}

// Notes are deleted only after the report has been written. Deleting first would lose them for
// good when the file cannot be created.
TEST_F(FieldNotesReport, AReportThatCannotBeWrittenDeletesNothing) {
  FieldNotesReportOptions options;
  options.deleteSelection = true;
  EXPECT_FALSE(generator.writeFieldNotesReport(options, notes, database, dir.file("missing/report.html")));
  EXPECT_EQ(notes.size(), 4u);
  EXPECT_NE(database.caches[0]->fieldNote, nullptr);
}

// Both generators share one store, and the order of the two runs matters. With a header alone no
// note is reported, so the note survives despite deleteSelection and is still there for the second
// run, which has a note block, reports it and removes it.
TEST(FieldNotesReportTemplate, WithFewerThanThreeSegmentsWritesWhatThereIs) {
  ProgramFolder folder;
  TempDir dir;
  CacheDatabase database;
  FieldNoteStore notes;
  auto cache = std::make_unique<Geocache>();
  cache->code = u"GC9";
  cache->fieldNote = notes.Set(u"GC9", u"x", FieldNote::FoundIt);
  database.caches.push_back(std::move(cache));
  FieldNotesReportOptions options;
  options.deleteSelection = true;

  CachePageGenerator headerOnly;
  headerOnly.parseTemplate(seg("head"));
  ASSERT_TRUE(headerOnly.writeFieldNotesReport(options, notes, database, dir.file("r1.html")));
  EXPECT_EQ(readFileBytes(dir.file("r1.html")), "head");
  EXPECT_EQ(notes.size(), 1u);

  CachePageGenerator noFooter;
  noFooter.parseTemplate(seg("head") + seg("[###WAYPOINT###]"));
  ASSERT_TRUE(noFooter.writeFieldNotesReport(options, notes, database, dir.file("r2.html")));
  EXPECT_EQ(readFileBytes(dir.file("r2.html")), "head[GC9]");
  EXPECT_EQ(notes.size(), 0u);
}

}  // namespace

namespace {

// A database holding the sample cache with two waypoints joined to it and an
// orphan: one 0.001 degrees north with markup in its texts, one 0.02 degrees
// east.
class AdditionalWaypoints : public ::testing::Test {
 protected:
  // The first two codes share everything after their two-letter prefix with GC1AB2, while PKZZZZ
  // matches no cache. The types carry a "Waypoint|" prefix that the page leaves out.
  AdditionalWaypoints() {
    database.caches.push_back(std::make_unique<Geocache>(sampleCache()));
    std::vector<AdditionalWaypoint> waypoints(3);
    waypoints[0].code = u"PK1AB2";
    waypoints[0].name = "Park & <Ride>";
    waypoints[0].setType(u"Waypoint|Parking Area");
    waypoints[0].comment = "Pay at the gate\nor walk";
    waypoints[0].latitude = 47.601;
    waypoints[0].longitude = -122.5;
    waypoints[1].code = u"FN1AB2";
    waypoints[1].name = "Final";
    waypoints[1].setType(u"Waypoint|Final Location");
    waypoints[1].latitude = 47.6;
    waypoints[1].longitude = -122.48;
    waypoints[2].code = u"PKZZZZ";
    waypoints[2].name = "Nobody's";
    database.setAdditionalWaypoints(std::move(waypoints));
  }

  // Returns the database's own cache, not a new sample, so the waypoints joined to it are found.
  Geocache& cache() { return *database.caches[0]; }

  CacheDatabase database;
};

// Going 0.001 degrees north is about 111 m. Going 0.02 degrees east at latitude 47.6 is 0.02 *
// 111.2 km * cos(47.6), about 1.50 km. Short distances print in metres and longer ones in
// kilometres. A line end in a comment becomes a break tag, and an empty comment still gets its
// cell so the columns line up.
TEST_F(AdditionalWaypoints, ARowEachWithCoordinatesDistanceAndBearingFromTheCache) {
  TemplateSegment segment{"[###ADDITIONAL_WAYPOINTS###]", nullptr};
  EXPECT_EQ(CachePageGenerator::expandSegment(segment, database, cache()),
            "[<table class=\"waypoints\">\n"
            "<tr><th>Type</th><th>Code</th><th>Name</th><th>Coordinates</th><th>Distance</th><th>Bearing</th>"
            "<th>Comment</th></tr>\n"
            "<tr><td>Parking Area</td><td>PK1AB2</td><td>Park &amp; &lt;Ride&gt;</td>"
            "<td class=\"coords\">N 47\xC2\xB0 36.060 W 122\xC2\xB0 30.000</td><td>111 m</td><td>N 0\xC2\xB0</td>"
            "<td>Pay at the gate<br>or walk</td></tr>\n"
            "<tr><td>Final Location</td><td>FN1AB2</td><td>Final</td>"
            "<td class=\"coords\">N 47\xC2\xB0 36.000 W 122\xC2\xB0 28.800</td><td>1.50 km</td><td>E 90\xC2\xB0</td>"
            "<td></td></tr>\n"
            "</table>]");
}

TEST_F(AdditionalWaypoints, TheirSegmentIsEmittedOnlyForACacheThatHasSome) {
  const std::string page = seg("P") + seg("<h2>Waypoints</h2>###ADDITIONAL_WAYPOINTS###") + seg("Q");
  Geocache without = sampleCache();
  // The sample code would match the fixture's waypoints, so the copy needs a different one to have
  // none. Its whole segment then disappears, heading included, and the plain segments around it
  // join up as "PQ".
  without.code = u"GC9999";
  EXPECT_EQ(render(page, database, without), "PQ");
  const std::string with = render(page, database, cache());
  EXPECT_TRUE(with.starts_with("P<h2>Waypoints</h2><table class=\"waypoints\">")) << with;
  EXPECT_NE(with.find("FN1AB2"), std::string::npos);
  EXPECT_EQ(with.find("PKZZZZ"), std::string::npos) << "an orphan belongs to no page";
}

}  // namespace
