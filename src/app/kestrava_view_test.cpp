/*
 * Drives a whole window with clicks, header taps, menus and commands, then checks the view's
 * cells, the session and the calls the platform recorded. Every test starts from openThree, whose
 * three caches list by distance as GCA, GCC, GCB, so rows 0, 1 and 2 stand for those codes until
 * something sorts or removes them. Answers to menus, messages and file dialogs are queued on the
 * platform before the action that asks for them. Where a test is about saving, settingsDirty is
 * cleared first or a second session reads the settings back.
 */
#include "app/kestrava_view.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <algorithm>
#include <gtest/gtest.h>

#include "app/app_test_support.h"
#include "app/commands.h"
#include "cachedb/geocache.h"
#include "filters/cache_lists_filter.h"

// Neither the codes nor the names are in alphabetical order here (C comes before B), so a list
// sorted by either would fail; only the distance order fits.
TEST_F(WindowTest, LoadedCachesAreListedByDistance) {
  CKestravaView& view = openThree();
  EXPECT_EQ(column(view, section(view, kWaypointColumn)), QStringList({"GCA", "GCC", "GCB"}));
  EXPECT_EQ(column(view, section(view, kNameColumn)), QStringList({"Alpha", "Charlie", "Bravo"}));
  EXPECT_TRUE(platform.messages.empty());
  EXPECT_TRUE(platform.fileDialogs.empty());
}

// The captions are compared in section order, so this pins the default order as well as the
// default choice of columns.
TEST_F(WindowTest, ColumnsAreTheTwelveDefaultsWideEnoughForTheirCaptions) {
  CKestravaView& view = openThree();
  QStringList captions;
  for (int i = 0; i < view.columnCount(); ++i) captions << view.headerText(i);
  EXPECT_EQ(captions, QStringList({"Type", "Waypoint", "TB", "Note", "Found", "Name", "Diff.", "Terr.", "Dist. (mi)",
                                   "Bearing", "Owner", "Last Found"}));
  // The settings file's narrow widths are widened on the window's first
  // start; "Name" at least keeps its own.
  EXPECT_GT(view.columnWidth(0), 12);
  // stretchNameColumn gives "Name" the larger of its kept width and what the other columns leave
  // of the viewport. The result depends on the window's size, so only the lower bound can be
  // tested.
  EXPECT_GE(view.columnWidth(5), 200);
  // fittedWidth takes the larger of the caption plus 30 pixels (12 for margins, 18 for the sort
  // arrow) and the sample value plus 12. The exact figure varies with the font, hence a comparison
  // and not a number.
  EXPECT_GT(view.columnWidth(section(view, kDistanceColumn)), 56);
}

// Row 0 is GCA, which has a travel bug, and row 1 is GCC, which has none; the pair covers both
// outcomes of the same column.
TEST_F(WindowTest, ImageCellsCarryTheirStripIndexes) {
  CKestravaView& view = openThree();
  EXPECT_EQ(view.cellData(0, 0, CCacheTableModel::kImageRole).toInt(), 0);  // traditional
  EXPECT_EQ(view.cellData(0, section(view, kTravelBugColumn), CCacheTableModel::kImageRole).toInt(), kTravelBugImage);
  // A cache without a travel bug still carries an image index, that of the blank picture.
  EXPECT_EQ(view.cellData(1, section(view, kTravelBugColumn), CCacheTableModel::kImageRole).toInt(),
            kBlankImage);
  // kImageRole only gives the index; Qt's own delegate draws what DecorationRole returns, so the
  // icon needs its own check.
  EXPECT_FALSE(view.cellData(0, 0, Qt::DecorationRole).value<QIcon>().isNull());
}

// The list is already sorted by distance after opening, so the first tap reverses it instead of
// starting a fresh ascending sort.
TEST_F(WindowTest, HeaderTapReversesTheColumnAndTapsAgainBack) {
  CKestravaView& view = openThree();
  int distance = section(view, kDistanceColumn);
  view.headerTap(distance);
  EXPECT_EQ(column(view, 1), QStringList({"GCB", "GCC", "GCA"}));
  EXPECT_EQ(view.header()->sortIndicatorOrder(), Qt::DescendingOrder);
  view.headerTap(distance);
  EXPECT_EQ(column(view, 1), QStringList({"GCA", "GCC", "GCB"}));
}

