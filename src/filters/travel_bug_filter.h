// "Cache With TB": shows only caches that carry at least one travel bug.
// It has no settings; its own record is only a version.
#pragma once

#include "filters/cache_filter.h"

class TravelBugFilter : public CacheFilter {
 public:
  TravelBugFilter();

  bool Matches(Geocache& cache) override;
  void Serialize(CStream& stream) override;
};
