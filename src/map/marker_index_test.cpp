/*
 * Compares the index with plain loops over the same points. Box queries and nearest must agree
 * with a full scan, clusters must account for the points in view without crowding each other, and
 * grouping must survive a pan. Every test draws its points from randomPoints with a fixed seed, so
 * the data mixes scattered points, a dense town and the antimeridian.
 */
#include "map/marker_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>

namespace {

// Returns 304 points more than asked for: 300 in the town and four at the edges.
std::vector<map::WorldPoint> randomPoints(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> lat(-85, 85);
  std::uniform_real_distribution<double> lon(-180, 180);
  std::vector<map::WorldPoint> points;
  for (size_t i = 0; i < count; ++i) points.push_back(map::toWorld(lat(random), lon(random)));
  // A dense town and the antimeridian's edges, where grouping and wrapping
  // go wrong first.
  for (int i = 0; i < 300; ++i) points.push_back(map::toWorld(46.05 + i * 1e-5, 14.5 + (i % 17) * 1e-5));
  points.push_back(map::toWorld(0, 180));
  points.push_back(map::toWorld(0, -180));
  points.push_back(map::toWorld(85.0511, 179.9999));
  points.push_back(map::toWorld(-85.0511, -179.9999));
  return points;
}

// x in [x0, x1) taken round the world, the plain way.
bool insideWrapped(double x, double x0, double x1) {
  // A box at least as wide as the world holds every x, whatever its start.
  if (x1 - x0 >= 1) return true;
  // For the box from -0.01 to 0.01, an x of 0.995 is found through its copy at -0.005.
  for (const double copy : {x - 1, x, x + 1})
    if (copy >= x0 && copy < x1) return true;
  return false;
}

TEST(MarkerIndexTest, BoxQueriesVisitExactlyThePointsABruteForceFinds) {
  const std::vector<map::WorldPoint> points = randomPoints(5000, 7);
  map::MarkerIndex index;
  index.build(points);
  std::mt19937 random(11);
  // Starts below 0 and ends up to 1.6 make some boxes cross the antimeridian and some reach past
  // the world's top or bottom.
  std::uniform_real_distribution<double> start(-0.3, 1.0);
  std::uniform_real_distribution<double> size(0.0, 0.6);
  std::vector<std::array<double, 4>> boxes = {{-0.01, 0.4, 0.01, 0.6},  // across the antimeridian
                                              {0.99, 0.4, 1.02, 0.6},
                                              {-2, -1, 3, 2},           // wider than the world
                                              {0.5, 0.5, 0.5, 0.6}};    // empty
  for (int i = 0; i < 200; ++i) {
    const double x0 = start(random);
    const double y0 = start(random);
    boxes.push_back({x0, y0, x0 + size(random), y0 + size(random)});
  }
  for (const auto& [x0, y0, x1, y1] : boxes) {
    // A multiset, because a plain set would hide a point visited twice, the likely slip when a
    // wrapped box is split in two.
    std::multiset<uint32_t> want;
    for (uint32_t i = 0; i < points.size(); ++i) {
      // build folds an x of 1 to 0 in its own copy, so the scan must do the same to the original
      // points.
      const double x = points[i].x >= 1 ? 0 : points[i].x;
      if (insideWrapped(x, x0, x1) && points[i].y >= y0 && points[i].y < y1) want.insert(i);
    }
    std::multiset<uint32_t> got;
    index.forEachIn(x0, y0, x1, y1, [&](uint32_t i) { got.insert(i); });
    ASSERT_EQ(got, want) << x0 << " " << y0 << " " << x1 << " " << y1;
  }
}

TEST(MarkerIndexTest, NearestIsTheClosestPointWithinTheRadius) {
  const std::vector<map::WorldPoint> points = randomPoints(3000, 3);
  map::MarkerIndex index;
  index.build(points);
  map::Viewport view;
  view.width = 900;
  view.height = 700;
  std::mt19937 random(5);
  std::uniform_real_distribution<double> pixel(0, 900);
  for (const int zoom : {2, 8, 16}) {
    view.zoom = zoom;
    // Zoom 16 looks at the dense town, where many points compete; the other zooms sit beside the
    // antimeridian.
    view.centre = zoom == 16 ? map::toWorld(46.0508, 14.5001) : map::WorldPoint{0.999, 0.5};
    for (int i = 0; i < 100; ++i) {
      const double px = pixel(random);
      // Scales the range of 0 to 900 down to 0 to 630, inside the height of 700.
      const double py = pixel(random) * 0.7;
      double best = 12 * 12;
      bool found = false;
      for (const map::WorldPoint& p : points) {
        const double dx = view.pixelX(p.x) - px;
        const double dy = view.pixelY(p.y) - py;
        if (dx * dx + dy * dy <= best) {
          best = dx * dx + dy * dy;
          found = true;
        }
      }
      const int got = index.nearest(view, px, py, 12);
      ASSERT_EQ(got >= 0, found);
      if (found) {
        const double dx = view.pixelX(points[got].x) - px;
        const double dy = view.pixelY(points[got].y) - py;
        // Compares distances, not indexes, since two points equally far away are both right
        // answers.
        EXPECT_DOUBLE_EQ(dx * dx + dy * dy, best);
      }
    }
  }
}

TEST(MarkerIndexTest, ClustersAccountForEveryPointInViewOnceAndNeverOverlap) {
  const std::vector<map::WorldPoint> points = randomPoints(20000, 9);
  map::MarkerIndex index;
  index.build(points);
  constexpr int kCell = 32;
  struct View {
    int zoom;
    map::WorldPoint centre;
  };
  // The whole world, two views near its left and right edges, and two of the town, one of them
  // close up.
  const View views[] = {{0, {0.5, 0.5}}, {3, {0.02, 0.3}}, {6, {0.999, 0.5}}, {14, map::toWorld(46.0505, 14.5005)},
                        {18, map::toWorld(46.0508, 14.5001)}};
  for (const View& v : views) {
    SCOPED_TRACE(v.zoom);
    map::Viewport view;
    view.width = 1280;
    view.height = 800;
    view.zoom = v.zoom;
    view.centre = v.centre;
    const std::vector<map::MapItem> items = map::clusterItems(index, view, kCell);
    // The plain count: points two cells or more inside the viewport, which
    // no grouping at the edge can take away.
    size_t inView = 0;
    for (const map::WorldPoint& p : points) {
      const double px = view.pixelX(p.x);
      const double py = view.pixelY(p.y);
      inView += px >= 2 * kCell && px < view.width - 2 * kCell && py >= 2 * kCell && py < view.height - 2 * kCell;
    }
    size_t counted = 0;
    for (const map::MapItem& item : items) {
      counted += item.count;
      if (item.count == 1) {
        const map::WorldPoint& p = points[item.point];
        EXPECT_NEAR(item.pixelX, view.pixelX(p.x), 1e-6);
        EXPECT_NEAR(item.pixelY, view.pixelY(p.y), 1e-6);
      }
    }
    // Only half a cell is demanded. Merging measures from the positions before any merge, so two
    // resulting means can end up closer than a full cell.
    for (size_t i = 0; i < items.size(); ++i)
      for (size_t j = i + 1; j < items.size(); ++j)
        ASSERT_GE(std::hypot(items[i].pixelX - items[j].pixelX, items[i].pixelY - items[j].pixelY), kCell / 2.0)
            << "two items nearly on each other";
    // Not an equality: items near the edge also bring in points outside the inner area counted
    // above.
    EXPECT_GE(counted, inView);
    // At zoom 0 the world is 256 pixels wide and fits whole in the view, so here the count must be
    // exact.
    if (v.zoom == 0) {
      EXPECT_EQ(counted, points.size());
    }
  }
}

TEST(MarkerIndexTest, GroupingStaysPutWhileTheMapPans) {
  const std::vector<map::WorldPoint> points = randomPoints(20000, 4);
  map::MarkerIndex index;
  index.build(points);
  map::Viewport view;
  view.width = 1000;
  view.height = 800;
  view.zoom = 5;
  view.centre = {0.3, 0.4};
  const std::vector<map::MapItem> before = map::clusterItems(index, view, 40);
  // Neither 13 nor 7 is a multiple of the 40 pixel cell, so a grid tied to the viewport would
  // regroup the points and fail.
  view.panBy(13, -7);
  const std::vector<map::MapItem> after = map::clusterItems(index, view, 40);
  // The items well inside both views are the same, moved by the pan.
  auto inner = [](const std::vector<map::MapItem>& items, double dx, double dy) {
    std::set<std::tuple<uint32_t, uint32_t, long long, long long>> out;
    for (const map::MapItem& item : items) {
      const double x = item.pixelX + dx;
      const double y = item.pixelY + dy;
      // The inset of 100 pixels leaves out items that only one view has in full. Rounding to
      // thousandths of a pixel keeps floating-point noise from making equal items differ.
      if (x > 100 && x < 900 && y > 100 && y < 700) out.insert({item.point, item.count, std::llround(x * 1000), std::llround(y * 1000)});
    }
    return out;
  };
  EXPECT_EQ(inner(before, -13, 7), inner(after, 0, 0));
  // Two empty sets would be equal too and prove nothing.
  EXPECT_FALSE(inner(after, 0, 0).empty());
}

}  // namespace
