// The distance and compass point of every cache of a database from a
// centre: the pass after every load and every change of centre or unit.
#pragma once

#include <cstddef>

#include "geo/coordinate.h"

class CacheDatabase;

// Distance (metres / centre.unitDivisor()) and compass point of every cache.
// A long list is shared among `threads` threads (0: one per processor the
// process may use), each cache worked out alone, so the result is the one
// thread's.
void updateDistances(CacheDatabase& database, const Coordinate& centre, size_t threads = 0);
