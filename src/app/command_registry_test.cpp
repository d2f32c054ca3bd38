// The command registry, the document's models as a second view sees them,
// and loads that run while the caller's event loop goes on.
#include "app/command_registry.h"

#include <QAction>
#include <QSignalSpy>
#include <QTreeView>
#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "app/commands.h"
#include "app/load_controller.h"
#include "cachedb/geocache.h"
#include "platform/recording_platform.h"

namespace {

// Goes through the three conditions of isEnabled(): each disabled case lacks exactly one of
// handler, check and gate. The action is made before any handler exists, which the registry
// allows.
TEST(CommandRegistryTest, ACommandRunsOnlyWithAHandlerItsCheckAndTheGate) {
  CCommandRegistry registry;
  int runs = 0;
  bool checked = true;
  bool gateOpen = true;
  QAction* action = registry.action(kCmdSearch);
  EXPECT_EQ(action->text(), "Search");
  EXPECT_EQ(action->data().toInt(), kCmdSearch);
  EXPECT_EQ(registry.action(kCmdSearch), action) << "one action per command";
  EXPECT_EQ(registry.findAction(kCmdExit), nullptr);

  struct Case {
    bool handler;
    bool check;
    bool gate;
    bool enabled;
  } cases[] = {{false, true, true, false},
               {true, true, true, true},
               {true, false, true, false},
               {true, true, false, false}};
  // The gate and the check read their flags by reference, so each case changes the answer by
  // setting a variable, without installing the gate again.
  registry.setGate([&gateOpen](int) { return gateOpen; });
  for (const Case& c : cases) {
    runs = 0;
    checked = c.check;
    gateOpen = c.gate;
    if (c.handler)
      registry.add(kCmdSearch, [&runs] { ++runs; }, [&checked] { return checked; });
    else
      registry.add(kCmdSearch, nullptr);
    // Changing a flag does not reach the action by itself. Without this call action->isEnabled()
    // would still give the answer of the case before.
    registry.updateActions();
    EXPECT_EQ(registry.isEnabled(kCmdSearch), c.enabled);
    EXPECT_EQ(action->isEnabled(), c.enabled);
    action->trigger();
    registry.run(kCmdSearch);
    // An enabled command runs twice, once by the trigger and once by run(). A disabled one stays
    // at 0 both ways, as QAction ignores the trigger and run() returns early.
    EXPECT_EQ(runs, c.enabled ? 2 : 0);
  }
}

TEST(CommandRegistryTest, AHandlerMayReplaceItselfAndEveryRunSaysStatesMayHaveChanged) {
  CCommandRegistry registry;
  QSignalSpy changed(&registry, &CCommandRegistry::stateChanged);
  std::vector<int> order;
  // The first run notes 1 and puts a new handler in its own place; run() works on a copy, so the
  // running handler outlives that. The second run finds the new handler and notes 2.
  registry.add(kCmdSearch, [&] {
    order.push_back(1);
    registry.add(kCmdSearch, [&order] { order.push_back(2); });
  });
  const qsizetype afterAdd = changed.size();
  registry.run(kCmdSearch);
  registry.run(kCmdSearch);
  EXPECT_EQ(order, std::vector<int>({1, 2}));
  // Each of the two runs sends the signal when its handler has returned, and the add() inside the
  // first sends one more, so two is a lower bound.
  EXPECT_GE(changed.size(), afterAdd + 2);
  registry.run(kCmdExit);  // no such command: nothing runs
  EXPECT_EQ(order.size(), 2u);
}

class DocumentTest : public WindowTest {};

// The house a second view lives in: the document's table and selection
// models. A view made on them follows every change of the list by the
// models' signals alone, and shares the selection with the list.
TEST_F(DocumentTest, ASecondViewFollowsTheListAndSharesItsSelection) {
  CKestravaView& view = openThree();
  CKestravaDoc& doc = view.doc();
  QTreeView second;
  second.setModel(&doc.tableModel());
  second.setSelectionModel(&doc.selectionModel());
  auto secondCodes = [&second] {
    QStringList codes;
    for (int row = 0; row < second.model()->rowCount(); ++row)
      codes << second.model()->index(row, 1).data().toString();
    return codes;
  };
  EXPECT_EQ(secondCodes(), QStringList({"GCA", "GCC", "GCB"}));

  // The click goes to the first view. The second knows of it through the shared selection model,
  // where row 1 is GCC.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rowPoint(view, 1));
  ASSERT_EQ(second.selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(second.selectionModel()->selectedRows()[0].row(), 1);

  // The spies start after the click, so their counts cover just the steps below, each of which
  // should use its own kind of signal.
  QSignalSpy resets(&doc.tableModel(), &QAbstractItemModel::modelReset);
  QSignalSpy layouts(&doc.tableModel(), &QAbstractItemModel::layoutChanged);
  QSignalSpy removed(&doc.tableModel(), &QAbstractItemModel::rowsRemoved);
  QSignalSpy changed(&doc.tableModel(), &QAbstractItemModel::dataChanged);
  view.headerTap(section(view, kNameColumn));
  // Sorting by name moves GCC from row 1 to row 0, and the selection has to follow the cache and
  // not the row number.
  EXPECT_EQ(secondCodes(), QStringList({"GCC", "GCB", "GCA"}));
  EXPECT_EQ(layouts.size(), 1);
  EXPECT_EQ(second.selectionModel()->selectedRows()[0].row(), 0) << "GCC stays selected";

  // A refresh sorts by distance again, which undoes the order by name, and arrives as a reset.
  doc.refresh(false);
  EXPECT_EQ(resets.size(), 1);
  EXPECT_EQ(secondCodes(), QStringList({"GCA", "GCC", "GCB"}));
  doc.tableModel().distancesChanged();
  ASSERT_EQ(changed.size(), 1);
  // Argument 1 of dataChanged is the bottom right cell; row 2 is the last of three, so the signal
  // reaches the end of the list.
  EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 2);
  doc.removeFromList(*doc.session().rows()[0].cache);
  EXPECT_EQ(removed.size(), 1);
  EXPECT_EQ(secondCodes(), QStringList({"GCC", "GCB"}));
  // Still the one reset from the refresh: the removal was told by rowsRemoved alone.
  EXPECT_EQ(resets.size(), 1);
}

TEST_F(DocumentTest, CentreOnMeasuresFromThePositionAndEndsFollowing) {
  CKestravaView& view = openThree();
  QSignalSpy chosen(&view.doc(), &CKestravaDoc::centreChosen);
  // Cleared first, so that the flag found set at the end comes from centreOn().
  view.session().settingsDirty = false;
  view.doc().centreOn(2.0, 0.0);
  EXPECT_EQ(chosen.size(), 1);
  // Seen from latitude 2.0 the order is the reverse of GCA, GCC, GCB, the one the list opens with.
  EXPECT_EQ(column(view, 1), QStringList({"GCB", "GCC", "GCA"}));
  EXPECT_TRUE(view.session().settingsDirty);
}

// The members are built in the order declared, each from the one before it, and destroyed in
// reverse, so the loader goes before the session it was given. Keep that order.
class LoadControllerTest : public ProgramFolderTest {
 protected:
  LoadControllerTest() : session(recorder), loader(session) {}

