// The field notes file the listing site takes for upload: one line per note,
// `CODE,YYYY-MM-DDTHH:MMZ,Log Type,"text"`, in UTC, written as UTF-16LE with
// a byte order mark by FieldNotesFileExporter. Here: the site's log types,
// the line of one note, and the record of which notes were written before
// (a small file beside the settings, so the settings format stays as is).
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "fieldnotes/field_note.h"

class FieldNoteStore;

// Note types beyond the editor's four (found it, did not find it, note,
// archive) that a note may carry; each has its log type on the site.
enum UploadNoteType : int32_t {
  kNeedsMaintenanceNote = 4,
  kWillAttendNote = 5,
  kAttendedNote = 6,
  kWebcamPhotoNote = 7,
  kOwnerMaintenanceNote = 8,
};

// The site's exact spelling of the log type of a note type; an unknown type
// gives "Write note", so no note is lost.
const char16_t* siteLogType(int32_t noteType);

// One line without its line end: the code, the note's local time as UTC
// "YYYY-MM-DDTHH:MMZ", the log type and the text in double quotes (inner
// quotes doubled, each line break a space, so the note stays on one line).
std::u16string fieldNoteUploadLine(const std::u16string& code, const FieldNote& note);

// Which notes went into a field notes file before. A note counts as written
// while its code, type, time and text are those written; an edited note is
// new again.
class ExportedFieldNotes {
 public:
  // "<folder of the settings file>/FieldNotesExported.txt".
  static std::string pathBeside(const std::string& settingsPath);

  // Reads the file; a missing or unreadable file reads as empty.
  void load(const std::string& path);
  // Writes every key through a temporary file; false when that failed.
  bool save(const std::string& path) const;

  bool contains(const std::u16string& code, const FieldNote& note) const;
  void add(const std::u16string& code, const FieldNote& note);
  // Drops keys of notes no longer in the store.
  void keepOnly(const FieldNoteStore& store);
  size_t size() const { return keys_.size(); }

 private:
  static std::string key(const std::u16string& code, const FieldNote& note);
  std::set<std::string> keys_;
};
