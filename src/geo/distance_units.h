// The three display units and their divisors (metres per unit).
#pragma once

#include <optional>

enum class DistanceUnit { Kilometers = 0, StatuteMiles = 1, NauticalMiles = 2 };

inline constexpr double kKilometreDivisor = 1000.0;
inline constexpr double kStatuteMileDivisor = 1609.344;
inline constexpr double kNauticalMileDivisor = 1852.0;

double divisorOf(DistanceUnit unit);
// The unit whose divisor equals the value exactly; the divisors that settings
// written elsewhere hold (1621.3712, 1179.9856) select their mile units too.
std::optional<DistanceUnit> unitOfDivisor(double divisor);
// Replaces divisors of older settings (110.4768, 69.048, 60.0) and of other
// writers (1621.3712, 1179.9856) by the true ones; others stay.
double canonicalDivisor(double divisor);
