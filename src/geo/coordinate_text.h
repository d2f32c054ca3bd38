// Reads a position typed the ways geocachers write one: decimal degrees
// ("46.0505, 14.5055", "-33.86 151.21"), degrees and minutes
// ("N 46° 03.030 E 014° 30.330", the listing site's form), degrees, minutes
// and seconds (46°03'01.8"N 14°30'19.8"E), with the hemisphere letters N, S,
// E, W before or after each half, in either case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct TypedPosition {
  double latitude = 0;
  double longitude = 0;
};

// Empty when the text is not a position or is out of range (latitude beyond
// 90°, longitude beyond 180°, minutes or seconds of 60 or more).
std::optional<TypedPosition> parseTypedPosition(std::u16string_view text);

struct TypedPositionReading {
  std::optional<TypedPosition> position;
  // Empty when the text is a position; else one sentence naming what is
  // wrong ("The latitude is beyond 90° (N or S).") for the user to read.
  std::u16string problem;
};
TypedPositionReading readTypedPosition(std::u16string_view text);
