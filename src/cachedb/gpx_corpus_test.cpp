// Every GPX file under tests/data/gpx is read twice: by CacheDatabase::load,
// and by a second reader written here on libxml2 that applies the loader's
// table on its own (which `wpt` makes a cache, which element fills which
// field in which record, how texts, numbers, dates and booleans convert).
// The two must agree on every cache, log and travel bug, in both memory
// modes, so that an event lost, moved to another record or cut short by the
// loader shows up as a difference on a real file of another tool.
#include <gtest/gtest.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cachedb/cache_database.h"
#include "database_description.h"
#include "persist/text_util.h"
#include "test_support.h"

namespace {

// ---------------------------------------------------------------------------
// What a file holds, as the second reader sees it; texts stay UTF-8.

struct ExpectedLog {
  // The initial values stand for whatever the file leaves out or spells unreadably. They are
  // compared like values that were read, so they must equal the defaults of the loader's records.
  double latitude = 0;
  double longitude = 0;
  int32_t id = 0;
  DateRecord date;
  bool textEncoded = false;
  std::string type;
  std::string finder;
  std::string text;
};

struct ExpectedTravelBug {
  int32_t id = 0;
  std::string reference;
  std::string name;
};

struct ExpectedCache {
  double latitude = 0;
  double longitude = 0;
  DateRecord placedDate;
  std::string code;
  int32_t cacheId = 0;
  // Only an `available` attribute changes this, so a plain `wpt` without a groundspeak:cache
  // element stays available, while available="" makes it false.
  bool available = true;
  bool archived = false;
  bool shortDescriptionIsHtml = false;
  bool longDescriptionIsHtml = false;
  double difficulty = 0;
  double terrain = 0;
  std::string symbol;
  std::string type;
  std::string container;
  std::string name;
  std::string placedBy;
  std::string owner;
  std::string country;
  std::string state;
  std::string shortDescription;
  std::string longDescription;
  std::string encodedHints;
  std::vector<ExpectedLog> logs;
  std::vector<ExpectedTravelBug> travelBugs;
};

struct ExpectedFile {
  // When this is false, `error` holds the first message and the caches are just what was read up
  // to that point.
  bool parsed = false;
  std::string error;
  double gpxVersion = 0;
  std::string gpxCreator;
  DateRecord gpxTime;
  std::vector<ExpectedCache> caches;
};

// ---------------------------------------------------------------------------
// Conversions, from the rules of the loader's table.

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
// Compares ranges directly, so the negative char values that UTF-8 bytes can have need no cast, as
// std::isdigit would.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number at the start of the text (after white space): sign,
// digits, fraction, exponent. Nothing when the text does not start with one,
// or when it is too large for a double.
std::optional<double> leadingDecimal(std::string_view text) {
  // The scan alone decides where the number ends, and strtod gets just that slice. Forms strtod
  // would also take, such as "inf" or "0x10", therefore never reach it whole: "inf" has no digit
  // and "0x10" is read as 0.
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && isDigit(text[i]); ++i) ++digits;
  }
  // A lone sign or point is no number, while "5." and ".5" both are.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // j steps over the sign and k over the digits; i follows only when k got past j. For "2.5e"
    // they stay equal, so i remains on the "e" and the value is 2.5.
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    size_t k = j;
    while (k < text.size() && isDigit(text[k])) ++k;
    if (k > j) i = k;  // an exponent without digits is not part of the number
  }
  const std::string number(text.substr(start, i - start));
  double value = std::strtod(number.c_str(), nullptr);
  // An exponent such as 1e999 makes strtod return infinity, which counts as no number so that the
  // caller's field keeps its value.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// A decimal integer from `pos` (after white space), clamped to int32; `pos`
// moves past its digits.
std::optional<int32_t> leadingInteger(std::string_view text, size_t& pos) {
  // Works on a copy of `pos`, so a failed read leaves the caller's position where it was.
  size_t i = pos;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !isDigit(text[i])) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    // Capping at 2 to the 32nd on every digit keeps the product far from overflowing int64,
    // however many digits follow, and is still beyond int32 in both directions. 99999999999 is
    // held at 4294967296 and then clamped to 2147483647.
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{1} << 32);
  }
  pos = i;
  if (negative) value = -value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// "THH:MM:SS", an optional fraction and "Z" right after the day: the UTC
// time of day; anything else leaves the time fields 0.
void utcTimeOf(std::string_view rest, DateRecord& date) {
  // digit() checks the bounds and number() does not, so number() may be called only for positions
  // digit() has accepted.
  const auto digit = [&rest](size_t i) { return i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; };
  const auto number = [&rest](size_t i) { return (rest[i] - '0') * 10 + (rest[i + 1] - '0'); };
  // "T" is at 0, the colons at 3 and 6, and the digits between them up to 8. Ten characters are
  // the least because index 9 must hold either the point or the "Z".
  if (rest.size() < 10 || rest[0] != 'T' || rest[3] != ':' || rest[6] != ':') return;
  for (size_t i : {1, 2, 4, 5, 7, 8}) {
    if (!digit(i)) return;
  }
  const int hour = number(1), minute = number(4), second = number(7);
  // Second 60 is let through, as a leap second has it.
  if (hour > 23 || minute > 59 || second > 60) return;
  size_t end = 9;
  std::string fraction;
  // The loop stops with `end` on the last digit, and the step after it moves on to where "Z" must
  // be. A point without digits rejects the whole time.
  if (rest[end] == '.') {
    while (digit(end + 1)) fraction += rest[++end];
    if (fraction.empty()) return;
    ++end;
  }
  if (end >= rest.size() || rest[end] != 'Z') return;
  // Padded and then cut, not rounded: ".5" becomes 500 and ".1239" becomes 123.
  fraction = (fraction + "000").substr(0, 3);
  // The fields are written only after every check has passed, so a date gets the complete time of
  // day or none of it.
  date.hour = static_cast<uint16_t>(hour);
  date.minute = static_cast<uint16_t>(minute);
  date.second = static_cast<uint16_t>(second);
  date.milliseconds = static_cast<uint16_t>(std::stoi(fraction));
}

