// kestrava-cli settings: the whole content of a settings file as JSON.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "commands.h"
#include "session.h"
#include "settings_json.h"

int runSettings(const CliArgs& args) {
  SessionArgs options;
  if (!parseSessionArgs(args, {}, false, options) || !options.positional.empty()) return usageError();
  CliSession session(options);
  CacheListSession& list = session.list();
  std::error_code error;
  // Only a file named with --settings has to exist; without the option a missing file leads to the
  // NoFile case below, which prints the defaults.
  if (!options.settingsPath.empty() && !std::filesystem::is_regular_file(options.settingsPath, error)) {
    std::fprintf(stderr, "Settings file not found: %s\n", options.settingsPath.c_str());
    return 2;
  }
  // Asks the list directly, because CliSession::loadSettings() carries on with defaults after an
  // unreadable or corrupt file. Here that would print defaults as if they were the file's content,
  // so both cases end with 2 and no JSON.
  switch (list.loadSettings()) {
    case CacheListSession::SettingsLoad::Loaded: break;
    case CacheListSession::SettingsLoad::NoFile:
      std::fprintf(stderr, "No settings file at %s; these are the defaults.\n", list.settingsPath().c_str());
      break;
    case CacheListSession::SettingsLoad::Unreadable:
      std::fprintf(stderr, "The settings file %s cannot be read.\n", list.settingsPath().c_str());
      return 2;
    case CacheListSession::SettingsLoad::Corrupt:
      std::fprintf(stderr, "The settings file %s failed its integrity check (MD5 mismatch).\n",
                   list.settingsPath().c_str());
      return 2;
  }
  const std::string text = settingsJson(list).dump(2) + "\n";
  // The result is not tested here: endProcess() checks stdout at the end and turns a failed write
  // into status 2.
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
