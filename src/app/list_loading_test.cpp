// The list over its table model, loads on the worker thread, and the keys
// and clicks of a desktop.
#include <gtest/gtest.h>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "app/app_test_support.h"
#include "app/cache_table_model.h"
#include "app/commands.h"
#include "app/desktop_settings.h"
#include "app/kestrava_app.h"
#include "app/load_progress_bar.h"
#include "cachedb/geocache.h"
#include "filters/cache_lists_filter.h"
#include "geo/distance_units.h"
#include "persist/text_util.h"
#include "platform/recording_platform.h"

namespace {

// Enough caches that reading them takes many chunks of the file.
std::vector<TestCache> manyCaches(int count) {
  std::vector<TestCache> caches;
  caches.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::string code = "GCL" + std::to_string(i);
    // The modulos keep coordinates valid for any count: latitudes run from -42.5 to 42.45 and
    // longitudes from -155 to 154.9. Cache 1700, for example, is back at latitude -42.5 but at
    // longitude 15. Owners repeat after 97, and the last field is true for every seventh cache.
    caches.push_back({code, "Cache number " + std::to_string(i) + " with a name of some length", "Owner " +
                      std::to_string(i % 97), (i % 1700) * 0.05 - 42.5, (i % 3100) * 0.1 - 155, 1000 + i, i % 7 == 0});
  }
  return caches;
}

// Adds two things to the window fixture: a file of 20000 caches, large enough for a load to be
// observed in progress, and a way to act in the middle of a load.
class ListLoadingTest : public WindowTest {
 protected:
  std::string bigFile() { return writeGpx(manyCaches(20000), "big.gpx"); }

  // Calls `during` once the load is under way (the event loop turns while
  // the load runs).
  void loadWhile(CKestravaView& view, const std::string& path, std::function<void()> during) {
    // The zero timer is queued before the load starts and fires once loadAndWait turns the event
    // loop. loadAndWait returns only after the load, so the callback may hold references to the
    // caller's locals. With the view as context the call is dropped if the view is destroyed
    // first.
    QTimer::singleShot(0, &view, during);
    loadAndWait(view, path);
  }
};

TEST_F(ListLoadingTest, LargeFileLoadsWhileTheEventLoopTurnsAndProgressAdvances) {
  CKestravaView& view = openThree();
  // Without a delay the progress bar shows from the start, so a fast machine cannot finish the
  // load before the bar appears.
  view.doc().setProgressDelay(0);
  int ticks = 0;
  QTimer ticker;
  ticker.setInterval(10);
  // The ticker lives on the window's thread, so it can only count while that thread's event loop
  // turns; a load that blocked it would leave ticks at 0.
  QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  std::vector<qint64> bytes;
  qint64 total = 0;
  bool barShown = false;
  // A lambda connected without a context object runs on the thread that emits the signal. This one
  // reads a widget and fills local variables, so loadProgress must be emitted on the window's
  // thread.
  QObject::connect(&view.doc(), &CKestravaDoc::loadProgress, [&](qint64 read, qint64 size, qint64) {
    bytes.push_back(read);
    total = size;
    // Kept once true, since the bar is hidden again by the time the load has ended.
    barShown = barShown || frame->loadProgressBar()->isVisible();
  });
  // The file is written before the ticker starts, so that only the load itself is timed.
  const std::string path = bigFile();
  ticker.start();
  loadAndWait(view, path);
  ticker.stop();

  EXPECT_EQ(view.rowCount(), 20000);
  EXPECT_GT(ticks, 0);
  ASSERT_FALSE(bytes.empty());
  // Sorted allows equal neighbours: a report may repeat a position but must not go back.
  EXPECT_TRUE(std::is_sorted(bytes.begin(), bytes.end()));
  EXPECT_GT(bytes.back(), 0);
  EXPECT_EQ(total, static_cast<qint64>(std::filesystem::file_size(path)));
  EXPECT_TRUE(barShown);
  EXPECT_FALSE(frame->loadProgressBar()->isVisible());
  EXPECT_FALSE(view.doc().loadRunning());
}

