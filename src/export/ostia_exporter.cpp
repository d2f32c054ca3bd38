#include "export/ostia_exporter.h"

#include <cmath>
#include <cstdio>

#include "cachedb/geocache.h"
#include "persist/text_util.h"

namespace {

// Waypoint book read by the Pharos Ostia navigation software.
constexpr char kBanner[] = "$$$PHAROS OSTIA WAYPOINT BOOK$$$";
constexpr double kUnitsPer180Degrees = 134217728.0;  // 2^27
// "*" opens a record and "!" separates its coordinates, and the book has no
// escape: in a text they are written as characters the record already uses.
constexpr char kRecordStart = '*';
constexpr char kFieldSeparator = '!';
constexpr char kRecordStartStandIn = '-';
constexpr char kFieldSeparatorStandIn = '.';

void appendText(std::string& out, const std::u16string& text) {
  const size_t start = out.size();
  out += toUtf8(text);
  for (size_t i = start; i < out.size(); ++i) {
    if (out[i] == kRecordStart) out[i] = kRecordStartStandIn;
    if (out[i] == kFieldSeparator) out[i] = kFieldSeparatorStandIn;
  }
}

}  // namespace

long OstiaExporter::ostiaInteger(double degrees) {
  const double units = std::trunc(degrees / 180.0 * kUnitsPer180Degrees);
  // Only a broken coordinate lies outside ±2^28; it must not overflow the cast.
  if (!(units > -2147483648.0 && units < 2147483648.0)) return 0;
  return static_cast<long>(units);
}

std::FILE* OstiaExporter::Open(const std::string& path) {
  std::FILE* opened = WaypointExporter::Open(path);
  if (opened != nullptr) put(kBanner);
  return opened;
}

void OstiaExporter::appendRecord(const Geocache& cache, std::string& out) {
  out += kRecordStart;
  appendText(out, cache.code);
  out += " : ";
  appendText(out, cache.name);
  out += " by ";
  appendText(out, cache.owner);
  out += ", ";
  appendText(out, cache.type);
  char numbers[160];
  std::snprintf(numbers, sizeof numbers, " (%.1f/%.1f)!%ld!%ld", cache.difficulty, cache.terrain,
                ostiaInteger(cache.latitude), ostiaInteger(cache.longitude));
  out += numbers;
}

std::string OstiaExporter::record(const Geocache& cache) {
  std::string out;
  appendRecord(cache, out);
  return out;
}

void OstiaExporter::Write(const Geocache& cache) {
  if (file == nullptr) return;
  buffer_.clear();
  appendRecord(cache, buffer_);
  put(buffer_);
}
