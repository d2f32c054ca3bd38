#include "app/export/export_commands.h"

#include "app/command_context.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/export/export_location_dlg.h"
#include "cachelist/cache_list_session.h"
#include "export/export_location_list.h"
#include "platform/qt/qt_platform.h"

namespace {

void tell(Platform& platform, const ExportResult& result) {
  const ExportMessage message = exportMessage(result);
  platform.messageBox(message.text, message.title, message.isError ? MessageIcon::Stop : MessageIcon::Information,
                      MessageButtons::Ok);
}

}  // namespace

void runWaypointExportCommand(CommandContext& context, ExportKind kind) {
  CacheListSession& session = context.session();
  ExportResult result;
  {
    WaitCursor wait(context.platform());
    result = exportWaypoints(kind, session.database(), session.exportLocations(),
                             session.exportOptions.withAdditionalWaypoints);
  }
  tell(context.platform(), result);
}

void runGsakExportCommand(CommandContext& context) {
  CacheListSession& session = context.session();
  ExportResult result;
  {
    WaitCursor wait(context.platform());
    result = exportGsakNotes(session.fieldNotes(), session.exportLocations());
  }
  tell(context.platform(), result);
}

void runGpxExportCommand(CommandContext& context) {
  CacheListSession& session = context.session();
  GpxExportOptions options;
  options.withFieldNotes = session.exportOptions.gpxWithFieldNotes;
  options.withWaypoints = session.exportOptions.withAdditionalWaypoints;
  options.finder = session.userAlias;
  ExportResult result;
  {
    WaitCursor wait(context.platform());
    result = exportGpx(session.listedCaches(), session.database(), session.exportLocations(), options);
  }
  tell(context.platform(), result);
}

void runFieldNotesFileExportCommand(CommandContext& context) {
  CacheListSession& session = context.session();
  const DialogResult choice = context.platform().messageBox(
      u"Write only the field notes not yet exported?\n\nYes: only notes not yet exported\nNo: all notes",
      u"Field Notes File", MessageIcon::Question, MessageButtons::YesNoCancel);
  if (choice == DialogResult::Cancel) return;
  ExportResult result;
  {
    WaitCursor wait(context.platform());
    result = exportFieldNotesFile(session.fieldNotes(), session.exportLocations(), choice == DialogResult::Yes,
                                  session.exportedFieldNotesPath());
  }
  tell(context.platform(), result);
}

void runExportLocationsCommand(CommandContext& context) {
  {
    CExportLocationDlg dialog(context.platform(), context.session().exportLocations(), context.dialogParent());
    dialog.withAdditionalWaypoints = context.session().exportOptions.withAdditionalWaypoints;
    dialog.DoModal();
    context.session().exportOptions.withAdditionalWaypoints = dialog.withAdditionalWaypoints;
  }
  // The dialog changes paths as it goes, so any way out may have changed one.
  context.markChanged();
}

void installExportCommands(CCommandRegistry& registry, CommandContext& context) {
  const std::pair<int, ExportKind> kWaypointExports[] = {{kCmdExportMagellan, ExportKind::Magellan},
                                                         {kCmdExportLoc, ExportKind::Loc},
                                                         {kCmdExportOstia, ExportKind::Ostia},
                                                         {kCmdExportPushPins, ExportKind::PushPin}};
  for (const auto& [id, kind] : kWaypointExports)
    registry.add(id, [&context, kind] { runWaypointExportCommand(context, kind); });
  registry.add(kCmdExportGsak, [&context] { runGsakExportCommand(context); });
  registry.add(kCmdExportGpx, [&context] { runGpxExportCommand(context); });
  registry.add(kCmdExportFieldNotesFile, [&context] { runFieldNotesFileExportCommand(context); });
  registry.add(kCmdExportLocations, [&context] { runExportLocationsCommand(context); });
}
