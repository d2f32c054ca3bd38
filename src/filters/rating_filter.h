// "Cache Ratings": compares a cache's difficulty and terrain with chosen
// values. Each criterion applies only while switched on; with both off every
// cache passes.
#pragma once

#include "filters/cache_filter.h"

class RatingFilter : public CacheFilter {
 public:
  // The comparison modes, in the order the configuration lists them.
  enum Mode : int32_t { AtLeast = 0, EqualTo = 1, AtMost = 2 };

  RatingFilter();

  bool Matches(Geocache& cache) override;
  void Serialize(CStream& stream) override;

  // A mode outside the three fails the comparison.
  static bool compare(int32_t mode, double rating, double value);

  int32_t terrainMode() const { return terrainMode_; }
  void setTerrainMode(int32_t mode) { terrainMode_ = mode; }
  double terrainValue() const { return terrainValue_; }
  void setTerrainValue(double value) { terrainValue_ = value; }
  int32_t difficultyMode() const { return difficultyMode_; }
  void setDifficultyMode(int32_t mode) { difficultyMode_ = mode; }
  double difficultyValue() const { return difficultyValue_; }
  void setDifficultyValue(double value) { difficultyValue_ = value; }
  bool difficultyOn() const { return difficultyOn_; }
  void setDifficultyOn(bool on) { difficultyOn_ = on; }
  bool terrainOn() const { return terrainOn_; }
  void setTerrainOn(bool on) { terrainOn_ = on; }

 private:
  int32_t terrainMode_ = AtLeast;
  double terrainValue_ = 1.0;
  int32_t difficultyMode_ = AtLeast;
  double difficultyValue_ = 1.0;
  bool difficultyOn_ = false;
  bool terrainOn_ = false;
};
