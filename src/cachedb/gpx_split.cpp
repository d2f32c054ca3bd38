#include "cachedb/gpx_split.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <expat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "cachedb/gpx_input_filter.h"
#include "cachedb/gpx_loader.h"

namespace {

constexpr uint64_t kNone = UINT64_MAX;
// A prolog and root start tag longer than this are not looked into.
constexpr uint64_t kLongestHead = uint64_t{1} << 20;

// A window of the file, read with positioned reads as the scan moves on.
class ByteWindow {
 public:
  ByteWindow(int descriptor, uint64_t size)
      : descriptor_(descriptor), size_(size), buffer_(std::make_unique_for_overwrite<char[]>(kLongestWindow)) {}
  // Over bytes in memory, all of them in the window.
  explicit ByteWindow(std::string_view bytes)
      : descriptor_(-1), size_(bytes.size()), memory_(bytes.data()), length_(bytes.size()) {}

  // The byte at `at`, or -1 past what can be read.
  int byteAt(uint64_t at) { return cover(at, 1) ? static_cast<unsigned char>(data()[at - start_]) : -1; }

  bool startsWith(uint64_t at, std::string_view prefix) {
    return cover(at, prefix.size()) && std::memcmp(data() + (at - start_), prefix.data(), prefix.size()) == 0;
  }

  // The first `pattern` at or after `from`; kNone when there is none.
  uint64_t find(uint64_t from, std::string_view pattern) {
    while (cover(from, pattern.size())) {
      const char* begin = data() + (from - start_);
      const size_t available = static_cast<size_t>(start_ + length_ - from);
      const void* hit = memmem(begin, available, pattern.data(), pattern.size());
      if (hit != nullptr) return start_ + static_cast<uint64_t>(static_cast<const char*>(hit) - data());
      if (start_ + length_ >= size_) return kNone;
      // A pattern cut by the window's end is found in the next window.
      from = start_ + length_ - (pattern.size() - 1);
    }
    return kNone;
  }

  // The first `<` before `limit` whose next byte is `!`, `?` or, with
  // `wpt`, `w`: the markup a scan of the root's content stops at. kNone
  // when there is none.
  uint64_t findMarkup(uint64_t from, uint64_t limit, bool wpt) {
    while (from < limit && cover(from, 2)) {
      const char* p = data() + (from - start_);
      const size_t n = static_cast<size_t>(std::min(start_ + length_, limit + 1) - from);
      size_t i = 0;
#if defined(__SSE2__)
      const __m128i less = _mm_set1_epi8('<');
      const __m128i bang = _mm_set1_epi8('!');
      const __m128i question = _mm_set1_epi8('?');
      const __m128i w = _mm_set1_epi8(wpt ? 'w' : '?');
      for (; i + 17 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
        const __m128i wanted = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(after, bang), _mm_cmpeq_epi8(after, question)),
                                            _mm_cmpeq_epi8(after, w));
        const unsigned mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(bytes, less), wanted)));
        if (mask != 0) return from + i + static_cast<size_t>(std::countr_zero(mask));
      }
#endif
      for (; i + 1 < n; ++i) {
        if (p[i] == '<' && (p[i + 1] == '!' || p[i + 1] == '?' || (wpt && p[i + 1] == 'w'))) return from + i;
      }
      if (start_ + length_ >= size_) return kNone;
      // The last byte's follower is in the next window.
      from += i;
    }
    return kNone;
  }

  std::string_view bytes(uint64_t at, size_t length) {
    if (!cover(at, length)) return {};
    return std::string_view(data() + (at - start_), length);
  }

  uint64_t size() const { return size_; }

 private:
  const char* data() const { return memory_ != nullptr ? memory_ : buffer_.get(); }

  // Makes the bytes [at, at + length) lie in the window; false when they
  // cannot be read.
  bool cover(uint64_t at, size_t length) {
    if (at >= start_ && at + length <= start_ + length_) return true;
    if (memory_ != nullptr || at + length > size_ || length > kLongestWindow) return false;
    // A scan near a share reads a few kilobytes: a window is read 64 KB at a
    // time unless the bytes asked for are more.
    const size_t window = std::max(length, kWindowStep);
    start_ = at;
    length_ = 0;
    while (length_ < window && start_ + length_ < size_) {
      const size_t wanted = static_cast<size_t>(std::min<uint64_t>(window - length_, size_ - start_ - length_));
      const ssize_t got = pread(descriptor_, buffer_.get() + length_, wanted, static_cast<off_t>(start_ + length_));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      length_ += static_cast<size_t>(got);
    }
    return at + length <= start_ + length_;
  }

  static constexpr size_t kLongestWindow = size_t{1} << 20;
  static constexpr size_t kWindowStep = size_t{64} << 10;

  int descriptor_;
  uint64_t size_;
  std::unique_ptr<char[]> buffer_;
  const char* memory_ = nullptr;
  uint64_t start_ = 0;
  size_t length_ = 0;
};

