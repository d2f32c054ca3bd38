#include "app/export/export_commands.h"

#include "app/commands.h"
#include "app/export/export_location_dlg.h"
#include "app/kestrava_view.h"
#include "export/export_location_list.h"
#include "platform/qt_platform.h"

namespace {

void tell(Platform& platform, const ExportResult& result) {
  const ExportMessage message = exportMessage(result);
  platform.messageBox(message.text, message.title, message.isError ? MessageIcon::Stop : MessageIcon::Information,
                      MessageButtons::Ok);
}

}  // namespace

void runWaypointExportCommand(CKestravaView& view, ExportKind kind) {
  CacheListSession& session = view.session();
  ExportResult result;
  {
    WaitCursor wait(view.platform());
    result = exportWaypoints(kind, session.database(), session.exportLocations(),
                             session.exportOptions.withAdditionalWaypoints);
  }
  tell(view.platform(), result);
}

void runGsakExportCommand(CKestravaView& view) {
  CacheListSession& session = view.session();
  ExportResult result;
  {
    WaitCursor wait(view.platform());
    result = exportGsakNotes(session.fieldNotes(), session.exportLocations());
  }
  tell(view.platform(), result);
}

void runGpxExportCommand(CKestravaView& view) {
  CacheListSession& session = view.session();
  GpxExportOptions options;
  options.withFieldNotes = session.exportOptions.gpxWithFieldNotes;
  options.withWaypoints = session.exportOptions.withAdditionalWaypoints;
  options.finder = session.userAlias;
  ExportResult result;
  {
    WaitCursor wait(view.platform());
    result = exportGpx(session.listedCaches(), session.database(), session.exportLocations(), options);
  }
  tell(view.platform(), result);
}

void runFieldNotesFileExportCommand(CKestravaView& view) {
  CacheListSession& session = view.session();
  const DialogResult choice = view.platform().messageBox(
      u"Write only the field notes not yet exported?\n\nYes: only notes not yet exported\nNo: all notes",
      u"Field Notes File", MessageIcon::Question, MessageButtons::YesNoCancel);
  if (choice == DialogResult::Cancel) return;
  ExportResult result;
  {
    WaitCursor wait(view.platform());
    result = exportFieldNotesFile(session.fieldNotes(), session.exportLocations(), choice == DialogResult::Yes,
                                  session.exportedFieldNotesPath());
  }
  tell(view.platform(), result);
}

void runExportLocationsCommand(CKestravaView& view) {
  {
    CExportLocationDlg dialog(view.platform(), view.session().exportLocations(), &view);
    dialog.withAdditionalWaypoints = view.session().exportOptions.withAdditionalWaypoints;
    dialog.DoModal();
    view.session().exportOptions.withAdditionalWaypoints = dialog.withAdditionalWaypoints;
  }
  // The dialog changes paths as it goes, so any way out may have changed one.
  view.markDirty();
}

void installExportCommands(CKestravaView& view) {
  const std::pair<int, ExportKind> kWaypointExports[] = {{kCmdExportMagellan, ExportKind::Magellan},
                                                         {kCmdExportLoc, ExportKind::Loc},
                                                         {kCmdExportOstia, ExportKind::Ostia},
                                                         {kCmdExportPushPins, ExportKind::PushPin}};
  for (const auto& [id, kind] : kWaypointExports)
    view.setCommandHandler(id, [&view, kind] { runWaypointExportCommand(view, kind); });
  view.setCommandHandler(kCmdExportGsak, [&view] { runGsakExportCommand(view); });
  view.setCommandHandler(kCmdExportGpx, [&view] { runGpxExportCommand(view); });
  view.setCommandHandler(kCmdExportFieldNotesFile, [&view] { runFieldNotesFileExportCommand(view); });
  view.setCommandHandler(kCmdExportLocations, [&view] { runExportLocationsCommand(view); });
}
