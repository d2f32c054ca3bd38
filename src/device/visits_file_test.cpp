/*
 * Feeds parseVisits byte strings built in memory and checks the visits, line numbers and odd-byte
 * flag that come back; the last test goes through a real file to cover readVisitsFile. kVisits is
 * one text that utf16le and toUtf8 turn into the different encodings, and expectTheThreeVisits
 * states the one result they must all give.
 */
#include "device/visits_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "persist/text_util.h"
#include "test_support.h"

namespace {

// Works on code units, so a character outside the basic plane goes out as its two surrogates, each
// low byte first.
std::string utf16le(const std::u16string& text, bool byteOrderMark) {
  std::string bytes = byteOrderMark ? "\xFF\xFE" : "";
  for (const char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// Three visits as units log them: CR LF line ends, a text over two lines
// with doubled quotes, a time without seconds, an empty text, and a
// character outside the basic plane.
const std::u16string kVisits =
    u"GC1A2B,2024-06-01T09:15:30Z,Found it,\"Quick find \"\"under\"\" the bridge,\r\nTFTC \U0001F600\"\r\n"
    u"GC9ZZZ,2024-06-01T11:02Z,Didn't find it,\"\"\r\n"
    u"OC12AB,2024-06-02T18:45:00Z,Write note,\"Caf\u00e9, closed\"\r\n";

void expectTheThreeVisits(const VisitsFile& file, const char* what) {
  // The size must be asserted, not just expected, because the lines below index the vector.
  ASSERT_EQ(file.visits.size(), 3u) << what;
  EXPECT_TRUE(file.unreadableLines.empty()) << what;
  const GpsVisit& first = file.visits[0];
  EXPECT_EQ(first.code, u"GC1A2B") << what;
  EXPECT_EQ(first.utc, (DateRecord{2024, 6, 0, 1, 9, 15, 30, 0})) << what;
  EXPECT_EQ(first.logType, u"Found it") << what;
  EXPECT_EQ(first.text, u"Quick find \"under\" the bridge,\r\nTFTC \U0001F600") << what;
  EXPECT_EQ(first.line, 1) << what;
  EXPECT_EQ(file.visits[1].utc, (DateRecord{2024, 6, 0, 1, 11, 2, 0, 0})) << what;
  EXPECT_EQ(file.visits[1].logType, u"Didn't find it") << what;
  EXPECT_EQ(file.visits[1].text, u"") << what;
  EXPECT_EQ(file.visits[1].line, 3) << what;
  EXPECT_EQ(file.visits[2].code, u"OC12AB") << what;
  EXPECT_EQ(file.visits[2].text, u"Caf\u00e9, closed") << what;
  EXPECT_EQ(file.visits[2].line, 4) << what;
}

TEST(VisitsFileTest, ReadsEveryEncodingUnitsWrite) {
  std::u16string lfOnly;
  for (const char16_t c : kVisits) {
    // This also takes the CR out of the quoted text. The expected text still has CR LF, as the
    // parser writes every line break that way.
    if (c != u'\r') lfOnly += c;
  }
  // The last case cuts off the final two code units, CR and LF, so the closing quote is the very
  // last character.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-16LE with byte order mark", utf16le(kVisits, true)},
      {"UTF-16LE without byte order mark", utf16le(kVisits, false)},
      {"UTF-8", toUtf8(kVisits)},
      {"UTF-8 with byte order mark", "\xEF\xBB\xBF" + toUtf8(kVisits)},
      {"LF line ends", utf16le(lfOnly, true)},
      {"no line end at the end", utf16le(kVisits.substr(0, kVisits.size() - 2), true)},
  };
  for (const auto& c : cases) {
    const VisitsFile file = parseVisits(c.bytes);
    expectTheThreeVisits(file, c.what);
    EXPECT_FALSE(file.oddByteCount) << c.what;
  }
}

TEST(VisitsFileTest, AnOddByteCountDropsOnlyTheLastByte) {
  // The added byte is half a code unit: it must set the flag without harming the last visit.
  const VisitsFile file = parseVisits(utf16le(kVisits, true) + "\x41");
  expectTheThreeVisits(file, "odd");
  EXPECT_TRUE(file.oddByteCount);
}

TEST(VisitsFileTest, UnreadableRecordsAreNamedByLineAndTheRestIsRead) {
  const std::u16string text =
      u"GC1,2024-06-01T09:15Z,Found it,\"one\"\r\n"
      u"\r\n"                                                         // 2: blank, skipped
      u"GC2,2024-13-01T09:15Z,Found it,\"bad month\"\r\n"             // 3
      u"GC3,2024-02-30T09:15Z,Found it,\"no such day\"\r\n"           // 4
      u"GC4,2024-06-01 09:15,Found it,\"no T, no Z\"\r\n"             // 5
      u"just some words\r\n"                                          // 6
      u",2024-06-01T09:15Z,Found it,\"no code\"\r\n"                  // 7
      u"GC5,2024-06-01T09:15Z,Found it,\"text\" after the quote\r\n"  // 8
      u"GC6,2024-06-01T09:15Z,Unattempted,unquoted text\r\n"          // 9: read, an unknown type
      u"GC7,2024-06-01T09:15Z,Found it,\"the quote never closes\r\n"  // 10
      u"GC8,2024-02-29T23:59:59Z,Found it,\"leap day\"\r\n";          // 11
  const VisitsFile file = parseVisits(utf16le(text, true));
  EXPECT_EQ(file.unreadableLines, (std::vector<int>{3, 4, 5, 6, 7, 8, 10}));
  ASSERT_EQ(file.visits.size(), 3u);
  EXPECT_EQ(file.visits[0].code, u"GC1");
  EXPECT_EQ(file.visits[1].logType, u"Unattempted");
  EXPECT_EQ(file.visits[1].text, u"unquoted text");
  EXPECT_EQ(file.visits[1].line, 9);
  EXPECT_EQ(file.visits[2].code, u"GC8");
  EXPECT_EQ(file.visits[2].line, 11);
}

TEST(VisitsFileTest, BrokenBytesBecomeReplacementCharacters) {
  // A high surrogate followed by a plain letter: only the surrogate is replaced, and the z after
  // it stays.
  const VisitsFile utf16 = parseVisits(utf16le(u"GC1,2024-06-01T09:15Z,Found it,\"a\xD800z\"\r\n", true));
  ASSERT_EQ(utf16.visits.size(), 1u);
  EXPECT_EQ(utf16.visits[0].text, u"a\uFFFDz");
  // 0xC3 opens a two-byte UTF-8 character that z cannot complete, so again one replacement
  // character is expected and the z is kept.
  const VisitsFile utf8 = parseVisits("GC1,2024-06-01T09:15Z,Found it,\"a\xC3z\"\n");
  ASSERT_EQ(utf8.visits.size(), 1u);
  EXPECT_EQ(utf8.visits[0].text, u"a\uFFFDz");
  EXPECT_TRUE(parseVisits("").visits.empty());
  // A file of nothing but a byte order mark is empty, not one unreadable line.
  EXPECT_TRUE(parseVisits("\xFF\xFE").unreadableLines.empty());
}

TEST(VisitsFileTest, ReadsATenMegabyteFile) {
  TempDir temp;
  std::u16string text;
  const std::u16string longText(900, u'x');
  int count = 0;
  // Counts two bytes per code unit. The result stays well under the reader's limit of 64 MiB, yet
  // takes many chunks to read.
  while (text.size() * 2 < 10'000'000) {
    // In the three quotes at the end, the first two are an inner quote and the third closes the
    // text.
    text += u"GC" + fromUtf8(std::to_string(100000 + count)) + u",2024-06-01T09:15:00Z,Found it,\"" + longText +
            u"\r\n\"\"line two\"\"\"\r\n";
    ++count;
  }
  writeFileBytes(temp.file("geocache_visits.txt"), utf16le(text, true));
  VisitsFile file;
  // Starts at a value no success leaves, so the check for 0 proves that the call sets it.
  int errorCode = -1;
  ASSERT_TRUE(readVisitsFile(temp.file("geocache_visits.txt"), file, errorCode));
  EXPECT_EQ(errorCode, 0);
  ASSERT_EQ(file.visits.size(), static_cast<size_t>(count));
  EXPECT_TRUE(file.unreadableLines.empty());
  EXPECT_EQ(file.visits.back().text, longText + u"\r\n\"line two\"");
  EXPECT_EQ(file.visits.back().line, 2 * count - 1);

  EXPECT_FALSE(readVisitsFile(temp.file("missing.txt"), file, errorCode));
  EXPECT_EQ(errorCode, ENOENT);
}

}  // namespace
