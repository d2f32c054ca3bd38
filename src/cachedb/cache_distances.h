// The distance and compass point of every cache of a database from a
// centre: the pass after every load and every change of centre or unit.
#pragma once

#include "geo/coordinate.h"

class CacheDatabase;

// Distance (metres / centre.unitDivisor()) and compass point of every cache.
void updateDistances(CacheDatabase& database, const Coordinate& centre);
