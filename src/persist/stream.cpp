/*
 * Turns numbers, texts and dates into UTF-16 records of the form length=text, saves them behind a
 * header with an MD5 digest, and reads them back. The Put overloads end in AppendRecord, which
 * extends the chunks, the digest and the body length together. Load checks the whole body against
 * the digest before it sets the cursor, and the Get overloads then take one record at a time from
 * there. Records carry neither name nor type, so a reader must ask for the same fields in the
 * order in which they were put.
 */
#include "persist/stream.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <bit>
#include <charconv>
#include <climits>
#include <cstring>
#include <new>

#include "persist/base_exception.h"
#include "persist/output_file.h"
#include "persist/text_util.h"

// Code units go to disk and into the digest straight from memory.
static_assert(std::endian::native == std::endian::little, "the stream format is little-endian UTF-16");

namespace {

// Counted in UTF-16 units of hexadecimal text, so the digest takes 64 bytes in the file.
constexpr uint32_t kDigestLength = 32;
// The longest value text is a fixed-notation double near the largest double.
constexpr size_t kNumberTextSize = 400;
// In code units, not bytes. A longer record gets a chunk of its own size.
constexpr size_t kRecordChunkSize = 32768;

bool isBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Leading blanks, an optional sign, then digits up to the first non-digit;
// saturates at the 32-bit limits, no digits gives 0.
int32_t parseLong(const char16_t* text, const char16_t* end) {
  while (text < end && isBlank(*text)) {
    ++text;
  }
  bool negative = false;
  if (text < end && (*text == u'+' || *text == u'-')) {
    negative = *text == u'-';
    ++text;
  }
  int64_t value = 0;
  // The negative limit is one larger, so "-2147483648" is read exactly, while "2147483648" stops
  // at 2147483647. Capping after each digit also keeps the 64-bit value from overflowing on long
  // input.
  const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
  for (; text < end && *text >= u'0' && *text <= u'9'; ++text) {
    value = value * 10 + (*text - u'0');
    if (value > limit) {
      value = limit;
    }
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// Copies the ASCII part of the text and parses that, so "1.5x" gives 1.5. Text that is no number,
// or one out of range, leaves the 0.0 set beforehand.
double parseDouble(const char16_t* text, const char16_t* end) {
  while (text < end && isBlank(*text)) {
    ++text;
  }
  char ascii[kNumberTextSize];
  size_t length = 0;
  // from_chars accepts a minus sign but no plus sign, so a plus has to be skipped here.
  if (text < end && *text == u'+') {
    ++text;
  }
  for (; text < end && length < sizeof ascii && *text < 0x80 && *text != 0; ++text) {
    ascii[length++] = static_cast<char>(*text);
  }
  double value = 0.0;
  std::from_chars(ascii, ascii + length, value);
  return value;
}

// Lowest byte first: 32 is stored as the bytes 32, 0, 0, 0. getUint32() is the inverse.
void putUint32(unsigned char* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  }
}

uint32_t getUint32(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Formats with the C locale's rules whatever the process locale is.
template <typename Value, typename... Format>
size_t formatNumber(char16_t* out, Value value, Format... format) {
  char ascii[kNumberTextSize];
  const auto result = std::to_chars(ascii, ascii + sizeof ascii, value, format...);
  const size_t length = result.ec == std::errc() ? static_cast<size_t>(result.ptr - ascii) : 0;
  for (size_t i = 0; i < length; ++i) {
    out[i] = static_cast<char16_t>(ascii[i]);
  }
  return length;
}

// `resolve` adds the system's error through ResolveError(), and `log` decides whether the failure
// is written to the log at all.
void logFailure(const char16_t* source, std::u16string message, bool resolve, bool log) {
  CBaseException failure;
  failure.source = source;
  failure.message = std::move(message);
  if (resolve) {
    failure.ResolveError();
  }
  if (log) {
    failure.Log();
  }
}

}  // namespace

CStream::CStream() = default;

CStream::~CStream() = default;

// Restarts the digest and drops the finished text, so that the next Save() computes it anew.
void CStream::SetWriting(bool writing) {
  writing_ = writing;
  digest_.restart();
  finishedDigest_.clear();
  // Records put before this call stay, and so must stay in the digest, or
  // the saved file would not match its own header.
  for (const std::u16string& chunk : records_) {
    digest_.update(chunk.data(), chunk.size() * sizeof(char16_t));
  }
}

// Appends one record, such as "5=hello", and returns its length in code units, here 7. The digest
// is fed the same units in the same order as the chunk, prefix included, because Load() computes
// it over the stored body.
size_t CStream::AppendRecord(const char16_t* text, size_t length) {
  // The longest 64-bit length has 20 digits, which leaves room for the "=".
  char16_t prefix[24];
  size_t prefixLength = formatNumber(prefix, static_cast<unsigned long long>(length));
  prefix[prefixLength++] = u'=';
  digest_.update(prefix, prefixLength * sizeof(char16_t));
  digest_.update(text, length * sizeof(char16_t));
  const size_t recordLength = prefixLength + length;
  // A record goes into a new chunk when the last one lacks room, so it is never split and full
  // chunks are not reallocated and copied.
  if (records_.empty() || records_.back().capacity() - records_.back().size() < recordLength) {
    records_.emplace_back().reserve(std::max(kRecordChunkSize, recordLength));
  }
  records_.back().append(prefix, prefixLength).append(text, length);
  bodyLength_ += static_cast<uint32_t>(recordLength);
  return recordLength;
}

void CStream::Put(std::u16string_view value) { AppendRecord(value.data(), value.size()); }

void CStream::Put(int32_t value) {
  char16_t text[kNumberTextSize];
  AppendRecord(text, formatNumber(text, value));
}

void CStream::PutLong(int32_t value) { Put(value); }

void CStream::Put(uint32_t value) {
  char16_t text[kNumberTextSize];
  AppendRecord(text, formatNumber(text, value));
}

void CStream::Put(bool value) { Put(static_cast<int32_t>(value ? 1 : 0)); }

// Five decimals are kept: 1.5 becomes the record "7=1.50000", and anything finer is rounded away.
void CStream::Put(double value) {
  char16_t text[kNumberTextSize];
  AppendRecord(text, formatNumber(text, value, std::chars_format::fixed, 5));
}

void CStream::Put(uint16_t value) { Put(static_cast<int32_t>(value)); }

// Writes eight separate records. Get(DateRecord&) must list the fields in this same order, with
// dayOfWeek before day.
void CStream::Put(const DateRecord& value) {
  for (uint16_t field : {value.year, value.month, value.dayOfWeek, value.day, value.hour, value.minute, value.second,
                         value.milliseconds}) {
    Put(field);
  }
}

// Parses the length at the cursor, moves the cursor to the value and ends the value with a zero
// written over the unit behind it. SkipValue() must follow before the next call, since that unit
// is usually the first digit of the next record's length. With no data left it returns an empty
// text.
const char16_t* CStream::CurrentValue() {
  valueLength_ = 0;
  savedUnit_ = 0;
  if (cursor_ == nullptr) {
    return u"";
  }
  char16_t* const end = body_.data() + bodyLength_;
  char16_t* separator = cursor_;
  // The first "=" ends the length, so the value itself may contain more: "3=a=b" gives "a=b".
  while (separator < end && *separator != u'=') {
    ++separator;
  }
  const int32_t length = parseLong(cursor_, separator);
  // A record without "=" or running past the body ends the data.
  if (separator == end || length < 0 || length > end - (separator + 1)) {
    cursor_ = end;
    return u"";
  }
  cursor_ = separator + 1;
  valueLength_ = length;
  savedUnit_ = cursor_[length];
  cursor_[length] = 0;
  return cursor_;
}

void CStream::SkipValue() {
  // Covers the empty text returned without data, where the cursor may be null. An empty value at
  // the very end also lands here, and its overwritten unit was already zero.
  if (valueLength_ == 0 && savedUnit_ == 0) {
    return;
  }
  cursor_[valueLength_] = savedUnit_;
  cursor_ += valueLength_;
}

void CStream::Get(std::u16string& value) {
  const char16_t* text = CurrentValue();
  // The explicit length keeps zero units that are part of the text.
  value.assign(text, static_cast<size_t>(valueLength_));
  SkipValue();
}

void CStream::Get(int32_t& value) {
  const char16_t* text = CurrentValue();
  value = parseLong(text, text + valueLength_);
  SkipValue();
}

void CStream::GetLong(int32_t& value) { Get(value); }

void CStream::Get(uint32_t& value) {
  int32_t number = 0;
  Get(number);
  value = static_cast<uint32_t>(number);
}

void CStream::Get(bool& value) {
  int32_t number = 0;
  Get(number);
  value = number != 0;
}

void CStream::Get(double& value) {
  const char16_t* text = CurrentValue();
  value = parseDouble(text, text + valueLength_);
  SkipValue();
}

void CStream::Get(uint16_t& value) {
  int32_t number = 0;
  Get(number);
  value = static_cast<uint16_t>(number);
}

void CStream::Get(DateRecord& value) {
  for (uint16_t* field : {&value.year, &value.month, &value.dayOfWeek, &value.day, &value.hour, &value.minute,
                          &value.second, &value.milliseconds}) {
    Get(*field);
  }
}

// Reads `count` bytes and subtracts them from what the file still holds. Any shortfall sets
// readShort_, which stays set for the rest of the load, so callers may go on and let Load() judge
// at the end.
size_t CStream::Read(std::FILE* file, void* bytes, size_t count) {
  if (count > unreadBytes_) {
    // Asking for more than the file holds: the file was cut short.
    readShort_ = true;
    return 0;
  }
  // A short read is not reported here: Load logs the file as corrupt.
  const size_t read = count == 0 ? 0 : std::fread(bytes, 1, count, file);
  unreadBytes_ -= read;
  readShort_ = readShort_ || read != count;
  return read;
}

bool CStream::Save(const std::string& path) { return Save(path, FileCalls::System()); }

bool CStream::Save(const std::string& path, FileCalls& calls, bool replaceExisting) {
  // The new content goes to a temporary file first: a failed save must not
  // cost the user the settings saved before. Writing in place instead would
  // risk exactly that, so a folder without room for the temporary file fails
  // the save and the old file stays.
  COutputFile output(calls);
  OutputOptions options;
  options.inPlaceFallback = false;
  options.createMode = 0600;
  options.replaceExisting = replaceExisting;
  saveError_ = 0;
  bool complete = output.Open(path, u"CStream::Save()", options);
  if (complete) {
    // The text is kept, so saving again reuses it and does not finish the digest a second time;
    // SetWriting() clears it.
    if (finishedDigest_.empty()) {
      finishedDigest_ = digest_.finishHex();
    }
    // Four 32-bit fields, the digest and the descriptor: an empty descriptor gives 80 bytes, one
    // of 3 units gives 86. The three lengths stored in it count code units, not bytes.
    std::vector<unsigned char> header(16 + 2 * kDigestLength + 2 * descriptor_.size());
    unsigned char* out = header.data();
    putUint32(out, magic_);
    putUint32(out + 4, kDigestLength);
    out += 8;
    for (size_t i = 0; i < kDigestLength; ++i, out += 2) {
      out[0] = static_cast<unsigned char>(i < finishedDigest_.size() ? finishedDigest_[i] : '0');
      out[1] = 0;
    }
    putUint32(out, static_cast<uint32_t>(descriptor_.size()));
    out += 4;
    std::memcpy(out, descriptor_.data(), 2 * descriptor_.size());
    out += 2 * descriptor_.size();
    putUint32(out, bodyLength_);
    complete = output.Write(header.data(), header.size());
    for (size_t i = 0; complete && i < records_.size(); ++i) {
      complete = output.Write(records_[i].data(), 2 * records_[i].size());
    }
    // Commit() comes first so that it runs even after a failed write, which still makes the save
    // fail.
    complete = output.Commit() && complete;
  }
  // A file that was only to be created and is there is no failure to log:
  // the caller says so.
  if (!complete && !(output.errorCode() == EEXIST && !replaceExisting)) {
    // Other calls may have changed errno since the failure, so the error held by `output` is put
    // back before the exception is built and resolved.
    errno = output.errorCode();
    CBaseException failure;
    failure.source = u"CStream::Save()";
    failure.message = u"Failed to create file: " + fromUtf8(path);
    failure.ResolveError();
    failure.Log();
  }
  // Set for the unlogged EEXIST case too, which is how a caller can tell it from other failures.
  // After a successful save it stays 0.
  if (!complete) saveError_ = output.errorCode();
  return complete;
}

// Reads magic, digest, descriptor and body length in file order and returns the digest text.
// Problems are left in readShort_ or headerFailed_, and an early return leaves bodyLength_ at the
// 0 that Load() set.
std::u16string CStream::ReadHeader(std::FILE* file) {
  unsigned char field[4] = {};
  Read(file, field, 4);
  magic_ = getUint32(field);

  // Read() leaves the buffer alone when the file is too short, so without clearing it the previous
  // field's value would be taken for this length.
  std::memset(field, 0, 4);
  Read(file, field, 4);
  const uint32_t digestLength = getUint32(field);
  std::u16string digestText;
  // Checked before allocating, so a damaged length cannot ask for more memory than the file's size
  // justifies. The product is 64 bits wide because 2 * 0x80000000 would wrap to 0 in 32 bits.
  if (2 * static_cast<uint64_t>(digestLength) > unreadBytes_) {
    readShort_ = true;
    return digestText;
  }
  try {
    digestText.resize(digestLength);
  } catch (const std::bad_alloc&) {
    logFailure(u"CStream::ReadHeader()", u"Failed to allocate buffer for Md5!", false, true);
    headerFailed_ = true;
    return digestText;
  }
  Read(file, digestText.data(), 2 * static_cast<size_t>(digestLength));

  std::memset(field, 0, 4);
  Read(file, field, 4);
  const uint32_t descriptorLength = getUint32(field);
  descriptor_.clear();
  if (descriptorLength != 0) {
    if (2 * static_cast<uint64_t>(descriptorLength) > unreadBytes_) {
      readShort_ = true;
      return digestText;
    }
    try {
      descriptor_.resize(descriptorLength);
    } catch (const std::bad_alloc&) {
      logFailure(u"CStream::ReadHeader()", u"Failed to allocate buffer for descriptor!", false, true);
      headerFailed_ = true;
      return digestText;
    }
    Read(file, descriptor_.data(), 2 * static_cast<size_t>(descriptorLength));
  }

  std::memset(field, 0, 4);
  Read(file, field, 4);
  bodyLength_ = getUint32(field);
  return digestText;
}

// Replaces the stream's content with the file's and prepares it for the Get calls. A file that
// cannot be opened is not logged and leaves the earlier content in place, because the reset comes
// after that check.
CStream::LoadResult CStream::Load(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    logFailure(u"CStream::Load()", u"Failed to open file: " + fromUtf8(path), true, false);
    return LoadResult::OpenFailed;
  }
  records_.clear();
  body_.clear();
  cursor_ = nullptr;
  bodyLength_ = 0;
  valueLength_ = 0;
  savedUnit_ = 0;
  writing_ = false;
  readShort_ = false;
  headerFailed_ = false;
  struct stat status {};
  // If the size cannot be found it counts as 0, so the first read falls short and the file is
  // reported as corrupt.
  unreadBytes_ = fstat(fileno(file), &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;

  const std::u16string digestText = ReadHeader(file);
  const std::u16string corruptMessage = u"Md5 mismatch! The file: " + fromUtf8(path) + u" is corrupt!";
  LoadResult result = LoadResult::Loaded;
  if (headerFailed_) {
    result = LoadResult::Corrupt;
  } else if (readShort_) {
    logFailure(u"CStream::Load()", corruptMessage, false, true);
    result = LoadResult::Corrupt;
  } else if (bodyLength_ == 0) {
    // Reached only with a complete header, so a file of zero bytes counts as corrupt and not as
    // empty. The digest is not compared in this case.
    result = LoadResult::Empty;
  } else if (2 * static_cast<uint64_t>(bodyLength_) > unreadBytes_) {
    // A body cut short cannot match its digest.
    logFailure(u"CStream::Load()", corruptMessage, false, true);
    result = LoadResult::Corrupt;
  } else {
    bool allocated = true;
    try {
      // The extra units give CurrentValue() a place for its closing zero behind the last value.
      body_.assign(static_cast<size_t>(bodyLength_) + 2, 0);
    } catch (const std::bad_alloc&) {
      allocated = false;
    }
    if (!allocated) {
      logFailure(u"CStream::Load()", u"Memory allocation failure! File: " + fromUtf8(path), false, true);
      result = LoadResult::Corrupt;
    } else {
      const size_t bodyBytes = 2 * static_cast<size_t>(bodyLength_);
      Read(file, body_.data(), bodyBytes);
      body_[bodyLength_] = 0;
      Md5 check;
      check.update(body_.data(), bodyBytes);
      // The digest covers the body alone, not the magic or the descriptor.
      if (readShort_ || fromUtf8(check.finishHex()) != digestText) {
        logFailure(u"CStream::Load()", corruptMessage, false, true);
        result = LoadResult::Corrupt;
      } else {
        // Set only after the digest matched. Otherwise the cursor stays null, and each Get yields
        // an empty text, 0 or false.
        cursor_ = body_.data();
      }
    }
  }
  std::fclose(file);
  // Only the body is dropped; the magic and the descriptor keep what the header gave.
  if (result != LoadResult::Loaded) {
    body_.clear();
    bodyLength_ = 0;
  }
  return result;
}
