#include "app/pages/page_commands.h"

#include "app/pages/additional_waypoints_dlg.h"
#include "app/pages/cache_details_hints_dlg.h"
#include "app/commands.h"
#include "app/fieldnotes/field_notes_report_pref_dlg.h"
#include "app/kestrava_view.h"
#include "app/pages/rot13_convert_dlg.h"
#include "pages/cache_details_hints.h"
#include "pages/page_publishing.h"
#include "platform/qt_platform.h"

void runFieldNotesReportCommand(CKestravaView& view) {
  QtPlatform& platform = view.platform();
  CacheListSession& session = view.session();
  auto askOptions = [&platform, &view](FieldNotesReportOptions& options) {
    CFieldNotesReportPrefDlg dialog(platform, options, &view);
    return dialog.DoModal() == QDialog::Accepted;
  };
  FieldNotesReportOutcome outcome = runFieldNotesReport(platform, session.reportOptions(), askOptions,
                                                        session.fieldNotes(), session.database(), session.reportPagePath);
  if (outcome.accepted) view.markDirty();
  // The report took its notes out of the store: note icons and the filters
  // must see that at once.
  if (outcome.refreshList) view.refresh(false);
}

void runShowHintsCommand(CKestravaView& view) {
  QtPlatform& platform = view.platform();
  showHints(platform, view.selectedCache(), [&platform, &view](CCacheDetailsHints& hints) {
    CCacheDetailsHintsDlg page(platform, hints, &view);
    page.DoModal();
  });
}

void runRot13HelperCommand(CKestravaView& view) {
  QtPlatform& platform = view.platform();
  {
    CRot13ConvertDlg dialog(platform, &view);
    dialog.text = rot13HelperText(view.selectedCache());
    dialog.DoModal();
  }
  platform.lowerInputPanel();
}

void runAdditionalWaypointsCommand(CKestravaView& view) {
  Geocache* cache = view.selectedCache();
  if (!cache) return;
  CacheListSession& session = view.session();
  const std::span<const AdditionalWaypoint> waypoints = session.database().additionalWaypointsOf(*cache);
  if (waypoints.empty()) {
    view.platform().messageBox(u"This cache has no additional waypoints.", u"Hummm...", MessageIcon::Information,
                               MessageButtons::Ok);
    return;
  }
  double latitude = 0;
  double longitude = 0;
  {
    CAdditionalWaypointsDlg dialog(view.platform(), waypoints, cache->code, &view);
    if (dialog.DoModal() != QDialog::Accepted || dialog.chosen() == nullptr) return;
    latitude = dialog.chosen()->latitude;
    longitude = dialog.chosen()->longitude;
  }
  view.centreOn(latitude, longitude);
}

void installPageCommands(CKestravaView& view) {
  view.setCommandHandler(kCmdFieldNotesReport, [&view] { runFieldNotesReportCommand(view); });
  view.setCommandHandler(kCmdShowHints, [&view] { runShowHintsCommand(view); });
  view.setCommandHandler(kCmdRot13Helper, [&view] { runRot13HelperCommand(view); });
  view.setCommandHandler(kCmdAdditionalWaypoints, [&view] { runAdditionalWaypointsCommand(view); });
}
