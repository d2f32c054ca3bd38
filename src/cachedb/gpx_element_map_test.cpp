/*
 * Checks how a text becomes a typed field, how the element tables are built and searched, and how
 * long those tables live. The first tests pass texts straight to apply with a local variable as
 * the target, so they need no database. The loader tests read a small GPX text first and then
 * inspect the tables it left behind, which outlast the load. Since the tables belong to the
 * process and not to a database, the last tests follow which database is the active one and what
 * its destruction does to the rows.
 */
#include "cachedb/gpx_element_map.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cachedb/cache_database.h"
#include "cachedb/gpx_loader_test_support.h"
#include "persist/text_util.h"
#include "test_support.h"

namespace {

// Being first is not enough after a percent sign: "%ld" and "%i" are integers, but "%d" is none of
// the known formats and gives None. For the date the first letter does suffice, so "Tx" counts as
// a time while "DATE" does not. The empty name has no first character and must still give None.
TEST(GpxConversionTest, ConversionNamesAreDecidedByTheirFirstCharacter) {
  EXPECT_EQ(GpxElementMap::conversionOf("%s"), GpxConversion::String);
  EXPECT_EQ(GpxElementMap::conversionOf("%lf"), GpxConversion::Double);
  EXPECT_EQ(GpxElementMap::conversionOf("%ld"), GpxConversion::Integer);
  EXPECT_EQ(GpxElementMap::conversionOf("%i"), GpxConversion::Integer);
  EXPECT_EQ(GpxElementMap::conversionOf("TIME"), GpxConversion::Time);
  EXPECT_EQ(GpxElementMap::conversionOf("Tx"), GpxConversion::Time);
  EXPECT_EQ(GpxElementMap::conversionOf("BOOL"), GpxConversion::Bool);
  EXPECT_EQ(GpxElementMap::conversionOf("%d"), GpxConversion::None);
  EXPECT_EQ(GpxElementMap::conversionOf("DATE"), GpxConversion::None);
  EXPECT_EQ(GpxElementMap::conversionOf(""), GpxConversion::None);
}

TEST(GpxConversionTest, ConversionsSetOrKeepTheirTargets) {
  struct Case {
    const char* conversion;
    std::string text;
    std::string expected;  // the target printed after the conversion
  };
  // An expected "7" means the number kept its starting value. Numbers stop at the first character
  // that does not fit, so "12.9" read as an integer gives 12, and 99999999999 is held at the
  // int32_t maximum. 1e400 overflows to infinity and is refused, while 1e308 still fits. A time of
  // day counts only with a closing Z and a valid hour; otherwise the date stays and the time is
  // zero. "yesterday" zeroes the whole record instead of keeping it. Booleans skip no leading
  // blank, so " True" is false.
  const std::vector<Case> cases = {
      {"%lf", "  12.5abc", "12.5"},
      {"%lf", "-0.25", "-0.25"},
      {"%lf", "+3", "3"},
      {"%lf", "abc", "7"},  // unchanged
      {"%lf", "", "7"},
      {"%lf", "nan", "7"},
      {"%lf", " -inf", "7"},
      {"%lf", "Infinity", "7"},
      {"%lf", "1e400", "7"},
      {"%lf", "1e308", "1e+308"},
      {"%ld", " 42 ", "42"},
      {"%ld", "-17x", "-17"},
      {"%i", "12.9", "12"},
      {"%ld", "x1", "7"},
      {"%ld", "99999999999", "2147483647"},
      {"TIME", "2004-01-15T08:30:00Z", "2004-1-0-15-8-30-0-0"},
      {"TIME", "2004-01-15T08:30:05.5Z", "2004-1-0-15-8-30-5-500"},
      {"TIME", "2004-01-15T08:30:00", "2004-1-0-15-0-0-0-0"},
      {"TIME", "2004-01-15T08:30:00-07:00", "2004-1-0-15-0-0-0-0"},
      {"TIME", "2004-01-15T25:30:00Z", "2004-1-0-15-0-0-0-0"},
      {"TIME", "2004-01", "2004-1-0-0-0-0-0-0"},
      {"TIME", "yesterday", "0-0-0-0-0-0-0-0"},
      {"BOOL", "True", "1"},
      {"BOOL", "TRUE", "1"},
      {"BOOL", "true", "1"},
      {"BOOL", "False", "0"},
      {"BOOL", " True", "0"},
      {"BOOL", "1", "0"},
      {"%s", "Zoë", "Zoë"},
      {"%s", "", ""},
      {"UNKNOWN", "5", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.conversion) + " " + c.text);
    GpxConversion kind = GpxElementMap::conversionOf(c.conversion);
    std::string printed;
    // None has no target type of its own, so it borrows the double: the "UNKNOWN" row passes only
    // if the 7 is untouched by the text "5".
    if (kind == GpxConversion::Double || kind == GpxConversion::None) {
      double value = 7;
      GpxElementMap::apply(kind, GpxTarget(&value), c.text.data(), c.text.size());
      // PrintToString gives the short form, such as 12.5 or 1e+308, where std::to_string would
      // print 12.500000.
      printed = testing::PrintToString(value);
    } else if (kind == GpxConversion::Integer) {
      int32_t value = 7;
      GpxElementMap::apply(kind, GpxTarget(&value), c.text.data(), c.text.size());
      printed = std::to_string(value);
    } else if (kind == GpxConversion::Time) {
      // Nines in each field reveal one that was not written. The expected zeros therefore prove
      // that a conversion resets the parts the text lacks.
      DateRecord value{9, 9, 9, 9, 9, 9, 9, 9};
      GpxElementMap::apply(kind, GpxTarget(&value), c.text.data(), c.text.size());
      // The day of the week is printed third, between month and day. It is 0 in each expected
      // text, so the conversion does not work it out from the date.
      for (uint16_t field : {value.year, value.month, value.dayOfWeek, value.day, value.hour, value.minute,
                             value.second, value.milliseconds}) {
        printed += (printed.empty() ? "" : "-") + std::to_string(field);
      }
    } else if (kind == GpxConversion::Bool) {
      // Starts as true so that the rows expecting "0" show a false that was really written.
      bool value = true;
      GpxElementMap::apply(kind, GpxTarget(&value), c.text.data(), c.text.size());
      printed = value ? "1" : "0";
    } else {
      std::u16string value = u"old";
      GpxElementMap::apply(kind, GpxTarget(&value), c.text.data(), c.text.size());
      printed = toUtf8(value);
    }
    EXPECT_EQ(printed, c.expected);
  }
}

