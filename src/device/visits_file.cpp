/*
 * Turns the raw bytes of a visits log into records. readVisitsFile loads the whole file under a
 * size limit and hands it to parseVisits, which decodes it to UTF-16 once and runs Parser over the
 * result. Parser keeps a position and a line number that must move together; run tries one record
 * at a time and, when one fails, puts both back and skips a single line.
 */
#include "device/visits_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "persist/text_util.h"

namespace {

// Far beyond what a unit writes (a visit is under a kilobyte), small enough
// to read whole.
constexpr long kMaxFileBytes = 64L << 20;

std::u16string decodeUtf16Le(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // The low byte comes first: 0x41 0x00 gives U+0041. The bytes go through unsigned char because a
  // negative char would set the high bits of the result. The bound i + 1 leaves out a last byte
  // without a partner.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text +=
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  // A lone surrogate is no character: the replacement character stands in.
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // A valid pair is kept, and its second half is stepped over so that it is not judged alone
      // on the next turn.
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      text[i] = 0xFFFD;
    }
  }
  return text;
}

// Without a byte order mark, UTF-16LE shows as a zero byte after most ASCII
// characters; the first few characters are enough to tell.
bool looksLikeUtf16Le(std::string_view bytes) {
  const size_t checked = std::min<size_t>(bytes.size() & ~size_t{1}, 64);
  size_t zeros = 0;
  for (size_t i = 1; i < checked; i += 2) zeros += bytes[i] == '\0' ? 1 : 0;
  // At least half of the high bytes looked at must be zero: with 64 bytes there are 32 of them,
  // and 16 zeros are enough. Every record opens with a code and a time in ASCII, so this holds
  // even when the visit's text is in another script.
  return checked >= 2 && zeros * 2 >= checked / 2;
}

// The marks are tried before the guess and are cut off, as they would otherwise become part of the
// first record's code. odd is set for UTF-16 only, since any byte count is normal in UTF-8.
std::u16string decode(std::string_view bytes, bool& odd) {
  odd = false;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    odd = bytes.size() % 2 != 0;
    return decodeUtf16Le(bytes.substr(2));
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return fromUtf8(bytes.substr(3));
  if (looksLikeUtf16Le(bytes)) {
    odd = bytes.size() % 2 != 0;
    return decodeUtf16Le(bytes);
  }
  return fromUtf8(bytes);
}

bool isSpace(char16_t c) { return c == u' ' || c == u'\t'; }

// Takes exactly count digits, with no sign or blank allowed. On false, value may hold part of a
// number and must not be used.
bool digits(std::u16string_view text, size_t at, size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    value = value * 10 + (text[i] - u'0');
  }
  return true;
}

// month must be 1 to 12, as it indexes the table. 2000 is a leap year through the 400 rule, 1900
// is not.
int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// "YYYY-MM-DDTHH:MMZ" or "YYYY-MM-DDTHH:MM:SSZ".
bool parseTime(std::u16string_view text, DateRecord& time) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The two lengths are those of the forms without and with seconds. Checking them first is what
  // lets the fixed positions below be read without further bounds checks.
  if (text.size() != 17 && text.size() != 20) return false;
  if (!digits(text, 0, 4, year) || text[4] != u'-' || !digits(text, 5, 2, month) || text[7] != u'-' ||
      !digits(text, 8, 2, day) || (text[10] != u'T' && text[10] != u't') || !digits(text, 11, 2, hour) ||
      text[13] != u':' || !digits(text, 14, 2, minute)) {
    return false;
  }
  if (text.size() == 20 && (text[16] != u':' || !digits(text, 17, 2, second))) return false;
  if (text.back() != u'Z' && text.back() != u'z') return false;
  // The month is tested before the day because daysInMonth relies on it. 2024-02-30 fails here, as
  // February 2024 has 29 days.
  if (year < 1970 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
      second > 59) {
    return false;
  }
  // The third and the last member have no counterpart in the text and stay zero.
  time = DateRecord{static_cast<uint16_t>(year),
                    static_cast<uint16_t>(month),
                    0,
                    static_cast<uint16_t>(day),
                    static_cast<uint16_t>(hour),
                    static_cast<uint16_t>(minute),
                    static_cast<uint16_t>(second),
                    0};
  return true;
}

