/*
 * Compares the status line for each kind of state with its full expected text, including the
 * rounding of the error around 10 m and a negative error that is left out.
 */
#include "gps/gps_state.h"

#include <gtest/gtest.h>

#include "persist/text_util.h"

namespace {

TEST(GpsStatusTextTest, NamesEachStateAsTheStatusBarShowsIt) {
  struct Case {
    GpsFixKind kind;
    int used;
    int seen;
    std::optional<double> error;
    const char* text;
  };
  // The NoReceiver case carries satellite counts and an error that must not appear in its text.
  const Case cases[] = {
      {GpsFixKind::Off, 0, 0, {}, "GPS off"},
      {GpsFixKind::Connecting, 0, 0, {}, "Connecting to gpsd at localhost:2947"},
      {GpsFixKind::NoGpsd, 0, 0, {}, "No gpsd at localhost:2947"},
      {GpsFixKind::NoReceiver, 5, 9, 3.0, "No receiver"},
      {GpsFixKind::Searching, 0, 4, {}, "Searching, 0/4 sats"},
      {GpsFixKind::Fix2D, 3, 6, {}, "2D fix, 3/6 sats"},
      {GpsFixKind::Fix3D, 7, 8, 22.8, "3D fix, 7/8 sats, \xC2\xB1" "23 m"},
      {GpsFixKind::Fix3D, 12, 14, 4.46, "3D fix, 12/14 sats, \xC2\xB1" "4.5 m"},
      // Rounding 9.96 to one decimal would print "10.0": it goes whole.
      {GpsFixKind::Fix3D, 12, 14, 9.96, "3D fix, 12/14 sats, \xC2\xB1" "10 m"},
      {GpsFixKind::Fix2D, 3, 6, -1.0, "2D fix, 3/6 sats"},
  };
  for (const Case& c : cases) {
    GpsState state;
    state.kind = c.kind;
    state.satellitesUsed = c.used;
    state.satellitesSeen = c.seen;
    state.horizontalError = c.error;
    // Compared as UTF-8, where the plus-minus sign is the two bytes C2 B1.
    EXPECT_EQ(toUtf8(gpsStatusText(state, "localhost:2947")), c.text);
  }
}

}  // namespace
