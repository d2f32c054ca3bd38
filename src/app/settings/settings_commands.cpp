#include "app/settings/settings_commands.h"

#include "app/settings/about_dlg.h"
#include "app/commands.h"
#include "app/gps/gps_follower.h"
#include "app/settings/gpx_file_info_dlg.h"
#include "app/kestrava_view.h"
#include "app/settings/list_preferences_dlg.h"
#include "app/settings/misc_preferences_dlg.h"
#include "app/settings/my_alias_dlg.h"
#include "app/settings/performance_dlg.h"
#include "persist/text_util.h"
#include "platform/qt_platform.h"

void runAppConfigCommand(CKestravaView& view) {
  CacheListSession& session = view.session();
  CMiscPreferences dialog(view.platform(), &view);
  dialog.autoReloadLastFile = session.autoReloadLastFile;
  dialog.doubleTapOpensPage = session.doubleTapOpensPage;
  dialog.touchScreenTaps = view.singleTapOpens();
  dialog.gpxWithFieldNotes = session.exportOptions.gpxWithFieldNotes;
  CGpsFollower* gps = CGpsFollower::of(view);
  if (gps) dialog.gpsdAddress = gps->gpsdAddress();
  dialog.DoModal();
  std::string host;
  std::string port;
  if (gps && dialog.gpsdAddress != gps->gpsdAddress()) {
    if (parseGpsdAddress(dialog.gpsdAddress, host, port))
      gps->setGpsdAddress(dialog.gpsdAddress);
    else
      view.platform().messageBox(u"The gpsd address stays " + fromUtf8(gps->gpsdAddress()) +
                                     u": give HOST or HOST:PORT, for example localhost:2947.",
                                 u"App Config", MessageIcon::Exclamation, MessageButtons::Ok);
  }
  session.exportOptions.gpxWithFieldNotes = dialog.gpxWithFieldNotes;
  session.autoReloadLastFile = dialog.autoReloadLastFile;
  session.doubleTapOpensPage = dialog.doubleTapOpensPage;
  if (dialog.touchScreenTaps != view.singleTapOpens()) view.setSingleTapOpens(dialog.touchScreenTaps);
  if (session.autoReloadLastFile)
    session.writeDefaultGpxFile();
  else
    session.deleteDefaultGpxFile();
  view.markDirty();
}

void runPerformanceCommand(CKestravaView& view) {
  CacheListSession& session = view.session();
  CPerformanceDlg dialog(view.platform(), &view);
  dialog.lessMemory = session.database().storeLongTexts();
  // An unchanged choice keeps the loaded file: a reload of a large one
  // takes seconds and would change nothing.
  if (dialog.DoModal() != QDialog::Accepted || dialog.lessMemory == session.database().storeLongTexts()) return;
  view.platform().messageBox(u"Changing this option requires reloading the GPX file.", u"Reload Required",
                             MessageIcon::Information, MessageButtons::Ok);
  session.database().setStoreLongTexts(dialog.lessMemory);
  if (session.gpxPath.empty())
    view.chooseAndLoadGpx();
  else
    view.loadGpx(std::string(session.gpxPath));
  view.markDirty();
}

void runUserIdCommand(CKestravaView& view) {
  CacheListSession& session = view.session();
  {
    CMyAliasDlg dialog(view.platform(), &view);
    dialog.alias = session.userAlias;
    if (dialog.DoModal() == QDialog::Accepted) {
      session.userAlias = dialog.alias;
      view.refresh(false);
      view.markDirty();
    }
  }
  view.platform().lowerInputPanel();
}

void runListPreferencesCommand(CKestravaView& view) {
  CacheListSession& session = view.session();
  CListPreferencesDlg dialog(view.platform(), session.columns, &view);
  if (dialog.DoModal() != QDialog::Accepted) return;
  view.insertColumns();
  view.refresh(false);
  view.markDirty();
}

void runGpxFileInfoCommand(CKestravaView& view) {
  CGpxFileInfoDlg dialog(view.platform(), view.session().database(), view.session().gpxPath, &view);
  dialog.DoModal();
}

void installSettingsCommands(CKestravaView& view) {
  view.setCommandHandler(kCmdAppConfig, [&view] { runAppConfigCommand(view); });
  view.setCommandHandler(kCmdPerformance, [&view] { runPerformanceCommand(view); });
  view.setCommandHandler(kCmdUserId, [&view] { runUserIdCommand(view); });
  view.setCommandHandler(kCmdPreferences, [&view] { runListPreferencesCommand(view); });
  view.setCommandHandler(kCmdGpxFileInfo, [&view] { runGpxFileInfoCommand(view); });
  // The about box belongs to the application, not to the list: the list only
  // passes the command on.
  view.setCommandHandler(kCmdAbout, [&view] { OnAppAbout(view.platform()); });
}
