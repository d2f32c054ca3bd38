/*
 * Checks the projection, viewport and scale bar arithmetic against figures worked out apart from
 * it. The first test compares world pixels, tiles and the inverse functions with the two reference
 * formulas below; later ones set up a Viewport, by hand or through fitting(), and look at where
 * points and tiles land on it. Each test makes its own data, so their order does not matter.
 */
#include "map/web_mercator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The slippy map formulas as tile servers publish them, written out here
// apart from the code: x = (lon + 180) / 360 * 2^z tiles and
// y = (1 - ln(tan(lat) + sec(lat)) / pi) / 2 * 2^z tiles.
constexpr double kPi = 3.14159265358979323846;
double referencePixelX(double lon, int z) { return (lon + 180.0) / 360.0 * 256.0 * std::pow(2.0, z); }
// lat must stay short of the poles, where tan and 1 / cos have no finite value. Latitude 0 gives
// log(1) = 0 and so the middle of the world, pixel 128 at zoom 0.
double referencePixelY(double lat, int z) {
  const double r = lat * kPi / 180.0;
  return (1.0 - std::log(std::tan(r) + 1.0 / std::cos(r)) / kPi) / 2.0 * 256.0 * std::pow(2.0, z);
}

TEST(WebMercatorTest, WorldPixelsMatchThePublishedFormulaAtEveryZoom) {
  struct Case {
    double lat;
    double lon;
  };
  // These positions stay inside +-85.0511 and short of +-180, so neither the hold on latitude nor
  // the wrap of longitude alters them and the inverse functions can give the input back.
  const Case cases[] = {{0, 0},         {46.0505, 14.5055}, {-33.8688, 151.2093}, {64.1466, -21.9426},
                        {85.0, 179.99}, {-85.0, -179.99},   {51.4779, -0.0015},   {-0.0001, 0.0001}};
  for (const Case& c : cases) {
    for (const int z : {0, 1, 5, 12, 18, 20}) {
      SCOPED_TRACE(testing::Message() << c.lat << "," << c.lon << " z" << z);
      const map::WorldPoint p = map::toWorld(c.lat, c.lon);
      const double world = map::worldPixels(z);
      // The tolerance grows with the world, as the rounding of a double does: a millionth of a
      // pixel up to a million pixels, about 0.00027 at zoom 20, where the world is 268435456 wide.
      EXPECT_NEAR(p.x * world, referencePixelX(c.lon, z), 1e-6 * std::max(1.0, world / 1e6));
      EXPECT_NEAR(p.y * world, referencePixelY(c.lat, z), 1e-6 * std::max(1.0, world / 1e6));
      EXPECT_NEAR(map::latitudeOf(p.y), c.lat, 1e-9);
      EXPECT_NEAR(map::longitudeOf(p.x), c.lon, 1e-9);
      const map::TileId tile = map::tileAt(c.lat, c.lon, z);
      EXPECT_EQ(tile.x, static_cast<int>(std::floor(referencePixelX(c.lon, z) / 256)));
      EXPECT_EQ(tile.y, static_cast<int>(std::floor(referencePixelY(c.lat, z) / 256)));
    }
  }
}

TEST(WebMercatorTest, LatitudesBeyondTheSquareWorldAreHeldAtItsEdge) {
    EXPECT_NEAR(map::worldY(90), 0, 1e-12);
  EXPECT_NEAR(map::worldY(-90), 1, 1e-12);
  EXPECT_EQ(map::tileAt(90, 0, 3).y, 0);
  // Plain flooring of y = 1 would give row 8, but the last row at zoom 3 is 7.
  EXPECT_EQ(map::tileAt(-90, 0, 3).y, 7);
  // Longitude 180 is the antimeridian, the same as -180.
  EXPECT_EQ(map::tileAt(0, 180, 3).x, 0);
  EXPECT_EQ(map::tileAt(0, 179.999, 3).x, 7);
}

TEST(WebMercatorTest, ViewportCrossesTheAntimeridianSeamlessly) {
  map::Viewport view;
  view.zoom = 10;
  view.width = 800;
  view.height = 600;
  // The centre has x near 0.99986 and longitude -179.95 has x near 0.00014, so a plain difference
  // would put that point almost a whole world to the left.
  view.centre = map::toWorld(-16.8, 179.95);
  // A point just east of the antimeridian is drawn to the right of the
  // centre, a point just west of it to the left.
  const double world = map::worldPixels(10);
  const double east = view.pixelX(map::worldX(-179.95));
  const double west = view.pixelX(map::worldX(179.90));
  // At zoom 10 a tenth of a degree is about 72.8 pixels: 472.8 is expected here and, half as far
  // the other way, 363.6 for the western point.
  EXPECT_NEAR(east, 400 + (0.1 / 360.0) * world, 1e-6);
  EXPECT_NEAR(west, 400 - (0.05 / 360.0) * world, 1e-6);
  const map::WorldPoint back = view.worldAt(east, 300);
  EXPECT_NEAR(map::longitudeOf(back.x), -179.95, 1e-9);
}

