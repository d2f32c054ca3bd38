#include "fieldnotes/field_notes_upload.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fieldnotes/field_note_store.h"
#include "persist/base_exception.h"
#include "persist/clock.h"
#include "persist/output_file.h"
#include "persist/text_util.h"

namespace {

constexpr char kExportedFileName[] = "FieldNotesExported.txt";

}  // namespace

const char16_t* siteLogType(int32_t noteType) {
  switch (noteType) {
    case FieldNote::FoundIt: return u"Found it";
    case FieldNote::DidNotFind: return u"Didn't find it";
    case FieldNote::Note: return u"Write note";
    case FieldNote::Archive: return u"Needs Archived";
    case kNeedsMaintenanceNote: return u"Needs Maintenance";
    case kWillAttendNote: return u"Will Attend";
    case kAttendedNote: return u"Attended";
    case kWebcamPhotoNote: return u"Webcam Photo Taken";
    case kOwnerMaintenanceNote: return u"Owner Maintenance";
  }
  return u"Write note";
}

std::u16string fieldNoteUploadLine(const std::u16string& code, const FieldNote& note) {
  const DateRecord utc = localToUtc(note.time);
  std::u16string line = code;
  line += u',';
  line += fromUtf8(formatString("%04u-%02u-%02uT%02u:%02uZ", static_cast<unsigned>(utc.year),
                                static_cast<unsigned>(utc.month), static_cast<unsigned>(utc.day),
                                static_cast<unsigned>(utc.hour), static_cast<unsigned>(utc.minute)));
  line += u',';
  line += siteLogType(note.type);
  line += u",\"";
  // A line break would end the record for the importers that read the file
  // line by line: each one (CR LF, CR or LF) becomes a space, so the time
  // stamp and travel bug lines the editor adds stay apart from the text.
  const std::u16string& text = note.text;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      line += u' ';
      continue;
    }
    if (c == u'"') line += u'"';
    line += c;
  }
  line += u'"';
  return line;
}

std::string ExportedFieldNotes::pathBeside(const std::string& settingsPath) {
  return (std::filesystem::path(settingsPath).parent_path() / kExportedFileName).string();
}

std::string ExportedFieldNotes::key(const std::u16string& code, const FieldNote& note) {
  const DateRecord& t = note.time;
  const std::string utf8Text = toUtf8(note.text);
  // One line per note: tabs cannot occur in the digest or the number fields,
  // and the code is the only free text (a code never holds a line break).
  return toUtf8(code) + '\t' + std::to_string(note.type) + '\t' +
         formatString("%u-%u-%u %u:%u:%u.%u", t.year, t.month, t.day, t.hour, t.minute, t.second,
                      t.milliseconds) +
         '\t' + md5Hex(utf8Text.data(), utf8Text.size());
}

void ExportedFieldNotes::load(const std::string& path) {
  keys_.clear();
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) keys_.insert(line);
  }
}

bool ExportedFieldNotes::save(const std::string& path) const {
  std::string text;
  for (const std::string& line : keys_) text += line + '\n';
  // Beside the settings, and like them the user's own.
  COutputFile output;
  OutputOptions options;
  options.inPlaceFallback = false;
  options.createMode = 0600;
  if (output.Open(path, u"ExportedFieldNotes::save()", options) && output.Write(text.data(), text.size()) &&
      output.Commit()) {
    return true;
  }
  CBaseException failure;
  failure.source = u"ExportedFieldNotes::save()";
  failure.message = output.failureMessage();
  failure.Log();
  return false;
}

bool ExportedFieldNotes::contains(const std::u16string& code, const FieldNote& note) const {
  return keys_.count(key(code, note)) != 0;
}

void ExportedFieldNotes::add(const std::u16string& code, const FieldNote& note) { keys_.insert(key(code, note)); }

void ExportedFieldNotes::keepOnly(const FieldNoteStore& store) {
  std::set<std::string> kept;
  for (const auto& [code, note] : store.notes()) {
    std::string k = key(code, *note);
    if (keys_.count(k) != 0) kept.insert(std::move(k));
  }
  keys_ = std::move(kept);
}