// While a file loads the status bar names it, not the empty list's "0 of 0
// caches" and "No GPX file"; afterwards it shows the loaded list.
TEST_F(ListLoadingTest, TheStatusBarNamesTheFileWhileItLoads) {
  // Starting with no file gives the empty list, whose own status texts must not show through
  // during the load.
  CKestravaView& view = open("");
  QString caches, file, unit;
  const std::string path = bigFile();
  // The unit set just before (as the first start sets it) shows at once.
  view.doc().session().centre.setUnitDivisor(1000);
  // The labels are only copied in the callback and compared after the load, when their text has
  // already changed again.
  loadWhile(view, path, [&] {
    caches = frame->findChild<QLabel*>("statusCaches")->text();
    file = frame->findChild<QLabel*>("statusFile")->text();
    unit = frame->findChild<QLabel*>("statusUnit")->text();
  });
  EXPECT_EQ(caches, "Loading");
  EXPECT_EQ(file, "big.gpx");
  EXPECT_EQ(unit, "Kilometers");
  EXPECT_EQ(frame->findChild<QLabel*>("statusCaches")->text(), "20000 of 20000 caches");
  EXPECT_EQ(frame->findChild<QLabel*>("statusFile")->text(), "big.gpx");
}

// The thread changes where the load runs, not what it gives: the window's
// rows and texts are those of the same load run on the caller's thread.
TEST_F(ListLoadingTest, BackgroundLoadListsWhatALoadOnTheCallingThreadLists) {
  CKestravaView& view = openThree();
  const std::string path = bigFile();
  loadAndWait(view, path);

  RecordingPlatform recorder;
  CacheListSession::Options options;
  // The reference session must not write program files, or it could overwrite those of the window
  // it is compared with.
  options.writeProgramFiles = false;
  CacheListSession reference(recorder, options);
  ASSERT_EQ(reference.loadGpx(path), CacheDatabase::LoadOk);
  ASSERT_EQ(view.rowCount(), static_cast<int>(reference.rows().size()));
  // Every 997th row is compared, from 0 to 19940: 21 rows spread over the whole list instead of
  // all 20000.
  for (int row = 0; row < view.rowCount(); row += 997) {
    const std::vector<ListCell>& cells = reference.rows()[static_cast<size_t>(row)].cells;
    for (int section = 0; section < view.columnCount(); ++section) {
      const ListCell& cell = cells[static_cast<size_t>(section)];
      // An image index of 0 or more marks a picture cell, which is compared by index; a negative
      // one means the cell is text.
      if (cell.image >= 0)
        EXPECT_EQ(view.cellData(row, section, CCacheTableModel::kImageRole).toInt(), cell.image);
      else
        EXPECT_EQ(view.cellText(row, section), toQString(cell.text)) << row << " " << section;
    }
  }
}

TEST_F(ListLoadingTest, CommandsThatReachTheDatabaseAreDisabledWhileALoadRuns) {
  CKestravaView& view = openThree();
  // Each flag starts as the opposite of what is expected, so the test fails if the callback never
  // runs. Exit and Help stay usable during a load because they do not need the database.
  bool filters = true, load = true, performance = true, exit = false, help = false;
  loadWhile(view, writeGpx(threeCaches(), "again.gpx"), [&] {
    filters = frame->commandAction(kCmdFilters)->isEnabled();
    load = frame->commandAction(kCmdLoadGpxFile)->isEnabled();
    performance = frame->commands().isEnabled(kCmdPerformance);
    exit = frame->commandAction(kCmdExit)->isEnabled();
    help = frame->commands().isEnabled(kCmdHelp);
  });
  EXPECT_FALSE(filters);
  EXPECT_FALSE(load);
  EXPECT_FALSE(performance);
  EXPECT_TRUE(exit);
  EXPECT_TRUE(help);
  // The commands must come back when the load ends, not stay disabled.
  EXPECT_TRUE(frame->commandAction(kCmdFilters)->isEnabled());
}

