#include "app/personal/my_caches_commands.h"

#include "app/commands.h"
#include "app/kestrava_view.h"
#include "app/personal/my_caches_dlg.h"
#include "platform/qt_platform.h"

void runMyCachesCommand(CKestravaView& view) {
  CacheListSession& session = view.session();
  CMyCachesDlg dialog(view.platform(), session.myCaches(), session.database(), view.pageGenerator(), &view);
  dialog.userAlias = session.userAlias;
  dialog.DoModal();
  if (dialog.modified()) view.markDirty();
}

void installMyCachesCommands(CKestravaView& view) {
  view.setCommandHandler(kCmdMyCaches, [&view] { runMyCachesCommand(view); });
}
