/*
 * Turns caches and field notes into export files and the outcome of each run into the text shown
 * to the user. The entry points that take a location list only resolve the path and hand over to
 * their "To" variant, which does the work. The exporter-based runs share one shape: open, write,
 * close, and only then ask whether anything failed. A failure travels in ExportResult as a flag
 * and an error number with `written` set to 0, and exportMessage puts it into words. Nothing is
 * kept in memory between calls; the field notes export remembers earlier runs through its record
 * file.
 */
#include "export/export_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <tuple>

#include "cachedb/additional_waypoint.h"
#include "cachedb/cache_database.h"
#include "export/export_location_list.h"
#include "export/field_notes_file_exporter.h"
#include "export/gpx_exporter.h"
#include "export/loc_exporter.h"
#include "export/magellan_exporter.h"
#include "export/ostia_exporter.h"
#include "export/push_pin_exporter.h"
#include "fieldnotes/field_note_store.h"
#include "fieldnotes/field_notes_upload.h"
#include "persist/text_util.h"

namespace {

std::unique_ptr<WaypointExporter> makeExporter(ExportKind kind) {
  switch (kind) {
    case ExportKind::Magellan: return std::make_unique<MagellanExporter>();
    case ExportKind::Loc: return std::make_unique<LocExporter>();
    case ExportKind::Ostia: return std::make_unique<OstiaExporter>();
    case ExportKind::PushPin: return std::make_unique<PushPinExporter>();
    case ExportKind::Gpx: return std::make_unique<GpxExporter>();
    // These two kinds write notes rather than caches and have entry points of their own, so they
    // get no exporter here; exportCachesTo turns the null into a failed result.
    case ExportKind::GsakNotes:
    case ExportKind::FieldNotesFile: break;
  }
  return nullptr;
}

// The count only sizes the list in exportWaypointsTo, so a mismatch with the loop there would cost
// a reallocation, not a wrong export.
long countShown(const CacheDatabase& database) {
  long shown = 0;
  for (const auto& cache : database.caches) {
    if (cache->visible) ++shown;
  }
  return shown;
}

long countWithoutCoordinates(const std::vector<Geocache*>& caches) {
  long count = 0;
  for (const Geocache* cache : caches) {
    if (!cache->hasCoordinates) ++count;
  }
  return count;
}

// `format` must take exactly one long. The path is appended afterwards because its length has no
// bound, while the longest format used here needs about 52 characters with a 19-digit number and
// fits the buffer.
std::u16string formatted(const char* format, long first, const std::string& path) {
  char text[64];
  std::snprintf(text, sizeof text, format, first);
  return fromUtf8(text) + fromUtf8(path);
}

// Call it after Close, so that a failure met while closing counts too. `written` goes back to 0
// because a failed run must not claim lines; without a failure the result stays untouched.
void takeFailure(const WaypointExporter& exporter, ExportResult& result) {
  if (!exporter.failed()) return;
  result.failed = true;
  result.errorCode = exporter.errorCode();
  result.written = 0;
}

// Creation time, then code: the order the notes were written in the field.
bool writtenEarlier(const std::pair<const std::u16string*, const FieldNote*>& left,
                    const std::pair<const std::u16string*, const FieldNote*>& right) {
  // std::tie compares from left to right, so a later field matters only when all earlier ones are
  // equal. Notes of the same millisecond fall back to the code: GC1 comes before GC2.
  const DateRecord& a = left.second->time;
  const DateRecord& b = right.second->time;
  return std::tie(a.year, a.month, a.day, a.hour, a.minute, a.second, a.milliseconds, *left.first) <
         std::tie(b.year, b.month, b.day, b.hour, b.minute, b.second, b.milliseconds, *right.first);
}

}  // namespace

const char16_t* exportLocationName(ExportKind kind) {
  switch (kind) {
    case ExportKind::Magellan: return kMagellanLocationName;
    case ExportKind::Loc: return kLocLocationName;
    case ExportKind::Ostia: return kOstiaLocationName;
    case ExportKind::PushPin: return kPushPinLocationName;
    case ExportKind::GsakNotes: return kGsakLocationName;
    case ExportKind::Gpx: return kGpxLocationName;
    case ExportKind::FieldNotesFile: return kFieldNotesFileLocationName;
  }
  // Every enumerator returns above; only a value outside the enum gets here.
  return u"";
}

ExportResult exportWaypoints(ExportKind kind, const CacheDatabase& database, const ExportLocationList& locations,
                             bool withWaypoints) {
  return exportWaypointsTo(kind, database, toUtf8(locations.GetPath(exportLocationName(kind))), withWaypoints);
}

