#include "filters/travel_bug_filter.h"

#include "cachedb/geocache.h"
#include "persist/stream.h"

TravelBugFilter::TravelBugFilter() : CacheFilter(kTravelBugFilterId, u"Cache With TB") {}

bool TravelBugFilter::Matches(Geocache& cache) { return !cache.travelBugs.empty(); }

void TravelBugFilter::Serialize(CStream& stream) {
  CacheFilter::Serialize(stream);
  // The own record is only its version, kept so the filter can grow settings.
  if (stream.IsWriting()) {
    stream.Put(int32_t{100});
  } else {
    int32_t version = 0;
    stream.Get(version);
  }
}
