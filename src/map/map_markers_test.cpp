/*
 * Checks markers and ring against a list session loaded from a small GPX file. The first test sets
 * the states of three caches, compares each marker with its row, then removes a row and fills
 * again. The second keeps one radius and changes only the filter's switch and the list's unit.
 */
#include "map/map_markers.h"

#include <gtest/gtest.h>

#include "cachedb/cache_database.h"
#include "cachedb/cache_tables.h"
#include "cachelist/cache_list_session.h"
#include "filters/bearing_distance_filter.h"
#include "geo/distance_units.h"
#include "platform/recording_platform.h"
#include "test_support.h"

namespace {

class MapMarkersTest : public ::testing::Test {
 protected:
  // EXPECT rather than ASSERT, because a fatal assertion returns from its function and so does not
  // compile in a constructor.
  MapMarkersTest() { EXPECT_EQ(session.loadGpx(testDataPath("cachelist/small.gpx")), CacheDatabase::LoadOk); }

  ProgramFolder folder;
  RecordingPlatform platform;
  CacheListSession session{platform};
};

TEST_F(MapMarkersTest, MarkerIOfRowIWithTheListsTypeImageAndFoundArchivedDisabledMarks) {
  const std::vector<ListRow>& rows = session.rows();
  ASSERT_GE(rows.size(), 3u);
  // The marks the list shows in its found column, and none for a plain cache.
  rows[0].cache->archived = true;
  rows[1].cache->archived = false;
  rows[1].cache->available = false;
  // Both flags are cleared so that found is the only one of the three marks set on this row.
  rows[2].cache->archived = false;
  rows[2].cache->available = true;
  rows[2].cache->symbol = u"Geocache Found";
  const int expectedState[] = {kArchivedImage, kUnavailableImage, kFoundImage};

  map::MapMarkers markers;
  map::fillMarkers(session, markers);
  // Equal sizes mean that no row was skipped, so marker i is row i, and the loop may index every
  // array by row.
  ASSERT_EQ(markers.caches.size(), rows.size());
  ASSERT_EQ(markers.looks.size(), rows.size());
  ASSERT_EQ(markers.index.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    Geocache& cache = *rows[i].cache;
    EXPECT_EQ(markers.caches[i], rows[i].cache);
    const map::WorldPoint at = map::toWorld(cache.latitude, cache.longitude);
    EXPECT_EQ(markers.index.points()[i].x, at.x);
    EXPECT_EQ(markers.index.points()[i].y, at.y);
    EXPECT_EQ(markers.looks[i].typeImage, cache_tables::typeImage(cache.typeIndex()));
    if (i < 3) {
      EXPECT_EQ(markers.looks[i].stateImage, expectedState[i]);
    } else if (session.foundImage(cache) == kBlankImage) {
      EXPECT_EQ(markers.looks[i].stateImage, -1);
    }
  }

  // A filter that hides rows takes their markers away on the next fill.
  session.removeRow(0);
  // The size checks below need rows to refer to the session's own vector, which is one shorter
  // after the removal.
  map::fillMarkers(session, markers);
  EXPECT_EQ(markers.caches.size(), rows.size());
  EXPECT_EQ(markers.index.size(), rows.size());
}

TEST_F(MapMarkersTest, TheRingIsTheDistanceFiltersRadiusInMetresOnlyWhileItIsOn) {
  auto* filter = dynamic_cast<BearingDistanceFilter*>(session.filters().FindById(kBearingDistanceFilterId));
  ASSERT_NE(filter, nullptr);
  filter->setMaxDistance(2.5);
  // The radius is already set, so a result of 0 can only come from the switch.
  filter->SetEnabled(false);
  EXPECT_EQ(map::distanceRingMetres(session), 0);
  filter->SetEnabled(true);
  // The radius stays 2.5 while the unit changes: 2.5 statute miles of 1609.344 m are 4023.36 m.
  const struct {
    double divisor;
    double metres;
  } units[] = {{kKilometreDivisor, 2500}, {kStatuteMileDivisor, 4023.36}, {kNauticalMileDivisor, 4630}};
  for (const auto& unit : units) {
    session.centre.setUnitDivisor(unit.divisor);
    EXPECT_NEAR(map::distanceRingMetres(session), unit.metres, 1e-6) << unit.divisor;
  }
}

}  // namespace