TEST_F(ListLoadingTest, TapsOpenNothingWhileALoadRuns) {
  CKestravaView& view = openThree();
  // With single taps on, this click would open a page at any other time, so an empty list of
  // opened documents shows that the running load blocked it.
  view.doc().setSingleTapOpens(true);
  loadWhile(view, writeGpx(threeCaches(), "again.gpx"), [&] {
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rowPoint(view, 0));
    rightClick(view, rowPoint(view, 0));
  });
  EXPECT_TRUE(platform.openedDocuments.empty());
  EXPECT_TRUE(platform.menusShown.empty());
}

TEST_F(ListLoadingTest, CancelLeavesListDatabaseAndFilesAsTheyWere) {
  CKestravaView& view = openThree();
  const std::string big = bigFile();
  const QStringList codes = column(view, 1);
  // The address is kept as well as the contents: a cancelled load must leave the same database
  // object in place, not an equal copy, because the rows point into it.
  CacheDatabase* database = &view.session().database();
  const std::string path = view.session().gpxPath;
  const std::string defaultFile = readFileBytes(CacheListSession::defaultGpxFilePath());
  // Cleared so that a change made by the cancelled load would show.
  view.session().settingsDirty = false;
  // The real button is clicked, so its connection to the load is tested along with the cancelling.
  loadWhile(view, big, [&] { frame->loadProgressBar()->cancelButton()->click(); });

  EXPECT_EQ(column(view, 1), codes);
  EXPECT_EQ(&view.session().database(), database);
  EXPECT_EQ(view.session().database().caches.size(), 3u);
  EXPECT_EQ(view.session().gpxPath, path);
  EXPECT_EQ(readFileBytes(CacheListSession::defaultGpxFilePath()), defaultFile);
  EXPECT_FALSE(view.session().settingsDirty);
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_FALSE(view.doc().loadRunning());
  EXPECT_TRUE(frame->commandAction(kCmdFilters)->isEnabled());
  // The list still answers: the next load goes through.
  loadAndWait(view, big);
  EXPECT_EQ(view.rowCount(), 20000);
}

TEST_F(ListLoadingTest, ClosingTheWindowDuringALoadCancelsItAndSaves) {
  CKestravaView& view = openThree();
  view.session().userAlias = u"leaving";
  // The window is closed from inside the wait for the load, so closing has to end the load first;
  // the three rows show that none of the big file was taken over.
  loadWhile(view, bigFile(), [&] { frame->close(); });
  EXPECT_EQ(view.rowCount(), 3);
  CacheListSession reread(platform);
  reread.loadSettings();
  EXPECT_EQ(reread.userAlias, u"leaving");
}

TEST_F(ListLoadingTest, DeleteAndRedrawTellTheViewOnlyTheirRow) {
  CKestravaView& view = openThree();
  CCacheTableModel& table = view.tableModel();
  QSignalSpy resets(&table, &QAbstractItemModel::modelReset);
  QSignalSpy removed(&table, &QAbstractItemModel::rowsRemoved);
  QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);

  // Redrawing one cache must be a single dataChanged that covers its row from end to end. The
  // signal's first two arguments are the top left and bottom right cells.
  view.tableModel().cacheChanged(2);
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 2);
  EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 2);
  EXPECT_EQ(changed[0][1].value<QModelIndex>().column(), view.columnCount() - 1);

  platform.menuScripts.push_back(choose("Ignore Cache"));
  rightClick(view, rowPoint(view, 1));
  ASSERT_EQ(removed.size(), 1);
  // rowsRemoved carries the parent, the first and the last row; first and last both being 1 means
  // that one row went.
  EXPECT_EQ(removed[0][1].toInt(), 1);
  EXPECT_EQ(removed[0][2].toInt(), 1);
  // A model reset would make the view drop its selection and current row, so removing a row must
  // not use one.
  EXPECT_EQ(resets.size(), 0);
  EXPECT_EQ(column(view, 1), QStringList({"GCA", "GCB"}));
}