TEST_F(WindowTest, ClickOnAHeaderSortsByThatColumn) {
  CKestravaView& view = openThree();
  QHeaderView* header = view.header();
  int name = section(view, kNameColumn);
  // sectionViewportPosition is the section's left edge in the header's viewport. Ten pixels
  // further in lies within the section but clear of its border, where a press would begin a resize
  // instead of a click.
  QPoint point(header->sectionViewportPosition(name) + 10, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
  // A fresh column sorts ascending, with the arrow saying so; a second
  // click reverses it.
  EXPECT_EQ(column(view, name), QStringList({"Alpha", "Bravo", "Charlie"}));
  // The indicator is set apart from the rows, so section, direction and visibility are checked as
  // well as the order of the names.
  EXPECT_EQ(header->sortIndicatorSection(), name);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
  EXPECT_TRUE(header->isSortIndicatorShown());
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
  EXPECT_EQ(column(view, name), QStringList({"Charlie", "Bravo", "Alpha"}));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

// doubleTapOpensPage is left as the session has it on opening; with single taps switched on, one
// click both selects row 1 and opens its page.
TEST_F(WindowTest, OneTapOpensThePageWhenDoubleTapIsOff) {
  CKestravaView& view = openThree();
  view.doc().setSingleTapOpens(true);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rowPoint(view, 1));
  ASSERT_EQ(platform.openedDocuments.size(), 1u);
  EXPECT_EQ(view.selectedCache()->code, u"GCC");
  // The platform is handed the session's own page path, and the page must already be on disk when
  // it is opened.
  EXPECT_EQ(platform.openedDocuments[0], view.session().cachePagePath);
  EXPECT_TRUE(std::filesystem::exists(view.session().cachePagePath));
  EXPECT_EQ(std::filesystem::path(view.session().cachePagePath).parent_path(), folder.file("/Docs"));
}

// Both switches are on here: doubleTapOpensPage holds back the single tap even though
// setSingleTapOpens is true. The first click therefore only selects, and the double click opens
// exactly one page.
TEST_F(WindowTest, DoubleTapOpensThePageOnceWhenDoubleTapIsOn) {
  CKestravaView& view = openThree();
  view.doc().setSingleTapOpens(true);
  view.session().doubleTapOpensPage = true;
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rowPoint(view, 2));
  EXPECT_TRUE(platform.openedDocuments.empty());
  EXPECT_EQ(view.selectedCache()->code, u"GCB");
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, rowPoint(view, 2));
  EXPECT_EQ(platform.openedDocuments.size(), 1u);
}

// The click opens the page and the double click that follows on the same row must not open it
// again, so the count stays at 1.
TEST_F(WindowTest, DoubleTapWithDoubleTapOffOpensOnlyForTheFirstTap) {
  CKestravaView& view = openThree();
  view.doc().setSingleTapOpens(true);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rowPoint(view, 0));
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, rowPoint(view, 0));
  EXPECT_EQ(platform.openedDocuments.size(), 1u);
}

// Below the last row there is no index to select: tappedRow reports -1 and selectedCache is null,
// so callers have to check for null.
TEST_F(WindowTest, TapOnEmptySpaceSelectsNothingAndOpensNothing) {
  CKestravaView& view = openThree();
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, belowRows(view));
  EXPECT_EQ(view.tappedRow(), -1);
  EXPECT_EQ(view.selectedCache(), nullptr);
  EXPECT_TRUE(platform.openedDocuments.empty());
}

// A right click takes the place of tap and hold. It also selects the row under it, so the menu's
// commands act on GCC and not on an earlier selection.
TEST_F(WindowTest, TapAndHoldOnARowShowsTheCacheMenu) {
  CKestravaView& view = openThree();
  rightClick(view, rowPoint(view, 1));
  ASSERT_EQ(platform.menusShown.size(), 1u);
  EXPECT_EQ(platform.menusShown[0],
            QStringList({"Show Hints", "", "Field Notes", "Set As Center", "", "Ignore Cache",
                         "Ignore Caches By This Owner", "", "View Online", "", "Dismiss Menu"}));
  EXPECT_EQ(view.selectedCache()->code, u"GCC");
  EXPECT_EQ(view.tappedRow(), 1);
  EXPECT_TRUE(platform.openedDocuments.empty());
}

