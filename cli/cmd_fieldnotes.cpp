// kestrava-cli fieldnotes: writes the field notes of the settings file as the
// listing site's upload file and prints the program's message. Without --all
// only the notes not written before go out; either way the record beside
// the settings file then holds every note written.
#include <algorithm>
#include <string>

#include "commands.h"
#include "export/export_location_list.h"
#include "export/export_run.h"
#include "export_output.h"
#include "session.h"

int runFieldNotes(const CliArgs& args) {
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