// Year, month and day as "%d-%d-%d" reads them; what the text does not
// reach stays 0, and so do the other fields but a UTC time of day.
DateRecord dateOf(std::string_view text) {
  // Each early return keeps what has been read so far. "garbage" gives all zeros, "2004-01" gives
  // year and month, and "2004-01-15T08:00:00" gives the day without a time because the "Z" is
  // absent.
  DateRecord date;
  size_t pos = 0;
  std::optional<int32_t> year = leadingInteger(text, pos);
  if (!year) return date;
  // The cast keeps the low 16 bits, so a year of 65537 is stored as 1.
  date.year = static_cast<uint16_t>(*year);
  if (pos >= text.size() || text[pos] != '-') return date;
  ++pos;
  std::optional<int32_t> month = leadingInteger(text, pos);
  if (!month) return date;
  date.month = static_cast<uint16_t>(*month);
  if (pos >= text.size() || text[pos] != '-') return date;
  ++pos;
  if (std::optional<int32_t> day = leadingInteger(text, pos)) {
    date.day = static_cast<uint16_t>(*day);
    utcTimeOf(text.substr(pos), date);
  }
  return date;
}

// Anything but "true" in some mix of cases is false, including an empty text, "1" and " true".
// Unlike a number, an unreadable boolean therefore overwrites the default.
bool boolOf(std::string_view text) {
  if (text.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "true"[i]) return false;
  }
  return true;
}

// Text that does not start with a number leaves the field as it was, so a later unreadable element
// does not erase an earlier value.
void setDouble(double& field, std::string_view text) {
  if (std::optional<double> value = leadingDecimal(text)) field = *value;
}

// A coordinate beyond `limit` degrees either way is no coordinate.
void setCoordinate(double& field, std::string_view text, double limit) {
  std::optional<double> value = leadingDecimal(text);
  // The limits themselves are valid: 90 is accepted as a latitude and 90.1 leaves the field
  // unchanged.
  if (value && *value >= -limit && *value <= limit) field = *value;
}

void setInteger(int32_t& field, std::string_view text) {
  size_t pos = 0;
  if (std::optional<int32_t> value = leadingInteger(text, pos)) field = *value;
}

// ---------------------------------------------------------------------------
// Bytes libxml2 would refuse but the loader reads: a reference to a
// character XML forbids, and in a UTF-8 document a byte sequence that is not
// UTF-8 (or is U+FFFE / U+FFFF). Both become U+FFFD, one per maximal invalid
// subpart, as the loader shows them.

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // Folds ASCII letters only. It serves both the encoding name in the XML declaration and the file
  // extension.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The character range of XML 1.0: tab, line feed and carriage return are the only controls, and
