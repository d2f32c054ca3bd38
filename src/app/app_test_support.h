// Shared by the window tests: small GPX files written on the fly and a main
// window on a scripted platform in a temporary program folder.
#pragma once

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QMenu>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/cache_table_model.h"
#include "app/command_registry.h"
#include "app/fake_command_context.h"
#include "app/kestrava_doc.h"
#include "app/kestrava_view.h"
#include "app/main_frame.h"
#include "platform/qt/qt_scripted_platform.h"
#include "test_support.h"

struct TestCache {
  std::string code;
  std::string name;
  std::string owner;
  double latitude = 0;
  double longitude = 0;
  int id = 0;
  bool travelBug = false;
  std::string type = "Traditional Cache";
};

inline std::string xmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

inline std::string gpxOf(const std::vector<TestCache>& caches) {
  std::string gpx =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<gpx version=\"1.0\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/0\">\n";
  for (const TestCache& cache : caches) {
    gpx += "<wpt lat=\"" + std::to_string(cache.latitude) + "\" lon=\"" + std::to_string(cache.longitude) + "\">\n";
    gpx += "<name>" + cache.code + "</name><sym>Geocache</sym>\n";
    gpx += "<groundspeak:cache id=\"" + std::to_string(cache.id) +
           "\" available=\"True\" archived=\"False\" xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\">\n";
    gpx += "<groundspeak:name>" + xmlEscape(cache.name) + "</groundspeak:name>\n";
    gpx += "<groundspeak:owner>" + xmlEscape(cache.owner) + "</groundspeak:owner>\n";
    gpx += "<groundspeak:type>" + cache.type + "</groundspeak:type>\n";
    gpx += "<groundspeak:difficulty>1.5</groundspeak:difficulty><groundspeak:terrain>2</groundspeak:terrain>\n";
    if (cache.travelBug)
      gpx += "<groundspeak:travelbugs><groundspeak:travelbug id=\"9\" ref=\"TB1\">"
             "<groundspeak:name>Bug</groundspeak:name></groundspeak:travelbug></groundspeak:travelbugs>\n";
    gpx += "</groundspeak:cache>\n</wpt>\n";
  }
  return gpx + "</gpx>\n";
}

// Three caches north of the centre (0, 0), in the file in no distance order:
// by distance they are GCA, GCC, GCB.
inline std::vector<TestCache> threeCaches() {
  return {{"GCB", "Bravo", "Zed", 2.0, 0.0, 2, false},
          {"GCA", "Alpha", "zed", 0.5, 0.0, 1, true},
          {"GCC", "Charlie", "Zed", 1.0, 0.0, 3, false}};
}

// A menu script that picks the action with this caption.
inline ScriptedQtPlatform::MenuScript choose(const QString& caption) {
  return [caption](QMenu& menu) -> QAction* {
    for (QAction* action : menu.actions())
      if (action->text() == caption) return action;
    return nullptr;
  };
}

// A right click (the context menu request) on the list at `point`.
inline void rightClick(CKestravaView& view, QPoint point) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, point, view.viewport()->mapToGlobal(point));
  QApplication::sendEvent(view.viewport(), &event);
}

// Turns the event loop until the document's load has ended (a minute at
// most), as a user waits for the list.
inline void waitForLoad(CKestravaDoc& doc) {
  QDeadlineTimer deadline(60000);
  while (doc.loadRunning() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  // The end of the load is taken over by a queued call after the worker.
  QCoreApplication::processEvents();
}

// Loads the file as "Load GPX File" would and waits for the end.
inline void loadAndWait(CKestravaView& view, const std::string& path) {
  view.doc().loadGpx(path);
  waitForLoad(view.doc());
}

// A program folder with its Docs/ and a scripted platform, where the tests
// write their GPX files.
class ProgramFolderTest : public ::testing::Test {
 protected:
  ProgramFolderTest() { std::filesystem::create_directories(folder.file("/Docs")); }

  std::string writeGpx(const std::vector<TestCache>& caches, const std::string& name = "caches.gpx") {
    std::string path = folder.documents() + "/" + name;
    writeFileBytes(path, gpxOf(caches));
    return path;
  }

  ProgramFolder folder;
  ScriptedQtPlatform platform;
};

// A room's commands on a fake context, without a window: install them into
// `registry` and run them with run().
class RoomTest : public ProgramFolderTest {
 protected:
  // The window's start makes Config/ (for its Desktop.ini); files kept
  // beside the settings need it.
  RoomTest() { std::filesystem::create_directories(folder.file("/Config")); }

  // The settings and the file, as the window's start reads them.
  FakeCommandContext& open(const std::string& gpxPath) {
    context.session().loadSettings();
    context.session().loadGpx(gpxPath);
    return context;
  }
  FakeCommandContext& openThree() { return open(writeGpx(threeCaches())); }
  void run(int id) { registry.run(id); }

  FakeCommandContext context{platform};
  CCommandRegistry registry;
};

class WindowTest : public ProgramFolderTest {
 protected:
  ~WindowTest() override {
    if (frame) frame->doc().shutdown();
  }

  // A main window started on the file, as the auto-reload file would start it.
  CKestravaView& open(const std::string& gpxPath) {
    frame = std::make_unique<CMainFrame>(platform);
    frame->show();
    frame->doc().OnInitialUpdate(gpxPath);
    waitForLoad(frame->doc());
    return *frame->view();
  }
  CKestravaView& openThree() { return open(writeGpx(threeCaches())); }

  static QStringList column(CKestravaView& view, int section) {
    QStringList texts;
    for (int i = 0; i < view.rowCount(); ++i) texts << view.cellText(i, section);
    return texts;
  }
  static int section(CKestravaView& view, int columnId) { return view.session().visibleColumnPosition(columnId); }
  // A point on the row's "Waypoint" cell, in viewport coordinates.
  static QPoint rowPoint(CKestravaView& view, int row) {
    QRect rect = view.rowRect(row);
    return QPoint(view.columnViewportPosition(1) + 5, rect.center().y());
  }
  static QPoint belowRows(CKestravaView& view) { return QPoint(40, view.viewport()->height() - 5); }

  std::unique_ptr<CMainFrame> frame;
};
