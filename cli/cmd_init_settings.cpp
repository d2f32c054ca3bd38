// kestrava-cli init-settings: a new settings file holding the defaults with
// the given centre and unit, so a first start of the window measures from a
// meaningful place. It never replaces a settings file that exists.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "cachelist/cache_list_session.h"
#include "commands.h"
#include "platform/recording_platform.h"
#include "session.h"

int runInitSettings(const CliArgs& args) {
  SessionArgs options;
  if (!parseSessionArgs(args, {}, true, options) || !options.positional.empty()) return usageError();
  if (!options.centerLatitude || !options.centerLongitude) return usageError();
  RecordingPlatform platform;
  CacheListSession::Options listOptions;
  listOptions.settingsPath = options.settingsPath;
  CacheListSession list(platform, listOptions);
  CDataLock lock(list.settingsPath());
  waitForDataLock(lock);
  std::error_code error;
  if (std::filesystem::exists(list.settingsPath(), error) || error) {
    std::fprintf(stderr, "A settings file exists at %s; it is left as it is.\n", list.settingsPath().c_str());
    return 3;
  }
  list.centre.set(*options.centerLatitude, *options.centerLongitude);
  if (options.unitDivisor) list.centre.setUnitDivisor(*options.unitDivisor);
  // Created only where no file is, so a settings file made meanwhile (by
  // another init-settings or the window) is never replaced.
  switch (list.createSettings()) {
    case SettingsFile::Creation::Created: break;
    case SettingsFile::Creation::Exists:
      std::fprintf(stderr, "A settings file exists at %s; it is left as it is.\n", list.settingsPath().c_str());
      return 3;
    case SettingsFile::Creation::Failed:
      std::fprintf(stderr, "Cannot write the settings file %s.\n", list.settingsPath().c_str());
      return 2;
  }
  std::fprintf(stderr, "Wrote %s.\n", list.settingsPath().c_str());
  return 0;
}
