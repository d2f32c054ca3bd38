#include "geo/coordinate.h"

#include <cmath>
#include <cstdio>

#include "geo/distance_units.h"
#include "persist/stream.h"

namespace {

constexpr int32_t kRecordVersion = 100;

void splitDegrees(double value, char16_t negativeLetter, char16_t positiveLetter, char16_t& letter,
                  int& degrees, float& minutes) {
  // A value no position has (not finite, or more degrees than an int holds)
  // reads as 0, like a number that cannot be parsed; converting it would be
  // undefined.
  if (!(std::fabs(value) < 2147483647.0)) value = 0;
  letter = value < 0 ? negativeLetter : positiveLetter;
  const double magnitude = std::fabs(value);
  degrees = static_cast<int>(magnitude);
  minutes = static_cast<float>((magnitude - degrees) * 60.0);
  // Minutes that print as 60.000 (with three decimals) carry into the
  // degrees: 52.9999999 is N 53° 0.000, never N 52° 60.000. Below that
  // threshold every field shows the minutes below 60, and a dialog that
  // reads them back accepts them.
  if (static_cast<double>(minutes) >= 59.9995) {
    ++degrees;
    minutes = 0;
  }
}

// One "%S %i° %.3f" field; the numbers are ASCII, so they widen byte by byte.
void appendField(std::u16string& out, char16_t letter, int degrees, float minutes) {
  char number[64];
  out += letter;
  out += u' ';
  int length = std::snprintf(number, sizeof number, "%i", degrees);
  out.append(number, number + length);
  out += u"\u00b0 ";
  length = std::snprintf(number, sizeof number, "%.3f", static_cast<double>(minutes));
  if (length < 0) length = 0;
  if (length >= static_cast<int>(sizeof number)) length = sizeof number - 1;
  out.append(number, number + length);
}

}  // namespace

DegreesMinutes Coordinate::toDegreesMinutes() const {
  DegreesMinutes dm;
  splitDegrees(latitude, u'S', u'N', dm.latitudeLetter, dm.latitudeDegrees, dm.latitudeMinutes);
  splitDegrees(longitude, u'W', u'E', dm.longitudeLetter, dm.longitudeDegrees, dm.longitudeMinutes);
  return dm;
}

void Coordinate::fromDegreesMinutes(int latDegrees, double latMinutes, const std::u16string& latLetter,
                                    int lonDegrees, double lonMinutes, const std::u16string& lonLetter) {
  // The letter alone decides the hemisphere; a sign typed on the degrees is ignored.
  latitude = std::abs(static_cast<double>(latDegrees)) + latMinutes / 60.0;
  if (latLetter == u"S") latitude = -latitude;
  longitude = std::abs(static_cast<double>(lonDegrees)) + lonMinutes / 60.0;
  if (lonLetter == u"W") longitude = -longitude;
}

std::u16string Coordinate::format(bool twoLines) const {
  const DegreesMinutes dm = toDegreesMinutes();
  std::u16string out;
  out.reserve(40);
  appendField(out, dm.latitudeLetter, dm.latitudeDegrees, dm.latitudeMinutes);
  out += twoLines ? u"\r\n" : u" ";
  appendField(out, dm.longitudeLetter, dm.longitudeDegrees, dm.longitudeMinutes);
  return out;
}

void Coordinate::serialize(CStream& stream) {
  if (stream.IsWriting()) {
    stream.Put(kRecordVersion);
    stream.Put(latitude);
    stream.Put(longitude);
    stream.Put(unitDivisor_);
    return;
  }
  latitude = 0;
  longitude = 0;
  unitDivisor_ = kStatuteMileDivisor;
  int32_t version = 0;
  stream.Get(version);
  if (version >= kRecordVersion) {
    stream.Get(latitude);
    stream.Get(longitude);
    stream.Get(unitDivisor_);
  }
  unitDivisor_ = canonicalDivisor(unitDivisor_);
}