ExportResult exportWaypointsTo(ExportKind kind, const CacheDatabase& database, const std::string& path,
                               bool withWaypoints) {
  std::vector<Geocache*> shown;
  shown.reserve(static_cast<size_t>(countShown(database)));
  for (const auto& cache : database.caches)
    if (cache->visible) shown.push_back(cache.get());
  // With 500 shown caches and 3 hidden ones after them, the loop in exportCachesTo ends without
  // testing the limit again, so the check below sets `limited`. Reaching the limit implies that
  // something was shown, which is why back() is valid on both lists there.
  ExportResult result = exportCachesTo(kind, shown, database, path, withWaypoints);
  // The receiver's limit is tested before each cache of the database, hidden
  // ones too: a hidden cache after a full file still makes the run limited.
  if (kind == ExportKind::Magellan && !result.failed && !result.limited &&
      result.written >= MagellanExporter::kWaypointLimit && database.caches.back().get() != shown.back())
    result.limited = true;
  return result;
}

ExportResult exportCachesTo(ExportKind kind, const std::vector<Geocache*>& caches, const CacheDatabase& database,
                            const std::string& path, bool withWaypoints) {
  ExportResult result;
  result.kind = kind;
  result.path = path;
  result.shown = static_cast<long>(caches.size());
  result.withoutCoordinates = countWithoutCoordinates(caches);
  result.total = static_cast<long>(database.caches.size());
  // The lines that were due: the waypoints of the given caches count too.
  long waypoints = 0;
  // Caches without coordinates are skipped below together with their waypoints, so their waypoints
  // must not be counted as due either.
  if (withWaypoints)
    for (const Geocache* cache : caches)
      if (cache->hasCoordinates) waypoints += static_cast<long>(database.additionalWaypointsOf(*cache).size());
  result.total += waypoints;
  std::unique_ptr<WaypointExporter> exporter = makeExporter(kind);
  // The given caches are already counted at this point, but no file has been touched and errorCode
  // stays 0, so the message gives no system reason.
  if (exporter == nullptr) {
    result.failed = true;
    return result;
  }
  // The count has to be set before Open and must equal the records that follow: 10 caches, 2 of
  // them without coordinates, and 5 waypoints give 13. The cast holds because makeExporter returns
  // a PushPinExporter for this kind.
  if (kind == ExportKind::PushPin)
    static_cast<PushPinExporter&>(*exporter).pinCount =
        static_cast<int16_t>(result.shown - result.withoutCoordinates + waypoints);
  // The receiver's limit is tested before each line: a run that reaches it
  // is reported as limited even if no shown cache is left.
  const auto reachedLimit = [&] {
    // Only Magellan has a limit. With a limit of 500, 499 written lines let one more through, and
    // at 500 the next attempt marks the run as limited.
    if (kind != ExportKind::Magellan || result.written < MagellanExporter::kWaypointLimit) return false;
    result.limited = true;
    return true;
  };
  if (exporter->Open(path) != nullptr) {
    for (const Geocache* cache : caches) {
      // Tested before the coordinates, so even a remaining cache that would be skipped marks the
      // run as limited.
      if (reachedLimit()) break;
      if (!cache->hasCoordinates) continue;
      exporter->Write(*cache);
      ++result.written;
      if (!withWaypoints) continue;
      for (const AdditionalWaypoint& waypoint : database.additionalWaypointsOf(*cache)) {
        if (reachedLimit()) break;
        exporter->WriteAdditional(waypoint, *cache);
        ++result.written;
      }
      // The break in the waypoint loop leaves only that loop; this one ends the run before the
      // next cache.
      if (result.limited) break;
    }
  }
  // Close also runs when Open returned null, and failed() is asked afterwards to cover opening,
  // writing and closing alike.
  exporter->Close();
  if (exporter->failed()) {
    result.failed = true;
    result.errorCode = exporter->errorCode();
    result.written = 0;
    // A failed run is not a limited one: the file is not there to be described as cut short.
    result.limited = false;
  }
  return result;
}

ExportResult exportGsakNotes(const FieldNoteStore& notes, const ExportLocationList& locations) {
  return exportGsakNotesTo(notes, toUtf8(locations.GetPath(kGsakLocationName)));
}

