// The settings file format: typed values become length-prefixed UTF-16 text
// records ("L=value") under a header carrying the MD5 digest of the body.
// Readers ask for the same types in the same order as the writer put them;
// every read past the end, or after a failed load, yields the empty value.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "persist/date_record.h"
#include "persist/md5.h"

class FileCalls;

class CStream {
 public:
  enum class LoadResult {
    Loaded,      // the digest matched; values can be read
    Empty,       // N = 0: nothing to read, no digest check
    OpenFailed,  // the file could not be opened (logged)
    Corrupt,     // digest mismatch or no memory (logged); nothing to read
  };

  CStream();
  virtual ~CStream();
  CStream(const CStream&) = delete;
  CStream& operator=(const CStream&) = delete;

  // Sets the direction and restarts the running digest.
  void SetWriting(bool writing);
  bool IsWriting() const { return writing_; }

  void Put(std::u16string_view value);
  void Put(const std::u16string& value) { Put(std::u16string_view(value)); }
  void Put(const char16_t* value) { Put(std::u16string_view(value)); }
  void Put(int32_t value);  // "int"
  void PutLong(int32_t value);
  void Put(uint32_t value);
  void Put(bool value);
  void Put(double value);
  void Put(uint16_t value);
  void Put(const DateRecord& value);

  void Get(std::u16string& value);
  void Get(int32_t& value);
  void GetLong(int32_t& value);
  void Get(uint32_t& value);
  void Get(bool& value);
  void Get(double& value);
  void Get(uint16_t& value);
  void Get(DateRecord& value);

  // Writes header and body to a temporary file beside the path (or beside
  // the target of a link) and renames it over the path once complete, so a
  // failed save leaves the old file. A new file is readable by its owner
  // only: it holds the user's notes and places. Failures are logged; returns
  // false on failure. `calls` lets a test make any file step fail.
  // replaceExisting false only ever creates the file: a file there, even
  // one made meanwhile, fails the save with EEXIST (SaveError()).
  bool Save(const std::string& path);
  bool Save(const std::string& path, FileCalls& calls, bool replaceExisting = true);
  // The system error number of the last failed save.
  int SaveError() const { return saveError_; }
  // Reads, checks and keeps the body; failures are logged.
  LoadResult Load(const std::string& path);

  const std::u16string& descriptor() const { return descriptor_; }

  // True while reading once no record is left (or nothing was loaded): lets
  // a reader stop a list whose stored count runs past the data instead of
  // taking empty values for the rest of that count.
  bool AtEnd() const { return cursor_ == nullptr || cursor_ >= body_.data() + bodyLength_; }

 protected:
  virtual size_t AppendRecord(const char16_t* text, size_t length);
  virtual const char16_t* CurrentValue();
  virtual void SkipValue();

 private:
  std::u16string ReadHeader(std::FILE* file);
  size_t Read(std::FILE* file, void* bytes, size_t count);

  Md5 digest_;
  // The digest text once Save has finished the running digest, so a second
  // Save writes the same header.
  std::string finishedDigest_;
  std::u16string descriptor_;
  char16_t savedUnit_ = 0;
  // While writing: the records back to back in fixed-size chunks, so a large
  // file grows without copying what was written before.
  std::vector<std::u16string> records_;
  // After a load: the body plus a terminating zero unit, values exposed in
  // place.
  std::vector<char16_t> body_;
  char16_t* cursor_ = nullptr;
  uint32_t bodyLength_ = 0;
  int32_t valueLength_ = 0;
  uint32_t magic_ = 0x0000FFFE;
  // Bytes of the file still unread during Load; a header or body asking for
  // more than this is cut short.
  uint64_t unreadBytes_ = 0;
  bool readShort_ = false;
  bool headerFailed_ = false;
  bool writing_ = false;
  int saveError_ = 0;
};
