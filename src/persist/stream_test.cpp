/*
 * Checks the settings stream from both sides: values put into a CStream must come out as exact
 * file bytes, and hand-built files must load, be refused or read as empty in the stated way. Most
 * tests work in a ProgramFolder, produce a file with save() or streamFile(), load it into a
 * separate CStream and take values in the order they were put. Damaged input and failed saves are
 * also judged by the log files under that folder. Building expected files here, apart from
 * CStream's own writer, keeps a change of format from passing just because writer and reader
 * changed together.
 */
#include "persist/stream.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <limits>

#include "faulty_file_calls.h"
#include "persist/text_util.h"
#include "test_support.h"

using namespace std::string_literals;

namespace {

// Holds only for a 32-digit digest and an empty descriptor: 4 bytes of magic, 4 of digest length,
// 64 of digest text, 4 of descriptor length and 4 of body length make 80.
constexpr size_t kBodyOffset = 80;

// Puts the lowest byte first by shifting, so the result does not depend on the byte order of the
// machine running the tests: 0x0000FFFE gives FE FF 00 00.
std::string le32(uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) {
    bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
  return bytes;
}

// Writes two bytes per UTF-16 unit, low byte first. A character outside the basic plane is already
// two units and so takes four bytes.
std::string utf16Bytes(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// A file in the stream format around the given body, with a matching digest
// unless one is given.
std::string streamFile(std::u16string_view body, std::string digest = {}, uint32_t magic = 0x0000FFFE) {
  const std::string bodyBytes = utf16Bytes(body);
  // The digest covers the body's bytes, not its units, and leaves out the header. An empty
  // argument means "compute it", so a file with an empty digest can't be requested here.
  if (digest.empty()) {
    digest = md5Hex(bodyBytes.data(), bodyBytes.size());
  }
  // The lengths in the header count UTF-16 units while the data takes two bytes for each: the body
  // "3=1003=abc" is announced as 10 and fills 20 bytes. The zero is the length of an absent
  // descriptor.
  return le32(magic) + le32(static_cast<uint32_t>(digest.size())) + utf16Bytes(fromUtf8(digest)) + le32(0) +
         le32(static_cast<uint32_t>(body.size())) + bodyBytes;
}

// Puts the values through the callback, saves them and returns the raw bytes of the file. The
// check on Save does not stop the test, so after a failure the caller still goes on to compare
// whatever was read.
std::string save(const std::string& path, const std::function<void(CStream&)>& write) {
  CStream stream;
  stream.SetWriting(true);
  write(stream);
  EXPECT_TRUE(stream.Save(path));
  return readFileBytes(path);
}

// The log line the fixed clock and the program folder give, with the code.
std::string logLine(const std::string& source, const std::string& code, const std::string& message) {
  return "\"2004-03-07, 14:05:09\",\"Kestrava\",\"" + source + "\",\"" + code + "\",\"" + message + "\"\n";
}

// The code of a line is whatever errno held; everything else is exact.
void expectLoggedOnce(const std::string& log, const std::string& source, const std::string& message) {
  // With an empty code and message the line holds the run "," "," right after the source. Keeping
  // three characters of that run ends the prefix just behind the quote that opens the code field.
  const std::string before = logLine(source, "", "").substr(0, logLine(source, "", "").find("\",\"\",\"") + 3);
  const std::string after = "\",\"" + message + "\"\n";
  ASSERT_GE(log.size(), before.size() + after.size()) << log;
  EXPECT_EQ(log.substr(0, before.size()), before) << log;
  EXPECT_EQ(log.substr(log.size() - after.size()), after) << log;
  // What lies between prefix and suffix must be digits only. That also catches a second log line,
  // since its quotes and text would land in this middle part.
  const std::string code = log.substr(before.size(), log.size() - before.size() - after.size());
  EXPECT_FALSE(code.empty());
  EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << log;
}

// Every variable starts with a value other than the empty one, so a Get that leaves its argument
// untouched fails as surely as one that returns stale data.
void expectEverythingReadsEmpty(CStream& stream) {
  std::u16string text = u"kept?";
  int32_t number = 7;
  uint32_t count = 7;
  bool flag = true;
  double value = 1.5;
  uint16_t small = 7;
  DateRecord date{1, 2, 3, 4, 5, 6, 7, 8};
  stream.Get(text);
  stream.Get(number);
  stream.Get(count);
  stream.Get(flag);
  stream.Get(value);
  stream.Get(small);
  stream.Get(date);
  EXPECT_EQ(text, u"");
  EXPECT_EQ(number, 0);
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(flag);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(small, 0);
  EXPECT_EQ(date, DateRecord{});
}

TEST(Stream, IntAndStringGiveTheDocumentedFile) {
  const ProgramFolder program;
  const std::string bytes = save(program.file("/Kestrava.dat"), [](CStream& stream) {
    stream.Put(int32_t{100});
    stream.Put(u"abc");
  });
  // The s suffix keeps the zero bytes, at which a plain literal would end. The digest is spelled
  // out rather than computed, so this test also pins md5 itself: 80 header bytes and 20 body bytes
  // make the 100 checked below.
  const std::string expected = "\xFE\xFF\x00\x00"s + "\x20\x00\x00\x00"s +
                               utf16Bytes(u"1dce1e8baf875ec3722d0255d486b57f") + "\x00\x00\x00\x00"s +
                               "\x0A\x00\x00\x00"s + utf16Bytes(u"3=1003=abc");
  EXPECT_EQ(bytes.size(), 100u);
  EXPECT_EQ(bytes, expected);
  EXPECT_FALSE(std::filesystem::exists(program.file("/Kestrava.dat.tmp")));
}

TEST(Stream, EachValueTypeHasItsRecordText) {
  struct Case {
    const char* name;
    std::function<void(CStream&)> put;
    std::u16string body;
  };
  // The number before "=" counts the units of the text after it, sign and decimal point included:
  // -122.4 becomes "-122.40000", which is 10 units. A date has no record of its own; its eight
  // fields follow one another as separate integers.
  const Case cases[] = {
      {"negative int", [](CStream& s) { s.Put(int32_t{-5}); }, u"2=-5"},
      {"true", [](CStream& s) { s.Put(true); }, u"1=1"},
      {"false", [](CStream& s) { s.Put(false); }, u"1=0"},
      {"half", [](CStream& s) { s.Put(0.5); }, u"7=0.50000"},
      {"degrees keep five decimals", [](CStream& s) { s.Put(51.123456789); }, u"8=51.12346"},
      {"negative degrees", [](CStream& s) { s.Put(-122.4); }, u"10=-122.40000"},
      {"long minimum", [](CStream& s) { s.PutLong(std::numeric_limits<int32_t>::min()); }, u"11=-2147483648"},
      {"unsigned above the int range", [](CStream& s) { s.Put(uint32_t{3000000000u}); }, u"10=3000000000"},
      {"16-bit", [](CStream& s) { s.Put(uint16_t{65535}); }, u"5=65535"},
      {"empty string", [](CStream& s) { s.Put(u""); }, u"0="},
      {"string with = and digits", [](CStream& s) { s.Put(u"12=a="); }, u"5=12=a="},
      {"date as eight records", [](CStream& s) { s.Put(DateRecord{2004, 3, 0, 7, 14, 5, 9, 250}); },
       u"4=20041=31=01=72=141=51=93=250"},
  };
  for (const Case& c : cases) {
    const ProgramFolder program;
    const std::string bytes = save(program.file("/Kestrava.dat"), c.put);
    ASSERT_GE(bytes.size(), kBodyOffset) << c.name;
    EXPECT_EQ(bytes.substr(kBodyOffset), utf16Bytes(c.body)) << c.name;
    // The four bytes just before the body hold its length in units, not bytes.
    EXPECT_EQ(bytes.substr(kBodyOffset - 4, 4), le32(static_cast<uint32_t>(c.body.size()))) << c.name;
  }
}

TEST(Stream, EveryValueReadsBackAsWritten) {
  const ProgramFolder program;
  // These strings look like record syntax, are empty, or hold a line break, a surrogate pair or a
  // zero unit. They survive only if the reader trusts the length prefix and never searches the
  // value for "=" or a terminator.
  const std::u16string strings[] = {
      u"=",        u"3=abc",    u"",         u"12345",   u"line\r\nbreak", u"K\u00e4se \U0001F600",
      u"a\0b"s,    u" spaced ", u"",         u"0=",
  };
  const DateRecord date{2024, 12, 2, 31, 23, 59, 58, 999};
  save(program.file("/Kestrava.dat"), [&](CStream& stream) {
    for (const auto& text : strings) {
      stream.Put(text);
    }
    stream.Put(std::numeric_limits<int32_t>::min());
    stream.Put(std::numeric_limits<int32_t>::max());
    stream.PutLong(-123456);
    // The largest unsigned value that reads back unchanged; greater ones are clamped on reading.
    stream.Put(uint32_t{2147483647u});
    stream.Put(true);
    stream.Put(false);
    // Has exactly five decimals, so writing it loses nothing and the comparison after loading can
    // expect the same number.
    stream.Put(-33.87654);
    stream.Put(1e6);
    stream.Put(uint16_t{40000});
    stream.Put(date);
    stream.Put(u"");
  });

  CStream stream;
  ASSERT_EQ(stream.Load(program.file("/Kestrava.dat")), CStream::LoadResult::Loaded);
  EXPECT_FALSE(stream.IsWriting());
  for (const auto& expected : strings) {
    std::u16string text = u"x";
    stream.Get(text);
    EXPECT_EQ(text, expected);
  }
  int32_t low = 0, high = 0, longValue = 0;
  uint32_t count = 0;
  bool yes = false, no = true;
  double latitude = 0, big = 0;
  uint16_t small = 0;
  DateRecord readDate;
  std::u16string last = u"x";
  stream.Get(low);
  stream.Get(high);
  stream.GetLong(longValue);
  stream.Get(count);
  stream.Get(yes);
  stream.Get(no);
  stream.Get(latitude);
  stream.Get(big);
  stream.Get(small);
  stream.Get(readDate);
  stream.Get(last);
  EXPECT_EQ(low, std::numeric_limits<int32_t>::min());
  EXPECT_EQ(high, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(longValue, -123456);
  EXPECT_EQ(count, 2147483647u);
  EXPECT_TRUE(yes);
  EXPECT_FALSE(no);
  EXPECT_DOUBLE_EQ(latitude, -33.87654);
  EXPECT_DOUBLE_EQ(big, 1e6);
  EXPECT_EQ(small, 40000);
  EXPECT_EQ(readDate, date);
  EXPECT_EQ(last, u"");
  // All records are used up by now, so further reads of any type must give empty values rather
  // than repeat the last one.
  expectEverythingReadsEmpty(stream);
}

TEST(Stream, DegreesReadBackRoundedToFiveDecimals) {
  const ProgramFolder program;
  save(program.file("/Kestrava.dat"), [](CStream& stream) { stream.Put(51.123456789); });
  CStream stream;
  stream.Load(program.file("/Kestrava.dat"));
  double value = 0;
  stream.Get(value);
  EXPECT_DOUBLE_EQ(value, 51.12346);
}

// The loss happens on reading: the file does hold "3000000000", but Get stops at the largest
// signed 32-bit value.
TEST(Stream, UnsignedAboveTheIntRangeReadsBackSaturated) {
  const ProgramFolder program;
  save(program.file("/Kestrava.dat"), [](CStream& stream) { stream.Put(uint32_t{3000000000u}); });
  CStream stream;
  stream.Load(program.file("/Kestrava.dat"));
  uint32_t value = 0;
  stream.Get(value);
  EXPECT_EQ(value, 2147483647u);
}

TEST(Stream, ReadersFollowTheDecimalRules) {
  struct Case {
    std::u16string value;
    int32_t asInt;
    double asDouble;
    uint16_t asSmall;
  };
  // Integers skip leading blanks, stop at the first character that doesn't fit and clamp to the
  // 32-bit range. The 16-bit reader then keeps the low 16 bits of that integer: 70000 - 65536 =
  // 4464, the clamped maximum gives 65535, and -1 gives 65535 too. Only the double reader
  // understands the exponent, so "-1.5e2" is -150 there but -1 as an integer.
  const Case cases[] = {
      {u" 42x", 42, 42.0, 42},
      {u"+7", 7, 7.0, 7},
      {u"-", 0, 0.0, 0},
      {u"abc", 0, 0.0, 0},
      {u"99999999999", 2147483647, 99999999999.0, 65535},
      {u"-99999999999", -2147483647 - 1, -99999999999.0, 0},
      {u"\t-1.5e2", -1, -150.0, 65535},
      {u"70000", 70000, 70000.0, 4464},
  };
  for (const Case& c : cases) {
    const ProgramFolder program;
    // Each Get consumes one record, so the same record is repeated three times, once per type read
    // below.
    std::u16string record = fromUtf8(std::to_string(c.value.size())) + u"=" + c.value;
    writeFileBytes(program.file("/Kestrava.dat"), streamFile(record + record + record));
    CStream stream;
    ASSERT_EQ(stream.Load(program.file("/Kestrava.dat")), CStream::LoadResult::Loaded);
    int32_t number = 1;
    double value = 1;
    uint16_t small = 1;
    stream.Get(number);
    stream.Get(value);
    stream.Get(small);
    EXPECT_EQ(number, c.asInt) << toUtf8(c.value);
    EXPECT_DOUBLE_EQ(value, c.asDouble) << toUtf8(c.value);
    EXPECT_EQ(small, c.asSmall) << toUtf8(c.value);
  }
}

TEST(Stream, MalformedRecordsEndTheData) {
  struct Case {
    const char* name;
    std::u16string body;
    std::u16string first;
  };
  // The digest matches these bodies, so Load accepts them and the fault shows only when the second
  // record is reached. In "1=a9=bc" the prefix asks for 9 units where 2 remain.
  const Case cases[] = {
      {"length past the end", u"1=a9=bc", u"a"},
      {"no separator", u"1=a12", u"a"},
      {"negative length", u"1=a-1=bc", u"a"},
      {"length prefix is text", u"1=axy", u"a"},
  };
  for (const Case& c : cases) {
    const ProgramFolder program;
    writeFileBytes(program.file("/Kestrava.dat"), streamFile(c.body));
    CStream stream;
    ASSERT_EQ(stream.Load(program.file("/Kestrava.dat")), CStream::LoadResult::Loaded) << c.name;
    std::u16string text;
    stream.Get(text);
    EXPECT_EQ(text, c.first) << c.name;
    // One bad record ends the data for good: the reader must not pick up again at later text that
    // happens to look like a record.
    expectEverythingReadsEmpty(stream);
    EXPECT_TRUE(stream.AtEnd()) << c.name;
  }
}

TEST(Stream, NothingLoadedReadsEmpty) {
  CStream stream;
  EXPECT_TRUE(stream.AtEnd());
  expectEverythingReadsEmpty(stream);
}

TEST(Stream, AtEndTurnsTrueAfterTheLastValueEvenAnEmptyOne) {
  const ProgramFolder program;
  save(program.file("/Kestrava.dat"), [](CStream& stream) {
    stream.Put(int32_t{1});
    stream.Put(u"");
  });
  CStream stream;
  ASSERT_EQ(stream.Load(program.file("/Kestrava.dat")), CStream::LoadResult::Loaded);
  int32_t number = 0;
  std::u16string text;
  // The body is "1=10=". After the number, "0=" is still unread, so AtEnd must stay false although
  // the value left is empty; a list reader would otherwise drop a trailing empty string.
  EXPECT_FALSE(stream.AtEnd());
  stream.Get(number);
  EXPECT_FALSE(stream.AtEnd());
  stream.Get(text);
  EXPECT_TRUE(stream.AtEnd());
}

TEST(Stream, DamagedFilesAreRefusedAndLogged) {
  const std::u16string body = u"3=1003=abc";
  const std::string good = streamFile(body);
  std::string changedByte = good;
  // Two bytes past the body's start is the low byte of its second unit, so the first "=" turns
  // into "4".
  changedByte[kBodyOffset + 2] = '4';
  std::string changedDigit = good;
  // Byte 8 follows the magic and the digest length, so it is the low byte of the first digest
  // digit. The choice between two digits makes sure that the byte really changes.
  changedDigit[8] = changedDigit[8] == '0' ? '1' : '0';
  std::string upper;
  // The 20 is the body's size in bytes, 10 units of two. The digest has letters in it, so the
  // upper-case text differs and shows that the comparison respects case.
  for (char c : md5Hex(utf16Bytes(body).data(), 20)) {
    upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The last two cases claim far more data than the file has. They must end as an ordinary
  // mismatch with the same message, not as a huge allocation or a read past the end.
  const Case cases[] = {
      {"one body byte changed", changedByte},
      {"one digest digit changed", changedDigit},
      {"digest in upper case", streamFile(body, upper)},
      {"body cut short", good.substr(0, good.size() - 2)},
      {"header cut short", good.substr(0, 40)},
      {"body length beyond the file", good.substr(0, kBodyOffset - 4) + le32(0x7FFFFFFF) + utf16Bytes(body)},
      {"digest length beyond the file", le32(0xFFFE) + le32(0xFFFFFFF0) + good.substr(8)},
  };
  for (const Case& c : cases) {
    // A new folder for each case, because expectLoggedOnce needs a log holding this case's line
    // alone.
    const ProgramFolder program;
    const std::string path = program.file("/Kestrava.dat");
    writeFileBytes(path, c.bytes);
    CStream stream;
    EXPECT_EQ(stream.Load(path), CStream::LoadResult::Corrupt) << c.name;
    expectEverythingReadsEmpty(stream);
    expectLoggedOnce(readFileBytes(program.file("/Logs/Kestrava.log")), "CStream::Load()",
                     "Md5 mismatch! The file: " + path + " is corrupt!");
  }
}

TEST(Stream, EmptyBodyLoadsWithoutDigestCheckOrMessage) {
  const ProgramFolder program;
  // The digest text could never match, so the Empty result shows that a zero body length is
  // decided before any comparison. The absent Logs folder shows that nothing was reported.
  writeFileBytes(program.file("/Kestrava.dat"), streamFile(u"", "not a digest at all"));
  CStream stream;
  EXPECT_EQ(stream.Load(program.file("/Kestrava.dat")), CStream::LoadResult::Empty);
  expectEverythingReadsEmpty(stream);
  EXPECT_FALSE(std::filesystem::exists(program.file("/Logs")));
}

TEST(Stream, UnexpectedMagicStillLoads) {
  const ProgramFolder program;
  writeFileBytes(program.file("/Kestrava.dat"), streamFile(u"3=1003=abc", {}, 0x12345678));
  CStream stream;
  ASSERT_EQ(stream.Load(program.file("/Kestrava.dat")), CStream::LoadResult::Loaded);
  int32_t version = 0;
  std::u16string text;
  stream.Get(version);
  stream.Get(text);
  EXPECT_EQ(version, 100);
  EXPECT_EQ(text, u"abc");
}

TEST(Stream, DescriptorIsKeptAfterLoad) {
  const ProgramFolder program;
  const std::string bodyBytes = utf16Bytes(u"1=7");
  const std::string digest = md5Hex(bodyBytes.data(), bodyBytes.size());
  // Assembled by hand because streamFile always writes a descriptor length of zero. Here the 4
  // announces the units of "note", and the body length follows the descriptor text.
  writeFileBytes(program.file("/Kestrava.dat"), le32(0xFFFE) + le32(32) + utf16Bytes(fromUtf8(digest)) + le32(4) +
                                                    utf16Bytes(u"note") + le32(3) + bodyBytes);
  CStream stream;
  ASSERT_EQ(stream.Load(program.file("/Kestrava.dat")), CStream::LoadResult::Loaded);
  EXPECT_EQ(stream.descriptor(), u"note");
  int32_t value = 0;
  stream.Get(value);
  EXPECT_EQ(value, 7);
}

TEST(Stream, MissingFileIsLoggedAsUnresolvedOnly) {
  const ProgramFolder program;
  const std::string path = program.file("/Config/Kestrava.dat");
  CStream stream;
  EXPECT_EQ(stream.Load(path), CStream::LoadResult::OpenFailed);
  expectEverythingReadsEmpty(stream);
  // Error 2 is ENOENT. A missing file goes only to the log of unresolved errors, whereas a failed
  // save is written to both logs.
  EXPECT_EQ(readFileBytes(program.file("/Logs/FtsUnresolvedErrors.log")),
            logLine("CStream::Load()", "2", "Failed to open file: " + path + " Failed to resolve error: 2"));
  EXPECT_FALSE(std::filesystem::exists(program.file("/Logs/Kestrava.log")));
}

TEST(Stream, FailedSaveKeepsTheOldFileAndLogs) {
  const ProgramFolder program;
  const std::string path = program.file("/Kestrava.dat");
  const std::string old = save(path, [](CStream& stream) { stream.Put(u"old"); });
  // No temporary file can be made in the folder.
  FaultyFileCalls calls(FaultyFileCalls::Fault::ReadOnlyFolder);

  CStream stream;
  stream.SetWriting(true);
  stream.Put(u"new");
  EXPECT_FALSE(stream.Save(path, calls));
  EXPECT_EQ(readFileBytes(path), old);
  // 13 is EACCES, the error of a folder that can't be written.
  const std::string line = logLine("CStream::Save()", "13", "Failed to create file: " + path + " Failed to resolve error: 13");
  EXPECT_EQ(readFileBytes(program.file("/Logs/FtsUnresolvedErrors.log")), line);
  EXPECT_EQ(readFileBytes(program.file("/Logs/Kestrava.log")), line);

  // The records stay in memory, so a later save still writes them.
  calls.repair();
  EXPECT_TRUE(stream.Save(path, calls));
  CStream reader;
  // Loaded also proves that the digest in the header still fits the records after the failed
  // attempt.
  ASSERT_EQ(reader.Load(path), CStream::LoadResult::Loaded);
  std::u16string text;
  reader.Get(text);
  EXPECT_EQ(text, u"new");
}

TEST(Stream, ShortWriteKeepsTheOldFileAndLogs) {
  const ProgramFolder program;
  const std::string path = program.file("/Kestrava.dat");
  const std::string old = save(path, [](CStream& stream) { stream.Put(u"old"); });
  CStream stream;
  stream.SetWriting(true);
  // 20000 units take 40000 bytes, well above the limit set below, so the write fails partway
  // through.
  stream.Put(std::u16string(20000, u'x'));
  bool saved = true;
  {
    // Like a full disk: the file cannot grow past 8 KiB; log lines still fit.
    const FileSizeLimit limit(8192);
    saved = stream.Save(path);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(readFileBytes(path), old);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  // 27 is EFBIG, which a write past the process's file size limit gives.
  const std::string line = logLine("CStream::Save()", "27", "Failed to create file: " + path + " Failed to resolve error: 27");
  EXPECT_EQ(readFileBytes(program.file("/Logs/Kestrava.log")), line);
}

// The first Save finishes the running digest, which can't be finished again. The second must reuse
// the kept text, or the two headers would differ.
TEST(Stream, SavingTwiceWritesTheSameFile) {
  const ProgramFolder program;
  CStream stream;
  stream.SetWriting(true);
  stream.Put(int32_t{101});
  stream.Put(u"GC1234");
  ASSERT_TRUE(stream.Save(program.file("/first.dat")));
  ASSERT_TRUE(stream.Save(program.file("/second.dat")));
  EXPECT_EQ(readFileBytes(program.file("/first.dat")), readFileBytes(program.file("/second.dat")));
}

TEST(Stream, ValuesPutBeforeSetWritingStayCoveredByTheDigest) {
  const ProgramFolder program;
  CStream stream;
  // SetWriting restarts the digest but keeps records already put. The file must therefore carry a
  // digest over both records, or it would be refused on loading.
  stream.Put(int32_t{100});
  stream.SetWriting(true);
  stream.Put(u"abc");
  ASSERT_TRUE(stream.Save(program.file("/Kestrava.dat")));
  EXPECT_EQ(readFileBytes(program.file("/Kestrava.dat")), streamFile(u"3=1003=abc"));
}

TEST(Stream, VersionReadPastTheEndIsBelowEveryFormatVersion) {
  const ProgramFolder program;
  save(program.file("/Kestrava.dat"), [](CStream& stream) { stream.Put(int32_t{100}); });
  CStream stream;
  stream.Load(program.file("/Kestrava.dat"));
  int32_t first = 0;
  // Starts at 55 so that the 0 can only come from Get. Code that compares a stored version against
  // a minimum then treats missing data as older than any positive version.
  int32_t second = 55;
  stream.Get(first);
  stream.Get(second);
  EXPECT_EQ(first, 100);
  EXPECT_EQ(second, 0);
}

}  // namespace
