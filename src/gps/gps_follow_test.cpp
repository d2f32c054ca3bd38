/*
 * Drives the follow policy with made-up times, then applies steps to a session loaded from a small
 * GPX file. The policy test is one script: its cases share a single policy, so a row depends on
 * the ones before it and their order matters. The session tests compare the listed cache codes
 * before and after a step to tell a change of distances from a change of order.
 */
#include "gps/gps_follow.h"

#include <gtest/gtest.h>

#include "cachelist/cache_list_session.h"
#include "geo/distance_units.h"
#include "geo/geodesy.h"
#include "platform/recording_platform.h"
#include "test_support.h"

namespace {

const Coordinate kStart = [] {
  Coordinate start;
  start.set(47.62, -122.35);
  return start;
}();

TEST(FollowPolicyTest, MovesAtMostOnceASecondAndSortsAtMostOnceInFiveSeconds) {
  enum Event { Fix, Tick, Reset };
  // metresNorth counts from kStart, while the policy measures from its last centre: the fix at 20
  // m after the centre went to 10 m is a move of 10 m.
  struct Case {
    Event event;
    double metresNorth;  // of the fix, from the start
    double seconds;
    bool move;
    bool resort;
    const char* why;
  };
  const Case cases[] = {
      {Fix, 0, 0.0, true, true, "the first fix is taken and sorted at once"},
      {Fix, 3, 2.0, false, false, "3 m is jitter"},
      {Fix, 10, 2.5, true, false, "10 m after 2.5 s moves; the sort 2.5 s ago holds the rows"},
      {Fix, 20, 3.0, false, false, "0.5 s after the last move"},
      {Tick, 0, 4.9, false, false, "the held sort waits for 5 s"},
      {Tick, 0, 5.0, false, true, "5 s after the last sort"},
      {Tick, 0, 6.0, false, false, "nothing is held any more"},
      {Fix, 20, 5.5, true, false, "10 m on; the rows sorted 0.5 s ago"},
      {Fix, 21, 10.0, false, true, "standing still, the held sort comes due"},
      {Tick, 0, 20.0, false, false, "no new centre, no sort"},
      {Reset, 0, 0, false, false, ""},
      {Fix, 21, 21.0, true, true, "following again starts with a sort"},
      {Fix, 40, 15.0, true, true, "a clock that went back holds nothing up"},
  };
  FollowPolicy policy;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.event == Reset) {
      // A reset yields no step, so move and resort are not compared for it.
      policy.reset();
      EXPECT_FALSE(policy.hasCentre());
      continue;
    }
    FollowStep step;
    if (c.event == Fix) {
      const Coordinate fix = direct(kStart, 0, c.metresNorth);
      step = policy.onFix(fix.latitude, fix.longitude, c.seconds);
    } else {
      step = policy.onTick(c.seconds);
    }
    EXPECT_EQ(step.moveCentre, c.move);
    EXPECT_EQ(step.resort, c.resort);
  }
}

class FollowCentreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CacheListSession::Options options;
    options.writeProgramFiles = false;
    options.settingsPath = temp.file("Kestrava.dat");
    session = std::make_unique<CacheListSession>(platform, options);
    // With the kilometre divisor a cache's distance is its metres divided by 1000, which the first
    // test below relies on.
    session->centre.setUnitDivisor(divisorOf(DistanceUnit::Kilometers));
    session->centre.set(kStart.latitude, kStart.longitude);
    ASSERT_EQ(session->loadGpx(testDataPath("nmea/walk_caches.gpx")), CacheDatabase::LoadOk);
  }

  std::vector<std::u16string> codes() const {
    std::vector<std::u16string> listed;
    for (const ListRow& row : session->rows()) listed.push_back(row.cache->code);
    return listed;
  }

  // Members are destroyed in reverse order, so the session goes before the platform and the
  // temporary folder it was given.
  TempDir temp;
  RecordingPlatform platform;
  std::unique_ptr<CacheListSession> session;
};

TEST_F(FollowCentreTest, AMoveWithoutASortChangesDistancesButKeepsTheRowsInPlace) {
  const std::vector<std::u16string> before = codes();
  ASSERT_EQ(before, (std::vector<std::u16string>{u"GK0001", u"GK0002", u"GK0003", u"GK0004"}));
  // Cleared here so that the flag found set below comes from followCentre and not from the
  // loading.
  session->settingsDirty = false;
  // Beside "East Gate", the nearest cache once the rows are sorted.
  const double lat = 47.62121;
  const double lon = -122.34625;
  EXPECT_EQ(followCentre(*session, {true, false}, lat, lon), FollowChange::Distances);
  EXPECT_EQ(codes(), before);
  EXPECT_EQ(session->centre.latitude, lat);
  EXPECT_EQ(session->centre.longitude, lon);
  EXPECT_EQ(session->centre.unitDivisor(), divisorOf(DistanceUnit::Kilometers));
  EXPECT_TRUE(session->settingsDirty) << "a new centre is saved like any other";
  // Without a sort, row 2 still holds GK0003, although it is now the nearest cache.
  const Geocache& eastGate = *session->rows()[2].cache;
  EXPECT_NEAR(eastGate.distance, inverse(lat, lon, 47.6212, -122.3462).metres / 1000, 1e-12);

  // The sort alone uses the distances stored by the step before: GK0003 rises from third to first.
  EXPECT_EQ(followCentre(*session, {false, true}, lat, lon), FollowChange::Rows);
  EXPECT_EQ(codes(), (std::vector<std::u16string>{u"GK0003", u"GK0002", u"GK0001", u"GK0004"}));
  EXPECT_EQ(followCentre(*session, {false, false}, lat, lon), FollowChange::None);
}

TEST_F(FollowCentreTest, ASortKeepsTheColumnTheUserSortedBy) {
  ASSERT_TRUE(session->sortByColumnHeader(u"Name"));  // descending: Start, Far, East, Corner
  const std::vector<std::u16string> byName = codes();
  ASSERT_EQ(byName, (std::vector<std::u16string>{u"GK0001", u"GK0004", u"GK0003", u"GK0002"}));
  // With both flags set the answer is Rows, since the refill covers the changed distances too.
  EXPECT_EQ(followCentre(*session, {true, true}, 47.6300, -122.3400), FollowChange::Rows);
  EXPECT_EQ(codes(), byName);
}

}  // namespace
