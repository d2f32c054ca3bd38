// Deterministic synthetic GPX files for the load benchmarks: caches in the
// Groundspeak 1.0.1 layout with descriptions, hints, multi-line logs, travel
// bugs, non-ASCII text, numeric character references and about six
// attributes, about 6.5 KB per cache. The same count and seed always give the same bytes.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

// Writes a whole GPX document of cacheCount caches.
void writeGpx(std::ostream& out, int cacheCount, uint32_t seed);
// The same with codes from the firstIndex-th on: files written with
// overlapping ranges hold caches in common, as pocket queries of
// neighbouring areas do (their records differ with the seed).
void writeGpxFrom(std::ostream& out, int cacheCount, uint32_t seed, int firstIndex);

// The same caches, each with a country and a state of its own ("Germany 17",
// "Bayern 17"): the worst case for the lists of distinct names.
void writeGpxWithDistinctRegions(std::ostream& out, int cacheCount, uint32_t seed);

// Writes the file at path unless it already exists; returns its size in
// bytes, or -1 when it cannot be written.
long long ensureGpxFile(const std::string& path, int cacheCount, uint32_t seed);
long long ensureGpxFileWithDistinctRegions(const std::string& path, int cacheCount, uint32_t seed);

// The companion waypoint file of writeGpx's caches, as a pocket query
// delivers it: 0 to 4 waypoints per cache (2 on average; parking, stages,
// trailhead, final), each coded with a two-letter prefix and its cache's
// code without "GC", with a name, a comment and a type.
void writeWaypointGpx(std::ostream& out, int cacheCount, uint32_t seed);
long long ensureWaypointGpxFile(const std::string& path, int cacheCount, uint32_t seed);
