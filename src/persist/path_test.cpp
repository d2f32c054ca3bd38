/*
 * Checks how CPath splits the executable path and which folders it then picks for settings, state,
 * logs, cache and exports. The constructor reads the executable and data-folder overrides and
 * looks at the program folder once, while the getters read the environment and the documents
 * override when called. A test therefore sets up its folders and overrides first and builds the
 * CPath afterwards. The cases compare path strings and, where a call creates or refuses a folder,
 * the disk or the error text as well.
 */
#include "persist/path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace {

// One row of the split test: what GetAppFolder() and GetAppName() must return for `executable`.
struct SplitCase {
  std::string executable;
  std::string folder;
  std::string name;
};

// Sets the process-wide executable path for one scope. The destructor stores an empty path, which
// brings back the running executable and not an override that was set before this one.
class ExecutableOverride {
 public:
  explicit ExecutableOverride(const std::string& path) { CPath::SetExecutablePathForTesting(path); }
  ~ExecutableOverride() { CPath::SetExecutablePathForTesting({}); }
};

TEST(Path, SplitsTheExecutableIntoFolderAndName) {
  // Only the last dot of the file name cuts: "kestrava.bin.exe" gives "kestrava.bin", and the dot
  // in "/My.Apps" lies before the last slash, so it is never looked at. A path without a slash
  // makes the constructor return early with both parts empty.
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
  // Combine() inserts no separator, so the relative part has to bring its own leading slash.
  EXPECT_EQ(CPath().Combine("/Config/Kestrava.dat"), "/Storage Card/Kestrava/Config/Kestrava.dat");
}

TEST(Path, WithoutOverrideTheRunningExecutableIsUsed) {
  const CPath path;
  // This is the file name of the test binary itself, so renaming the test program means changing
  // this line.
  EXPECT_EQ(path.GetAppName(), "persist_tests");
  EXPECT_EQ(path.Combine("/persist_tests"), std::filesystem::canonical("/proc/self/exe").string());
}

TEST(Path, LogFileIsNamedAfterTheAppOrTheLogAndItsFolderIsCreated) {
  const ProgramFolder program;
  const CPath path;
  // Building a CPath creates nothing; the folder appears with the first GetLogFile() call.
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
  // Neither "Mine" nor "Documents" is made by the test, so the call has to create the whole chain
  // and not just the last folder.
  const std::string documents = program.documents() + "/Mine/Documents";
  CPath::SetDocumentsDirForTesting(documents);
  EXPECT_EQ(CPath().GetExportDir(), documents);
  EXPECT_TRUE(std::filesystem::is_directory(documents));
}

TEST(Path, AWritableProgramFolderKeepsEverythingBesideTheProgram) {
  const ProgramFolder program;
  const CPath path;
  EXPECT_TRUE(path.IsPortable());
  EXPECT_EQ(path.GetSettingsFile(), program.file("/Config/Kestrava.dat"));
  EXPECT_EQ(path.GetConfigDir(), program.file("/Config"));
  // State goes straight into the program folder, whereas settings, logs and cache each have a
  // subfolder.
  EXPECT_EQ(path.GetStateDir(), program.path());
  EXPECT_EQ(path.GetLogDir(), program.file("/Logs"));
  EXPECT_EQ(path.GetCacheDir(), program.file("/Docs"));
}

