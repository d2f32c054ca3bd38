#include "cachedb/gpx_text_skipper.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "cachedb/xml_characters.h"

namespace {

using Name = GpxTextSkipper::Name;

constexpr size_t kHold = SIZE_MAX;
// Markup cut by the end of the bytes is held back up to this length; a
// longer tag stops all dropping rather than be copied again and again.
constexpr size_t kLongestHeld = size_t{1} << 16;
// "&#x0010FFFF;": a longer reference is left to the parser.
constexpr size_t kLongestReference = 12;

struct KnownName {
  std::string_view text;
  Name name;
};

constexpr KnownName kKnownNames[] = {
    {"gpx", Name::Gpx},
    {"wpt", Name::Wpt},
    {"groundspeak:cache", Name::Cache},
    {"groundspeak:attributes", Name::Attributes},
    {"groundspeak:logs", Name::Logs},
    {"groundspeak:log", Name::Log},
    {"groundspeak:short_description", Name::ShortDescription},
    {"groundspeak:long_description", Name::LongDescription},
    {"groundspeak:text", Name::Text},
};

Name nameOf(std::string_view text) {
  // Most names are of other elements and of another length.
  if (text.size() != 3 && text.size() < 15) return Name::Other;
  for (const KnownName& known : kKnownNames) {
    if (known.text.size() == text.size() && known.text == text) return known.name;
  }
  return Name::Other;
}

bool endsName(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>'; }

enum class Reference { Valid, Invalid, Incomplete };

// The reference that starts at p[at] == '&': one of the five predefined
// entities or a character reference to a character XML allows (`end` is
// then after its ';'), something expat may refuse, or cut by the end.
Reference checkReference(const char* p, size_t at, size_t n, size_t& end) {
  size_t i = at + 1;
  if (i >= n) return Reference::Incomplete;
  if (p[i] == '#') {
    ++i;
    const bool hex = i < n && p[i] == 'x';
    if (hex) ++i;
    const size_t digits = i;
    uint64_t value = 0;
    i = xml_characters::readReferenceDigits(p, i, std::min(n, at + kLongestReference), hex, value);
    if (i >= n) return Reference::Incomplete;
    if (p[i] != ';' || i == digits || !xml_characters::allowed(value)) return Reference::Invalid;
    end = i + 1;
    return Reference::Valid;
  }
  for (std::string_view entity : {"lt;", "gt;", "amp;", "quot;", "apos;"}) {
    const size_t available = n - i;
    if (available >= entity.size()) {
      if (std::memcmp(p + i, entity.data(), entity.size()) == 0) {
        end = i + entity.size();
        return Reference::Valid;
      }
    } else if (std::memcmp(p + i, entity.data(), available) == 0) {
      return Reference::Incomplete;
    }
  }
  return Reference::Invalid;
}

using xml_characters::isControlByte;

// The first '<', '&' or ']' at or after i (n when there is none); counts
// the control bytes before it, as GpxInputFilter would replace them.
size_t nextTextMark(const char* p, size_t i, size_t n, uint64_t& controlBytes) {
#if defined(__SSE2__)
  const __m128i less = _mm_set1_epi8('<');
  const __m128i ampersand = _mm_set1_epi8('&');
  const __m128i bracket = _mm_set1_epi8(']');
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, less), _mm_cmpeq_epi8(bytes, ampersand)),
                                       _mm_cmpeq_epi8(bytes, bracket));
    const unsigned control = static_cast<unsigned>(_mm_movemask_epi8(xml_characters::controlBytes(bytes)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(marks));
    // Control bytes are rare: no count (a library call without POPCNT) for
    // blocks without one.
    if (mask != 0) {
      const int at = std::countr_zero(mask);
      if (control != 0) controlBytes += static_cast<uint64_t>(std::popcount(control & ((1u << at) - 1)));
      return i + static_cast<size_t>(at);
    }
    if (control != 0) controlBytes += static_cast<uint64_t>(std::popcount(control));
  }
#endif
  for (; i < n && p[i] != '<' && p[i] != '&' && p[i] != ']'; ++i) {
    if (isControlByte(static_cast<unsigned char>(p[i]))) ++controlBytes;
  }
  return i;
}

enum class TextEnd { Markup, Problem, More };

