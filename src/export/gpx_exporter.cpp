#include "export/gpx_exporter.h"

#include "cachedb/additional_waypoint.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cachedb/cache_database.h"
#include "cachedb/geocache.h"
#include "fieldnotes/field_note.h"
#include "fieldnotes/field_notes_upload.h"
#include "persist/clock.h"
#include "persist/path.h"
#include "persist/text_util.h"

namespace {

// GPX 1.0 as receivers and phone apps read it; the cache extension's
// namespace is declared once on the root.
constexpr char kHeaderStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"1.0\" creator=\"Kestrava\""
    " xsi:schemaLocation=\"http://www.topografix.com/GPX/1/0 http://www.topografix.com/GPX/1/0/gpx.xsd"
    " http://www.groundspeak.com/cache/1/0/1 http://www.groundspeak.com/cache/1/0/1/cache.xsd\""
    " xmlns=\"http://www.topografix.com/GPX/1/0\" xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\">\n";
constexpr char kCachesTitle[] =
    "  <name>Kestrava Export</name>\n"
    "  <desc>Caches exported by Kestrava</desc>\n"
    "  <author>Kestrava</author>\n";
constexpr char kWaypointsTitle[] =
    "  <name>Kestrava Export Waypoints</name>\n"
    "  <desc>Additional waypoints of the caches exported by Kestrava</desc>\n"
    "  <author>Kestrava</author>\n";
constexpr char kTrailer[] = "</gpx>\n";
// The site's symbol of a cache; a found cache keeps the symbol it was read with.
constexpr char16_t kCacheSymbol[] = u"Geocache";

// XML 1.0 allows no C0 control but tab, LF and CR, and neither U+FFFE nor
// U+FFFF (EF BF BE, EF BF BF); a parser stops at them, so they are left out.
// Texts come from toUtf8, so every other byte sequence is valid UTF-8.
// What a reader normalises is written as a character reference, so it reads
// back as it was: a CR anywhere (a raw one becomes a line feed), and a tab
// or line feed in an attribute (raw ones become blanks).
void appendEscaped(std::string& out, std::string_view text, bool attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"':
        if (attribute) {
          out += "&quot;";
          continue;
        }
        break;
      case '\r': out += "&#13;"; continue;
      case '\t':
        out += attribute ? "&#9;" : "\t";
        continue;
      case '\n':
        out += attribute ? "&#10;" : "\n";
        continue;
      default: break;
    }
    if (byte < 0x20) continue;
    if (byte == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
      i += 2;
      continue;
    }
    out += c;
  }
}

void appendEscaped(std::string& out, std::u16string_view text, bool attribute = false) {
  appendEscaped(out, std::string_view(toUtf8(text)), attribute);
}

// Shortest decimal that reads back as the same double, never in exponent
// form (xsd:decimal has none); a value that is no number is written as 0.
void appendNumber(std::string& out, double value) {
  char digits[400];
  if (!std::isfinite(value)) value = 0;
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
  out.append(digits, result.ptr);
}

bool isDate(const DateRecord& date) {
  return date.year > 0 && date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31;
}

// A placed or log date without a time of day is written as that day
// without a time zone, so no reader moves it to the day before; the loader
// keeps a time of day only when the file gave it in UTC, so it goes back in
// UTC.
void appendDate(std::string& out, const DateRecord& date) {
  out += formatString("%04u-%02u-%02uT", static_cast<unsigned>(date.year), static_cast<unsigned>(date.month),
                      static_cast<unsigned>(date.day));
  if (date.hour == 0 && date.minute == 0 && date.second == 0 && date.milliseconds == 0) {
    out += "00:00:00";
    return;
  }
  out += formatString("%02u:%02u:%02u", static_cast<unsigned>(date.hour), static_cast<unsigned>(date.minute),
                      static_cast<unsigned>(date.second));
  if (date.milliseconds != 0) out += formatString(".%03u", static_cast<unsigned>(date.milliseconds));
  out += 'Z';
}

// XML white space around a text: a travel bug's name as the loader takes
// it holds the line break and indentation before its end tag.
std::u16string_view withoutXmlBlanks(std::u16string_view text) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

