#include "personal/waypoint_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "filters/stream_round_trip_test_util.h"

namespace {

std::unique_ptr<Waypoint> waypoint(double latitude, double longitude, std::u16string name, std::u16string comment) {
  auto result = std::make_unique<Waypoint>();
  result->latitude = latitude;
  result->longitude = longitude;
  result->name = std::move(name);
  result->comment = std::move(comment);
  return result;
}

std::vector<std::u16string> names(const WaypointList& list) {
  std::vector<std::u16string> result;
  for (const auto& wp : list) result.push_back(wp->name);
  return result;
}

class WaypointListFile : public ::testing::Test {
 protected:
  std::string path() const { return folder.file("/settings.dat"); }
  ProgramFolder folder;
};

TEST_F(WaypointListFile, WritesCountThenEachWaypointWithFiveDecimals) {
  WaypointList list;
  list.Append(waypoint(51.123456789, -0.5, u"Home", u"Front door"));
  list.Append(waypoint(-33.9, 151.2, u"Wp#1", u""));
  const std::string body = writtenBody(path(), [&](CStream& out) { list.Serialize(out); });
  EXPECT_EQ(body,
            "3=1001=2"
            "3=1008=51.123468=-0.500004=Home10=Front door"
            "3=1009=-33.900009=151.200004=Wp#10=");
}

TEST_F(WaypointListFile, ReadingReplacesTheListWithTheStoredWaypoints) {
  WaypointList list;
  list.Append(waypoint(47.37690, 8.54170, u"Zürich", u"Line one\r\nLine two = 3"));
  list.Append(waypoint(0, 0, u"", u""));
  WaypointList read;
  read.Append(waypoint(1, 1, u"Stale", u""));
  saveAndLoad(
      path(), [&](CStream& out) { list.Serialize(out); }, [&](CStream& in) { read.Serialize(in); });
  ASSERT_EQ(read.count(), 2u);
  EXPECT_EQ(read.at(0)->latitude, 47.3769);
  EXPECT_EQ(read.at(0)->longitude, 8.5417);
  EXPECT_EQ(read.at(0)->name, u"Zürich");
  EXPECT_EQ(read.at(0)->comment, u"Line one\r\nLine two = 3");
  EXPECT_EQ(read.at(1)->name, u"");
}

TEST_F(WaypointListFile, AnOldListRecordLeavesTheListEmpty) {
  WaypointList read;
  read.Append(waypoint(1, 1, u"Stale", u""));
  saveAndLoad(
      path(), [&](CStream& out) { out.Put(int32_t{99}); }, [&](CStream& in) { read.Serialize(in); });
  EXPECT_TRUE(read.empty());
}

TEST_F(WaypointListFile, AnOldWaypointRecordIsKeptWithItsDefaults) {
  WaypointList read;
  saveAndLoad(
      path(),
      [&](CStream& out) {
        out.Put(int32_t{100});
        out.Put(uint32_t{2});
        out.Put(int32_t{99});
        waypoint(3, 4, u"B", u"b")->Serialize(out);
      },
      [&](CStream& in) { read.Serialize(in); });
  ASSERT_EQ(read.count(), 2u);
  EXPECT_EQ(read.at(0)->name, u"");
  EXPECT_EQ(read.at(0)->latitude, 0.0);
  EXPECT_EQ(read.at(1)->name, u"B");
}

TEST_F(WaypointListFile, ACountBeyondTheDataStopsAtItsEnd) {
  WaypointList read;
  saveAndLoad(
      path(),
      [&](CStream& out) {
        out.Put(int32_t{100});
        out.Put(uint32_t{3000000000u});
        waypoint(3, 4, u"Only", u"")->Serialize(out);
      },
      [&](CStream& in) { read.Serialize(in); });
  EXPECT_EQ(names(read), std::vector<std::u16string>{u"Only"});
}

TEST(WaypointList, RemoveDestroysOnlyAWaypointOfTheList) {
  WaypointList list;
  Waypoint* first = list.Append(waypoint(0, 0, u"Wp#0", u""));
  list.Append(waypoint(0, 0, u"Wp#1", u""));
  Waypoint stranger;
  list.Remove(&stranger);
  list.Remove(first);
  EXPECT_EQ(names(list), std::vector<std::u16string>{u"Wp#1"});
}

}  // namespace
