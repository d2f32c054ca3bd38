/*
 * Tests the main window, the application's start and the command line against a test platform that
 * records dialogs and messages and answers them from scripts. WindowTest cases open a frame
 * directly, while StartTest cases go through CKestravaApp and wait until the start and its load
 * are over. A script has to be queued before the action that opens its dialog or menu. A second
 * run is imitated by closing the frame and building another on the same platform, so what is kept
 * between runs passes through files in the test's folder.
 */
#include "app/main_frame.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>

#include "app/app_test_support.h"
#include "app/commands.h"
#include "app/command_line.h"
#include "app/desktop_settings.h"
#include "app/filters/filter_bearing_distance_dlg.h"
#include "app/filters/filter_config_commands.h"
#include "app/filters/quick_search_box.h"
#include "app/frame_status.h"
#include "app/kestrava_app.h"
#include "filters/cache_filter.h"
#include "geo/distance_units.h"
#include "persist/text_util.h"

namespace {

// The captions of a menu without their mnemonic marks, separators as "-",
// sub-menus as "caption>" followed by their own entries and "<".
QString plain(QString caption) { return caption.remove('&'); }

// The tree is flattened depth first. The closing mark keeps an empty submenu visible in the
// result: "Recent Files" without entries gives "Recent Files>" followed directly by "<".
QStringList layoutOf(QMenu* menu) {
  QStringList entries;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      entries << "-";
    } else if (action->menu()) {
      entries << plain(action->text()) + ">";
      entries << layoutOf(action->menu());
      entries << "<";
    } else {
      entries << plain(action->text());
    }
  }
  return entries;
}

// Writes each UTF-16 unit with its low byte first and without a byte order mark, so the letter g
// (0x0067) becomes the bytes 67 00. The file must be opened as binary, or a platform may translate
// line ends within it.
void writeAutoReloadFile(const std::string& file, const std::u16string& path) {
  std::ofstream out(file, std::ios::binary);
  for (char16_t unit : path) {
    out.put(static_cast<char>(unit & 0xFF));
    out.put(static_cast<char>(unit >> 8));
  }
}

}  // namespace

TEST_F(WindowTest, MenuBarHoldsTheFiveMenusInTheirLayout) {
  openThree();
  QList<QAction*> menus = frame->menuBar()->actions();
  // An assertion and not an expectation, because the lines below index the list up to 4 and must
  // not run on a shorter one.
  ASSERT_EQ(menus.size(), 5);
  EXPECT_EQ(plain(menus[0]->text()), "File");
  // The whole list is compared, so an entry that is added, moved or renamed in createCommandBar
  // fails here until the expected layout is changed as well.
  EXPECT_EQ(layoutOf(menus[0]->menu()),
            QStringList({"My Stuff>", "Travel Bugs", "Caches", "GC.com User ID", "<", "-", "Reports>", "GPX File Info",
                         "Field Notes", "Field Notes of Selected Caches", "<", "-", "Load GPX File", "Recent Files>",
                         "<", "-", "App Config", "-", "Exit"}));
  EXPECT_EQ(plain(menus[1]->text()), "List");
  EXPECT_EQ(layoutOf(menus[1]->menu()), QStringList({"Filters", "Set Center Coords.", "GPS", "Distance Units", "-",
                                                     "Undo Ignore", "Add to My Caches", "-", "Preferences"}));
  EXPECT_EQ(plain(menus[2]->text()), "View");
  EXPECT_EQ(layoutOf(menus[2]->menu()),
            QStringList({"Map", "Details", "-", "Centre on Selection", "Show All Shown Caches", "-", "Map Source..."}));
  EXPECT_EQ(plain(menus[3]->text()), "Tools");
  EXPECT_EQ(layoutOf(menus[3]->menu()), QStringList({"Export>",
                                                     "Waypoints>",
                                                     "To Magellan Meridian",
                                                     "To LOC File",
                                                     "To Pharos Ostia",
                                                     "To MS S+T Push Pins",
                                                     "To GPX File",
                                                     "<",
                                                     "Field Notes>",
                                                     "To GSAK",
                                                     "To Field Notes File",
                                                     "<",
                                                     "Save As>",
                                                     "To Magellan Meridian...",
                                                     "To LOC File...",
                                                     "To Pharos Ostia...",
                                                     "To MS S+T Push Pins...",
                                                     "To GPX File...",
                                                     "-",
                                                     "To GSAK...",
                                                     "To Field Notes File...",
                                                     "<",
                                                     "-",
                                                     "Selected Caches Only",
                                                     "Export Locations",
                                                     "<",
                                                     "Send to GPS Device",
                                                     "Field Notes>",
                                                     "Import From GPS Device",
                                                     "<",
                                                     "-",
                                                     "ROT13 Helper",
                                                     "-",
                                                     "Performance"}));
  EXPECT_EQ(plain(menus[4]->text()), "Help");
  EXPECT_EQ(layoutOf(menus[4]->menu()), QStringList({"Help Contents", "Keyboard Shortcuts", "-", "About Kestrava..."}));
}