TEST_F(ListLoadingTest, SortingAndFilteringKeepTheSelectedCache) {
  CKestravaView& view = openThree();
  QSignalSpy resets(&view.tableModel(), &QAbstractItemModel::modelReset);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rowPoint(view, 1));  // GCC
  ASSERT_EQ(view.selectedCache()->code, u"GCC");
  // Gives an empty string unless exactly one row is selected, so a lost or a doubled selection
  // fails the comparison too.
  auto selectedCode = [&view] {
    const QModelIndexList rows = view.selectionModel()->selectedRows();
    return rows.size() == 1 ? view.cellText(rows[0].row(), 1) : QString();
  };

  // The two taps take GCC from row 1 to row 0, so a selection kept by row number would end up on
  // another cache.
  view.headerTap(section(view, kNameColumn));
  view.headerTap(section(view, kNameColumn));  // descending: Charlie, Bravo, Alpha
  EXPECT_EQ(column(view, 1), QStringList({"GCC", "GCB", "GCA"}));
  EXPECT_EQ(selectedCode(), "GCC");
  EXPECT_EQ(resets.size(), 0) << "a sort moves rows, it does not rebuild them";

  // The filter is changed directly, which the list does not notice until refresh. GCB is first in
  // the file, hence index 0. The refresh then puts GCC at row 1 again, and the selection has to
  // follow it there.
  view.session().cacheListsFilter()->Ignore(*view.session().database().caches[0]);  // GCB
  view.doc().refresh(false);
  EXPECT_EQ(column(view, 1), QStringList({"GCA", "GCC"}));
  EXPECT_EQ(selectedCode(), "GCC");
  EXPECT_EQ(view.selectedCache()->code, u"GCC");
}

TEST_F(ListLoadingTest, FailedLoadShowsItsMessageAndKeepsTheList) {
  CKestravaView& view = openThree();
  CacheDatabase* database = &view.session().database();
  loadAndWait(view, folder.documents() + "/missing.gpx");
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].title, u"GPX File Loading Failure");
  // The text joins the path with the system's own wording for the error and ends in a line break,
  // so the comparison is exact down to that last character.
  EXPECT_EQ(platform.messages[0].text, u"Cannot open " + fromUtf8(folder.documents()) + u"/missing.gpx for reading: No such file or directory\n");
  EXPECT_EQ(column(view, 1), QStringList({"GCA", "GCC", "GCB"}));
  EXPECT_EQ(&view.session().database(), database);
}

TEST_F(ListLoadingTest, DistanceHeaderNamesTheUnit) {
  CKestravaView& view = openThree();
  const int distance = section(view, kDistanceColumn);
  EXPECT_EQ(view.headerText(distance), "Dist. (mi)");
  struct Case {
    double divisor;
    QString caption;
  } cases[] = {{kKilometreDivisor, "Dist. (km)"}, {kNauticalMileDivisor, "Dist. (nm)"}, {kStatuteMileDivisor, "Dist. (mi)"}};
  // The last case returns to miles, which shows that the caption follows the unit both ways. The
  // session's header stays "Dist." throughout: the unit is added for display only and must not
  // reach the stored column.
  for (const Case& c : cases) {
    view.session().centre.setUnitDivisor(c.divisor);
    view.doc().refresh(true);
    EXPECT_EQ(view.headerText(distance), c.caption);
    EXPECT_EQ(view.session().columns[kDistanceColumn].header, u"Dist.");
  }
  // A tap on the captioned header still sorts by distance.
  view.headerTap(distance);
  // Sorting must not look the column up by its displayed caption, which no longer matches the
  // stored header.
  EXPECT_EQ(column(view, 1), QStringList({"GCB", "GCC", "GCA"}));
}