// surrogates, U+FFFE and U+FFFF are left out.
bool xmlCharacter(uint64_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Length of the well-formed UTF-8 sequence at `p`, or minus the length of its
// maximal invalid subpart.
int utf8Sequence(const unsigned char* p, size_t available) {
  const unsigned char lead = p[0];
  int length;
  // `low` and `high` bound the next byte. The second byte has tighter limits after four leads: E0
  // and F0 would otherwise allow overlong forms, ED surrogates, and F4 values above U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    // Continuation bytes without a lead, C0, C1 and F5 to FF cannot start a sequence, so each is
    // replaced by itself.
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    // The i bytes before the wrong one were a valid beginning and count as one invalid piece. E2
    // 82 followed by a space gives -2, and C3 followed by "(" gives -1, which leaves the "(" to be
    // read as text.
    if (static_cast<size_t>(i) >= available || p[i] < low || p[i] > high) return -i;
    low = 0x80;
    high = 0xBF;
  }
  // EF BF BE and EF BF BF are well-formed but encode U+FFFE and U+FFFF, so all three bytes are
  // reported as one piece to replace.
  if (lead == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return -3;
  return length;
}

std::string readableByParser(const std::string& bytes) {
  // Past the end this returns 0x100, which equals no byte value, so the look-ahead below needs no
  // bounds checks of its own.
  auto byte = [&bytes](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100u; };
  // Recognised by a byte order mark in either order, or by a zero byte on one side of the first
  // "<".
  if ((byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0 && byte(1) == '<') ||
      (byte(0) == '<' && byte(1) == 0)) {
    return bytes;  // UTF-16: no byte-wise repair
  }
  // UTF-8 holds unless the declaration names something else; a missing declaration, or one without
  // an encoding, leaves it true.
  bool utf8 = true;
  const size_t declarationEnd = bytes.find("?>");
  // find() gives npos for a missing "<?xml", and npos is not less than any position, so the
  // declaration is looked at only when its start really comes before its end.
  if (bytes.find("<?xml") < declarationEnd && declarationEnd != std::string::npos) {
    std::string_view declaration(bytes.data(), declarationEnd);
    size_t key = declaration.find("encoding");
    size_t quote = declaration.find_first_of("\"'", key == std::string_view::npos ? declaration.size() : key);
    if (key != std::string_view::npos && quote != std::string_view::npos) {
      size_t close = declaration.find(declaration[quote], quote + 1);
      if (close != std::string_view::npos) {
        utf8 = equalsIgnoringCase(declaration.substr(quote + 1, close - quote - 1), "UTF-8");
      }
    }
  }
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // Looks for a complete numeric reference. One that is allowed, lacks digits or lacks its ";"
    // is not changed: its "&" is copied and the following rounds copy the rest.
    if (c == '&' && byte(i + 1) == '#') {
      size_t j = i + 2;
      const bool hex = byte(j) == 'x';
      if (hex) ++j;
      const size_t digitsStart = j;
      uint64_t value = 0;
      for (; j < bytes.size(); ++j) {
        const char d = bytes[j];
        int digit = isDigit(d) ? d - '0' : -1;
        if (hex && d >= 'a' && d <= 'f') digit = d - 'a' + 10;
        if (hex && d >= 'A' && d <= 'F') digit = d - 'A' + 10;
        if (digit < 0) break;
        // Held at 0x110000, the first value past Unicode, so long digit strings cannot wrap round
        // into a valid character and are still refused by xmlCharacter().
        value = std::min<uint64_t>(value * (hex ? 16 : 10) + static_cast<uint64_t>(digit), 0x110000);
      }
      if (j > digitsStart && byte(j) == ';' && !xmlCharacter(value)) {
        // Written as a reference, which is plain ASCII, because this branch also runs for
        // documents in other encodings, where the UTF-8 bytes of U+FFFD would read as different
        // characters.
        out += "&#xFFFD;";
        i = j + 1;
        continue;
      }
      out += bytes[i++];
      continue;
    }
    // In a document that declares another encoding, bytes from 0x80 up are copied unchanged for
    // libxml2 to convert.
    if (c >= 0x80 && utf8) {
      int length = utf8Sequence(reinterpret_cast<const unsigned char*>(bytes.data()) + i, bytes.size() - i);
      if (length > 0) {
        out.append(bytes, i, static_cast<size_t>(length));
        i += static_cast<size_t>(length);
      } else {
        out += "\xEF\xBF\xBD";
        i += static_cast<size_t>(-length);
      }
      continue;
    }
    out += bytes[i++];
  }
  return out;
}

// ---------------------------------------------------------------------------
// The second reader: libxml2's stream reader applying the same table.

