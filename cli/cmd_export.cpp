// kestrava-cli export: writes the caches the list would show to a waypoint
// file, exactly as the program's export commands do, and prints the
// program's message.
#include <cstdio>
#include <string>

#include "cachedb/cache_database.h"
#include "commands.h"
#include "export/export_location_list.h"
#include "export/export_run.h"
#include "export_output.h"
#include "session.h"

namespace {

bool kindOf(const std::string& name, ExportKind& kind) {
  const struct {
    const char* name;
    ExportKind kind;
  } kinds[] = {{"magellan", ExportKind::Magellan},
               {"loc", ExportKind::Loc},
               {"ostia", ExportKind::Ostia},
               {"pushpin", ExportKind::PushPin}};
  for (const auto& k : kinds) {
    if (name == k.name) {
      kind = k.kind;
      return true;
    }
  }
  return false;
}

}  // namespace

int runExport(const CliArgs& args) {
  if (args.empty()) return usageError();
  ExportKind kind;
  if (!kindOf(args[0], kind)) return usageError();
  SessionArgs options;
  if (!parseSessionArgs(CliArgs(args.begin() + 1, args.end()), {"--out"}, true, options) ||
      options.positional.size() != 1) {
    return usageError();
  }
  CliSession session(options, CliSession::Texts::ListedFieldsOnly);
  if (const int status = session.loadSettings()) return status;
  if (session.loadGpx(options.positional[0]) != CacheDatabase::LoadOk) return 2;

  CacheListModel& model = session.model();
  const auto out = options.values.find("--out");
  const ExportResult result = out != options.values.end()
                                  ? exportWaypointsTo(kind, model.database(), out->second)
                                  : exportWaypoints(kind, model.database(), model.exportLocations());
  return printExportResult(result);
}
