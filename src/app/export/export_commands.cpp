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
  CacheListModel& model = view.model();
  ExportResult result;
  {
    WaitCursor wait(view.platform());
    result = exportWaypoints(kind, model.database(), model.exportLocations(),
                             model.exportOptions.withAdditionalWaypoints);
  }
  tell(view.platform(), result);
}

void runGsakExportCommand(CKestravaView& view) {
  CacheListModel& model = view.model();
  ExportResult result;
  {
    WaitCursor wait(view.platform());
    result = exportGsakNotes(model.fieldNotes(), model.exportLocations());
  }
  tell(view.platform(), result);
}

void runGpxExportCommand(CKestravaView& view) {
  CacheListModel& model = view.model();
  GpxExportOptions options;
  options.withFieldNotes = model.exportOptions.gpxWithFieldNotes;
  options.withWaypoints = model.exportOptions.withAdditionalWaypoints;
  options.finder = model.userAlias;
  ExportResult result;
  {
    WaitCursor wait(view.platform());
    result = exportGpx(model.listedCaches(), model.database(), model.exportLocations(), options);
  }
  tell(view.platform(), result);
}

void runFieldNotesFileExportCommand(CKestravaView& view) {
  CacheListModel& model = view.model();
  const DialogResult choice = view.platform().messageBox(
      u"Write only the field notes not yet exported?\n\nYes: only notes not yet exported\nNo: all notes",
      u"Field Notes File", MessageIcon::Question, MessageButtons::YesNoCancel);
  if (choice == DialogResult::Cancel) return;
  ExportResult result;
  {
    WaitCursor wait(view.platform());
    result = exportFieldNotesFile(model.fieldNotes(), model.exportLocations(), choice == DialogResult::Yes,
                                  model.exportedFieldNotesPath());
  }
  tell(view.platform(), result);
}

void runExportLocationsCommand(CKestravaView& view) {
  {
    CExportLocationDlg dialog(view.platform(), view.model().exportLocations(), &view);
    dialog.withAdditionalWaypoints = view.model().exportOptions.withAdditionalWaypoints;
    dialog.DoModal();
    view.model().exportOptions.withAdditionalWaypoints = dialog.withAdditionalWaypoints;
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
