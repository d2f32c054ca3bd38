// Vincenty's inverse and direct methods on the WGS 84 ellipsoid, the compass
// sectors of the list and the refresh pass over the database.
#pragma once

#include <string>

#include "geo/coordinate.h"

class CacheDatabase;

struct InverseResult {
  double metres = 0;
  double initialBearing = 0;  // degrees in [0, 360)
  double backBearing = 0;     // degrees in [0, 360)
};

InverseResult inverse(const Coordinate& from, const Coordinate& to);
InverseResult inverse(double lat1, double lon1, double lat2, double lon2);
Coordinate direct(const Coordinate& from, double bearingDegrees, double metres);

// "N", "NE", ... or "?" for a bearing outside [0, 360].
const std::u16string& compassPointText(double bearingDegrees);

// Distance (metres / centre.unitDivisor()) and compass point of every cache.
void updateDistances(CacheDatabase& database, const Coordinate& centre);
