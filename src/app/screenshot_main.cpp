// Renders the main window on a GPX file into a PNG, without a person or a
// display: a throw-away program folder (no pages are opened, so it needs no
// Docs), the file as the auto-reload file, the centre set amid the caches,
// then a grab of the window.
// Usage: kestrava-screenshot GPXFILE OUT.png [WIDTHxHEIGHT] [--command ID]
// (default size: the one the window first opens at). With --command, the
// second row is tapped, the command runs, and the first dialog it opens is
// drawn instead of the window.
#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/cache_table_model.h"
#include "app/command_registry.h"
#include "app/kestrava_app.h"
#include "app/kestrava_doc.h"
#include "app/kestrava_view.h"
#include "app/main_frame.h"
#include "persist/path.h"
#include "persist/text_util.h"
#include "platform/qt/qt_scripted_platform.h"

namespace {

void writeAutoReloadFile(const std::string& folder, const std::string& gpxPath) {
  std::u16string path = fromUtf8(gpxPath);
  std::ofstream out(folder + "/DefaultGpxFile.txt", std::ios::binary | std::ios::trunc);
  for (char16_t unit : path) {
    out.put(static_cast<char>(unit & 0xFF));
    out.put(static_cast<char>(unit >> 8));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QString size;
  int command = 0;
  for (int i = 3; i < argc; ++i) {
    if (std::string(argv[i]) == "--command" && i + 1 < argc)
      command = std::atoi(argv[++i]);
    else
      size = QString::fromLocal8Bit(argv[i]);
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: kestrava-screenshot GPXFILE OUT.png [WIDTHxHEIGHT] [--command ID]\n");
    return 2;
  }
  std::string gpx = std::filesystem::absolute(argv[1]).string();
  QString output = QString::fromLocal8Bit(argv[2]);
  QApplication application(argc, argv);
  QTemporaryDir temp;
  std::string folder = temp.path().toStdString() + "/Kestrava";
  std::filesystem::create_directories(folder);
  CPath::SetExecutablePathForTesting(folder + "/Kestrava");
  writeAutoReloadFile(folder, gpx);

  ScriptedQtPlatform platform;
  CKestravaApp app(platform);
  app.InitInstance();
  CKestravaDoc& doc = app.mainFrame()->doc();
  while (doc.loadRunning()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  // The size a first start opens at (every default column), or the one asked
  // for; never maximised to the offscreen screen.
  QStringList extent = size.split('x');
  app.mainFrame()->showNormal();
  app.mainFrame()->resize(extent.size() == 2 ? QSize(extent[0].toInt(), extent[1].toInt())
                                             : CMainFrame::preferredSize());
  CKestravaView* view = app.mainFrame()->view();
  CacheListSession& session = view->session();
  if (session.database().count() > 0) {
    double latitude = 0;
    double longitude = 0;
    for (const auto& cache : session.database().caches) {
      latitude += cache->latitude;
      longitude += cache->longitude;
    }
    double count = static_cast<double>(session.database().count());
    session.centre.set(latitude / count, longitude / count);
    doc.refresh(true);
  }
  if (view->rowCount() > 1)
    view->selectionModel()->select(view->tableModel().index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  QApplication::processEvents();
  bool saved = false;
  if (command != 0) {
    const QModelIndex second = view->QAbstractItemView::model()->index(1, 1);
    view->penDown(view->visualRect(second).center());
    platform.script([&](QDialog& dialog) {
      QApplication::processEvents();
      saved = dialog.grab().save(output);
      dialog.reject();
    });
    app.mainFrame()->commands().run(command);
  } else {
    saved = app.mainFrame()->grab().save(output);
  }
  for (const ShownMessage& message : platform.messages)
    std::fprintf(stderr, "message: %s\n", toUtf8(message.text).c_str());
  std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "could not write", output.toLocal8Bit().constData());
  return saved ? 0 : 1;
}
