// One whole file the program writes (the settings, an export, the GSAK
// notes). A regular file is written to a temporary file of its own, created
// exclusively beside it (never through a link, never shared with another
// writer), synced, and renamed over it once complete, so a failed or
// concurrent write leaves the old file or another complete one; the folder
// is synced after the rename. The new file keeps the old one's mode (and
// owner where the system allows); a new one gets the caller's mode less the
// umask. A symbolic link is followed and its target replaced that way; a
// device, pipe or other file that is not regular is written in place, and a
// descriptor of the process named by path ("/dev/stdout") is written through
// itself, so "/dev/stdout" stays a device and a redirected output gets the
// bytes where the process writes next. Where no temporary file can be made
// beside an existing writable file (a read-only folder), the file is written
// in place if the caller allows it, and the log says so.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

// The file calls an output goes through. Tests derive from it to make any
// step fail; the program uses System().
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual std::FILE* Open(const std::string& path, const char* mode);
  // A stream on a copy of an open descriptor, writing where it stands.
  virtual std::FILE* OpenDescriptor(int descriptor);
  virtual size_t Write(std::FILE* file, const void* bytes, size_t count);
  virtual int Flush(std::FILE* file);
  virtual int Close(std::FILE* file);
  // Creates a new file from a name ending in "XXXXXX" (replaced by the
  // name made) exclusively, readable and writable by its owner only.
  virtual std::FILE* CreateTemporary(std::string& pathTemplate);
  // Writes what the system holds of the open file to its disk.
  virtual int Sync(std::FILE* file);
  virtual int SyncFolder(const std::string& folder);
  virtual int Rename(const std::string& from, const std::string& to);
  // Fails with EEXIST when `to` exists, whoever made it meanwhile.
  virtual int RenameNoReplace(const std::string& from, const std::string& to);
  virtual int Remove(const std::string& path);

  static FileCalls& System();
};

struct OutputOptions {
  // Writes an existing regular file in place when no temporary file can be
  // made beside it.
  bool inPlaceFallback = true;
  // A new file's mode, less the umask (0600 for the user's own data).
  mode_t createMode = 0666;
  // False: the file is only ever created; when it exists, at the open or by
  // the commit (another writer was quicker), the output fails with EEXIST.
  bool replaceExisting = true;
};

class COutputFile {
 public:
  explicit COutputFile(FileCalls& calls = FileCalls::System());
  // Discards an output that was not committed: an unfinished file is no file.
  ~COutputFile();
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;

  // Creates the output for path. `source` ("Class::Method()") names the
  // caller in the log line of an in-place fallback; inPlaceFallback false
  // refuses to write a regular file in place. False when nothing could be
  // created: failureMessage() and errorCode() say why; nothing is logged.
  bool Open(const std::string& path, const std::u16string& source, bool inPlaceFallback = true);
  bool Open(const std::string& path, const std::u16string& source, const OutputOptions& options);
  // False once any write was short; later writes do nothing.
  bool Write(const void* bytes, size_t count);
  // Flushes, syncs and closes the file and moves a temporary file over its
  // target; false when a step failed, the temporary file then removed.
  bool Commit();
  // Closes without committing and removes a temporary file.
  void Discard();

  std::FILE* file() const { return file_; }
  bool failed() const { return failed_; }
  // The system error number of the first failure (0 when there was none).
  int errorCode() const { return errorCode_; }
  // What failed, for the log: "Failed to create file: <path>: <reason>",
  // or "write" or "replace" in place of "create"; empty while nothing failed.
  std::u16string failureMessage() const;
  // The file that receives the bytes at the end: the path, or the final
  // target of a symbolic link.
  const std::string& target() const { return target_; }
  bool inPlace() const { return inPlace_; }

 private:
  void fail(int errorCode, const char* what);
  bool openTemporary(const struct stat* existing);
  void syncFolder();

  FileCalls& calls_;
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string target_;
  std::string temporary_;
  std::string failure_;
  int errorCode_ = 0;
  OutputOptions options_;
  std::u16string source_;
  bool inPlace_ = false;
  bool failed_ = false;
};