void appendUtcTime(std::string& out, const DateRecord& utc) {
  out += formatString("%04u-%02u-%02uT%02u:%02u:%02uZ", static_cast<unsigned>(utc.year),
                      static_cast<unsigned>(utc.month), static_cast<unsigned>(utc.day),
                      static_cast<unsigned>(utc.hour), static_cast<unsigned>(utc.minute),
                      static_cast<unsigned>(utc.second));
}

void appendElement(std::string& out, const char* indent, const char* name, std::u16string_view text) {
  out += indent;
  out += '<';
  out += name;
  out += '>';
  appendEscaped(out, text);
  out += "</";
  out += name;
  out += ">\n";
}

void appendElement(std::string& out, const char* indent, const char* name, std::string_view utf8) {
  out += indent;
  out += '<';
  out += name;
  out += '>';
  appendEscaped(out, utf8, false);
  out += "</";
  out += name;
  out += ">\n";
}

// `url` and `urlname` as the file gave them; a name without a link is not
// written (GPX pairs them).
void appendLink(std::string& out, const Geocache& cache) {
  if (cache.url.empty()) return;
  appendElement(out, "    ", "url", std::string_view(cache.url));
  if (!cache.urlName.empty()) appendElement(out, "    ", "urlname", std::string_view(cache.urlName));
}

const char* boolText(bool value) { return value ? "True" : "False"; }

}  // namespace

GpxExporter::~GpxExporter() = default;

std::FILE* GpxExporter::Open(const std::string& path) {
  std::FILE* opened = WaypointExporter::Open(path);
  if (opened == nullptr) return opened;
  std::string header = kHeaderStart;
  header += waypointFile ? kWaypointsTitle : kCachesTitle;
  const DateRecord utc = localToUtc(fixedTime ? headerTime : localNow());
  if (isDate(utc)) {
    header += "  <time>";
    appendUtcTime(header, utc);
    header += "</time>\n";
  }
  put(header);
  return opened;
}

void GpxExporter::Close() {
  if (file != nullptr) put(kTrailer);
  WaypointExporter::Close();
}

void GpxExporter::WriteAdditional(const AdditionalWaypoint& waypoint, const Geocache&) {
  if (file == nullptr) return;
  buffer_.clear();
  buffer_ += "  <wpt lat=\"";
  appendNumber(buffer_, waypoint.latitude);
  buffer_ += "\" lon=\"";
  appendNumber(buffer_, waypoint.longitude);
  buffer_ += "\">\n";
  appendElement(buffer_, "    ", "name", waypoint.code);
  if (!waypoint.comment.empty()) appendElement(buffer_, "    ", "cmt", fromUtf8(waypoint.comment));
  appendElement(buffer_, "    ", "desc", fromUtf8(waypoint.name));
  appendElement(buffer_, "    ", "sym", waypoint.typeName());
  appendElement(buffer_, "    ", "type", waypoint.type());
  buffer_ += "  </wpt>\n";
  put(buffer_);
}

void GpxExporter::Write(const Geocache& cache) {
  if (file == nullptr) return;
  buffer_.clear();
  appendWaypoint(cache, buffer_);
  put(buffer_);
}

std::string GpxExporter::waypoint(const Geocache& cache) {
  std::string out;
  appendWaypoint(cache, out);
  return out;
}

std::string GpxExporter::resolved(const std::u16string& text, bool stored) {
  if (textStore_ == nullptr || !CacheDatabase::isReference(text, stored)) return toUtf8(text);
  // Through UTF-16 and back: whatever the store holds comes out valid UTF-8.
  std::string bytes = toUtf8(textStore_->resolveText(text, stored));
  // A text the store cannot give back fails the export: no file with blanks.
  if (bytes.empty() && textStore_->textStoreError() != 0) {
    fail(u"GpxExporter::Write()", textStore_->textStoreError(),
         u"Cannot read the text store in " + fromUtf8(CPath::GetTempDir()) + u": " +
             fromUtf8(std::strerror(textStore_->textStoreError())));
  }
  return bytes;
}

