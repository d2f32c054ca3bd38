// Makes raw GPX bytes safe for expat, chunk by chunk, without changing what
// a well-formed file means: numeric character references to characters XML
// forbids become "&#xFFFD;", raw control bytes (below 0x20 but tab, line feed
// and carriage return) become U+FFFD, and in a UTF-8 document every invalid
// byte sequence becomes U+FFFD. A reference or UTF-8 sequence cut by the end
// of a chunk is held back and completed by the next one. NUL bytes that run
// to the end of the file (the padding some devices and copies add after a
// complete document) are dropped and counted; NULs inside it are control
// bytes like any other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class GpxInputFilter {
 public:
  // The bytes to hand to the parser for this chunk; valid until the next call.
  std::string_view filter(const char* data, size_t size, bool final);
  // Raw control bytes replaced so far.
  size_t controlBytesReplaced() const { return controlBytesReplaced_; }
  // NUL bytes dropped from the end of the file.
  size_t paddingBytesDropped() const { return paddingBytesDropped_; }
  // Whether the bytes given out so far were checked as UTF-8 (true once the
  // document's first bytes showed it is read as UTF-8; false before any).
  bool readsUtf8() const { return mode_ == Mode::Utf8; }
  // Whether a document whose first chunk is `head` is read as UTF-8: no
  // wide encoding, and an XML declaration that names no encoding or UTF-8.
  static bool readsAsUtf8(std::string_view head);

 private:
  enum class Mode { Undecided, Utf8, AsciiCompatible, Untouched };
  void decideMode(std::string_view head);

  Mode mode_ = Mode::Undecided;
  std::string carry_;
  std::string work_;
  std::string out_;
  size_t controlBytesReplaced_ = 0;
  // NULs at the end of what has come so far, held until more bytes show
  // whether they are padding.
  size_t heldNuls_ = 0;
  size_t paddingBytesDropped_ = 0;
};

// What a file that is no XML at all is, from its first bytes ("a ZIP
// archive", "gzip-compressed data"), for the message of a failed load;
// empty for anything else.
std::string_view describeNonXmlFile(std::string_view head);
