// The base of the waypoint writers: one output file, opened, written one
// cache at a time and closed. A regular file is replaced only when every
// write and the close succeeded (COutputFile), so a failed export never
// leaves a file that looks complete.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "persist/output_file.h"

class AdditionalWaypoint;
class Geocache;

class WaypointExporter {
 public:
  WaypointExporter() = default;
  // Discards a file that was not closed: an unfinished export is no export.
  virtual ~WaypointExporter();
  WaypointExporter(const WaypointExporter&) = delete;
  WaypointExporter& operator=(const WaypointExporter&) = delete;

  // Closes any open file first (virtually), then creates the output; returns
  // the file, or null when it cannot be created (failed() is then true).
  virtual std::FILE* Open(const std::string& path);
  // Finishes the file: flushes it and moves it to its path.
  virtual void Close();
  // The export's name in the failure logged for an empty path.
  virtual const char16_t* formatName() const { return u"waypoints"; }
  // Writes one cache; writes nothing while no file is open.
  virtual void Write(const Geocache& cache) = 0;
  // Writes one additional waypoint of a cache, after the cache. By default a
  // record of the same kind as the cache's: the waypoint's code, name (its
  // type when it has none), type and position, with the cache's owner,
  // difficulty and terrain, so a receiver shows it as a point of that cache.
  virtual void WriteAdditional(const AdditionalWaypoint& waypoint, const Geocache& parent);

  // After Close: true when the output could not be created or written.
  bool failed() const { return failed_; }
  // The system error number of the failure (0 for an empty path).
  int errorCode() const { return errorCode_; }
  const std::string& path() const { return path_; }

  std::FILE* file = nullptr;

 protected:
  // Appends bytes to the file; the first failed write marks the export failed.
  void put(std::string_view bytes);
  // Marks the export failed and logs why; Close then keeps the old file.
  void fail(const char16_t* source, int errorCode, const std::u16string& message);

 private:
  void discard();

  COutputFile output_;
  std::string path_;
  bool failed_ = false;
  int errorCode_ = 0;
};
