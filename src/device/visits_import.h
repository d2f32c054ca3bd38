// The visits a handheld logged, joined into the user's field notes. Each
// new visit becomes the cache's note or joins it: the note's time and type
// are those of the newest visit (the time in local time), the texts of the
// visits follow the note's own text in time order, and nothing already in
// a note is lost. Which visits were imported is kept in a small file beside
// the settings, so importing the same file again changes nothing (and a
// note deleted after an import stays deleted).
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "device/visits_file.h"

class FieldNoteStore;

// The note type of a log type as the listing site spells it (any case);
// -1 for a log type the program has no note type for.
int noteTypeOfLogType(const std::u16string& logType);

// The visits imported before, one key per visit (code, time, log type and
// a digest of the text).
class ImportedVisits {
 public:
  // "<folder of the settings file>/FieldNotesImported.txt".
  static std::string pathBeside(const std::string& settingsPath);

  // A missing or unreadable file reads as empty.
  void load(const std::string& path);
  // False when the file could not be written.
  bool save(const std::string& path) const;

  bool contains(const GpsVisit& visit) const { return keys_.count(key(visit)) != 0; }
  void add(const GpsVisit& visit) { keys_.insert(key(visit)); }
  size_t size() const { return keys_.size(); }

 private:
  static std::string key(const GpsVisit& visit);
  std::set<std::string> keys_;
};

struct VisitsImportSummary {
  long newVisits = 0;
  long alreadyThere = 0;
  long notesAdded = 0;    // notes made for caches that had none
  long notesChanged = 0;  // notes that existed and took visits
  std::vector<int> unreadableLines;
  bool oddByteCount = false;
  std::vector<std::u16string> changedCodes;  // codes of the notes added or changed
};

// Joins the file's visits that `imported` does not hold into the store and
// adds them to `imported`.
VisitsImportSummary importVisits(const VisitsFile& file, FieldNoteStore& store, ImportedVisits& imported);

// What the program says after an import of the file named `fileName`.
std::u16string visitsImportMessage(const VisitsImportSummary& summary, const std::string& fileName);

// A whole import as the window and the tool run it: reads the file, joins
// its new visits into the store, has saveNotes() write the notes (the
// settings file), and only then records the visits as imported, so a
// failed save never keeps visits from being imported again.
struct VisitsImportRun {
  enum class Status { Imported, Unreadable, NotSaved };
  Status status = Status::Unreadable;
  int errorCode = 0;  // why the file could not be read
  VisitsImportSummary summary;
};
VisitsImportRun importVisitsFile(const std::string& path, FieldNoteStore& store, const std::string& recordPath,
                                 const std::function<bool()>& saveNotes);
// The message of a run; isError for a file that could not be read or notes
// that could not be saved.
std::u16string visitsImportRunMessage(const VisitsImportRun& run, const std::string& path, bool& isError);
