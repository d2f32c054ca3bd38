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
  CacheListModel& model = view.model();
  CMiscPreferences dialog(view.platform(), &view);
  dialog.autoReloadLastFile = model.autoReloadLastFile;
  dialog.doubleTapOpensPage = model.doubleTapOpensPage;
  dialog.touchScreenTaps = view.singleTapOpens();
  dialog.gpxWithFieldNotes = model.exportOptions.gpxWithFieldNotes;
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
  model.exportOptions.gpxWithFieldNotes = dialog.gpxWithFieldNotes;
  model.autoReloadLastFile = dialog.autoReloadLastFile;
  model.doubleTapOpensPage = dialog.doubleTapOpensPage;
  if (dialog.touchScreenTaps != view.singleTapOpens()) view.setSingleTapOpens(dialog.touchScreenTaps);
  if (model.autoReloadLastFile)
    model.writeDefaultGpxFile();
  else
    model.deleteDefaultGpxFile();
  view.markDirty();
}

void runPerformanceCommand(CKestravaView& view) {
  CacheListModel& model = view.model();
  CPerformanceDlg dialog(view.platform(), &view);
  dialog.lessMemory = model.database().storeLongTexts();
  if (dialog.DoModal() != QDialog::Accepted) return;
  // Texts already loaded stay where they are, so even an unchanged choice
  // reloads: the user was told it would.
  view.platform().messageBox(u"Changing this option requires reloading the GPX file.", u"Reload Required",
                             MessageIcon::Information, MessageButtons::Ok);
  model.database().setStoreLongTexts(dialog.lessMemory);
  if (model.gpxPath.empty())
    view.chooseAndLoadGpx();
  else
    view.loadGpx(std::string(model.gpxPath));
  view.markDirty();
}

void runUserIdCommand(CKestravaView& view) {
  CacheListModel& model = view.model();
  {
    CMyAliasDlg dialog(view.platform(), &view);
    dialog.alias = model.userAlias;
    if (dialog.DoModal() == QDialog::Accepted) {
      model.userAlias = dialog.alias;
      view.refresh(false);
      view.markDirty();
    }
  }
  view.platform().lowerInputPanel();
}

void runListPreferencesCommand(CKestravaView& view) {
  CacheListModel& model = view.model();
  CListPreferencesDlg dialog(view.platform(), model.columns, &view);
  if (dialog.DoModal() != QDialog::Accepted) return;
  view.insertColumns();
  view.refresh(false);
  view.markDirty();
}

void runGpxFileInfoCommand(CKestravaView& view) {
  CGpxFileInfoDlg dialog(view.platform(), view.model().database(), view.model().gpxPath, &view);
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
