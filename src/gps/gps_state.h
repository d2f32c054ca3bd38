// What the receiver reports through gpsd, as the list and the status bar
// use it: how far the receiver is (from no gpsd at all to a 3D fix), its
// position while it has a fix, the satellites and the estimated horizontal
// error. gpsStatusText is the one line the status bar shows for it.
#pragma once

#include <optional>
#include <string>

enum class GpsFixKind {
  Off,         // following is switched off
  Connecting,  // a connection to gpsd is under way, or gpsd has not yet listed its receivers
  NoGpsd,      // gpsd does not answer at the address, or went away
  NoReceiver,  // gpsd runs but no receiver is active, or it went silent
  Searching,   // the receiver reports, without a fix
  Fix2D,
  Fix3D,
};

struct GpsState {
  GpsFixKind kind = GpsFixKind::Off;
  // Valid while hasFix(): degrees, north and east positive.
  double latitude = 0;
  double longitude = 0;
  // Metres; gpsd leaves it out when the receiver gives nothing to derive it from.
  std::optional<double> horizontalError;
  int satellitesUsed = 0;
  int satellitesSeen = 0;

  bool hasFix() const { return kind == GpsFixKind::Fix2D || kind == GpsFixKind::Fix3D; }
};

// "GPS off", "Connecting to gpsd at localhost:2947", "No gpsd at
// localhost:2947", "No receiver", "Searching, 0/4 sats", "2D fix, 3/6 sats",
// "3D fix, 7/8 sats, ±23 m" (an error below 10 m with one decimal).
std::u16string gpsStatusText(const GpsState& state, const std::string& gpsdAddress);