// Entries are triggered by position: 0 is the help, 1 the key list, 2 the separator and 3 the
// about box. A new entry in the Help menu shifts these numbers.
TEST_F(WindowTest, HelpMenuOpensTheHelpListsTheKeysAndShowsAbout) {
  openThree();
  QMenu* help = frame->menuBar()->actions()[4]->menu();
  help->actions()[0]->trigger();
  // Asserted before element 0 is read; the same holds for the messages further down.
  ASSERT_EQ(platform.openedDocuments.size(), 1u);
  EXPECT_TRUE(platform.openedDocuments[0].ends_with("/Docs/Help.html"));
  help->actions()[1]->trigger();
  ASSERT_EQ(platform.messages.size(), 1u);
  EXPECT_EQ(platform.messages[0].title, u"Keyboard Shortcuts");
  // Every key the window answers, with the keys its actions really carry.
  for (QAction* action : {frame->commandAction(kCmdLoadGpxFile), frame->commandAction(kCmdSearch),
                          frame->commandAction(kCmdHelp), frame->commandAction(kCmdExit)})
    EXPECT_NE(platform.messages[0].text.find(action->shortcut().toString().toStdU16String() + u"\t"), std::u16string::npos)
        << action->shortcut().toString().toStdString();
  // Ctrl+F belongs to the window's own action and not to a command, so commandAction cannot supply
  // it and the text is searched for directly.
  EXPECT_NE(platform.messages[0].text.find(u"Ctrl+F\t"), std::u16string::npos);
  help->actions()[3]->trigger();
  EXPECT_EQ(platform.dialogTitles.back(), "About Kestrava");
}

TEST_F(WindowTest, FilterButtonIsPressedWhileAFilterHidesCaches) {
  CKestravaView& view = openThree();
  QAction* button = frame->commandAction(kCmdActiveFilters);
  ASSERT_TRUE(button->isCheckable());
  // "Cache Attributes" is on but hides none of the three.
  EXPECT_FALSE(button->isChecked());
  // This filter is chosen because switching it on does take rows from the three caches, unlike the
  // one that is on from the start.
  CacheFilter& travelBugs = *view.session().filters().FindById(kTravelBugFilterId);
  travelBugs.SetEnabled(true);
  view.doc().refresh(false);
  EXPECT_TRUE(button->isChecked());
  // The search box hiding caches is not a filter; with the filter off the
  // button comes up again.
  travelBugs.SetEnabled(false);
  frame->searchBox()->setText("alpha");
  // Shows that the search text has really taken rows away; otherwise the button staying up would
  // prove nothing.
  ASSERT_EQ(view.rowCount(), 1);
  EXPECT_FALSE(button->isChecked());
  // Clicking the pressed button opens the filters and leaves it as the list says.
  travelBugs.SetEnabled(true);
  view.doc().refresh(false);
  // The script has to be there before the click, since the click opens the filter dialog and
  // something must dismiss it.
  platform.dialogScripts.push_back([](QDialog& dialog) { dialog.reject(); });
  button->trigger();
  // The click alone would switch the checkable action off. It is still pressed because
  // updateCommandUi sets the mark again from what the filters hide.
  EXPECT_TRUE(button->isChecked());
}

