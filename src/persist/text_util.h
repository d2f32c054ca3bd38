// Text helpers shared by every subsystem: UTF-8 and UTF-16 conversion, the
// trimming and line-break conversions, ROT13, the two date formats and the
// MD5 text form. All functions are pure.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "persist/date_record.h"

// UTF-8 to UTF-16; every invalid byte sequence becomes U+FFFD and the rest of
// the text is kept.
std::u16string fromUtf8(std::string_view utf8);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view utf16);
// The same, appended to `out`.
void appendUtf8(std::string& out, std::u16string_view utf16);

// A file name's bytes as UTF-16 and back without loss: valid UTF-8 is
// decoded, and every byte that is not part of valid UTF-8 becomes the lone
// surrogate U+DC00 plus the byte (0x80 to 0xFF), which the reverse turns back
// into that byte. Other unpaired surrogates become U+FFFD.
std::u16string fileNameToUtf16(std::string_view bytes);
std::string fileNameFromUtf16(std::u16string_view utf16);

// Removes tab, CR, LF, backspace and blank from both ends.
std::u16string trimmed(std::u16string_view text);
// LF becomes "<br>" (or "<BR>" when upperCase); CR is dropped.
std::u16string lfToBr(std::u16string_view text, bool upperCase = false);
// Every line break becomes CR LF: CR is dropped, LF becomes CR LF.
std::u16string lfToCrLf(std::u16string_view text);
// "<br>" and "<BR>" become CR LF.
std::u16string brToCrLf(std::u16string_view text);
// ROT13 of the ASCII letters; everything else is kept.
std::u16string rot13(std::u16string_view text);

// "%i-%02i-%02i" of year, month, day.
std::u16string formatDate(const DateRecord& date);
// "%i-%02i-%02i, %02i:%02i:%02i".
std::u16string formatDateTime(const DateRecord& date);

// printf-style formatting into a string of any length, for the program's
// format literals (C locale rules for numbers apply only where the format
// has none; prefer std::to_chars for doubles written to files).
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// MD5 (RFC 1321) of the bytes as 32 lowercase hexadecimal digits.
std::string md5Hex(const void* data, size_t size);
// MD5 text form of a date record's 16 bytes (fields in order, little-endian),
// the name of generated pages.
std::string md5Hex(const DateRecord& date);