class SecondReader {
 public:
  // Results collect in the members and are not cleared at the start, so one SecondReader serves
  // one document; the callers make a temporary for each file.
  ExpectedFile read(const std::string& path) {
    const std::string bytes = readableByParser(readFileBytes(path));
    // NONET keeps libxml2 from fetching anything over the network, NOENT puts the text of entities
    // in their place, and HUGE lifts the parser's built-in size limits, which a long description
    // could otherwise hit.
    xmlTextReaderPtr reader = xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                                 XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_HUGE);
    if (reader == nullptr) {
      file_.error = "libxml2 could not start on " + path;
      return file_;
    }
    xmlTextReaderSetErrorHandler(reader, collectError, &file_.error);
    // xmlTextReaderRead returns 1 for each node, 0 at the end of the document and a negative
    // number on an error, so only a final 0 counts as parsed.
    int status;
    while ((status = xmlTextReaderRead(reader)) == 1) {
      switch (xmlTextReaderNodeType(reader)) {
        case XML_READER_TYPE_ELEMENT: {
          const std::string name = text(xmlTextReaderConstName(reader));
          // Name and emptiness must be taken before the loop below moves the reader on to the
          // attributes, since both calls answer for the node it stands on.
          const bool empty = xmlTextReaderIsEmptyElement(reader) == 1;
          std::vector<std::pair<std::string, std::string>> attributes;
          while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
            attributes.emplace_back(text(xmlTextReaderConstName(reader)), text(xmlTextReaderConstValue(reader)));
          }
          startElement(name, attributes);
          // libxml2 reports no end for `<x/>`, so it is supplied here. Without it opened_ would
          // grow out of step with the elements, and an empty element would not set its field to an
          // empty text.
          if (empty) endElement(name);
          break;
        }
        // White space counts as text like any other, and pieces are appended because one element's
        // text can arrive as several nodes, for instance around a CDATA section.
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
          charData_ += text(xmlTextReaderConstValue(reader));
          break;
        case XML_READER_TYPE_END_ELEMENT:
          endElement(text(xmlTextReaderConstName(reader)));
          break;
        default:
          break;
      }
    }
    xmlFreeTextReader(reader);
    file_.parsed = status == 0;
    // Gives a failed read a message even if the parser reported none through the handler.
    if (!file_.parsed && file_.error.empty()) file_.error = "libxml2 stopped reading " + path;
    return file_;
  }

 private:
  static std::string text(const xmlChar* value) {
    return value == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(value));
  }

  static void collectError(void* error, const char* message, xmlParserSeverities severity, xmlTextReaderLocatorPtr at) {
    if (severity != XML_PARSER_SEVERITY_ERROR) return;
    auto& out = *static_cast<std::string*>(error);
    // Keeps the first error only, since later ones are often just its consequences.
    if (out.empty()) out = "line " + std::to_string(xmlTextReaderLocatorLineNumber(at)) + ": " + message;
  }

  // Records: a `wpt` makes a cache wherever it stands; a log or travel bug
  // inside an open `wpt` makes its record in the innermost open cache. Every
  // field belongs to the innermost open record (the file when none is).
  enum class Kind { File, Cache, Log, TravelBug };
  // Positions are stored, not pointers, because the vectors they refer to move their elements when
  // they grow. `index` counts within the logs or the travel bugs of `cache`, depending on `kind`.
  struct Record {
    Kind kind;
    size_t cache;
    size_t index;
  };

  void startElement(const std::string& name, const std::vector<std::pair<std::string, std::string>>& attributes) {
    // Cleared at start tags and not at end tags, so an element with children keeps only what
    // follows its last inner start tag: `a<b>b</b>c` ends as "bc".
    charData_.clear();
    std::vector<ExpectedCache>& caches = file_.caches;
    bool opened = true;
    // Taken before a new record is pushed. While no `wpt` is open this is the file record's 0,
    // which need not be an existing cache, hence the openCaches_ tests before it is used below.
    const size_t around = records_.back().cache;
    if (name == "wpt") {
      caches.emplace_back();
      records_.push_back({Kind::Cache, caches.size() - 1, 0});
      ++openCaches_;
    } else if (name == "groundspeak:log" && openCaches_ > 0) {
      caches[around].logs.emplace_back();
      records_.push_back({Kind::Log, around, caches[around].logs.size() - 1});
    } else if (name == "groundspeak:travelbug" && openCaches_ > 0) {
      caches[around].travelBugs.emplace_back();
      records_.push_back({Kind::TravelBug, around, caches[around].travelBugs.size() - 1});
    } else {
      opened = false;
    }
    // Every element leaves a flag, whether it opened a record or not, so that endElement() can
    // tell which end tags close one.
    opened_.push_back(opened);
    // Applied after the push, so that `lat` of a `wpt` or `id` of a log lands in the record the
    // element has just opened and not in the one around it.
    for (const auto& [attribute, value] : attributes) applyAttribute(name, attribute, value);
  }

  // Element and open record must both fit. An `id` on groundspeak:owner or groundspeak:finder
  // therefore changes nothing, although the cache and the log have ids too.
  void applyAttribute(const std::string& element, const std::string& attribute, const std::string& value) {
    const Record& record = records_.back();
    if (record.kind == Kind::File && element == "gpx") {
      if (attribute == "version") setDouble(file_.gpxVersion, value);
      if (attribute == "creator") file_.gpxCreator = value;
    } else if (record.kind == Kind::Cache) {
      ExpectedCache& cache = file_.caches[record.cache];
      if (element == "wpt" && attribute == "lat") setCoordinate(cache.latitude, value, 90);
      if (element == "wpt" && attribute == "lon") setCoordinate(cache.longitude, value, 180);
      if (element == "groundspeak:cache" && attribute == "id") setInteger(cache.cacheId, value);
      if (element == "groundspeak:cache" && attribute == "available") cache.available = boolOf(value);
      if (element == "groundspeak:cache" && attribute == "archived") cache.archived = boolOf(value);
      if (element == "groundspeak:short_description" && attribute == "html") {
        cache.shortDescriptionIsHtml = boolOf(value);
      }
      if (element == "groundspeak:long_description" && attribute == "html") cache.longDescriptionIsHtml = boolOf(value);
    } else if (record.kind == Kind::Log) {
      ExpectedLog& log = file_.caches[record.cache].logs[record.index];
      if (element == "groundspeak:log" && attribute == "id") setInteger(log.id, value);
      if (element == "groundspeak:text" && attribute == "encoded") log.textEncoded = boolOf(value);
      if (element == "groundspeak:log_wpt" && attribute == "lat") setCoordinate(log.latitude, value, 90);
      if (element == "groundspeak:log_wpt" && attribute == "lon") setCoordinate(log.longitude, value, 180);
    } else if (element == "groundspeak:travelbug") {
      ExpectedTravelBug& travelBug = file_.caches[record.cache].travelBugs[record.index];
      if (attribute == "id") setInteger(travelBug.id, value);
      if (attribute == "ref") travelBug.reference = value;
    }
  }

  // The text is the character data since the last start tag.
  void endElement(const std::string& name) {
    const Record record = records_.back();
    // The file takes nothing but its time at an end tag, so the `name` inside `metadata` does not
    // become a cache code.
    if (record.kind == Kind::File) {
      if (name == "time") file_.gpxTime = dateOf(charData_);
    } else if (record.kind == Kind::Cache) {
      ExpectedCache& cache = file_.caches[record.cache];
      if (name == "time") cache.placedDate = dateOf(charData_);
      // The plain `name` is the code and groundspeak:name the title. While a log or travel bug is
      // open, neither reaches the cache, as its own record is then the innermost.
      if (name == "name") setText(cache.code);
      if (name == "sym") setText(cache.symbol);
      // Two elements share this field, and the one that ends last wins. A plain waypoint gets its
      // name from `desc`; in a cache that has both, the later groundspeak:name replaces it.
      if (name == "groundspeak:name" || name == "desc") setText(cache.name);
      if (name == "groundspeak:placed_by") setText(cache.placedBy);
      if (name == "groundspeak:owner") setText(cache.owner);
      if (name == "groundspeak:type") setText(cache.type);
      if (name == "groundspeak:container") setText(cache.container);
      if (name == "groundspeak:difficulty") setDouble(cache.difficulty, charData_);
      if (name == "groundspeak:terrain") setDouble(cache.terrain, charData_);
      if (name == "groundspeak:country") setText(cache.country);
      if (name == "groundspeak:state") setText(cache.state);
      if (name == "groundspeak:short_description") setText(cache.shortDescription);
      if (name == "groundspeak:long_description") setText(cache.longDescription);
      if (name == "groundspeak:encoded_hints") setText(cache.encodedHints);
    } else if (record.kind == Kind::Log) {
      ExpectedLog& log = file_.caches[record.cache].logs[record.index];
      if (name == "groundspeak:date") log.date = dateOf(charData_);
      if (name == "groundspeak:type") setText(log.type);
      if (name == "groundspeak:finder") setText(log.finder);
      if (name == "groundspeak:text") setText(log.text);
    } else if (name == "groundspeak:travelbug") {
      // The name is set when the travel bug itself ends, from the text since the last start tag
      // inside it. With `<groundspeak:name>Duck</groundspeak:name>` this includes the line break
      // and the indentation before the closing tag.
      setText(file_.caches[record.cache].travelBugs[record.index].name);
    }
    // The record is closed only after the fields above were set, so an element's own text still
    // goes into the record it opened.
    if (opened_.back()) {
      if (records_.back().kind == Kind::Cache) --openCaches_;
      records_.pop_back();
    }
    opened_.pop_back();
  }

  // Assigns and does not append, so a repeated element replaces the earlier text, and an empty one
  // clears it.
  void setText(std::string& field) const { field = charData_; }

  ExpectedFile file_;
  std::string charData_;
  // The file record lies at the bottom for good: only elements that pushed a record pop one, so
  // back() is valid throughout.
  std::vector<Record> records_{Record{Kind::File, 0, 0}};
  std::vector<bool> opened_;  // per open element: it opened a record
  // A count and not a flag, because a `wpt` inside another must leave the outer one open when it
  // ends.
  size_t openCaches_ = 0;
};

