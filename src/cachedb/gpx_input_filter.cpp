#include "cachedb/gpx_input_filter.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdint>

#include "cachedb/xml_characters.h"

namespace {

using xml_characters::isControlByte;

constexpr std::string_view kReplacementReference = "&#xFFFD;";
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
// Longer references are left to the parser.
constexpr size_t kLongestReference = 48;

// Outcome of looking at the bytes from an '&' or a non-ASCII lead byte.
struct Scan {
  enum Kind { Keep, Replace, Incomplete } kind;
  size_t length;  // bytes consumed
};

Scan scanReference(const char* p, size_t available) {
  // p[0] == '&'
  if (available < 2) return {Scan::Incomplete, 0};
  if (p[1] != '#') return {Scan::Keep, 1};
  size_t i = 2;
  bool hex = false;
  if (i < available && p[i] == 'x') {
    hex = true;
    ++i;
  }
  const size_t digitsStart = i;
  uint64_t value = 0;
  i = xml_characters::readReferenceDigits(p, i, std::min(available, kLongestReference), hex, value);
  if (i >= available) return {Scan::Incomplete, 0};
  if (p[i] != ';' || i == digitsStart) return {Scan::Keep, 2};  // malformed: the parser says so
  if (xml_characters::allowed(value)) return {Scan::Keep, i + 1};
  return {Scan::Replace, i + 1};
}

// Validates one UTF-8 sequence from a lead byte >= 0x80. Replace covers the
// maximal invalid subpart, as Unicode recommends for U+FFFD substitution.
// The noncharacters U+FFFE and U+FFFF are replaced too: XML forbids them.
Scan scanUtf8(const unsigned char* p, size_t available) {
  unsigned char lead = p[0];
  size_t needed;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {Scan::Replace, 1};
  }
  for (size_t i = 1; i <= needed; ++i) {
    if (i >= available) return {Scan::Incomplete, 0};
    unsigned char c = p[i];
    if (c < low || c > high) return {Scan::Replace, i};
    low = 0x80;
    high = 0xBF;
  }
  if (lead == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF)) return {Scan::Replace, 3};
  return {Scan::Keep, needed + 1};
}

#if defined(__SSE2__)
// Bytes of a block in [low, high], given the block with its top bits
// flipped: that maps the unsigned order onto the signed one SSE2 compares in.
inline __m128i bytesBetween(__m128i flipped, int low, int high) {
  const __m128i below = _mm_set1_epi8(static_cast<char>(low - 0x80 - 1));
  const __m128i above = _mm_set1_epi8(static_cast<char>(high - 0x80 + 1));
  return _mm_and_si128(_mm_cmpgt_epi8(flipped, below), _mm_cmplt_epi8(flipped, above));
}

inline unsigned maskOf(__m128i bytes) { return static_cast<unsigned>(_mm_movemask_epi8(bytes)); }

using xml_characters::controlBytes;
#endif

