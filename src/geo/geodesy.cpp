/*
 * Solves the two basic problems on the WGS 84 ellipsoid: distance and bearings between two points,
 * and the point reached from a start by bearing and distance. The inverse overloads bring their
 * input into ReducedPoint form and end in vincentyInverse, which hands pairs that do not converge
 * to sphericalInverse. direct runs the same theory the other way and shares seriesA, seriesB and
 * deltaSigma with it. Angles come in and go out in degrees and are radians in between.
 * compassPointText turns a bearing into a short label.
 */
#include "geo/geodesy.h"

#include <cmath>
#include <numbers>

namespace {

// WGS 84.
constexpr double kSemiMajor = 6378137.0;
constexpr double kFlattening = 1.0 / 298.257223563;
constexpr double kSemiMinor = kSemiMajor * (1.0 - kFlattening);
// The difference is divided by the square of the minor axis, not the major one; the series below
// expect this form.
constexpr double kSecondEccentricitySquared =
    (kSemiMajor * kSemiMajor - kSemiMinor * kSemiMinor) / (kSemiMinor * kSemiMinor);
// In radians. On the earth's radius this is about 0.3 micrometres.
constexpr double kTolerance = 5e-14;
// Vincenty's iteration converges in a handful of steps except for nearly
// antipodal pairs, where it may oscillate for ever; past this bound the
// spherical estimate answers instead.
constexpr int kMaxIterations = 200;
// Mean radius of the ellipsoid, (2a + b) / 3, for the spherical fallback.
constexpr double kMeanRadius = (2.0 * kSemiMajor + kSemiMinor) / 3.0;

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Brings an atan2 result into the range from 0 up to but not including 360. An offset of 360 only
// lifts negative angles, -90 becoming 270, while 180 also turns the direction round, 90 becoming
// 270.
double normalisedDegrees(double radians, double offset) {
  double degrees = std::fmod(radians * kDegreesPerRadian + offset, 360.0);
  if (degrees < 0) degrees += 360.0;
  if (degrees >= 360.0) degrees = 0;  // fmod of -tiny + 360 can round to 360
  return degrees;
}

// Scales the minor axis for the length of the geodesic. For 0, a line along the equator, it gives
// 1.
double seriesA(double uSquared) {
  return 1 + uSquared / 16384 * (4096 + uSquared * (-768 + uSquared * (320 - 175 * uSquared)));
}

// Gives 0 along the equator, which makes deltaSigma vanish there.
double seriesB(double uSquared) {
  return uSquared / 1024 * (256 + uSquared * (-128 + uSquared * (74 - 47 * uSquared)));
}

// The difference between the arc on the auxiliary sphere and the one that the length alone
// suggests. The inverse solution subtracts it, and the direct one adds it.
double deltaSigma(double b, double sinSigma, double cosSigma, double cos2SigmaM) {
  const double cos2SigmaMSquared = cos2SigmaM * cos2SigmaM;
  return b * sinSigma *
         (cos2SigmaM + b / 4 *
                           (cosSigma * (-1 + 2 * cos2SigmaMSquared) -
                            b / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) * (-3 + 4 * cos2SigmaMSquared)));
}

// Great-circle distance and bearings on the mean sphere; within a few tenths
// of a percent of the geodesic, used only where Vincenty does not converge.
InverseResult sphericalInverse(const ReducedPoint& from, const ReducedPoint& to) {
  const double dLambda = to.lambda - from.lambda;
  const double sinHalfPhi = std::sin((to.phi - from.phi) / 2);
  const double sinHalfLambda = std::sin(dLambda / 2);
  double h = sinHalfPhi * sinHalfPhi + std::cos(from.phi) * std::cos(to.phi) * sinHalfLambda * sinHalfLambda;
  // Rounding can push h slightly above 1 for opposite points, and asin would then return NaN.
  h = std::fmin(1.0, std::fmax(0.0, h));
  InverseResult result;
  result.metres = 2 * kMeanRadius * std::asin(std::sqrt(h));
  const double y = std::sin(dLambda) * std::cos(to.phi);
  const double x = std::cos(from.phi) * std::sin(to.phi) - std::sin(from.phi) * std::cos(to.phi) * std::cos(dLambda);
  result.initialBearing = normalisedDegrees(std::atan2(y, x), 360.0);
  // The formula for the initial bearing with the two points exchanged, which flips the sign of the
  // longitude difference. It already points from the second point back to the first, so the offset
  // is 360 and not the 180 used in vincentyInverse.
  const double yBack = -std::sin(dLambda) * std::cos(from.phi);
  const double xBack =
      std::cos(to.phi) * std::sin(from.phi) - std::sin(to.phi) * std::cos(from.phi) * std::cos(dLambda);
  result.backBearing = normalisedDegrees(std::atan2(yBack, xBack), 360.0);
  return result;
}

