// One GPX reader per load (or per part of a load): it owns its expat parser
// and every piece of parse state, and builds caches, logs and travel bugs
// from a constant table that ties (record, element) and (element, attribute)
// to a field. Readers share nothing, so several may run at once.
//
// A field is taken where it stands inside its record: the record is the
// innermost open `wpt` (a cache), `groundspeak:log` or
// `groundspeak:travelbug` (those two only inside a `wpt`), or the file when
// none is open. A hint after a cache's logs is the cache's hint; a log's
// `groundspeak:type` is the log's type. A text field takes the character
// data since the last start tag, so the text of an element with children is
// what follows its last inner element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cachedb/geocache.h"
#include "persist/date_record.h"

class CacheDatabase;
struct XML_ParserStruct;

// What a reader read, in file order.
struct GpxReadOutput {
  std::vector<std::unique_ptr<Geocache>> caches;
  // The file's own values, with whether this reader met them (the last one
  // met in the file is the file's).
  double gpxVersion = 0;
  std::u16string gpxCreator;
  DateRecord gpxTime;
  bool gpxVersionRead = false;
  bool gpxCreatorRead = false;
  bool gpxTimeRead = false;
  // Numbers refused for being out of their field's range or not finite.
  size_t numbersRefused = 0;
  // A callback ran out of memory and stopped the parser.
  bool outOfMemory = false;
};

// The stretch of a text store that one reader of a parallel load writes on
// its own, from `base` on, through the store's file descriptor (positioned
// writes, so regions of one file are written at once from several
// threads). A region's texts are gathered and written in large blocks.
class TextStoreRegion {
 public:
  TextStoreRegion(int descriptor, int64_t base) : descriptor_(descriptor), base_(base) {}
  // The store offset the next text gets.
  int64_t end() const { return base_ + written_ + static_cast<int64_t>(buffer_.size()); }
  bool append(const std::string& bytes);
  // Writes what is still gathered; false once a write failed.
  bool flush();
  // The system error number of the write that failed, 0 while none did.
  int error() const { return error_; }
  bool wroteAny() const { return end() > base_; }

 private:
  int descriptor_;
  int64_t base_;
  int64_t written_ = 0;
  std::string buffer_;
  int error_ = 0;
};

class GpxReader {
 public:
  struct Options {
    bool skipLongTexts = false;
    // Long texts go to a store when one is open: the database's or the
    // region (see the constructor).
    bool storeLongTexts = false;
    // The first element is only a frame around the bytes (a part of a
    // parallel load): it makes no record and sets no field.
    bool framed = false;
  };

  // With a database, long texts to be stored go to its text store, opened
  // at each `wpt` as CacheDatabase::openTextStore decides; with a region,
  // to that region of an open store; with neither, they stay in memory.
  GpxReader(const Options& options, GpxReadOutput& output, CacheDatabase* storeOwner = nullptr,
            TextStoreRegion* region = nullptr);
  ~GpxReader();
  GpxReader(const GpxReader&) = delete;
  GpxReader& operator=(const GpxReader&) = delete;

  // False when expat could not make a parser.
  bool valid() const { return parser_ != nullptr; }
  // Hands the parser the next bytes; false once the parser reports an error.
  bool parse(const char* data, size_t size, bool final);
  // The parser's error and where it stands, after parse() returned false.
  int errorCode() const;
  const char* errorString() const;
  long errorLine() const;
  long errorColumn() const;
  // Completes the caches still open (a file cut short): their attributes
  // join them and their lists drop their slack.
  void finish();

  struct State;  // the callbacks' view of the reader

 private:
  struct OpenElement;
  struct OpenRecord;
  XML_ParserStruct* parser_ = nullptr;
  std::unique_ptr<State> state_;
};
