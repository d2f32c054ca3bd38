// The program folder and executable name, the composition of the program's
// read-only files as folder plus a relative part that starts with "/", and
// the one place that decides where the program writes. Constructed on the
// stack wherever a path is needed.
//
// Where the program writes: a program folder that this user may write to
// keeps everything beside the program, as a portable folder (Config/, Logs/,
// Docs/ for generated pages, DefaultGpxFile.txt). An installed program (a
// folder the user cannot write to, or one holding the install marker
// "Installed.txt") writes into the user's XDG folders instead:
// $XDG_CONFIG_HOME/kestrava, $XDG_STATE_HOME/kestrava and
// $XDG_CACHE_HOME/kestrava. SetDataFolder (the programs' --data DIR) makes
// DIR the portable folder whatever the program folder is. Exports default to
// the user's documents folder in every case.
#pragma once

#include <string>
#include <string_view>

class CPath {
 public:
  CPath();

  // Program folder followed by the relative part, e.g. Combine("/Docs/Help.html"):
  // for the files the program only reads.
  std::string Combine(std::string_view relative) const;
  const std::string& GetAppName() const { return appName_; }
  const std::string& GetAppFolder() const { return appFolder_; }

  // True when the program writes beside itself (or into --data DIR).
  bool IsPortable() const { return portable_; }
  // The settings file and the small files beside it: <data>/Config or
  // $XDG_CONFIG_HOME/kestrava. Not created here.
  std::string GetConfigDir() const;
  // The settings file, <config folder>/Kestrava.dat.
  std::string GetSettingsFile() const { return GetConfigDir() + "/Kestrava.dat"; }
  // State kept between runs that is not a setting (the file to reopen):
  // <data> or $XDG_STATE_HOME/kestrava. Not created here.
  std::string GetStateDir() const;
  // Error logs: <data>/Logs or $XDG_STATE_HOME/kestrava. Not created here.
  std::string GetLogDir() const;
  // Generated files that may be thrown away (pages, map tiles): <data>/Docs
  // or $XDG_CACHE_HOME/kestrava. Not created here.
  std::string GetCacheDir() const;
  // <log folder>/<logName or app name>.log; creates the log folder when missing.
  std::string GetLogFile(std::string_view logName) const;
  // The user's documents folder (created if needed); else <data>/Export/ for
  // a portable folder, or the home folder for an installed program.
  std::string GetExportDir() const;

  // Makes `folder` the portable data folder for the rest of the process (the
  // programs' --data DIR); empty returns to the program folder's own rule.
  static void SetDataFolder(std::string folder);
  // The programs' --data DIR: makes the folder when missing, checks that this
  // user can write there and then sets it (as an absolute path). False, with
  // the reason in words in `why`, when it cannot be used; nothing changes then.
  static bool UseDataFolder(const std::string& folder, std::string& why);

  // Tests point the program folder elsewhere; an empty path restores the
  // running executable.
  static void SetExecutablePathForTesting(std::string path);
  // Tests replace the documents folder; an empty path restores the XDG one.
  static void SetDocumentsDirForTesting(std::string path);

  // The file whose presence in a program folder marks it as installed.
  static constexpr const char* kInstalledMarker = "/Installed.txt";

 private:
  std::string appFolder_;
  std::string appName_;
  // Where a portable program writes: the program folder or the --data folder.
  std::string dataFolder_;
  bool portable_ = true;
};
