// The application object: starts the run (the auto-reload file names the GPX
// file to open, the main window is built and shown) and ends it. One per
// process; instance() is null outside a run.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class QtPlatform;

class CKestravaApp {
 public:
  explicit CKestravaApp(QtPlatform& platform);
  ~CKestravaApp();
  CKestravaApp(const CKestravaApp&) = delete;
  CKestravaApp& operator=(const CKestravaApp&) = delete;

  static CKestravaApp* instance();

  // Builds and shows the main window on the auto-reload file's GPX file
  // (with the other files of the set loaded with it, LoadedFiles.txt), or on
  // none. Files given on the command line are loaded instead, as "Load GPX
  // File" would load them (so the next start reopens them). Always succeeds.
  bool InitInstance(const std::vector<std::string>& commandLineFiles = {});
  bool InitInstance(const std::string& commandLineFile) {
    return InitInstance(commandLineFile.empty() ? std::vector<std::string>{} : std::vector{commandLineFile});
  }
  // The path "/DefaultGpxFile.txt" in the program folder names (UTF-16LE,
  // at most 259 characters), or empty when the file is missing, unreadable
  // or names a file that does not exist.
  static std::string autoReloadPath();

  // Ends the run as "Exit" does: open dialogs are closed (committing what
  // they commit on close), the settings are saved and the window closes.
  // For the window system's and the session's requests to end.
  void requestExit();

  CMainFrame* mainFrame() const { return frame_.get(); }
  QtPlatform& platform() const { return platform_; }

 private:
  QtPlatform& platform_;
  std::unique_ptr<CMainFrame> frame_;
};
