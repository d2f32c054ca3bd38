// How the loader reads the texts expat hands it: numbers, dates and booleans
// parsed from the start of a text the way the C scanners do, and UTF-8
// decoded into the records' UTF-16 strings (ASCII sixteen bytes at a time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "persist/date_record.h"

class LogText;

namespace gpx {

// A decimal number from the start of the text (leading white space and a
// plus sign skipped); false, and `value` untouched, when none starts there.
bool parseDouble(const char* text, size_t length, double& value);
// An integer the same way, clamped to the int32 range like a 32-bit strtol;
// `text` moves past the digits read.
bool parseInteger(const char*& text, const char* end, int32_t& value);
// "%d-%d-%d": year, month and day; fields the text does not reach stay 0.
// A time of day that follows in UTC ("T19:00:00Z") is kept too.
DateRecord parseDate(const char* text, size_t length);
// The text is "true" in any case.
bool equalsTrueIgnoringCase(const char* text, size_t length);

// Decodes well-formed UTF-8 into at most `room` UTF-16 units and returns
// how many it wrote. A sequence cut by the end of the text or of the room
// ends the text instead of reading or writing past it.
size_t decodeWellFormedUtf8(const char* text, size_t length, char16_t* out, size_t room);

// target := the text decoded. `wellFormed` promises valid UTF-8, as expat
// always delivers it; other bytes are repaired as fromUtf8 does.
void assignUtf8(std::u16string& target, const char* text, size_t length, bool wellFormed);
// The same for a log's text: short ones are shared, long ones keep their
// UTF-8 until first read.
void assignUtf8(LogText& target, const char* text, size_t length, bool wellFormed);

}  // namespace gpx
