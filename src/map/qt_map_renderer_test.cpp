/*
 * Renders frames into images and checks the pixels, along with the items the renderer keeps for
 * hit tests. Expected positions come from separately written Mercator formulas, so an error in the
 * map code's own projection cannot cancel itself out. The tests set no tile source, so the frames
 * have the plain background with its grid, and drawings can be told apart by colour.
 */
#include "map/qt_map_renderer.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

namespace {

// The slippy map formulas, written out apart from the code.
constexpr double kPi = 3.14159265358979323846;
// Pixels from the west edge of the world: longitude 0 at zoom 0 gives 128, the middle of 256.
double referenceX(double lon, int z) { return (lon + 180.0) / 360.0 * 256.0 * std::pow(2.0, z); }
// Pixels from the north edge, growing southwards; the equator at zoom 0 gives 128.
double referenceY(double lat, int z) {
  const double r = lat * kPi / 180.0;
  return (1.0 - std::log(std::tan(r) + 1.0 / std::cos(r)) / kPi) / 2.0 * 256.0 * std::pow(2.0, z);
}

QImage render(CMapRenderer& renderer, const map::Viewport& view, const MapScene& scene) {
  QImage image(view.width, view.height, QImage::Format_RGB32);
  QPainter painter(&image);
  renderer.render(painter, view, scene);
  return image;
}

// The middle of the pixels that differ from the background and the grid,
// above the scale bar's corner.
QPointF middleOfDrawing(const QImage& image) {
  // The limits start inverted, so the first differing pixel sets all four, and right stays -1 when
  // there is none.
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  const QRgb background = CMapRenderer::backgroundColour().rgb();
  // The scale bar's backing starts 30 rows above the bottom, so leaving out 40 rows keeps it from
  // being measured.
  for (int y = 0; y < image.height() - 40; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      // The grid's lines are a grey of the background's hue; markers are drawn in white and black.
      if (p == background || std::abs(qRed(p) - 0xc9) + std::abs(qGreen(p) - 0xc4) + std::abs(qBlue(p) - 0xb5) < 8)
        continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // Far outside any image, so a marker that was not drawn fails the comparison.
  if (right < 0) return {-1000, -1000};
  // The 1 accounts for the width of the last pixel: a marker covering columns 240 to 259 has its
  // middle at 250.
  return {(left + right + 1) / 2.0, (top + bottom + 1) / 2.0};
}

TEST(MapRendererTest, MarkersLandWhereTheMercatorFormulaPutsThem) {
  struct Case {
    double centreLat, centreLon;
    double lat, lon;
    int zoom;
  };
  // Besides plain cases, these cover both directions across the antimeridian, both edges of the
  // Mercator world and a high zoom.
  const Case cases[] = {
      {46.05, 14.50, 46.06, 14.515, 14},       {46.05, 14.50, 45.9, 14.1, 9},
      {0, 0, 10, -20, 3},                     {-16.8, 179.99, -16.81, -179.98, 12},  // east across the antimeridian
      {-16.8, -179.99, -16.79, 179.97, 12},   {84.95, 30, 85.0, 30.5, 6},            // towards the north edge
      {-84.95, -60, -85.0, -60.3, 8},         {51.4779, -0.0015, 51.4781, -0.0005, 18},
  };
  CMapRenderer renderer;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lat << "," << c.lon << " z" << c.zoom);
    map::MarkerIndex index;
    index.build({map::toWorld(c.lat, c.lon)});
    MapScene scene;
    scene.markers = &index;
    map::Viewport view;
    view.width = 500;
    view.height = 400;
    view.zoom = c.zoom;
    view.centre = map::toWorld(c.centreLat, c.centreLon);
    const double world = 256.0 * std::pow(2.0, c.zoom);
    double dx = referenceX(c.lon, c.zoom) - referenceX(c.centreLon, c.zoom);
    // Takes the shorter way round the world. From 179.99 to -179.98 the raw difference is almost a
    // whole world to the west; adding one world leaves 0.03 degrees east, about 87 pixels at zoom
    // 12.
    dx -= world * std::round(dx / world);
    const QPointF want(250 + dx, 200 + referenceY(c.lat, c.zoom) - referenceY(c.centreLat, c.zoom));
    // Guards the table itself: the marker has to lie fully in view, and with y below 350 its
    // 10-pixel radius ends above row 360, where the scan stops.
    ASSERT_TRUE(want.x() > 20 && want.x() < 480 && want.y() > 20 && want.y() < 350) << want.x() << "," << want.y();
    const QPointF got = middleOfDrawing(render(renderer, view, scene));
    // One pixel of tolerance, as the renderer rounds markers to whole pixels.
    EXPECT_NEAR(got.x(), want.x(), 1.0);
    EXPECT_NEAR(got.y(), want.y(), 1.0);
  }
}

