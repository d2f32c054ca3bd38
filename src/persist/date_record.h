// The program's date record: eight unsigned 16-bit fields. GPX dates fill
// year, month and day; the clock fills all eight.
#pragma once

#include <cstdint>

struct DateRecord {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t dayOfWeek = 0;
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t milliseconds = 0;

  friend bool operator==(const DateRecord&, const DateRecord&) = default;
};
