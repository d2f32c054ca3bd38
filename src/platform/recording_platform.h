// A Platform for tests and headless runs: records every message box, file
// dialog and opened document, and answers from scripted queues (default:
// the first button, no file chosen). RecordingPlatformOf lays the same
// recording over another Platform, so the Qt program's scripted platform
// answers exactly as this one does.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

struct ShownMessage {
  std::u16string text;
  std::u16string title;
  MessageIcon icon;
  MessageButtons buttons;
};

// The answer of a message box with no answer queued: its first button, Yes
// where it offers one, else Ok.
DialogResult firstButton(MessageButtons buttons);

template <class PlatformBase>
class RecordingPlatformOf : public PlatformBase {
 public:
  DialogResult messageBox(const std::u16string& text, const std::u16string& title, MessageIcon icon,
                          MessageButtons buttons) override {
    messages.push_back({text, title, icon, buttons});
    if (messageAnswers.empty()) return firstButton(buttons);
    DialogResult answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
  }
  std::optional<std::string> openFileDialog(const FileDialogRequest& request) override {
    fileDialogs.push_back(request);
    if (fileAnswers.empty()) return std::nullopt;
    std::optional<std::string> answer = std::move(fileAnswers.front());
    fileAnswers.pop_front();
    return answer;
  }
  std::optional<std::string> saveFileDialog(const FileDialogRequest& request) override {
    return openFileDialog(request);
  }
  // Answered from filesAnswers, else as a one-file open dialog.
  std::vector<std::string> openFilesDialog(const FileDialogRequest& request) override {
    if (filesAnswers.empty()) {
      std::optional<std::string> one = openFileDialog(request);
      return one ? std::vector<std::string>{std::move(*one)} : std::vector<std::string>{};
    }
    fileDialogs.push_back(request);
    std::vector<std::string> answer = std::move(filesAnswers.front());
    filesAnswers.pop_front();
    return answer;
  }
  // Recorded and answered like the file dialogs.
  std::optional<std::string> folderDialog(const FileDialogRequest& request) override { return openFileDialog(request); }
  void openDocument(const std::string& pathOrUrl) override { openedDocuments.push_back(pathOrUrl); }
  void beginWaitCursor() override { ++waitCursorDepth; ++waitCursorShown; }
  void endWaitCursor() override { --waitCursorDepth; }
  void raiseInputPanel() override { inputPanelUp = true; ++inputPanelRaised; }
  void lowerInputPanel() override { inputPanelUp = false; ++inputPanelLowered; }

  std::vector<ShownMessage> messages;
  std::vector<FileDialogRequest> fileDialogs;
  std::vector<std::string> openedDocuments;
  std::deque<DialogResult> messageAnswers;               // popped per message box
  std::deque<std::optional<std::string>> fileAnswers;    // popped per file dialog
  std::deque<std::vector<std::string>> filesAnswers;     // popped per several-files dialog
  int waitCursorDepth = 0;
  int waitCursorShown = 0;
  bool inputPanelUp = false;
  int inputPanelRaised = 0;
  int inputPanelLowered = 0;
};

class RecordingPlatform : public RecordingPlatformOf<Platform> {};
