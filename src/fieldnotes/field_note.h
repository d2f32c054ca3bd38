// One field note of the user for one cache, keyed by waypoint code in the
// FieldNoteStore.
#pragma once

#include <cstdint>
#include <string>

#include "persist/clock.h"
#include "persist/date_record.h"

class CStream;

struct FieldNote {
  enum Type : int32_t { FoundIt = 0, DidNotFind = 1, Note = 2, Archive = 3 };

  std::u16string text;
  int32_t type = FoundIt;
  double latitude = 0;
  double longitude = 0;
  DateRecord time = localNow();  // creation time; a note read from an old
                                 // record without one keeps this

  // The note record (version 101): text, type, latitude, longitude, time.
  void Serialize(CStream& stream);
};
