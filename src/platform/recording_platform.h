// A Platform for tests and headless runs: records every message box, file
// dialog and opened document, and answers from scripted queues (default:
// the first button, no file chosen).
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

struct ShownMessage {
  std::u16string text;
  std::u16string title;
  MessageIcon icon;
  MessageButtons buttons;
};

class RecordingPlatform : public Platform {
 public:
  DialogResult messageBox(const std::u16string& text, const std::u16string& title,
                          MessageIcon icon, MessageButtons buttons) override;
  std::optional<std::string> openFileDialog(const FileDialogRequest& request) override;
  std::optional<std::string> saveFileDialog(const FileDialogRequest& request) override;
  void openDocument(const std::string& pathOrUrl) override;
  void beginWaitCursor() override { ++waitCursorDepth; ++waitCursorShown; }
  void endWaitCursor() override { --waitCursorDepth; }
  void raiseInputPanel() override { inputPanelUp = true; }
  void lowerInputPanel() override { inputPanelUp = false; }

  std::vector<ShownMessage> messages;
  std::vector<FileDialogRequest> fileDialogs;
  std::vector<std::string> openedDocuments;
  std::deque<DialogResult> messageAnswers;               // popped per message box
  std::deque<std::optional<std::string>> fileAnswers;    // popped per file dialog
  int waitCursorDepth = 0;
  int waitCursorShown = 0;
  bool inputPanelUp = false;
};