TEST_F(ListLoadingTest, DesktopClickSelectsAndDoubleClickOpens) {
  CKestravaView& view = openThree();
  // Guards the rest of the test: with single taps on, the first click would already open the page.
  ASSERT_FALSE(view.singleTapOpens());
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rowPoint(view, 1));
  EXPECT_TRUE(platform.openedDocuments.empty());
  EXPECT_EQ(view.selectedCache()->code, u"GCC");
  // The current index must follow the click, since the keyboard commands act on the current row.
  EXPECT_EQ(view.currentIndex().row(), 1);
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, rowPoint(view, 1));
  EXPECT_EQ(platform.openedDocuments.size(), 1u);
}

TEST_F(ListLoadingTest, TouchScreenTapsAreKeptBesideTheSettingsFile) {
  CKestravaView& view = openThree();
  // The first start chose for the machine (no touch screen here) and wrote it down.
  QSettings desktop(desktopSettingsFile(), QSettings::IniFormat);
  EXPECT_EQ(desktop.value("list/singleTapOpens").toBool(), false);
  view.doc().setSingleTapOpens(true);
  // This object has its own view of the file, so sync is needed to pick up what the document wrote
  // through another one.
  desktop.sync();
  EXPECT_EQ(desktop.value("list/singleTapOpens").toBool(), true);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rowPoint(view, 0));
  EXPECT_EQ(platform.openedDocuments.size(), 1u);
}

TEST_F(ListLoadingTest, EnterOpensTheCurrentRowsPage) {
  CKestravaView& view = openThree();
  view.setCurrentIndex(view.tableModel().index(2, 1));
  QTest::keyClick(&view, Qt::Key_Return);
  ASSERT_EQ(platform.openedDocuments.size(), 1u);
  EXPECT_EQ(view.selectedCache()->code, u"GCB");
  // Qt::Key_Enter is the keypad's key and Qt::Key_Return the main one, so both need handling. Each
  // press opens the page, even when it is the same one again.
  QTest::keyClick(&view, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(platform.openedDocuments.size(), 2u);
}

// Here the current row alone decides which cache is meant, as no mouse position is given. Opening
// the menu selects that cache, just as a right click does.
TEST_F(ListLoadingTest, MenuKeyAndShiftF10OpenTheRowsMenu) {
  CKestravaView& view = openThree();
  view.setCurrentIndex(view.tableModel().index(1, 1));
  QTest::keyClick(&view, Qt::Key_Menu);
  ASSERT_EQ(platform.menusShown.size(), 1u);
  EXPECT_EQ(view.selectedCache()->code, u"GCC");
  view.setCurrentIndex(view.tableModel().index(0, 1));
  QTest::keyClick(&view, Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(platform.menusShown.size(), 2u);
  EXPECT_EQ(view.selectedCache()->code, u"GCA");
  EXPECT_TRUE(platform.openedDocuments.empty());
}

}  // namespace

TEST_F(ListLoadingTest, TheProgressTextFitsItsBarOnANarrowWindow) {
  openThree();
  frame->resize(360, 480);
  CLoadProgressBar& progress = *frame->loadProgressBar();
  progress.showProgress(1024LL * 1024 * 300, 1024LL * 1024 * 1500, 123456);
  // The resize and the new text only reach the bar's geometry once the pending layout events have
  // run.
  QCoreApplication::processEvents();
  QProgressBar& bar = *progress.bar();
  EXPECT_GE(bar.width(), bar.fontMetrics().horizontalAdvance(bar.text()) + 8) << bar.text().toStdString();
  // The figures grow during the load; the bar does not have to.
  const int width = bar.minimumWidth();
  // Both the bytes and the last figure are now five times the first ones, giving a longer text.
  // The minimum width must already have room for it, or the bar would shift while a file loads.
  progress.showProgress(1024LL * 1024 * 1500, 1024LL * 1024 * 1500, 617280);
  EXPECT_EQ(bar.minimumWidth(), width);
  progress.hide();
}