// The button stays down while the macro turns the event loop for up to 5000 ms, so the menu must
// come from the hold itself and not from the release.
TEST_F(WindowTest, PenHeldOnARowOpensTheMenuWithoutOpeningThePage) {
  CKestravaView& view = openThree();
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, rowPoint(view, 0));
  QTRY_COMPARE_WITH_TIMEOUT(platform.menusShown.size(), size_t(1), 5000);
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, rowPoint(view, 0));
  EXPECT_TRUE(platform.openedDocuments.empty());
}

TEST_F(WindowTest, TapAndHoldOnEmptySpaceShowsNoMenu) {
  CKestravaView& view = openThree();
  rightClick(view, belowRows(view));
  EXPECT_TRUE(platform.menusShown.empty());
}

// The flag is cleared after opening, so if it is set at the end this menu did it.
TEST_F(WindowTest, DismissMenuChangesNothing) {
  CKestravaView& view = openThree();
  view.session().settingsDirty = false;
  platform.menuScripts.push_back(choose("Dismiss Menu"));
  rightClick(view, rowPoint(view, 0));
  EXPECT_EQ(view.rowCount(), 3);
  EXPECT_FALSE(view.session().settingsDirty);
}

TEST_F(WindowTest, SetAsCenterMeasuresFromTheCache) {
  CKestravaView& view = openThree();
  platform.menuScripts.push_back(choose("Set As Center"));
  // Measured from GCB the order turns round: GCB itself is at 0.00, GCC lies between, and GCA,
  // nearest before, is now the farthest.
  rightClick(view, rowPoint(view, 2));  // GCB at 2 degrees north
  EXPECT_EQ(view.session().centre.latitude, 2.0);
  EXPECT_EQ(column(view, 1), QStringList({"GCB", "GCC", "GCA"}));
  EXPECT_EQ(view.cellText(0, section(view, kDistanceColumn)), "0.00");
  EXPECT_TRUE(view.session().settingsDirty);
}

// The filter records ids, not codes: GCC has id 3, the number expected below. Its row was selected
// by the right click, so the selection must end with the row.
TEST_F(WindowTest, IgnoreCacheRemovesItsRow) {
  CKestravaView& view = openThree();
  platform.menuScripts.push_back(choose("Ignore Cache"));
  rightClick(view, rowPoint(view, 1));
  EXPECT_EQ(column(view, 1), QStringList({"GCA", "GCB"}));
  EXPECT_EQ(view.session().rows().size(), 2u);
  EXPECT_EQ(view.selectedCache(), nullptr);
  EXPECT_EQ(view.session().cacheListsFilter()->ignoredIds(), std::vector<int32_t>({3}));
  EXPECT_TRUE(view.session().settingsDirty);
}

// Ignoring and hiding are separate: with showIgnored set the id is still recorded, but the filter
// lets the row through.
TEST_F(WindowTest, IgnoreCacheKeepsTheRowWhileIgnoredCachesAreShown) {
  CKestravaView& view = openThree();
  view.session().cacheListsFilter()->showIgnored = true;
  platform.menuScripts.push_back(choose("Ignore Cache"));
  rightClick(view, rowPoint(view, 1));
  EXPECT_EQ(column(view, 1), QStringList({"GCA", "GCC", "GCB"}));
  EXPECT_TRUE(view.session().cacheListsFilter()->IsIgnored(3));
}

// No answer is queued, and the operation goes ahead. GCC and GCB both belong to "Zed" and
// disappear; GCA belongs to "zed" and is the only row left.
TEST_F(WindowTest, IgnoreOwnerAsksFirstAndMatchesTheOwnerExactly) {
  CKestravaView& view = openThree();
  platform.menuScripts.push_back(choose("Ignore Caches By This Owner"));
  rightClick(view, rowPoint(view, 1));  // GCC, owner "Zed"
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].text, u"Ignore all caches by: Zed ?");
  EXPECT_EQ(platform.messages[0].title, u"Confirm Operation");
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Question);
  EXPECT_EQ(platform.messages[0].buttons, MessageButtons::OkCancel);
  // "zed" differs only in case and stays.
  EXPECT_EQ(column(view, 1), QStringList({"GCA"}));
  EXPECT_TRUE(view.session().settingsDirty);
}

