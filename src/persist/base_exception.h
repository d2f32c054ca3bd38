// A failure record: the system error code captured at construction, where the
// failure happened and what happened. It is logged, never thrown; the code
// that meets a failure records it and goes on along its own failure path.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CBaseException {
 public:
  // Captures errno as the code.
  CBaseException();

  uint32_t code = 0;
  std::u16string source;
  std::u16string message;

  // Appends one line to Logs/<logName>.log (the application's name when
  // empty); a log above 5242880 bytes is emptied first.
  void Log(const std::u16string& logName = {});
  // Adds "Failed to resolve error: <code>" to the message and logs the
  // record to the "FtsUnresolvedErrors" log.
  void ResolveError();
};

// The platform's debug output channel: stderr, unless a test installs a sink.
void debugOutput(const std::string& text);
void setDebugOutputSinkForTesting(std::function<void(const std::string&)> sink);
