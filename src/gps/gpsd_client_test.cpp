// The client against real gpsd: nothing listening, and the walk of
// tests/data/nmea played through gpsfake with the list following it.
#include "gps/gpsd_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "cachelist/cache_list_session.h"
#include "geo/distance_units.h"
#include "geo/geodesy.h"
#include "gps/gps_follow.h"
#include "gps/gpsfake_session.h"
#include "persist/text_util.h"
#include "platform/recording_platform.h"
#include "test_support.h"

namespace {

using Clock = GpsdClient::Clock;
using namespace std::chrono_literals;

// Distance and initial bearing on the WGS 84 ellipsoid through the local
// plane of the meridian and prime-vertical radii of curvature at the
// midpoint: a method of its own, not the list's Vincenty, and within a
// millimetre of it over the few hundred metres of the walk.
struct LocalVector {
  double metres;
  double bearing;
};
LocalVector localVector(double lat1, double lon1, double lat2, double lon2) {
  constexpr double a = 6378137.0;
  constexpr double f = 1 / 298.257223563;
  constexpr double e2 = f * (2 - f);
  constexpr double radians = M_PI / 180;
  const double mid = (lat1 + lat2) / 2 * radians;
  const double w = std::sqrt(1 - e2 * std::sin(mid) * std::sin(mid));
  const double meridian = a * (1 - e2) / (w * w * w);
  const double primeVertical = a / w;
  const double north = (lat2 - lat1) * radians * meridian;
  const double east = (lon2 - lon1) * radians * primeVertical * std::cos(mid);
  double bearing = std::atan2(east, north) / radians;
  if (bearing < 0) bearing += 360;
  return {std::hypot(north, east), bearing};
}

TEST(GpsdClientTest, NothingListeningIsNoGpsdAndTheNextTryWaitsForThePause) {
  const std::string address = "127.0.0.1:" + std::to_string(freeLocalPort());
  GpsdClient::Timing timing;
  timing.retryPause = 3s;
  GpsdClient client(address, timing);
  EXPECT_EQ(client.state().kind, GpsFixKind::Connecting);
  const Clock::time_point start = Clock::now();
  Clock::time_point now = start;
  // A refused connect ends within a few polls, without waiting in one.
  while (client.state().kind == GpsFixKind::Connecting && now - start < 2s) {
    client.poll(now);
    now += 10ms;
  }
  EXPECT_EQ(client.state().kind, GpsFixKind::NoGpsd);
  EXPECT_EQ(toUtf8(gpsStatusText(client.state(), address)), "No gpsd at " + address);
  EXPECT_FALSE(client.connected());
  EXPECT_EQ(client.fixCount(), 0u);
  // Polls before the pause is over try nothing: the state stays as it is.
  EXPECT_FALSE(client.poll(now + 1s));
  EXPECT_EQ(client.state().kind, GpsFixKind::NoGpsd);
}

TEST(GpsdClientTest, AnAddressThatDoesNotParseIsNoGpsdWithoutATry) {
  GpsdClient client("no host:x");
  EXPECT_EQ(client.state().kind, GpsFixKind::NoGpsd);
  EXPECT_FALSE(client.poll());
  EXPECT_FALSE(client.connected());
}

// One step of the list as the test saw it.
struct Seen {
  double seconds;  // receiver time
  FollowChange change;
  Coordinate centre;
  std::vector<std::u16string> order;
  std::vector<double> distances;  // in list order
};

class GpsWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (gpsfakeProgram().empty()) GTEST_SKIP() << "gpsfake is not installed (Debian package gpsd-clients)";
  }
};