ExportResult exportGsakNotesTo(const FieldNoteStore& notes, const std::string& path,
                               const std::set<std::u16string>* onlyCodes) {
  ExportResult result;
  result.kind = ExportKind::GsakNotes;
  result.path = path;
  result.shown = static_cast<long>(notes.size());
  if (notes.WriteGsakNotes(path, onlyCodes)) {
    result.written = result.shown;
    // The store does not report how many notes it wrote, so they are counted here. With notes for
    // GC1 and GC2 and the codes GC2 and GC9, `written` is 1, while `shown` stays 2.
    if (onlyCodes) {
      result.written = 0;
      for (const auto& entry : notes.notes()) result.written += onlyCodes->contains(entry.first) ? 1 : 0;
    }
  } else {
    result.failed = true;
    // errno must be read before any other library call can overwrite it, so nothing of that sort
    // may be put between the write and this line.
    result.errorCode = errno;
  }
  return result;
}

ExportResult exportGpx(const std::vector<Geocache*>& caches, CacheDatabase& database,
                       const ExportLocationList& locations, const GpxExportOptions& options) {
  return exportGpxTo(caches, database, toUtf8(locations.GetPath(kGpxLocationName)), options);
}

ExportResult exportGpxTo(const std::vector<Geocache*>& caches, CacheDatabase& database, const std::string& path,
                         const GpxExportOptions& options) {
  ExportResult result;
  result.kind = ExportKind::Gpx;
  result.path = path;
  result.shown = static_cast<long>(caches.size());
  result.total = static_cast<long>(database.caches.size());
  GpxExporter exporter(&database);
  // The options are set before Open, so they already hold for whatever opening the file writes.
  exporter.withFieldNotes = options.withFieldNotes;
  exporter.finder = options.finder;
  if (exporter.Open(path) != nullptr) {
    for (const Geocache* cache : caches) {
      if (!cache->hasCoordinates) {
        ++result.withoutCoordinates;
        continue;
      }
      exporter.Write(*cache);
      ++result.written;
    }
  }
  exporter.Close();
  takeFailure(exporter, result);
  // The companion file is written only after the caches' file has succeeded, so a failure there
  // never starts the second file.
  if (result.failed || !options.withWaypoints) return result;
  const ExportResult waypoints = exportGpxWaypointsTo(caches, database, gpxWaypointFilePath(path));
  if (waypoints.failed) {
    // The caches' file is already complete here, but the pair counts as one export: the result
    // becomes a failure, and its path names the companion file, the one that went wrong.
    result.failed = true;
    result.errorCode = waypoints.errorCode;
    result.path = waypoints.path;
    result.written = 0;
    return result;
  }
  result.written += waypoints.written;
  return result;
}

std::string gpxWaypointFilePath(const std::string& gpxPath) { return companionWaypointPaths(gpxPath).front(); }

ExportResult exportGpxWaypointsTo(const std::vector<Geocache*>& caches, const CacheDatabase& database,
                                  const std::string& path) {
  ExportResult result;
  result.kind = ExportKind::Gpx;
  result.path = path;
  result.shown = static_cast<long>(caches.size());
  result.total = static_cast<long>(database.caches.size());
  GpxExporter exporter;
  // This makes the exporter produce a waypoint file and must precede Open. The file is opened even
  // if no cache has a waypoint.
  exporter.waypointFile = true;
  if (exporter.Open(path) != nullptr) {
    for (const Geocache* cache : caches) {
      if (!cache->hasCoordinates) continue;  // left out of the caches' file too
      for (const AdditionalWaypoint& waypoint : database.additionalWaypointsOf(*cache)) {
        exporter.WriteAdditional(waypoint, *cache);
        ++result.written;
      }
    }
  }
  exporter.Close();
  takeFailure(exporter, result);
  return result;
}

ExportResult exportFieldNotesFile(const FieldNoteStore& notes, const ExportLocationList& locations, bool onlyNew,
                                  const std::string& exportedRecordPath) {
  return exportFieldNotesFileTo(notes, toUtf8(locations.GetPath(kFieldNotesFileLocationName)), onlyNew,
                                exportedRecordPath);
}

