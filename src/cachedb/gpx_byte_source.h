// Where the bytes of one GPX document come from: a file on disk, an entry
// of a ZIP archive inflated as it is read, or bytes in memory. The loader asks for the next chunk
// until a short one says the document has ended; a failure is a value, with
// its message, never an exception.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

class GpxByteSource {
 public:
  virtual ~GpxByteSource() = default;
  // Fills `buffer` with up to `size` bytes and returns how many; fewer than
  // `size` only at the end of the document. -1 after a failure, whose
  // message error() gives (one line, ending in a line feed).
  virtual int64_t read(char* buffer, size_t size) = 0;
  // The bytes the document is expected to hold, for progress; 0 when not known.
  virtual uint64_t expectedSize() const = 0;
  const std::u16string& error() const { return error_; }

 protected:
  std::u16string error_;
};

// A file opened by the caller, read from where it stands; not closed here.
class GpxFileSource : public GpxByteSource {
 public:
  GpxFileSource(std::FILE* file, uint64_t size) : file_(file), size_(size) {}
  int64_t read(char* buffer, size_t size) override;
  uint64_t expectedSize() const override { return size_; }

 private:
  std::FILE* file_;
  uint64_t size_;
};

// Bytes in memory (not owned), read from their start.
class GpxMemorySource : public GpxByteSource {
 public:
  explicit GpxMemorySource(std::string_view bytes) : bytes_(bytes) {}
  int64_t read(char* buffer, size_t size) override {
    const size_t count = std::min(size, bytes_.size() - at_);
    if (count > 0) std::memcpy(buffer, bytes_.data() + at_, count);
    at_ += count;
    return static_cast<int64_t>(count);
  }
  uint64_t expectedSize() const override { return bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};
