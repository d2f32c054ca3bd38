/*
 * Runs the export commands: each run settles which caches go out and to which path, writes the
 * file under a wait cursor, then reports the outcome in a message box. The runs share exportTarget
 * for those two answers, and an empty answer ends the run before anything is written. Options,
 * locations and field notes live in the session, so a path picked in one run is the starting path
 * of the next. installExportCommands ties the command ids to these functions through handlers that
 * keep a reference to the context.
 */
#include "app/export/export_commands.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/command_context.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/export/export_location_dlg.h"
#include "cachedb/geocache.h"
#include "cachelist/cache_list_session.h"
#include "export/export_location_list.h"
#include "persist/text_util.h"
#include "platform/qt/qt_platform.h"

namespace {

// Success and failure take the same route: exportMessage words both, and only the icon is chosen
// here, so a new kind of result needs no change in the commands.
void tell(Platform& platform, const ExportResult& result) {
  const ExportMessage message = exportMessage(result);
  platform.messageBox(message.text, message.title, message.isError ? MessageIcon::Stop : MessageIcon::Information,
                      MessageButtons::Ok);
}

// What one run of an export writes and where: the selected caches when only
// they go out, and its location's path or the one picked for "Save As".
struct ExportTarget {
  bool selectedOnly = false;
  std::vector<Geocache*> selected;  // in list order
  std::string path;
};

// Null when there is nothing to do: only the selected go out and none is
// (the user is told), or the file dialog was cancelled. The path picked
// becomes the location's path, as "Set Location" would make it, so the next
// export goes there too.
std::optional<ExportTarget> exportTarget(CommandContext& context, ExportKind kind, bool saveAs) {
  CacheListSession& session = context.session();
  ExportTarget target;
  target.selectedOnly = session.exportOptions.selectedCachesOnly;
  if (target.selectedOnly) {
    target.selected = context.selectedCaches();
    // Checked before the file dialog, so nobody picks a file for an export that has nothing to
    // write. It also means that a target with selectedOnly set has at least one cache.
    if (target.selected.empty()) {
      context.platform().messageBox(
          u"No caches are selected.\n\nSelect the caches to export in the list, or turn off "
          u"\"Selected Caches Only\" in the Export menu.",
          u"Export", MessageIcon::Information, MessageButtons::Ok);
      return std::nullopt;
    }
  }
  const char16_t* name = exportLocationName(kind);
  target.path = toUtf8(session.exportLocations().GetPath(name));
  // A plain export goes to the stored path without asking, and leaves the settings untouched.
  if (!saveAs) return target;
  FileDialogRequest request;
  request.title = u"Save As";
  request.initialPath = target.path;
  const std::filesystem::path seeded(target.path);
  // For "trip.loc" the extension is ".loc", which gives the default extension "loc" and the
  // pattern "*.loc". has_extension guarantees at least the dot, so substr(1) stays in range.
  // Without an extension the request keeps its own defaults for all three fields.
  if (seeded.has_extension()) {
    request.defaultExtension = fromUtf8(seeded.extension().string().substr(1));
    request.filterName = name;
    request.pattern = u"*" + fromUtf8(seeded.extension().string());
  }
  std::optional<std::string> chosen = context.platform().saveFileDialog(request);
  // An empty path counts as a cancel, so it can't replace the stored location.
  if (!chosen || chosen->empty()) return std::nullopt;
  target.path = *chosen;
  // The location changes before the export runs, so the picked path is kept even when the write
  // then fails. If the list has no location of this name, the path serves this run only and
  // nothing is marked changed.
  if (ExportLocation* location = session.exportLocations().Find(name)) {
    location->path = fromUtf8(*chosen);
    context.markChanged();
  }
  return target;
}

// Notes are matched to the selected caches by code. The pointers must not be null, and a code that
// occurs twice ends up in the set once.
std::set<std::u16string> codesOf(const std::vector<Geocache*>& caches) {
  std::set<std::u16string> codes;
  for (const Geocache* cache : caches) codes.insert(cache->code);
  return codes;
}

}  // namespace

void runWaypointExportCommand(CommandContext& context, ExportKind kind, bool saveAs) {
  const std::optional<ExportTarget> target = exportTarget(context, kind, saveAs);
  if (!target) return;
  CacheListSession& session = context.session();
  const bool withWaypoints = session.exportOptions.withAdditionalWaypoints;
  ExportResult result;
  {
    // The block ends the wait cursor before tell opens its message box; without it the box would
    // come up under the wait cursor.
    WaitCursor wait(context.platform());
    // The two calls differ in where the caches come from: the selection is handed over as a list,
    // while the other call takes what to write from the database.
    result = target->selectedOnly
                 ? exportCachesTo(kind, target->selected, session.database(), target->path, withWaypoints)
                 : exportWaypointsTo(kind, session.database(), target->path, withWaypoints);
  }
  tell(context.platform(), result);
}