// ---------------------------------------------------------------------------
// Comparison.

std::string utf8(std::u16string_view text) {
  // Converts here and does not call the program's toUtf8, so a mistake there cannot hide a
  // difference.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair and steps over its second half. D83D DE00 gives 0x10000 + 0xF400 +
      // 0x200 = 0x1F600; a half without its partner becomes U+FFFD.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string shown(const std::string& text) {
  std::string out = "\"";
  // Line feeds are spelled out and the text is cut at 70 bytes, so each difference stays on one
  // line of the report.
  for (char c : text.substr(0, 70)) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out + (text.size() > 70 ? "\"... (" + std::to_string(text.size()) + " bytes)" : "\"");
}
std::string shown(double value) {
  char buffer[40];
  // 17 significant digits tell any two different doubles apart, so a reported pair never prints as
  // the same number.
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}
std::string shown(int32_t value) { return std::to_string(value); }
std::string shown(bool value) { return value ? "true" : "false"; }
std::string shown(const DateRecord& date) {
  // The time of day is only hinted at: dates that differ just in the hour print alike, and the
  // fields themselves have to be looked at.
  return std::to_string(date.year) + "-" + std::to_string(date.month) + "-" + std::to_string(date.day) +
         (date.dayOfWeek || date.hour || date.minute || date.second || date.milliseconds ? " (+time fields)" : "");
}
std::string shown(size_t value) { return std::to_string(value); }

// Preferred to the template for doubles; it lets two NaN values agree, which == would report as a
// difference.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
template <class T>
bool same(const T& a, const T& b) {
  return a == b;
}

// Differences between the loader's database and the second reader, one
// line each, named by record.
class Differences {
 public:
  // One T stands for both sides, so the two values must have exactly the same type, and that type
  // picks the overloads of same() and shown().
  template <class T>
  void check(const std::string& where, const char* field, const T& loaded, const T& read) {
    if (same(loaded, read)) return;
    ++count_;
    // Every difference is counted but only the first 25 are kept. With 30 of them the report shows
    // 25 lines and "... and 5 more".
    if (lines_.size() < 25) {
      lines_.push_back(where + " " + field + ": loader " + shown(loaded) + ", file " + shown(read));
    }
  }
  size_t count() const { return count_; }
  std::string report() const {
    std::string out;
    for (const std::string& line : lines_) out += "  " + line + "\n";
    if (count_ > lines_.size()) out += "  ... and " + std::to_string(count_ - lines_.size()) + " more\n";
    return out;
  }

 private:
  size_t count_ = 0;
  std::vector<std::string> lines_;
};