// The ids are written as numbers and not as the kCmd constants, so that changing the value of a
// constant fails the test.
TEST_F(WindowTest, EveryMenuCommandCarriesItsId) {
  openThree();
  const std::pair<int, const char*> kCommands[] = {
      {32798, "Travel Bugs"},  {32784, "Caches"},         {32776, "GPX File Info"},
      {32783, "Field Notes"},  {32773, "Load GPX File"},  {32802, "App Config"},
      {32781, "Exit"},         {32775, "Filters"},        {32778, "Set Center Coords."},
      {32789, "Distance Units"}, {32779, "Preferences"},  {57670, "Help Contents"},
      {57664, "About Kestrava..."}, {32771, "To Magellan Meridian"}, {32787, "To LOC File"},
      {32794, "To Pharos Ostia"}, {32796, "To MS S+T Push Pins"}, {32790, "To GSAK"},
      {32792, "Export Locations"}, {32797, "ROT13 Helper"}, {32782, "Performance"},
      {32785, "GC.com User ID"}, {32803, "To GPX File"}, {32804, "To Field Notes File"}};
  for (const auto& [id, caption] : kCommands) {
    QAction* action = frame->commandAction(id);
    // A missing action ends the test here instead of crashing on the next line; the id in the
    // message tells which one it was.
    ASSERT_NE(action, nullptr) << id;
    EXPECT_EQ(plain(action->text()), caption) << id;
    EXPECT_EQ(action->data().toInt(), id);
  }
}

TEST_F(WindowTest, ToolbarHoldsActiveFiltersSearchGpsAndTheSearchBox) {
  openThree();
  QList<QAction*> buttons = frame->commandBar()->actions();
  // The five are three buttons, the separator and the action Qt makes for the widget added last.
  // The search box is therefore found through widgetForAction and not as an action of its own.
  ASSERT_EQ(buttons.size(), 5);
  EXPECT_TRUE(buttons[3]->isSeparator());
  EXPECT_EQ(frame->commandBar()->widgetForAction(buttons[4]), frame->searchBox());
  EXPECT_EQ(buttons[0]->data().toInt(), kCmdActiveFilters);
  EXPECT_EQ(buttons[0]->toolTip(), "Active Filters");
  EXPECT_EQ(buttons[1]->data().toInt(), kCmdSearch);
  EXPECT_FALSE(buttons[0]->icon().isNull());
  EXPECT_FALSE(buttons[1]->icon().isNull());
  // "Cache Attributes" is on from the start.
  EXPECT_TRUE(buttons[0]->isEnabled());
  // The same checkable action as the "GPS" menu entry.
  EXPECT_EQ(buttons[2], frame->commandAction(kCmdGps));
  EXPECT_TRUE(buttons[2]->isCheckable());
}

TEST_F(WindowTest, MenusAndTheirEntriesEachHaveTheirOwnMnemonic) {
  openThree();
  // The lambda calls itself for submenus, which it can do only through a named std::function. It
  // must return void, because a failed ASSERT inside it is a plain return.
  std::function<void(const QList<QAction*>&)> check = [&](const QList<QAction*>& actions) {
    // A fresh set for each level matches the rule in assignMnemonics: a letter may come back in
    // another menu but not within the same one.
    QSet<QChar> keys;
    for (QAction* action : actions) {
      if (action->isSeparator()) continue;
      const QString text = action->text();
      const qsizetype mark = text.indexOf('&');
      // Without this stop a caption lacking a mark would give -1, and the next line would read its
      // first character as the mnemonic.
      ASSERT_GE(mark, 0) << text.toStdString();
      const QChar key = text[mark + 1].toLower();
      EXPECT_FALSE(keys.contains(key)) << text.toStdString();
      keys.insert(key);
      if (action->menu()) check(action->menu()->actions());
    }
  };
  check(frame->menuBar()->actions());
  EXPECT_EQ(frame->menuBar()->actions()[0]->text(), "&File");

  // Alt and the letter open the menu.
  frame->activateWindow();
  // Keyboard shortcuts reach only the active window, so the test waits for activation before it
  // sends the key.
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  QMenu* list = frame->menuBar()->actions()[1]->menu();
  QTest::keyClick(frame->view(), Qt::Key_L, Qt::AltModifier);
  EXPECT_TRUE(list->isVisible());
  // An open menu takes the keyboard and mouse for itself, so it is closed before the test ends.
  list->close();
}

