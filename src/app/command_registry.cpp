/*
 * Keeps handlers and actions in two maps by command id, so either may be made first. A triggered
 * action and a direct caller meet in run(), which asks isEnabled() at that moment. stateChanged is
 * only an announcement: the actions' own enabled state follows when updateActions() is called.
 */
#include "app/command_registry.h"

#include <QAction>

#include "app/commands.h"
#include "platform/qt/qt_platform.h"

CCommandRegistry::CCommandRegistry(QObject* parent) : QObject(parent) {}

CCommandRegistry::~CCommandRegistry() = default;

void CCommandRegistry::add(int id, Handler handler, Check enabled) {
  commands_[id] = Command{std::move(handler), std::move(enabled)};
  emit stateChanged();
}

bool CCommandRegistry::isEnabled(int id) const {
  auto command = commands_.find(id);
  if (command == commands_.end() || !command->second.handler) return false;
  if (gate_ && !gate_(id)) return false;
  // A command without a check counts as allowed.
  return !command->second.enabled || command->second.enabled();
}

void CCommandRegistry::run(int id) {
  if (!isEnabled(id)) return;
  // A copy: the handler may replace its own command.
  Handler handler = commands_[id].handler;
  handler();
  emit stateChanged();
}

QAction* CCommandRegistry::action(int id) {
  if (QAction* made = findAction(id)) return made;
  // The registry is the action's parent and so deletes it.
  auto* action = new QAction(toQString(commandCaption(id)), this);
  action->setData(id);
  connect(action, &QAction::triggered, this, [this, id] { run(id); });
  actions_[id] = action;
  return action;
}

QAction* CCommandRegistry::findAction(int id) const {
  auto found = actions_.find(id);
  return found == actions_.end() ? nullptr : found->second;
}

void CCommandRegistry::updateActions() {
  for (auto& [id, action] : actions_) action->setEnabled(isEnabled(id));
}
