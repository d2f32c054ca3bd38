// kestrava-cli export: writes the caches the list would show to a waypoint
// file, exactly as the program's export commands do, and prints the
// program's message. The GPX file takes the caches in list order, with the
// user's field notes as first logs unless --no-notes. --with-waypoints writes
// each cache's additional waypoints (from the waypoint file beside the GPX
// file) after it, in every format. Several files export as one list.
#include <algorithm>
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
               {"pushpin", ExportKind::PushPin},
               {"gpx", ExportKind::Gpx}};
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
  CliArgs rest(args.begin() + 1, args.end());
  // A flag of the GPX export only; given twice it is wrong usage, like any option.
  bool noNotes = false;
  bool withWaypoints = false;
  if (!takeFlag(rest, "--no-notes", noNotes) || (noNotes && kind != ExportKind::Gpx)) return usageError();
  if (!takeFlag(rest, "--with-waypoints", withWaypoints)) return usageError();
  SessionArgs options;
  if (!parseSessionArgs(rest, {"--out"}, true, options) || options.positional.empty()) {
    return usageError();
  }
  CliSession session(options, kind == ExportKind::Gpx ? CliSession::Texts::All : CliSession::Texts::ListedFieldsOnly);
  if (const int status = session.loadSettings()) return status;
  // Every description and log goes into the GPX file: they wait in the text
  // store rather than in memory, so a file of any size exports.
  if (kind == ExportKind::Gpx) session.list().database().setStoreLongTexts(true);
  if (session.loadGpx(options.positional) != CacheDatabase::LoadOk) return 2;

  CacheListSession& list = session.list();
  const auto out = options.values.find("--out");
  if (kind == ExportKind::Gpx) {
    GpxExportOptions gpx;
    gpx.withFieldNotes = !noNotes;
    gpx.withWaypoints = withWaypoints;
    gpx.finder = list.userAlias;
    const std::vector<Geocache*> caches = list.listedCaches();
    return printExportResult(out != options.values.end()
                                 ? exportGpxTo(caches, list.database(), out->second, gpx)
                                 : exportGpx(caches, list.database(), list.exportLocations(), gpx));
  }
  const ExportResult result = out != options.values.end()
                                  ? exportWaypointsTo(kind, list.database(), out->second, withWaypoints)
                                  : exportWaypoints(kind, list.database(), list.exportLocations(), withWaypoints);
  return printExportResult(result);
}