TEST_F(WindowTest, MainCommandsHaveTheirDesktopKeys) {
  openThree();
  const std::pair<int, const char*> kKeys[] = {{kCmdLoadGpxFile, "Ctrl+O"},
                                               {kCmdExit, "Ctrl+Q"},
                                               {kCmdSearch, "Ctrl+Shift+F"},
                                               {kCmdHelp, "F1"},
                                               {kCmdUndoIgnore, "Ctrl+Z"}};
  for (const auto& [id, keys] : kKeys)
    EXPECT_EQ(frame->commandAction(id)->shortcut().toString(), keys) << id;

  // The key runs the command: Ctrl+O asks for a GPX file.
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  QTest::keyClick(frame.get(), Qt::Key_O, Qt::ControlModifier);
  // Exactly one file dialog shows that the key ran the command once. An ambiguous shortcut would
  // run it not at all.
  EXPECT_EQ(platform.fileDialogs.size(), 1u);
  // Sent to the list and not to the toolbar: the search command has only a toolbar button, and its
  // key works here because addShortcuts also gives the action to the window.
  QTest::keyClick(frame->view(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(platform.dialogTitles, std::vector<QString>({"Search"}));
}

TEST_F(WindowTest, FirstWindowShowsEveryDefaultColumn) {
  openThree();
  CKestravaView& view = *frame->view();
  // Lets pending show, resize and layout events run first, as the sizes read below are settled
  // only after them.
  QApplication::processEvents();
  // A screen narrower than the fitted columns (the test screen is 800 wide)
  // opens the window maximised; there the list scrolls sideways.
  if (CMainFrame::preferredSize().width() > frame->screen()->availableGeometry().width()) {
    EXPECT_TRUE(frame->isMaximized());
    return;
  }
  ASSERT_FALSE(frame->isMaximized());
  EXPECT_EQ(frame->size(), CMainFrame::preferredSize());
  // The columns together are no wider than the visible area, which is what the extras in
  // preferredSize are added for.
  EXPECT_LE(view.header()->length(), view.viewport()->width());
  EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
}

TEST_F(WindowTest, SizePlaceAndMaximisedStateAreKeptBetweenRuns) {
  openThree();
  frame->resize(700, 500);
  frame->move(30, 40);
  frame->close();
  // The file is read directly, which checks the key names and values on disk and not only that the
  // window can read back its own output.
  QSettings kept(QString::fromStdString(folder.file("/Config/Desktop.ini")), QSettings::IniFormat);
  EXPECT_EQ(kept.value("window/width").toInt(), 700);
  EXPECT_EQ(kept.value("window/height").toInt(), 500);
  EXPECT_FALSE(kept.value("window/maximized").toBool());

  // The new frame is fully built before the assignment destroys the old one. This is the case in
  // which the destructor must not clear the platform's main window.
  frame = std::make_unique<CMainFrame>(platform);
  EXPECT_EQ(frame->size(), QSize(700, 500));
  EXPECT_EQ(frame->pos(), QPoint(30, 40));
  frame->showMaximized();
  // The maximised state has to take effect before the close, or the save could still see the
  // window at its normal size.
  QApplication::processEvents();
  frame->close();

  frame = std::make_unique<CMainFrame>(platform);
  EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
  // Closing while maximised must not store the size of the screen as the window's own. The 700 by
  // 500 from the first close has to last through the second.
  EXPECT_EQ(frame->normalGeometry().size(), QSize(700, 500));
}

TEST_F(WindowTest, TheWindowKeepsOtherKeysOfItsFileAndTheSettingsFileAlone) {
  {
    // QSettings writes its changes at the latest when it is destroyed, so the block makes sure the
    // key is in the file before the window opens it.
    QSettings other(QString::fromStdString(folder.file("/Config/Desktop.ini")), QSettings::IniFormat);
    other.setValue("list/singleTapOpens", true);
  }
  openThree();
  frame->close();
  QSettings kept(QString::fromStdString(folder.file("/Config/Desktop.ini")), QSettings::IniFormat);
  EXPECT_TRUE(kept.value("list/singleTapOpens").toBool());
  EXPECT_TRUE(kept.contains("window/width"));
  // The settings file holds what it always held.
  CacheListSession reread(platform);
  // A new session reads from disk and would not report Loaded if the window had damaged the
  // settings file while saving its own.
  EXPECT_EQ(reread.loadSettings(), CacheListSession::SettingsLoad::Loaded);
}

// Desktop.ini names the user's files and folders (recent files, the device
// folder): readable by the user only whatever the umask, as the settings
// are, and a mode the user gave it is kept over every save.
TEST_F(WindowTest, TheWindowsOwnFileIsTheUsersOnlyAndKeepsAModeGivenIt) {
  // With this mask a newly created file would normally get 0644 (0666 without 022), so finding
  // 0600 shows that the mode is set on purpose and not inherited from the umask.
  const mode_t oldMask = umask(022);
  const std::string path = folder.file("/Config/Desktop.ini");
  openThree();
  frame->close();
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0600));
  // Group reading is allowed by hand, then a second window saves over the file. Finding 0640
  // afterwards shows that the save neither resets the mode nor swaps in a file with a default one.
  std::filesystem::permissions(path, std::filesystem::perms(0640));
  frame = std::make_unique<CMainFrame>(platform);
  frame->show();
  frame->close();
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
  // The umask belongs to the whole process, so it is put back for the tests that follow. The
  // checks above are expectations, so a failing one does not skip this line.
  umask(oldMask);
}

