// A position in decimal degrees (north and east positive) and, for the
// centre, the metres per display unit. Also the degrees-and-minutes text
// form and the stream record of the centre.
#pragma once

#include <string>

class CStream;

struct DegreesMinutes {
  char16_t latitudeLetter = u'N';
  int latitudeDegrees = 0;
  float latitudeMinutes = 0;
  char16_t longitudeLetter = u'E';
  int longitudeDegrees = 0;
  float longitudeMinutes = 0;
};

class Coordinate {
 public:
  double latitude = 0;
  double longitude = 0;

  void set(double lat, double lon) { latitude = lat; longitude = lon; }
  void copyPositionTo(Coordinate& other) const { other.latitude = latitude; other.longitude = longitude; }
  void clear() { latitude = 0; longitude = 0; }
  double unitDivisor() const { return unitDivisor_; }
  void setUnitDivisor(double divisor) { unitDivisor_ = divisor; }

  DegreesMinutes toDegreesMinutes() const;
  void fromDegreesMinutes(int latDegrees, double latMinutes, const std::u16string& latLetter,
                          int lonDegrees, double lonMinutes, const std::u16string& lonLetter);
  // "N 47° 36.000\r\nW 122° 30.000" (twoLines) or with one blank between.
  std::u16string format(bool twoLines) const;

  // int 100, latitude, longitude, divisor; old divisors are replaced on read.
  void serialize(CStream& stream);

 private:
  double unitDivisor_ = 0;
};