TEST_F(GpsWalkTest, TheListFollowsTheWalkAsTheRulesSayAndKeepsTheLastCentre) {
  TempDir temp;
  RecordingPlatform platform;
  CacheListSession::Options options;
  options.writeProgramFiles = false;
  options.settingsPath = temp.file("Kestrava.dat");
  CacheListSession session(platform, options);
  session.centre.setUnitDivisor(divisorOf(DistanceUnit::Kilometers));
  ASSERT_EQ(session.loadGpx(testDataPath("nmea/walk_caches.gpx")), CacheDatabase::LoadOk);

  GpsfakeSession fake(testDataPath("nmea/walk.nmea"), "0.002");
  GpsdClient::Timing timing;
  timing.retryPause = 20ms;  // until gpsfake's gpsd listens
  // The log's silent end lasts a second; a fix comes every 10 ms.
  timing.silenceLimit = 400ms;
  GpsdClient client(fake.address(), timing);
  FollowPolicy policy;

  std::vector<GpsFixKind> kinds;
  std::vector<std::string> texts;
  std::vector<Seen> seen;
  std::vector<std::pair<double, Coordinate>> fixes;  // receiver time, position
  uint64_t fixCount = 0;
  double receiverSeconds = 0;
  bool wasConnected = false;
  const Clock::time_point deadline = Clock::now() + 30s;
  while (Clock::now() < deadline) {
    client.poll();
    const GpsState& state = client.state();
    wasConnected = wasConnected || client.connected();
    if (wasConnected && (kinds.empty() || kinds.back() != state.kind)) {
      kinds.push_back(state.kind);
      texts.push_back(toUtf8(gpsStatusText(state, fake.address())));
    } else if (wasConnected && state.hasFix() && texts.back() != toUtf8(gpsStatusText(state, fake.address()))) {
      texts.push_back(toUtf8(gpsStatusText(state, fake.address())));
    }
    FollowStep step;
    if (client.fixCount() != fixCount) {
      fixCount = client.fixCount();
      receiverSeconds = client.fixTime();
      Coordinate fix;
      fix.set(state.latitude, state.longitude);
      fixes.emplace_back(receiverSeconds, fix);
      step = policy.onFix(state.latitude, state.longitude, receiverSeconds);
    } else {
      step = policy.onTick(receiverSeconds);
    }
    const FollowChange change = followCentre(session, step, state.latitude, state.longitude);
    if (change != FollowChange::None) {
      Seen now{receiverSeconds, change, session.centre, {}, {}};
      for (const ListRow& row : session.rows()) {
        now.order.push_back(row.cache->code);
        now.distances.push_back(row.cache->distance);
      }
      seen.push_back(now);
    }
    if (wasConnected && state.kind == GpsFixKind::NoGpsd) break;
    std::this_thread::sleep_for(1ms);
  }

  // Every state of the walk, in order: the receiver searches, fixes in 2D,
  // then 3D, loses the fix under the trees, fixes again, goes silent; then
  // gpsd goes. Before the first fix, while gpsfake holds the log back, gpsd
  // may list no receiver or a silent one.
  const auto firstFix = std::find(kinds.begin(), kinds.end(), GpsFixKind::Fix2D);
  ASSERT_NE(firstFix, kinds.end());
  ASSERT_NE(firstFix, kinds.begin());
  EXPECT_EQ(kinds.front(), GpsFixKind::Connecting);
  EXPECT_EQ(*(firstFix - 1), GpsFixKind::Searching);
  for (auto kind = kinds.begin() + 1; kind != firstFix; ++kind)
    EXPECT_TRUE(*kind == GpsFixKind::NoReceiver || *kind == GpsFixKind::Searching);
  EXPECT_EQ(std::vector<GpsFixKind>(firstFix, kinds.end()),
            (std::vector<GpsFixKind>{GpsFixKind::Fix2D, GpsFixKind::Fix3D, GpsFixKind::Searching, GpsFixKind::Fix3D,
                                     GpsFixKind::NoReceiver, GpsFixKind::NoGpsd}));
  EXPECT_THAT(texts, ::testing::IsSupersetOf({std::string("2D fix, 3/6 sats"), std::string("No receiver"),
                                              "No gpsd at " + fake.address()}));
  // gpsd derives the error from the dilution of precision of the GSA.
  EXPECT_THAT(texts, ::testing::Contains(::testing::MatchesRegex("3D fix, 7/8 sats, \xC2\xB1[0-9.]+ m")));
  EXPECT_THAT(texts, ::testing::Contains(::testing::MatchesRegex("Searching, 0/[0-9]+ sats")));
  ASSERT_GE(fixes.size(), 100u) << "the walk has 110 seconds with a fix";
  ASSERT_FALSE(seen.empty());

  // The centre moved only with a fix, never twice within a second, each
  // time more than 5 m from the last centre; the rows changed places only
  // with a re-sort, never twice within five seconds, and then in order of
  // distance.
  std::optional<Seen> lastMove;
  std::optional<Seen> lastSort;
  std::vector<std::u16string> order = seen.front().order;
  int orderChanges = 0;
  for (const Seen& step : seen) {
    SCOPED_TRACE(step.seconds);
    const bool moved = !lastMove || step.centre.latitude != lastMove->centre.latitude ||
                       step.centre.longitude != lastMove->centre.longitude;
    if (moved && lastMove) {
      EXPECT_GE(step.seconds - lastMove->seconds, 1.0);
      EXPECT_GT(localVector(lastMove->centre.latitude, lastMove->centre.longitude, step.centre.latitude,
                            step.centre.longitude)
                    .metres,
                5.0);
    }
    if (moved) lastMove = step;
    if (step.order != order) {
      EXPECT_EQ(step.change, FollowChange::Rows) << "rows changed places without a re-sort";
      ++orderChanges;
      order = step.order;
    }
    if (step.change == FollowChange::Rows) {
      if (lastSort) {
        EXPECT_GE(step.seconds - lastSort->seconds, 5.0);
      }
      EXPECT_TRUE(std::is_sorted(step.distances.begin(), step.distances.end()));
      lastSort = step;
    }
  }
  EXPECT_GE(orderChanges, 1) << "the walk passes the caches";
  EXPECT_EQ(seen.front().order, (std::vector<std::u16string>{u"GK0001", u"GK0002", u"GK0003", u"GK0004"}));
  EXPECT_EQ(seen.back().order, (std::vector<std::u16string>{u"GK0003", u"GK0002", u"GK0001", u"GK0004"}));

  // The last centre stays through the lost fix and gpsd's end: it is a fix
  // of the walk's last seconds, within the 5 m the rules let pass.
  const Coordinate& lastFix = fixes.back().second;
  EXPECT_EQ(session.centre.latitude, seen.back().centre.latitude);
  EXPECT_EQ(session.centre.longitude, seen.back().centre.longitude);
  EXPECT_LE(localVector(session.centre.latitude, session.centre.longitude, lastFix.latitude, lastFix.longitude).metres,
            5.0);
  EXPECT_NEAR(lastFix.latitude, 47.6211, 0.0002);
  EXPECT_NEAR(lastFix.longitude, -122.3466, 0.0003);

  // Distances and compass points from that centre, against the local plane.
  for (const std::unique_ptr<Geocache>& entry : session.database().caches) {
    const Geocache& cache = *entry;
    SCOPED_TRACE(toUtf8(cache.code));
    if (cache.code == u"GK0004") continue;  // 1.1 km away: beyond the local plane's millimetre
    const LocalVector expected =
        localVector(session.centre.latitude, session.centre.longitude, cache.latitude, cache.longitude);
    EXPECT_NEAR(cache.distance * 1000, expected.metres, 0.005);
    EXPECT_EQ(cache.compassPoint, compassPointText(expected.bearing));
  }
}

}  // namespace
