// A FileCalls for tests that fails one chosen step of writing a file the
// way the system would (a short write, a full disk, a read-only folder, an
// error on flush, sync, close or rename), or stops the process just before
// the rename as a crash would.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <string>

#include "persist/output_file.h"

class FaultyFileCalls : public FileCalls {
 public:
  enum class Fault {
    None,
    ShortWrite,        // half of one write reaches the file, no error number
    FullDisk,          // one write stops part-way with ENOSPC
    ReadOnlyFolder,    // no file can be created in the folder (EACCES)
    Flush,             // the flush fails with EIO
    Sync,              // the sync fails with EIO
    Close,             // the close fails with EIO (the file is closed)
    Rename,            // the rename fails with EXDEV
    StopBeforeRename,  // the process ends where the rename would be
  };
  // The exit code of a process ended by StopBeforeRename.
  static constexpr int kStoppedExitCode = 42;

  // faultyWrite: which write (from 0) a ShortWrite or FullDisk cuts short.
  explicit FaultyFileCalls(Fault fault, int faultyWrite = 0) : fault_(fault), faultyWrite_(faultyWrite) {}

  // From now on every call succeeds as the system's does.
  void repair() { fault_ = Fault::None; }

  std::FILE* Open(const std::string& path, const char* mode) override {
    if (fault_ == Fault::ReadOnlyFolder) {
      errno = EACCES;
      return nullptr;
    }
    return FileCalls::Open(path, mode);
  }

  std::FILE* CreateTemporary(std::string& pathTemplate) override {
    if (fault_ == Fault::ReadOnlyFolder) {
      errno = EACCES;
      return nullptr;
    }
    return FileCalls::CreateTemporary(pathTemplate);
  }

  int Sync(std::FILE* file) override {
    if (fault_ != Fault::Sync) return FileCalls::Sync(file);
    errno = EIO;
    return -1;
  }

  size_t Write(std::FILE* file, const void* bytes, size_t count) override {
    const bool faulty = (fault_ == Fault::ShortWrite || fault_ == Fault::FullDisk) && writes_++ == faultyWrite_;
    if (!faulty) return FileCalls::Write(file, bytes, count);
    const size_t written = FileCalls::Write(file, bytes, count / 2);
    errno = fault_ == Fault::FullDisk ? ENOSPC : 0;
    return written;
  }

  int Flush(std::FILE* file) override {
    if (fault_ != Fault::Flush) return FileCalls::Flush(file);
    errno = EIO;
    return EOF;
  }

  int Close(std::FILE* file) override {
    const int closed = FileCalls::Close(file);
    if (fault_ != Fault::Close) return closed;
    errno = EIO;
    return EOF;
  }

  int Rename(const std::string& from, const std::string& to) override {
    if (fault_ == Fault::StopBeforeRename) std::_Exit(kStoppedExitCode);
    if (fault_ != Fault::Rename) return FileCalls::Rename(from, to);
    errno = EXDEV;
    return -1;
  }

  int RenameNoReplace(const std::string& from, const std::string& to) override {
    if (fault_ == Fault::StopBeforeRename) std::_Exit(kStoppedExitCode);
    if (fault_ != Fault::Rename) return FileCalls::RenameNoReplace(from, to);
    errno = EXDEV;
    return -1;
  }

 private:
  Fault fault_;
  int faultyWrite_;
  int writes_ = 0;
};
