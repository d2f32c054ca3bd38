/*
 * Turns a handheld's XML description into its model name and GPX folder. Expat calls a Reader for
 * each tag and piece of text; the Reader keeps the stack of open elements, gathers text, and on
 * each end tag files the text by where the element sits. File entries are collected per DataType
 * and judged only when it closes, so the order of its children does not matter. finish has to run
 * after the parse, before the result is taken.
 */
#include "device/garmin_device_xml.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

namespace {

// 1,048,576 bytes. It bounds both the read buffer and the length handed to expat, so the cast to
// int there cannot overflow.
constexpr size_t kMaxFileBytes = 1 << 20;

// Element names without their namespace: expat joins the namespace URI and
// the local name with this separator.
constexpr char kNamespaceSeparator = '\x01';

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter for bytes above 127: tolower is undefined for negative values.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
  if (part.size() > text.size()) return false;
  for (size_t i = 0; i + part.size() <= text.size(); ++i) {
    if (equalsIgnoringCase(text.substr(i, part.size()), part)) return true;
  }
  return false;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A folder inside the volume: relative, no "..", backslashes as slashes,
// no empty or "." parts.
std::string volumeFolder(std::string path) {
  // Done before the checks, so a leading backslash is refused like a leading slash. The colon
  // check turns away drive letters such as "C:".
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || path.front() == '/' || path.find(':') != std::string::npos) return {};
  std::string clean;
  size_t start = 0;
  // "Garmin\NewFiles\" arrives here as "Garmin/NewFiles/" and gives the parts "Garmin", "NewFiles"
  // and an empty one, which is dropped: "Garmin/NewFiles". The bound includes the size itself,
  // where that last empty part starts.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    // Refused wherever it stands, even in "a/../b", which would stay inside the volume.
    if (part == "..") return {};
    if (!part.empty() && part != ".") {
      if (!clean.empty()) clean += '/';
      clean += part;
    }
    start = end + 1;
  }
  return clean;
}

// One <File> of a <DataType>: what it holds, where and in which direction.
struct FileEntry {
  std::string identifier;
  std::string extension;
  std::string path;
  std::string baseName;
  std::string direction;
};

// Between callbacks path_ holds the names of the open elements, outermost first, and text_ the
// text since the last tag.
class Reader {
 public:
  void start(const char* name) {
    path_.push_back(localName(name));
    text_.clear();
    if (at({"MassStorageMode", "DataType"})) {
      // A new DataType starts clean, so a name or file of the previous one cannot be mixed into
      // it.
      dataTypeName_.clear();
      files_.clear();
    } else if (at({"MassStorageMode", "DataType", "File"})) {
      files_.emplace_back();
    }
  }

  void end() {
    // The element being closed is still on path_ until the end of this method, so at() sees it as
    // the last name.
    const std::string value = trimmed(text_);
    text_.clear();
    if (at({"Device", "Model", "Description"})) {
      info.model = value;
    } else if (at({"Device", "DisplayName"})) {
      displayName_ = value;
    } else if (at({"DataType", "Name"})) {
      dataTypeName_ = value;
    } else if (!files_.empty() && at({"File", "Specification", "Identifier"})) {
      // The files_ check in these branches guards back(), which is undefined on an empty vector; a
      // File outside a DataType would otherwise get here.
      files_.back().identifier = value;
    } else if (!files_.empty() && at({"File", "Location", "Path"})) {
      files_.back().path = value;
    } else if (!files_.empty() && at({"File", "Location", "FileExtension"})) {
      files_.back().extension = value;
    } else if (!files_.empty() && at({"File", "Location", "BaseName"})) {
      files_.back().baseName = value;
    } else if (!files_.empty() && at({"File", "TransferDirection"})) {
      files_.back().direction = value;
    } else if (at({"MassStorageMode", "DataType"})) {
      takeGpxFolder();
    }
    if (!path_.empty()) path_.pop_back();
  }

  void characters(const char* text, int length) {
    // Expat may deliver one text in several pieces, hence the append. The size is tested before
    // adding, so the text can pass 4096 by one piece; later pieces are dropped.
    if (text_.size() < 4096) text_.append(text, static_cast<size_t>(length));
  }

  void finish() {
    // Waits for the end because DisplayName may come before or after the model.
    if (info.model.empty()) info.model = displayName_;
  }

  GarminDeviceInfo info;

 private:
  static std::string localName(const char* name) {
    const std::string_view full(name);
    // A name such as "URI\x01Device" becomes "Device", and one without a namespace stays whole.
    // XML 1.0 does not allow this character in a document, so it cannot be part of a name.
    const size_t separator = full.rfind(kNamespaceSeparator);
    return std::string(separator == std::string_view::npos ? full : full.substr(separator + 1));
  }

  // Whether the open elements end with these names.
  bool at(std::initializer_list<const char*> tail) const {
    // Needed before the subtraction below, which would otherwise point before the start of the
    // vector.
    if (path_.size() < tail.size()) return false;
    auto open = path_.end() - static_cast<std::ptrdiff_t>(tail.size());
    for (const char* name : tail) {
      if (*open++ != name) return false;
    }
    return true;
  }

  // The folder of the first GPX entry the unit takes in; a file with a base
  // name (the unit's own Current.gpx) is where it writes, not a folder it reads.
  void takeGpxFolder() {
    if (!info.gpxFolder.empty() || !equalsIgnoringCase(dataTypeName_, "GPSData")) return;
    for (const FileEntry& file : files_) {
      const bool gpx = containsIgnoringCase(file.identifier, "GPX") || equalsIgnoringCase(file.extension, "GPX");
      // Matches "InputOutput" and "InputToUnit" but not "OutputFromUnit"; an entry without a
      // direction is skipped.
      const bool input = containsIgnoringCase(file.direction, "Input");
      if (!gpx || !input || !file.baseName.empty()) continue;
      info.gpxFolder = volumeFolder(file.path);
      // A path that volumeFolder refused leaves the field empty, and the search goes on with the
      // next entry.
      if (!info.gpxFolder.empty()) return;
    }
  }

  std::vector<std::string> path_;
  std::string text_;
  std::string displayName_;
  std::string dataTypeName_;
  std::vector<FileEntry> files_;
};

}  // namespace

GarminDeviceInfo parseGarminDeviceXml(std::string_view bytes) {
  Reader reader;
  XML_Parser parser = XML_ParserCreateNS(nullptr, kNamespaceSeparator);
  if (parser == nullptr) return {};
  // Expat hands this pointer back to each handler; the lambdas capture nothing, as they must
  // convert to C function pointers.
  XML_SetUserData(parser, &reader);
  XML_SetElementHandler(
      parser, [](void* data, const XML_Char* name, const XML_Char**) { static_cast<Reader*>(data)->start(name); },
      [](void* data, const XML_Char*) { static_cast<Reader*>(data)->end(); });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
    static_cast<Reader*>(data)->characters(text, length);
  });
  // The last argument marks this as the whole document. The return value is not needed: after an
  // error the reader keeps what came before it.
  XML_Parse(parser, bytes.data(), static_cast<int>(std::min(bytes.size(), kMaxFileBytes)), 1);
  XML_ParserFree(parser);
  reader.finish();
  return reader.info;
}

GarminDeviceInfo readGarminDeviceXml(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string bytes(kMaxFileBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file shorter than the buffer sets the stream's fail bit, so the byte count decides and not
  // the stream state.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return parseGarminDeviceXml(bytes);
}
