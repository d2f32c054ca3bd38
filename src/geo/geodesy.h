// Vincenty's inverse and direct methods on the WGS 84 ellipsoid and the
// compass sectors of the list.
#pragma once

#include <string>

#include "geo/coordinate.h"

struct InverseResult {
  double metres = 0;
  double initialBearing = 0;  // degrees in [0, 360)
  double backBearing = 0;     // degrees in [0, 360)
};

InverseResult inverse(const Coordinate& from, const Coordinate& to);

// The terms of one end point that do not depend on the other, so a pass from
// one centre to many points computes the centre's once.
struct ReducedPoint {
  double latitude = 0;
  double longitude = 0;
  double lambda = 0;  // longitude in radians
  double phi = 0;     // latitude in radians
  double sinU = 0;
  double cosU = 0;
};
ReducedPoint reducePoint(double latitude, double longitude);
InverseResult inverse(const ReducedPoint& from, const ReducedPoint& to);
InverseResult inverse(double lat1, double lon1, double lat2, double lon2);
Coordinate direct(const Coordinate& from, double bearingDegrees, double metres);

// "N", "NE", ... or "?" for a bearing outside [0, 360].
const std::u16string& compassPointText(double bearingDegrees);
