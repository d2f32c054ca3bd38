#include "export/magellan_exporter.h"

#include <cmath>
#include <cstdio>

#include "cachedb/geocache.h"
#include "export/ascii_letters.h"
#include "persist/text_util.h"

namespace {

// Magellan NMEA waypoint sentence, read by Meridian class receivers.
constexpr char kSentenceStart[] = "$PMGNWPL,";
constexpr char kAltitudeAndUnit[] = "0000000,M,";
constexpr char kIconLetter[] = "a";
constexpr size_t kNameBytes = 8;
constexpr size_t kCommentCharacters = 30;
// The receiver takes these in a comment; commas, '*' and '$' would end fields.
constexpr char kCommentCharacterSet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz0123456789-.'/";

bool commentAllows(unsigned char c) {
  static const auto table = [] {
    struct Table {
      bool allowed[256] = {};
    } t;
    for (const char* p = kCommentCharacterSet; *p != '\0'; ++p) t.allowed[static_cast<unsigned char>(*p)] = true;
    return t;
  }();
  return table.allowed[c];
}

// The degrees-and-minutes number ddmm.mmm, minutes rounded to the three
// decimals written; minutes that round to 60 carry into the degrees, so
// 47° 59.9996' is 4800.000 (a receiver refuses 60 minutes).
double degreesMinutes(double value) {
  const double magnitude = std::fabs(value);
  double degrees = std::trunc(magnitude);
  double minutes = std::round((magnitude - degrees) * 60000) / 1000;
  if (minutes >= 60) {
    degrees += 1;
    minutes = 0;
  }
  return degrees * 100 + minutes;
}

// Difficulty and terrain as tenths, truncated; out-of-range values stay
// printable instead of overflowing the cast.
int tenths(double rating) {
  if (!(rating > -1e6 && rating < 1e6)) return 0;
  return static_cast<int>(rating * 10);
}

// The first bytes of a UTF-8 text, at most `limit`, never ending inside a character.
std::string_view utf8Prefix(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string MagellanExporter::sentence(const Geocache& cache) {
  std::string line;
  std::string comment;
  appendSentence(cache, line, comment);
  return line;
}

void MagellanExporter::appendSentence(const Geocache& cache, std::string& line, std::string& comment) {
  const size_t start = line.size();
  char number[64];
  line += kSentenceStart;
  std::snprintf(number, sizeof number, "%4.3f", degreesMinutes(cache.latitude));
  line += number;
  line += cache.latitude < 0 ? ",S," : ",N,";
  std::snprintf(number, sizeof number, "%09.3f", degreesMinutes(cache.longitude));
  line += number;
  line += cache.longitude < 0 ? ",W," : ",E,";
  line += kAltitudeAndUnit;
  line += utf8Prefix(toUtf8(cache.code), kNameBytes);
  line += ',';

  std::snprintf(number, sizeof number, "%d/%d ", tenths(cache.difficulty), tenths(cache.terrain));
  comment = number;
  // Accented letters keep their base letter instead of vanishing with the
  // other characters the receiver cannot show.
  comment += toUtf8(asciiLetters(cache.name));
  size_t kept = 0;
  for (const char c : comment) {
    if (kept == kCommentCharacters) break;
    if (commentAllows(static_cast<unsigned char>(c))) {
      line += c;
      ++kept;
    }
  }
  line += ',';
  line += kIconLetter;

  unsigned char checksum = 0;
  for (size_t i = start + 1; i < line.size(); ++i) checksum ^= static_cast<unsigned char>(line[i]);
  std::snprintf(number, sizeof number, "*%02X\r\n", checksum);
  line += number;
}

void MagellanExporter::Write(const Geocache& cache) {
  if (file == nullptr) return;
  line_.clear();
  appendSentence(cache, line_, comment_);
  put(line_);
}
