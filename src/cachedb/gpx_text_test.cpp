#include "cachedb/gpx_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cachedb/geocache.h"
#include "persist/text_util.h"

namespace {

// The block decoder against the plain one: texts of every length around
// the 16-byte blocks and the short-text limits, with one- to four-byte
// characters at every position, into strings and log texts alike.
TEST(GpxTextTest, DecodingAgreesWithFromUtf8) {
  const std::vector<std::string> pieces = {"a", "\xC3\xA9", "bc", "\xE6\x9D\xB1", "defgh", "\xF0\x9F\x98\x80",
                                           "ijklmnopqrstuvw"};
  for (size_t length = 0; length <= 200; ++length) {
    for (size_t first = 0; first < pieces.size(); ++first) {
      std::string text;
      for (size_t i = first; text.size() < length; ++i) text += pieces[(i * 5 + length) % pieces.size()];
      SCOPED_TRACE(text);
      const std::u16string expected = fromUtf8(text);
      std::u16string target = u"old";
      gpx::assignUtf8(target, text.data(), text.size(), true);
      EXPECT_EQ(target, expected);
      LogText logText;
      gpx::assignUtf8(logText, text.data(), text.size(), true);
      EXPECT_EQ(logText, expected);
    }
  }
}

TEST(GpxTextTest, SequenceCutByTheEndOfTextOrRoomEndsTheText) {
  const std::string text = "ab\xE6\x9D\xB1" "c\xF0\x9F\x98\x80";
  char16_t out[32] = {};
  EXPECT_EQ(gpx::decodeWellFormedUtf8(text.data(), 4, out, 32), 2u);   // cut three-byte sequence
  EXPECT_EQ(gpx::decodeWellFormedUtf8(text.data(), 9, out, 32), 4u);   // cut four-byte sequence
  EXPECT_EQ(gpx::decodeWellFormedUtf8(text.data(), text.size(), out, 5), 4u);  // no room for the pair
  EXPECT_EQ(gpx::decodeWellFormedUtf8(text.data(), text.size(), out, 6), 6u);
  EXPECT_EQ(std::u16string(out, 6), u"ab東c\U0001F600");
}

// Bytes that are not UTF-8 are repaired when the caller cannot promise
// well-formed input.
TEST(GpxTextTest, MalformedBytesAreRepairedLikeFromUtf8) {
  for (const std::string& text : std::vector<std::string>{"Caf\xE9", "\xC3\xA9t\xC3", "a\xE2\x82z", std::string(100, 'x') + "\xFF"}) {
    std::u16string target;
    gpx::assignUtf8(target, text.data(), text.size(), false);
    EXPECT_EQ(target, fromUtf8(text));
  }
}

// How numbers, dates and booleans are read from the start of a text, the
// way the C scanners read them; a text that holds none leaves the target.
TEST(GpxTextTest, NumbersDatesAndBooleansAreReadFromTheStartOfTheText) {
  struct Case {
    char kind;  // d: double, i: integer, t: date, b: boolean
    std::string text;
    std::string expected;  // the target printed after reading
  };
  const std::vector<Case> cases = {
      {'d', "  12.5abc", "12.5"},
      {'d', "-0.25", "-0.25"},
      {'d', "+3", "3"},
      {'d', "abc", "7"},
      {'d', "", "7"},
      {'d', "1e308", "1e+308"},
      {'i', " 42 ", "42"},
      {'i', "-17x", "-17"},
      {'i', "12.9", "12"},
      {'i', "x1", "7"},
      {'i', "99999999999", "2147483647"},
      // A time of day is kept only when it is given in UTC.
      {'t', "2004-01-15T08:30:00Z", "2004-1-0-15-8-30-0-0"},
      {'t', "2004-01-15T08:30:05.5Z", "2004-1-0-15-8-30-5-500"},
      {'t', "2004-01-15T08:30:00", "2004-1-0-15-0-0-0-0"},
      {'t', "2004-01-15T08:30:00-07:00", "2004-1-0-15-0-0-0-0"},
      {'t', "2004-01-15T25:30:00Z", "2004-1-0-15-0-0-0-0"},
      {'t', "2004-01", "2004-1-0-0-0-0-0-0"},
      {'t', "yesterday", "0-0-0-0-0-0-0-0"},
      {'b', "True", "1"},
      {'b', "TRUE", "1"},
      {'b', "true", "1"},
      {'b', "False", "0"},
      {'b', " True", "0"},
      {'b', "1", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.kind) + " " + c.text);
    std::string printed;
    if (c.kind == 'd') {
      double value = 7;
      gpx::parseDouble(c.text.data(), c.text.size(), value);
      printed = testing::PrintToString(value);
    } else if (c.kind == 'i') {
      int32_t value = 7;
      const char* cursor = c.text.data();
      gpx::parseInteger(cursor, c.text.data() + c.text.size(), value);
      printed = std::to_string(value);
    } else if (c.kind == 't') {
      DateRecord value = gpx::parseDate(c.text.data(), c.text.size());
      for (uint16_t field : {value.year, value.month, value.dayOfWeek, value.day, value.hour, value.minute,
                             value.second, value.milliseconds}) {
        printed += (printed.empty() ? "" : "-") + std::to_string(field);
      }
    } else {
      printed = gpx::equalsTrueIgnoringCase(c.text.data(), c.text.size()) ? "1" : "0";
    }
    EXPECT_EQ(printed, c.expected);
  }
}

}  // namespace
