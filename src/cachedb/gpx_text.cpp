#include "cachedb/gpx_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <charconv>
#include <limits>
#include <system_error>

#include "cachedb/geocache.h"
#include "persist/text_util.h"

namespace gpx {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Leading white space and a plus sign, as the C scanners accept them.
const char* skipNumberPrefix(const char* text, const char* end) {
  while (text < end && isSpace(*text)) ++text;
  if (text < end && *text == '+' && text + 1 < end && *(text + 1) != '-') ++text;
  return text;
}

// Gives the target a buffer of exactly the text's size. A plain assign
// would keep a larger buffer from an earlier, longer value (a cache's name is
// first its desc) or round a short one up; across a large file that slack
// adds up to megabytes.
void assignExact(std::u16string& target, std::u16string_view text) {
  if (text.size() <= 7) {
    if (target.capacity() > 7) std::u16string().swap(target);
    target.assign(text);
  } else {
    target = std::u16string(text);
  }
}

bool isAscii(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0x80) != 0) return false;
  }
  return true;
}

// Texts this short are decoded on the stack: names, codes, log types.
constexpr size_t kShortText = 64;
// Log texts of up to 48 units are shared, so those of up to three bytes a
// unit are decoded to look them up; longer ones go to the log as UTF-8.
constexpr size_t kLogTextDecodedNow = 144;

// Decodes a text into `shortUnits` (room for `shortLength` + 16 units) when
// it is that short, else into a buffer reused from call to call on this
// thread; the view is valid until the next call.
std::u16string_view decodeUtf8(const char* text, size_t length, bool wellFormed, char16_t* shortUnits,
                               size_t shortLength, std::u16string& repaired) {
  if (!wellFormed && !isAscii(text, length)) {
    repaired = fromUtf8(std::string_view(text, length));
    return repaired;
  }
  char16_t* out = shortUnits;
  if (length > shortLength) {
    thread_local std::u16string scratch;  // grows to the longest text loaded
    if (scratch.size() < length + 16) scratch.resize(length + 16);
    out = scratch.data();
  }
  // Never more units than bytes; the room past them takes the block stores.
  return {out, decodeWellFormedUtf8(text, length, out, length + 16)};
}

}  // namespace

bool parseDouble(const char* text, size_t length, double& value) {
  const char* end = text + length;
  const char* start = skipNumberPrefix(text, end);
  double parsed = 0;
  auto result = std::from_chars(start, end, parsed, std::chars_format::general);
  if (result.ec != std::errc()) return false;
  value = parsed;
  return true;
}

bool parseInteger(const char*& text, const char* end, int32_t& value) {
  const char* start = skipNumberPrefix(text, end);
  long long parsed = 0;
  auto result = std::from_chars(start, end, parsed);
  if (result.ec == std::errc::result_out_of_range) {
    const char* digits = start;
    bool negative = digits < end && *digits == '-';
    if (negative) ++digits;
    while (digits < end && *digits >= '0' && *digits <= '9') ++digits;
    value = negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    text = digits;
    return true;
  }
  if (result.ec != std::errc()) return false;
  if (parsed > std::numeric_limits<int32_t>::max()) parsed = std::numeric_limits<int32_t>::max();
  if (parsed < std::numeric_limits<int32_t>::min()) parsed = std::numeric_limits<int32_t>::min();
  value = static_cast<int32_t>(parsed);
  text = result.ptr;
  return true;
}