TEST(Path, AnInstalledProgramWritesIntoTheUserFolders) {
  const struct {
    const char* name;
    // For the three variables, null expects the default under the home folder, and so does a value
    // without a leading slash, the empty string included.
    const char* configHome;
    const char* stateHome;
    const char* cacheHome;
    std::string config;  // under the temporary folder
    std::string state;
    std::string cache;
  } cases[] = {
      {"defaults under the home folder", nullptr, nullptr, nullptr, "/home/.config/kestrava",
       "/home/.local/state/kestrava", "/home/.cache/kestrava"},
      {"the XDG variables", "/x/config", "/x/state", "/x/cache", "/x/config/kestrava", "/x/state/kestrava",
       "/x/cache/kestrava"},
      {"relative XDG variables are ignored", "config", "state", "", "/home/.config/kestrava",
       "/home/.local/state/kestrava", "/home/.cache/kestrava"},
  };
  const InstalledProgramFolder program;
  const std::string temp = std::filesystem::path(program.path()).parent_path().string();
  for (const auto& c : cases) {
    // Moves an absolute value below the temporary folder and leaves a relative one as it is, since
    // a prefix would make it absolute and it would no longer be ignored. Null becomes an empty
    // string here, so the ScopedEnv lines test the original pointer to keep null and "" apart.
    const auto absolute = [&temp](const char* value) {
      return value == nullptr || *value != '/' ? std::string(value ? value : "") : temp + value;
    };
    const std::string configHome = absolute(c.configHome);
    const std::string stateHome = absolute(c.stateHome);
    const std::string cacheHome = absolute(c.cacheHome);
    const ScopedEnv config("XDG_CONFIG_HOME", c.configHome ? configHome.c_str() : nullptr);
    const ScopedEnv state("XDG_STATE_HOME", c.stateHome ? stateHome.c_str() : nullptr);
    const ScopedEnv cache("XDG_CACHE_HOME", c.cacheHome ? cacheHome.c_str() : nullptr);
    const CPath path;
    EXPECT_FALSE(path.IsPortable()) << c.name;
    EXPECT_EQ(path.GetConfigDir(), temp + c.config) << c.name;
    EXPECT_EQ(path.GetSettingsFile(), temp + c.config + "/Kestrava.dat") << c.name;
    EXPECT_EQ(path.GetStateDir(), temp + c.state) << c.name;
    // An installed program has no log folder of its own: GetLogDir() returns the state folder.
    EXPECT_EQ(path.GetLogDir(), temp + c.state) << c.name;
    EXPECT_EQ(path.GetCacheDir(), temp + c.cache) << c.name;
    // Read-only files still come from the program folder.
    EXPECT_EQ(path.Combine("/Docs/Help.html"), program.file("/Docs/Help.html")) << c.name;
  }
}

TEST(Path, TheInstallMarkerMakesEvenAWritableFolderAnInstalledOne) {
  const ProgramFolder program;
  // HOME and XDG_CONFIG_HOME are both fixed, so the expected path does not depend on the account
  // that runs the tests.
  const ScopedEnv home("HOME", program.documents().c_str());
  const ScopedEnv config("XDG_CONFIG_HOME", nullptr);
  // The constructor asks only whether the marker exists, so an empty file is enough.
  writeFileBytes(program.file(CPath::kInstalledMarker), "");
  EXPECT_FALSE(CPath().IsPortable());
  EXPECT_EQ(CPath().GetConfigDir(), program.documents() + "/.config/kestrava");
}

TEST(Path, AnUnknownExecutableWritesNothingInTheCurrentFolder) {
  const ProgramFolder program;
  // Without a slash the program folder is unknown, and only a data-folder override could make the
  // program portable. None is set, so the settings path must come from HOME.
  const ExecutableOverride executable("Kestrava");
  const ScopedEnv home("HOME", program.documents().c_str());
  const ScopedEnv config("XDG_CONFIG_HOME", nullptr);
  EXPECT_FALSE(CPath().IsPortable());
  EXPECT_EQ(CPath().GetSettingsFile(), program.documents() + "/.config/kestrava/Kestrava.dat");
}

