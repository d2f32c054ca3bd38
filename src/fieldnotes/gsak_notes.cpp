// The GSAK notes file: one record per field note, which GSAK imports as
// cache notes. Records end with a lone CR; line breaks inside a note become
// "<br>" because GSAK shows the note as HTML.
#include <cerrno>
#include <string>

#include "fieldnotes/field_note_store.h"
#include "fieldnotes/field_notes_upload.h"
#include "geo/coordinate.h"
#include "persist/base_exception.h"
#include "persist/output_file.h"
#include "persist/text_util.h"

namespace {

const char* typeWord(int32_t type) {
  switch (type) {
    case FieldNote::FoundIt: return "Found it.";
    case FieldNote::DidNotFind: return "Did not find it.";
    case FieldNote::Note: return "Note.";
    case FieldNote::Archive: return "Needs Archiving.";
    case kNeedsMaintenanceNote:
      return "Needs Maintenance.";
    case kWillAttendNote:
      return "Will Attend.";
    case kAttendedNote:
      return "Attended.";
    case kWebcamPhotoNote:
      return "Webcam Photo Taken.";
    case kOwnerMaintenanceNote:
      return "Owner Maintenance.";
  }
  return "?";
}

void appendRecord(std::string& out, const std::u16string& code, const FieldNote& note) {
  out += toUtf8(code);
  out += "\tDate: ";
  out += toUtf8(formatDate(note.time));
  out += "<br>Type: ";
  out += typeWord(note.type);
  out += "<br>Actual Coords: ";
  Coordinate position;
  position.set(note.latitude, note.longitude);
  out += toUtf8(position.format(false));
  out += "<br>Text: ";
  out += toUtf8(lfToBr(note.text));
  out += '\r';
}

// Leaves errno at the failure's error number for the caller.
bool logFailure(int error, const std::u16string& message) {
  CBaseException failure;
  failure.code = static_cast<uint32_t>(error);
  failure.source = u"FieldNoteStore::WriteGsakNotes()";
  failure.message = message;
  failure.Log();
  errno = error;
  return false;
}

}  // namespace

bool FieldNoteStore::WriteGsakNotes(const std::string& path, const std::set<std::u16string>* onlyCodes) const {
  // Named as its export location is.
  if (path.empty()) return logFailure(0, u"no output path set for GSAK Notes");
  // A regular file is replaced only when complete, so a failed write never
  // leaves a file that looks like a finished export.
  COutputFile output;
  if (!output.Open(path, u"FieldNoteStore::WriteGsakNotes()")) {
    return logFailure(output.errorCode(), output.failureMessage());
  }
  std::string record;
  for (const auto& [code, note] : notes_) {
    if (onlyCodes && !onlyCodes->contains(code)) continue;
    record.clear();
    appendRecord(record, code, *note);
    if (!output.Write(record.data(), record.size())) break;
  }
  if (!output.Commit()) return logFailure(output.errorCode(), output.failureMessage());
  return true;
}
