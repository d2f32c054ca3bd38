// The stream record of the user's own caches. Reading creates the waypoint
// list and the field note a record carries when the cache has none; whoever
// holds the cache then owns them (MyCacheList does).
#pragma once

#include <cstdint>

class CStream;
class Geocache;

// Geocache::serialize, returning the record version written or read (0 past
// the end of the data) so that lists can tell the data ran out.
int32_t serializeGeocacheRecord(Geocache& cache, CStream& stream);
