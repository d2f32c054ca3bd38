#include "cachedb/gpx_loader.h"

#include <expat.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "cachedb/cache_database.h"
#include "cachedb/gpx_element_map.h"
#include "cachedb/gpx_encodings.h"
#include "cachedb/gpx_input_filter.h"
#include "persist/base_exception.h"
#include "persist/text_util.h"

namespace {

// The marker that starts a text-store reference.
constexpr std::string_view kStoredTextMarker = "{@|~|#}";

// What the callbacks of one load share; expat hands it to them as its user
// data, so a load touches no database but its own.
struct LoadContext {
  LoadContext(CacheDatabase& loading, XML_Parser xmlParser) : database(loading), parser(xmlParser) {}

  CacheDatabase& database;
  XML_Parser parser;
  // Open elements, innermost last, as their element entries (-1 for a name
  // the index has no room for).
  std::vector<int> openElements;
  // How many of each entry are open, and how many without an entry.
  std::vector<uint32_t> openCount;
  uint32_t openWithoutEntry = 0;
  // Open elements that could take character data at their end: an end row
  // in the current context (those without an entry count as such).
  uint32_t openWithEndRow = 0;
  uint32_t contextBit = 0;  // the element map's bit for database.context
  bool collectingCharData = true;
  // Numbers refused for being out of their field's range or not finite.
  size_t numbersRefused = 0;
  bool aborted = false;  // a callback gave up; the parser was stopped
};

void XMLCALL onCharacterData(void* data, const XML_Char* text, int length);

void logLoadRecord(const std::string& what) {
  CBaseException record;
  record.source = u"CacheDatabase::load()";
  record.message = fromUtf8(what);
  record.Log();
}

// A callback that cannot go on ends the load.
void handleFailure(LoadContext& load, const std::string& what) {
  if (load.aborted) return;
  logLoadRecord(what);
  load.aborted = true;
  XML_StopParser(load.parser, XML_FALSE);
}

bool hasEndRowInContext(const LoadContext& load, int entry) {
  if (entry < 0) return true;  // it may have gained rows; its end looks by name
  const GpxElementEntry& element = GpxElementMap::element(entry);
  const CacheDatabase& database = load.database;
  if (!GpxElementMap::manyContexts()) {
    uint32_t contexts = element.endRowContexts;
    if (database.skipLongTexts()) contexts &= ~element.longTextContexts;
    return (contexts & load.contextBit) != 0;
  }
  for (int index : element.endRows) {
    const GpxEndRow& row = GpxElementMap::endRows()[static_cast<size_t>(index)];
    if (row.context == database.context && !(row.longText && database.skipLongTexts())) return true;
  }
  return false;
}

// Character data is needed while an open element could take it at its end,
// and until the first data ever seen has set charDataCollected. Otherwise
// expat is not even asked for it.
void updateCharDataCollection(LoadContext& load) {
  bool wanted = load.openWithEndRow > 0 || !load.database.charDataCollected;
  if (wanted == load.collectingCharData) return;
  XML_SetCharacterDataHandler(load.parser, wanted ? onCharacterData : nullptr);
  load.collectingCharData = wanted;
}

// A start action may have changed the context and added rows: the count of
// open elements with an end row is taken again, entry by entry rather than
// element by element, so that it costs the same at any depth.
void recountOpenWithEndRow(LoadContext& load) {
  load.contextBit = GpxElementMap::contextBit(load.database.context);
  uint32_t count = load.openWithoutEntry;
  for (int entry : GpxElementMap::elementsWithEndRows()) {
    if (static_cast<size_t>(entry) < load.openCount.size() && load.openCount[static_cast<size_t>(entry)] > 0 &&
        hasEndRowInContext(load, entry)) {
      count += load.openCount[static_cast<size_t>(entry)];
    }
  }
  load.openWithEndRow = count;
}

void pushOpenElement(LoadContext& load, int entry, bool actionRan) {
  load.openElements.push_back(entry);
  if (entry >= 0) {
    if (static_cast<size_t>(entry) >= load.openCount.size()) load.openCount.resize(static_cast<size_t>(entry) + 1);
    ++load.openCount[static_cast<size_t>(entry)];
  } else {
    ++load.openWithoutEntry;
  }
  if (actionRan) {
    recountOpenWithEndRow(load);
  } else if (hasEndRowInContext(load, entry)) {
    ++load.openWithEndRow;
  }
  updateCharDataCollection(load);
}

// Pops the innermost open element; true when it has an end row in the
// current context.
bool popOpenElement(LoadContext& load, int& entry) {
  entry = load.openElements.back();
  load.openElements.pop_back();
  if (entry >= 0) {
    --load.openCount[static_cast<size_t>(entry)];
  } else {
    --load.openWithoutEntry;
  }
  bool matched = hasEndRowInContext(load, entry);
  if (matched) --load.openWithEndRow;
  updateCharDataCollection(load);
  return matched;
}

void XMLCALL onStartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& load = *static_cast<LoadContext*>(data);
  if (load.aborted) return;
  CacheDatabase& database = load.database;
  database.charData.clear();
  size_t nameLength = std::strlen(name);
  int entry = GpxElementMap::findElement(name, nameLength);
  bool actionRan = false;
  try {
    if (entry >= 0 && GpxElementMap::element(entry).startRow >= 0) {
      GpxElementMap::startRows()[static_cast<size_t>(GpxElementMap::element(entry).startRow)].action(database);
      actionRan = true;
      // The action may have added elements and rows.
      entry = GpxElementMap::findElement(name, nameLength);
    }
    if (entry < 0) entry = GpxElementMap::addElement(std::string_view(name, nameLength));
    pushOpenElement(load, entry, actionRan);
  } catch (const std::bad_alloc&) {
    handleFailure(load, "Out of memory while loading");
    return;
  }
  if (entry < 0) return;
  const std::vector<int>& rows = GpxElementMap::element(entry).attributeRows;
  if (rows.empty()) return;
  const std::vector<GpxAttributeRow>& attributeRows = GpxElementMap::attributeRows();
  try {
    for (const XML_Char** attribute = attributes; attribute[0] != nullptr; attribute += 2) {
      for (int index : rows) {
        const GpxAttributeRow& row = attributeRows[static_cast<size_t>(index)];
        if (std::strcmp(row.attribute.c_str(), attribute[0]) == 0) {
          if (GpxElementMap::apply(row.kind, row.target, attribute[1], std::strlen(attribute[1]), true, true,
                                   row.range)) {
            ++load.numbersRefused;
          }
          break;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    handleFailure(load, "Out of memory while loading");
  }
}

// Makes the row's target a reference to the bytes of charData about to be
// written at the end of the store.
void storeReference(CacheDatabase& database, const GpxEndRow& row) {
  if (row.kind != GpxConversion::String || !database.charDataCollected) return;
  if (auto* logText = std::get_if<LogText*>(&row.target); logText != nullptr && *logText != nullptr) {
    (*logText)->assignStored(database.textStoreSize, static_cast<int64_t>(database.charData.size()));
    return;
  }
  auto* target = std::get_if<std::u16string*>(&row.target);
  if (target == nullptr || *target == nullptr) return;
  // "%s&%ld&%ld" of the marker, the offset and the length, without printf.
  // Two 20-digit numbers and the separators fit with room to spare.
  std::array<char, 64> reference{};
  char* out = std::copy(kStoredTextMarker.begin(), kStoredTextMarker.end(), reference.data());
  *out++ = '&';
  out = std::to_chars(out, out + 24, static_cast<long>(database.textStoreSize)).ptr;
  *out++ = '&';
  out = std::to_chars(out, out + 24, static_cast<long>(database.charData.size())).ptr;
  GpxElementMap::apply(GpxConversion::String, row.target, reference.data(),
                       static_cast<size_t>(out - reference.data()), true, true);
}

void XMLCALL onEndElement(void* data, const XML_Char* name) {
  auto& load = *static_cast<LoadContext*>(data);
  if (load.aborted) return;
  CacheDatabase& database = load.database;
  int entry = -1;
  // Expat reports well-nested tags: the innermost open element is this one.
  if (load.openElements.empty() || !popOpenElement(load, entry)) return;
  if (entry < 0) entry = GpxElementMap::findElement(name, std::strlen(name));
  if (entry < 0) return;
  for (int index : GpxElementMap::element(entry).endRows) {
    const GpxEndRow& row = GpxElementMap::endRows()[static_cast<size_t>(index)];
    if (row.context != database.context) continue;
    if (row.longText && database.skipLongTexts()) return;
    try {
      // Without an open store the text stays in memory rather than becoming
      // a reference to bytes that were never written.
      if (row.store && database.textStore != nullptr) {
        storeReference(database, row);
        if (row.storedFlag != nullptr && database.charDataCollected) *row.storedFlag = true;
        database.appendToTextStore(database.charData);
      } else {
        if (row.storedFlag != nullptr && database.charDataCollected) *row.storedFlag = false;
        if (GpxElementMap::apply(row.kind, row.target, database.charData.data(), database.charData.size(),
                                 database.charDataCollected, true, row.range)) {
          ++load.numbersRefused;
        }
      }
    } catch (const std::bad_alloc&) {
      handleFailure(load, "Out of memory while loading");
    }
    return;
  }
}

void XMLCALL onCharacterData(void* data, const XML_Char* text, int length) {
  auto& load = *static_cast<LoadContext*>(data);
  if (length <= 0 || load.aborted) return;
  try {
    load.database.charData.append(text, static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    handleFailure(load, "Out of memory while loading");
    return;
  }
  if (!load.database.charDataCollected) {
    load.database.charDataCollected = true;
    updateCharDataCollection(load);
  }
}

std::u16string parserError(XML_Parser parser, XML_Error code) {
  char message[512];
  std::snprintf(message, sizeof message, "XML parser error at %ld: %s\n",
                static_cast<long>(XML_GetCurrentLineNumber(parser)), XML_ErrorString(code));
  return fromUtf8(message);
}

}  // namespace

int CacheDatabase::load(const std::string& path, bool textStoreEnabled) {
  textStoreEnabled_ = textStoreEnabled;
  currentCache = nullptr;
  attributeOpen = false;
  currentAttributes.clear();
  gpxTime = DateRecord{};
  clearAdditionalWaypoints();
  caches.clear();
  if (GpxElementMap::startRows().empty()) GpxElementMap::registerStartRows();
  GpxElementMap::clearTargets();

  std::FILE* file = std::fopen(path.c_str(), "rb");
  int openError = errno;
  // A folder opens here but reads nothing; it is no file to load, not a
  // malformed one.
  struct stat status {};
  if (file != nullptr && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(file);
    file = nullptr;
    openError = EISDIR;
  }
  if (file == nullptr) {
    // Why, in words a user can act on: a folder, a missing file, no
    // permission, a loop of links.
    const std::string reason = openError == EISDIR ? "it is a folder" : std::strerror(openError);
    lastError_ = u"Cannot open " + fromUtf8(path) + u" for reading: " + fromUtf8(reason) + u"\n";
    return LoadOpenFailed;
  }
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (parser == nullptr) {
    lastError_ = u"Cannot create XML Parser\n";
    std::fclose(file);
    return LoadOpenFailed;
  }
  LoadContext load(*this, parser);
  load.contextBit = GpxElementMap::contextBit(context);
  XML_SetUserData(parser, &load);
  XML_SetElementHandler(parser, onStartElement, onEndElement);
  XML_SetCharacterDataHandler(parser, onCharacterData);
  XML_SetUnknownEncodingHandler(parser, singleByteEncodingHandler, nullptr);
  const uint64_t bytesTotal = S_ISREG(status.st_mode) ? static_cast<uint64_t>(status.st_size) : 0;

  int result = LoadOk;
  GpxInputFilter filter;
  std::string head;  // the file's first bytes, to say what a file that is no XML is
  try {
    std::vector<char> chunk(kGpxChunkSize);
    uint64_t bytesRead = 0;
    for (bool done = false; !done;) {
      size_t read = std::fread(chunk.data(), 1, chunk.size(), file);
      if (bytesRead == 0) head.assign(chunk.data(), std::min<size_t>(read, 16));
      bytesRead += read;
      done = read == 0 || std::feof(file) != 0 || std::ferror(file) != 0;
      std::string_view bytes = filter.filter(chunk.data(), read, done);
      if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), done ? XML_TRUE : XML_FALSE) ==
          XML_STATUS_ERROR) {
        lastError_ = parserError(parser, XML_GetErrorCode(parser));
        if (std::string_view what = describeNonXmlFile(head); !what.empty()) {
          lastError_ = fromUtf8(path) + u" is " + fromUtf8(what) + u", not a GPX file (" +
                       lastError_.substr(0, lastError_.size() - 1) + u")\n";
        }
        result = LoadParseFailed;
        break;
      }
      // Texts that cannot be written would come back blank: no load at all.
      if (textStoreError_ != 0) {
        result = LoadOpenFailed;
        break;
      }
      if (loadObserver_ != nullptr && !loadObserver_->loadProgress(bytesRead, bytesTotal, caches.size())) {
        result = LoadCancelled;
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    // The input could not be buffered: the load ends where the parser was.
    logLoadRecord("Out of memory while loading");
    lastError_ = parserError(parser, XML_ERROR_ABORTED);
    result = LoadParseFailed;
  }
  std::fclose(file);
  XML_ParserFree(parser);
  if (load.numbersRefused > 0) {
    logLoadRecord("Ignored " + std::to_string(load.numbersRefused) +
                  " numbers that were not finite or out of range in " + path);
  }
  if (filter.paddingBytesDropped() > 0) {
    logLoadRecord("Ignored " + std::to_string(filter.paddingBytesDropped()) + " NUL bytes of padding at the end of " +
                  path);
  }
  if (filter.controlBytesReplaced() > 0) {
    logLoadRecord("Replaced " + std::to_string(filter.controlBytesReplaced()) +
                  " control characters with U+FFFD in " + path);
  }

  if (result == LoadOk && !flushTextStore()) result = LoadOpenFailed;
  if (result == LoadCancelled || result == LoadOpenFailed) {
    caches.clear();
    currentCache = nullptr;
    countries.clear();
    states.clear();
    lastError_.clear();
    if (result == LoadOpenFailed) {
      lastError_ = textStoreFailureText() + u"; " + fromUtf8(path) + u" is not loaded.\n";
    }
    GpxElementMap::clearTargets();
    return result;
  }
  GpxElementMap::finishCurrentCache(*this);

  if (result == LoadOk && textStoreEnabled_) {
    countries.clear();
    states.clear();
    // One look-up per cache, however many distinct names a file has.
    std::unordered_set<std::u16string_view> seenCountries;
    std::unordered_set<std::u16string_view> seenStates;
    for (const auto& cache : caches) {
      if (seenCountries.insert(cache->country).second) countries.push_back(cache->country);
      if (seenStates.insert(cache->state).second) states.push_back(cache->state);
    }
  }
  return result;
}
