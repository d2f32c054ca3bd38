// The list's rows as the map's markers: marker i is row i, with the world
// position, the list's type and state images and the cache it shows. Both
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

  // Bytes held, for the memory figures.
  size_t memoryBytes() const;
};

// The markers of the list's rows, in row order.
void fillMarkers(CacheListSession& list, MapMarkers& markers);
// The distance filter's radius in metres when it is on, else 0.
double distanceRingMetres(CacheListSession& list);

}  // namespace map
