// A QtPlatform for tests and tools that must run without a person: message
// boxes and file dialogs are recorded and answered from queues, opened
// documents are recorded (all as RecordingPlatform does), and each modal
// dialog is handed to the next scripted callback, which sets its controls
// and accepts, rejects or closes it (a dialog with no script left is
// rejected).
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "platform/qt/qt_platform.h"
#include "platform/recording_platform.h"

class ScriptedQtPlatform : public RecordingPlatformOf<QtPlatform> {
 public:
  using DialogScript = std::function<void(QDialog&)>;
  // Picks an action of a pop-up menu, or null to dismiss it.
  using MenuScript = std::function<QAction*(QMenu&)>;

  int runDialog(QDialog& dialog) override;
  QAction* runMenu(QMenu& menu, const QPoint& screenPoint) override;

  void script(DialogScript step) { dialogScripts.push_back(std::move(step)); }
  // Also notes whether the main window was on the screen, so the dialog
  // would be centred over it.
  std::optional<std::string> openFileDialog(const FileDialogRequest& request) override;

  std::vector<QString> dialogTitles;       // every dialog run, in order
  std::vector<bool> fileDialogOverWindow;  // per file dialog
  std::deque<DialogScript> dialogScripts;
  std::vector<QStringList> menusShown;  // the captions of each pop-up, separators as ""
  std::deque<MenuScript> menuScripts;   // default: dismissed
};
