/*
 * Streams a GPX document through expat and collects the waypoints that hold no cache.
 * readAdditionalWaypoints() feeds filtered chunks to the parser, whose callbacks share one
 * ReadContext: onStart picks the field an element fills, onText gathers its text and onEnd stores
 * it, adding the finished record and its parent code at the closing wpt. When memory runs out in
 * onText or onEnd, the context notes it and the parser stops; the read loop turns that into a
 * result and a message.
 */
#include "cachedb/additional_waypoint.h"

#include <expat.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <unordered_set>

#include "cachedb/cache_database.h"
#include "cachedb/gpx_loader.h"
#include "cachedb/gpx_text.h"
#include "persist/text_util.h"

namespace {

// What the reader takes from a `wpt`: its own elements by name, and the
// parent named in any extension element below it whose local name is
// "Parent" (gsak:Parent and the like, whatever the prefix).
enum class WaypointField { None, Code, Name, Comment, Type, Symbol, Parent };

struct ChildField {
  std::string_view element;
  WaypointField field;
};

constexpr std::array<ChildField, 5> kChildFields{{
    {"name", WaypointField::Code},
    {"desc", WaypointField::Name},
    {"cmt", WaypointField::Comment},
    {"type", WaypointField::Type},
    {"sym", WaypointField::Symbol},
}};

constexpr std::string_view kCacheExtension = "groundspeak:cache";
constexpr std::string_view kParentLocalName = "Parent";

// The state of one read, handed to the callbacks as user data. What belongs to a single wpt is
// reset when the next one opens. The depth counts open elements: with gpx at 1 and wpt at 2, the
// waypoint's own children are at 3.
struct ReadContext {
  ReadContext(XML_Parser xmlParser, WaypointFile& waypointFile) : parser(xmlParser), file(waypointFile) {}