// A number outside the row's range is refused like a text that is no
// number, and said so; the ends of the range are taken.
TEST(GpxConversionTest, NumbersOutsideTheRangeAreRefused) {
  struct Case {
    GpxRange range;
    std::string text;
    bool refused;
    double expected;
  };
  // Refused and unchanged are different things: "x" holds no number, so the target keeps 7 but the
  // result is false, whereas "nan" and "-inf" are numbers that get refused and return true. The
  // default range still refuses "inf" but takes -1e300.
  const std::vector<Case> cases = {
      {kLatitudeRange, "90", false, 90},      {kLatitudeRange, "-90", false, -90},
      {kLatitudeRange, "90.0001", true, 7},   {kLatitudeRange, "-91", true, 7},
      {kLatitudeRange, "1e308", true, 7},     {kLatitudeRange, "nan", true, 7},
      {kLongitudeRange, "180", false, 180},   {kLongitudeRange, "-181", true, 7},
      {kLongitudeRange, "-inf", true, 7},     {kLongitudeRange, "x", false, 7},
      {GpxRange{}, "inf", true, 7},           {GpxRange{}, "-1e300", false, -1e300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double value = 7;
    EXPECT_EQ(GpxElementMap::apply(GpxConversion::Double, GpxTarget(&value), c.text.data(), c.text.size(), true,
                                   true, c.range),
              c.refused);
    EXPECT_EQ(value, c.expected);
  }
}

TEST(GpxConversionTest, StringWithoutCollectedCharacterDataKeepsTarget) {
  std::u16string value = u"kept";
  // Both calls pass the same empty text; only the collected flag differs. Without it the old value
  // stays, with it the empty text replaces the value.
  GpxElementMap::apply(GpxConversion::String, GpxTarget(&value), "", 0, false);
  EXPECT_EQ(value, u"kept");
  GpxElementMap::apply(GpxConversion::String, GpxTarget(&value), "", 0, true);
  EXPECT_EQ(value, u"");
}

TEST(GpxConversionTest, TargetOfAnotherTypeIsLeftAlone) {
  double value = 7;
  GpxElementMap::apply(GpxConversion::String, GpxTarget(&value), "1", 1);
  // A monostate target is what a cleared row holds, so applying to it must do nothing.
  GpxElementMap::apply(GpxConversion::Bool, GpxTarget(std::monostate{}), "True", 4);
  EXPECT_EQ(value, 7.0);
}

TEST_F(LoaderTest, TablesHoldTheirRowsInRegistrationOrder) {
  ASSERT_EQ(loadText(gpx(kFullCache)), 1);
  std::vector<std::string> starts;
  for (const GpxStartRow& row : GpxElementMap::startRows()) starts.push_back(row.element);
  EXPECT_EQ(starts, (std::vector<std::string>{"gpx", "wpt", "groundspeak:log", "groundspeak:travelbug",
                                                  "groundspeak:attribute"}));

  std::vector<std::string> attributes;
  for (const GpxAttributeRow& row : GpxElementMap::attributeRows()) {
    attributes.push_back(row.element + "/" + row.attribute + " " + row.conversion);
  }
  // The rows follow the order in which the start actions ran: gpx, wpt, log, travelbug. The
  // groundspeak:attribute element has a start row but adds no row here.
  EXPECT_EQ(attributes, (std::vector<std::string>{
                            "gpx/version %lf", "gpx/creator %s", "wpt/lat %lf", "wpt/lon %lf",
                            "groundspeak:cache/id %ld", "groundspeak:cache/available BOOL",
                            "groundspeak:cache/archived BOOL", "groundspeak:owner/id %ld",
                            "groundspeak:short_description/html BOOL",
                            "groundspeak:long_description/html BOOL", "groundspeak:log/id %ld",
                            "groundspeak:text/encoded BOOL", "groundspeak:log_wpt/lat %lf",
                            "groundspeak:log_wpt/lon %lf", "groundspeak:travelbug/id %ld",
                            "groundspeak:travelbug/ref %s"}));

  std::vector<std::string> ends;
  for (const GpxEndRow& row : GpxElementMap::endRows()) {
    ends.push_back(row.context + "/" + row.element + " " + row.conversion + (row.store ? " store" : ""));
  }
  // The same element can appear under several contexts, as groundspeak:type does under wpt and
  // log; the pair of context and element is the key.
  EXPECT_EQ(ends, (std::vector<std::string>{
                      "gpx/time TIME", "wpt/time TIME", "wpt/name %s", "wpt/sym %s", "wpt/cmt %s", "wpt/type %s",
                      "wpt/url %s", "wpt/urlname %s", "wpt/groundspeak:name %s",
                      "wpt/desc %s", "wpt/groundspeak:placed_by %s", "wpt/groundspeak:owner %s",
                      "wpt/groundspeak:type %s", "wpt/groundspeak:container %s", "wpt/groundspeak:difficulty %lf",
                      "wpt/groundspeak:terrain %lf", "wpt/groundspeak:country %s", "wpt/groundspeak:state %s",
                      "wpt/groundspeak:short_description %s", "wpt/groundspeak:long_description %s",
                      "wpt/groundspeak:encoded_hints %s", "log/groundspeak:date TIME", "log/groundspeak:type %s",
                      "log/groundspeak:finder %s", "log/groundspeak:text %s", "tb/groundspeak:travelbug %s"}));
  // Each end-row registration sets the context, and the travelbug's row was the last one, so its
  // context remains after the load.
  EXPECT_EQ(database.context, "tb");
}

TEST_F(LoaderTest, RegisteringAnExistingKeyOnlyRetargetsTheRow) {
  ASSERT_EQ(loadText(gpx(kFullCache)), 1);
  size_t rowCount = GpxElementMap::endRows().size();
  const GpxEndRow* name = GpxElementMap::findEndRow("wpt", "name");
  ASSERT_NE(name, nullptr);
  std::u16string other;
  // The conversion and the store flag differ from the existing row on purpose. The checks below
  // show that the row keeps its "%s" but takes over the new store flag along with the target.
  GpxElementMap::registerEndRow(database, "wpt", "name", "%lf", GpxTarget(&other), true);
  EXPECT_EQ(GpxElementMap::endRows().size(), rowCount);
  EXPECT_EQ(GpxElementMap::findEndRow("wpt", "name"), name);
  EXPECT_EQ(name->conversion, "%s");
  EXPECT_TRUE(name->store);
  EXPECT_EQ(std::get<std::u16string*>(name->target), &other);
  EXPECT_EQ(database.context, "wpt");

  // A new key goes to the end; an existing one keeps its place in a reload.
  GpxElementMap::registerAttributeRow("wpt", "extra", "%s", GpxTarget(&other));
  ASSERT_EQ(loadText(gpx(kFullCache)), 1);
  EXPECT_EQ(GpxElementMap::attributeRows().back().attribute, "extra");
  EXPECT_EQ(GpxElementMap::findEndRow("wpt", "name"), name);
  // The row had been aimed at a local string, so a code in the record proves that the reload
  // pointed it at the new cache again.
  EXPECT_EQ(cache(0).code, u"GC1A2B");
}

TEST_F(LoaderTest, LookupsMatchTheExactNameAndContext) {
  ASSERT_EQ(loadText(gpx(kFullCache)), 1);
  // Repeated elements share one row, which points into the record made last, hence the back of the
  // log list.
  EXPECT_EQ(GpxElementMap::findEndRow("log", "groundspeak:type")->target,
            GpxTarget(&cache(0).logs.back().type));
  EXPECT_EQ(GpxElementMap::findEndRow("wpt", "groundspeak:type")->target, GpxTarget(&cache(0).type));
  EXPECT_EQ(GpxElementMap::findEndRow("wpt", "Name"), nullptr);
  EXPECT_EQ(GpxElementMap::findEndRow("tb", "name"), nullptr);
  EXPECT_EQ(GpxElementMap::findAttributeRow("wpt", "LAT"), nullptr);
  EXPECT_NE(GpxElementMap::findStartRow("groundspeak:log"), nullptr);
  // "log" is a context name, not an element name, so it finds no start row.
  EXPECT_EQ(GpxElementMap::findStartRow("log"), nullptr);
}

TEST_F(LoaderTest, ElementsWithOtherPrefixesAreNotMatched) {
  // Prefixes are compared as plain text, not resolved as namespaces, and case matters. The wpt
  // still creates a cache, whose fields keep their defaults.
  ASSERT_EQ(loadText(gpx("<wpt><gs:cache id=\"5\"><gs:name>Other</gs:name></gs:cache><NAME>X</NAME></wpt>")), 1);
  EXPECT_EQ(cache(0).cacheId, 0);
  EXPECT_EQ(cache(0).name, u"");
  EXPECT_EQ(cache(0).code, u"");
}

TEST(ActiveDatabaseTest, DestroyingTheActiveDatabaseEmptiesTheTables) {
  ProgramFolder program;
  {
    CacheDatabase first;
    EXPECT_EQ(CacheDatabase::activeDatabase(), &first);
    // The five start rows are there before any load, as soon as the active database exists.
    EXPECT_EQ(GpxElementMap::startRows().size(), 5u);
  }
  EXPECT_EQ(CacheDatabase::activeDatabase(), nullptr);
  EXPECT_TRUE(GpxElementMap::startRows().empty());
  EXPECT_TRUE(GpxElementMap::endRows().empty());
  CacheDatabase second;
  EXPECT_EQ(CacheDatabase::activeDatabase(), &second);
  EXPECT_EQ(GpxElementMap::startRows().size(), 5u);
  {
    // A database made while another is active does not take its place, and its destruction must
    // leave the active one's rows alone, as the last check shows.
    CacheDatabase third;
    EXPECT_EQ(CacheDatabase::activeDatabase(), &second);
  }
  EXPECT_EQ(GpxElementMap::startRows().size(), 5u);
}

// Made before anything the loader keeps for the process, so destroyed after
// it when the process ends.
std::unique_ptr<CacheDatabase> databaseUntilExit;

// A database that lives until the process ends still clears the element
// tables from its destructor (a freed table would show under AddressSanitizer
// as a failed exit).
TEST(GpxElementMapDeathTest, ADatabaseDestroyedAtExitFindsTheTablesStillThere) {
  // The threadsafe style starts the test program afresh for the child, so tables and statics
  // touched by earlier tests do not affect the order of destruction.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // std::exit runs the destructors of static objects, which is the step under test, but not those
  // of locals, so the file is removed before it. Code 3 tells a failed load from a clean end; the
  // process id keeps parallel runs from sharing a file.
  EXPECT_EXIT(
      {
        const std::string path = std::filesystem::temp_directory_path() /
                                 ("kestrava-exit-" + std::to_string(::getpid()) + ".gpx");
        writeFileBytes(path, "<gpx><wpt lat=\"1\" lon=\"2\"><name>GC1</name></wpt></gpx>");
        databaseUntilExit = std::make_unique<CacheDatabase>();
        const int result = databaseUntilExit->load(path, false);
        std::filesystem::remove(path);
        std::exit(result == CacheDatabase::LoadOk && databaseUntilExit->count() == 1 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