// From `at` in character data that may be dropped: where the bytes that may
// be dropped end, and why there (markup, something left for the parser, or
// the end of the bytes or a reference or "]]>" cut by it).
size_t scanText(const char* p, size_t at, size_t n, bool final, TextEnd& how, uint64_t& controlBytes) {
  for (size_t i = at;;) {
    i = nextTextMark(p, i, n, controlBytes);
    if (i >= n) {
      how = TextEnd::More;
      return n;
    }
    if (p[i] == '<') {
      how = TextEnd::Markup;
      return i;
    }
    if (p[i] == '&') {
      size_t end = 0;
      const Reference reference = checkReference(p, i, n, end);
      if (reference == Reference::Valid) {
        i = end;
        continue;
      }
      how = reference == Reference::Incomplete && !final ? TextEnd::More : TextEnd::Problem;
      return i;
    }
    // A ']': "]]>" may not stand in character data.
    if (i + 1 < n && p[i + 1] != ']') {
      ++i;
    } else if (i + 2 < n) {
      if (p[i + 2] == '>') {
        how = TextEnd::Problem;
        return i;
      }
      ++i;
    } else if (!final) {
      how = TextEnd::More;
      return i;
    } else {
      ++i;
    }
  }
}

// The '>' that ends the tag whose name ends at i, outside quoted attribute
// values; n when the bytes end first. Sixteen bytes at a time where SSE2
// is: a tag's attributes are mostly plain names and values.
size_t tagEnd(const char* p, size_t i, size_t n) {
  char quote = 0;
#if defined(__SSE2__)
  const __m128i greater = _mm_set1_epi8('>');
  const __m128i doubleQuote = _mm_set1_epi8('"');
  const __m128i singleQuote = _mm_set1_epi8('\'');
  while (i + 16 <= n) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i marks =
        quote == 0 ? _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, greater), _mm_cmpeq_epi8(bytes, doubleQuote)),
                                  _mm_cmpeq_epi8(bytes, singleQuote))
                   : _mm_cmpeq_epi8(bytes, quote == '"' ? doubleQuote : singleQuote);
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(marks));
    if (mask == 0) {
      i += 16;
      continue;
    }
    i += static_cast<size_t>(std::countr_zero(mask));
    if (quote != 0) {
      quote = 0;
    } else if (p[i] == '>') {
      return i;
    } else {
      quote = p[i];
    }
    ++i;
  }
#endif
  for (; i < n; ++i) {
    const char c = p[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return n;
}

size_t find(const char* p, size_t at, size_t n, std::string_view pattern) {
  const void* hit = memmem(p + at, n - at, pattern.data(), pattern.size());
  return hit == nullptr ? kHold : static_cast<size_t>(static_cast<const char*>(hit) - p);
}

}  // namespace

void GpxTextSkipper::push(Name name) {
  if (depth_ < kTrackedDepth) path_[depth_] = name;
  ++depth_;
}

void GpxTextSkipper::pop() {
  // An end tag with no element open: the parser refuses the document.
  if (depth_ == 0) {
    state_ = State::Off;
    return;
  }
  --depth_;
}

GpxTextSkipper::State GpxTextSkipper::stateAfterMarkup() const {
  if (state_ == State::Off) return State::Off;
  // The elements whose character data no reader gathers: a cache's and a
  // log's own content and the texts skipped, each at its place in a cache.
  bool droppable = false;
  switch (depth_) {
    case 1:
      droppable = path_[0] == Name::Gpx;
      break;
    case 2:
      droppable = path_[0] == Name::Gpx && path_[1] == Name::Wpt;
      break;
    case 3:
    case 4:
    case 5:
    case 6: {
      if (path_[0] != Name::Gpx || path_[1] != Name::Wpt || path_[2] != Name::Cache) break;
      const bool inLog = depth_ >= 5 && path_[3] == Name::Logs && path_[4] == Name::Log;
      droppable = depth_ == 3 ||
                  (depth_ == 4 && (path_[3] == Name::Attributes || path_[3] == Name::Logs ||
                                   path_[3] == Name::ShortDescription || path_[3] == Name::LongDescription)) ||
                  (depth_ == 5 && inLog) || (depth_ == 6 && inLog && path_[5] == Name::Text);
      break;
    }
    default:
      break;
  }
  return droppable ? State::Droppable : State::Content;
}

