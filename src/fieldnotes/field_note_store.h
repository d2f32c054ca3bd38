// The user's field notes, one per waypoint code, in ascending code order
// (code unit by code unit). Caches only point at their notes; the store
// owns them, so notes survive loading another GPX file.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "fieldnotes/field_note.h"

class CStream;

class FieldNoteStore {
 public:
  using Map = std::map<std::u16string, std::unique_ptr<FieldNote>>;

  // Replaces text and type of an existing note (time and coordinates stay),
  // or stores a new note stamped with the current local time.
  FieldNote* Set(const std::u16string& code, const std::u16string& text, int32_t type);
  FieldNote* Find(const std::u16string& code) const;
  void Remove(const std::u16string& code);
  // Removes the first entry in key order holding this very note.
  void RemoveNote(const FieldNote* note);
  void Clear();
  size_t size() const { return notes_.size(); }
  const Map& notes() const { return notes_; }

  // Writes the GSAK notes file; false (after logging) when it fails.
  // With onlyCodes, only the notes of those waypoint codes go out.
  bool WriteGsakNotes(const std::string& path, const std::set<std::u16string>* onlyCodes = nullptr) const;
  void Serialize(CStream& stream);

 private:
  Map notes_;
};