void runGsakExportCommand(CommandContext& context, bool saveAs) {
  const std::optional<ExportTarget> target = exportTarget(context, ExportKind::GsakNotes, saveAs);
  if (!target) return;
  const std::set<std::u16string> codes = codesOf(target->selected);
  ExportResult result;
  {
    WaitCursor wait(context.platform());
    // A null pointer stands for "no filter", which is different from an empty set: codes is also
    // empty when everything goes out, so passing its address then would ask for the notes of no
    // cache.
    result = exportGsakNotesTo(context.session().fieldNotes(), target->path, target->selectedOnly ? &codes : nullptr);
  }
  tell(context.platform(), result);
}

void runGpxExportCommand(CommandContext& context, bool saveAs) {
  const std::optional<ExportTarget> target = exportTarget(context, ExportKind::Gpx, saveAs);
  if (!target) return;
  CacheListSession& session = context.session();
  GpxExportOptions options;
  options.withFieldNotes = session.exportOptions.gpxWithFieldNotes;
  options.withWaypoints = session.exportOptions.withAdditionalWaypoints;
  options.finder = session.userAlias;
  ExportResult result;
  {
    WaitCursor wait(context.platform());
    // The note store isn't passed here, so notes can reach the file only through the caches or the
    // database.
    result = exportGpxTo(target->selectedOnly ? target->selected : session.listedCaches(), session.database(),
                         target->path, options);
  }
  tell(context.platform(), result);
}

void runFieldNotesFileExportCommand(CommandContext& context, bool saveAs) {
  CacheListSession& session = context.session();
  // Asked before exportTarget, so Cancel ends the command without a file dialog and without
  // touching the stored location.
  const DialogResult choice = context.platform().messageBox(
      u"Write only the field notes not yet exported?\n\nYes: only notes not yet exported\nNo: all notes",
      u"Field Notes File", MessageIcon::Question, MessageButtons::YesNoCancel);
  if (choice == DialogResult::Cancel) return;
  const std::optional<ExportTarget> target = exportTarget(context, ExportKind::FieldNotesFile, saveAs);
  if (!target) return;
  const std::set<std::u16string> codes = codesOf(target->selected);
  ExportResult result;
  {
    WaitCursor wait(context.platform());
    // Cancel has already returned, so anything but Yes here means all notes.
    result = exportFieldNotesFileTo(session.fieldNotes(), target->path, choice == DialogResult::Yes,
                                    session.exportedFieldNotesPath(), target->selectedOnly ? &codes : nullptr);
  }
  tell(context.platform(), result);
}

void runExportLocationsCommand(CommandContext& context) {
  {
    // The dialog works on the session's own location list, so a new path is in force at once. The
    // check box value is copied in before DoModal and back out afterwards.
    CExportLocationDlg dialog(context.platform(), context.session().exportLocations(), context.dialogParent());
    dialog.withAdditionalWaypoints = context.session().exportOptions.withAdditionalWaypoints;
    dialog.DoModal();
    context.session().exportOptions.withAdditionalWaypoints = dialog.withAdditionalWaypoints;
  }
  // The dialog changes paths as it goes, so any way out may have changed one.
  context.markChanged();
}

void runSelectedOnlyCommand(CommandContext& context) {
  ExportOptions& options = context.session().exportOptions;
  options.selectedCachesOnly = !options.selectedCachesOnly;
  context.markChanged();
}

void installExportCommands(CCommandRegistry& registry, CommandContext& context) {
  struct Export {
    int id;
    int saveAsId;
    ExportKind kind;
  };
  const Export kExports[] = {{kCmdExportMagellan, kCmdExportMagellanAs, ExportKind::Magellan},
                             {kCmdExportLoc, kCmdExportLocAs, ExportKind::Loc},
                             {kCmdExportOstia, kCmdExportOstiaAs, ExportKind::Ostia},
                             {kCmdExportPushPins, kCmdExportPushPinsAs, ExportKind::PushPin},
                             {kCmdExportGpx, kCmdExportGpxAs, ExportKind::Gpx},
                             {kCmdExportGsak, kCmdExportGsakAs, ExportKind::GsakNotes},
                             {kCmdExportFieldNotesFile, kCmdExportFieldNotesFileAs, ExportKind::FieldNotesFile}};
  // Seven kinds, each with a plain and a "Save As" id, give 14 handlers. A further kind needs a
  // row in the table, and a branch below if the waypoint export doesn't suit it.
  for (const Export& entry : kExports) {
    for (const bool saveAs : {false, true}) {
      const ExportKind kind = entry.kind;
      // kind and saveAs are captured by value because they end with the loop pass. The context is
      // captured by reference and has to outlive the registered handlers.
      registry.add(saveAs ? entry.saveAsId : entry.id, [&context, kind, saveAs] {
        if (kind == ExportKind::Gpx) runGpxExportCommand(context, saveAs);
        else if (kind == ExportKind::GsakNotes) runGsakExportCommand(context, saveAs);
        else if (kind == ExportKind::FieldNotesFile) runFieldNotesFileExportCommand(context, saveAs);
        else runWaypointExportCommand(context, kind, saveAs);
      });
    }
  }
  registry.add(kCmdExportSelectedOnly, [&context] { runSelectedOnlyCommand(context); });
  registry.add(kCmdExportLocations, [&context] { runExportLocationsCommand(context); });
}
