#include "persist/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "persist/base_exception.h"
#include "persist/text_util.h"

namespace fs = std::filesystem;

namespace {

// As many links as the system itself follows before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

// The file a chain of symbolic links ends at, existing or not; the path
// itself when it is no link or the chain cannot be read.
std::string finalTarget(const std::string& path) {
  fs::path current = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat status {};
    if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current.string();
    std::error_code error;
    const fs::path link = fs::read_symlink(current, error);
    if (error) return path;
    current = link.is_absolute() ? link : current.parent_path() / link;
  }
  return path;
}

// The descriptor of this process a path names ("/dev/stdout", "/dev/fd/1",
// "/proc/self/fd/1"), or -1. Such a file is written through the descriptor
// itself: replacing it by name would leave the holder writing to a file that
// is gone, and opening it again would write over what the holder writes.
int openDescriptorNamedBy(const std::string& path) {
  std::error_code error;
  const fs::path ownDescriptors = fs::canonical("/proc/self/fd", error);
  if (error) return -1;
  fs::path current = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    const fs::path folder = fs::canonical(current.has_parent_path() ? current.parent_path() : ".", error);
    if (!error && folder == ownDescriptors) {
      const std::string name = current.filename().string();
      int descriptor = -1;
      const auto parsed = std::from_chars(name.data(), name.data() + name.size(), descriptor);
      return parsed.ec == std::errc() && parsed.ptr == name.data() + name.size() ? descriptor : -1;
    }
    struct stat status {};
    if (lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return -1;
    const fs::path link = fs::read_symlink(current, error);
    if (error) return -1;
    current = link.is_absolute() ? link : current.parent_path() / link;
  }
  return -1;
}

// The process's umask, read without changing it (changing it, even for a
// moment, would race with files other threads create).
mode_t currentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "Umask:") == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  const mode_t mask = umask(022);
  umask(mask);
  return mask;
}

// Errors of a sync that only say the file cannot be synced at all (a pipe,
// a terminal, a file system without the call): nothing was lost.
bool syncUnsupported(int error) { return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == EROFS; }

}  // namespace

FileCalls& FileCalls::System() {
  static FileCalls calls;
  return calls;
}

std::FILE* FileCalls::Open(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::FILE* FileCalls::OpenDescriptor(int descriptor) {
  const int copy = dup(descriptor);
  if (copy < 0) return nullptr;
  std::FILE* file = fdopen(copy, "wb");
  if (file == nullptr) close(copy);
  return file;
}

size_t FileCalls::Write(std::FILE* file, const void* bytes, size_t count) { return std::fwrite(bytes, 1, count, file); }

int FileCalls::Flush(std::FILE* file) { return std::fflush(file) == 0 && std::ferror(file) == 0 ? 0 : EOF; }

int FileCalls::Close(std::FILE* file) { return std::fclose(file); }

std::FILE* FileCalls::CreateTemporary(std::string& pathTemplate) {
  const int descriptor = mkostemp(pathTemplate.data(), O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    const int error = errno;
    close(descriptor);
    unlink(pathTemplate.c_str());
    errno = error;
  }
  return file;
}

int FileCalls::Sync(std::FILE* file) { return fsync(fileno(file)); }

int FileCalls::SyncFolder(const std::string& folder) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return -1;
  const int synced = fsync(descriptor);
  const int error = errno;
  close(descriptor);
  errno = error;
  return synced;
}

int FileCalls::Rename(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()); }

int FileCalls::RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the flag: a hard link is made only where no
  // file is.
  if (link(from.c_str(), to.c_str()) != 0) return -1;
  unlink(from.c_str());
  return 0;
}

int FileCalls::Remove(const std::string& path) { return std::remove(path.c_str()); }

COutputFile::COutputFile(FileCalls& calls) : calls_(calls) {}

COutputFile::~COutputFile() { Discard(); }

bool COutputFile::Open(const std::string& path, const std::u16string& source, bool inPlaceFallback) {
  OutputOptions options;
  options.inPlaceFallback = inPlaceFallback;
  return Open(path, source, options);
}

