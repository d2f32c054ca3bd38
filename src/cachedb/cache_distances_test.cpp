#include "cachedb/cache_distances.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "cachedb/cache_database.h"
#include "geo/distance_units.h"
#include "geo/geodesy.h"

namespace {

std::unique_ptr<Geocache> cacheAt(double latitude, double longitude) {
  auto cache = std::make_unique<Geocache>();
  cache->latitude = latitude;
  cache->longitude = longitude;
  return cache;
}

TEST(UpdateDistancesTest, DividesByTheCentreDivisorAndSetsTheCompassPoint) {
  CacheDatabase database;
  database.caches.push_back(cacheAt(47.6, -122.5));
  database.caches.push_back(cacheAt(0, 1));
  database.caches.push_back(cacheAt(-1, 0));
  Coordinate centre;
  centre.set(47.6, -122.5);
  centre.setUnitDivisor(kKilometreDivisor);
  updateDistances(database, centre);
  EXPECT_EQ(database.caches[0]->distance, 0);
  EXPECT_EQ(database.caches[0]->compassPoint, u"N");

  centre.set(0, 0);
  updateDistances(database, centre);
  EXPECT_NEAR(database.caches[1]->distance, 111.319491, 1e-6);
  EXPECT_EQ(database.caches[1]->compassPoint, u"E");
  EXPECT_EQ(database.caches[2]->compassPoint, u"S");

  centre.setUnitDivisor(kNauticalMileDivisor);
  updateDistances(database, centre);
  EXPECT_NEAR(database.caches[1]->distance, 111319.491 / 1852.0, 1e-6);
}

TEST(UpdateDistancesTest, KilometresShowMetresOverAThousand) {
  Coordinate centre;
  centre.set(0, 0);
  centre.setUnitDivisor(kKilometreDivisor);
  const Coordinate target = direct(centre, 45, 12345);
  CacheDatabase database;
  database.caches.push_back(cacheAt(target.latitude, target.longitude));
  updateDistances(database, centre);
  EXPECT_NEAR(database.caches[0]->distance, 12.345, 1e-9);
  EXPECT_EQ(database.caches[0]->compassPoint, u"NE");
}

TEST(UpdateDistancesTest, AZeroDivisorNeverFillsTheListWithInfinities) {
  CacheDatabase database;
  database.caches.push_back(cacheAt(1, 1));
  Coordinate centre;
  centre.setUnitDivisor(0);
  updateDistances(database, centre);
  EXPECT_TRUE(std::isfinite(database.caches[0]->distance));
}

}  // namespace