ExportResult exportFieldNotesFileTo(const FieldNoteStore& notes, const std::string& path, bool onlyNew,
                                    const std::string& exportedRecordPath, const std::set<std::u16string>* onlyCodes) {
  ExportResult result;
  result.kind = ExportKind::FieldNotesFile;
  result.path = path;
  result.shown = static_cast<long>(notes.size());
  ExportedFieldNotes exported;
  // An empty record path means that no record is kept: nothing is loaded here and nothing is saved
  // at the end.
  if (!exportedRecordPath.empty()) exported.load(exportedRecordPath);

  // Holds pointers into the store instead of copies, so the store must not change until the record
  // has been updated.
  std::vector<std::pair<const std::u16string*, const FieldNote*>> ordered;
  ordered.reserve(notes.size());
  for (const auto& [code, note] : notes.notes()) {
    if (onlyCodes && !onlyCodes->contains(code)) continue;
    if (onlyNew && exported.contains(code, *note)) continue;
    ordered.emplace_back(&code, note.get());
  }
  std::stable_sort(ordered.begin(), ordered.end(), writtenEarlier);
  // Returning before Open is what leaves the existing file alone. A run for all notes goes on even
  // with an empty list and writes the file without notes.
  if (onlyNew && ordered.empty()) {
    result.nothingNew = true;
    return result;
  }

  FieldNotesFileExporter exporter;
  if (exporter.Open(path) != nullptr) {
    for (const auto& [code, note] : ordered) {
      exporter.WriteNote(*code, *note);
      ++result.written;
    }
  }
  exporter.Close();
  takeFailure(exporter, result);
  // Only a successful write updates the record; otherwise notes that never reached the file would
  // be passed over by the next run for new ones. keepOnly gets the whole store, not just
  // `ordered`, so notes left out by onlyCodes are not dropped for that reason.
  if (!result.failed && !exportedRecordPath.empty()) {
    exported.keepOnly(notes);
    for (const auto& [code, note] : ordered) exported.add(*code, *note);
    exported.save(exportedRecordPath);
  }
  return result;
}

namespace {

// " to PATH." or " to PATH: REASON." with the system's reason when known.
std::u16string failedTarget(const ExportResult& result, std::u16string_view target) {
  std::u16string text = u" to " + std::u16string(target);
  // Error number 0 means that the system gave no reason, and the text then ends after the target.
  if (result.errorCode != 0) text += u": " + fromUtf8(std::strerror(result.errorCode));
  return text + u".";
}

}  // namespace

std::u16string leftOutText(long withoutCoordinates) {
  if (withoutCoordinates <= 0) return {};
  char text[96];
  std::snprintf(text, sizeof text,
                withoutCoordinates == 1 ? " %ld cache without coordinates was left out."
                                        : " %ld caches without coordinates were left out.",
                withoutCoordinates);
  return fromUtf8(text);
}

ExportMessage exportMessage(const ExportResult& result) {
  ExportMessage message;
  if (result.kind == ExportKind::FieldNotesFile) {
    if (result.failed) {
      // An empty path means that no location is set, so there is no target to name and a sentence
      // of its own is used.
      message.text = result.path.empty() ? u"The field notes could not be exported: no file is set for this export."
                                         : u"The field notes could not be exported" +
                                               failedTarget(result, fromUtf8(result.path));
      message.title = u"Export Failed";
      message.isError = true;
    } else if (result.nothingNew) {
      message.text = u"There are no new field notes to export; " + fromUtf8(result.path) + u" was left as it was.";
      message.title = u"Field Notes Export";
    } else {
      message.text = formatted("%ld notes successfully written to ", result.written, result.path);
      message.title = u"Field Notes Export Successful";
    }
    return message;
  }
  if (result.kind == ExportKind::GsakNotes) {
    if (result.failed) {
      // Names the program instead of the path, unlike the other failure texts.
      message.text = u"The notes could not be exported" + failedTarget(result, u"GSAK");
      message.title = u"Export Failed";
      message.isError = true;
    } else {
      message.text = formatted("%ld notes successfully written to ", result.written, result.path);
      message.title = u"GSAK Export Successful";
    }
    return message;
  }
  if (result.failed) {
    message.text = result.path.empty() ? u"The waypoints could not be exported: no file is set for this export."
                                       : u"The waypoints could not be exported" +
                                             failedTarget(result, fromUtf8(result.path));
    message.title = u"Export Failed";
    message.isError = true;
    return message;
  }
  message.title = result.kind == ExportKind::Magellan ? u"GPS Export Complete" : u"Export Complete";
  if (result.limited) {
    // Two 19-digit numbers bring this text to 79 characters, so it fits; the path is again
    // appended outside the buffer.
    char text[96];
    std::snprintf(text, sizeof text, "Successfully wrote %ld out of %ld waypoints to ", result.written, result.total);
    message.text = fromUtf8(text) + fromUtf8(result.path) + u" file due to GPSr limitation.";
  } else {
    message.text = formatted("Successfully wrote %ld waypoints to ", result.written, result.path);
  }
  if (result.withoutCoordinates > 0) {
    // leftOutText starts with a space and needs a finished sentence before it. The limit text
    // already ends with a period, while the plain one ends with the path: "... to /a/b.loc"
    // becomes "... to /a/b.loc. 2 caches without coordinates were left out."
    if (message.text.back() != u'.') message.text += u'.';
    message.text += leftOutText(result.withoutCoordinates);
  }
  return message;
}
