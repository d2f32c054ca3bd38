#include "persist/path.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "persist/base_exception.h"
#include "persist/text_util.h"

namespace {

std::string& executableOverride() {
  static std::string path;
  return path;
}

std::string& documentsOverride() {
  static std::string path;
  return path;
}

std::string& dataFolderOverride() {
  static std::string path;
  return path;
}

constexpr const char* kXdgFolderName = "/kestrava";

// The running executable, or empty (reported on the debug channel) when the
// system cannot tell.
std::string executablePath() {
  if (!executableOverride().empty()) {
    return executableOverride();
  }
  char buffer[4096];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) {
    const CBaseException failure;
    const std::string resolved = "Failed to resolve error: " + std::to_string(failure.code);
    debugOutput(formatString("CPath::CPath() Failed on GetModuleFileName(). Error: %lu, Msg: %s\n",
                             static_cast<unsigned long>(failure.code), resolved.c_str()));
    return {};
  }
  return std::string(buffer, static_cast<size_t>(length));
}

// $HOME, else the home folder the user database names (a service started
// without HOME still has one there).
std::string homeDir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
    return home;
  }
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return {};
}

// An XDG base folder: the variable when it holds an absolute path (relative
// ones are ignored, as the XDG base directory rules say), else its default
// under the home folder.
std::string xdgBaseDir(const char* variable, const char* homeDefault) {
  if (const char* value = std::getenv(variable); value != nullptr && *value == '/') {
    return value;
  }
  return homeDir() + homeDefault;
}

// Whether this user may create files in the folder. The superuser passes
// every permission check, so for it a folder without any write bit counts as
// read-only: a tree made read-only on purpose stays untouched.
bool writableByThisUser(const std::string& folder) {
  if (folder.empty() || access(folder.c_str(), W_OK | X_OK) != 0) {
    return false;
  }
  if (geteuid() == 0) {
    struct stat status {};
    return stat(folder.c_str(), &status) == 0 && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  }
  return true;
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in user-dirs.dirs, with $HOME expanded.
std::string documentsFromUserDirs() {
  std::ifstream in(xdgBaseDir("XDG_CONFIG_HOME", "/.config") + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) {
      continue;
    }
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    if (value.compare(0, 5, "$HOME") == 0) {
      value = homeDir() + value.substr(5);
    }
    while (value.size() > 1 && value.back() == '/') {
      value.pop_back();
    }
    return value.empty() || value.front() != '/' ? std::string() : value;
  }
  return {};
}

std::string documentsDir() {
  if (!documentsOverride().empty()) {
    return documentsOverride();
  }
  if (const char* documents = std::getenv("XDG_DOCUMENTS_DIR"); documents != nullptr && *documents == '/') {
    return documents;
  }
  if (std::string documents = documentsFromUserDirs(); !documents.empty()) {
    return documents;
  }
  return homeDir().empty() ? std::string() : homeDir() + "/Documents";
}

}  // namespace

CPath::CPath() {
  const std::string executable = executablePath();
  const size_t slash = executable.rfind('/');
  if (slash == std::string::npos) {
    // Nothing is written at the relative parts alone (the current folder):
    // the user's folders take it.
    portable_ = !dataFolderOverride().empty();
    dataFolder_ = dataFolderOverride();
    return;
  }
  // Executables here usually have no extension: then the whole file name is
  // the application name. A dot in a folder name never counts.
  std::string name = executable.substr(slash + 1);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) {
    name.resize(dot);
  }
  appFolder_ = executable.substr(0, slash);
  appName_ = std::move(name);
  if (!dataFolderOverride().empty()) {
    dataFolder_ = dataFolderOverride();
    return;
  }
  std::error_code ignored;
  portable_ = writableByThisUser(appFolder_) && !std::filesystem::exists(appFolder_ + kInstalledMarker, ignored);
  if (portable_) {
    dataFolder_ = appFolder_;
  }
}

std::string CPath::Combine(std::string_view relative) const {
  std::string path;
  path.reserve(appFolder_.size() + relative.size());
  path.append(appFolder_).append(relative);
  return path;
}

std::string CPath::GetConfigDir() const {
  return portable_ ? dataFolder_ + "/Config" : xdgBaseDir("XDG_CONFIG_HOME", "/.config") + kXdgFolderName;
}

std::string CPath::GetStateDir() const {
  return portable_ ? dataFolder_ : xdgBaseDir("XDG_STATE_HOME", "/.local/state") + kXdgFolderName;
}

std::string CPath::GetLogDir() const { return portable_ ? dataFolder_ + "/Logs" : GetStateDir(); }

std::string CPath::GetCacheDir() const {
  return portable_ ? dataFolder_ + "/Docs" : xdgBaseDir("XDG_CACHE_HOME", "/.cache") + kXdgFolderName;
}

std::string CPath::GetLogFile(std::string_view logName) const {
  const std::string folder = GetLogDir();
  std::error_code ignored;
  // The XDG state folder itself may be missing on a new account.
  std::filesystem::create_directories(folder, ignored);
  return folder + "/" + std::string(logName.empty() ? std::string_view(appName_) : logName) + ".log";
}

std::string CPath::GetExportDir() const {
  const std::string documents = documentsDir();
  if (!documents.empty()) {
    std::error_code error;
    std::filesystem::create_directories(documents, error);
    if (std::filesystem::is_directory(documents, error)) {
      return documents;
    }
  }
  return portable_ ? dataFolder_ + "/Export/" : homeDir();
}

void CPath::SetDataFolder(std::string folder) { dataFolderOverride() = std::move(folder); }

bool CPath::UseDataFolder(const std::string& folder, std::string& why) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, error).lexically_normal();
  if (!error) {
    std::filesystem::create_directories(absolute, error);
  }
  if (!error && !std::filesystem::is_directory(absolute, error) && !error) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (!error && !writableByThisUser(absolute.string())) {
    error = std::make_error_code(std::errc::permission_denied);
  }
  if (error) {
    why = error.message();
    return false;
  }
  std::string path = absolute.string();
  while (path.size() > 1 && path.back() == '/') {
    path.pop_back();
  }
  SetDataFolder(std::move(path));
  return true;
}

void CPath::SetExecutablePathForTesting(std::string path) { executableOverride() = std::move(path); }

void CPath::SetDocumentsDirForTesting(std::string path) { documentsOverride() = std::move(path); }
