// Which character data the skipper drops and which it leaves for expat, and
// that bytes cut anywhere (down to one byte at a time) give the same bytes.
// That the parallel read with the skipper equals the one-thread read is the
// parallel-load table's and the differential fuzz target's to show.
#include "cachedb/gpx_text_skipper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The opening tags hold no blanks between them, so a row's wrapper loses nothing and the same
// constant can stand in both its given and its passed bytes. Inside it the skipper stands in a
// cache within a wpt within the root, the place where a description's text may be dropped.
const std::string kOpen = "<gpx><wpt lat=\"1\"><groundspeak:cache>";
const std::string kClose = "</groundspeak:cache></wpt></gpx>";

// Used for both sides of a row: `description("a &nbsp; b")` given becomes `description("&nbsp;
// b")` passed, as the tags must come through untouched. Empty text still yields a start and an end
// tag, not an empty-element tag, which is what remains when the whole text is dropped.
std::string description(const std::string& text) {
  return "<groundspeak:long_description>" + text + "</groundspeak:long_description>";
}

// One document and the exact bytes the skipper must hand on for it. How the document is cut is not
// part of a row, since the result has to be the same for every cut.
struct Case {
  const char* what;
  std::string given;
  std::string passed;
  // The row that sets 23 counts \x01, \x1F, one NUL and twenty \x02; its \x7F, its lone \xC3, the
  // tab and the line feed are dropped too but are not control bytes by the skipper's rule. Rows
  // that leave it out also check that the count stays 0.
  uint64_t controlBytes = 0;  // among the bytes dropped
};

// Rows where nothing may be dropped repeat the given bytes as the passed ones. A NUL has to be
// added as `std::string(1, '\0')`, because a string built from a plain literal ends at the first
// NUL.
std::vector<Case> cases() {
  return {
      {"descriptions, log texts and the blanks between a cache's elements go",
       "<?xml version=\"1.0\"?>\n<gpx>\n <wpt lat=\"1\">\n  <name> GC1 </name>\n  <groundspeak:cache id=\"1\">\n"
       "   <groundspeak:attributes>\n    <groundspeak:attribute id=\"6\"> Dogs </groundspeak:attribute>\n"
       "   </groundspeak:attributes>\n"
       "   <groundspeak:long_description html=\"True\">&lt;p&gt; caf\xC3\xA9 &#233;&#x1F600; &amp;&quot;&apos; ] ]]"
       "</groundspeak:long_description>\n   <groundspeak:logs>\n    <groundspeak:log id=\"2\">\n"
       "     <groundspeak:type> Found it </groundspeak:type>\n"
       "     <groundspeak:text encoded=\"False\">Found\r\nit ]></groundspeak:text>\n    </groundspeak:log>\n"
       "   </groundspeak:logs>\n  </groundspeak:cache>\n </wpt>\n</gpx>\n",
       "<?xml version=\"1.0\"?>\n<gpx><wpt lat=\"1\"><name> GC1 </name><groundspeak:cache id=\"1\">"
       "<groundspeak:attributes><groundspeak:attribute id=\"6\"> Dogs </groundspeak:attribute>"
       "</groundspeak:attributes><groundspeak:long_description html=\"True\"></groundspeak:long_description>"
       "<groundspeak:logs><groundspeak:log id=\"2\"><groundspeak:type> Found it </groundspeak:type>"
       "<groundspeak:text encoded=\"False\"></groundspeak:text></groundspeak:log></groundspeak:logs>"
       "</groundspeak:cache></wpt></gpx>\n"},
      {"what expat is to judge stays, from its first byte to the next markup",
       kOpen + description("a &nbsp; b") + description("a ]]> b") + description("a &#1; b") +
           description("a &#X41; b") + description("a &#x0000000041; b") + description("a &#; b") +
           description("a &amp b") + kClose,
       kOpen + description("&nbsp; b") + description("]]> b") + description("&#1; b") + description("&#X41; b") +
           description("&#x0000000041; b") + description("&#; b") + description("&amp b") + kClose},
      {"text where a reader may gather it stays: in a desc, a travel bug, a cache outside a wpt or the root",
       "<gpx><wpt><desc>d<groundspeak:cache>" + description("kept") +
           "</groundspeak:cache>e</desc><groundspeak:cache><groundspeak:travelbugs><groundspeak:travelbug> x " +
           description("kept") + "</groundspeak:travelbug></groundspeak:travelbugs></groundspeak:cache></wpt>" +
           "<groundspeak:cache>" + description("kept") + "</groundspeak:cache><wpt><wpt><groundspeak:cache>" +
           description("kept") + "</groundspeak:cache></wpt></wpt></gpx><root><wpt><groundspeak:cache>" +
           description("kept") + "</groundspeak:cache></wpt></root>",
       "<gpx><wpt><desc>d<groundspeak:cache>" + description("kept") +
           "</groundspeak:cache>e</desc><groundspeak:cache><groundspeak:travelbugs><groundspeak:travelbug> x " +
           description("kept") + "</groundspeak:travelbug></groundspeak:travelbugs></groundspeak:cache></wpt>" +
           "<groundspeak:cache>" + description("kept") + "</groundspeak:cache><wpt><wpt><groundspeak:cache>" +
           description("kept") + "</groundspeak:cache></wpt></wpt></gpx><root><wpt><groundspeak:cache>" +
           description("kept") + "</groundspeak:cache></wpt></root>"},
      {"markup that only holds tags: comments, CDATA sections, instructions, attribute values",
       kOpen + "<!-- <groundspeak:long_description> -->x<groundspeak:long_description a=\"/>\" b='\">'>gone" +
           "<![CDATA[</groundspeak:long_description>]]>gone<?pi </groundspeak:long_description> ?>gone" +
           "<!-- </groundspeak:long_description> -->gone</groundspeak:long_description>" + kClose,
       kOpen + "<!-- <groundspeak:long_description> --><groundspeak:long_description a=\"/>\" b='\">'>" +
           "<![CDATA[</groundspeak:long_description>]]><?pi </groundspeak:long_description> ?>" +
           "<!-- </groundspeak:long_description> --></groundspeak:long_description>" + kClose},
      {"an empty description, and a description's own elements",
       kOpen + "<groundspeak:long_description/>a<groundspeak:short_description>b<br/>c<i>d</i>e" +
           "</groundspeak:short_description>" + kClose,
       kOpen + "<groundspeak:long_description/><groundspeak:short_description><br/><i>d</i>" +
           "</groundspeak:short_description>" + kClose},
      {"a document type declaration stops all dropping", "<!DOCTYPE gpx>" + kOpen + description("kept") + kClose,
       "<!DOCTYPE gpx>" + kOpen + description("kept") + kClose},
      {"text outside the root stays, and an end tag with nothing open stops all dropping",
       " " + kOpen + kClose + " junk </x>" + kOpen + description("kept") + kClose,
       " " + kOpen + kClose + " junk </x>" + kOpen + description("kept") + kClose},
      {"control bytes and broken UTF-8 go too (the filter would have made them U+FFFD), counted",
       kOpen + description("a\x01\x1F\x7F\xC3 b" + std::string(1, '\0') + "\t\n" + std::string(20, '\x02')) + kClose,
       kOpen + description("") + kClose, 23},
      {"a document cut short: what is cut goes to the parser", kOpen + "<groundspeak:long_description>a &am",
       kOpen + "<groundspeak:long_description>&am"},
  };
}

