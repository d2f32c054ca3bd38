// The export commands without a window: each writes the caches the list
// shows (or the field notes) to the path of its export location and returns
// what happened; exportMessage gives the exact text, title and icon the
// program shows for it, so the window and the command-line tool agree.
#pragma once

#include <set>
#include <string>
#include <vector>

class CacheDatabase;
class Geocache;
class ExportLocationList;
class FieldNoteStore;

enum class ExportKind { Magellan, Loc, Ostia, PushPin, GsakNotes, Gpx, FieldNotesFile };

struct ExportResult {
  ExportKind kind = ExportKind::Loc;
  long written = 0;      // caches (or notes) written
  long shown = 0;        // caches the list shows (or notes in the store)
  long total = 0;        // caches in the whole database, and the waypoints of the shown
                         // ones when they are written (named by the limit message)
  bool limited = false;  // the Magellan run stopped at the receiver's limit
  std::string path;      // the output path (UTF-8)
  bool failed = false;   // the file could not be created or written
  int errorCode = 0;     // system error number of the failure, 0 if none
  // Only new field notes were asked for and there were none: the file was
  // left as it was (the last one may not be uploaded yet).
  bool nothingNew = false;
  // Shown caches left out because their position is unknown: a receiver or
  // program would put them at 0,0.
  long withoutCoordinates = 0;
};

struct ExportMessage {
  std::u16string text;
  std::u16string title;
  bool isError = false;  // stop icon; otherwise the information icon
};

// The export location's display name of a kind.
const char16_t* exportLocationName(ExportKind kind);

// Every export of caches leaves out those without coordinates and counts them
// in withoutCoordinates, with their additional waypoints.

// Writes the visible caches of the database, in database order, to the path
// of the kind's export location; withWaypoints writes each cache's
// additional waypoints after it (counted as written, and toward the Magellan
// receiver's limit).
ExportResult exportWaypoints(ExportKind kind, const CacheDatabase& database, const ExportLocationList& locations,
                             bool withWaypoints = false);
// The same to a given path.
ExportResult exportWaypointsTo(ExportKind kind, const CacheDatabase& database, const std::string& path,
                               bool withWaypoints = false);
// The same for the caches given, in the order given (`shown` counts them).
ExportResult exportCachesTo(ExportKind kind, const std::vector<Geocache*>& caches, const CacheDatabase& database,
                            const std::string& path, bool withWaypoints = false);
// Writes every note of the store to the "GSAK Notes" location; with
// onlyCodes, only the notes of those waypoint codes.
ExportResult exportGsakNotes(const FieldNoteStore& notes, const ExportLocationList& locations);
ExportResult exportGsakNotesTo(const FieldNoteStore& notes, const std::string& path,
                               const std::set<std::u16string>* onlyCodes = nullptr);

// The GPX export: the caches in the order given (the list's rows), with the
// user's field notes as first logs when withFieldNotes is set. With
// withWaypoints their additional waypoints go into the companion file
// beside it, as a pocket query delivers them, so the loader, other programs
// and receivers read the pair back as it was.
struct GpxExportOptions {
  bool withFieldNotes = true;
  bool withWaypoints = false;  // write the companion waypoint file too
  std::u16string finder;  // the user's alias, named in the note logs
};
ExportResult exportGpx(const std::vector<Geocache*>& caches, CacheDatabase& database,
                       const ExportLocationList& locations, const GpxExportOptions& options);
ExportResult exportGpxTo(const std::vector<Geocache*>& caches, CacheDatabase& database, const std::string& path,
                         const GpxExportOptions& options);
// The companion waypoint file of a GPX export at gpxPath: "NAME-wpts.gpx"
// beside it, the first name the loader looks for.
std::string gpxWaypointFilePath(const std::string& gpxPath);
// Writes the additional waypoints of the caches given, cache by cache, to
// `path` as a waypoint file of their own; `written` counts the waypoints.
ExportResult exportGpxWaypointsTo(const std::vector<Geocache*>& caches, const CacheDatabase& database,
                                  const std::string& path);

// The field notes file for the listing site: the notes in time order, all of
// them or only those the record at exportedRecordPath does not hold yet;
// after a successful write the record holds every note written. A run for
// new notes that finds none leaves the file untouched (nothingNew).
// `shown` is the number of notes in the store.
ExportResult exportFieldNotesFile(const FieldNoteStore& notes, const ExportLocationList& locations, bool onlyNew,
                                  const std::string& exportedRecordPath);
// With onlyCodes, only the notes of those waypoint codes are written (the
// record still keeps what it knew of the others).
ExportResult exportFieldNotesFileTo(const FieldNoteStore& notes, const std::string& path, bool onlyNew,
                                    const std::string& exportedRecordPath,
                                    const std::set<std::u16string>* onlyCodes = nullptr);

ExportMessage exportMessage(const ExportResult& result);
// " N caches without coordinates were left out." (one: "1 cache ... was"),
// to follow a message that counts what was written; empty for none.
std::u16string leftOutText(long withoutCoordinates);
