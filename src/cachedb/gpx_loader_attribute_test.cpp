// Attribute values and texts of every shape: empty, holding every character
// the parser can pass, long ones across chunk boundaries. None may cost a
// cache, a log or a field of any other record.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cachedb/cache_database.h"
#include "cachedb/gpx_loader.h"
#include "cachedb/gpx_loader_test_support.h"
#include "persist/text_util.h"
#include "test_support.h"

namespace {

// Every field the loader fills, one per line, so that two loads compare as
// text and a difference names its field.
std::string describe(const CacheDatabase& database) {
  std::ostringstream out;
  auto text = [](const std::u16string& value) { return toUtf8(value); };
  auto date = [](const DateRecord& d) {
    return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
  };
  out << "caches " << database.caches.size() << "\n";
  for (const auto& cache : database.caches) {
    const Geocache& c = *cache;
    out << "cache " << text(c.code) << " lat " << c.latitude << " lon " << c.longitude << " placed "
        << date(c.placedDate) << " id " << c.cacheId << " available " << c.available << " archived " << c.archived
        << " html " << c.shortDescriptionIsHtml << c.longDescriptionIsHtml << " d " << c.difficulty << " t "
        << c.terrain << "\n  symbol " << text(c.symbol) << "\n  type " << text(c.type) << "\n  container "
        << text(c.container) << "\n  name " << text(c.name) << "\n  placedBy " << text(c.placedBy) << "\n  owner "
        << text(c.owner) << "\n  country " << text(c.country) << "\n  state " << text(c.state) << "\n  short "
        << text(c.shortDescription) << "\n  long " << text(c.longDescription) << "\n  hints "
        << text(c.encodedHints) << "\n";
    for (const CacheLog& log : c.logs) {
      out << "  log " << log.logId << " " << date(log.date) << " " << text(log.type) << " / " << text(log.finder)
          << " encoded " << log.textEncoded << " at " << log.latitude << "," << log.longitude << ": "
          << text(log.text) << "\n";
    }
    for (const TravelBug& tb : c.travelBugs) {
      out << "  tb " << tb.id << " " << text(tb.reference) << " " << text(tb.name) << "\n";
    }
  }
  return out.str();
}

// A cache that uses every attribute the loader reads and several it does
// not (owner and finder ids, log_wpt's, travel bug ids).
std::string fullCache(const std::string& code, const std::string& tag) {
  return R"(<wpt lat="47.5" lon="8.25">
  <time>2004-01-15T08:30:00</time>
  <name>)" + code + R"(</name>
  <sym>Geocache</sym>
  <groundspeak:cache id="1)" + tag + R"(" available="True" archived="False">
    <groundspeak:name>Name )" + tag + R"(</groundspeak:name>
    <groundspeak:owner id="42">Owner )" + tag + R"(</groundspeak:owner>
    <groundspeak:type>Traditional Cache</groundspeak:type>
    <groundspeak:difficulty>1.5</groundspeak:difficulty>
    <groundspeak:short_description html="True">Short )" + tag + R"(</groundspeak:short_description>
    <groundspeak:long_description html="True">Long )" + tag + R"(</groundspeak:long_description>
    <groundspeak:logs>
      <groundspeak:log id="9)" + tag + R"(">
        <groundspeak:type>Found it</groundspeak:type>
        <groundspeak:finder id="7">Finder )" + tag + R"(</groundspeak:finder>
        <groundspeak:text encoded="True">First )" + tag + R"(</groundspeak:text>
        <groundspeak:log_wpt lat="47.1" lon="8.2" />
      </groundspeak:log>
      <groundspeak:log id="8)" + tag + R"(">
        <groundspeak:finder id="8">Second )" + tag + R"(</groundspeak:finder>
        <groundspeak:text encoded="False">Second text )" + tag + R"(</groundspeak:text>
      </groundspeak:log>
    </groundspeak:logs>
    <groundspeak:travelbugs>
      <groundspeak:travelbug id="555" ref="TB)" + tag + R"("><groundspeak:name>Bug</groundspeak:name></groundspeak:travelbug>
    </groundspeak:travelbugs>
  </groundspeak:cache>
</wpt>
)";
}

std::string threeCaches(const std::string& middle) {
  return gpx(fullCache("GC1", "1") + middle + fullCache("GC3", "3"));
}

