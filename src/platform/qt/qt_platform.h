// The Platform of the Qt program: message boxes, file dialogs, the desktop's
// default handlers, the wait cursor and the input panel on Qt Widgets.
// Every modal dialog of the program runs through runDialog and every message
// box through messageBox, so ScriptedQtPlatform can drive them in tests.
#pragma once

#include <QString>

#include <memory>

#include "platform/platform.h"

class QAction;
class QDialog;
class QMenu;
class QPoint;
class QWidget;

class QtPlatform : public Platform {
 public:
  QtPlatform() = default;

  DialogResult messageBox(const std::u16string& text, const std::u16string& title, MessageIcon icon,
                          MessageButtons buttons) override;
  std::optional<std::string> openFileDialog(const FileDialogRequest& request) override;
  std::optional<std::string> saveFileDialog(const FileDialogRequest& request) override;
  std::vector<std::string> openFilesDialog(const FileDialogRequest& request) override;
  std::optional<std::string> folderDialog(const FileDialogRequest& request) override;
  void openDocument(const std::string& pathOrUrl) override;
  void beginWaitCursor() override;
  void endWaitCursor() override;
  void raiseInputPanel() override;
  void lowerInputPanel() override;

  // Runs a modal dialog and returns its QDialog result code.
  virtual int runDialog(QDialog& dialog);
  // Shows a pop-up menu at a screen point; the chosen action, or null when
  // the menu was dismissed.
  virtual QAction* runMenu(QMenu& menu, const QPoint& screenPoint);

  // The window message boxes and file dialogs are centred on.
  void setMainWindow(QWidget* window) { mainWindow_ = window; }
  QWidget* mainWindow() const { return mainWindow_; }

 private:
  QWidget* mainWindow_ = nullptr;
  // Held by the handlers of an opener still running, which report its
  // failure only while the platform exists.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

inline QString toQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::u16string toU16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}
