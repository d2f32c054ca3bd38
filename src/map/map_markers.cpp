/*
 * Turns the list's current rows into parallel arrays, one entry per cache that has coordinates.
 * fillMarkers refills them all in one pass, so the same number means the same marker in looks,
 * caches, rows and the index. The cache pointers stay the list's own, so a change of its rows
 * calls for another fill.
 */
#include "map/map_markers.h"

#include "cachedb/cache_tables.h"
#include "cachelist/cache_list_session.h"
#include "filters/bearing_distance_filter.h"

namespace map {

size_t MapMarkers::memoryBytes() const {
  return index.memoryBytes() + looks.capacity() * sizeof(MarkerLook) + caches.capacity() * sizeof(Geocache*) +
         (rows.capacity() + markerOfRow.capacity()) * sizeof(int32_t);
}

void fillMarkers(CacheListSession& list, MapMarkers& markers) {
  const std::vector<ListRow>& rows = list.rows();
  std::vector<WorldPoint> points;
  points.reserve(rows.size());
  markers.looks.clear();
  markers.looks.reserve(rows.size());
  markers.caches.clear();
  markers.caches.reserve(rows.size());
  markers.rows.clear();
  markers.rows.reserve(rows.size());
  markers.markerOfRow.assign(rows.size(), -1);
  for (size_t row = 0; row < rows.size(); ++row) {
    Geocache& cache = *rows[row].cache;
    if (!cache.hasCoordinates) continue;  // no place on the map
    // The size before the push is the new marker's number. With the middle one of three rows
    // lacking coordinates, markerOfRow becomes 0, -1, 1 and rows becomes 0, 2.
    markers.markerOfRow[row] = static_cast<int32_t>(markers.caches.size());
    markers.rows.push_back(static_cast<int32_t>(row));
    points.push_back(toWorld(cache.latitude, cache.longitude));
    const int state = list.foundImage(cache);
    markers.looks.push_back({static_cast<int16_t>(cache_tables::typeImage(cache.typeIndex())),
                             static_cast<int16_t>(state == kBlankImage ? -1 : state)});
    markers.caches.push_back(&cache);
  }
  markers.index.build(std::move(points));
}

double distanceRingMetres(CacheListSession& list) {
  const auto* filter = dynamic_cast<const BearingDistanceFilter*>(list.filters().FindById(kBearingDistanceFilterId));
  if (!filter || !filter->IsEnabled()) return 0;
  // The filter keeps its radius in the list's unit, and the divisor is that unit's length in
  // metres.
  return filter->maxDistance() * list.centre.unitDivisor();
}

}  // namespace map