TEST_F(WindowTest, AScreenSmallerThanTheListOpensMaximised) {
  openThree();
  frame->close();
  // The temporary object is destroyed at the end of the statement, which writes the emptied file
  // before the next window reads it.
  QSettings(QString::fromStdString(folder.file("/Config/Desktop.ini")), QSettings::IniFormat).clear();
  frame = std::make_unique<CMainFrame>(platform);
  // The offscreen screen is 800 x 600; a list wider than it asks for all of it.
  restoreWindowGeometry(*frame, QSize(900, 700));
  EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
}

TEST_F(WindowTest, StatusBarSaysWhatTheListShows) {
  std::vector<TestCache> caches = threeCaches();
  caches.push_back({"GCD", "Delta", "Zed", 3.0, 0.0, 4, false, "Letterbox Hybrid"});
  // The space in the name shows that the status bar and the title take the file name as it is,
  // without its folder.
  open(writeGpx(caches, "week end.gpx"));
  CFrameStatus& status = *frame->status();
  EXPECT_EQ(status.cachesLabel()->text(), "4 of 4 caches");
  EXPECT_EQ(status.fileLabel()->text(), "week end.gpx");
  EXPECT_EQ(status.unitLabel()->text(), "Statute Miles");
  EXPECT_EQ(frame->windowTitle(), "week end.gpx - Kestrava");
  EXPECT_TRUE(frame->statusBar()->isVisible());

  // Ignoring a cache takes its row away; the count follows.
  CKestravaView& view = *frame->view();
  // Queued before the right click, because the context menu opens and is answered within that
  // call.
  platform.menuScripts.push_back(choose("Ignore Cache"));
  rightClick(view, rowPoint(view, 1));
  EXPECT_EQ(status.cachesLabel()->text(), "3 of 4 caches");
  EXPECT_EQ(status.filtersLabel()->text(), "Filters: Cache Attributes");

  // Ignoring worked through this filter: with it off the ignored cache is shown again and the
  // count goes from 3 of 4 back to 4 of 4. The same filter was the only one named in the status
  // bar, so that text becomes "No filters".
  view.session().filters().FindById(kCacheListsFilterId)->SetEnabled(false);
  view.session().centre.setUnitDivisor(kKilometreDivisor);
  view.doc().refresh(true);
  EXPECT_EQ(status.cachesLabel()->text(), "4 of 4 caches");
  EXPECT_EQ(status.filtersLabel()->text(), "No filters");
  EXPECT_EQ(status.unitLabel()->text(), "Kilometers");
}

