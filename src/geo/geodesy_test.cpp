/*
 * Checks the inverse and direct geodesic calculations and the compass sectors against known
 * values. The inverse runs on lines with known results, then on coincident and nearly antipodal
 * points. The direct calculation is checked against the same worked example and then fed back into
 * the inverse, so an error that one does not share with the other shows up as a difference.
 */
#include "geo/geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geo/distance_units.h"

namespace {

// Minutes and seconds are passed positive and take the sign of the degrees: dms(-37, 57, 3.72030)
// is -(37 + 0.95 + 0.001033), about -37.951033.
double dms(int degrees, int minutes, double seconds) {
  const double magnitude = std::abs(degrees) + minutes / 60.0 + seconds / 3600.0;
  return degrees < 0 ? -magnitude : magnitude;
}

struct KnownLine {
  const char* name;
  double lat1, lon1, lat2, lon2;
  double metres;
  double initialBearing;
  double backBearing;
};

// Flinders Peak to Buninyong is the worked example of Vincenty's paper; the
// equator and meridian lines follow from the WGS 84 axes.
const KnownLine kKnownLines[] = {
    {"FlindersPeakToBuninyong", dms(-37, 57, 3.72030), dms(144, 25, 29.52440), dms(-37, 39, 10.15610),
     dms(143, 55, 35.38390), 54972.271, dms(306, 52, 5.37), dms(127, 10, 25.07)},
    {"OneDegreeEastAlongTheEquator", 0, 0, 0, 1, 111319.491, 90, 270},
    {"EquatorToNorthPole", 0, 0, 90, 0, 10001965.729, 0, 180},
    {"OneDegreeWestAcrossTheDateLine", 0, -179.5, 0, 179.5, 111319.491, 270, 90},
};

TEST(InverseTest, GivesTheKnownDistancesAndBearings) {
  for (const KnownLine& line : kKnownLines) {
    SCOPED_TRACE(line.name);
    const InverseResult r = inverse(line.lat1, line.lon1, line.lat2, line.lon2);
    EXPECT_NEAR(r.metres, line.metres, 0.001);
    // The bearings may differ by a hundredth of an arc second, about 2.8e-6 degrees.
    EXPECT_NEAR(r.initialBearing, line.initialBearing, 0.01 / 3600);
    EXPECT_NEAR(r.backBearing, line.backBearing, 0.01 / 3600);
  }
}

// Coincident points have no direction, so the zero bearings are a convention; a NaN would fail
// these exact comparisons.
TEST(InverseTest, CoincidentPointsAreZeroMetresDueNorth) {
  const InverseResult r = inverse(47.6, -122.5, 47.6, -122.5);
  EXPECT_EQ(r.metres, 0);
  EXPECT_EQ(r.initialBearing, 0);
  EXPECT_EQ(r.backBearing, 0);
}

// Vincenty's iteration may not converge close to the antipode, so the bounds only ask for a
// plausible value: pole to pole is about 20,004 km, half the equator about 20,038 km.
TEST(InverseTest, NearlyAntipodalPointsGiveAFiniteHalfCircumference) {
  const double pairs[][4] = {
      {0, 0, 0, 180},      {0, 0, 0.5, 179.7},  {0, 0, -0.3, 179.8}, {10, 20, -10, -160},
      {45, 0, -45, 179.9}, {0, 0, 0, 179.5},    {90, 0, -90, 0},     {1e-9, 0, -1e-9, 180},
  };
  for (const auto& p : pairs) {
    SCOPED_TRACE(testing::Message() << p[0] << "," << p[1] << " -> " << p[2] << "," << p[3]);
    const InverseResult r = inverse(p[0], p[1], p[2], p[3]);
    ASSERT_TRUE(std::isfinite(r.metres));
    EXPECT_GT(r.metres, 19.9e6);
    EXPECT_LT(r.metres, 20.1e6);
    EXPECT_TRUE(r.initialBearing >= 0 && r.initialBearing < 360);
    EXPECT_TRUE(r.backBearing >= 0 && r.backBearing < 360);
  }
}

TEST(DirectTest, ReachesBuninyongFromFlindersPeak) {
  Coordinate start;
  start.set(dms(-37, 57, 3.72030), dms(144, 25, 29.52440));
  const Coordinate end = direct(start, dms(306, 52, 5.37), 54972.271);
  EXPECT_NEAR(end.latitude, dms(-37, 39, 10.15610), 1e-7);
  EXPECT_NEAR(end.longitude, dms(143, 55, 35.38390), 1e-7);
}

TEST(DirectTest, ZeroDistanceReturnsTheStartPoint) {
  Coordinate start;
  start.set(-33.865, 151.209);
  const Coordinate end = direct(start, 123.0, 0);
  EXPECT_EQ(end.latitude, start.latitude);
  EXPECT_EQ(end.longitude, start.longitude);
}

TEST(DirectTest, InverseOfADirectLineGivesBackDistanceAndBearing) {
  const double cases[][4] = {
      {47.6, -122.5, 45, 1500},  {-33.9, 151.2, 200, 2.5e6}, {0, 0, 90, 1e7},
      {60, 10, 359.5, 350},      {-70, -60, 135, 4e6},       {12, 179.9, 80, 50000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c[0] << "," << c[1] << " bearing " << c[2] << " for " << c[3]);
    Coordinate start;
    start.set(c[0], c[1]);
    const Coordinate end = direct(start, c[2], c[3]);
    // The last case starts at longitude 179.9 and ends near 180.35, so the inverse must also take
    // a longitude past 180.
    const InverseResult r = inverse(start, end);
    EXPECT_NEAR(r.metres, c[3], 1e-6);
    EXPECT_NEAR(r.initialBearing, c[2], 1e-8);
  }
}

TEST(DirectTest, LongitudePastTheDateLineStaysBeyond180) {
  Coordinate start;
  start.set(0, 179.99);
  // One degree on the equator is 111319.49 m, so this adds 0.02 to 179.99; a result wrapped to
  // -179.99 would fail.
  const Coordinate end = direct(start, 90, 2226.4);  // about 0.02 degrees east
  EXPECT_NEAR(end.longitude, 180.01, 1e-4);
}

// A bound opens the next sector: 23.9 is N, 24 is NE. N wraps through zero, from 338 up to 24, and
// NW is narrower than the others, 38 degrees against 46.
TEST(CompassPointTest, SectorBoundsBelongToTheSectorTheyOpen) {
  const struct {
    double bearing;
    const char16_t* text;
  } cases[] = {
      {0, u"N"},        {23.9, u"N"},    {24, u"NE"},  {69.9, u"NE"}, {70, u"E"},   {115.9, u"E"},
      {116, u"SE"},     {161.9, u"SE"},  {162, u"S"},  {207.9, u"S"}, {208, u"SW"}, {253.9, u"SW"},
      {254, u"W"},      {299.9, u"W"},   {300, u"NW"}, {337.9, u"NW"}, {338, u"N"}, {360, u"N"},
      {360.1, u"?"},    {-0.1, u"?"},    {NAN, u"?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compassPointText(c.bearing), c.text) << c.bearing;
  }
}

}  // namespace
