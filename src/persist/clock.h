// The local clock as a date record. Tests replace it to make time-dependent
// output (page names, log lines, note times) repeatable.
#pragma once

#include <functional>

#include "persist/date_record.h"

DateRecord localNow();

// Replaces the clock until called again with an empty function.
void setClockForTesting(std::function<DateRecord()> clock);
