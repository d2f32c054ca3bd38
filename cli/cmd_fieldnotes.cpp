// kestrava-cli fieldnotes: writes the field notes of the settings file as the
// listing site's upload file and prints the program's message. Without --all
// only the notes not written before go out; either way the record beside
// the settings file then holds every note written. "fieldnotes import"
// reads a handheld's visits into the notes.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "commands.h"
#include "device/gps_device.h"
#include "device/visits_import.h"
#include "export/export_location_list.h"
#include "export/export_run.h"
#include "export_output.h"
#include "persist/text_util.h"
#include "platform/recording_platform.h"
#include "session.h"

namespace {

// fieldnotes import: the visits a handheld logged become field notes in the
// settings file, the one file besides init-settings' that the tool writes.
// A device's folder stands for its visits file.
int runFieldNotesImport(const CliArgs& args) {
  SessionArgs options;
  if (!parseSessionArgs(args, {}, false, options) || options.positional.size() != 1) return usageError();
  std::string path = options.positional[0];
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) path = deviceAt(path).visitsFile;
  if (!options.settingsPath.empty() && !std::filesystem::is_regular_file(options.settingsPath, error)) {
    std::fprintf(stderr, "Settings file not found: %s\n", options.settingsPath.c_str());
    return 2;
  }
  RecordingPlatform platform;
  CacheListSession::Options listOptions;
  listOptions.settingsPath = options.settingsPath;
  listOptions.buildCells = false;
  CacheListSession list(platform, listOptions);
  // Held from the read to the save: the window would otherwise save its own
  // notes over the imported ones when it closes.
  CDataLock lock(list.settingsPath());
  waitForDataLock(lock);
  const SettingsLoad load = list.loadSettings();
  if (load == SettingsLoad::Unreadable || load == SettingsLoad::Corrupt) {
    // Saving the notes would put defaults in place of the user's settings.
    std::fprintf(stderr, "The settings file %s cannot be read; no field note was imported.\n",
                 list.settingsPath().c_str());
    return 2;
  }
  const VisitsImportRun run = importVisitsFile(path, list.fieldNotes(), ImportedVisits::pathBeside(list.settingsPath()),
                                               [&list] { return list.saveSettings(); });
  bool isError = false;
  const std::string text = toUtf8(visitsImportRunMessage(run, path, isError)) + "\n";
  std::fputs(text.c_str(), isError ? stderr : stdout);
  return isError ? 2 : 0;
}

}  // namespace

int runFieldNotes(const CliArgs& args) {
  if (!args.empty() && args[0] == "import") return runFieldNotesImport(CliArgs(args.begin() + 1, args.end()));
  CliArgs rest = args;
  bool all = false;
  if (!takeFlag(rest, "--all", all)) return usageError();
  SessionArgs options;
  if (!parseSessionArgs(rest, {"--out"}, false, options) || !options.positional.empty()) return usageError();
  CliSession session(options);
  if (const int status = session.loadSettings()) return status;

  CacheListSession& list = session.list();
  const bool onlyNew = !all;
  const auto out = options.values.find("--out");
  const ExportResult result =
      out != options.values.end()
          ? exportFieldNotesFileTo(list.fieldNotes(), out->second, onlyNew, list.exportedFieldNotesPath())
          : exportFieldNotesFile(list.fieldNotes(), list.exportLocations(), onlyNew,
                                 list.exportedFieldNotesPath());
  return printExportResult(result);
}
