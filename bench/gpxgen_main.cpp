// kestrava-gpxgen N OUT.gpx [SEED] [--wpts] [--distinct-regions] [--first=K]:
// writes a synthetic GPX file of N caches; with --wpts also their waypoint
// file OUT-wpts.gpx beside it; --distinct-regions gives every cache a country
// and a state of its own; --first=K numbers the caches' codes from the K-th
// on (files of overlapping ranges hold caches in common).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "gpx_generator.h"

int main(int argc, char** argv) {
  bool withWaypoints = false;
  bool distinctRegions = false;
  long firstIndex = 0;
  for (bool taken = true; taken && argc > 1;) {
    const std::string last = argv[argc - 1];
    const bool first = last.rfind("--first=", 0) == 0;
    taken = last == "--wpts" || last == "--distinct-regions" || first;
    if (last == "--wpts") withWaypoints = true;
    if (last == "--distinct-regions") distinctRegions = true;
    if (first) firstIndex = std::strtol(last.c_str() + 8, nullptr, 10);
    if (taken) --argc;
  }
  if (argc < 3 || argc > 4 || firstIndex < 0 || firstIndex > 100000000) {
    std::fprintf(stderr, "usage: kestrava-gpxgen N OUT.gpx [SEED] [--wpts] [--distinct-regions] [--first=K]\n");
    return 2;
  }
  char* end = nullptr;
  long count = std::strtol(argv[1], &end, 10);
  if (*end != '\0' || count < 0 || count > 100000000) {
    std::fprintf(stderr, "kestrava-gpxgen: bad cache count %s\n", argv[1]);
    return 2;
  }
  uint32_t seed = 1;
  if (argc == 4) seed = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  if (!out) {
    std::fprintf(stderr, "kestrava-gpxgen: cannot write %s\n", argv[2]);
    return 1;
  }
  if (distinctRegions) {
    writeGpxWithDistinctRegions(out, static_cast<int>(count), seed);
  } else {
    writeGpxFrom(out, static_cast<int>(count), seed, static_cast<int>(firstIndex));
  }
  out.close();
  if (!out) {
    std::fprintf(stderr, "kestrava-gpxgen: write failed for %s\n", argv[2]);
    return 1;
  }
  if (withWaypoints) {
    std::string path = argv[2];
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    path.insert(dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : path.size(), "-wpts");
    std::ofstream waypoints(path, std::ios::binary | std::ios::trunc);
    writeWaypointGpx(waypoints, static_cast<int>(count), seed);
    waypoints.close();
    if (!waypoints) {
      std::fprintf(stderr, "kestrava-gpxgen: write failed for %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
