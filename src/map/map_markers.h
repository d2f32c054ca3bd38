// The list's rows as the map's markers, in row order, with the world
// position, the list's type and state images and the cache each shows. A
// row whose cache has no coordinates has no marker, so marker and row
// numbers differ from the first such row on: rows and markerOfRow translate. Both
// the window's map and `kestrava-cli map` build their markers here, so they
// show what the list shows.
#pragma once

#include <cstdint>
#include <vector>

#include "map/marker_index.h"

class CacheListSession;
class Geocache;

namespace map {

// A marker's images in the list's icon strip: the type's, and the state's
// (found, archived, disabled, own) or -1.
struct MarkerLook {
  int16_t typeImage = 4;
  int16_t stateImage = -1;
};

struct MapMarkers {
  MarkerIndex index;
  std::vector<MarkerLook> looks;
  std::vector<Geocache*> caches;
  std::vector<int32_t> rows;         // the row of each marker
  std::vector<int32_t> markerOfRow;  // the marker of each row, -1 for none

  // The marker of a row, -1 for a row without one or out of range.
  int markerOf(int row) const {
    return row >= 0 && static_cast<size_t>(row) < markerOfRow.size() ? markerOfRow[static_cast<size_t>(row)] : -1;
  }

  // Bytes held, for the memory figures.
  size_t memoryBytes() const;
};

// The markers of the list's rows, in row order; none for a cache without
// coordinates.
void fillMarkers(CacheListSession& list, MapMarkers& markers);
// The distance filter's radius in metres when it is on, else 0.
double distanceRingMetres(CacheListSession& list);

}  // namespace map
