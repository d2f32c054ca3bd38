#include "app/kestrava_app.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/commands.h"
#include "app/kestrava_doc.h"
#include "app/main_frame.h"
#include "app/settings/first_start_dlg.h"
#include "cachelist/cache_list_session.h"
#include "persist/path.h"
#include "persist/text_util.h"

namespace {

CKestravaApp* theApp = nullptr;

// The path is at most 259 UTF-16 characters, as the file was written for a
// buffer of 260 with a terminator.
constexpr std::streamsize kAutoReloadBytes = 519;

// Runs `then` from the event loop once the window is on the screen: the
// window manager places a new window only when it maps it, and a dialog
// opened before that is centred over where the window was not (the
// screen's corner).
class WhenExposed : public QObject {
 public:
  WhenExposed(QWidget& window, std::function<void()> then) : QObject(&window), then_(std::move(then)) {
    QWindow* handle = window.windowHandle();
    if (!handle || handle->isExposed()) {
      run();
    } else {
      handle->installEventFilter(this);
    }
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
      watched->removeEventFilter(this);
      run();
    }
    return false;
  }

 private:
  void run() {
    QTimer::singleShot(0, parent(), std::move(then_));
    deleteLater();
  }
  std::function<void()> then_;
};

}  // namespace

CKestravaApp::CKestravaApp(QtPlatform& platform) : platform_(platform) { theApp = this; }

CKestravaApp::~CKestravaApp() {
  frame_.reset();
  if (theApp == this) theApp = nullptr;
}

CKestravaApp* CKestravaApp::instance() { return theApp; }

std::string CKestravaApp::autoReloadPath() {
  std::ifstream in(CacheListSession::defaultGpxFilePath(), std::ios::binary);
  if (!in) return {};
  char bytes[kAutoReloadBytes + 1] = {};
  in.read(bytes, kAutoReloadBytes);
  std::u16string path;
  std::streamsize count = in.gcount();
  for (std::streamsize i = 0; i + 1 < count; i += 2) {
    char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (unit == 0) break;
    path.push_back(unit);
  }
  std::string name = fileNameFromUtf16(path);
  std::error_code error;
  if (name.empty() || !std::filesystem::is_regular_file(name, error)) return {};
  return name;
}

std::string CKestravaApp::samplePath() { return CPath().Combine("/Samples/sample.gpx"); }

bool CKestravaApp::InitInstance(const std::vector<std::string>& commandLineFiles) {
  std::vector<std::string> documents;
  for (const std::string& file : commandLineFiles) {
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(file, error).lexically_normal().string();
    documents.push_back(error ? file : absolute);
  }
  frame_ = std::make_unique<CMainFrame>(platform_);
  if (documents.empty()) {
    if (std::string last = autoReloadPath(); !last.empty()) documents = frame_->doc().session().filesToReopen(last);
  }
  frame_->show();
  CKestravaDoc& doc = frame_->doc();
  // A settings file that is there but unreadable or damaged is no first
  // start: its owner has answered these questions before.
  std::error_code error;
  const bool firstStart = !std::filesystem::exists(doc.session().settingsPath(), error) && !error;
  if (firstStart && documents.empty() && std::filesystem::is_regular_file(samplePath(), error))
    documents.push_back(samplePath());
  auto start = [frame = QPointer<CMainFrame>(frame_.get()), documents, firstStart, this] {
    if (!frame) return;
    startPending_ = false;
    if (firstStart) {
      frame->doc().OnInitialUpdate(documents, [this, frame] {
        if (frame) askFirstStart(platform_, frame->doc().session(), frame.data());
      });
    } else {
      frame->doc().OnInitialUpdate(documents);
    }
    frame->updateCommandUi();
  };
  if (!documents.empty()) {
    start();
  } else {
    // Without a file the start asks for one, over the placed window.
    startPending_ = true;
    new WhenExposed(*frame_, start);
  }
  return true;
}

void CKestravaApp::requestExit() {
  // Open dialogs close first, as their close box would close them: the
  // filter settings dialogs commit on close, and that must reach the save.
  for (int guard = 0; guard < 32; ++guard) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == frame_.get()) break;
    modal->close();
  }
  if (frame_) frame_->close();
  QApplication::quit();
}
