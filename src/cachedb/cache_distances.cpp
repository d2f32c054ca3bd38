#include "cachedb/cache_distances.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "cachedb/cache_database.h"
#include "cachedb/gpx_loader.h"
#include "geo/distance_units.h"
#include "geo/geodesy.h"

namespace {

// Fewer caches than this are not worth a thread.
constexpr size_t kCachesPerThread = 4096;

void updateRange(std::unique_ptr<Geocache>* begin, std::unique_ptr<Geocache>* end, const ReducedPoint& origin,
                 double divisor) {
  for (auto* entry = begin; entry != end; ++entry) {
    Geocache& cache = **entry;
    // Farther than any cache with a position: last by distance, outside
    // every distance filter.
    if (!cache.hasCoordinates) {
      cache.distance = std::numeric_limits<double>::infinity();
      cache.compassPoint.clear();
      continue;
    }
    const InverseResult r = inverse(origin, reducePoint(cache.latitude, cache.longitude));
    cache.distance = r.metres / divisor;
    cache.compassPoint = compassPointText(r.initialBearing);
  }
}

}  // namespace

void updateDistances(CacheDatabase& database, const Coordinate& centre, size_t threads) {
  double divisor = centre.unitDivisor();
  // A zero or broken divisor would fill the list with infinities and NaNs
  // that no sort can order.
  if (divisor == 0 || !std::isfinite(divisor)) divisor = kStatuteMileDivisor;
  const ReducedPoint origin = reducePoint(centre.latitude, centre.longitude);
  auto* begin = database.caches.data();
  const size_t count = database.caches.size();
  if (threads == 0) threads = std::min(usableProcessorCount(), std::max<size_t>(1, count / kCachesPerThread));
  threads = std::clamp<size_t>(threads, 1, std::max<size_t>(1, count));
  // Each thread its own stretch of the list; this thread the first.
  std::vector<std::thread> helpers;
  size_t from = count / threads;
  try {
    for (size_t i = 1; i < threads; ++i) {
      const size_t to = count / threads * (i + 1) + (i + 1 == threads ? count % threads : 0);
      helpers.emplace_back(updateRange, begin + from, begin + to, std::cref(origin), divisor);
      from = to;
    }
  } catch (const std::exception&) {
    // No thread (or no memory for one) to be had: this thread works out the
    // rest too.
  }
  updateRange(begin, begin + count / threads, origin, divisor);
  if (from < count) updateRange(begin + from, begin + count, origin, divisor);
  for (std::thread& helper : helpers) helper.join();
}
