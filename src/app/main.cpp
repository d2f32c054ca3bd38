// The Kestrava program. The settings file and the auto-reload file are its
// configuration; the command line may name GPX files to open and, with
// --data DIR, the folder it writes into.
#include <QApplication>
#include <QIcon>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

#include "app/command_line.h"
#include "app/kestrava_app.h"
#include "app/settings/about_dlg.h"
#include "app/kestrava_doc.h"
#include "app/main_frame.h"
#include "persist/path.h"
#include "platform/qt_platform.h"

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
  QApplication::setApplicationName("Kestrava");
  QApplication::setApplicationDisplayName("Kestrava");
  QApplication::setWindowIcon(QIcon(":/icons/kestrava.png"));
  QGuiApplication::setDesktopFileName("org.kestrava.Kestrava");
  QtPlatform platform;
  CKestravaApp app(platform);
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
