// kestrava-cli gsak: writes the field notes of the settings file as a GSAK
// notes file and prints the program's message.
#include <cstdio>
#include <string>

#include "commands.h"
#include "export/export_location_list.h"
#include "export/export_run.h"
#include "export_output.h"
#include "session.h"

int runGsak(const CliArgs& args) {
  SessionArgs options;
  if (!parseSessionArgs(args, {"--out"}, false, options) || !options.positional.empty()) return usageError();
  CliSession session(options);
  if (const int status = session.loadSettings()) return status;

  CacheListSession& list = session.list();
  const auto out = options.values.find("--out");
  const ExportResult result = out != options.values.end()
                                  ? exportGsakNotesTo(list.fieldNotes(), out->second)
                                  : exportGsakNotes(list.fieldNotes(), list.exportLocations());
  return printExportResult(result);
}