void compareLogs(Differences& d, const std::string& where, CacheDatabase& database, const Geocache& loaded,
                 const ExpectedCache& read) {
  d.check(where, "log count", loaded.logs.size(), read.logs.size());
  // Stops at the shorter list, as the count check has already noted a mismatch. If one log was
  // lost in the middle, all later ones are compared with a neighbour, so the first difference
  // listed is the one to look at.
  for (size_t i = 0; i < std::min(loaded.logs.size(), read.logs.size()); ++i) {
    const CacheLog& log = loaded.logs[i];
    const ExpectedLog& expected = read.logs[i];
    const std::string at = where + " log " + std::to_string(i);
    d.check(at, "type", utf8(log.type), expected.type);
    d.check(at, "date", log.date, expected.date);
    d.check(at, "finder", utf8(log.finder), expected.finder);
    // Both memory modes go through resolveText() with the record's flag, so the same comparison
    // holds whether the words are in the log or in the text store.
    d.check(at, "text", utf8(database.resolveText(log.text, log.textStored)), expected.text);
    d.check(at, "encoded", log.textEncoded, expected.textEncoded);
    d.check(at, "id", log.logId, expected.id);
    d.check(at, "latitude", log.latitude, expected.latitude);
    d.check(at, "longitude", log.longitude, expected.longitude);
  }
  d.check(where, "travel bug count", loaded.travelBugs.size(), read.travelBugs.size());
  for (size_t i = 0; i < std::min(loaded.travelBugs.size(), read.travelBugs.size()); ++i) {
    const std::string at = where + " travel bug " + std::to_string(i);
    d.check(at, "id", loaded.travelBugs[i].id, read.travelBugs[i].id);
    d.check(at, "reference", utf8(loaded.travelBugs[i].reference), read.travelBugs[i].reference);
    d.check(at, "name", utf8(loaded.travelBugs[i].name), read.travelBugs[i].name);
  }
}

void compareCache(Differences& d, const std::string& where, CacheDatabase& database, const Geocache& loaded,
                  const ExpectedCache& read) {
  d.check(where, "code", utf8(loaded.code), read.code);
  d.check(where, "name", utf8(loaded.name), read.name);
  d.check(where, "type", utf8(loaded.type), read.type);
  d.check(where, "container", utf8(loaded.container), read.container);
  d.check(where, "difficulty", loaded.difficulty, read.difficulty);
  d.check(where, "terrain", loaded.terrain, read.terrain);
  d.check(where, "owner", utf8(loaded.owner), read.owner);
  d.check(where, "placed by", utf8(loaded.placedBy), read.placedBy);
  d.check(where, "latitude", loaded.latitude, read.latitude);
  d.check(where, "longitude", loaded.longitude, read.longitude);
  d.check(where, "placed date", loaded.placedDate, read.placedDate);
  d.check(where, "hint", utf8(loaded.encodedHints), read.encodedHints);
  d.check(where, "country", utf8(loaded.country), read.country);
  d.check(where, "state", utf8(loaded.state), read.state);
  d.check(where, "available", loaded.available, read.available);
  d.check(where, "archived", loaded.archived, read.archived);
  d.check(where, "cache id", loaded.cacheId, read.cacheId);
  d.check(where, "symbol", utf8(loaded.symbol), read.symbol);
  // Like the log texts, descriptions can lie outside the record and are resolved before they are
  // compared.
  d.check(where, "short description",
          utf8(database.resolveText(loaded.shortDescription, loaded.shortDescriptionStored)), read.shortDescription);
  d.check(where, "long description", utf8(database.resolveText(loaded.longDescription, loaded.longDescriptionStored)),
          read.longDescription);
  d.check(where, "short description html", loaded.shortDescriptionIsHtml, read.shortDescriptionIsHtml);
  d.check(where, "long description html", loaded.longDescriptionIsHtml, read.longDescriptionIsHtml);
  compareLogs(d, where, database, loaded, read);
}

// Values stay in the order of their first appearance, and an empty one counts as a value. The
// caller compares joined lists, so the database must hold its countries and states in that same
// order.
std::vector<std::string> distinct(const std::vector<ExpectedCache>& caches, std::string ExpectedCache::*field) {
  std::vector<std::string> values;
  for (const ExpectedCache& cache : caches) {
    if (std::find(values.begin(), values.end(), cache.*field) == values.end()) values.push_back(cache.*field);
  }
  return values;
}

std::string joined(const std::vector<std::string>& values) {
  std::string out;
  for (const std::string& value : values) out += (out.empty() ? "" : "|") + value;
  return out;
}

std::string joined(const std::vector<std::u16string>& values) {
  std::vector<std::string> narrow;
  for (const std::u16string& value : values) narrow.push_back(utf8(value));
  return joined(narrow);
}

Differences compare(CacheDatabase& database, const ExpectedFile& read) {
  Differences d;
  d.check("file", "gpx version", database.gpxVersion, read.gpxVersion);
  d.check("file", "gpx creator", utf8(database.gpxCreator), read.gpxCreator);
  d.check("file", "gpx time", database.gpxTime, read.gpxTime);
  d.check("file", "cache count", database.caches.size(), read.caches.size());
  for (size_t i = 0; i < std::min(database.caches.size(), read.caches.size()); ++i) {
    // The code is taken from the second reader, so a difference still names the right cache in the
    // file when the loader got the code wrong.
    compareCache(d, "cache " + std::to_string(i) + " (" + read.caches[i].code + ")", database, *database.caches[i],
                 read.caches[i]);
  }
  d.check("file", "countries", joined(database.countries), joined(distinct(read.caches, &ExpectedCache::country)));
  d.check("file", "states", joined(database.states), joined(distinct(read.caches, &ExpectedCache::state)));
  return d;
}