void GpxExporter::appendNoteLog(const FieldNote& note, std::string& out) {
  out += "        <groundspeak:log id=\"0\">\n";
  const DateRecord utc = localToUtc(note.time);
  if (isDate(utc)) {
    out += "          <groundspeak:date>";
    appendUtcTime(out, utc);
    out += "</groundspeak:date>\n";
  }
  appendElement(out, "          ", "groundspeak:type", siteLogType(note.type));
  appendElement(out, "          ", "groundspeak:finder", finder);
  out += "          <groundspeak:text encoded=\"False\">";
  appendEscaped(out, note.text);
  out += "</groundspeak:text>\n";
  if (note.latitude != 0 || note.longitude != 0) {
    out += "          <groundspeak:log_wpt lat=\"";
    appendNumber(out, note.latitude);
    out += "\" lon=\"";
    appendNumber(out, note.longitude);
    out += "\"/>\n";
  }
  out += "        </groundspeak:log>\n";
}

// A row of the list that is no cache (an export's parking or stage point
// among its caches) goes out as the waypoint it is: its own symbol and
// type, its comment, no cache extension, so no reader takes it for a
// mystery cache.
void GpxExporter::appendWaypointRow(const Geocache& cache, std::string& out) {
  out += "  <wpt lat=\"";
  appendNumber(out, cache.latitude);
  out += "\" lon=\"";
  appendNumber(out, cache.longitude);
  out += "\">\n";
  if (isDate(cache.placedDate)) {
    out += "    <time>";
    appendDate(out, cache.placedDate);
    out += "</time>\n";
  }
  appendElement(out, "    ", "name", cache.code);
  if (!cache.comment.empty()) appendElement(out, "    ", "cmt", cache.comment.str());
  appendElement(out, "    ", "desc", cache.name);
  appendLink(out, cache);
  if (!cache.symbol.empty()) appendElement(out, "    ", "sym", cache.symbol);
  if (!cache.gpxType.empty()) {
    appendElement(out, "    ", "type", cache.gpxType.str());
  } else {
    appendElement(out, "    ", "type",
                  cache.symbol.empty() ? std::u16string(u"Waypoint") : u"Waypoint|" + cache.symbol);
  }
  out += "  </wpt>\n";
}