// Iterates the longitude difference on the auxiliary sphere until it settles, then derives length
// and bearings from the last round. Equal points and non-finite input return the default result
// before any of this.
InverseResult vincentyInverse(const ReducedPoint& from, const ReducedPoint& to) {
  InverseResult result;
  if (from.latitude == to.latitude && from.longitude == to.longitude) return result;
  if (!std::isfinite(from.latitude) || !std::isfinite(from.longitude) || !std::isfinite(to.latitude) ||
      !std::isfinite(to.longitude)) {
    return result;
  }

  const double sinU1 = from.sinU, cosU1 = from.cosU;
  const double sinU2 = to.sinU, cosU2 = to.cosU;
  // The difference is not wrapped: from 179 to -179 it is -358 degrees. That acts like 2 degrees,
  // because lambda is used only through its sine and cosine and to test for convergence.
  const double l = to.lambda - from.lambda;
  double lambda = l;
  double lambdaNext = l;
  // Declared outside the loop because the length is computed from the values of its last round.
  double sinSigma = 0, cosSigma = 1, sigma = 0, cosSquaredAlpha = 1, cos2SigmaM = 0;
  bool converged = false;
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    const double sinLambda = std::sin(lambda);
    const double cosLambda = std::cos(lambda);
    const double across = cosU2 * sinLambda;
    const double along = cosU1 * sinU2 - sinU1 * cosU2 * cosLambda;
    sinSigma = std::sqrt(across * across + along * along);
    if (sinSigma == 0) return result;  // the same point written another way (a pole, or ±180)
    cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
    sigma = std::atan2(sinSigma, cosSigma);
    // Divides by sinSigma, so the test for 0 above has to stay ahead of it.
    const double sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
    cosSquaredAlpha = 1 - sinAlpha * sinAlpha;
    // Along the equator cos²α is 0 and the term drops out.
    cos2SigmaM = cosSquaredAlpha != 0 ? cosSigma - 2 * sinU1 * sinU2 / cosSquaredAlpha : 0;
    const double c = kFlattening / 16 * cosSquaredAlpha * (4 + kFlattening * (4 - 3 * cosSquaredAlpha));
    lambdaNext = l + (1 - c) * kFlattening * sinAlpha *
                         (sigma + c * sinSigma * (cos2SigmaM + c * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
    // A NaN never passes this comparison, so such a pair runs to the iteration bound and gets the
    // spherical answer.
    if (std::fabs(lambda - lambdaNext) <= kTolerance) {
      converged = true;
      break;
    }
    lambda = lambdaNext;
  }
  if (!converged) return sphericalInverse(from, to);

  // Along the equator this is 0, so the series give 1 and 0. sigma is then the longitude
  // difference divided by (1 - flattening), and the length comes out as the major axis times the
  // longitude difference, as it must on a circle.
  const double uSquared = cosSquaredAlpha * kSecondEccentricitySquared;
  const double a = seriesA(uSquared);
  const double b = seriesB(uSquared);
  result.metres = kSemiMinor * a * (sigma - deltaSigma(b, sinSigma, cosSigma, cos2SigmaM));
  const double sinLambda = std::sin(lambdaNext);
  const double cosLambda = std::cos(lambdaNext);
  result.initialBearing =
      normalisedDegrees(std::atan2(cosU2 * sinLambda, cosU1 * sinU2 - sinU1 * cosU2 * cosLambda), 360.0);
  // atan2 gives the direction in which the line travels on at the second point, and the offset of
  // 180 turns it back to the first. Going due east on the equator, 90 becomes 270.
  result.backBearing =
      normalisedDegrees(std::atan2(cosU1 * sinLambda, -sinU1 * cosU2 + cosU1 * sinU2 * cosLambda), 180.0);
  if (!std::isfinite(result.metres) || !std::isfinite(result.initialBearing) ||
      !std::isfinite(result.backBearing)) {
    return sphericalInverse(from, to);
  }
  return result;
}

// compassPointText returns references to these strings, so they must outlive the call.
const std::u16string kNorth = u"N";
const std::u16string kNorthEast = u"NE";
const std::u16string kEast = u"E";
const std::u16string kSouthEast = u"SE";
const std::u16string kSouth = u"S";
const std::u16string kSouthWest = u"SW";
const std::u16string kWest = u"W";
const std::u16string kNorthWest = u"NW";
const std::u16string kUnknown = u"?";

}  // namespace

// Precomputes what depends on one point alone, so a point measured against many others needs this
// only once. u is the latitude on the auxiliary sphere, slightly nearer the equator: 45 degrees
// becomes about 44.904.
ReducedPoint reducePoint(double latitude, double longitude) {
  ReducedPoint p;
  p.latitude = latitude;
  p.longitude = longitude;
  p.phi = latitude * kRadiansPerDegree;
  p.lambda = longitude * kRadiansPerDegree;
  const double u = std::atan((1 - kFlattening) * std::tan(p.phi));
  p.sinU = std::sin(u);
  p.cosU = std::cos(u);
  return p;
}

InverseResult inverse(const ReducedPoint& from, const ReducedPoint& to) { return vincentyInverse(from, to); }

InverseResult inverse(const Coordinate& from, const Coordinate& to) {
  return inverse(from.latitude, from.longitude, to.latitude, to.longitude);
}

