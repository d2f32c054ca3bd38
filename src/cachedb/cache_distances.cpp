#include "cachedb/cache_distances.h"

#include <cmath>
#include <limits>

#include "cachedb/cache_database.h"
#include "geo/distance_units.h"
#include "geo/geodesy.h"

void updateDistances(CacheDatabase& database, const Coordinate& centre) {
  double divisor = centre.unitDivisor();
  // A zero or broken divisor would fill the list with infinities and NaNs
  // that no sort can order.
  if (divisor == 0 || !std::isfinite(divisor)) divisor = kStatuteMileDivisor;
  const ReducedPoint origin = reducePoint(centre.latitude, centre.longitude);
  for (auto& cache : database.caches) {
    // Farther than any cache with a position: last by distance, outside
    // every distance filter.
    if (!cache->hasCoordinates) {
      cache->distance = std::numeric_limits<double>::infinity();
      cache->compassPoint.clear();
      continue;
    }
    const InverseResult r = inverse(origin, reducePoint(cache->latitude, cache->longitude));
    cache->distance = r.metres / divisor;
    cache->compassPoint = compassPointText(r.initialBearing);
  }
}
