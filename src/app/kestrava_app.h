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
  // File" would load them (so the next start reopens them). The first start
  // (no settings file yet) asks for the home position and the distance unit
  // before the files load, and opens the bundled sample when no file is
  // given. Without a file, the Open dialog that asks for one comes from the
  // event loop once the window is on the screen. Always succeeds.
  bool InitInstance(const std::vector<std::string>& commandLineFiles = {});
  bool InitInstance(const std::string& commandLineFile) {
    return InitInstance(commandLineFile.empty() ? std::vector<std::string>{} : std::vector{commandLineFile});
  }
  // The start waits for the window to show before it asks for a file.
  bool startPending() const { return startPending_; }
  // The path "/DefaultGpxFile.txt" in the program folder names (UTF-16LE,
  // at most 259 characters), or empty when the file is missing, unreadable
  // or names a file that does not exist.
  static std::string autoReloadPath();
  // The bundled sample in the program folder, "/Samples/sample.gpx".
  static std::string samplePath();

  // Ends the run as "Exit" does: open dialogs are closed (committing what
  // they commit on close), the settings are saved and the window closes.
  // For the window system's and the session's requests to end.
  void requestExit();

  CMainFrame* mainFrame() const { return frame_.get(); }
  QtPlatform& platform() const { return platform_; }

 private:
  QtPlatform& platform_;
  std::unique_ptr<CMainFrame> frame_;
  bool startPending_ = false;
};
