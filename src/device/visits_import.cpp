/*
 * Merges parsed visits into the field notes and words the outcome for the user. importVisitsFile
 * drives a run: it reads the file, loads the keys of earlier imports, lets importVisits merge what
 * is new into the store, has the caller's saveNotes write the notes, and then writes the keys. The
 * summary filled on the way is all the message functions need, along with the file's name.
 */
#include "device/visits_import.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include "fieldnotes/field_note_store.h"
#include "fieldnotes/field_notes_upload.h"
#include "persist/clock.h"
#include "persist/small_ini.h"
#include "persist/text_util.h"

namespace {

constexpr char kImportedFileName[] = "FieldNotesImported.txt";
// The most line numbers a message names; more are counted.
constexpr size_t kMaxNamedLines = 10;

// Folds ASCII letters only and independently of the locale; other letters must match exactly.
char16_t lowered(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  // The sizes are compared first because this form of std::equal reads as many characters from b
  // as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return lowered(x) == lowered(y); });
}

// The tuple holds references, so the record must outlive the comparison. Both sides must be in the
// same zone: the sort below compares UTC with UTC, the note check local with local.
auto ordered(const DateRecord& t) { return std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second); }

// The visit's text as the note keeps it: a log type without a note type
// is named in front of the text, so it is not lost.
std::u16string noteText(const GpsVisit& visit) {
  // An unmatched type Xyz with the text \"wet log\" gives \"[Xyz] wet log\", and with an empty
  // text just \"[Xyz]\".
  if (noteTypeOfLogType(visit.logType) >= 0) return visit.text;
  std::u16string text = u"[" + visit.logType + u"]";
  if (!visit.text.empty()) text += u" " + visit.text;
  return text;
}

// Puts a line break between paragraphs unless the text already ends in one. An empty paragraph
// adds nothing, so visits without text leave no blank lines.
void appendParagraph(std::u16string& text, const std::u16string& paragraph) {
  if (paragraph.empty()) return;
  if (!text.empty() && !(text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0)) text += u"\r\n";
  text += paragraph;
}

std::u16string plural(long count, const char16_t* one, const char16_t* many) {
  return fromUtf8(std::to_string(count)) + u" " + (count == 1 ? one : many);
}

}  // namespace

int noteTypeOfLogType(const std::u16string& logType) {
  // Relies on the note types being consecutive numbers; a type added after the upper bound is not
  // found until the bound moves.
  for (int32_t type = FieldNote::FoundIt; type <= kOwnerMaintenanceNote; ++type) {
    if (equalsIgnoringCase(logType, siteLogType(type))) return type;
  }
  return -1;
}

std::string ImportedVisits::pathBeside(const std::string& settingsPath) {
  return (std::filesystem::path(settingsPath).parent_path() / kImportedFileName).string();
}

// These keys are stored on disk, so a change to their form would make every visit imported earlier
// look new. The digests keep line breaks in the text from splitting a key. A visit whose text
// differs gets another key and counts as new.
std::string ImportedVisits::key(const GpsVisit& visit) {
  const DateRecord& t = visit.utc;
  const std::string text = toUtf8(visit.text);
  // Tabs occur in neither the code (no blanks) nor the other fields; the
  // log type is kept as a digest like the text, so any spelling fits a line.
  const std::string type = toUtf8(visit.logType);
  return toUtf8(visit.code) + '\t' +
         formatString("%04u-%02u-%02uT%02u:%02u:%02uZ", t.year, t.month, t.day, t.hour, t.minute, t.second) + '\t' +
         md5Hex(type.data(), type.size()) + '\t' + md5Hex(text.data(), text.size());
}

void ImportedVisits::load(const std::string& path) {
  keys_.clear();
  std::ifstream in(path, std::ios::binary);
  std::string line;
  // If the file did not open, the first getline fails and the set stays empty.
  while (std::getline(in, line)) {
    // Keys are made without a CR, so one left by CR LF line ends would keep them from matching.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) keys_.insert(line);
  }
}

bool ImportedVisits::save(const std::string& path) const {
  std::string text;
  for (const std::string& line : keys_) text += line + '\n';
  return saveSmallFile(path, text, u"ImportedVisits::Save()");
}

