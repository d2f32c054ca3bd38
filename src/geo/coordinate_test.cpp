/*
 * Pins down how a Coordinate turns into degrees-and-minutes text and back, which calls leave its
 * unit divisor alone, and what its stream record restores. Most tests build a position with at(),
 * whose divisor stays 0, and compare the formatted text or the DegreesMinutes fields. The stream
 * tests go through roundTrip(), which writes with one CStream, saves it, and reads with a second
 * one, so that nothing but the saved record links the two coordinates.
 */
#include "geo/coordinate.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geo/distance_units.h"
#include "persist/stream.h"
#include "test_support.h"

namespace {

Coordinate at(double latitude, double longitude) {
  Coordinate c;
  c.set(latitude, longitude);
  return c;
}

TEST(CoordinateTest, FormatPutsALineBreakOrABlankBetweenTheHalves) {
  EXPECT_EQ(at(47.6, -122.5).format(true), u"N 47\u00b0 36.000\r\nW 122\u00b0 30.000");
  EXPECT_EQ(at(47.6, -122.5).format(false), u"N 47\u00b0 36.000 W 122\u00b0 30.000");
  EXPECT_EQ(at(-33.8651, 151.2099).format(false), u"S 33\u00b0 51.906 E 151\u00b0 12.594");
  EXPECT_EQ(at(0, 0).format(false), u"N 0\u00b0 0.000 E 0\u00b0 0.000");
}

// The carry has to happen after rounding to three decimals. 52.9999999 has 59.999994 minutes,
// which rounds to 60.000 and so becomes 53° 0.000, while 52.99999 has 59.9994 minutes, rounds to
// 59.999 and keeps its 52 degrees. Southern and western values carry away from zero, because the
// letter holds the sign.
TEST(CoordinateTest, MinutesThatRoundToSixtyCarryIntoTheDegrees) {
  const struct {
    double latitude, longitude;
    const char16_t* text;
  } cases[] = {
      {52.9999999, 13.9999999, u"N 53\u00b0 0.000 E 14\u00b0 0.000"},
      {-52.9999999, -13.9999999, u"S 53\u00b0 0.000 W 14\u00b0 0.000"},
      {89.99999999, 179.9999999, u"N 90\u00b0 0.000 E 180\u00b0 0.000"},
      {-0.9999999, -179.9999999, u"S 1\u00b0 0.000 W 180\u00b0 0.000"},
      {52.99999, 13.99999, u"N 52\u00b0 59.999 E 13\u00b0 59.999"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(at(c.latitude, c.longitude).format(false), c.text) << c.latitude << " " << c.longitude;
  }
  // The minutes a dialog shows stay below 60, so reading them back is accepted.
  const DegreesMinutes dm = at(52.99999999, -7.9999999).toDegreesMinutes();
  EXPECT_EQ(dm.latitudeDegrees, 53);
  EXPECT_EQ(dm.latitudeMinutes, 0.0f);
  EXPECT_EQ(dm.longitudeDegrees, 8);
  EXPECT_EQ(dm.longitudeMinutes, 0.0f);
}

// With whole degrees of 0 an integer cannot hold a minus sign, so the letter alone tells -0.5 from
// 0.5.
TEST(CoordinateTest, SmallNegativeLatitudeIsSouthWithZeroDegrees) {
  const DegreesMinutes dm = at(-0.5, -0.25).toDegreesMinutes();
  EXPECT_EQ(dm.latitudeLetter, u'S');
  EXPECT_EQ(dm.latitudeDegrees, 0);
  EXPECT_FLOAT_EQ(dm.latitudeMinutes, 30.0f);
  EXPECT_EQ(dm.longitudeLetter, u'W');
  EXPECT_EQ(dm.longitudeDegrees, 0);
  EXPECT_FLOAT_EQ(dm.longitudeMinutes, 15.0f);
  EXPECT_EQ(at(-0.5, 0).format(false), u"S 0\u00b0 30.000 E 0\u00b0 0.000");
}

// A half that is NaN, infinite or too large prints as zero with the positive letter, even when the
// value was negative, and the other half keeps its own text. 2147483648.0 is one more than a
// 32-bit int can hold.
TEST(CoordinateTest, ValuesNoPositionHasFormatAsZero) {
  const double kNotPositions[] = {std::nan(""), INFINITY, -INFINITY, 1e308, -1e40, 2147483648.0};
  for (double value : kNotPositions) {
    EXPECT_EQ(at(value, 10.5).format(false), u"N 0\u00b0 0.000 E 10\u00b0 30.000") << value;
    EXPECT_EQ(at(-10.5, value).format(false), u"S 10\u00b0 30.000 E 0\u00b0 0.000") << value;
  }
}

// Only a capital S or W makes the result negative. The sign of the degrees is dropped, so -12 with
// N gives 12.5, and a lower-case s or an unknown letter counts as positive.
TEST(CoordinateTest, FromDegreesMinutesTakesTheSignFromTheLetterOnly) {
  const struct {
    int degrees;
    double minutes;
    const char16_t* letter;
    double expected;
  } cases[] = {
      {-12, 30, u"N", 12.5}, {12, 30, u"S", -12.5}, {-12, 30, u"S", -12.5},
      {12, 30, u"x", 12.5},  {12, 30, u"s", 12.5},  {0, 15, u"S", -0.25},
  };
  for (const auto& c : cases) {
    Coordinate coordinate;
    // Both halves get the same numbers, with S exchanged for W in the longitude, so one expected
    // value serves for both.
    coordinate.fromDegreesMinutes(c.degrees, c.minutes, c.letter, c.degrees, c.minutes,
                                  c.letter == std::u16string(u"S") ? u"W" : c.letter);
    EXPECT_DOUBLE_EQ(coordinate.latitude, c.expected) << c.degrees << " " << c.minutes;
    EXPECT_DOUBLE_EQ(coordinate.longitude, c.expected) << c.degrees << " " << c.minutes;
  }
}

TEST(CoordinateTest, SetKeepsTheDivisorAndClearKeepsItToo) {
  Coordinate c;
  c.setUnitDivisor(kKilometreDivisor);
  c.set(1, 2);
  EXPECT_EQ(c.unitDivisor(), kKilometreDivisor);
  // Starts with divisor 0, which shows that copying a position does not bring the divisor along.
  Coordinate other;
  c.copyPositionTo(other);
  EXPECT_EQ(other.latitude, 1);
  EXPECT_EQ(other.longitude, 2);
  EXPECT_EQ(other.unitDivisor(), 0);
  c.clear();
  EXPECT_EQ(c.latitude, 0);
  EXPECT_EQ(c.longitude, 0);
  EXPECT_EQ(c.unitDivisor(), kKilometreDivisor);
}

Coordinate roundTrip(const Coordinate& written, const std::string& path) {
  CStream out;
  out.SetWriting(true);
  // serialize also reads into its object and is therefore not const, so a copy is written.
  Coordinate copy = written;
  copy.serialize(out);
  EXPECT_TRUE(out.Save(path));
  CStream in;
  EXPECT_EQ(in.Load(path), CStream::LoadResult::Loaded);
  in.SetWriting(false);
  Coordinate read;
  // A position other than the default makes a read that stores nothing show up as 5, 5.
  read.set(5, 5);
  read.serialize(in);
  return read;
}

TEST(CoordinateStreamTest, RoundTripKeepsPositionAndReplacesOldDivisors) {
  TempDir dir;
  const struct {
    double written;
    double read;
  } cases[] = {
      {110.4768, 1000.0}, {69.048, 1609.344},   {60.0, 1852.0},    {1621.3712, 1609.344},
      {1179.9856, 1852.0}, {1000.0, 1000.0},    {1609.344, 1609.344}, {1852.0, 1852.0},
      {2.0, 2.0},
  };
  for (const auto& c : cases) {
    Coordinate written = at(47.60001, -122.5);
    written.setUnitDivisor(c.written);
    const Coordinate read = roundTrip(written, dir.file("centre.dat"));
    EXPECT_EQ(read.latitude, 47.60001);
    EXPECT_EQ(read.longitude, -122.5);
    EXPECT_EQ(read.unitDivisor(), c.read) << c.written;
  }
}

// The preset position and divisor must both be overwritten: with no record to read, the result is
// 0, 0 in statute miles and not the kilometres set before.
TEST(CoordinateStreamTest, AnEmptyStreamGivesTheOriginAndStatuteMiles) {
  CStream in;
  in.SetWriting(false);
  Coordinate read;
  read.set(5, 5);
  read.setUnitDivisor(kKilometreDivisor);
  read.serialize(in);
  EXPECT_EQ(read.latitude, 0);
  EXPECT_EQ(read.longitude, 0);
  EXPECT_EQ(read.unitDivisor(), kStatuteMileDivisor);
}

}  // namespace
