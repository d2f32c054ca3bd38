// The two files a GPS handheld hands us: the input's first byte picks the
// visits file (geocache_visits.txt) or Garmin/GarminDevice.xml, the rest is
// the file. Visits must come out well formed (a code, a real date, lines in
// order) and importing them twice must change nothing the second time; the
// device's GPX folder must stay inside the volume. Nothing may crash, leak
// or trip a sanitizer.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "device/garmin_device_xml.h"
#include "device/visits_file.h"
#include "device/visits_import.h"
#include "fieldnotes/field_note_store.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void fuzzVisits(std::string_view bytes) {
  const VisitsFile file = parseVisits(bytes);
  int lastLine = 0;
  for (const GpsVisit& visit : file.visits) {
    check(!visit.code.empty() && !visit.logType.empty());
    check(visit.utc.month >= 1 && visit.utc.month <= 12 && visit.utc.day >= 1 && visit.utc.day <= 31);
    check(visit.utc.hour < 24 && visit.utc.minute < 60 && visit.utc.second < 60);
    check(visit.line > lastLine);
    lastLine = visit.line;
  }
  for (size_t i = 1; i < file.unreadableLines.size(); ++i) check(file.unreadableLines[i] > file.unreadableLines[i - 1]);

  FieldNoteStore store;
  ImportedVisits imported;
  const VisitsImportSummary first = importVisits(file, store, imported);
  check(first.newVisits + first.alreadyThere == static_cast<long>(file.visits.size()));
  check(static_cast<size_t>(first.notesAdded) == store.size());
  const VisitsImportSummary second = importVisits(file, store, imported);
  check(second.newVisits == 0 && second.notesAdded == 0 && second.notesChanged == 0);
}

void fuzzDeviceXml(std::string_view bytes) {
  const GarminDeviceInfo info = parseGarminDeviceXml(bytes);
  const std::string& folder = info.gpxFolder;
  check(folder.empty() || folder.front() != '/');
  check(folder.find('\\') == std::string::npos && folder.find(':') == std::string::npos);
  size_t start = 0;
  while (!folder.empty() && start <= folder.size()) {
    size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    check(folder.substr(start, end - start) != ".." && end > start);
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) fuzzDeviceXml(bytes);
  else fuzzVisits(bytes);
  return 0;
}
