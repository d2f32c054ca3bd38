#include "app/personal/my_caches_commands.h"

#include "app/command_context.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/personal/my_caches_dlg.h"
#include "cachelist/cache_list_session.h"
#include "platform/qt/qt_platform.h"

void runMyCachesCommand(CommandContext& context) {
  CacheListSession& session = context.session();
  CMyCachesDlg dialog(context.platform(), session.myCaches(), session.database(), context.pageGenerator(), context.dialogParent());
  dialog.userAlias = session.userAlias;
  dialog.DoModal();
  if (dialog.modified()) context.markChanged();
}

void installMyCachesCommands(CCommandRegistry& registry, CommandContext& context) {
  registry.add(kCmdMyCaches, [&context] { runMyCachesCommand(context); });
}
