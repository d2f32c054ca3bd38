// Drops character data that no reader gathers from a part's bytes before
// expat reads them, for a read that skips the long texts (`list`, the
// waypoint exports): the descriptions and log texts that make up the bulk of
// a pocket query, and the line breaks and indentation between a cache's
// elements, are then never tokenized. It follows the markup (tags,
// comments, CDATA sections, processing instructions) to know which
// element's content it stands in.
//
// What may be dropped: character data directly inside the root `gpx`, a
// `wpt` in it, that cache's `groundspeak:cache`, its
// `groundspeak:attributes`, `groundspeak:logs`, a `groundspeak:log` there,
// and the texts skipped: `groundspeak:short_description`,
// `groundspeak:long_description` and a log's `groundspeak:text`. None of
// those has a text field and no element with one is open around them, so
// the reader gathers nothing there. Only bytes expat would take as plain
// character data are dropped: no markup, every `&` a predefined entity or a
// reference to a character XML allows, no `]]>`. Anything else (an
// undefined entity, a reference the scan does not know) is left for expat,
// which reports it as before. The skipper reads the document's own bytes,
// before GpxInputFilter (which then has fewer to look at), and only of a
// document read as UTF-8: a control byte or a broken UTF-8 sequence in the
// data it drops would have become U+FFFD, which expat takes as any other
// character; the control bytes are counted as the filter counts them.
//
// So expat meets the same elements, attributes and errors in the bytes
// passed as in the bytes given, minus character data no reader keeps; the
// lines and columns of an error differ, and a part that fails is read again
// whole (the parallel read's rule). A document type declaration (whose
// entities the scan would not know) stops all dropping.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class GpxTextSkipper {
 public:
  // The bytes to hand to the parser for the next bytes of the document;
  // valid until the next call. A construct cut by the end of `bytes` is
  // held back and completed by the next call; `final` passes everything.
  std::string_view pass(std::string_view bytes, bool final);
  // Bytes dropped so far.
  uint64_t droppedBytes() const { return droppedBytes_; }
  // Control bytes (below 0x20 but tab, line feed and carriage return) among
  // them: GpxInputFilter would have replaced and counted them.
  uint64_t controlBytesDropped() const { return controlBytesDropped_; }

  enum class Name : uint8_t { Other, Gpx, Wpt, Cache, Attributes, Logs, Log, ShortDescription, LongDescription, Text };

 private:
  enum class State : uint8_t { Content, Droppable, Comment, Cdata, Instruction, Off };
  static constexpr size_t kTrackedDepth = 8;

  size_t markup(const char* p, size_t at, size_t n, bool final);
  void push(Name name);
  void pop();
  State stateAfterMarkup() const;

  State state_ = State::Content;
  std::array<Name, kTrackedDepth> path_{};
  size_t depth_ = 0;
  std::string carry_;
  std::string work_;
  std::string out_;
  uint64_t droppedBytes_ = 0;
  uint64_t controlBytesDropped_ = 0;
};