class StartTest : public WindowTest {
 protected:
  ~StartTest() override {
    // The document is shut down while the application, the platform and the test's folder still
    // exist. Both pointers are tested because a test may fail before it has made the application
    // or its window.
    if (app && app->mainFrame()) app->mainFrame()->doc().shutdown();
  }
  CKestravaView& start() {
    app = std::make_unique<CKestravaApp>(platform);
    app->InitInstance();
    // InitInstance can return while the start is still pending, so events are run until it is
    // done. The ten seconds keep a start that never ends from hanging the whole test run; each
    // turn is limited to 20 milliseconds.
    QDeadlineTimer deadline(10000);
    while (app->startPending() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // Starting and loading end separately: the file may still be on its way in once the start is
    // no longer pending, and the row counts are right only after the load.
    waitForLoad(app->mainFrame()->doc());
    return *app->mainFrame()->view();
  }
  std::unique_ptr<CKestravaApp> app;
};

TEST_F(StartTest, FirstStartSkippedWithoutASampleAsksForAGpxFileAndMeasuresInMiles) {
  CKestravaView& view = start();
  // The welcome dialog comes first and the file question after it. Neither leads to a loaded file
  // here, so the list stays empty and the unit is the one of a first start.
  EXPECT_EQ(platform.dialogTitles, std::vector<QString>({"Welcome to Kestrava"}));
  ASSERT_EQ(platform.fileDialogs.size(), 1u);
  // Asked over the window on the screen, not before the window manager has
  // placed it.
  EXPECT_TRUE(platform.fileDialogOverWindow[0]);
  EXPECT_EQ(platform.fileDialogs[0].defaultExtension, u"gpx");
  EXPECT_EQ(platform.fileDialogs[0].pattern, u"*.gpx *.zip");
  EXPECT_EQ(view.rowCount(), 0);
  EXPECT_EQ(view.session().centre.unitDivisor(), kStatuteMileDivisor);
}

TEST_F(StartTest, AutoReloadFileOpensItsFileWithoutAsking) {
  std::string gpx = writeGpx(threeCaches());
  writeAutoReloadFile(folder.file("/DefaultGpxFile.txt"), fromUtf8(gpx));
  CKestravaView& view = start();
  EXPECT_TRUE(platform.fileDialogs.empty());
  // Rows without a file dialog show that the path came from the reload file, which start() reads
  // without being given any name.
  EXPECT_EQ(view.rowCount(), 3);
  EXPECT_EQ(view.session().gpxPath, gpx);
}

TEST_F(StartTest, AFileNameThatIsNotUtf8IsReloadedByteForByte) {
  // Latin-1 "é" and a stray byte: no UTF-8 decoder keeps these.
  const std::string gpx = writeGpx(threeCaches(), "caf\xe9 \xff.gpx");
  {
    // A session on its own loads the file, and loading is what records the path for the next
    // start. The block ends it before the application opens the same data.
    CacheListSession loading(platform);
    ASSERT_EQ(loading.loadGpx(gpx), CacheDatabase::LoadOk);
  }
  // The comparison is between raw bytes, so a detour through a text type that replaces 0xE9 or
  // 0xFF would show up here.
  EXPECT_EQ(CKestravaApp::autoReloadPath(), gpx);
  CKestravaView& view = start();
  EXPECT_TRUE(platform.fileDialogs.empty());
  EXPECT_EQ(view.session().gpxPath, gpx);
  EXPECT_EQ(view.rowCount(), 3);
}

TEST_F(StartTest, AFileOnTheCommandLineIsOpenedInsteadOfTheLastOneAndReopenedNextTime) {
  std::string last = writeGpx(threeCaches(), "last.gpx");
  writeAutoReloadFile(folder.file("/DefaultGpxFile.txt"), fromUtf8(last));
  std::string given = writeGpx({{"GCZ", "Zulu", "Zed", 0.1, 0.1, 9, false}}, "given.gpx");
  app = std::make_unique<CKestravaApp>(platform);
  // The path goes in as an argument, which start() has no means of passing, so the application is
  // made by hand and its load waited for.
  app->InitInstance(given);
  waitForLoad(app->mainFrame()->doc());
  CKestravaView& view = *app->mainFrame()->view();
  EXPECT_TRUE(platform.fileDialogs.empty());
  // The given file holds one cache and the last one three, so the row count alone tells which of
  // them was opened.
  EXPECT_EQ(view.rowCount(), 1);
  EXPECT_EQ(view.session().gpxPath, given);
  // Opening the given file has also replaced the recorded one: without an argument, the next start
  // would now open given.gpx and not last.gpx.
  EXPECT_EQ(CKestravaApp::autoReloadPath(), given);
  EXPECT_EQ(app->mainFrame()->windowTitle(), "given.gpx - Kestrava");
}

TEST(CommandLineTest, ReadsTheFilesAndTheTwoQuestions) {
  using Action = CommandLine::Action;
  using Files = std::vector<std::string>;
  // The data folder comes last and has a default, so rows that expect none can leave it out. After
  // "--" everything is a file, even "--data"; before it, the word after "--data" is its value, so
  // in the row that names week.gpx twice only the first is a file.
  const struct {
    std::vector<std::string> arguments;
    Action action;
    Files files;
    std::string data = {};
  } cases[] = {
      {{}, Action::Run, {}},
      {{"week.gpx"}, Action::Run, {"week.gpx"}},
      {{"--", "-odd.gpx"}, Action::Run, {"-odd.gpx"}},
      {{"--help"}, Action::Help, {}},
      {{"week.gpx", "-h"}, Action::Help, {}},
      {{"--version"}, Action::Version, {}},
      {{"--verbose"}, Action::Fail, {}},
      {{"a.zip", "b.gpx"}, Action::Run, {"a.zip", "b.gpx"}},
      {{"a.zip", "--data", "/media/card", "b.gpx"}, Action::Run, {"a.zip", "b.gpx"}, "/media/card"},
      {{"--data", "/media/card", "week.gpx"}, Action::Run, {"week.gpx"}, "/media/card"},
      {{"week.gpx", "--data", "week.gpx"}, Action::Run, {"week.gpx"}, "week.gpx"},
      {{"--", "--data"}, Action::Run, {"--data"}},
      {{"--data"}, Action::Fail, {}},
      {{"--data", ""}, Action::Fail, {}},
      {{"--data", "a", "--data", "b"}, Action::Fail, {}},
  };
  for (const auto& c : cases) {
    CommandLine line = parseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action) << c.arguments.size();
    // The files are compared only for a run, so what the parser leaves in them for help, version
    // or failure is left open.
    if (line.action == Action::Run) {
      EXPECT_EQ(line.gpxFiles, c.files);
    }
    // Checked for failures too: giving "--data" twice must not leave the first folder behind in
    // the result.
    EXPECT_EQ(line.dataFolder, c.data);
  }
  EXPECT_NE(usageText("Kestrava").find("Usage: Kestrava [--data DIR] [FILE ...]"), std::string::npos);
}