namespace {

// Two digits at `text`, at most `limit`.
bool readTwoDigits(const char*& text, const char* end, int limit, uint16_t& value) {
  if (end - text < 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return false;
  const int read = (text[0] - '0') * 10 + (text[1] - '0');
  if (read > limit) return false;
  value = static_cast<uint16_t>(read);
  text += 2;
  return true;
}

// "THH:MM:SS[.fff]Z" after the date: a time of day given in UTC is kept, so
// an export writes it back; one in another zone, or in none, is not (the
// date stays the date the file names, and the record has no zone).
void readUtcTimeOfDay(const char* text, const char* end, DateRecord& date) {
  DateRecord time;
  if (text >= end || *text++ != 'T' || !readTwoDigits(text, end, 23, time.hour) || text >= end || *text++ != ':' ||
      !readTwoDigits(text, end, 59, time.minute) || text >= end || *text++ != ':' ||
      !readTwoDigits(text, end, 60, time.second)) {
    return;
  }
  if (text < end && *text == '.') {
    ++text;
    int digits = 0;
    int milliseconds = 0;
    for (; text < end && *text >= '0' && *text <= '9'; ++text, ++digits) {
      if (digits < 3) milliseconds = milliseconds * 10 + (*text - '0');
    }
    if (digits == 0) return;
    for (; digits < 3; ++digits) milliseconds *= 10;
    time.milliseconds = static_cast<uint16_t>(milliseconds);
  }
  if (text >= end || *text != 'Z') return;
  date.hour = time.hour;
  date.minute = time.minute;
  date.second = time.second;
  date.milliseconds = time.milliseconds;
}

}  // namespace

DateRecord parseDate(const char* text, size_t length) {
  DateRecord date;
  const char* end = text + length;
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  if (parseInteger(text, end, year)) {
    date.year = static_cast<uint16_t>(year);
    if (text < end && *text == '-' && parseInteger(++text, end, month)) {
      date.month = static_cast<uint16_t>(month);
      if (text < end && *text == '-' && parseInteger(++text, end, day)) {
        date.day = static_cast<uint16_t>(day);
        readUtcTimeOfDay(text, end, date);
      }
    }
  }
  return date;
}

bool equalsTrueIgnoringCase(const char* text, size_t length) {
  if (length != 4) return false;
  static const char lower[] = "true";
  for (size_t i = 0; i < 4; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != lower[i]) return false;
  }
  return true;
}

size_t decodeWellFormedUtf8(const char* text, size_t length, char16_t* out, size_t room) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  size_t in = 0;
  size_t written = 0;
  while (in < length) {
#if defined(__SSE2__)
    if (in + 16 <= length && written + 16 <= room) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + in));
      const __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written), _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written + 8), _mm_unpackhi_epi8(bytes, zero));
      auto high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
      if (high == 0) {
        in += 16;
        written += 16;
        continue;
      }
      auto ascii = static_cast<size_t>(std::countr_zero(high));
      in += ascii;
      written += ascii;
    }
#endif
    unsigned lead = p[in];
    if (lead < 0x80) {
      if (written >= room) break;
      out[written++] = static_cast<char16_t>(lead);
      ++in;
      continue;
    }
    size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    size_t produced = needed == 4 ? 2 : 1;
    if (in + needed > length || written + produced > room) break;
    uint32_t codePoint;
    if (needed == 2) {
      codePoint = ((lead & 0x1Fu) << 6) | (p[in + 1] & 0x3Fu);
    } else if (needed == 3) {
      codePoint = ((lead & 0x0Fu) << 12) | ((p[in + 1] & 0x3Fu) << 6) | (p[in + 2] & 0x3Fu);
    } else {
      codePoint = ((lead & 0x07u) << 18) | ((p[in + 1] & 0x3Fu) << 12) | ((p[in + 2] & 0x3Fu) << 6) |
                  (p[in + 3] & 0x3Fu);
    }
    if (produced == 2) {
      codePoint -= 0x10000;
      out[written++] = static_cast<char16_t>(0xD800 + (codePoint >> 10));
      out[written++] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    } else {
      out[written++] = static_cast<char16_t>(codePoint);
    }
    in += needed;
  }
  return written;
}

void assignUtf8(std::u16string& target, const char* text, size_t length, bool wellFormed) {
  char16_t shortUnits[kShortText + 16];
  std::u16string repaired;
  assignExact(target, decodeUtf8(text, length, wellFormed, shortUnits, kShortText, repaired));
}

void assignUtf8(LogText& target, const char* text, size_t length, bool wellFormed) {
  if (length > kLogTextDecodedNow) {
    target.assignUtf8(std::string_view(text, length));
    return;
  }
  char16_t shortUnits[kLogTextDecodedNow + 16];
  std::u16string repaired;
  target.assign(decodeUtf8(text, length, wellFormed, shortUnits, kLogTextDecodedNow, repaired));
}

}  // namespace gpx
