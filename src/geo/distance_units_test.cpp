/*
 * Checks the divisor of each unit, the way back from a divisor to its unit, and the replacement of
 * old and foreign divisors. Expected values are written as numbers, so a changed constant makes a
 * test fail.
 */
#include "geo/distance_units.h"

#include <gtest/gtest.h>

namespace {

TEST(DistanceUnitsTest, EveryUnitHasItsMetresPerUnit) {
  EXPECT_EQ(divisorOf(DistanceUnit::Kilometers), 1000.0);
  EXPECT_EQ(divisorOf(DistanceUnit::StatuteMiles), 1609.344);
  EXPECT_EQ(divisorOf(DistanceUnit::NauticalMiles), 1852.0);
}

// 1000.0001 finds no unit, which shows that the match has no tolerance. 0, the divisor of a fresh
// Coordinate, finds none either.
TEST(DistanceUnitsTest, StoredDivisorsSelectTheirUnitByExactValue) {
  EXPECT_EQ(unitOfDivisor(1000.0), DistanceUnit::Kilometers);
  EXPECT_EQ(unitOfDivisor(1609.344), DistanceUnit::StatuteMiles);
  EXPECT_EQ(unitOfDivisor(1852.0), DistanceUnit::NauticalMiles);
  EXPECT_EQ(unitOfDivisor(1621.3712), DistanceUnit::StatuteMiles);
  EXPECT_EQ(unitOfDivisor(1179.9856), DistanceUnit::NauticalMiles);
  EXPECT_EQ(unitOfDivisor(2.0), std::nullopt);
  EXPECT_EQ(unitOfDivisor(1000.0001), std::nullopt);
  EXPECT_EQ(unitOfDivisor(0), std::nullopt);
}

// True divisors, the unknown 2.0 and the near miss 60.0000001 must come back unchanged.
TEST(DistanceUnitsTest, CanonicalDivisorReplacesOldAndForeignValuesOnly) {
  const struct {
    double stored;
    double canonical;
  } cases[] = {
      {110.4768, 1000.0}, {69.048, 1609.344},    {60.0, 1852.0}, {1621.3712, 1609.344},
      {1179.9856, 1852.0}, {1609.344, 1609.344}, {2.0, 2.0},     {60.0000001, 60.0000001},
  };
  for (const auto& c : cases) EXPECT_EQ(canonicalDivisor(c.stored), c.canonical) << c.stored;
}

}  // namespace