  XML_Parser parser = nullptr;
  WaypointFile& file;
  int depth = 0;
  int wptDepth = -1;  // depth of the open `wpt`, -1 outside one
  bool isCache = false;
  AdditionalWaypoint current;
  std::u16string parentCode;
  std::u16string type;
  std::u16string symbol;
  WaypointField field = WaypointField::None;  // of the innermost open element
  std::string charData;
  bool outOfMemory = false;
};

std::string_view localName(std::string_view name) {
  size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Leaves the target alone, at its default 0, when the text is no number or lies out of range: a
// latitude of 91 is dropped, 90 is taken.
void readCoordinate(const char* text, double low, double high, double& target) {
  double value = 0;
  if (gpx::parseDouble(text, std::strlen(text), value) && std::isfinite(value) && value >= low && value <= high) {
    target = value;
  }
}

// An exception must not pass through expat's C code, so onText and onEnd catch it and call this.
// XML_FALSE makes the stop final, and XML_Parse then returns an error.
void stopForMemory(ReadContext& read) {
  read.outOfMemory = true;
  XML_StopParser(read.parser, XML_FALSE);
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& read = *static_cast<ReadContext*>(data);
  ++read.depth;
  // A new element starts with no text and no field. One that has child elements therefore loses
  // its own text, and only the text of an element without children is stored.
  read.charData.clear();
  read.field = WaypointField::None;
  std::string_view element(name);
  if (read.wptDepth < 0) {
    if (element != "wpt") return;
    read.wptDepth = read.depth;
    read.isCache = false;
    read.current = AdditionalWaypoint{};
    read.parentCode.clear();
    read.type.clear();
    read.symbol.clear();
    for (const XML_Char** attribute = attributes; attribute[0] != nullptr; attribute += 2) {
      if (std::strcmp(attribute[0], "lat") == 0) readCoordinate(attribute[1], -90, 90, read.current.latitude);
      if (std::strcmp(attribute[0], "lon") == 0) readCoordinate(attribute[1], -180, 180, read.current.longitude);
    }
    return;
  }
  // The cache extension and the parent are recognised at any depth below the wpt. The fields of
  // the table count only for direct children, so a name inside an extension does not overwrite the
  // waypoint's code.
  if (element == kCacheExtension) {
    read.isCache = true;
  } else if (localName(element) == kParentLocalName) {
    read.field = WaypointField::Parent;
  } else if (read.depth == read.wptDepth + 1) {
    for (const ChildField& child : kChildFields) {
      if (child.element == element) read.field = child.field;
    }
  }
}

void assignText(std::u16string& target, const std::string& bytes) {
  gpx::assignUtf8(target, bytes.data(), bytes.size(), true);
}

// Expat hands over well-formed UTF-8: kept as it is, without slack.
void assignText(std::string& target, const std::string& bytes) {
  target.assign(bytes);
  target.shrink_to_fit();
}

void XMLCALL onEnd(void* data, const XML_Char*) {
  auto& read = *static_cast<ReadContext*>(data);
  const int depth = read.depth--;
  // Expat may still deliver an end tag after a stop, and that must not store a half-read record.
  if (read.wptDepth < 0 || read.outOfMemory) return;
  try {
    if (depth == read.wptDepth) {
      read.wptDepth = -1;
      // A cache is dropped only here, at its end, since the extension may come after other
      // children that were already read.
      if (read.isCache) return;
      read.current.setType(read.type.empty() ? read.symbol : read.type);
      read.file.waypoints.push_back(std::move(read.current));
      read.file.parentCodes.push_back(std::move(read.parentCode));
      return;
    }
    AdditionalWaypoint& waypoint = read.current;
    switch (read.field) {
      case WaypointField::Code: waypoint.code = trimmed(fromUtf8(read.charData)); break;
      case WaypointField::Name: assignText(waypoint.name, read.charData); break;
      case WaypointField::Comment: assignText(waypoint.comment, read.charData); break;
      case WaypointField::Type: assignText(read.type, read.charData); break;
      case WaypointField::Symbol: assignText(read.symbol, read.charData); break;
      case WaypointField::Parent: read.parentCode = trimmed(fromUtf8(read.charData)); break;
      case WaypointField::None: break;
    }
  } catch (const std::bad_alloc&) {
    stopForMemory(read);
  }
  read.field = WaypointField::None;
}

// Expat may split one text over several calls, so the pieces are joined here and decoded whole in
// onEnd, where no character is cut in half.
void XMLCALL onText(void* data, const XML_Char* text, int length) {
  auto& read = *static_cast<ReadContext*>(data);
  if (read.field == WaypointField::None || length <= 0) return;
  try {
    read.charData.append(text, static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    stopForMemory(read);
  }
}

std::u16string parserError(XML_Parser parser, const char* message) {
  char text[512];
  std::snprintf(text, sizeof text, "XML parser error at %ld: %s\n", static_cast<long>(XML_GetCurrentLineNumber(parser)),
                message);
  return fromUtf8(text);
}

bool isRegularFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

const std::u16string& AdditionalWaypoint::noType() {
  static const std::u16string empty;
  return empty;
}

// Types repeat across a whole file (a handful of texts); each is held once
// for the run, so a record keeps only a pointer. Reading happens in one load
// at a time; a record only ever reads its text.
void AdditionalWaypoint::setType(std::u16string_view type) {
  // Never freed, and a set's elements keep their addresses when it grows, so the pointers held by
  // records stay valid to the end of the run.
  static auto* types = new std::unordered_set<std::u16string>();
  type_ = type.empty() ? &noType() : &*types->emplace(type).first;
}

// In "Waypoint|Parking Area" the last bar is at 8, so the view starts at 9. It points into the
// shared text and copies nothing.
std::u16string_view AdditionalWaypoint::typeName() const {
  std::u16string_view text(type());
  size_t bar = text.rfind(u'|');
  return bar == std::u16string_view::npos ? text : text.substr(bar + 1);
}

// Only the last extension is split off, and it keeps its case: my.file.GPX gives my.file-wpts.GPX.
std::vector<std::string> companionWaypointPaths(const std::string& gpxPath) {
  std::filesystem::path path(gpxPath);
  const std::string stem = path.stem().string();
  const std::string extension = path.extension().string();
  std::vector<std::string> paths;
  for (const char* suffix : {"-wpts", "_wpts"}) {
    paths.push_back((path.parent_path() / (stem + suffix + extension)).string());
  }
  return paths;
}

std::string findCompanionWaypointFile(const std::string& gpxPath) {
  for (const std::string& candidate : companionWaypointPaths(gpxPath)) {
    if (isRegularFile(candidate)) return candidate;
  }
  return {};
}

int readAdditionalWaypoints(const std::string& path, WaypointFile& waypointFile, std::u16string& error) {
  // The check comes first because opening a folder for reading can succeed and then fail only at
  // the first read.
  std::FILE* file = isRegularFile(path) ? std::fopen(path.c_str(), "rb") : nullptr;
  if (file == nullptr) {
    error = u"Cannot open " + fromUtf8(path) + u" for reading\n";
    return CacheDatabase::LoadOpenFailed;
  }
  GpxFileSource source(file, 0);
  int result = readAdditionalWaypoints(source, waypointFile, error);
  std::fclose(file);
  return result;
}

// Adds to what waypointFile already holds, so a caller that wants one file's waypoints passes an
// empty one.
int readAdditionalWaypoints(GpxByteSource& source, WaypointFile& waypointFile, std::u16string& error) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (parser == nullptr) {
    error = u"Cannot create XML Parser\n";
    return CacheDatabase::LoadOpenFailed;
  }
  ReadContext read(parser, waypointFile);
  XML_SetUserData(parser, &read);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetCharacterDataHandler(parser, onText);

  int result = CacheDatabase::LoadOk;
  GpxInputFilter filter;
  try {
    std::vector<char> chunk(kGpxChunkSize);
    for (bool done = false; !done;) {
      int64_t bytesRead = source.read(chunk.data(), chunk.size());
      if (bytesRead < 0) {
        error = source.error();
        result = CacheDatabase::LoadOpenFailed;
        break;
      }
      // A chunk that is not full is taken as the last, so a source must fill the buffer until its
      // end. When the size is an exact multiple of the chunk, a last read of 0 bytes closes the
      // document. The final XML_Parse is needed even without bytes: it reports elements still
      // open.
      done = static_cast<size_t>(bytesRead) < chunk.size();
      std::string_view bytes = filter.filter(chunk.data(), static_cast<size_t>(bytesRead), done);
      if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), done ? XML_TRUE : XML_FALSE) ==
          XML_STATUS_ERROR) {
        error = parserError(parser, read.outOfMemory ? "Out of memory while loading"
                                                     : XML_ErrorString(XML_GetErrorCode(parser)));
        result = CacheDatabase::LoadParseFailed;
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    error = parserError(parser, "Out of memory while loading");
    result = CacheDatabase::LoadParseFailed;
  }
  XML_ParserFree(parser);
  return result;
}
