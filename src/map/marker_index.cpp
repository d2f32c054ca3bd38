/*
 * Sorts points into a grid of 256 by 256 cells over the world and answers map queries from it.
 * After build, order_ lists point indexes cell by cell and cellStart_ says where each cell's run
 * begins, which is what forEachIn walks for nearest and clusterItems. Clustering sums the visited
 * points into screen-sized cells, hands the means to mergeCloseItems, and trims what lies too far
 * outside the view. Queries only read the index, while build replaces all three vectors together.
 */
#include "map/marker_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace map {

// The clamp lets query boxes reach past the world: 0.5 gives cell 128, 1.0 would give 256 and
// becomes 255, and -0.1 becomes 0.
int MarkerIndex::cellOf(double v) {
  return std::clamp(static_cast<int>(std::floor(v * kCells)), 0, kCells - 1);
}

void MarkerIndex::build(std::vector<WorldPoint> points) {
  points_ = std::move(points);
  for (WorldPoint& p : points_) {
    p.x -= std::floor(p.x);
    // A tiny negative x, such as -1e-20, rounds to exactly 1 when its floor of -1 is subtracted.
    // Folding that to 0 keeps x below 1, as the query's wrapping expects.
    if (p.x >= 1) p.x = 0;
  }
  // A counting sort by cell.
  cellStart_.assign(static_cast<size_t>(kCells) * kCells + 1, 0);
  std::vector<uint32_t> cellOfPoint(points_.size());
  for (size_t i = 0; i < points_.size(); ++i) {
    const uint32_t cell = static_cast<uint32_t>(cellOf(points_[i].y) * kCells + cellOf(points_[i].x));
    cellOfPoint[i] = cell;
    // Counting one slot ahead makes the running sum below give starts instead of ends: counts of
    // 2, 0 and 3 become 0, 2, 2, 5, so cell 2 owns places 2 to 4.
    ++cellStart_[cell + 1];
  }
  for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  order_.resize(points_.size());
  // A separate copy of the starts moves forward as cells fill, because cellStart_ itself must stay
  // intact for queries. Points go in by rising index, so they stay in that order within a cell.
  std::vector<uint32_t> next(cellStart_.begin(), cellStart_.end() - 1);
  for (size_t i = 0; i < points_.size(); ++i) order_[next[cellOfPoint[i]]++] = static_cast<uint32_t>(i);
  points_.shrink_to_fit();
}

// Turns the pixel radius into world units to choose a box, then measures in pixels, since the
// box's corners lie farther away than the radius. On a tie the point visited last wins.
int MarkerIndex::nearest(const Viewport& viewport, double px, double py, double radius) const {
  const double world = worldPixels(viewport.zoom);
  const WorldPoint at = viewport.worldAt(px, py);
  const double r = radius / world;
  int best = -1;
  double bestDistance = radius * radius;
  forEachIn(at.x - r, at.y - r, at.x + r, at.y + r, [&](uint32_t index) {
    const double dx = viewport.pixelX(points_[index].x) - px;
    const double dy = viewport.pixelY(points_[index].y) - py;
    const double d = dx * dx + dy * dy;
    if (d <= bestDistance) {
      bestDistance = d;
      best = static_cast<int>(index);
    }
  });
  return best;
}

size_t MarkerIndex::memoryBytes() const {
  return points_.capacity() * sizeof(WorldPoint) + order_.capacity() * sizeof(uint32_t) +
         cellStart_.capacity() * sizeof(uint32_t);
}

std::vector<MapItem> clusterItems(const MarkerIndex& index, const Viewport& viewport, int cellPixels) {
  std::vector<MapItem> items;
  if (index.size() == 0 || viewport.width <= 0 || viewport.height <= 0) return items;
  // Keeps the divisions below away from zero and the merge distance positive.
  cellPixels = std::max(1, cellPixels);
  const double world = worldPixels(viewport.zoom);
  // World pixel of the viewport's left and top edges.
  const double originX = viewport.centre.x * world - viewport.width / 2.0;
  const double originY = viewport.centre.y * world - viewport.height / 2.0;
  // Gathered with a wider margin than is drawn, so that merges across cell
  // edges near the viewport's edge come out as they will once panned there.
  const double margin = 4.0 * cellPixels;
  // Cells are counted from the world's origin, not the view's edge, so panning does not move their
  // borders. Subtracting the first cell only makes small array indexes. With originX 1000, width
  // 1000 and cells of 40, the margin is 160, the first column is 21, the last 54, and there are 34
  // columns.
  const long long firstCellX = static_cast<long long>(std::floor((originX - margin) / cellPixels));
  const long long firstCellY = static_cast<long long>(std::floor((originY - margin) / cellPixels));
  const long long columns = static_cast<long long>(std::floor((originX + viewport.width + margin) / cellPixels)) - firstCellX + 1;
  const long long rows = static_cast<long long>(std::floor((originY + viewport.height + margin) / cellPixels)) - firstCellY + 1;
  struct Cell {
    double sumX = 0;
    double sumY = 0;
    uint32_t count = 0;
    uint32_t point = 0;
  };
  std::vector<Cell> cells(static_cast<size_t>(columns * rows));
  const double x0 = (originX - margin) / world;
  const double x1 = (originX + viewport.width + margin) / world;
  const double y0 = (originY - margin) / world;
  const double y1 = (originY + viewport.height + margin) / world;
  const std::vector<WorldPoint>& points = index.points();
  index.forEachIn(x0, y0, x1, y1, [&](uint32_t i) {
    const double px = viewport.pixelX(points[i].x);
    const double py = viewport.pixelY(points[i].y);
    // Adding the origin turns a viewport pixel back into a world pixel, the unit in which the
    // cells are numbered.
    const long long cx = static_cast<long long>(std::floor((px + originX) / cellPixels)) - firstCellX;
    const long long cy = static_cast<long long>(std::floor((py + originY) / cellPixels)) - firstCellY;
    // The box test and this cell come from separate calculations, so a point can pass the first
    // and still land outside the grid. Without this check the write below would leave the vector.
    if (cx < 0 || cy < 0 || cx >= columns || cy >= rows) return;
    Cell& cell = cells[static_cast<size_t>(cy * columns + cx)];
    // The lowest index stands for the cell, whatever order the points are visited in.
    if (cell.count == 0 || i < cell.point) cell.point = i;
    ++cell.count;
    cell.sumX += px;
    cell.sumY += py;
  });
  for (const Cell& cell : cells) {
    if (cell.count == 0) continue;
    items.push_back({cell.sumX / cell.count, cell.sumY / cell.count, cell.count, cell.point});
  }
  // Merging comes before trimming, because an item outside the edge can still pull one inside it
  // to a new mean.
  mergeCloseItems(items, cellPixels);
  std::erase_if(items, [&](const MapItem& item) {
    return item.pixelX < -cellPixels || item.pixelY < -cellPixels || item.pixelX >= viewport.width + cellPixels ||
           item.pixelY >= viewport.height + cellPixels;
  });
  return items;
}

