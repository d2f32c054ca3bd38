#include "persist/path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace {

struct SplitCase {
  std::string executable;
  std::string folder;
  std::string name;
};

class ExecutableOverride {
 public:
  explicit ExecutableOverride(const std::string& path) { CPath::SetExecutablePathForTesting(path); }
  ~ExecutableOverride() { CPath::SetExecutablePathForTesting({}); }
};

TEST(Path, SplitsTheExecutableIntoFolderAndName) {
  const SplitCase cases[] = {
      {"/Storage Card/Kestrava/Kestrava.exe", "/Storage Card/Kestrava", "Kestrava"},
      {"/My.Apps/Kestrava.exe", "/My.Apps", "Kestrava"},
      {"/My.Apps/Kestrava", "/My.Apps", "Kestrava"},
      {"/opt/kestrava/kestrava-cli", "/opt/kestrava", "kestrava-cli"},
      {"/opt/kestrava/kestrava.bin.exe", "/opt/kestrava", "kestrava.bin"},
      {"Kestrava.exe", "", ""},
  };
  for (const SplitCase& c : cases) {
    const ExecutableOverride executable(c.executable);
    const CPath path;
    EXPECT_EQ(path.GetAppFolder(), c.folder) << c.executable;
    EXPECT_EQ(path.GetAppName(), c.name) << c.executable;
  }
}

TEST(Path, CombineAppendsTheRelativePartToTheFolder) {
  const ExecutableOverride executable("/Storage Card/Kestrava/Kestrava.exe");
  EXPECT_EQ(CPath().Combine("/Config/Kestrava.dat"), "/Storage Card/Kestrava/Config/Kestrava.dat");
}

TEST(Path, WithoutOverrideTheRunningExecutableIsUsed) {
  const CPath path;
  EXPECT_EQ(path.GetAppName(), "persist_tests");
  EXPECT_EQ(path.Combine("/persist_tests"), std::filesystem::canonical("/proc/self/exe").string());
}

TEST(Path, LogFileIsNamedAfterTheAppOrTheLogAndItsFolderIsCreated) {
  const ProgramFolder program;
  const CPath path;
  EXPECT_FALSE(std::filesystem::exists(program.file("/Logs")));
  EXPECT_EQ(path.GetLogFile(""), program.file("/Logs/Kestrava.log"));
  EXPECT_TRUE(std::filesystem::is_directory(program.file("/Logs")));
  EXPECT_EQ(path.GetLogFile("FtsUnresolvedErrors"), program.file("/Logs/FtsUnresolvedErrors.log"));
}

TEST(Path, ExportDirIsTheDocumentsFolderWithoutTrailingSlash) {
  const ProgramFolder program;
  EXPECT_EQ(CPath().GetExportDir(), program.documents());
}

TEST(Path, ExportDirCreatesAMissingDocumentsFolder) {
  const ProgramFolder program;
  const std::string documents = program.documents() + "/Mine/Documents";
  CPath::SetDocumentsDirForTesting(documents);
  EXPECT_EQ(CPath().GetExportDir(), documents);
  EXPECT_TRUE(std::filesystem::is_directory(documents));
}

TEST(Path, ExportDirFallsBackToTheProgramFolderWhenDocumentsAreUnusable) {
  const ProgramFolder program;
  writeFileBytes(program.documents() + "/file", "x");
  CPath::SetDocumentsDirForTesting(program.documents() + "/file/Documents");
  EXPECT_EQ(CPath().GetExportDir(), program.file("/Export/"));
  EXPECT_FALSE(std::filesystem::exists(program.file("/Export")));
}

}  // namespace