void replaceFirst(std::string& text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

struct EmptyAttributeCase {
  const char* name;
  const char* from;  // in the middle cache
  const char* to;
  std::function<void(Geocache&)> expectedChange;
};

// An empty value is a value like any other: a number that is not one
// leaves its field alone (a position without it is none), a boolean that is not "True" is false, a text is
// empty. The caches around it keep every field.
TEST_F(LoaderTest, EmptyAttributeValuesChangeOnlyTheirOwnField) {
  const std::vector<EmptyAttributeCase> cases = {
      {"owner id", R"(<groundspeak:owner id="42">)", R"(<groundspeak:owner id="">)", [](Geocache&) {}},
      {"finder id", R"(<groundspeak:finder id="7">)", R"(<groundspeak:finder id="">)", [](Geocache&) {}},
      {"travel bug id", R"(travelbug id="555")", R"(travelbug id="")", [](Geocache& c) { c.travelBugs[0].id = 0; }},
      // Half a position is none: the cache is kept without coordinates.
      {"wpt lat", R"(lat="47.5")", R"(lat="")", [](Geocache& c) { c.latitude = c.longitude = 0; }},
      {"wpt lon", R"(lon="8.25")", R"(lon="")", [](Geocache& c) { c.latitude = c.longitude = 0; }},
      {"log_wpt lat", R"(lat="47.1")", R"(lat="")", [](Geocache& c) { c.logs[0].latitude = 0; }},
      {"cache id", R"(cache id="12")", R"(cache id="")", [](Geocache& c) { c.cacheId = 0; }},
      {"available", R"(available="True")", R"(available="")", [](Geocache& c) { c.available = false; }},
      {"archived", R"(archived="False")", R"(archived="")", [](Geocache&) {}},
      {"log id", R"(log id="92")", R"(log id="")", [](Geocache& c) { c.logs[0].logId = 0; }},
      {"encoded", R"(encoded="True")", R"(encoded="")", [](Geocache& c) { c.logs[0].textEncoded = false; }},
      {"short html", R"(short_description html="True")", R"(short_description html="")",
       [](Geocache& c) { c.shortDescriptionIsHtml = false; }},
      {"long html", R"(long_description html="True")", R"(long_description html="")",
       [](Geocache& c) { c.longDescriptionIsHtml = false; }},
      {"travel bug ref", R"(ref="TB2")", R"(ref="")", [](Geocache& c) { c.travelBugs[0].reference.clear(); }},
      {"an attribute nobody reads", R"(<groundspeak:cache )", R"(<groundspeak:cache unknown="" )", [](Geocache&) {}},
      {"several on one tag", R"(id="12" available="True" archived="False")", R"(id="" available="" archived="")",
       [](Geocache& c) {
         c.cacheId = 0;
         c.available = false;
       }},
  };
  ASSERT_EQ(loadText(threeCaches(fullCache("GC2", "2"))), 1);
  ASSERT_EQ(database.count(), 3u);
  for (const EmptyAttributeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(loadText(threeCaches(fullCache("GC2", "2"))), 1);
    c.expectedChange(cache(1));
    const std::string expected = describe(database);

    std::string middle = fullCache("GC2", "2");
    replaceFirst(middle, c.from, c.to);
    ASSERT_EQ(loadText(threeCaches(middle)), 1) << toUtf8(database.lastError());
    EXPECT_EQ(describe(database), expected);
  }
}

// Every character below U+0080 that XML allows, written the way XML lets it
// stand in an attribute or in text, then multibyte characters and the
// predefined entities.
std::string everyCharacterXml() {
  std::string xml;
  for (int c = 1; c < 0x80; ++c) {
    if (c == '<') {
      xml += "&lt;";
    } else if (c == '&') {
      xml += "&amp;";
    } else if (c == '"') {
      xml += "&quot;";
    } else if (c == '\t' || c == '\n' || c == '\r') {
      // Raw, the parser would normalise them.
      xml += "&#" + std::to_string(c) + ";";
    } else if (c >= 0x20) {
      xml += static_cast<char>(c);
    }
  }
  return xml + "\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80&gt;&apos;";
}

std::u16string everyCharacterText() {
  std::u16string text;
  for (char16_t c = 1; c < 0x80; ++c) {
    if (c == '\t' || c == '\n' || c == '\r' || c >= 0x20) text += c;
  }
  return text + u"é東\U0001F600>'";
}

TEST_F(LoaderTest, ValuesHoldingEveryCharacterArriveWhole) {
  const std::string value = everyCharacterXml();
  std::string middle = fullCache("GC2", "2");
  // Into attributes the loader reads and ones it ignores, and into texts.
  replaceFirst(middle, R"(ref="TB2")", "ref=\"" + value + "\"");
  replaceFirst(middle, R"(<groundspeak:owner id="42">Owner 2)", "<groundspeak:owner id=\"" + value + "\">" + value);
  replaceFirst(middle, R"(<groundspeak:finder id="7">)", "<groundspeak:finder id=\"" + value + "\">");
  replaceFirst(middle, "First 2", value);
  replaceFirst(middle, "Long 2", value);
  ASSERT_EQ(loadText(threeCaches(middle)), 1) << toUtf8(database.lastError());

  ASSERT_EQ(loadText(threeCaches(fullCache("GC2", "2"))), 1);
  Geocache& expected = cache(1);
  const std::u16string text = everyCharacterText();
  expected.travelBugs[0].reference = text;
  expected.owner = text;
  expected.logs[0].text = text;
  expected.longDescription = text;
  const std::string expectedDescription = describe(database);

  ASSERT_EQ(loadText(threeCaches(middle)), 1);
  EXPECT_EQ(describe(database), expectedDescription);
}

// Empty values and long ones around the first chunk boundary, at every
// offset of a small window, in the attributes of a travel bug.
TEST_F(LoaderTest, EmptyAndLongValuesAcrossTheChunkBoundaryLoad) {
  const std::string head = gpx("").substr(0, gpx("").find("</gpx>")) + "<wpt><name>GC1</name>";
  const std::string longValue(kGpxChunkSize + 100, 'v');
  const std::u16string longText(longValue.size(), u'v');
  for (bool emptyFirst : {true, false}) {
    for (size_t at = kGpxChunkSize - 12; at <= kGpxChunkSize + 12; ++at) {
      SCOPED_TRACE(testing::Message() << (emptyFirst ? "empty" : "long") << " value at " << at);
      // An attribute nobody reads pads the tag so that the first value's
      // opening quote lands at `at`.
      const std::string before = head + "<groundspeak:travelbug ";
      const std::string firstName = emptyFirst ? "id" : "ref";
      const size_t padding = at - before.size() - std::string("x=\"\" =").size() - firstName.size();
      const std::string tag = emptyFirst ? "id=\"\" ref=\"" + longValue + "\"" : "ref=\"" + longValue + "\" id=\"\"";
      const std::string xml = before + "x=\"" + std::string(padding, 'p') + "\" " + tag +
                              "/><groundspeak:log id=\"\"><groundspeak:finder id=\"\">F</groundspeak:finder>"
                              "</groundspeak:log></wpt><wpt><name>GC2</name></wpt></gpx>";
      ASSERT_EQ(xml[at], '"');
      ASSERT_EQ(xml.substr(at - firstName.size() - 1, firstName.size()), firstName);
      ASSERT_EQ(loadText(xml), 1) << toUtf8(database.lastError());
      ASSERT_EQ(database.count(), 2u);
      ASSERT_EQ(cache(0).travelBugs.size(), 1u);
      EXPECT_TRUE(cache(0).travelBugs[0].reference == longText);
      EXPECT_EQ(cache(0).travelBugs[0].id, 0);
      ASSERT_EQ(cache(0).logs.size(), 1u);
      EXPECT_EQ(cache(0).logs[0].finder, u"F");
      EXPECT_EQ(cache(1).code, u"GC2");
    }
  }
}

// Files written by other tools carry empty ids on every owner and finder.
TEST_F(LoaderTest, ManyCachesWithEmptyIdsAreAllListed) {
  std::string body;
  const size_t count = 785;
  for (size_t i = 0; i < count; ++i) {
    std::string cacheXml = fullCache("GC" + std::to_string(i), std::to_string(i));
    replaceFirst(cacheXml, R"(<groundspeak:owner id="42">)", R"(<groundspeak:owner id="">)");
    replaceFirst(cacheXml, R"(<groundspeak:finder id="7">)", R"(<groundspeak:finder id="">)");
    replaceFirst(cacheXml, R"(<groundspeak:finder id="8">)", R"(<groundspeak:finder id="">)");
    body += cacheXml;
  }
  ASSERT_EQ(loadText(gpx(body)), 1) << toUtf8(database.lastError());
  ASSERT_EQ(database.count(), count);
  for (size_t i = 0; i < count; ++i) {
    const std::string tag = std::to_string(i);
    SCOPED_TRACE(tag);
    EXPECT_EQ(cache(i).code, fromUtf8("GC" + tag));
    EXPECT_EQ(cache(i).owner, fromUtf8("Owner " + tag));
    ASSERT_EQ(cache(i).logs.size(), 2u);
    EXPECT_EQ(cache(i).logs[0].finder, fromUtf8("Finder " + tag));
    EXPECT_EQ(cache(i).logs[1].finder, fromUtf8("Second " + tag));
  }
}

TEST_F(LoaderTest, BundledSampleWithAnEmptyAvailableLoadsLikeTheSample) {
  std::string sample = readFileBytes(std::string(KESTRAVA_SOURCE_DIR) + "/samples/sample.gpx");
  ASSERT_EQ(loadText(sample), 1) << toUtf8(database.lastError());
  size_t changed = 0;
  for (; changed < database.count() && !cache(changed).available; ++changed) {
  }
  ASSERT_LT(changed, database.count());
  cache(changed).available = false;
  const std::string expected = describe(database);

  replaceFirst(sample, R"(available="True")", R"(available="")");
  ASSERT_EQ(loadText(sample), 1) << toUtf8(database.lastError());
  EXPECT_EQ(describe(database), expected);
}

}  // namespace
