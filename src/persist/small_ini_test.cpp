/*
 * Checks the reading and saving of small ini files inside a temporary program folder. The cases
 * cover which lines count as entries, when a save touches the disk, and how a failed save is
 * reported.
 */
#include "persist/small_ini.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

TEST(SmallIni, EntriesKeepTheirSectionAndSkipWhatIsNoEntry) {
  const ProgramFolder program;
  const std::string path = program.file("/Config/Some.ini");
  fs::create_directories(program.file("/Config"));
  // The first four line ends have a CR that must not reach the values. "no entry" and the blank
  // line are skipped, while "Follow=" counts as an entry with an empty value, which leaves four
  // entries.
  writeFileBytes(path, "before=0\r\n[GPS]\r\nFollow=1\r\nno entry\r\n\r\nGpsd=host:2947=x\n[Other]\nFollow=\n");
  const std::vector<IniEntry> entries = readIniEntries(path);
  ASSERT_EQ(entries.size(), 4u);
  const std::string expected[4][3] = {
      {"", "before", "0"}, {"[GPS]", "Follow", "1"}, {"[GPS]", "Gpsd", "host:2947=x"}, {"[Other]", "Follow", ""}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(entries[i].section, expected[i][0]);
    EXPECT_EQ(entries[i].key, expected[i][1]);
    EXPECT_EQ(entries[i].value, expected[i][2]);
  }
  EXPECT_TRUE(readIniEntries(program.file("/Config/Missing.ini")).empty());
}

TEST(SmallIni, SaveMakesTheFolderAndLeavesAnUnchangedFileAlone) {
  const ProgramFolder program;
  const std::string path = program.file("/Config/Some.ini");
  ASSERT_TRUE(saveSmallFile(path, "[A]\nk=1\n", u"Test::Save()"));
  EXPECT_EQ(readFileBytes(path), "[A]\nk=1\n");
  const auto written = fs::last_write_time(path);
  // Setting the time back an hour makes a rewrite visible even when the file system's clock is
  // coarse.
  fs::last_write_time(path, written - std::chrono::hours(1));
  ASSERT_TRUE(saveSmallFile(path, "[A]\nk=1\n", u"Test::Save()"));
  EXPECT_EQ(fs::last_write_time(path), written - std::chrono::hours(1));
  ASSERT_TRUE(saveSmallFile(path, "[A]\nk=2\n", u"Test::Save()"));
  EXPECT_EQ(readFileBytes(path), "[A]\nk=2\n");
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(SmallIni, AFileThatCannotBeWrittenIsReportedAndLogged) {
  const ProgramFolder program;
  // A plain file in the place of the folder means that neither the folder nor the ini file can be
  // created.
  writeFileBytes(program.file("/NotAFolder"), "x");
  EXPECT_FALSE(saveSmallFile(program.file("/NotAFolder/Some.ini"), "[A]\n", u"Test::Save()"));
  EXPECT_NE(readFileBytes(program.file("/Logs/Kestrava.log")).find("Test::Save()"), std::string::npos)
      << "the failure names its source in the log";
}

}  // namespace
