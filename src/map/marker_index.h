// The shown caches as points for the map: a grid index over their world
// positions, so a frame visits only the points in view, and the grouping of
// points whose markers would overlap at a zoom into one cluster with its
// count. Points are identified by their position in the vector given to
// build(); the index holds 4 bytes per point beside the points themselves.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "map/web_mercator.h"

namespace map {

class MarkerIndex {
 public:
  // Replaces the points (world coordinates; x is wrapped into 0..1).
  void build(std::vector<WorldPoint> points);
  const std::vector<WorldPoint>& points() const { return points_; }
  size_t size() const { return points_.size(); }

  // Calls visit(index) for every point inside the box [x0, x1) x [y0, y1)
  // of world coordinates; x0 may be below 0 and x1 above 1 (the box wraps
  // round the antimeridian; a box wider than the world visits each point once).
  template <class Visit>
  void forEachIn(double x0, double y0, double x1, double y1, Visit&& visit) const;

  // The point nearest the pixel within radius pixels on the viewport, or -1.
  int nearest(const Viewport& viewport, double pixelX, double pixelY, double radius) const;

  // Bytes held beyond sizeof(*this).
  size_t memoryBytes() const;

 private:
  static constexpr int kCellBits = 8;
  static constexpr int kCells = 1 << kCellBits;  // per axis
  static int cellOf(double v);
  template <class Visit>
  void visitColumns(int cx0, int cx1, int cy0, int cy1, double x0, double y0, double x1, double y1,
                    double shift, Visit& visit) const;

  std::vector<WorldPoint> points_;
  // Points sorted by cell; cellStart_[c] .. cellStart_[c + 1] are cell c's.
  std::vector<uint32_t> order_;
  std::vector<uint32_t> cellStart_;
};

// One thing to draw: a single point (count 1, point its index) or a cluster
// of `count` points around their mean position (point: one of them).
struct MapItem {
  double pixelX = 0;
  double pixelY = 0;
  uint32_t count = 0;
  uint32_t point = 0;
};

// Groups the points in view (with a margin of cellPixels round the viewport,
// so markers at the edge are drawn) by square cells of cellPixels fixed to
// the world, so that the grouping stays put while the map pans. A cell with
// one point gives that point; a cell with more gives a cluster at their mean.
// Then items closer than cellPixels across a cell's edge are merged.
std::vector<MapItem> clusterItems(const MarkerIndex& index, const Viewport& viewport, int cellPixels);
// Merges items closer than `distance` pixels (one pass, in their order) into
// one at their weighted mean.
void mergeCloseItems(std::vector<MapItem>& items, double distance);

template <class Visit>
void MarkerIndex::visitColumns(int cx0, int cx1, int cy0, int cy1, double x0, double y0, double x1, double y1,
                               double shift, Visit& visit) const {
  for (int cy = cy0; cy <= cy1; ++cy) {
    for (int cx = cx0; cx <= cx1; ++cx) {
      const size_t cell = static_cast<size_t>(cy) * kCells + static_cast<size_t>(cx);
      for (uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
        const uint32_t index = order_[i];
        const WorldPoint& p = points_[index];
        const double x = p.x + shift;
        if (x >= x0 && x < x1 && p.y >= y0 && p.y < y1) visit(index);
      }
    }
  }
}

template <class Visit>
void MarkerIndex::forEachIn(double x0, double y0, double x1, double y1, Visit&& visit) const {
  if (points_.empty() || !(x1 > x0) || !(y1 > y0)) return;
  const int cy0 = cellOf(y0);
  const int cy1 = cellOf(y1);
  if (x1 - x0 >= 1) {
    visitColumns(0, kCells - 1, cy0, cy1, -1e300, y0, 1e300, y1, 0.0, visit);
    return;
  }
  // The box in up to two pieces, each within one copy of the world.
  const double shift = std::floor(x0);
  const double a = x0 - shift;  // 0 <= a < 1
  const double b = x1 - shift;  // a < b < 2
  visitColumns(cellOf(a), cellOf(std::min(b, 1.0)), cy0, cy1, a, y0, b, y1, 0.0, visit);
  if (b > 1) visitColumns(0, cellOf(b - 1), cy0, cy1, a, y0, b, y1, 1.0, visit);
}

}  // namespace map