TEST_F(StartTest, AutoReloadFileNamingAMissingFileStartsWithTheQuestion) {
  writeAutoReloadFile(folder.file("/DefaultGpxFile.txt"), u"/nowhere/gone.gpx");
  // A recorded path whose file does not exist counts as no path at all, so the start goes on to
  // ask as if nothing had been recorded.
  EXPECT_EQ(CKestravaApp::autoReloadPath(), "");
  start();
  EXPECT_EQ(platform.fileDialogs.size(), 1u);
}

TEST_F(StartTest, SettingsAreRestoredBeforeTheColumnsAreBuilt) {
  {
    // A separate session stands in for an earlier run. It is gone before the application starts,
    // so the columns can come only from the saved settings.
    CacheListSession saved(platform);
    saved.columns[kTravelBugColumn].visible = false;
    saved.columns[kOwnerColumn].width = 3;
    ASSERT_TRUE(saved.saveSettings());
  }
  markListColumnsFitted();  // not a first start of the window
  CKestravaView& view = start();
  // A hidden column is left out of the view and those after it move up. That is why the owner
  // column is looked up with section() and not by its id.
  EXPECT_EQ(view.columnCount(), 11);
  EXPECT_EQ(view.headerText(2), "Note");
  // Narrower than 10 pixels is widened to 10.
  EXPECT_EQ(view.columnWidth(section(view, kOwnerColumn)), 10);
}

TEST_F(StartTest, RequestToEndSavesLikeExit) {
  CKestravaView& view = start();
  // The name is changed only in memory. It can reach the new session below only if ending the run
  // saved the settings.
  view.session().userAlias = u"leaving";
  app->requestExit();
  EXPECT_FALSE(app->mainFrame()->isVisible());
  CacheListSession reread(platform);
  reread.loadSettings();
  EXPECT_EQ(reread.userAlias, u"leaving");
}

TEST_F(WindowTest, TheDistanceBoxOfBearingAndDistanceNamesTheUnit) {
  CKestravaView& view = openThree();
  view.session().centre.setUnitDivisor(kKilometreDivisor);
  QString unit;
  // The script is set before the dialog is opened below. The cast to a reference throws if some
  // other dialog appears, and closing it lets the call that opened it return.
  platform.script([&unit](QDialog& d) {
    unit = dynamic_cast<CFilterBearingDistanceDlg&>(d).unitLabel()->text();
    d.close();
  });
  CacheFilter& filter = *view.session().filters().FindById(kBearingDistanceFilterId);
  FilterConfigTable configs;
  addFilterConfigDialogs(configs, view.doc());
  // The dialog is opened through the filter's entry in the table, without the filter list around
  // it. The unit was changed beforehand because the label is read while the dialog is open.
  configs[kBearingDistanceFilterId](platform, filter, view.session().database(), &view);
  EXPECT_EQ(unit, "km");
}
