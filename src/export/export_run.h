// The export commands without a window: each writes the caches the list
// shows (or the field notes) to the path of its export location and returns
// what happened; exportMessage gives the exact text, title and icon the
// program shows for it, so the window and the command-line tool agree.
#pragma once

#include <string>

class CacheDatabase;
class ExportLocationList;
class FieldNoteStore;

enum class ExportKind { Magellan, Loc, Ostia, PushPin, GsakNotes };

struct ExportResult {
  ExportKind kind = ExportKind::Loc;
  long written = 0;      // caches (or notes) written
  long shown = 0;        // caches the list shows (or notes in the store)
  long total = 0;        // caches in the whole database (named by the limit message)
  bool limited = false;  // the Magellan run stopped at the receiver's limit
  std::string path;      // the output path (UTF-8)
  bool failed = false;   // the file could not be created or written
  int errorCode = 0;     // system error number of the failure, 0 if none
};

struct ExportMessage {
  std::u16string text;
  std::u16string title;
  bool isError = false;  // stop icon; otherwise the information icon
};

// The export location's display name of a kind.
const char16_t* exportLocationName(ExportKind kind);

// Writes the visible caches of the database, in database order, to the path
// of the kind's export location.
ExportResult exportWaypoints(ExportKind kind, const CacheDatabase& database, const ExportLocationList& locations);
// The same to a given path.
ExportResult exportWaypointsTo(ExportKind kind, const CacheDatabase& database, const std::string& path);
// Writes every note of the store to the "GSAK Notes" location.
ExportResult exportGsakNotes(const FieldNoteStore& notes, const ExportLocationList& locations);
ExportResult exportGsakNotesTo(const FieldNoteStore& notes, const std::string& path);

ExportMessage exportMessage(const ExportResult& result);
