/*
 * Reads sectioned key=value files into a flat list and saves such files as one whole text. While
 * reading, the last header seen is copied into each entry that follows it. Saving compares the
 * text with the file first and goes through COutputFile only when they differ.
 */
#include "persist/small_ini.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "persist/base_exception.h"
#include "persist/output_file.h"

std::vector<IniEntry> readIniEntries(const std::string& path) {
  std::vector<IniEntry> entries;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::string section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      section = line;
      continue;
    }
    // Only the first "=" splits, so a value may contain more of them, and blanks around key and
    // value are kept.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    entries.push_back({section, line.substr(0, equals), line.substr(equals + 1)});
  }
  return entries;
}

bool saveSmallFile(const std::string& path, const std::string& text, const std::u16string& source) {
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream held;
    held << in.rdbuf();
    if (held.str() == text) return true;
  }
  // The result is not checked here, because without the folder Open() fails below and that failure
  // is logged.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  COutputFile output;
  OutputOptions options;
  options.createMode = 0600;
  if (output.Open(path, source, options) && output.Write(text.data(), text.size()) && output.Commit()) return true;
  CBaseException failure;
  failure.source = source;
  failure.message = output.failureMessage();
  failure.Log();
  return false;
}
