// The settings file reader: the input becomes a settings file with a valid
// digest (see settings_file.h), so every record reader behind the digest
// check is reached (centre, field notes, travel bugs, filters, columns,
// alias, report options, own caches with their waypoints, bookmarks, export
// locations). Reading must not crash, leak or trip a sanitizer, and what was
// read must save and read back to the same file: a second save equal to the
// first.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "cachelist/cache_list_session.h"
#include "platform/recording_platform.h"
#include "settings_file.h"
#include "test_support.h"

namespace {

std::unique_ptr<ProgramFolder> programFolder;
std::string settingsPath;

// Reads the settings file, saves it again and returns what was saved.
std::string readAndSave(bool digestMatches) {
  RecordingPlatform platform;
  CacheListSession::Options options;
  options.settingsPath = settingsPath;
  CacheListSession session(platform, options);
  const CacheListSession::SettingsLoad result = session.loadSettings();
  if (digestMatches && result != CacheListSession::SettingsLoad::Loaded) {
    std::fprintf(stderr, "a settings file with a matching digest was not read (%d)\n", static_cast<int>(result));
    std::abort();
  }
  if (!session.saveSettings()) {
    std::fprintf(stderr, "the settings read could not be saved\n");
    std::abort();
  }
  return readFileBytes(settingsPath);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  programFolder = std::make_unique<ProgramFolder>();
  std::filesystem::create_directories(programFolder->file("/Config"));
  settingsPath = programFolder->file("/Config/Kestrava.dat");
  std::atexit([] { programFolder.reset(); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  writeFileBytes(settingsPath, settingsfuzz::fileOf(settingsfuzz::bodyOf(input)));
  const std::string firstSave = readAndSave(true);
  const std::string secondSave = readAndSave(true);
  if (firstSave != secondSave) {
    const auto first = settingsfuzz::valuesOf(settingsfuzz::bodyOfFile(firstSave));
    const auto second = settingsfuzz::valuesOf(settingsfuzz::bodyOfFile(secondSave));
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
    std::fprintf(stderr, "settings read back from a save are saved differently from record %zu:\n", at);
    for (size_t i = at >= 3 ? at - 3 : 0; i < at + 4; ++i) {
      std::fprintf(stderr, "  %zu: \"%s\" | \"%s\"\n", i, i < first.size() ? toUtf8(first[i]).c_str() : "(none)",
                   i < second.size() ? toUtf8(second[i]).c_str() : "(none)");
    }
    std::abort();
  }
  return 0;
}