void GpxExporter::appendWaypoint(const Geocache& cache, std::string& out) {
  if (cache.isWaypointRow()) {
    appendWaypointRow(cache, out);
    return;
  }
  // A record read without a type or container gets the table's name for it
  // (an empty type is not in the table: index 4), so a receiver always has
  // one to show.
  const std::u16string& type = cache.type.empty() ? Geocache::typeText(4) : cache.type;
  const std::u16string& container = cache.container.empty() ? Geocache::containerText(0) : cache.container;

  out += "  <wpt lat=\"";
  appendNumber(out, cache.latitude);
  out += "\" lon=\"";
  appendNumber(out, cache.longitude);
  out += "\">\n";
  // Element order of GPX 1.0: time, name, desc, sym, type, then extensions.
  if (isDate(cache.placedDate)) {
    out += "    <time>";
    appendDate(out, cache.placedDate);
    out += "</time>\n";
  }
  appendElement(out, "    ", "name", cache.code);
  if (!cache.comment.empty()) appendElement(out, "    ", "cmt", cache.comment.str());
  char ratings[96];
  std::string difficulty, terrain;
  appendNumber(difficulty, cache.difficulty);
  appendNumber(terrain, cache.terrain);
  std::snprintf(ratings, sizeof ratings, " (%s/%s)", difficulty.c_str(), terrain.c_str());
  appendElement(out, "    ", "desc", cache.name + u" by " + cache.owner + u", " + type + fromUtf8(ratings));
  appendLink(out, cache);
  appendElement(out, "    ", "sym", cache.symbol.empty() ? std::u16string(kCacheSymbol) : cache.symbol);
  appendElement(out, "    ", "type", u"Geocache|" + type);

  out += "    <groundspeak:cache id=\"";
  out += std::to_string(cache.cacheId);
  out += "\" available=\"";
  out += boolText(cache.available);
  out += "\" archived=\"";
  out += boolText(cache.archived);
  out += "\">\n";
  appendElement(out, "      ", "groundspeak:name", cache.name);
  appendElement(out, "      ", "groundspeak:placed_by", cache.placedBy);
  if (cache.ownerId != 0) {
    out += "      <groundspeak:owner id=\"";
    out += std::to_string(cache.ownerId);
    out += "\">";
    appendEscaped(out, cache.owner);
    out += "</groundspeak:owner>\n";
  } else {
    appendElement(out, "      ", "groundspeak:owner", cache.owner);
  }
  appendElement(out, "      ", "groundspeak:type", type);
  appendElement(out, "      ", "groundspeak:container", container);
  // Between the container and the difficulty, where the extension's schema
  // puts them; a cache without attributes writes no empty list.
  if (!cache.attributes.empty()) {
    out += "      <groundspeak:attributes>\n";
    for (const CacheAttribute& attribute : cache.attributes) {
      out += "        <groundspeak:attribute id=\"";
      out += std::to_string(attribute.id);
      out += "\" inc=\"";
      out += attribute.positive ? '1' : '0';
      out += "\">";
      appendEscaped(out, attribute.name(), false);
      out += "</groundspeak:attribute>\n";
    }
    out += "      </groundspeak:attributes>\n";
  }
  out += "      <groundspeak:difficulty>";
  out += difficulty;
  out += "</groundspeak:difficulty>\n      <groundspeak:terrain>";
  out += terrain;
  out += "</groundspeak:terrain>\n";
  appendElement(out, "      ", "groundspeak:country", cache.country);
  appendElement(out, "      ", "groundspeak:state", cache.state);
  out += "      <groundspeak:short_description html=\"";
  out += boolText(cache.shortDescriptionIsHtml);
  out += "\">";
  appendEscaped(out, resolved(cache.shortDescription, cache.shortDescriptionStored), false);
  out += "</groundspeak:short_description>\n      <groundspeak:long_description html=\"";
  out += boolText(cache.longDescriptionIsHtml);
  out += "\">";
  appendEscaped(out, resolved(cache.longDescription, cache.longDescriptionStored), false);
  out += "</groundspeak:long_description>\n";
  appendElement(out, "      ", "groundspeak:encoded_hints", cache.encodedHints);

  const bool noteLog = withFieldNotes && cache.fieldNote != nullptr;
  if (noteLog || !cache.logs.empty()) {
    out += "      <groundspeak:logs>\n";
    if (noteLog) appendNoteLog(*cache.fieldNote, out);
    for (const CacheLog& log : cache.logs) {
      out += "        <groundspeak:log id=\"";
      out += std::to_string(log.logId);
      out += "\">\n";
      if (isDate(log.date)) {
        out += "          <groundspeak:date>";
        appendDate(out, log.date);
        out += "</groundspeak:date>\n";
      }
      appendElement(out, "          ", "groundspeak:type", log.type.str());
      appendElement(out, "          ", "groundspeak:finder", log.finder.str());
      out += "          <groundspeak:text encoded=\"";
      out += boolText(log.textEncoded);
      out += "\">";
      appendEscaped(out, resolved(log.text.str(), log.textStored), false);
      out += "</groundspeak:text>\n";
      if (log.latitude != 0 || log.longitude != 0) {
        out += "          <groundspeak:log_wpt lat=\"";
        appendNumber(out, log.latitude);
        out += "\" lon=\"";
        appendNumber(out, log.longitude);
        out += "\"/>\n";
      }
      out += "        </groundspeak:log>\n";
    }
    out += "      </groundspeak:logs>\n";
  }
  if (!cache.travelBugs.empty()) {
    out += "      <groundspeak:travelbugs>\n";
    for (const TravelBug& tb : cache.travelBugs) {
      out += "        <groundspeak:travelbug id=\"";
      out += std::to_string(tb.id);
      out += "\" ref=\"";
      appendEscaped(out, tb.reference, true);
      // The loader takes a travel bug's name from the text before its end
      // tag: nothing may stand between the name and that tag.
      out += "\"><groundspeak:name>";
      appendEscaped(out, withoutXmlBlanks(tb.name));
      out += "</groundspeak:name></groundspeak:travelbug>\n";
    }
    out += "      </groundspeak:travelbugs>\n";
  }
  out += "    </groundspeak:cache>\n  </wpt>\n";
}
