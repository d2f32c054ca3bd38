#include "persist/path.h"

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

std::string homeDir() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? home : "";
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in user-dirs.dirs, with $HOME expanded.
std::string documentsFromUserDirs() {
  std::string configHome;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0') {
    configHome = config;
  } else if (!homeDir().empty()) {
    configHome = homeDir() + "/.config";
  } else {
    return {};
  }
  std::ifstream in(configHome + "/user-dirs.dirs");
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
}

std::string CPath::Combine(std::string_view relative) const {
  std::string path;
  path.reserve(appFolder_.size() + relative.size());
  path.append(appFolder_).append(relative);
  return path;
}

std::string CPath::GetLogFile(std::string_view logName) const {
  const std::string folder = Combine("/Logs");
  std::error_code ignored;
  std::filesystem::create_directory(folder, ignored);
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
  return Combine("/Export/");
}

std::string CPath::GetTempDir() {
  std::string folder;
  if (const char* temporary = std::getenv("TMPDIR"); temporary != nullptr && temporary[0] == '/') folder = temporary;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder.empty() ? "/tmp" : folder;
}

void CPath::SetExecutablePathForTesting(std::string path) { executableOverride() = std::move(path); }

void CPath::SetDocumentsDirForTesting(std::string path) { documentsOverride() = std::move(path); }
