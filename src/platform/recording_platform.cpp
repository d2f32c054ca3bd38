#include "platform/recording_platform.h"

DialogResult RecordingPlatform::messageBox(const std::u16string& text, const std::u16string& title,
                                           MessageIcon icon, MessageButtons buttons) {
  messages.push_back({text, title, icon, buttons});
  if (!messageAnswers.empty()) {
    DialogResult answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
  }
  return (buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel) ? DialogResult::Yes
                                                                                      : DialogResult::Ok;
}

std::optional<std::string> RecordingPlatform::openFileDialog(const FileDialogRequest& request) {
  fileDialogs.push_back(request);
  if (fileAnswers.empty()) return std::nullopt;
  auto answer = fileAnswers.front();
  fileAnswers.pop_front();
  return answer;
}

std::optional<std::string> RecordingPlatform::saveFileDialog(const FileDialogRequest& request) {
  return openFileDialog(request);
}

void RecordingPlatform::openDocument(const std::string& pathOrUrl) { openedDocuments.push_back(pathOrUrl); }