// The position at or after i of the next byte the scanners must look at: an
// "&#", a control byte, or in UTF-8 a byte of a sequence not known to be
// well-formed; n when
// there is none. Sixteen bytes at a time where SSE2 is: a block passes when
// its continuation bytes are exactly the ones its lead bytes call for. Leads
// with narrower second bytes (E0, ED, F0, F4), EF (the noncharacters U+FFFE
// and U+FFFF) and bytes that never start a sequence go to the scanner.
size_t nextSpecialByte(const char* p, size_t i, size_t n, bool utf8) {
#if defined(__SSE2__)
  const __m128i ampersand = _mm_set1_epi8('&');
  const __m128i hash = _mm_set1_epi8('#');
  const __m128i topBits = utf8 ? _mm_set1_epi8(static_cast<char>(0x80)) : _mm_setzero_si128();
  while (i + 17 <= n) {
    // Most of a file is ASCII without any '&': skip it 32 bytes at a time.
    while (i + 33 <= n) {
      __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
      __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(first, ampersand), _mm_cmpeq_epi8(second, ampersand)),
                                   _mm_and_si128(_mm_or_si128(first, second), topBits));
      marks = _mm_or_si128(marks, _mm_or_si128(controlBytes(first), controlBytes(second)));
      if (_mm_movemask_epi8(marks) != 0) break;
      i += 32;
    }
    if (i + 17 > n) break;
    // The block's bytes and, one further on, the byte after each of them.
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
    unsigned stops = maskOf(_mm_and_si128(_mm_cmpeq_epi8(bytes, ampersand), _mm_cmpeq_epi8(after, hash))) |
                     maskOf(controlBytes(bytes));
    unsigned high = utf8 ? maskOf(bytes) : 0;
    if ((stops | high) == 0) {
      i += 16;
      continue;
    }
    size_t limit = 16;
    if (high != 0) {
      __m128i flipped = _mm_xor_si128(bytes, _mm_set1_epi8(static_cast<char>(0x80)));
      unsigned continuation = maskOf(bytesBetween(flipped, 0x80, 0xBF));
      unsigned lead2 = maskOf(bytesBetween(flipped, 0xC2, 0xDF));
      unsigned lead3 = maskOf(bytesBetween(flipped, 0xE0, 0xEF));
      unsigned lead4 = maskOf(bytesBetween(flipped, 0xF0, 0xF4));
      __m128i special = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xE0))),
                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xED)))),
          _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xEF))),
                       _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xF0))),
                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xF4))))));
      unsigned leads = lead2 | lead3 | lead4;
      unsigned expected = (leads << 1) | ((lead3 | lead4) << 2) | (lead4 << 3);
      bool plain = (high & ~(continuation | leads)) == 0 && maskOf(special) == 0 &&
                   (expected & 0xFFFF) == continuation;
      if (!plain) return i + static_cast<size_t>(std::countr_zero(high | stops));
      // A sequence that runs past the block goes to the scanner whole.
      if ((expected >> 16) != 0) limit = static_cast<size_t>(31 - std::countl_zero(leads));
    }
    if (stops != 0) limit = std::min(limit, static_cast<size_t>(std::countr_zero(stops)));
    if (limit < 16) return i + limit;
    i += 16;
  }
#endif
  while (i < n && p[i] != '&' && !(utf8 && (static_cast<unsigned char>(p[i]) & 0x80) != 0) &&
         !isControlByte(static_cast<unsigned char>(p[i]))) {
    ++i;
  }
  return i;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool GpxInputFilter::readsAsUtf8(std::string_view head) {
  GpxInputFilter filter;
  filter.decideMode(head);
  return filter.mode_ == Mode::Utf8;
}

void GpxInputFilter::decideMode(std::string_view head) {
  auto byte = [&head](size_t i) { return i < head.size() ? static_cast<unsigned char>(head[i]) : 0x100u; };
  // UTF-16 (with or without a byte order mark) and other wide encodings are
  // not byte-compatible with ASCII; expat gets them untouched.
  if ((byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0xFF && byte(1) == 0xFE) ||
      (byte(0) == 0 && byte(1) == '<') || (byte(0) == '<' && byte(1) == 0) || byte(0) == 0x4C) {
    mode_ = Mode::Untouched;
    return;
  }
  size_t start = (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) ? 3 : 0;
  mode_ = Mode::Utf8;
  if (head.substr(start, 5) != "<?xml") return;
  std::string_view declaration = head.substr(start, 256);
  size_t close = declaration.find("?>");
  if (close != std::string_view::npos) declaration = declaration.substr(0, close);
  size_t key = declaration.find("encoding");
  if (key == std::string_view::npos) return;
  size_t quote = declaration.find_first_of("\"'", key);
  if (quote == std::string_view::npos) return;
  size_t endQuote = declaration.find(declaration[quote], quote + 1);
  if (endQuote == std::string_view::npos) return;
  std::string_view encoding = declaration.substr(quote + 1, endQuote - quote - 1);
  if (!equalsIgnoringCase(encoding, "UTF-8")) mode_ = Mode::AsciiCompatible;
}

std::string_view describeNonXmlFile(std::string_view head) {
  if (head.starts_with("PK\x03\x04") || head.starts_with("PK\x05\x06")) return "a ZIP archive";
  if (head.starts_with("\x1F\x8B")) return "gzip-compressed data";
  if (head.starts_with("BZh")) return "bzip2-compressed data";
  if (head.starts_with("\xFD" "7zXZ")) return "xz-compressed data";
  if (head.starts_with("7z\xBC\xAF\x27\x1C")) return "a 7-Zip archive";
  return {};
}

