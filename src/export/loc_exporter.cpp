#include "export/loc_exporter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "cachedb/geocache.h"
#include "persist/text_util.h"

namespace {

// LOC file as desktop mapping tools read it: texts go out as UTF-8, so the
// declaration says so.
constexpr char kHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<loc version=\"1.0\" src=\"Kestrava\">";
constexpr char kTrailer[] = "</loc>";
constexpr char kWaypointStart[] = "<waypoint>\r\n";
constexpr char kWaypointEnd[] = "<type>Geocache</type>\r\n</waypoint>\r\n";

// Characters XML 1.0 does not allow at all (C0 controls other than tab, LF
// and CR); a parser stops at them, so they are left out.
bool forbiddenInXml(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}

// The id attribute is quoted with double quotes.
void appendAttributeText(std::string& out, const std::string& text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (!forbiddenInXml(c)) out += c;
    }
  }
}

// A "]]>" inside the text would end the section early: it is split so that
// "]]" closes one section and ">" opens the next.
void appendCdataText(std::string& out, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ']' && text.compare(i, 3, "]]>") == 0) {
      out += "]]]]><![CDATA[>";
      i += 2;
    } else if (!forbiddenInXml(c)) {
      out += c;
    }
  }
}

// "%4.20f": both give the exact decimal digits, to_chars without printf's
// arbitrary-precision arithmetic; only "nan" and "inf" are short enough for
// the width to pad.
void appendCoordinate(std::string& out, double value) {
  char digits[400];
  if (!std::isfinite(value)) {
    std::snprintf(digits, sizeof digits, "%4.20f", value);
    out += digits;
    return;
  }
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 20);
  out.append(digits, result.ptr);
}

}  // namespace

LocExporter::~LocExporter() = default;

std::FILE* LocExporter::Open(const std::string& path) {
  std::FILE* opened = WaypointExporter::Open(path);
  if (opened != nullptr) put(kHeader);
  return opened;
}

void LocExporter::Close() {
  if (file != nullptr) put(kTrailer);
  WaypointExporter::Close();
}

void LocExporter::appendWaypoint(const Geocache& cache, std::string& out) {
  out += kWaypointStart;
  out += "<name id=\"";
  appendAttributeText(out, toUtf8(cache.code));
  out += "\"><![CDATA[";
  std::string text = toUtf8(cache.name);
  text += " by ";
  text += toUtf8(cache.owner);
  appendCdataText(out, text);
  out += "]]></name>\r\n<coord lat=\"";
  appendCoordinate(out, cache.latitude);
  out += "\" lon=\"";
  appendCoordinate(out, cache.longitude);
  out += "\"/>\r\n";
  out += kWaypointEnd;
}

std::string LocExporter::waypoint(const Geocache& cache) {
  std::string out;
  appendWaypoint(cache, out);
  return out;
}

void LocExporter::Write(const Geocache& cache) {
  if (file == nullptr) return;
  buffer_.clear();
  appendWaypoint(cache, buffer_);
  put(buffer_);
}