bool endsName(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/'; }

// The offset after the `>` of the tag whose name ends before `at`; kNone
// when the tag does not end (a `<` or the end of the file first).
uint64_t tagEnd(ByteWindow& bytes, uint64_t at) {
  for (int quote = 0;; ++at) {
    const int c = bytes.byteAt(at);
    if (c < 0) return kNone;
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return at + 1;
    } else if (c == '<') {
      return kNone;
    }
  }
}

struct RootTag {
  bool seen = false;
  std::string frame;
};

void XMLCALL onRootStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& root = *static_cast<RootTag*>(data);
  root.seen = std::strcmp(name, "gpx") == 0;
  root.frame = "<gpx";
  for (const XML_Char** attribute = attributes; attribute[0] != nullptr; attribute += 2) {
    const std::string_view attributeName = attribute[0];
    if (attributeName != "xmlns" && !attributeName.starts_with("xmlns:")) continue;
    root.frame.append(" ").append(attributeName).append("=\"");
    for (const char* c = attribute[1]; *c != '\0'; ++c) {
      switch (*c) {
        case '&':
          root.frame += "&amp;";
          break;
        case '<':
          root.frame += "&lt;";
          break;
        case '"':
          root.frame += "&quot;";
          break;
        case '\t':
          root.frame += "&#9;";
          break;
        case '\n':
          root.frame += "&#10;";
          break;
        case '\r':
          root.frame += "&#13;";
          break;
        default:
          root.frame += *c;
          break;
      }
    }
    root.frame += '"';
  }
  root.frame += '>';
}

// The root's namespace declarations as one `gpx` start tag, read by expat
// from the document's first `head` bytes (which end with the root's start
// tag); empty when the root is no `gpx` element.
std::string frameOf(std::string_view head) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (parser == nullptr) return {};
  RootTag root;
  XML_SetUserData(parser, &root);
  XML_SetStartElementHandler(parser, onRootStart);
  GpxInputFilter filter;
  const std::string_view filtered = filter.filter(head.data(), head.size(), true);
  XML_Parse(parser, filtered.data(), static_cast<int>(filtered.size()), XML_FALSE);
  XML_ParserFree(parser);
  return root.seen ? root.frame : std::string();
}

// The prolog: the XML declaration, comments and processing instructions up
// to the root's start tag. Sets `rootEnd` (after the root's start tag) and
// `frame`, or `reason`; `more` when the bytes end before the root's start
// tag does.
void readHead(ByteWindow& bytes, GpxHead& head) {
  if (!GpxInputFilter::readsAsUtf8(
          bytes.bytes(0, static_cast<size_t>(std::min<uint64_t>(bytes.size(), kGpxChunkSize))))) {
    head.reason = "not read as UTF-8";
    return;
  }
  uint64_t rootEnd = kNone;
  for (uint64_t at = 0; rootEnd == kNone;) {
    const uint64_t open = bytes.find(at, "<");
    if (open == kNone || open + 9 > bytes.size()) {
      head.more = true;
      head.reason = "no root element";
      return;
    }
    if (bytes.startsWith(open, "<?")) {
      const uint64_t close = bytes.find(open + 2, "?>");
      at = close == kNone ? kNone : close + 2;
    } else if (bytes.startsWith(open, "<!--")) {
      const uint64_t close = bytes.find(open + 4, "-->");
      at = close == kNone ? kNone : close + 3;
    } else if (bytes.startsWith(open, "<gpx") && endsName(bytes.byteAt(open + 4))) {
      rootEnd = tagEnd(bytes, open + 4);
      if (rootEnd == kNone && bytes.byteAt(open + 4) >= 0 && open + 4 + kLongestHead > bytes.size()) {
        head.more = true;
      }
      if (rootEnd == kNone || bytes.byteAt(rootEnd - 2) == '/') {
        head.reason = "no root content";
        return;
      }
    } else {
      head.reason = bytes.startsWith(open, "<!") ? "a document type declaration" : "a root that is not gpx";
      return;
    }
    if (at == kNone) {
      head.more = true;
      head.reason = "an unclosed prolog";
      return;
    }
  }
  if (rootEnd > kLongestHead || (head.frame = frameOf(bytes.bytes(0, static_cast<size_t>(rootEnd)))).empty()) {
    head.reason = "a root start tag that cannot be read";
    head.more = false;
    return;
  }
  head.rootEnd = rootEnd;
}

