// The lock of one data folder: a file "Kestrava.lock" beside the settings
// file, held with flock() by whoever may save those settings. The window
// holds it for its whole run, so a second window on the same folder knows it
// is second; a tool command that saves the settings waits for it, so it never
// reads them while the window may overwrite what it saves. The lock goes with
// the process that holds it, however that process ends.
#pragma once

#include <string>

class CDataLock {
 public:
  // The lock of the folder that holds settingsFile.
  explicit CDataLock(const std::string& settingsFile);
  ~CDataLock();
  CDataLock(const CDataLock&) = delete;
  CDataLock& operator=(const CDataLock&) = delete;

  enum class Result {
    Taken,   // this object holds the lock
    Held,    // another holder has it (only from tryLock)
    Failed,  // the lock file cannot be made or locked: error() says why
  };
  // Takes the lock if nobody holds it; never waits.
  Result tryLock();
  // Takes the lock, waiting while another holder has it.
  Result lock();
  void unlock();

  bool held() const { return descriptor_ >= 0 && held_; }
  const std::string& path() const { return path_; }
  // The system error number of the last Failed, 0 when none.
  int error() const { return error_; }

  static constexpr const char* kFileName = "Kestrava.lock";

 private:
  Result take(bool wait);

  std::string path_;
  int descriptor_ = -1;
  bool held_ = false;
  int error_ = 0;
};
