/*
 * Checks the reading of typed positions from both sides: the accepted spellings with their values,
 * the refused texts, and the exact sentence given for a refusal. The first two go through
 * parseTypedPosition, the sentences through readTypedPosition. Failure messages pass through
 * narrow, so that they print as plain characters.
 */
#include "geo/coordinate_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Puts one '?' for each UTF-16 unit beyond ASCII, so the result has as many characters as the text
// has units.
std::string narrow(std::u16string_view text) {
  std::string out;
  for (char16_t unit : text) out += unit < 0x80 ? static_cast<char>(unit) : '?';
  return out;
}

TEST(TypedPosition, ReadsTheUsualForms) {
  struct Case {
    std::u16string text;
    double latitude;
    double longitude;
  } cases[] = {
      {u"46.0505, 14.5055", 46.0505, 14.5055},
      {u"46.0505 14.5055", 46.0505, 14.5055},
      {u"-33.8568 151.2153", -33.8568, 151.2153},
      {u"+47.5,-122.25", 47.5, -122.25},
      {u"N 46° 03.030 E 014° 30.330", 46.0505, 14.5055},
      {u"N46 03.030 E14 30.330", 46.0505, 14.5055},
      {u"n 46 03.030, e 14 30.330", 46.0505, 14.5055},
      {u"S 33° 51.408' E 151° 12.918'", -33.8568, 151.2153},
      {u"N 47° 36.000 W 122° 30.000", 47.6, -122.5},
      {u"46°03.030'N 14°30.330'E", 46.0505, 14.5055},
      {u"46°03'01.8\"N 14°30'19.8\"E", 46.0505, 14.5055},
      {u"46 3 1.8 14 30 19.8", 46.0505, 14.5055},
      {u"46 03.030 14 30.330", 46.0505, 14.5055},
      {u"E 14° 30.330 N 46° 03.030", 46.0505, 14.5055},
      {u"N 90 E 180", 90, 180},
      {u"S 90° 00.000 W 180° 00.000", -90, -180},
      {u"0 0", 0, 0},
  };
  for (const Case& c : cases) {
    const std::optional<TypedPosition> position = parseTypedPosition(c.text);
    // ASSERT ends the test here, because the lines below dereference the optional.
    ASSERT_TRUE(position) << narrow(c.text);
    // Dividing by 60 and 3600 leaves rounding errors, so a millionth of a degree is tolerated,
    // about 11 centimetres of latitude.
    EXPECT_NEAR(position->latitude, c.latitude, 1e-6) << narrow(c.text);
    EXPECT_NEAR(position->longitude, c.longitude, 1e-6) << narrow(c.text);
  }
}

// Each text breaks a rule of its own or breaks it in another place: an odd count of numbers, a
// value past its limit, 60 minutes or seconds, two letters of one kind, a sign beside a letter or
// on the minutes.
TEST(TypedPosition, RefusesWhatIsNoPosition) {
  const std::u16string refused[] = {
      u"",
      u"   ",
      u"46.0505",
      u"46.0505, 14.5055, 3",
      u"91 0",
      u"0 180.5",
      u"N 46 60.000 E 14 0",
      u"N 46 10 60 E 14 0 0",
      u"N 46.5 03.000 E 14 0",  // a fraction before the minutes
      u"N 46 E 14 W 3",
      u"N 46 N 14",
      u"E 14 W 3",
      u"N -46 E 14",
      u"46 -3 14 30",
      u"Ljubljana",
      u"46.05.05 14.5",
      u"46.0505x 14.5055",
      u"N E",
  };
  for (const std::u16string& text : refused) EXPECT_FALSE(parseTypedPosition(text)) << narrow(text);
}

}  // namespace

// "S 90 W 180.5" shows that the latitude passes at exactly its limit before the longitude is
// refused. "Ljubljana" is refused at its first character, so the sentence names the L.
TEST(TypedPosition, NamesTheProblemOfWhatItRefuses) {
  const struct {
    std::u16string text;
    std::u16string problem;
  } cases[] = {
      {u"", u"Type a position, e.g. N 46° 03.030 E 014° 30.330 or 46.0505, 14.5055."},
      {u"46.0505", u"A position is a latitude and a longitude, e.g. N 46° 03.030 E 014° 30.330 or 46.0505, 14.5055."},
      {u"91 0", u"The latitude is beyond 90° (N or S)."},
      {u"S 90 W 180.5", u"The longitude is beyond 180° (E or W)."},
      {u"N 46 60.000 E 14 0", u"Minutes and seconds must be less than 60."},
      {u"N 46.5 03.000 E 14 0", u"Only the last number of the latitude may have decimals."},
      {u"N 46 N 14", u"A position has one of N or S for the latitude and one of E or W for the longitude."},
      {u"N -46 E 14", u"A letter and a sign both give the direction: type one of them."},
      {u"46 -3 14 30", u"Only the degrees may have a sign."},
      {u"46.05.05 14.5", u"A number has two decimal points."},
      {u"Ljubljana",
       u"\u201CL\u201D is not part of a position: type degrees, minutes and seconds with the letters N, S, E or W, "
       u"e.g. N 46° 03.030 E 014° 30.330 or 46.0505, 14.5055."},
  };
  for (const auto& c : cases) {
    const TypedPositionReading reading = readTypedPosition(c.text);
    EXPECT_FALSE(reading.position) << narrow(c.text);
    EXPECT_EQ(narrow(reading.problem), narrow(c.problem)) << narrow(c.text);
  }
  // An accepted text must leave the problem empty.
  EXPECT_EQ(readTypedPosition(u"N 46° 03.030 E 014° 30.330").problem, u"");
}