// The root's content from `at` on: comments, CDATA sections and processing
// instructions are skipped whole (`at` moves past them); the first `wpt`
// start tag at or after `share` is the cut. kNone when the bytes end first
// or a document type declaration stands there (`documentType`).
uint64_t nextCut(ByteWindow& bytes, uint64_t& at, uint64_t share, bool& documentType) {
  for (;;) {
    const uint64_t from = std::max(at, share);
    uint64_t open = bytes.findMarkup(at, from, false);
    if (open == kNone) open = bytes.findMarkup(from, bytes.size(), true);
    if (open == kNone) {
      // No markup the scan stops at starts before the last byte (whose
      // follower is not known yet): a later scan over more bytes starts
      // there, in the root's content still.
      if (bytes.size() > 0) at = std::max(at, bytes.size() - 1);
      return kNone;
    }
    uint64_t close = open + 1;
    if (bytes.startsWith(open, "<?")) {
      close = bytes.find(open + 2, "?>");
      if (close != kNone) close += 2;
    } else if (bytes.startsWith(open, "<!--")) {
      close = bytes.find(open + 4, "-->");
      if (close != kNone) close += 3;
    } else if (bytes.startsWith(open, "<![CDATA[")) {
      close = bytes.find(open + 9, "]]>");
      if (close != kNone) close += 3;
    } else if (bytes.startsWith(open, "<!")) {
      documentType = true;
      return kNone;
    } else if (open >= share && bytes.startsWith(open, "<wpt") && endsName(bytes.byteAt(open + 4))) {
      at = open;
      return open;
    }
    if (close == kNone) return kNone;
    at = close;
  }
}

}  // namespace

GpxSplit splitGpxFile(int descriptor, uint64_t size, size_t parts) {
  GpxSplit split;
  if (parts < 2) {
    split.reason = "one part";
    return split;
  }
  ByteWindow bytes(descriptor, size);
  GpxHead head;
  readHead(bytes, head);
  if (head.rootEnd == 0) {
    split.reason = head.reason;
    return split;
  }
  // A cut goes before the first `wpt` start tag at or after each share,
  // outside the comments, CDATA sections and instructions that start after
  // the share. Only those bytes are read: the bytes before, a comment that
  // started before the share and runs past it, a `wpt` deeper than the
  // root's content, are the parts' parsers to prove, as they read every byte
  // anyway (a part that ends inside such markup fails).
  uint64_t at = head.rootEnd;
  while (split.cuts.size() + 1 < parts) {
    bool documentType = false;
    const uint64_t share = size / parts * (split.cuts.size() + 1);
    at = std::max(at, share);
    const uint64_t cut = nextCut(bytes, at, share, documentType);
    if (documentType) {
      split.cuts.clear();
      split.reason = "a document type declaration";
      return split;
    }
    if (cut == kNone) break;
    split.cuts.push_back(cut);
    at = cut + 1;
  }
  if (split.cuts.empty()) {
    split.reason = "no wpt to cut before";
    return split;
  }
  split.frame = std::move(head.frame);
  return split;
}

GpxHead readGpxHead(std::string_view bytes) {
  ByteWindow window(bytes);
  GpxHead head;
  readHead(window, head);
  return head;
}

uint64_t findGpxCut(std::string_view bytes, uint64_t& at, uint64_t share, bool& documentType) {
  ByteWindow window(bytes);
  const uint64_t cut = nextCut(window, at, share, documentType);
  return cut == kNone ? kNoGpxCut : cut;
}