// The markup that starts at p[at] == '<': where the bytes after its start
// (a comment's, CDATA section's or instruction's content) or after it (a
// tag) begin; kHold when it is cut by the end of the bytes.
size_t GpxTextSkipper::markup(const char* p, size_t at, size_t n, bool final) {
  // At the end of the document a cut construct goes to the parser as it is.
  const size_t incomplete = final ? n : kHold;
  if (at + 1 >= n) return incomplete;
  const std::string_view rest(p + at, n - at);
  switch (p[at + 1]) {
    case '/': {
      const void* close = std::memchr(p + at + 2, '>', n - at - 2);
      if (close == nullptr) return incomplete;
      pop();
      state_ = stateAfterMarkup();
      return static_cast<size_t>(static_cast<const char*>(close) - p) + 1;
    }
    case '?':
      state_ = State::Instruction;
      return at + 2;
    case '!': {
      constexpr std::string_view kComment = "<!--";
      constexpr std::string_view kCdata = "<![CDATA[";
      if (rest.starts_with(kComment)) {
        state_ = State::Comment;
        return at + kComment.size();
      }
      if (rest.starts_with(kCdata)) {
        state_ = State::Cdata;
        return at + kCdata.size();
      }
      if (kComment.starts_with(rest) || kCdata.starts_with(rest)) return incomplete;
      // A document type declaration, or markup the parser refuses.
      state_ = State::Off;
      return n;
    }
    default:
      break;
  }
  // A start tag: its name, then its '>' outside quoted values.
  size_t i = at + 1;
  while (i < n && !endsName(p[i])) ++i;
  const std::string_view name(p + at + 1, i - at - 1);
  i = tagEnd(p, i, n);
  if (i >= n) return incomplete;
  if (p[i - 1] != '/') push(nameOf(name));
  state_ = stateAfterMarkup();
  return i + 1;
}

std::string_view GpxTextSkipper::pass(std::string_view bytes, bool final) {
  std::string_view input = bytes;
  if (!carry_.empty()) {
    work_.assign(carry_);
    work_.append(bytes);
    carry_.clear();
    input = work_;
  }
  if (state_ == State::Off) return input;
  const char* p = input.data();
  const size_t n = input.size();
  size_t kept = 0;  // the bytes before it are in out_ or dropped
  bool dropped = false;
  auto drop = [&](size_t from, size_t to) {
    if (to <= from) return;
    if (!dropped) {
      out_.clear();
      dropped = true;
    }
    out_.append(p + kept, from - kept);
    kept = to;
    droppedBytes_ += to - from;
  };
  size_t hold = n;  // the bytes from it on wait for the next call
  for (size_t i = 0; i < n;) {
    switch (state_) {
      case State::Content: {
        const void* open = std::memchr(p + i, '<', n - i);
        if (open == nullptr) {
          i = n;
          break;
        }
        i = static_cast<size_t>(static_cast<const char*>(open) - p);
        const size_t next = markup(p, i, n, final);
        if (next == kHold) {
          hold = i;
          i = n;
        } else {
          i = next;
        }
        break;
      }
      case State::Droppable: {
        TextEnd how = TextEnd::More;
        const size_t end = scanText(p, i, n, final, how, controlBytesDropped_);
        drop(i, end);
        if (how == TextEnd::More) {
          hold = end;
          i = n;
        } else {
          // Markup next, or bytes the parser is to judge: passed on.
          state_ = State::Content;
          i = end;
        }
        break;
      }
      case State::Comment:
      case State::Cdata:
      case State::Instruction: {
        const std::string_view close = state_ == State::Comment ? "-->" : state_ == State::Cdata ? "]]>" : "?>";
        const size_t at = find(p, i, n, close);
        if (at == kHold) {
          // The start of the closing mark may be the bytes' last.
          hold = std::max(i, n - std::min(n, close.size() - 1));
          i = n;
        } else {
          state_ = stateAfterMarkup();
          i = at + close.size();
        }
        break;
      }
      case State::Off:
        i = n;
        break;
    }
  }
  if (final || state_ == State::Off || n - hold > kLongestHeld) {
    if (n - hold > kLongestHeld) state_ = State::Off;
    hold = n;
  }
  carry_.assign(p + hold, n - hold);
  if (!dropped) return input.substr(0, hold);
  out_.append(p + kept, hold - kept);
  return out_;
}