// Needs a distance above zero, as it divides by it.
void mergeCloseItems(std::vector<MapItem>& items, double distance) {
  // One pass in the items' order (the world's cells, row by row): each item
  // not yet taken takes the later items within `distance` of where it was
  // before it took any. Measuring from the first positions keeps a merge
  // from creeping along a dense street, and the order fixed to the world
  // keeps the result as the map pans.
  if (items.size() < 2) return;
  const double limit = distance * distance;
  double minX = items[0].pixelX, minY = items[0].pixelY, maxX = minX, maxY = minY;
  for (const MapItem& item : items) {
    minX = std::min(minX, item.pixelX);
    minY = std::min(minY, item.pixelY);
    maxX = std::max(maxX, item.pixelX);
    maxY = std::max(maxY, item.pixelY);
  }
  // Buckets of the merge distance: close items are in the same or next ones.
  const long long columns = static_cast<long long>((maxX - minX) / distance) + 1;
  const long long rows = static_cast<long long>((maxY - minY) / distance) + 1;
  // Caps the memory for buckets: 100 items allow 10496 of them. Beyond the cap the items are left
  // as they are, unmerged.
  if (columns * rows > 64 * static_cast<long long>(items.size()) + 4096) return;  // too sparse to touch
  std::vector<std::vector<uint32_t>> buckets(static_cast<size_t>(columns * rows));
  auto bucketOf = [&](const MapItem& item) {
    return std::pair{static_cast<long long>((item.pixelX - minX) / distance),
                     static_cast<long long>((item.pixelY - minY) / distance)};
  };
  for (uint32_t i = 0; i < items.size(); ++i) {
    const auto [bx, by] = bucketOf(items[i]);
    buckets[static_cast<size_t>(by * columns + bx)].push_back(i);
  }
  // The loop rewrites items in place, so distances and weights of later items are read from this
  // untouched copy.
  const std::vector<MapItem> first = items;
  std::vector<bool> taken(items.size(), false);
  for (uint32_t i = 0; i < items.size(); ++i) {
    if (taken[i]) continue;
    MapItem& a = items[i];
    double sumX = a.pixelX * a.count;
    double sumY = a.pixelY * a.count;
    const auto [bx, by] = bucketOf(first[i]);
    for (long long y = std::max(0LL, by - 1); y <= std::min(rows - 1, by + 1); ++y) {
      for (long long x = std::max(0LL, bx - 1); x <= std::min(columns - 1, bx + 1); ++x) {
        for (const uint32_t j : buckets[static_cast<size_t>(y * columns + x)]) {
          // Skips the item itself and those before it, which have had their turn, as well as those
          // already merged elsewhere.
          if (j <= i || taken[j]) continue;
          const double dx = first[i].pixelX - first[j].pixelX;
          const double dy = first[i].pixelY - first[j].pixelY;
          if (dx * dx + dy * dy >= limit) continue;
          taken[j] = true;
          sumX += first[j].pixelX * first[j].count;
          sumY += first[j].pixelY * first[j].count;
          // Positions are weighted by count: one point at x 10 and a cluster of 3 at x 30 meet at
          // (10 + 90) / 4 = 25.
          a.count += first[j].count;
          a.point = std::min(a.point, first[j].point);
        }
      }
    }
    a.pixelX = sumX / a.count;
    a.pixelY = sumY / a.count;
  }
  // Closes the gaps in place; kept never runs ahead of i, so no item is overwritten before it is
  // read.
  size_t kept = 0;
  for (size_t i = 0; i < items.size(); ++i)
    if (!taken[i]) items[kept++] = items[i];
  items.resize(kept);
}
}  // namespace map