// Feeds one document to a fresh skipper, split at the offsets in `cuts`, and joins what comes out.
// The offsets must ascend and not exceed the size: a smaller one would wrap `cut - from`, and
// `substr` throws past the end.
std::string passInPieces(const std::string& given, const std::vector<size_t>& cuts, uint64_t controlBytes) {
  GpxTextSkipper skipper;
  std::string passed;
  size_t from = 0;
  for (size_t cut : cuts) {
    // Appended at once, because the view returned is only valid until the next call.
    passed += skipper.pass(std::string_view(given).substr(from, cut - from), false);
    from = cut;
  }
  // Runs even when no bytes are left, as with a cut at the very end: only a final call makes the
  // skipper pass what it still holds back, such as the `&am` of the document cut short.
  passed += skipper.pass(std::string_view(given).substr(from), true);
  // Both counters are checked for each way of cutting, so a byte held back and completed later
  // must not be counted twice or missed. These are EXPECTs because gtest's ASSERT macros need a
  // function returning void.
  EXPECT_EQ(skipper.droppedBytes(), given.size() - passed.size());
  EXPECT_EQ(skipper.controlBytesDropped(), controlBytes);
  return passed;
}

// Each row is read whole, then in two pieces for every possible cut, then byte by byte. The work
// grows with the square of a row's length, so rows are best kept short.
TEST(GpxTextSkipper, DropsOnlyTheCharacterDataNoReaderGathersWhereverTheBytesAreCut) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(passInPieces(c.given, {}, c.controlBytes), c.passed);
    // Both ends are included: a cut at 0 makes the first call an empty one, and a cut at the size
    // makes the final call empty.
    for (size_t cut = 0; cut <= c.given.size(); ++cut) {
      // An ASSERT, so that the first wrong cut ends the test instead of reporting the same fault
      // for hundreds of cuts; the rows after it are then not run.
      ASSERT_EQ(passInPieces(c.given, {cut}, c.controlBytes), c.passed) << "cut at " << cut;
    }
    std::vector<size_t> everyByte;
    // Stops short of the size so that the final call still gets the last byte: for three bytes the
    // cuts are 1 and 2. Here a construct must survive being held back over many calls, which a
    // single cut cannot show.
    for (size_t cut = 1; cut < c.given.size(); ++cut) everyByte.push_back(cut);
    EXPECT_EQ(passInPieces(c.given, everyByte, c.controlBytes), c.passed) << "one byte at a time";
  }
}

}  // namespace
