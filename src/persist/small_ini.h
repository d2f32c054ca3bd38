// The small "[Section]" / "key=value" files kept beside the settings file
// (Export.ini, Gps.ini): what the settings file's fixed format has no room
// for. Lines may end in CR LF; a line without "=" outside a section header is
// skipped.
#pragma once

#include <string>
#include <vector>

struct IniEntry {
  std::string section;  // "[GPS]", brackets kept; empty before the first header
  std::string key;
  std::string value;
};

// The entries of the file in order; none when it cannot be read.
std::vector<IniEntry> readIniEntries(const std::string& path);

// Writes `text` as the whole file (its folder made when missing), replacing
// it only once complete; a new file is readable by its owner only. A file
// that already holds `text` is left untouched.
// False when the file could not be written; `source` ("Class::Method()")
// names the caller in the log line of a failure.
bool saveSmallFile(const std::string& path, const std::string& text, const std::u16string& source);
