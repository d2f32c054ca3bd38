// The visits file a handheld logs finds to (geocache_visits.txt): one visit
// a record, `CODE,YYYY-MM-DDTHH:MM[:SS]Z,Log Type,"text"`, the time in UTC,
// the text in double quotes with inner quotes doubled and possibly spanning
// lines. Units write it as UTF-16LE with or without a byte order mark;
// UTF-8 (with or without one) is read too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "persist/date_record.h"

struct GpsVisit {
  std::u16string code;
  DateRecord utc;          // year to second
  std::u16string logType;  // as the file spells it
  std::u16string text;     // line breaks as CR LF
  int line = 0;            // the line the record starts on, from 1
};

struct VisitsFile {
  std::vector<GpsVisit> visits;  // in file order
  std::vector<int> unreadableLines;
  bool oddByteCount = false;  // UTF-16 with a last byte alone, which was dropped
};

// Reads the bytes of a visits file. A record that does not read (a missing
// field, a time that is no time, a text whose quote never closes) is named
// by its line and reading goes on with the next line.
VisitsFile parseVisits(std::string_view bytes);

// Reads the file at path; false when it cannot be read or is larger than
// any visits file (errorCode then holds the system's error number, EFBIG
// for the size).
bool readVisitsFile(const std::string& path, VisitsFile& out, int& errorCode);
