// The GSAK notes file: one record per field note, which GSAK imports as
// cache notes. Records end with a lone CR; line breaks inside a note become
// "<br>" because GSAK shows the note as HTML.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "fieldnotes/field_note_store.h"
#include "geo/coordinate.h"
#include "persist/base_exception.h"
#include "persist/text_util.h"

namespace {

const char* typeWord(int32_t type) {
  switch (type) {
    case FieldNote::FoundIt: return "Found it.";
    case FieldNote::DidNotFind: return "Did not find it.";
    case FieldNote::Note: return "Note.";
    case FieldNote::Archive: return "Needs Archiving.";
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

bool logFailure(const std::string& path, const char* what, int error) {
  errno = error;
  CBaseException failure;
  failure.source = u"FieldNoteStore::WriteGsakNotes()";
  failure.message = fromUtf8(path + ": " + what + (error != 0 ? std::string(": ") + std::strerror(error) : ""));
  failure.Log();
  return false;
}

}  // namespace

bool FieldNoteStore::WriteGsakNotes(const std::string& path) const {
  if (path.empty()) return logFailure(path, "no output path", 0);
  // Written beside the path and moved over it when complete, so a failed
  // write never leaves a file that looks like a finished export.
  const std::string temporaryPath = path + ".tmp";
  std::FILE* file = std::fopen(temporaryPath.c_str(), "wb");
  if (file == nullptr) return logFailure(path, "could not be created", errno);

  std::string record;
  bool written = true;
  for (const auto& [code, note] : notes_) {
    record.clear();
    appendRecord(record, code, *note);
    if (std::fwrite(record.data(), 1, record.size(), file) != record.size()) {
      written = false;
      break;
    }
  }
  int error = errno;
  if (written && std::fflush(file) != 0) {
    written = false;
    error = errno;
  }
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && std::rename(temporaryPath.c_str(), path.c_str()) != 0) {
    written = false;
    error = errno;
  }
  if (!written) {
    std::remove(temporaryPath.c_str());
    return logFailure(path, "could not be written", error);
  }
  return true;
}