TEST_F(WindowTest, IgnoreOwnerCancelledIgnoresNothing) {
  CKestravaView& view = openThree();
  view.session().settingsDirty = false;
  platform.menuScripts.push_back(choose("Ignore Caches By This Owner"));
  // The queued Cancel must stop the command before it touches the filter or marks the settings as
  // changed.
  platform.messageAnswers.push_back(DialogResult::Cancel);
  rightClick(view, rowPoint(view, 1));
  EXPECT_EQ(view.rowCount(), 3);
  EXPECT_TRUE(view.session().cacheListsFilter()->ignoredIds().empty());
  EXPECT_FALSE(view.session().settingsDirty);
}

// Web addresses go through the same platform call as generated pages, so both land in
// openedDocuments; the cache's code ends the address.
TEST_F(WindowTest, ViewOnlineOpensTheListingPageOfTheCache) {
  CKestravaView& view = openThree();
  platform.menuScripts.push_back(choose("View Online"));
  rightClick(view, rowPoint(view, 0));
  EXPECT_EQ(platform.openedDocuments,
            std::vector<std::string>({"https://www.geocaching.com/seek/cache_details.aspx?wp=GCA"}));
}

TEST_F(WindowTest, CommandsOfLaterDialogsAreDisabledUntilTheirHandlersArrive) {
  openThree();
  // A null handler registers the command but leaves it disabled, and its menu action follows.
  // Adding the same id again with a real handler replaces the entry and enables that same action.
  frame->commands().add(kCmdExportLoc, nullptr);
  EXPECT_FALSE(frame->commands().isEnabled(kCmdExportLoc));
  EXPECT_FALSE(frame->commandAction(kCmdExportLoc)->isEnabled());
  bool ran = false;
  frame->commands().add(kCmdExportLoc, [&ran] { ran = true; });
  EXPECT_TRUE(frame->commandAction(kCmdExportLoc)->isEnabled());
  frame->commandAction(kCmdExportLoc)->trigger();
  EXPECT_TRUE(ran);
}

TEST_F(WindowTest, LoadFailureShowsItsMessageAndKeepsTheList) {
  CKestravaView& view = openThree();
  loadAndWait(view, folder.documents() + "/missing.gpx");
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].title, u"GPX File Loading Failure");
  EXPECT_FALSE(platform.messages[0].text.empty());
  EXPECT_EQ(platform.messages[0].icon, MessageIcon::Exclamation);
  EXPECT_EQ(platform.messages[0].buttons, MessageButtons::Ok);
  // The list keeps the caches of the database it still shows.
  ASSERT_EQ(view.rowCount(), 3);
  // The rows hold plain pointers to caches the database owns. Comparing addresses, not codes,
  // shows that each row still points into the live database after the failed load.
  const auto& caches = view.session().database().caches;
  for (int row = 0; row < view.rowCount(); ++row)
    EXPECT_TRUE(std::any_of(caches.begin(), caches.end(),
                            [&](const auto& cache) { return cache.get() == view.cacheAt(row); }));
  EXPECT_FALSE(std::filesystem::exists(CacheListSession::defaultGpxFilePath()));
}

TEST_F(WindowTest, MalformedFileShowsItsMessageWithOkAndCancel) {
  CKestravaView& view = openThree();
  std::string broken = folder.documents() + "/broken.gpx";
  // The wpt element is never closed, so the parser fails after it has already read a name; GCX
  // must not reach the list.
  writeFileBytes(broken, "<gpx><wpt lat=\"1\" lon=\"2\"><name>GCX</name></gpx>");
  loadAndWait(view, broken);
  // More than one message is allowed, so only the last is checked. Unlike a file that cannot be
  // opened, this one offers Cancel too.
  ASSERT_FALSE(platform.messages.empty());
  EXPECT_EQ(platform.messages.back().title, u"Malformed GPX File");
  EXPECT_EQ(platform.messages.back().buttons, MessageButtons::OkCancel);
  EXPECT_EQ(view.rowCount(), 3);
}

TEST_F(WindowTest, LoadGpxFileAsksWithTheGpxFilterAndLoadsTheChoice) {
  CKestravaView& view = openThree();
  platform.fileAnswers.push_back(writeGpx({{"GCZ", "Zulu", "Y", 0.1, 0, 9}}, "other.gpx"));
  frame->commandAction(kCmdLoadGpxFile)->trigger();
  // The command returns while the worker thread is still reading, so the list may only be checked
  // once the load has ended.
  waitForLoad(view.doc());
  ASSERT_EQ(platform.fileDialogs.size(), 1u);
  EXPECT_EQ(platform.fileDialogs[0].defaultExtension, u"gpx");
  EXPECT_EQ(platform.fileDialogs[0].pattern, u"*.gpx *.zip");
  EXPECT_EQ(column(view, 1), QStringList({"GCZ"}));
}

