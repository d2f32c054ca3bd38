// kestrava-window-timing: the main window on a large GPX file, offscreen,
// with the figures of a user's session printed one per line:
//   kestrava-window-timing FILE.gpx [less|more [SETTINGS-COPY]]
// "less" loads with "Use Less Memory". The program folder is a fresh folder
// under /tmp, so no settings of the user are read or written; the settings
// it saved at the end are copied to SETTINGS-COPY when given (for the
// command-line tool to load in the same memory mode).
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/cache_table_model.h"
#include "app/filters/quick_search_box.h"
#include "app/kestrava_doc.h"
#include "app/kestrava_view.h"
#include "app/main_frame.h"
#include "filters/cache_filter.h"
#include "filters/rating_filter.h"
#include "persist/path.h"
#include "platform/qt/qt_scripted_platform.h"

namespace {

long residentKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  return -1;
}

// The longest gap between the ticks of a 10 ms timer while it runs.
class StallMeter {
 public:
  StallMeter() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.elapsed();
      longest_ = std::max(longest_, now - last_);
      last_ = now;
    });
  }
  void start() {
    longest_ = 0;
    clock_.start();
    last_ = 0;
    timer_.start();
  }
  qint64 stop() {
    timer_.stop();
    return std::max(longest_, clock_.elapsed() - last_) - 10;
  }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: kestrava-window-timing FILE.gpx [less|more [SETTINGS-COPY]]\n", stderr);
    return 1;
  }
  const std::string gpx = std::filesystem::absolute(argv[1]).string();
  const bool lessMemory = argc > 2 && std::string(argv[2]) == "less";
  const std::string folder = "/tmp/kestrava-window-timing-" + std::to_string(::getpid());
  std::filesystem::create_directories(folder + "/Docs");
  std::filesystem::create_directories(folder + "/Config");
  CPath::SetExecutablePathForTesting(folder + "/Kestrava");

  QApplication application(argc, argv);
  ScriptedQtPlatform platform;
  CMainFrame frame(platform);
  frame.resize(1000, 700);
  frame.show();
  CKestravaView& view = *frame.view();
  CKestravaDoc& doc = frame.doc();
  doc.OnInitialUpdate(std::vector<std::string>{});  // asks for a file: the scripted dialog chooses none
  view.session().database().setStoreLongTexts(lessMemory);
  // Loads as "Load GPX File" does and turns the event loop until the end.
  auto loadAndWait = [&doc](const std::string& path) {
    QEventLoop loop;
    QObject::connect(&doc.loader(), &CLoadController::ended, &loop, &QEventLoop::quit);
    doc.loadGpx(path);
    if (doc.loadRunning()) loop.exec();
  };
  StallMeter stall;

  QElapsedTimer clock;
  // The load's last step on the window's thread: from the end of the
  // worker's part to the filled list.
  QElapsedTimer commit;
  QObject::connect(&doc, &CKestravaDoc::loadRunningChanged, [&commit](bool running) {
    if (!running) commit.start();
  });
  stall.start();
  clock.start();
  loadAndWait(gpx);
  std::printf("list filled on the window's thread in %lld ms\n", static_cast<long long>(commit.elapsed()));
  const qint64 loadMs = clock.elapsed();
  const qint64 loadStall = stall.stop();
  QApplication::processEvents();
  std::printf("caches listed: %d\n", view.rowCount());
  std::printf("load to list: %lld ms, longest event-loop stall %lld ms\n", static_cast<long long>(loadMs),
              static_cast<long long>(loadStall));
  const long firstResidentKb = residentKilobytes("VmRSS:");
  std::printf("resident after load: %ld MB (peak %ld MB)\n", firstResidentKb / 1024,
              residentKilobytes("VmHWM:") / 1024);

  // The core's own sort, for comparison with a header tap.
  clock.start();
  view.session().sortByColumnHeader(u"Name");
  std::printf("core sort by Name (no view): %lld ms\n", static_cast<long long>(clock.elapsed()));
  view.tableModel().replaceRows([] {});
  for (int section = 1; section < view.columnCount(); ++section) {
    clock.start();
    view.headerTap(section);
    QApplication::processEvents();
    std::printf("sort by %s: %lld ms\n", view.headerText(section).toUtf8().constData(),
                static_cast<long long>(clock.elapsed()));
  }

  // A rating filter that shows about a third of the caches, then all again.
  if (auto* rating = dynamic_cast<RatingFilter*>(view.session().filters().FindById(kRatingsFilterId))) {
    rating->SetEnabled(true);
    rating->setDifficultyOn(true);
    rating->setDifficultyMode(RatingFilter::AtMost);
    rating->setDifficultyValue(2.0);
    clock.start();
    doc.refresh(false);
    QApplication::processEvents();
    std::printf("rating filter (%d shown): %lld ms\n", view.rowCount(), static_cast<long long>(clock.elapsed()));
    rating->SetEnabled(false);
    clock.start();
    doc.refresh(false);
    QApplication::processEvents();
    std::printf("filter off (%d shown): %lld ms\n", view.rowCount(), static_cast<long long>(clock.elapsed()));
  }

  // The search box typed into key by key, then emptied with Escape: each
  // keystroke from the key event to the list repainted.
  if (CQuickSearchBox* box = frame.searchBox()) {
    box->setFocus();
    QApplication::processEvents();
    qint64 slowest = 0;
    qint64 total = 0;
    const QString word = "dragon";
    for (QChar letter : word) {
      clock.start();
      QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (letter.unicode() - 'a'), Qt::NoModifier, QString(letter));
      QApplication::sendEvent(box, &press);
      view.viewport()->repaint();
      const qint64 ms = clock.elapsed();
      slowest = std::max(slowest, ms);
      total += ms;
      std::printf("search box \"%s\" (%d shown): %lld ms\n", box->text().toUtf8().constData(), view.rowCount(),
                  static_cast<long long>(ms));
    }
    clock.start();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &escape);
    view.viewport()->repaint();
    std::printf("search box emptied (%d shown): %lld ms\n", view.rowCount(), static_cast<long long>(clock.elapsed()));
    std::printf("search box keystroke: slowest %lld ms, mean %lld ms\n", static_cast<long long>(slowest),
                static_cast<long long>(total / word.size()));
  }

  // Cancel one second into a reload: how long until the window is back.
  qint64 cancelledAt = -1;
  QTimer::singleShot(1000, [&] {
    cancelledAt = clock.elapsed();
    doc.cancelLoad();
  });
  clock.start();
  stall.start();
  loadAndWait(gpx);
  const qint64 cancelMs = clock.elapsed() - cancelledAt;
  const qint64 cancelStall = stall.stop();
  std::printf("cancel to responsive: %lld ms (stall during the cancelled load %lld ms), %d caches kept\n",
              static_cast<long long>(cancelMs), static_cast<long long>(cancelStall), view.rowCount());

  // A reload that goes through: the old caches are freed on the way.
  clock.start();
  stall.start();
  loadAndWait(gpx);
  const qint64 reloadMs = clock.elapsed();
  std::printf("reload: %lld ms, longest event-loop stall %lld ms\n", static_cast<long long>(reloadMs),
              static_cast<long long>(stall.stop()));

  // Three more reloads: each frees the database before it, so what the
  // process holds stays what the first load took (within 10 %).
  long lastResidentKb = 0;
  for (int round = 1; round <= 3; ++round) {
    loadAndWait(gpx);
    // The old database is freed, and its memory trimmed, off the window's
    // thread: wait until what the process holds has stopped falling for a
    // second (at most ten), so a busy machine does not catch it half done.
    QElapsedTimer settle;
    settle.start();
    QElapsedTimer steady;
    steady.start();
    lastResidentKb = residentKilobytes("VmRSS:");
    while (steady.elapsed() < 1000 && settle.elapsed() < 10000) {
      QApplication::processEvents(QEventLoop::AllEvents, 50);
      const long now = residentKilobytes("VmRSS:");
      if (now < lastResidentKb - 1024) steady.start();
      lastResidentKb = now;
    }
    std::printf("resident after reload %d: %ld MB (peak %ld MB)\n", round, lastResidentKb / 1024,
                residentKilobytes("VmHWM:") / 1024);
  }
  std::printf("reload resident / first load: %.2f (at most 1.10)\n",
              static_cast<double>(lastResidentKb) / static_cast<double>(firstResidentKb));

  clock.start();
  doc.shutdown();
  std::printf("save at exit: %lld ms\n", static_cast<long long>(clock.elapsed()));
  std::error_code ignored;
  if (argc > 3)
    std::filesystem::copy_file(folder + "/Config/Kestrava.dat", argv[3],
                               std::filesystem::copy_options::overwrite_existing, ignored);
  std::filesystem::remove_all(folder, ignored);
  std::fflush(nullptr);
  std::_Exit(0);
}