std::u16string_view trimmedView(std::u16string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

class Parser {
 public:
  explicit Parser(std::u16string_view text) : text_(text) {}

  // Each turn takes at least one character, either a blank line or a line with something on it, so
  // the loop ends. The visit is made anew each time, so a record that fails halfway leaves nothing
  // behind.
  void run(VisitsFile& out) {
    while (at_ < text_.size()) {
      const size_t start = at_;
      const int startLine = line_;
      GpsVisit visit;
      visit.line = startLine;
      if (blankLine()) continue;
      if (record(visit)) {
        out.visits.push_back(std::move(visit));
      } else {
        out.unreadableLines.push_back(startLine);
        // Go on after the line the record started on: a quote that never
        // closes must not take the rest of the file with it.
        at_ = start;
        // A quoted text may have passed several line ends before the record failed; without this,
        // the later line numbers would be too high.
        line_ = startLine;
        skipLine();
      }
    }
  }

 private:
  // Skips a line holding nothing but blanks; false (nothing taken) otherwise.
  bool blankLine() {
    // Looks ahead with its own index so that leading blanks stay in place for record when the line
    // turns out to hold something.
    size_t i = at_;
    while (i < text_.size() && isSpace(text_[i])) ++i;
    if (i < text_.size() && text_[i] != u'\r' && text_[i] != u'\n') return false;
    at_ = i;
    skipLineEnd();
    return true;
  }

  void skipLine() {
    while (at_ < text_.size() && text_[at_] != u'\r' && text_[at_] != u'\n') ++at_;
    skipLineEnd();
  }

  // Takes one line end (CR LF, LF or CR) if one is there.
  bool skipLineEnd() {
    if (at_ >= text_.size()) return false;
    if (text_[at_] == u'\r') {
      ++at_;
      if (at_ < text_.size() && text_[at_] == u'\n') ++at_;
    } else if (text_[at_] == u'\n') {
      ++at_;
    } else {
      return false;
    }
    ++line_;
    return true;
  }

  // A field up to the next comma on this line.
  bool field(std::u16string_view& value) {
    // The first three fields cannot run on to the next line: meeting a line end or the end of the
    // text before a comma fails the record.
    const size_t start = at_;
    while (at_ < text_.size() && text_[at_] != u',' && text_[at_] != u'\r' && text_[at_] != u'\n') ++at_;
    if (at_ >= text_.size() || text_[at_] != u',') return false;
    value = trimmedView(text_.substr(start, at_ - start));
    ++at_;
    return true;
  }

  bool record(GpsVisit& visit) {
    std::u16string_view code, time, type;
    if (!field(code) || !field(time) || !field(type)) return false;
    if (code.empty() || type.empty() || !parseTime(time, visit.utc)) return false;
    // The field is already trimmed, so this finds blanks inside the code. ImportedVisits::key
    // depends on it, as it separates its parts with tabs.
    for (const char16_t c : code) {
      if (isSpace(c) || c == u'"') return false;
    }
    visit.code.assign(code);
    visit.logType.assign(type);
    while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
    if (at_ < text_.size() && text_[at_] == u'"') return quotedText(visit.text);
    // A text without quotes runs to the end of the line.
    const size_t start = at_;
    while (at_ < text_.size() && text_[at_] != u'\r' && text_[at_] != u'\n') ++at_;
    visit.text.assign(trimmedView(text_.substr(start, at_ - start)));
    skipLineEnd();
    return true;
  }

  // Starts on the opening quote. A doubled quote gives one quote and reading goes on; a single one
  // closes the text. So \"a \"\"b\"\"\" gives a \"b\", and \"\" gives an empty text.
  bool quotedText(std::u16string& out) {
    ++at_;
    while (at_ < text_.size()) {
      const char16_t c = text_[at_];
      if (c == u'"') {
        if (at_ + 1 < text_.size() && text_[at_ + 1] == u'"') {
          out += u'"';
          at_ += 2;
          continue;
        }
        ++at_;
        // Only blanks may follow the closing quote on its line.
        while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
        if (at_ < text_.size() && text_[at_] != u'\r' && text_[at_] != u'\n') return false;
        skipLineEnd();
        return true;
      }
      if (c == u'\r' || c == u'\n') {
        // skipLineEnd also counts the line. Storing CR LF whatever the file uses gives the same
        // text, and so the same import key, for LF and CR LF files.
        skipLineEnd();
        out += u"\r\n";
        continue;
      }
      out += c;
      ++at_;
    }
    return false;
  }

  std::u16string_view text_;
  size_t at_ = 0;
  int line_ = 1;
};

}  // namespace

VisitsFile parseVisits(std::string_view bytes) {
  VisitsFile out;
  // The decoded text needs a name of its own, because Parser keeps only a view of it.
  const std::u16string text = decode(bytes, out.oddByteCount);
  Parser(text).run(out);
  return out;
}

bool readVisitsFile(const std::string& path, VisitsFile& out, int& errorCode) {
  errorCode = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    errorCode = errno;
    return false;
  }
  std::string bytes;
  char chunk[65536];
  size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
    bytes.append(chunk, count);
    // Checked after each chunk, so a huge file is given up at most one chunk beyond the limit.
    if (static_cast<long>(bytes.size()) > kMaxFileBytes) {
      errorCode = EFBIG;
      return false;
    }
  }
  // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart.
  if (std::ferror(file.get())) {
    errorCode = errno != 0 ? errno : EIO;
    return false;
  }
  // Assigned only after a complete read, so a failure leaves the caller's out as it was.
  out = parseVisits(bytes);
  return true;
}
