// Which kinds of field notes the report includes, and whether the reported
// notes are deleted afterwards. Saved with the settings.
#pragma once

#include <cstdint>

class CStream;

struct FieldNotesReportOptions {
  bool includeFound = true;      // type 0
  bool includeNotFound = true;   // type 1
  bool includeNotes = false;     // type 2
  bool includeArchive = true;    // type 3
  bool deleteSelection = false;  // remove every reported note from the store

  // False for any type outside 0..3.
  bool IsTypeIncluded(int32_t type) const;
  void Serialize(CStream& stream);
};