TEST(MapRendererTest, TheDistanceRingAndTheReceiversErrorCircleHaveTheirGroundRadius) {
  // Metres per pixel at the equator of zoom 0: the earth's circumference over 256.
  const double equatorMetresPerPixel = 2 * kPi * 6378137.0 / 256;
  const int zoom = 15;
  const MapPosition centre{46.0, 14.0};
  // About 70 pixels east of the centre. With a radius of about 60, the error circle stays inside
  // the ring of about 181, so their colours do not mix.
  const MapPosition receiver{46.0, 14.003};
  MapScene scene;
  scene.centre = centre;
  scene.ringMetres = 600;
  scene.receiver = receiver;
  scene.receiverErrorMetres = 200;
  map::Viewport view;
  view.width = 600;
  view.height = 500;
  view.zoom = zoom;
  view.centre = map::toWorld(centre.latitude, centre.longitude);
  CMapRenderer renderer;
  const QImage image = render(renderer, view, scene);

  auto radiusOf = [&](double metres, double latitude) {
    return metres / (equatorMetresPerPixel * std::cos(latitude * kPi / 180) / std::pow(2.0, zoom));
  };
  const double ring = radiusOf(600, centre.latitude);
  int ringPixels = 0;
  for (int y = 0; y < image.height() - 40; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      // The tolerance lets in softened edge pixels of the ring but no background, grid or green.
      if (std::abs(qRed(p) - 0xb0) + std::abs(qGreen(p) - 0x20) + std::abs(qBlue(p) - 0x60) > 60) continue;
      ++ringPixels;
      // The half pixel measures from pixel centres; 2.5 leaves room for the pen's width and its
      // antialiased edge.
      EXPECT_NEAR(std::hypot(x + 0.5 - 300, y + 0.5 - 250), ring, 2.5) << x << "," << y;
    }
  }
  // Without a minimum count, a frame with no ring at all would pass the loop above.
  EXPECT_GT(ringPixels, 2 * kPi * ring * 0.3) << "a dashed circle all round";

  // The error circle is tinted green inside and ends at its radius.
  const double error = radiusOf(200, receiver.latitude);
  const QPointF at(300 + referenceX(receiver.longitude, zoom) - referenceX(centre.longitude, zoom),
                   250 + referenceY(receiver.latitude, zoom) - referenceY(centre.latitude, zoom));
  // The background has slightly more red than green, by 4. The translucent fill turns that into
  // about 19 more green, so a threshold of 10 separates them.
  auto tinted = [&](double dx, double dy) {
    const QRgb p = image.pixel(static_cast<int>(at.x() + dx), static_cast<int>(at.y() + dy));
    return qGreen(p) - qRed(p) > 10;
  };
  // Even the nearer sample, about 30 pixels out, is clear of the receiver's own dot of radius 6.
  for (double f : {0.5, 0.85}) {
    EXPECT_TRUE(tinted(f * error, 0)) << f;
    EXPECT_TRUE(tinted(0, -f * error)) << f;
  }
  for (double f : {1.15, 1.4}) {
    EXPECT_FALSE(tinted(f * error, 0)) << f;
    EXPECT_FALSE(tinted(0, -f * error)) << f;
  }
}

TEST(MapRendererTest, OverlappingMarkersBecomeOneClusterUntilZoomedApart) {
  // Two caches 150 m apart.
  map::MarkerIndex index;
  index.build({map::toWorld(46.0500, 14.5000), map::toWorld(46.0510, 14.5015)});
  MapScene scene;
  scene.markers = &index;
  CMapRenderer renderer;
  map::Viewport view;
  view.width = 400;
  view.height = 300;
  view.centre = map::toWorld(46.0505, 14.50075);
  // The points are about 24 pixels apart at zoom 14, under the cluster distance of 28, and about
  // 194 at zoom 17. Zoom 17 has to stay last, because the checks after the loop use the items of
  // the last frame.
  for (const auto& [zoom, items] : {std::pair{12, 1}, {14, 1}, {17, 2}}) {
    view.zoom = zoom;
    render(renderer, view, scene);
    EXPECT_EQ(renderer.items().size(), static_cast<size_t>(items)) << zoom;
    if (items == 1) {
      EXPECT_EQ(renderer.items()[0].count, 2u);
      EXPECT_NE(renderer.itemAt(200, 150), nullptr);
    }
  }
  // At zoom 17 each marker is hit where it is drawn.
  for (const map::MapItem& item : renderer.items()) {
    // The offset is about 4 pixels long, within a single marker's hit radius of 12.
    const map::MapItem* hit = renderer.itemAt(item.pixelX + 3, item.pixelY - 3);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->point, item.point);
  }
  EXPECT_EQ(renderer.itemAt(5, 5), nullptr);
}

}  // namespace
