// The program's commands in one place: each command id has one action (its
// caption, shortcut and icon, as menus, toolbar and keys show it), one
// handler and an optional "enabled?" check. The main frame owns the
// registry; each room adds its commands with its install call, and every
// menu, button, key and context menu runs a command through run(), so the
// list, a second view and the tests all reach the same handlers.
#pragma once

#include <QObject>
#include <functional>
#include <map>

class QAction;

class CCommandRegistry : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void()>;
  using Check = std::function<bool()>;
  // The frame's rule over all commands (for instance, what may run while a
  // load reads the list's objects on its thread).
  using Gate = std::function<bool(int id)>;

  explicit CCommandRegistry(QObject* parent = nullptr);
  ~CCommandRegistry() override;

  // Adds or replaces the handler (and check) of a command. A command
  // without a handler is disabled.
  void add(int id, Handler handler, Check enabled = {});
  void setGate(Gate gate) { gate_ = std::move(gate); }

  // The handler is there, the gate lets it through and its check says yes.
  bool isEnabled(int id) const;
  // Runs the command when it is enabled; then the command states may have
  // changed.
  void run(int id);

  // The command's action, made on first use with its caption; triggering it
  // runs the command.
  QAction* action(int id);
  // The action of a command, or null when none was made.
  QAction* findAction(int id) const;
  // Enables every action as isEnabled says now.
  void updateActions();

 signals:
  // A command ran, or the set of commands changed: states may differ.
  void stateChanged();

 private:
  struct Command {
    Handler handler;
    Check enabled;
  };
  std::map<int, Command> commands_;
  std::map<int, QAction*> actions_;
  Gate gate_;
};
