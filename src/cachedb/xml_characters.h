// The characters XML allows and the digits of a numeric character reference,
// judged alike by the input filter (which replaces what XML forbids) and the
// text skipper (which drops only what expat takes as plain data).
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>
#include <cstdint>

namespace xml_characters {

inline bool allowed(uint64_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// A byte below 0x20 other than tab, line feed and carriage return: no XML
// character, raw or as a reference.
inline bool isControlByte(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

#if defined(__SSE2__)
// The control bytes of a block of sixteen, as a byte mask.
inline __m128i controlBytes(__m128i bytes) {
  const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
  const __m128i allowed =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
  return _mm_andnot_si128(allowed, low);
}
#endif

// The decimal (or with `hex`, hexadecimal) digits of a character reference
// from p[i] on, read up to p[limit]: where they end, and in `value` the
// number they spell (0x110000 for any number past Unicode).
inline size_t readReferenceDigits(const char* p, size_t i, size_t limit, bool hex, uint64_t& value) {
  value = 0;
  for (; i < limit; ++i) {
    const char c = p[i];
    uint64_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint64_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<uint64_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<uint64_t>(c - 'A' + 10);
    } else {
      break;
    }
    value = value * (hex ? 16 : 10) + digit;
    if (value > 0x10FFFF) value = 0x110000;  // out of range however it goes on
  }
  return i;
}

}  // namespace xml_characters
