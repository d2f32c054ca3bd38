/*
 * Builds the status line from the receiver's state, converting UTF-8 pieces to UTF-16. Satellite
 * counts are appended only while searching or with a fix, and the error only with a fix, so values
 * left over from earlier do not show in the other states.
 */
#include "gps/gps_state.h"

#include <cstdio>

#include "persist/text_util.h"

namespace {

std::u16string satellitesText(const GpsState& state) {
  char text[64];
  std::snprintf(text, sizeof text, ", %d/%d sats", state.satellitesUsed, state.satellitesSeen);
  return fromUtf8(text);
}

// From 9.95 up, one decimal would round to 10.0 or more, so the value is printed whole: 4.46 gives
// 4.5, 9.96 gives 10.
std::u16string errorText(double metres) {
  char text[64];
  std::snprintf(text, sizeof text, metres < 9.95 ? ", \xC2\xB1%.1f m" : ", \xC2\xB1%.0f m", metres);
  return fromUtf8(text);
}

}  // namespace

std::u16string gpsStatusText(const GpsState& state, const std::string& gpsdAddress) {
  switch (state.kind) {
    case GpsFixKind::Off:
      return u"GPS off";
    case GpsFixKind::Connecting:
      return u"Connecting to gpsd at " + fromUtf8(gpsdAddress);
    case GpsFixKind::NoGpsd:
      return u"No gpsd at " + fromUtf8(gpsdAddress);
    case GpsFixKind::NoReceiver:
      return u"No receiver";
    case GpsFixKind::Searching:
      return u"Searching" + satellitesText(state);
    case GpsFixKind::Fix2D:
    case GpsFixKind::Fix3D: {
      std::u16string text = state.kind == GpsFixKind::Fix2D ? u"2D fix" : u"3D fix";
      text += satellitesText(state);
      // A negative or NaN error fails this comparison and is left out.
      if (state.horizontalError && *state.horizontalError >= 0) text += errorText(*state.horizontalError);
      return text;
    }
  }
  return {};
}