  RecordingPlatform recorder;
  CacheListSession session;
  CLoadController loader;
};

// start() returns at once; the rest comes by signals, in this order, on the
// caller's thread, while its event loop turns.
TEST_F(LoadControllerTest, ALoadReportsByItsSignalsAndFinishesOnTheCallersThread) {
  const std::string path = writeGpx(threeCaches());
  std::vector<std::string> events;
  QObject::connect(&loader, &CLoadController::started, [&] { events.push_back("started"); });
  QObject::connect(&loader, &CLoadController::stopped, [&] { events.push_back("stopped"); });
  QObject::connect(&loader, &CLoadController::finished, [&] {
    events.push_back(loader.running() ? "finished while running" : "finished");
    EXPECT_EQ(loader.pending().result, CacheDatabase::LoadOk);
    // The loader only holds the result as pending. This call by the listener is what puts the rows
    // and the path into the session.
    session.finishLoad(loader.pending());
  });
  QObject::connect(&loader, &CLoadController::failed, [&] { events.push_back("failed"); });
  QObject::connect(&loader, &CLoadController::ended, [&] { events.push_back("ended"); });
  ASSERT_TRUE(loader.start(path));
  EXPECT_TRUE(loader.running());
  EXPECT_FALSE(loader.start(path)) << "one load at a time";
  EXPECT_EQ(events, std::vector<std::string>({"started"}));
  // Making the spy after start() misses nothing, because the ending is reported only once wait()
  // turns the event loop.
  QSignalSpy ended(&loader, &CLoadController::ended);
  ASSERT_TRUE(ended.wait(30000));
  EXPECT_EQ(events, std::vector<std::string>({"started", "stopped", "finished", "ended"}));
  EXPECT_EQ(session.rows().size(), 3u);
  EXPECT_EQ(session.gpxPath, path);

  events.clear();
  ASSERT_TRUE(loader.start(folder.documents() + "/missing.gpx"));
  ASSERT_TRUE(ended.wait(30000));
  EXPECT_EQ(events, std::vector<std::string>({"started", "stopped", "failed", "ended"}));
  // The failed load leaves the three rows of the earlier one in place.
  EXPECT_EQ(session.rows().size(), 3u);
  // One message over both loads: the good one showed none.
  ASSERT_EQ(recorder.messages.size(), 1u);
  EXPECT_EQ(recorder.messages[0].title, u"GPX File Loading Failure");
}

TEST_F(LoadControllerTest, ShutDownDuringALoadWaitsForTheWorkerAndSendsNothingMore) {
  std::vector<TestCache> caches;
  // So many caches make it likely that the worker is still reading when shutDown() is called.
  for (int i = 0; i < 20000; ++i) caches.push_back({"GCS" + std::to_string(i), "Name", "Owner", 1, 1, 100 + i});
  QSignalSpy ended(&loader, &CLoadController::ended);
  QSignalSpy cancelled(&loader, &CLoadController::cancelled);
  ASSERT_TRUE(loader.start(writeGpx(caches, "big.gpx")));
  loader.shutDown();
  EXPECT_FALSE(loader.running());
  // Shutting down is final: the loader is idle again, yet it refuses a new start.
  EXPECT_FALSE(loader.start(writeGpx(threeCaches())));
  // Delivers whatever signal might still be queued for this thread; without it the zero counts
  // below would prove little.
  QCoreApplication::processEvents();
  EXPECT_EQ(ended.size(), 0);
  EXPECT_EQ(cancelled.size(), 0);
  EXPECT_TRUE(session.rows().empty());
  EXPECT_TRUE(session.gpxPath.empty());
}

}  // namespace