TEST(Path, TheDataFolderTakesEverythingTheProgramWrites) {
  const InstalledProgramFolder program;
  const std::string data = program.home() + "/field data";
  std::string why;
  // The trailing slash has to be gone from the stored folder, or the paths below would contain
  // "//Config" and the state folder would not equal `data`.
  ASSERT_TRUE(CPath::UseDataFolder(data + "/", why)) << why;
  const CPath path;
  // `path` took its own copy of the folder when it was built, so clearing the override leaves it
  // portable. The fresh CPath() in the last check sees the installed program again.
  CPath::SetDataFolder({});
  EXPECT_TRUE(std::filesystem::is_directory(data));
  EXPECT_TRUE(path.IsPortable());
  EXPECT_EQ(path.GetSettingsFile(), data + "/Config/Kestrava.dat");
  EXPECT_EQ(path.GetStateDir(), data);
  EXPECT_EQ(path.GetLogDir(), data + "/Logs");
  EXPECT_EQ(path.GetCacheDir(), data + "/Docs");
  EXPECT_EQ(path.Combine("/Docs/Help.html"), program.file("/Docs/Help.html"));
  EXPECT_FALSE(CPath().IsPortable());
}

TEST(Path, AnUnusableDataFolderIsRefusedInWords) {
  const InstalledProgramFolder program;
  writeFileBytes(program.home() + "/file", "x");
  // In the first two cases a file stands where a folder is needed. The third folder exists, so
  // only the write check can refuse it.
  const struct {
    std::string folder;
    std::string why;
  } cases[] = {
      {program.home() + "/file", "Not a directory"},
      {program.home() + "/file/below", "Not a directory"},
      {program.path(), "Permission denied"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(CPath::UseDataFolder(c.folder, why)) << c.folder;
    EXPECT_EQ(why, c.why) << c.folder;
    // A refused folder must leave the override unset, otherwise this new CPath would be portable.
    EXPECT_FALSE(CPath().IsPortable()) << c.folder;
  }
}

TEST(Path, AnInstalledProgramLogsIntoTheStateFolderAndMakesIt) {
  const InstalledProgramFolder program;
  EXPECT_EQ(CPath().GetLogFile(""), program.home() + "/.local/state/kestrava/Kestrava.log");
  EXPECT_TRUE(std::filesystem::is_directory(program.home() + "/.local/state/kestrava"));
}

TEST(Path, ExportDirIsTheXdgDocumentsFolder) {
  // "$HOME/" expands to the home folder and loses its slash, so the home folder itself is
  // expected. A relative entry is dropped in favour of ~/Documents, and when that is a file the
  // export falls back to the home folder.
  const struct {
    const char* userDirs;  // ~/.config/user-dirs.dirs, or none
    bool documentsUsable;  // false: ~/Documents is a file
    std::string expected;  // under the home folder
  } cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", true, "/Papers"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", true, ""},
      {"XDG_DOCUMENTS_DIR=relative\n", true, "/Documents"},
      {nullptr, true, "/Documents"},
      {nullptr, false, ""},
  };
  for (const auto& c : cases) {
    // Each case gets a new fixture, because a user-dirs.dirs or a Documents file left by one case
    // would change the result of the next.
    const InstalledProgramFolder program;
    const std::string& home = program.home();
    if (c.userDirs != nullptr) {
      std::filesystem::create_directories(home + "/.config");
      writeFileBytes(home + "/.config/user-dirs.dirs", c.userDirs);
    }
    if (!c.documentsUsable) writeFileBytes(home + "/Documents", "");
    EXPECT_EQ(CPath().GetExportDir(), home + c.expected) << (c.userDirs ? c.userDirs : "no user-dirs.dirs");
    EXPECT_TRUE(std::filesystem::is_directory(home + c.expected));
  }
}

TEST(Path, ExportDirFallsBackToTheProgramFolderWhenDocumentsAreUnusable) {
  const ProgramFolder program;
  // A file in the place of a parent folder makes creating the documents folder fail whatever the
  // user's permissions are.
  writeFileBytes(program.documents() + "/file", "x");
  CPath::SetDocumentsDirForTesting(program.documents() + "/file/Documents");
  EXPECT_EQ(CPath().GetExportDir(), program.file("/Export/"));
  // The fallback folder is only named; GetExportDir() creates nothing but the documents folder.
  EXPECT_FALSE(std::filesystem::exists(program.file("/Export")));
}

}  // namespace
