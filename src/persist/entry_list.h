// Lists of owned entries in the settings file: a list version, the entry
// count, then one record per entry that opens with its own version. Readers
// may rely on a damaged or cut-short file giving a shorter list, never a
// longer one, and on the stored count never sizing an allocation.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "persist/stream.h"

// Puts the list version, the count and each entry through
// writeEntry(stream, entry).
template <typename Entry, typename WriteEntry>
void writeEntryList(CStream& stream, int32_t listVersion, const std::vector<std::unique_ptr<Entry>>& entries,
                    WriteEntry&& writeEntry) {
  stream.Put(listVersion);
  stream.Put(static_cast<uint32_t>(entries.size()));
  for (const auto& entry : entries) writeEntry(stream, *entry);
}

// Replaces the list with what writeEntryList put and returns the list
// version found; a list version below listVersion leaves the list empty.
// readEntry(stream, entry) reads one record into a fresh entry and returns
// the version it found there; every record but one of version 0 is kept,
// older ones with the defaults readEntry left.
template <typename Entry, typename ReadEntry>
int32_t readEntryList(CStream& stream, int32_t listVersion, std::vector<std::unique_ptr<Entry>>& entries,
                      ReadEntry&& readEntry) {
  entries.clear();
  int32_t version = 0;
  stream.Get(version);
  if (version < listVersion) return version;
  int32_t count = 0;
  stream.GetLong(count);
  // The writer never puts a zero version: it is what reading past the end of
  // the data yields, so a damaged count cannot run on without bound. The
  // list grows record by record for the same reason.
  for (int32_t i = 0; i < count && !stream.AtEnd(); ++i) {
    auto entry = std::make_unique<Entry>();
    if (readEntry(stream, *entry) == 0) break;
    entries.push_back(std::move(entry));
  }
  return version;
}