bool COutputFile::Open(const std::string& path, const std::u16string& source, const OutputOptions& options) {
  Discard();
  failed_ = false;
  errorCode_ = 0;
  failure_.clear();
  temporary_.clear();
  inPlace_ = false;
  options_ = options;
  source_ = source;
  path_ = path;
  target_ = path;
  if (path.empty()) {
    fail(ENOENT, "create");
    return false;
  }

  struct stat status {};
  const bool exists = stat(path.c_str(), &status) == 0;
  if (exists && !options.replaceExisting) {
    fail(EEXIST, "create");
    return false;
  }
  const int descriptor = exists ? openDescriptorNamedBy(path) : -1;
  if (descriptor >= 0) {
    inPlace_ = true;
    file_ = calls_.OpenDescriptor(descriptor);
    if (file_ == nullptr) fail(errno, "create");
    return file_ != nullptr;
  }
  if (exists && !S_ISREG(status.st_mode)) {
    // A device or pipe cannot be replaced.
    inPlace_ = true;
    file_ = calls_.Open(path, "wb");
    if (file_ == nullptr) fail(errno, "create");
    return file_ != nullptr;
  }

  target_ = finalTarget(path);
  if (openTemporary(exists ? &status : nullptr)) return true;
  const int temporaryError = errno;
  if (options.inPlaceFallback && exists && access(target_.c_str(), W_OK) == 0) {
    file_ = calls_.Open(target_, "wb");
    if (file_ != nullptr) {
      inPlace_ = true;
      CBaseException note;
      note.code = static_cast<uint32_t>(temporaryError);
      note.source = source;
      note.message = fromUtf8("Writing " + target_ + " in place: no temporary file could be created beside it: " +
                              std::strerror(temporaryError));
      note.Log();
      return true;
    }
  }
  fail(temporaryError, "create");
  return false;
}

bool COutputFile::openTemporary(const struct stat* existing) {
  const fs::path target(target_);
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  // Hidden, and named after the file it becomes, should a crash leave it.
  temporary_ = folder + "/." + target.filename().string() + ".XXXXXX";
  file_ = calls_.CreateTemporary(temporary_);
  if (file_ == nullptr && errno == ENAMETOOLONG) {
    temporary_ = folder + "/.kestrava-XXXXXX";
    file_ = calls_.CreateTemporary(temporary_);
  }
  if (file_ == nullptr) {
    const int error = errno;
    temporary_.clear();
    errno = error;
    return false;
  }
  const int descriptor = fileno(file_);
  if (existing != nullptr) {
    // The owner first: a change of owner clears the set-id bits. Only root
    // may give a file away; anyone else keeps the new file as their own.
    if (existing->st_uid != geteuid() || existing->st_gid != getegid()) {
      [[maybe_unused]] const int owned = fchown(descriptor, existing->st_uid, existing->st_gid);
    }
    [[maybe_unused]] const int kept = fchmod(descriptor, existing->st_mode & 01777);
  } else {
    [[maybe_unused]] const int made = fchmod(descriptor, options_.createMode & ~currentUmask() & 01777);
  }
  return true;
}

bool COutputFile::Write(const void* bytes, size_t count) {
  if (file_ == nullptr || failed_) return false;
  if (count == 0) return true;
  errno = 0;
  if (calls_.Write(file_, bytes, count) != count) fail(errno != 0 ? errno : EIO, "write");
  return !failed_;
}

bool COutputFile::Commit() {
  if (file_ == nullptr) return false;
  errno = 0;
  if (calls_.Flush(file_) != 0 && !failed_) fail(errno != 0 ? errno : EIO, "write");
  // On its disk before it takes the target's name: a power loss after the
  // rename must not leave an empty file where the old one was.
  errno = 0;
  if (!failed_ && calls_.Sync(file_) != 0 && !syncUnsupported(errno)) fail(errno != 0 ? errno : EIO, "write");
  errno = 0;
  const int closed = calls_.Close(file_);
  file_ = nullptr;
  if (closed != 0 && !failed_) fail(errno != 0 ? errno : EIO, "write");
  if (!temporary_.empty()) {
    if (!failed_) {
      const int renamed = options_.replaceExisting ? calls_.Rename(temporary_, target_)
                                                   : calls_.RenameNoReplace(temporary_, target_);
      if (renamed != 0) fail(errno, options_.replaceExisting ? "replace" : "create");
    }
    if (failed_) {
      calls_.Remove(temporary_);
    } else {
      syncFolder();
    }
    temporary_.clear();
  }
  return !failed_;
}

void COutputFile::syncFolder() {
  const fs::path target(target_);
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  errno = 0;
  if (calls_.SyncFolder(folder) == 0 || syncUnsupported(errno)) return;
  // The file is complete and in place; only its new name may not outlast
  // a power loss yet. Worth a line in the log, not a failed save.
  CBaseException note;
  note.code = static_cast<uint32_t>(errno);
  note.source = source_;
  note.message = fromUtf8("Failed to sync the folder of " + target_ + ": " + std::strerror(errno));
  note.Log();
}

void COutputFile::Discard() {
  if (file_ == nullptr) return;
  calls_.Close(file_);
  file_ = nullptr;
  if (!temporary_.empty()) calls_.Remove(temporary_);
  temporary_.clear();
}

std::u16string COutputFile::failureMessage() const {
  if (!failed_) return {};
  std::string message = "Failed to " + failure_ + " file: " + path_;
  if (target_ != path_) message += " (" + target_ + ")";
  if (errorCode_ != 0) message += std::string(": ") + std::strerror(errorCode_);
  return fromUtf8(message);
}

void COutputFile::fail(int errorCode, const char* what) {
  if (failed_) return;
  failed_ = true;
  errorCode_ = errorCode;
  failure_ = what;
}
