// The program folder and executable name, and the composition of every
// program file path as folder plus a relative part that starts with "/".
// Constructed on the stack wherever a path is needed.
#pragma once

#include <string>
#include <string_view>

class CPath {
 public:
  CPath();

  // Folder followed by the relative part, e.g. Combine("/Config/Kestrava.dat").
  std::string Combine(std::string_view relative) const;
  const std::string& GetAppName() const { return appName_; }
  const std::string& GetAppFolder() const { return appFolder_; }
  // <folder>/Logs/<logName or app name>.log; creates Logs/ when missing.
  std::string GetLogFile(std::string_view logName) const;
  // The user's documents folder (created if needed), else <folder>/Export/.
  std::string GetExportDir() const;
  // The folder for scratch files: $TMPDIR when it is an absolute path, else
  // /tmp. Without a trailing "/".
  static std::string GetTempDir();

  // Tests point the program folder elsewhere; an empty path restores the
  // running executable.
  static void SetExecutablePathForTesting(std::string path);
  // Tests replace the documents folder; an empty path restores the XDG one.
  static void SetDocumentsDirForTesting(std::string path);

 private:
  std::string appFolder_;
  std::string appName_;
};