// ---------------------------------------------------------------------------

// Every .gpx file under the fixture folder, relative to it, found when the
// tests start so that a file added there is compared without further code.
std::vector<std::string> corpusFiles() {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  // Errors are collected here and not thrown: this runs while the tests are being registered,
  // where an exception would end the whole program. A missing folder gives an empty list.
  std::error_code error;
  const fs::path root(KESTRAVA_FIXTURES_DIR);
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    std::string extension = it->path().extension().string();
    if (it->is_regular_file() && equalsIgnoringCase(extension, ".gpx")) {
      files.push_back(it->path().lexically_relative(root).generic_string());
    }
  }
  // Directory order is unspecified; sorting keeps the order of the tests the same on every
  // machine.
  std::sort(files.begin(), files.end());
  return files;
}

// GoogleTest accepts only letters, digits and underscores, so "a/b-1.gpx" becomes "a_b_1_gpx".
// Names must also be unique: two files that differ only in punctuation would clash.
std::string testNameOf(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    // The cast is needed because std::isalnum is undefined for negative values, which bytes
    // outside ASCII can have.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class GpxCorpusTest : public ::testing::TestWithParam<std::string> {};

TEST_P(GpxCorpusTest, LoaderBuildsWhatASecondReaderReadsInBothMemoryModes) {
  const std::string path = fixturePath(GetParam());
  // Read once for both modes, as the expected content does not depend on where the loader keeps
  // its texts.
  const ExpectedFile read = SecondReader().read(path);
  ASSERT_TRUE(read.parsed) << read.error;
  ASSERT_FALSE(read.caches.empty()) << "no wpt in " << path;

  for (bool storeLongTexts : {false, true}) {
    SCOPED_TRACE(storeLongTexts ? "texts in the text store" : "texts in memory");
    // Declared before the database, so the database is destroyed first, while the folder object
    // still exists.
    ProgramFolder program;
    std::filesystem::create_directories(program.path() + "/Docs");
    CacheDatabase database;
    ASSERT_EQ(CacheDatabase::activeDatabase(), &database);
    // The mode has to be chosen before load(), which decides there where each long text goes.
    database.setStoreLongTexts(storeLongTexts);
    ASSERT_EQ(database.load(path, true), CacheDatabase::LoadOk) << utf8(database.lastError());
    Differences differences = compare(database, read);
    EXPECT_EQ(differences.count(), 0u) << GetParam() << ": the loader differs from the file in "
                                       << differences.count() << " values:\n"
                                       << differences.report();
  }
}

// The parallel read against the one-thread read, cut even where the file is
// small (a file of several caches is cut): the same database, counts and
// statistics in both memory modes.
TEST_P(GpxCorpusTest, PartsReadWhatOneReaderReadsInBothMemoryModes) {
  const std::string path = fixturePath(GetParam());
  for (bool storeLongTexts : {false, true}) {
    SCOPED_TRACE(storeLongTexts ? "texts in the text store" : "texts in memory");
    ProgramFolder program;
    std::filesystem::create_directories(program.path() + "/Docs");
    std::string reference;
    size_t referenceCaches = 0;
    // The single part must come first: its result is the reference that two and three parts are
    // compared with.
    for (size_t parts : {size_t{1}, size_t{2}, size_t{3}}) {
      CacheDatabase database;
      database.setStoreLongTexts(storeLongTexts);
      database.setParallelLoad(0, parts);
      const int result = database.load(path, true);
      ASSERT_EQ(result, CacheDatabase::LoadOk) << toUtf8(database.lastError());
      if (parts == 1) {
        reference = describeDatabase(database, result);
        referenceCaches = database.count();
        continue;
      }
      // A file of one `wpt` has nothing to cut before.
      if (referenceCaches > 1) {
        EXPECT_GT(database.loadParts(), 1u) << "not cut";
      }
      EXPECT_EQ(describeDatabase(database, result), reference) << parts << " parts";

      // The same bytes as they arrive (an archive's entry), cut before
      // every `wpt` and read by `parts` readers.
      CacheDatabase streamed;
      streamed.setStoreLongTexts(storeLongTexts);
      streamed.setParallelLoad(0, parts);
      // GpxMemorySource keeps only a view, so this string has to outlive the whole read below.
      const std::string bytes = readFileBytes(path);
      // readDocumentInParts() does not open or close the load itself; it stands between
      // beginLoad() and endLoad(), which receives its result.
      streamed.beginLoad(true);
      const int streamedResult =
          streamed.readDocumentInParts([&] { return std::make_unique<GpxMemorySource>(bytes); }, path);
      streamed.endLoad(streamedResult);
      if (referenceCaches > 1) {
        // Here the number of parts follows the caches in the document and not the number of
        // readers, so even two readers get at least one part per cache.
        EXPECT_GE(streamed.loadParts(), referenceCaches) << "not cut before every wpt";
      }
      EXPECT_EQ(describeDatabase(streamed, streamedResult), reference) << parts << " readers of the arriving bytes";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RealFiles, GpxCorpusTest, ::testing::ValuesIn(corpusFiles()), testNameOf);

// With an empty list the suite above would have no file to compare; this test makes that a
// failure.
TEST(GpxCorpus, FixtureFolderHoldsRealFiles) { EXPECT_FALSE(corpusFiles().empty()) << KESTRAVA_FIXTURES_DIR; }

// The second reader is only worth comparing with when it follows the rules
// itself: one small document through the rules that real files rarely show.
TEST(GpxCorpus, SecondReaderFollowsTheElementMap) {
  TempDir temp;
  const std::string path = temp.file("rules.gpx");
  // The raw string is interrupted for the bytes C3 28, because escapes have no meaning inside it.
  writeFileBytes(path, R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="Caf&#233; &#x1; Tool">
  <metadata><name>ignored</name><time>2020-02-29T10:00:00Z</time></metadata>
  <wpt lat="" lon="8.5x">
    <time>garbage</time>
    <name>GC1</name>
    <desc>from desc</desc>
    <groundspeak:cache id="" available="" archived="TRUE" xmlns:groundspeak="http://www.groundspeak.com/cache/1/0/1">
      <groundspeak:name>from name</groundspeak:name>
      <groundspeak:owner id="">Alice</groundspeak:owner>
      <groundspeak:difficulty>abc</groundspeak:difficulty>
      <groundspeak:terrain> 2.5e</groundspeak:terrain>
      <groundspeak:encoded_hints></groundspeak:encoded_hints>
      <groundspeak:logs>
        <groundspeak:log id="99999999999">
          <groundspeak:date>2004-01-15T08:00:00</groundspeak:date>
          <groundspeak:finder id="">Bob)"
                                   "\xC3\x28"
                                   R"(</groundspeak:finder>
          <groundspeak:text encoded="">a<b>b</b>c</groundspeak:text>
        </groundspeak:log>
      </groundspeak:logs>
      <groundspeak:country>after the logs</groundspeak:country>
      <groundspeak:travelbugs>
        <groundspeak:travelbug id="7" ref="TB1"><groundspeak:name>Duck</groundspeak:name>
        </groundspeak:travelbug>
      </groundspeak:travelbugs>
    </groundspeak:cache>
  </wpt>
  <wpt lat="1" lon="2"><name>WP2</name><desc>Parking</desc></wpt>
</gpx>
)");
  const ExpectedFile read = SecondReader().read(path);
  ASSERT_TRUE(read.parsed) << read.error;
  EXPECT_EQ(read.gpxVersion, 1.1);
  // &#233; is an ordinary character and passes through; &#x1; is forbidden in XML and arrives as
  // U+FFFD.
  EXPECT_EQ(read.gpxCreator, "Caf\xC3\xA9 \xEF\xBF\xBD Tool");
  EXPECT_EQ(read.gpxTime, (DateRecord{2020, 2, 0, 29, 10, 0, 0, 0}));
  ASSERT_EQ(read.caches.size(), 2u);
  const ExpectedCache& first = read.caches[0];
  // lat="" holds no number and leaves the default, while "8.5x" is read up to the "x".
  EXPECT_EQ(first.latitude, 0.0);
  EXPECT_EQ(first.longitude, 8.5);
  EXPECT_EQ(first.placedDate, DateRecord{});
  EXPECT_EQ(first.code, "GC1");
  EXPECT_EQ(first.name, "from name");
  EXPECT_EQ(first.cacheId, 0);
  // The attribute is present but empty, which is not "true", so it overrides the default of true.
  EXPECT_FALSE(first.available);
  EXPECT_TRUE(first.archived);
  EXPECT_EQ(first.owner, "Alice");
  EXPECT_EQ(first.difficulty, 0.0);
  EXPECT_EQ(first.terrain, 2.5);
  EXPECT_EQ(first.encodedHints, "");
  // The element stands after the logs, so this holds only if the log's record was closed at its
  // end tag and the cache became the innermost one again.
  EXPECT_EQ(first.country, "after the logs");
  ASSERT_EQ(first.logs.size(), 1u);
  EXPECT_EQ(first.logs[0].id, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(first.logs[0].date, (DateRecord{2004, 1, 0, 15, 0, 0, 0, 0}));
  // C3 announces a second byte that "(" cannot be, so C3 alone is replaced and the "(" survives.
  EXPECT_EQ(first.logs[0].finder, "Bob\xEF\xBF\xBD(");
  EXPECT_EQ(first.logs[0].text, "bc");  // since the last start tag, <b>
  EXPECT_FALSE(first.logs[0].textEncoded);
  ASSERT_EQ(first.travelBugs.size(), 1u);
  EXPECT_EQ(first.travelBugs[0].id, 7);
  EXPECT_EQ(first.travelBugs[0].reference, "TB1");
  EXPECT_EQ(first.travelBugs[0].name, "Duck\n        ");
  const ExpectedCache& second = read.caches[1];
  EXPECT_EQ(second.code, "WP2");
  EXPECT_EQ(second.name, "Parking");
  // This `wpt` has no groundspeak:cache element, so the default stays.
  EXPECT_TRUE(second.available);
  EXPECT_EQ(second.latitude, 1.0);
}

}  // namespace