// With no file answer queued the dialog counts as cancelled. No load starts, so there is nothing
// to wait for.
TEST_F(WindowTest, LoadGpxFileCancelledKeepsTheList) {
  CKestravaView& view = openThree();
  frame->commandAction(kCmdLoadGpxFile)->trigger();
  EXPECT_EQ(platform.fileDialogs.size(), 1u);
  EXPECT_EQ(view.rowCount(), 3);
}

// The handler is called directly rather than waiting out the 30000 ms interval. The first call
// finds nothing changed and writes no file; after markChanged the second writes it and clears the
// flag.
TEST_F(WindowTest, SaveTimerIsTheThirtySecondTimerAndSavesOnlyWhenDirty) {
  CKestravaView& view = openThree();
  EXPECT_TRUE(view.doc().saveTimer().isActive());
  EXPECT_EQ(view.doc().saveTimer().interval(), 30000);
  EXPECT_EQ(view.doc().saveTimer().property("timerId").toInt(), 1967);
  std::string settings = folder.file("/Config/Kestrava.dat");
  view.session().settingsDirty = false;
  view.doc().onSaveTimer();
  EXPECT_FALSE(std::filesystem::exists(settings));
  view.doc().markChanged();
  view.doc().onSaveTimer();
  EXPECT_TRUE(std::filesystem::exists(settings));
  EXPECT_FALSE(view.session().settingsDirty);
}

TEST_F(WindowTest, AResizedColumnIsKeptByThePeriodicSave) {
  CKestravaView& view = openThree();
  view.session().settingsDirty = false;
  // This resize comes from outside the view's own adjustments, so it counts as the user's and
  // marks the settings as changed at once.
  view.header()->resizeSection(section(view, kOwnerColumn), 123);
  EXPECT_TRUE(view.session().settingsDirty);
  view.doc().onSaveTimer();
  CacheListSession reread(platform);
  ASSERT_EQ(reread.loadSettings(), CacheListSession::SettingsLoad::Loaded);
  EXPECT_EQ(reread.columns[kOwnerColumn].width, 123);

  // Building the columns again from the settings changes nothing.
  view.doc().columnsChanged();
  // Widths the program sets itself must not count as changes, or each rebuild of the columns would
  // cause another save.
  EXPECT_FALSE(view.session().settingsDirty);
}

TEST_F(WindowTest, ExitSavesTheSettingsAndDeletesTheGeneratedPage) {
  CKestravaView& view = openThree();
  view.doc().setSingleTapOpens(true);
  view.session().centre.set(1.25, 0);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, rowPoint(view, 0));
  std::string page = view.session().cachePagePath;
  ASSERT_TRUE(std::filesystem::exists(page));
  // keepColumnWidths leaves "Name" out because its width is normally the window's. The 150 read
  // back below must therefore be stored by this resize, not collected at exit.
  view.setColumnWidth(section(view, kNameColumn), 150);
  frame->commandAction(kCmdExit)->trigger();
  EXPECT_FALSE(frame->isVisible());
  EXPECT_FALSE(std::filesystem::exists(page));
  EXPECT_FALSE(view.doc().saveTimer().isActive());

  CacheListSession reread(platform);
  ASSERT_EQ(reread.loadSettings(), CacheListSession::SettingsLoad::Loaded);
  // 1.25 is exact in binary, so an equality test holds if the file keeps the value unrounded.
  EXPECT_EQ(reread.centre.latitude, 1.25);
  EXPECT_EQ(reread.columns[kNameColumn].width, 150);
}

// Closing through the window itself, without the Exit command, has to save the settings too; the
// alias is read back by a fresh session.
TEST_F(WindowTest, ClosingTheWindowEndsTheRunAsExitDoes) {
  CKestravaView& view = openThree();
  view.session().userAlias = u"closer";
  frame->close();
  CacheListSession reread(platform);
  reread.loadSettings();
  EXPECT_EQ(reread.userAlias, u"closer");
}
