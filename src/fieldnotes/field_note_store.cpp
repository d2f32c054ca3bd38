#include "fieldnotes/field_note_store.h"

#include "persist/stream.h"

namespace {
constexpr int32_t kRecordVersion = 100;
}  // namespace

FieldNote* FieldNoteStore::Set(const std::u16string& code, const std::u16string& text, int32_t type) {
  auto& note = notes_[code];
  if (!note) note = std::make_unique<FieldNote>();
  note->text = text;
  note->type = type;
  return note.get();
}

FieldNote* FieldNoteStore::Find(const std::u16string& code) const {
  auto found = notes_.find(code);
  return found == notes_.end() ? nullptr : found->second.get();
}

void FieldNoteStore::Remove(const std::u16string& code) { notes_.erase(code); }

void FieldNoteStore::RemoveNote(const FieldNote* note) {
  for (auto entry = notes_.begin(); entry != notes_.end(); ++entry) {
    if (entry->second.get() == note) {
      notes_.erase(entry);
      return;
    }
  }
}

void FieldNoteStore::Clear() { notes_.clear(); }

void FieldNoteStore::Serialize(CStream& stream) {
  if (stream.IsWriting()) {
    stream.Put(kRecordVersion);
    stream.Put(static_cast<uint32_t>(notes_.size()));
    for (const auto& [code, note] : notes_) {
      stream.Put(code);
      note->Serialize(stream);
    }
    return;
  }
  Clear();
  int32_t version = 0;
  stream.Get(version);
  if (version < kRecordVersion) return;
  uint32_t count = 0;
  stream.Get(count);
  // A damaged count must not run on past the data.
  for (uint32_t i = 0; i < count && !stream.AtEnd(); ++i) {
    std::u16string code;
    stream.Get(code);
    auto note = std::make_unique<FieldNote>();
    note->Serialize(stream);
    notes_[code] = std::move(note);  // a later record for a code wins
  }
}
