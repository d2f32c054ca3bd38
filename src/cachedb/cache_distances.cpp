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
  // Each thread its own stretch of the list; this thread the first, and the
  // stretches of helpers that could not be started.
  auto stretchStart = [count, threads](size_t k) { return count * k / threads; };
  std::vector<std::thread> helpers;
  size_t started = stretchStart(1);  // the caches before it have a thread
  try {
    for (size_t k = 1; k < threads; ++k) {
      helpers.emplace_back(updateRange, begin + stretchStart(k), begin + stretchStart(k + 1), std::cref(origin),
                           divisor);
      started = stretchStart(k + 1);
    }
  } catch (const std::exception&) {
    // No thread (or no memory for one) to be had.
  }
  updateRange(begin, begin + stretchStart(1), origin, divisor);
  updateRange(begin + started, begin + count, origin, divisor);
  for (std::thread& helper : helpers) helper.join();
}