VisitsImportSummary importVisits(const VisitsFile& file, FieldNoteStore& store, ImportedVisits& imported) {
  VisitsImportSummary summary;
  summary.unreadableLines = file.unreadableLines;
  summary.oddByteCount = file.oddByteCount;
  // The pointers refer to the visits in file, which is const here and outlives the map. The map
  // also makes the codes come out sorted in changedCodes.
  std::map<std::u16string, std::vector<const GpsVisit*>> byCode;
  for (const GpsVisit& visit : file.visits) {
    if (imported.contains(visit)) {
      ++summary.alreadyThere;
      continue;
    }
    // Added at once, not after the loop, so a visit that occurs twice in the same file is taken
    // once and then counted as already there.
    imported.add(visit);
    ++summary.newVisits;
    byCode[visit.code].push_back(&visit);
  }
  for (auto& [code, visits] : byCode) {
    // Stable, so visits with equal times keep the file's order and the later one in the file
    // counts as newest.
    std::stable_sort(visits.begin(), visits.end(),
                     [](const GpsVisit* a, const GpsVisit* b) { return ordered(a->utc) < ordered(b->utc); });
    const GpsVisit& newest = *visits.back();
    const int newestType = noteTypeOfLogType(newest.logType);
    // Notes keep local time, so the conversion must come before the comparison with the note's
    // time below.
    const DateRecord newestTime = utcToLocal(newest.utc);
    FieldNote* note = store.Find(code);
    std::u16string text = note ? note->text : std::u16string();
    for (const GpsVisit* visit : visits) appendParagraph(text, noteText(*visit));
    if (note == nullptr) {
      note = store.Set(code, text, newestType >= 0 ? newestType : FieldNote::Note);
      // Set is given no time, so the visit's time is put in afterwards.
      note->time = newestTime;
      ++summary.notesAdded;
    } else {
      note->text = text;
      // A note newer than every visit (written at home after the trip) keeps
      // its type and time.
      if (ordered(newestTime) >= ordered(note->time)) {
        // Equal times also come here, so the visit's type then wins over the note's. An unmatched
        // type becomes a plain note.
        note->type = newestType >= 0 ? newestType : FieldNote::Note;
        note->time = newestTime;
      }
      ++summary.notesChanged;
    }
    // Counted once per code: three new visits to one cache without a note give newVisits 3 and
    // notesAdded 1.
    summary.changedCodes.push_back(code);
  }
  return summary;
}

std::u16string visitsImportMessage(const VisitsImportSummary& summary, const std::string& fileName) {
  std::u16string text =
      u"Read " + fileNameToUtf16(fileName) + u":\n" + plural(summary.newVisits, u"new visit", u"new visits") + u" (" +
      plural(summary.notesAdded, u"field note added", u"field notes added") + u", " +
      plural(summary.notesChanged, u"field note added to", u"field notes added to") + u")\n" +
      plural(summary.alreadyThere, u"visit already there", u"visits already there") + u"\n" +
      plural(static_cast<long>(summary.unreadableLines.size()), u"unreadable line", u"unreadable lines");
  if (!summary.unreadableLines.empty()) {
    text += u": ";
    // With eleven unreadable lines, ten numbers are named and \", ...\" follows; the count in
    // front still says 11.
    for (size_t i = 0; i < summary.unreadableLines.size() && i < kMaxNamedLines; ++i) {
      if (i > 0) text += u", ";
      text += fromUtf8(std::to_string(summary.unreadableLines[i]));
    }
    if (summary.unreadableLines.size() > kMaxNamedLines) text += u", ...";
  }
  if (summary.oddByteCount) text += u"\nThe file ends in half a character, which was left out.";
  return text;
}

VisitsImportRun importVisitsFile(const std::string& path, FieldNoteStore& store, const std::string& recordPath,
                                 const std::function<bool()>& saveNotes) {
  VisitsImportRun run;
  VisitsFile file;
  // The status starts as Unreadable, so returning here reports the failure with the store
  // untouched.
  if (!readVisitsFile(path, file, run.errorCode)) return run;
  ImportedVisits imported;
  imported.load(recordPath);
  run.summary = importVisits(file, store, imported);
  // Without new visits nothing is written and saveNotes is not called, but the run still counts as
  // imported.
  if (run.summary.newVisits > 0) {
    if (!saveNotes()) {
      run.status = VisitsImportRun::Status::NotSaved;
      return run;
    }
    imported.save(recordPath);
  }
  run.status = VisitsImportRun::Status::Imported;
  return run;
}

std::u16string visitsImportRunMessage(const VisitsImportRun& run, const std::string& path, bool& isError) {
  isError = run.status != VisitsImportRun::Status::Imported;
  switch (run.status) {
    case VisitsImportRun::Status::Unreadable:
      // EFBIG is set by the reader's own limit, so it gets its own wording in place of the
      // system's.
      return u"Cannot read " + fileNameToUtf16(path) + u": " +
             fromUtf8(run.errorCode == EFBIG ? "the file is far larger than a visits file"
                                             : std::strerror(run.errorCode)) +
             u". No field note was changed.";
    case VisitsImportRun::Status::NotSaved:
      // The counts are still shown, since the visits were merged into the store before the save
      // failed.
      return visitsImportMessage(run.summary, std::filesystem::path(path).filename().string()) +
             u"\nThe field notes could not be saved.";
    case VisitsImportRun::Status::Imported:
      break;
  }
  return visitsImportMessage(run.summary, std::filesystem::path(path).filename().string());
}
