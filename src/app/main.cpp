// The Kestrava program. The settings file and the auto-reload file are its
// configuration; the command line may name GPX files to open and, with
// --data DIR, the folder it writes into. One window runs per data folder: a
// second start hands its files to the first and ends.
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <QStatusBar>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/kestrava_app.h"
#include "app/kestrava_doc.h"
#include "app/main_frame.h"
#include "app/settings/about_dlg.h"
#include "app/window_channel.h"
#include "persist/data_lock.h"
#include "persist/path.h"
#include "platform/qt/qt_platform.h"

namespace {

// The write end of the pipe that turns a termination signal into an event
// on the user-interface thread (a signal handler may only write a byte).
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
  char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void watchTerminationSignals(CKestravaApp& app, QObject* owner) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
  QObject::connect(notifier, &QSocketNotifier::activated, owner, [&app, notifier] {
    char byte = 0;
    [[maybe_unused]] ssize_t read = ::read(signalPipe[0], &byte, 1);
    notifier->setEnabled(false);
    app.requestExit();
  });
  struct sigaction action = {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

// How long a second start waits for the first window to answer: the first
// takes the lock before it listens, and may be busy starting.
constexpr int kAnswerTimeoutMs = 10000;

// A second start on a data folder: the first window comes forward with the
// files given here, and this process ends.
int handToFirstWindow(const std::string& program, const std::string& lockPath, const std::vector<std::string>& files) {
  std::vector<std::string> absolute;
  std::string named;
  for (const std::string& file : files) {
    std::error_code error;
    const std::string path = std::filesystem::absolute(file, error).lexically_normal().string();
    absolute.push_back(error ? file : path);
    named += (named.empty() ? "" : ", ") + absolute.back();
  }
  const std::string folder = std::filesystem::path(lockPath).parent_path().string();
  if (!CWindowChannel::sendToFirstWindow(CWindowChannel::serverName(lockPath), absolute, kAnswerTimeoutMs)) {
    std::fprintf(stderr, "%s: Kestrava is already running on the data folder %s but does not answer; close it first.\n",
                 program.c_str(), folder.c_str());
    return 1;
  }
  std::fprintf(stderr, "%s: Kestrava is already running on the data folder %s; its window %s.\n", program.c_str(),
               folder.c_str(), named.empty() ? "was brought forward" : ("opens " + named).c_str());
  return 0;
}

// The first window, asked by a second start: it comes forward and loads the
// files, unless a load or a dialog is under way (then it says so).
void answerSecondStart(CKestravaApp& app, const std::vector<std::string>& files) {
  CMainFrame* frame = app.mainFrame();
  if (frame == nullptr) return;
  if (frame->isMinimized()) frame->showNormal();
  frame->raise();
  frame->activateWindow();
  if (files.empty()) return;
  CKestravaDoc& doc = frame->doc();
  if (doc.loadRunning() || QApplication::activeModalWidget() != nullptr) {
    frame->statusBar()->showMessage(
        QString("Kestrava was started again with %1; finish what is open here, then load it.")
            .arg(QString::fromStdString(files.front())));
    return;
  }
  doc.loadGpxFiles(files);
}

}  // namespace

int main(int argc, char** argv) {
  // --help and --version answer before the window system is needed.
  std::vector<std::string> rawArguments(argv + 1, argv + argc);
  CommandLine early = parseCommandLine(rawArguments);
  const std::string program = argc > 0 ? argv[0] : "Kestrava";
  if (early.action == CommandLine::Action::Help) {
    std::fputs(usageText(program).c_str(), stdout);
    return 0;
  }
  if (early.action == CommandLine::Action::Version) {
    std::printf("%s\n", CAboutDlg::kVersionLine);
    return 0;
  }
  QApplication application(argc, argv);
  // Qt has taken out its own options (-style, -platform, ...).
  std::vector<std::string> arguments;
  for (const QString& argument : QApplication::arguments().mid(1)) arguments.push_back(argument.toStdString());
  CommandLine line = parseCommandLine(arguments);
  if (line.action == CommandLine::Action::Fail) {
    std::fprintf(stderr, "%s: %s\n%s", program.c_str(), line.error.c_str(), usageText(program).c_str());
    return 2;
  }
  if (std::string why; !line.dataFolder.empty() && !CPath::UseDataFolder(line.dataFolder, why)) {
    std::fprintf(stderr, "%s: cannot use %s as the data folder: %s\n", program.c_str(), line.dataFolder.c_str(),
                 why.c_str());
    return 2;
  }
  // The window holds its data folder's lock for the whole run; a lock file
  // that cannot be made (a read-only folder) leaves the window as it was.
  CDataLock dataLock(CPath().GetSettingsFile());
  if (dataLock.tryLock() == CDataLock::Result::Held) return handToFirstWindow(program, dataLock.path(), line.gpxFiles);
  QApplication::setApplicationName("Kestrava");
  QApplication::setApplicationDisplayName("Kestrava");
  QApplication::setWindowIcon(QIcon(":/icons/kestrava.png"));
  QGuiApplication::setDesktopFileName("org.kestrava.Kestrava");
  QtPlatform platform;
  CKestravaApp app(platform);
  CWindowChannel channel;
  if (dataLock.held()) {
    channel.listen(CWindowChannel::serverName(dataLock.path()));
    QObject::connect(&channel, &CWindowChannel::windowRequested, &application,
                     [&app](const std::vector<std::string>& files) { answerSecondStart(app, files); });
  }
  watchTerminationSignals(app, &application);
  // The session's end and any other way out of the event loop save as "Exit".
  QObject::connect(&application, &QGuiApplication::commitDataRequest, &application, [&app] {
    if (CMainFrame* frame = app.mainFrame()) frame->doc().session().saveSettings();
  });
  QObject::connect(&application, &QCoreApplication::aboutToQuit, &application, [&app] {
    if (CMainFrame* frame = app.mainFrame()) frame->doc().shutdown();
  });
  app.InitInstance(line.gpxFiles);
  // A window closed while the start-up file dialog was open has already
  // saved; the event loop would wait for nothing.
  const int status = app.mainFrame()->isVisible() ? application.exec() : 0;
  // The settings were saved when the window closed. What is left (the
  // caches, the list, the window) is freed only because the process ends:
  // the system takes it back at once, instead of block by block.
  std::fflush(nullptr);
  std::_Exit(status);
}
