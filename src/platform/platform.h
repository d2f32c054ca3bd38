// What the program needs of the system it runs on, without any toolkit:
// message boxes, open and save dialogs, opening a file or URL, the wait
// cursor and the input panel. The Qt program, the command-line tool and the
// tests each provide one; every message box goes through it, so a test can
// drive any command and read back what was shown.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

enum class MessageIcon { None, Information, Exclamation, Warning, Question, Stop };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class DialogResult { Ok, Cancel, Yes, No };

struct FileDialogRequest {
  std::u16string title;             // empty: the system's title
  std::u16string defaultExtension;  // e.g. u"gpx"
  std::u16string filterName;        // e.g. u"GPX Files"
  std::u16string pattern;           // e.g. u"*.gpx"
  std::string initialPath;          // folder or file
};

class Platform {
 public:
  virtual ~Platform() = default;

  virtual DialogResult messageBox(const std::u16string& text, const std::u16string& title,
                                  MessageIcon icon, MessageButtons buttons) = 0;
  virtual std::optional<std::string> openFileDialog(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> saveFileDialog(const FileDialogRequest& request) = 0;
  // One or more existing files the user picks; none when cancelled. Where
  // the platform picks one at a time, the open dialog's file.
  virtual std::vector<std::string> openFilesDialog(const FileDialogRequest& request) {
    std::optional<std::string> chosen = openFileDialog(request);
    if (!chosen) return {};
    return {std::move(*chosen)};
  }
  // A folder the user picks (title and initialPath of the request are
  // used); none where the platform has no such dialog.
  virtual std::optional<std::string> folderDialog(const FileDialogRequest& request) {
    (void)request;
    return std::nullopt;
  }
  // Hands a file or URL to the desktop's default handler (the "open" verb).
  virtual void openDocument(const std::string& pathOrUrl) = 0;
  virtual void beginWaitCursor() = 0;
  virtual void endWaitCursor() = 0;
  virtual void raiseInputPanel() = 0;
  virtual void lowerInputPanel() = 0;
};

// Shows the wait cursor for the lifetime of the object.
class WaitCursor {
 public:
  explicit WaitCursor(Platform& platform) : platform_(platform) { platform_.beginWaitCursor(); }
  ~WaitCursor() { platform_.endWaitCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  Platform& platform_;
};

// The dialog framework's standard field validation messages.
std::u16string integerRequiredMessage();                                      // "Please enter an integer."
std::u16string numberRequiredMessage();                                       // "Please enter a number."
std::u16string numberRangeMessage(const std::u16string& low, const std::u16string& high);
std::u16string integerRangeMessage(const std::u16string& low, const std::u16string& high);
std::u16string textTooLongMessage(int maxCharacters);