TEST(WebMercatorTest, TilesCoveringAViewportWrapInXAndStopAtThePoles) {
  map::Viewport view;
  view.zoom = 2;
  view.width = 300;
  view.height = 600;
  view.centre = {0.0, 0.1};  // on the antimeridian, near the top of the world
  // Left edge at world pixel -150, top at 102.4 - 300 = -197.6.
  const std::vector<map::TileSlot> slots = map::tilesCovering(view);
  std::vector<std::tuple<int, int, int, int>> got;
  for (const map::TileSlot& s : slots) got.emplace_back(s.tile.x, s.tile.y, s.left, s.top);
  // Column -1 starts at -256, which is -256 + 150 = -106 on the viewport, and wraps to 3. Row 0
  // starts at 197.6, rounded to 198; row 2 would start at 709.6, below the 600 pixels. The
  // comparison also fixes the order, row by row.
  const std::vector<std::tuple<int, int, int, int>> want = {
      {3, 0, -106, 198}, {0, 0, 150, 198}, {3, 1, -106, 454}, {0, 1, 150, 454}};
  EXPECT_EQ(got, want);
  for (const map::TileSlot& s : slots) EXPECT_EQ(s.tile.z, 2);
}

TEST(WebMercatorTest, EveryPixelOfTheViewportIsCoveredByExactlyOneTile) {
  map::Viewport view;
  view.zoom = 7;
  view.width = 1001;
  view.height = 777;
  view.centre = map::toWorld(46.05, 14.5);
  const std::vector<map::TileSlot> slots = map::tilesCovering(view);
  for (const auto& [px, py] : {std::pair{0, 0}, {1000, 776}, {500, 388}, {1000, 0}, {0, 776}}) {
    int covering = 0;
    // The bounds are half-open, so a pixel on a shared edge belongs to one tile; a gap would count
    // 0 and an overlap 2.
    for (const map::TileSlot& s : slots)
      covering += px >= s.left && px < s.left + 256 && py >= s.top && py < s.top + 256;
    EXPECT_EQ(covering, 1) << px << "," << py;
  }
}

TEST(WebMercatorTest, ZoomingKeepsThePointUnderTheCursorInPlace) {
  map::Viewport view;
  view.zoom = 9;
  view.width = 640;
  view.height = 480;
  view.centre = map::toWorld(46.05, 14.5);
  const map::WorldPoint before = view.worldAt(100, 400);
  view.zoomAround(2, 100, 400);
  EXPECT_EQ(view.zoom, 11);
  const map::WorldPoint after = view.worldAt(100, 400);
  EXPECT_NEAR(after.x, before.x, 1e-12);
  EXPECT_NEAR(after.y, before.y, 1e-12);
  // 11 - 30 is far below the range, so the zoom stops at its lower limit.
  view.zoomAround(-30, 0, 0);
  EXPECT_EQ(view.zoom, map::kMinZoom);
}

TEST(WebMercatorTest, MetresPerPixelFollowTheEquatorAndTheLatitude) {
  // 40075016.686 m / 256 pixels at zoom 0, halved at each zoom.
  EXPECT_NEAR(map::metresPerPixel(0, 0), 156543.03392804097, 1e-6);
  EXPECT_NEAR(map::metresPerPixel(0, 18), 0.5971642834779395, 1e-12);
  EXPECT_NEAR(map::metresPerPixel(60, 10), 156543.03392804097 / 1024 / 2, 1e-6);
}

TEST(WebMercatorTest, FittingTakesTheShortWayRoundTheWorld) {
  // Two caches either side of the antimeridian, 0.2 degrees apart.
  const map::Viewport across =
      map::fitting({map::toWorld(-17, 179.9), map::toWorld(-17.1, -179.9)}, 800, 600, 20, 18);
  // A centre on the antimeridian may come out near 0 or near 1; the remainder brings both close to
  // 0.
  EXPECT_NEAR(std::remainder(across.centre.x, 1.0), 0.0, 1e-9);
  const double span = 0.2 / 360 * map::worldPixels(across.zoom);
  // 760 is the width of 800 less the margin of 20 on both sides.
  EXPECT_LE(span, 760);
  EXPECT_GT(span * 2, 760);  // one zoom more would not fit
  const map::Viewport one = map::fitting({map::toWorld(46, 14)}, 800, 600, 20, 16);
  EXPECT_EQ(one.zoom, 16);
  EXPECT_EQ(map::fitting({}, 800, 600, 20, 16).zoom, 0);
}

TEST(WebMercatorTest, ScaleBarTakesTheLongestRoundLengthThatFits) {
  struct Case {
    double metresPerPixel;
    double unit;
    int pixels;
    const char* label;
  };
  // For example, 3 m per pixel makes 100 pixels 300 m long; the longest round length within that
  // is 200 m, and 200 / 3 rounds to 67 pixels.
  const Case cases[] = {
      {1.0, 1000, 100, "100 m"},    {3.0, 1000, 67, "200 m"},    {12.0, 1000, 83, "1 km"},
      {70.0, 1000, 71, "5 km"},     {1.0, 1609.344, 61, "200 ft"}, {20.0, 1609.344, 80, "1 mi"},
      {40.0, 1852, 93, "2 nm"},     {1.0, 1852, 93, "0.05 nm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const map::ScaleBar bar = map::scaleBar(c.metresPerPixel, 100, c.unit);
    EXPECT_EQ(bar.label, c.label);
    EXPECT_EQ(bar.pixels, c.pixels);
  }
}

}  // namespace
