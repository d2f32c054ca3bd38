// "Bearing & Distance": hides caches farther from the centre than a maximum
// and caches in compass sectors the user switched off. It compares the
// distance and compass point the refresh pass stored in each cache, so the
// maximum is a plain number in whatever distance unit is current.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "filters/cache_filter.h"

struct SectorEntry {
  bool shown = false;
  std::u16string name;  // a compass point text as the refresh pass writes it
};

class BearingDistanceFilter : public CacheFilter {
 public:
  using Sectors = std::vector<std::unique_ptr<SectorEntry>>;

  static constexpr double kDefaultMaxDistance = 500.0;

  // Enabled off, maximum 500, the eight sectors "N" to "NW" all shown.
  BearingDistanceFilter();

  bool Matches(Geocache& cache) override;
  void Serialize(CStream& stream) override;

  double maxDistance() const { return maxDistance_; }
  void setMaxDistance(double distance) { maxDistance_ = distance; }
  // Entries stay at the same address while the list is not re-read, so a
  // dialog may keep pointers to them as row data.
  const Sectors& sectors() const { return sectors_; }

 private:
  double maxDistance_ = kDefaultMaxDistance;
  Sectors sectors_;
};
