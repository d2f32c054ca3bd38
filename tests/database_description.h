// A loaded database as text, one field a line, so that two loads can be
// compared whole and the first difference shown (the fuzz targets and the
// loader tests).
#pragma once

#include <cstdio>
#include <string>

#include "cachedb/cache_database.h"
#include "cachedb/geocache.h"
#include "cachedb/gpx_file_statistics.h"

// Every code unit spelled out, so that two texts print alike only when equal.
inline void appendText(std::string& out, const char* name, const std::u16string& text) {
  out += name;
  out += '=';
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    }
  }
  out += '\n';
}

// Exact: the bits of the value in hexadecimal notation.
inline void appendNumber(std::string& out, const char* name, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%s=%a\n", name, value);
  out += text;
}

inline void appendInteger(std::string& out, const char* name, long long value) {
  out += name;
  out += '=';
  out += std::to_string(value);
  out += '\n';
}

inline void appendDate(std::string& out, const char* name, const DateRecord& date) {
  char text[128];
  std::snprintf(text, sizeof text, "%s=%u-%u-%u %u %u:%u:%u.%u\n", name, date.year, date.month, date.day,
                date.dayOfWeek, date.hour, date.minute, date.second, date.milliseconds);
  out += text;
}

// A long text as the page would show it: a stored one read back. A text
// kept in memory resolves to itself, even one spelled like a reference.
inline std::u16string longText(CacheDatabase& database, const std::u16string& text, bool stored) {
  return database.resolveText(text, stored);
}

// The whole database after a load with `result` as text, one field a line:
// the error, the header values, every field of every cache, log and travel
// bug, the counts the load logged and the file's statistics.
inline std::string describeDatabase(CacheDatabase& database, int result) {
  std::string out;
  appendInteger(out, "result", result);
  appendText(out, "error", result == CacheDatabase::LoadOk ? std::u16string() : database.lastError());
  appendNumber(out, "gpxVersion", database.gpxVersion);
  appendText(out, "gpxCreator", database.gpxCreator);
  appendDate(out, "gpxTime", database.gpxTime);
  for (const std::u16string& country : database.countries) appendText(out, "country", country);
  for (const std::u16string& state : database.states) appendText(out, "state", state);
  appendInteger(out, "caches", static_cast<long long>(database.count()));
  for (const auto& pointer : database.caches) {
    Geocache& cache = *pointer;
    out += "--- cache\n";
    appendInteger(out, "listIndex", cache.listIndex);
    appendInteger(out, "cacheId", cache.cacheId);
    appendNumber(out, "latitude", cache.latitude);
    appendNumber(out, "longitude", cache.longitude);
    appendDate(out, "placedDate", cache.placedDate);
    appendText(out, "code", cache.code);
    appendInteger(out, "visible", cache.visible);
    appendInteger(out, "ignored", cache.ignored);
    appendInteger(out, "available", cache.available);
    appendInteger(out, "archived", cache.archived);
    appendInteger(out, "shortDescriptionIsHtml", cache.shortDescriptionIsHtml);
    appendInteger(out, "longDescriptionIsHtml", cache.longDescriptionIsHtml);
    appendNumber(out, "distance", cache.distance);
    appendNumber(out, "difficulty", cache.difficulty);
    appendNumber(out, "terrain", cache.terrain);
    appendText(out, "symbol", cache.symbol);
    appendText(out, "type", cache.type);
    appendInteger(out, "typeIndex", cache.typeIndex());
    appendText(out, "container", cache.container);
    appendInteger(out, "containerIndex", cache.containerIndex());
    appendText(out, "name", cache.name);
    appendText(out, "placedBy", cache.placedBy);
    appendText(out, "owner", cache.owner);
    appendText(out, "country", cache.country);
    appendText(out, "state", cache.state);
    appendText(out, "shortDescription", longText(database, cache.shortDescription, cache.shortDescriptionStored));
    appendText(out, "longDescription", longText(database, cache.longDescription, cache.longDescriptionStored));
    appendText(out, "encodedHints", cache.encodedHints);
    appendText(out, "compassPoint", cache.compassPoint);
    appendInteger(out, "logs", static_cast<long long>(cache.logs.size()));
    for (const CacheLog& log : cache.logs) {
      out += "- log\n";
      appendNumber(out, "latitude", log.latitude);
      appendNumber(out, "longitude", log.longitude);
      appendInteger(out, "logId", log.logId);
      appendDate(out, "date", log.date);
      appendInteger(out, "textEncoded", log.textEncoded);
      appendText(out, "type", log.type);
      appendInteger(out, "typeIndex", log.typeIndex());
      appendText(out, "finder", log.finder);
      appendText(out, "text", longText(database, log.text, log.textStored));
    }
    appendInteger(out, "travelBugs", static_cast<long long>(cache.travelBugs.size()));
    for (const TravelBug& bug : cache.travelBugs) {
      out += "- travel bug\n";
      appendInteger(out, "id", bug.id);
      appendText(out, "reference", bug.reference);
      appendText(out, "name", bug.name);
    }
  }
  const CacheDatabase::LoadCounts& counts = database.loadCounts();
  appendInteger(out, "numbersRefused", static_cast<long long>(counts.numbersRefused));
  appendInteger(out, "controlBytesReplaced", static_cast<long long>(counts.controlBytesReplaced));
  appendInteger(out, "paddingBytesDropped", static_cast<long long>(counts.paddingBytesDropped));
  const GpxFileStatistics statistics = countGpxFile(database);
  appendInteger(out, "statistics.caches", statistics.caches);
  appendInteger(out, "statistics.travelBugs", statistics.travelBugs);
  for (int type = 0; type < GpxFileStatistics::kTypeCount; ++type) {
    appendInteger(out, "statistics.byType", statistics.byType[type]);
  }
  appendInteger(out, "statistics.found", statistics.found);
  appendInteger(out, "statistics.archived", statistics.archived);
  appendInteger(out, "statistics.disabled", statistics.disabled);
  return out;
}
