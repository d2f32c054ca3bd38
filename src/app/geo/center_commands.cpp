#include "app/geo/center_commands.h"

#include "app/geo/center_coords_dlg.h"
#include "app/commands.h"
#include "app/gps/gps_follower.h"
#include "app/kestrava_view.h"
#include "platform/qt_platform.h"

void runSetCenterCoordsCommand(CKestravaView& view) {
  CacheListSession& session = view.session();
  bool accepted = false;
  bool bookmarksChanged = false;
  {
    CCenterCoordsDlg dialog(view.platform(), &view);
    dialog.title = u"Center Coordinates";
    dialog.bookmarks = &session.bookmarks();
    dialog.bookmarksEnabled = true;
    if (CGpsFollower* gps = CGpsFollower::of(view)) dialog.gpsPosition = gps->fixPosition();
    dialog.setPosition(session.centre);
    accepted = dialog.DoModal() == QDialog::Accepted;
    bookmarksChanged = dialog.bookmarksChanged();
    if (accepted)
      session.centre.fromDegreesMinutes(dialog.latDegrees, dialog.latMinutes, dialog.latLetter, dialog.lonDegrees,
                                      dialog.lonMinutes, dialog.lonLetter);
  }
  if (accepted) {
    stopFollowingGps(view);
    view.refresh(true);
  }
  // Bookmarks edited on the way are saved even when the centre stays.
  if (accepted || bookmarksChanged) view.markDirty();
  view.platform().lowerInputPanel();
}

void installCenterCommands(CKestravaView& view) {
  view.setCommandHandler(kCmdSetCenterCoords, [&view] { runSetCenterCoordsCommand(view); });
}
