// A QtPlatform for tests and tools that must run without a person: message
// boxes and file dialogs are recorded and answered from queues, opened
// documents are recorded, and each modal dialog is handed to the next
// scripted callback, which sets its controls and accepts, rejects or closes
// it (a dialog with no script left is rejected).
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt_platform.h"
#include "platform/recording_platform.h"

class ScriptedQtPlatform : public QtPlatform {
 public:
  using DialogScript = std::function<void(QDialog&)>;
  // Picks an action of a pop-up menu, or null to dismiss it.
  using MenuScript = std::function<QAction*(QMenu&)>;

  DialogResult messageBox(const std::u16string& text, const std::u16string& title, MessageIcon icon,
                          MessageButtons buttons) override;
  std::optional<std::string> openFileDialog(const FileDialogRequest& request) override;
  std::optional<std::string> saveFileDialog(const FileDialogRequest& request) override;
  void openDocument(const std::string& pathOrUrl) override { openedDocuments.push_back(pathOrUrl); }
  void beginWaitCursor() override { ++waitCursorDepth; ++waitCursorShown; }
  void endWaitCursor() override { --waitCursorDepth; }
  void raiseInputPanel() override { inputPanelUp = true; ++inputPanelRaised; }
  void lowerInputPanel() override { inputPanelUp = false; ++inputPanelLowered; }
  int runDialog(QDialog& dialog) override;
  QAction* runMenu(QMenu& menu, const QPoint& screenPoint) override;

  void script(DialogScript step) { dialogScripts.push_back(std::move(step)); }

  std::vector<ShownMessage> messages;
  std::deque<DialogResult> messageAnswers;  // default: the first button
  std::vector<FileDialogRequest> fileDialogs;
  std::deque<std::optional<std::string>> fileAnswers;  // default: cancelled
  std::vector<std::string> openedDocuments;
  std::vector<QString> dialogTitles;  // every dialog run, in order
  std::deque<DialogScript> dialogScripts;
  std::vector<QStringList> menusShown;  // the captions of each pop-up, separators as ""
  std::deque<MenuScript> menuScripts;   // default: dismissed
  int waitCursorDepth = 0;
  int waitCursorShown = 0;
  bool inputPanelUp = false;
  int inputPanelRaised = 0;
  int inputPanelLowered = 0;
};