InverseResult inverse(double lat1, double lon1, double lat2, double lon2) {
  return vincentyInverse(reducePoint(lat1, lon1), reducePoint(lat2, lon2));
}

// Returns the start position when the distance is 0 or an input is not finite. The result's unit
// divisor is 0 in every case, since only the position is copied.
Coordinate direct(const Coordinate& from, double bearingDegrees, double metres) {
  Coordinate result;
  from.copyPositionTo(result);
  if (metres == 0 || !std::isfinite(metres) || !std::isfinite(bearingDegrees) || !std::isfinite(from.latitude) ||
      !std::isfinite(from.longitude)) {
    return result;
  }

  const double alpha1 = bearingDegrees * kRadiansPerDegree;
  const double sinAlpha1 = std::sin(alpha1);
  const double cosAlpha1 = std::cos(alpha1);
  const double phi1 = from.latitude * kRadiansPerDegree;
  const double lambda1 = from.longitude * kRadiansPerDegree;
  const double tanU1 = (1 - kFlattening) * std::tan(phi1);
  const double u1 = std::atan(tanU1);
  const double sinU1 = std::sin(u1);
  const double cosU1 = std::cos(u1);
  // The arc from the point where the line crosses the equator to the start. The midpoint term in
  // the loop is measured from there.
  const double sigma1 = std::atan2(tanU1, cosAlpha1);
  // Sine of the line's azimuth at the equator. It is the same all along the geodesic, so it can be
  // taken from the start alone.
  const double sinAlpha = cosU1 * sinAlpha1;
  const double cosSquaredAlpha = 1 - sinAlpha * sinAlpha;
  const double uSquared = cosSquaredAlpha * kSecondEccentricitySquared;
  const double a = seriesA(uSquared);
  const double b = seriesB(uSquared);

  const double sigmaStart = metres / (kSemiMinor * a);
  double sigma = sigmaStart;
  double cos2SigmaM = 0;
  // The series converges quickly for every distance; the bound only guards
  // against a tolerance that rounding never lets it reach.
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    // Depends on sigma and must be renewed in each round. The value of the last round is used
    // again below for the longitude.
    cos2SigmaM = std::cos(2 * sigma1 + sigma);
    const double previous = sigma;
    sigma = sigmaStart + deltaSigma(b, std::sin(sigma), std::cos(sigma), cos2SigmaM);
    if (std::fabs(sigma - previous) <= kTolerance) break;
  }

  const double sinSigma = std::sin(sigma);
  const double cosSigma = std::cos(sigma);
  // Together with sinAlpha this forms the second argument of atan2, which keeps the latitude
  // accurate near the poles, where an arcsine would lose digits.
  const double t = sinU1 * sinSigma - cosU1 * cosSigma * cosAlpha1;
  const double phi2 = std::atan2(sinU1 * cosSigma + cosU1 * sinSigma * cosAlpha1,
                                 (1 - kFlattening) * std::sqrt(sinAlpha * sinAlpha + t * t));
  const double lambda = std::atan2(sinSigma * sinAlpha1, cosU1 * cosSigma - sinU1 * sinSigma * cosAlpha1);
  const double c = kFlattening / 16 * cosSquaredAlpha * (4 + kFlattening * (4 - 3 * cosSquaredAlpha));
  // Takes the longitude difference from the auxiliary sphere back to the ellipsoid. Due east on
  // the equator, lambda is metres divided by the minor axis, and the correction leaves metres
  // divided by the major axis.
  const double l = lambda - (1 - c) * kFlattening * sinAlpha *
                                (sigma + c * sinSigma * (cos2SigmaM + c * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
  const double latitude = std::fmod(phi2 * kDegreesPerRadian, 360.0);
  // fmod keeps the sign: a longitude that passes 180 stays beyond it.
  const double longitude = std::fmod((lambda1 + l) * kDegreesPerRadian, 360.0);
  // Both are stored or neither, so a failed computation leaves the start position whole.
  if (std::isfinite(latitude) && std::isfinite(longitude)) result.set(latitude, longitude);
  return result;
}

// Expects a bearing from 0 to 360, both included. A negative or larger value and NaN fail every
// comparison and give "?".
const std::u16string& compassPointText(double b) {
  // Seven sectors of 46 degrees and a narrower north-west one, as the list
  // has always shown them.
  if ((b >= 338 && b <= 360) || (b >= 0 && b < 24)) return kNorth;
  // Each sector includes its lower bound and excludes its upper one, so 24 is already NE and 70 is
  // E. The last one runs only from 300 to 338, because north begins at 338.
  if (b >= 24 && b < 70) return kNorthEast;
  if (b >= 70 && b < 116) return kEast;
  if (b >= 116 && b < 162) return kSouthEast;
  if (b >= 162 && b < 208) return kSouth;
  if (b >= 208 && b < 254) return kSouthWest;
  if (b >= 254 && b < 300) return kWest;
  if (b >= 300 && b < 338) return kNorthWest;
  return kUnknown;
}
