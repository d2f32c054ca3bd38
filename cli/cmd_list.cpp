// kestrava-cli list: the caches the list view would show, in its order, one
// tab-separated line each.
#include <cstdio>
#include <string>

#include "cachedb/cache_database.h"
#include "commands.h"
#include "persist/text_util.h"
#include "session.h"

namespace {

// Tabs and line breaks inside a text would break the line format.
void appendField(std::string& line, const std::u16string& text, bool first = false) {
  std::string utf8 = toUtf8(text);
  for (char& c : utf8) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  if (!first) line.push_back('\t');
  line += utf8;
}

void appendNumber(std::string& line, const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  line.push_back('\t');
  line += buffer;
}

}  // namespace

int runList(const CliArgs& args) {
  SessionArgs options;
  if (!parseSessionArgs(args, {}, true, options) || options.positional.size() != 1) return usageError();
  CliSession session(options);
  if (const int status = session.loadSettings()) return status;
  if (session.loadGpx(options.positional[0]) != CacheDatabase::LoadOk) return 2;

  std::string line;
  for (const ListRow& row : session.model().rows()) {
    const Geocache& cache = *row.cache;
    line.clear();
    appendField(line, cache.code, true);
    appendField(line, cache.name);
    appendField(line, cache.type);
    appendField(line, cache.container);
    appendNumber(line, "%.1f", cache.difficulty);
    appendNumber(line, "%.1f", cache.terrain);
    appendNumber(line, "%.02f", cache.distance);
    appendField(line, cache.compassPoint);
    appendField(line, cache.owner);
    appendField(line, cache.lastLogDateText());
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return 0;
}
