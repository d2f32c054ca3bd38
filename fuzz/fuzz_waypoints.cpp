// Reads the input as a pocket query's waypoint file and joins it to a few
// loaded caches whose codes share suffixes across prefixes (GC1AB, OC1AB).
// Every waypoint read must end up exactly once: in its parent's group, whose
// cache it names, or among the orphans; coordinates stay in range; each
// cache's page renders its waypoint table. Nothing may crash, leak or trip a
// sanitizer.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cachedb/additional_waypoint.h"
#include "cachedb/cache_database.h"
#include "cachedb/geocache.h"
#include "pages/cache_page_generator.h"
#include "persist/text_util.h"
#include "test_support.h"

namespace {

// Made once for the whole run; the process's end takes them back.
ProgramFolder* programFolder = nullptr;
CacheDatabase* database = nullptr;
CachePageGenerator* pages = nullptr;
std::string waypointPath;

constexpr std::string_view kCachesGpx =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.0\">\n"
    "<wpt lat=\"1\" lon=\"2\"><name>GC1AB</name><type>Geocache|Traditional Cache</type></wpt>\n"
    "<wpt lat=\"-3\" lon=\"4\"><name>OC1AB</name><type>Geocache|Multi-cache</type></wpt>\n"
    "<wpt lat=\"5\" lon=\"-6\"><name>GCXYZ</name><type>Geocache|Unknown Cache</type></wpt>\n"
    "<wpt lat=\"0\" lon=\"0\"><name>G</name><type>Geocache|Virtual Cache</type></wpt>\n"
    "</gpx>\n";

// A plain segment, then the waypoint segment (once, whatever it holds).
constexpr std::string_view kTemplate =
    "<!--BEGINSEG--><h1>###WAYPOINT###</h1><!--ENDSEG-->"
    "<!--BEGINSEG--><div>###ADDITIONAL_WAYPOINTS###</div><!--ENDSEG-->";

void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  programFolder = new ProgramFolder();
  const std::string cachesPath = programFolder->file("/caches.gpx");
  writeFileBytes(cachesPath, std::string(kCachesGpx));
  database = new CacheDatabase();
  if (database->load(cachesPath, false) != CacheDatabase::LoadOk || database->count() != 4) fail("seed caches");
  pages = new CachePageGenerator();
  pages->parseTemplate(kTemplate);
  waypointPath = programFolder->file("/caches-wpts.gpx");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeFileBytes(waypointPath, std::string(reinterpret_cast<const char*>(data), size));
  WaypointFile file;
  std::u16string error;
  const int result = readAdditionalWaypoints(waypointPath, file, error);
  if (result != CacheDatabase::LoadOk && result != CacheDatabase::LoadParseFailed) fail("unexpected result");
  if ((result == CacheDatabase::LoadOk) != error.empty()) fail("an error text without a failure, or the reverse");
  if (file.parentCodes.size() != file.waypoints.size()) fail("a parent code missing beside a waypoint");
  const size_t read = file.waypoints.size();
  for (const AdditionalWaypoint& waypoint : file.waypoints) {
    if (!std::isfinite(waypoint.latitude) || std::fabs(waypoint.latitude) > 90 || !std::isfinite(waypoint.longitude) ||
        std::fabs(waypoint.longitude) > 180)
      fail("a coordinate out of range");
  }

  database->setAdditionalWaypoints(std::move(file));
  if (database->additionalWaypoints().size() != read) fail("waypoints lost or gained in the join");
  size_t joined = 0;
  for (const auto& cache : database->caches) {
    for (const AdditionalWaypoint& waypoint : database->additionalWaypointsOf(*cache)) {
      if (waypoint.parent != cache.get()) fail("a waypoint in another cache's group");
      ++joined;
    }
    const std::string page = pages->renderCachePage(*database, *cache);
    const bool hasWaypoints = !database->additionalWaypointsOf(*cache).empty();
    if (hasWaypoints != (page.find("<div><table class=\"waypoints\">") != std::string::npos))
      fail("a waypoint table for a cache without waypoints, or none for one with");
  }
  if (joined + database->orphanWaypointCount() != read) fail("orphans miscounted");
  for (size_t i = joined; i < read; ++i)
    if (database->additionalWaypoints()[i].parent != nullptr) fail("an orphan with a parent");
  return 0;
}
