/*
 * Converts between display units and their metres-per-unit divisors, and maps divisors found in
 * stored settings to the current ones. The comparisons are exact, so a value that is only close
 * counts as unknown.
 */
#include "geo/distance_units.h"

namespace {

// Divisors that settings written by other versions hold for the mile units.
constexpr double kForeignStatuteMileDivisor = 1621.3712;
constexpr double kForeignNauticalMileDivisor = 1179.9856;

// Older settings held units per degree instead of metres per unit.
constexpr double kOldKilometreDivisor = 110.4768;
constexpr double kOldStatuteMileDivisor = 69.048;
constexpr double kOldNauticalMileDivisor = 60.0;

}  // namespace

double divisorOf(DistanceUnit unit) {
  switch (unit) {
    case DistanceUnit::Kilometers: return kKilometreDivisor;
    case DistanceUnit::StatuteMiles: return kStatuteMileDivisor;
    case DistanceUnit::NauticalMiles: return kNauticalMileDivisor;
  }
  // Reached only by a value outside the enumeration, for example one cast from an integer.
  return kStatuteMileDivisor;
}

// The old units-per-degree values are not known here: 60.0 gives nullopt until canonicalDivisor
// has made it 1852.0.
std::optional<DistanceUnit> unitOfDivisor(double divisor) {
  if (divisor == kKilometreDivisor) return DistanceUnit::Kilometers;
  if (divisor == kStatuteMileDivisor || divisor == kForeignStatuteMileDivisor) return DistanceUnit::StatuteMiles;
  if (divisor == kNauticalMileDivisor || divisor == kForeignNauticalMileDivisor) return DistanceUnit::NauticalMiles;
  return std::nullopt;
}

// Applying it twice is harmless, since none of the results is itself a value to be replaced.
double canonicalDivisor(double divisor) {
  if (divisor == kOldKilometreDivisor) return kKilometreDivisor;
  if (divisor == kOldStatuteMileDivisor || divisor == kForeignStatuteMileDivisor) return kStatuteMileDivisor;
  if (divisor == kOldNauticalMileDivisor || divisor == kForeignNauticalMileDivisor) return kNauticalMileDivisor;
  return divisor;
}