std::string_view GpxInputFilter::filter(const char* data, size_t size, bool final) {
  if (heldNuls_ > 0) {
    size_t leading = 0;
    while (leading < size && data[leading] == '\0') ++leading;
    if (leading == size) {
      heldNuls_ += size;
      if (final) {
        paddingBytesDropped_ += heldNuls_;
        heldNuls_ = 0;
      }
      return {};
    }
    // More of the document follows: the NULs were in it, and are replaced
    // as any control byte is.
    std::string replaced;
    const std::string_view replacement = mode_ == Mode::Utf8 ? kReplacementUtf8 : kReplacementReference;
    for (size_t i = 0; i < heldNuls_; ++i) replaced.append(replacement);
    controlBytesReplaced_ += heldNuls_;
    heldNuls_ = 0;
    carry_.insert(0, replaced);
  }
  std::string_view input(data, size);
  if (!carry_.empty()) {
    work_.assign(carry_);
    work_.append(data, size);
    carry_.clear();
    input = work_;
  }
  if (mode_ == Mode::Undecided) {
    if (input.size() < 256 && !final) {
      // Too little to see the declaration: wait for more.
      carry_.assign(input);
      return {};
    }
    decideMode(input);
  }
  if (mode_ == Mode::Untouched) return input;

  const bool utf8 = mode_ == Mode::Utf8;
  const char* p = input.data();
  const size_t n = input.size();
  bool rewritten = false;
  size_t copied = 0;  // bytes of input already in out_ when rewritten
  size_t i = 0;
  size_t holdFrom = n;
  while (i < n) {
    i = nextSpecialByte(p, i, n, utf8);
    if (i >= n) break;
    unsigned char c = static_cast<unsigned char>(p[i]);
    Scan scan;
    std::string_view replacement;
    if (c == '&') {
      scan = scanReference(p + i, n - i);
      replacement = kReplacementReference;
    } else if (c >= 0x80 && utf8) {
      scan = scanUtf8(reinterpret_cast<const unsigned char*>(p + i), n - i);
      replacement = kReplacementUtf8;
    } else if (c == 0) {
      size_t run = i;
      while (run < n && p[run] == '\0') ++run;
      if (run == n) {
        // To the end of what has come: padding if the file ends here.
        if (final) {
          paddingBytesDropped_ += n - i;
        } else {
          heldNuls_ = n - i;
        }
        if (!rewritten) return input.substr(0, i);
        out_.append(p + copied, i - copied);
        return out_;
      }
      if (!rewritten) {
        out_.clear();
        rewritten = true;
      }
      out_.append(p + copied, i - copied);
      for (size_t k = i; k < run; ++k) out_.append(utf8 ? kReplacementUtf8 : kReplacementReference);
      controlBytesReplaced_ += run - i;
      copied = run;
      i = run;
      continue;
    } else if (isControlByte(c)) {
      // XML allows no such character anywhere, raw or as a reference.
      scan = {Scan::Replace, 1};
      replacement = utf8 ? kReplacementUtf8 : kReplacementReference;
      ++controlBytesReplaced_;
    } else {
      ++i;
      continue;
    }
    if (scan.kind == Scan::Incomplete) {
      if (!final) {
        holdFrom = i;
        break;
      }
      // At the end of the file nothing completes it: a cut UTF-8 sequence
      // still becomes U+FFFD, a cut reference is the parser's to report.
      scan = c == '&' ? Scan{Scan::Keep, n - i} : Scan{Scan::Replace, n - i};
    }
    if (scan.kind == Scan::Replace) {
      if (!rewritten) {
        out_.clear();
        rewritten = true;
      }
      out_.append(p + copied, i - copied);
      out_.append(replacement);
      copied = i + scan.length;
    }
    i += scan.length;
  }
  if (holdFrom < n) carry_.assign(p + holdFrom, n - holdFrom);
  if (!rewritten) return input.substr(0, holdFrom);
  out_.append(p + copied, holdFrom - copied);
  return out_;
}
