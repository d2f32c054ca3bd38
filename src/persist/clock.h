// The local clock as a date record. Tests replace it to make time-dependent
// output (page names, log lines, note times) repeatable.
#pragma once

#include <ctime>
#include <functional>

#include "persist/date_record.h"

DateRecord localNow();

// The broken-down time as a date record, with the milliseconds given.
DateRecord dateRecordOf(const std::tm& time, uint16_t milliseconds);

// A local date and time (year to second; milliseconds kept) as UTC, with
// the system time zone's rules for that date, daylight saving included. A
// local time that a clock change skips or repeats takes the zone's guess.
// A record that is no date (month 0) comes back unchanged.
DateRecord localToUtc(const DateRecord& local);
// The other way: a UTC date and time as the system time zone's local time
// for that moment (milliseconds kept). A record that is no date (month 0)
// comes back unchanged.
DateRecord utcToLocal(const DateRecord& utc);

// Replaces the clock until called again with an empty function.
void setClockForTesting(std::function<DateRecord()> clock);
