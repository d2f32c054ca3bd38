// Helpers shared by the tests: a temporary folder that is removed again, and
// a program folder under it that CPath resolves to, with a fixed clock.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "persist/clock.h"
#include "persist/path.h"

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrava-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A program folder <temp>/Kestrava with the executable Kestrava/Kestrava and a
// clock fixed at 2004-03-07 14:05:09.250 (a Sunday) until destroyed.
class ProgramFolder {
 public:
  ProgramFolder() : folder_(temp_.path() + "/Kestrava") {
    std::filesystem::create_directories(folder_);
    std::filesystem::create_directories(temp_.path() + "/Documents");
    CPath::SetExecutablePathForTesting(folder_ + "/Kestrava");
    CPath::SetDocumentsDirForTesting(temp_.path() + "/Documents");
    setClockForTesting([] { return DateRecord{2004, 3, 0, 7, 14, 5, 9, 250}; });
  }
  ~ProgramFolder() {
    CPath::SetExecutablePathForTesting({});
    CPath::SetDocumentsDirForTesting({});
    setClockForTesting({});
  }

  const std::string& path() const { return folder_; }
  std::string file(const std::string& relative) const { return folder_ + relative; }
  std::string documents() const { return temp_.path() + "/Documents"; }

 private:
  TempDir temp_;
  std::string folder_;
};

inline std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Points $TMPDIR (the program's scratch folder) at `folder` until destroyed.
class ScopedTempDir {
 public:
  explicit ScopedTempDir(const std::string& folder) {
    if (const char* old = std::getenv("TMPDIR")) {
      saved_ = old;
      hadValue_ = true;
    }
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~ScopedTempDir() {
    if (hadValue_) {
      setenv("TMPDIR", saved_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

 private:
  std::string saved_;
  bool hadValue_ = false;
};

// Files of this process cannot grow past `bytes` until destroyed, like a
// full disk: a write past it fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

// The names in a folder, sorted: what a writer left behind.
inline std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline std::string fixturePath(const std::string& name) { return std::string(KESTRAVA_FIXTURES_DIR) + "/" + name; }
inline std::string testDataPath(const std::string& name) { return std::string(KESTRAVA_TEST_DATA_DIR) + "/" + name; }
