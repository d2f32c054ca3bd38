// Helpers shared by the tests: a temporary folder that is removed again, and
// a program folder under it that CPath resolves to, with a fixed clock.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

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

// Sets an environment variable (nullptr: removes it) until destroyed.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A program folder as a package installs it, with Docs/Images: read-only (no write bit, so
// even the superuser leaves it alone), with a home folder of its own and no
// XDG variables, so the program writes under <temp>/home. The program folder
// is made writable again before it is removed.
class InstalledProgramFolder : public ProgramFolder {
 public:
  InstalledProgramFolder()
      : home_(homePath()),
        homeVariable_("HOME", home_.c_str()),
        config_("XDG_CONFIG_HOME", nullptr),
        state_("XDG_STATE_HOME", nullptr),
        cache_("XDG_CACHE_HOME", nullptr),
        documents_("XDG_DOCUMENTS_DIR", nullptr) {
    std::filesystem::create_directories(home_);
    std::filesystem::create_directories(path() + "/Docs/Images");
    CPath::SetDocumentsDirForTesting({});
    std::filesystem::permissions(path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                             std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                             std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  }
  ~InstalledProgramFolder() { std::filesystem::permissions(path(), std::filesystem::perms::owner_all); }

  const std::string& home() const { return home_; }

 private:
  std::string homePath() const { return std::filesystem::path(path()).parent_path().string() + "/home"; }

  std::string home_;
  ScopedEnv homeVariable_;
  ScopedEnv config_;
  ScopedEnv state_;
  ScopedEnv cache_;
  ScopedEnv documents_;
};

inline std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string fixturePath(const std::string& name) { return std::string(KESTRAVA_FIXTURES_DIR) + "/" + name; }
inline std::string testDataPath(const std::string& name) { return std::string(KESTRAVA_TEST_DATA_DIR) + "/" + name; }
