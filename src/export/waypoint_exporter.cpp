#include "export/waypoint_exporter.h"

#include <cerrno>
#include <cstring>

#include "persist/base_exception.h"
#include "persist/text_util.h"

namespace {

// Large writes: an export of many thousand caches is one stream of bytes.
constexpr size_t kBufferSize = 1 << 16;

}  // namespace

WaypointExporter::~WaypointExporter() { discard(); }

std::FILE* WaypointExporter::Open(const std::string& path) {
  Close();
  path_ = path;
  failed_ = false;
  errorCode_ = 0;
  if (path.empty()) {
    fail(0, "no output path");
    return nullptr;
  }
  temporaryPath_ = path + ".tmp";
  file = std::fopen(temporaryPath_.c_str(), "w+b");
  if (file == nullptr) {
    fail(errno, "could not be created");
    return nullptr;
  }
  std::setvbuf(file, nullptr, _IOFBF, kBufferSize);
  return file;
}

void WaypointExporter::Close() {
  if (file == nullptr) return;
  const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
  const int flushError = errno;
  const bool closed = std::fclose(file) == 0;
  const int closeError = errno;
  file = nullptr;
  if (!failed_ && !flushed) fail(flushError, "could not be written");
  if (!failed_ && !closed) fail(closeError, "could not be written");
  if (!failed_ && std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) fail(errno, "could not be replaced");
  if (failed_) std::remove(temporaryPath_.c_str());
}

void WaypointExporter::put(std::string_view bytes) {
  if (file == nullptr || failed_ || bytes.empty()) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) fail(errno, "could not be written");
}

void WaypointExporter::fail(int errorCode, const char* what) {
  failed_ = true;
  errorCode_ = errorCode;
  errno = errorCode;
  CBaseException failure;
  failure.source = u"WaypointExporter";
  failure.message = fromUtf8(path_ + ": " + what + (errorCode != 0 ? std::string(": ") + std::strerror(errorCode) : ""));
  failure.Log();
}

void WaypointExporter::discard() {
  if (file == nullptr) return;
  std::fclose(file);
  file = nullptr;
  std::remove(temporaryPath_.c_str());
}
