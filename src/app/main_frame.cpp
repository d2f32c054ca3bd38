/*
 * Builds the main window around one document and a command registry, and ties both to the views.
 * Menus, toolbar and shortcuts take their command actions from the registry by id, so a command's
 * gate, caption and check mark are kept in one place. State changes in the document, the registry
 * and the selection come back through updateCommandUi, which brings the actions in line again. The
 * constructor depends on its order: document, views, commands, menus, shortcuts, then the signal
 * connections. The destructor deletes readers of the document before it shuts the document down.
 * Closing saves the window's layout and then ends the run.
 */
#include "app/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <set>
#include <utility>

#include "app/cache_details_pane.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/desktop_settings.h"
#include "app/device/device_commands.h"
#include "app/export/export_commands.h"
#include "app/fieldnotes/field_note_commands.h"
#include "app/filters/filter_config_commands.h"
#include "app/filters/quick_search_box.h"
#include "app/frame_status.h"
#include "app/geo/center_commands.h"
#include "app/gps/gps_follower.h"
#include "app/image_strips.h"
#include "app/kestrava_doc.h"
#include "app/kestrava_view.h"
#include "app/load_progress_bar.h"
#include "app/map_pane.h"
#include "app/pages/page_commands.h"
#include "app/personal/my_caches_commands.h"
#include "app/recent_files.h"
#include "app/settings/settings_commands.h"
#include "cachelist/list_column.h"
#include "device/gps_device.h"
#include "platform/qt/qt_platform.h"

namespace {

// Gives every entry of a menu bar or menu a mnemonic: the first letter of a
// word not taken yet in that menu, else any letter not taken, else none.
void assignMnemonics(const QList<QAction*>& actions) {
  // Letters need to differ only within one menu, so each call has its own set and the recursion
  // below starts every submenu with an empty one.
  std::set<QChar> taken;
  for (QAction* action : actions) {
    const QString text = action->text();
    if (QMenu* menu = action->menu()) assignMnemonics(menu->actions());
    // The submenu was handled just above, so it gets its mnemonics even when its own caption is
    // skipped here. A caption that already holds an ampersand is left alone and never gets a
    // second mark.
    if (action->isSeparator() || text.isEmpty() || text.contains('&')) continue;
    int chosen = -1;
    // The first pass looks at word starts only: after "Reports" has taken R, "Recent Files" gets
    // F. The second pass accepts any letter or digit: in "Save As", T and G are gone by the time
    // "To GSAK..." is reached, so it gets the o of "To".
    for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
      for (int i = 0; i < text.size(); ++i) {
        const bool wordStart = i == 0 || text[i - 1] == ' ';
        if (!text[i].isLetterOrNumber() || (pass == 0 && !wordStart)) continue;
        // Letters are compared in lower case because Alt with a letter makes no difference between
        // "F" and "f".
        if (taken.count(text[i].toLower())) continue;
        chosen = i;
        break;
      }
    }
    if (chosen < 0) continue;
    taken.insert(text[chosen].toLower());
    action->setText(text.left(chosen) + '&' + text.mid(chosen));
  }
}

}  // namespace

QSize CMainFrame::preferredSize() {
  // The columns as wide as their captions and values, "Name" at its width.
  const QFontMetrics headerFont(QApplication::font("QHeaderView"));
  // Both fonts are asked for by widget class name, so the size can be worked out before any list
  // exists.
  const QFontMetrics cellFont(QApplication::font("QTreeView"));
  int columns = 0;
  for (const ListColumn& column : defaultColumns()) {
    if (!column.visible) continue;
    // The distance caption is measured with a unit after it, so the column has room for more than
    // the bare header.
    const QString caption = toQString(column.header) + (column.columnId == kDistanceColumn ? " (km)" : "");
    const int fitted =
        column.columnId == kNameColumn
            ? 0
            : CKestravaView::fittedWidth(caption, columnSampleText(column.columnId), headerFont, cellFont);
    // The largest of three widths counts. A stored width of 60 with a fitted width of 85 adds 85;
    // a stored 3 with a fitted 0 adds the minimum of 10. The name column always has a fitted width
    // of 0, so long names cannot stretch the window. The cast gives the list the single type
    // std::max needs.
    columns += std::max({10, static_cast<int>(column.width), fitted});
  }
  // The list's frame and vertical scroll bar, and a margin so no column
  // needs the horizontal scroll bar.
  const int extras = 4 + QScrollBar(Qt::Vertical).sizeHint().width() + 16;
  return QSize(columns + extras, 600);
}

// The commands come after detailsDock_, which one of their handlers toggles, and before the menus,
// which fetch their actions from the registry. The shortcuts follow the toolbar because they look
// up existing actions by id and use searchBox_.
CMainFrame::CMainFrame(QtPlatform& platform, QWidget* parent)
    : QMainWindow(parent),
      platform_(platform),
      doc_(std::make_unique<CKestravaDoc>(platform)),
      commands_(new CCommandRegistry(this)),
      gps_(new CGpsFollower(*doc_, this)) {
  setWindowTitle("Kestrava");
  view_ = new CKestravaView(*doc_, *commands_, this);
  doc_->setDialogParent(view_);
  setCentralWidget(view_);
  setAcceptDrops(true);
  mapPane_ = new CMapPane(*this, *doc_, *view_, *commands_, *gps_);
  details_ = new CCacheDetailsPane(*doc_);
  details_->setObjectName("details");
  detailsDock_ = new QDockWidget("Details", this);
  detailsDock_->setObjectName("detailsDock");
  detailsDock_->setAllowedAreas(Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
  // Without the floatable feature the dock can be closed or moved between the two allowed areas,
  // but not pulled off as a window of its own.
  detailsDock_->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  detailsDock_->setWidget(details_);
  // Restoring comes before the connection below, so a change of visibility made here does not run
  // updateCommandUi while no command is installed yet.
  restoreDetailsDock(*this, *detailsDock_);
  connect(detailsDock_, &QDockWidget::visibilityChanged, this, &CMainFrame::updateCommandUi);
  installCommands();
  createCommandBar();
  addShortcuts();
  status_ = new CFrameStatus(*this, *doc_);
  // The preferred size matters only while no size is kept from an earlier run. A kept 700 by 500
  // comes back as it was, and a preferred size larger than the screen opens the window maximised.
  restoreWindowGeometry(*this, preferredSize());
  platform.setMainWindow(this);
  connect(commands_, &CCommandRegistry::stateChanged, this, &CMainFrame::updateCommandUi);
  connect(commands_, &CCommandRegistry::stateChanged, status_, &CFrameStatus::update);
  connect(doc_.get(), &CKestravaDoc::stateChanged, this, &CMainFrame::updateCommandUi);
  // Commands for the selected caches follow the selection.
  connect(&doc_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CMainFrame::updateCommandUi);
  // A centre the user chose ends following: the receiver would otherwise
  // take it away at its next move.
  connect(doc_.get(), &CKestravaDoc::centreChosen, gps_, [this] { gps_->setFollowing(false); });
  // A load's progress, with its Cancel button, appears in the status bar.
  loadProgress_ = new CLoadProgressBar(this);
  loadProgress_->hide();
  statusBar()->addPermanentWidget(loadProgress_, 1);
  connect(doc_.get(), &CKestravaDoc::loadProgress, loadProgress_, &CLoadProgressBar::showProgress);
  // The progress bar is the context object, so the connection ends with it and the lambda cannot
  // run on a deleted bar. A start of loading needs nothing here; only the end hides the bar.
  connect(doc_.get(), &CKestravaDoc::loadRunningChanged, loadProgress_, [this](bool running) {
    if (!running) loadProgress_->hide();
  });
  connect(loadProgress_, &CLoadProgressBar::cancelRequested, doc_.get(), &CKestravaDoc::cancelLoad);
  showGpsState();
  mapPane_->restoreLayout();
  // Changes made before the connections above reached no slot, so the actions are brought up to
  // date once by hand.
  updateCommandUi();
}

// Qt deletes child objects in the base class destructor, which runs after the member doc_ is gone.
// Children that read the document are therefore deleted by hand while it still exists.
CMainFrame::~CMainFrame() {
  // The status bar, the views and the follower read the document: they go
  // first, then the run ends (if the window never closed).
  delete status_;
  status_ = nullptr;
  delete detailsDock_;
  // A signal that arrives during the remaining steps may still run updateCommandUi, which tests
  // this pointer for null. The details pane was the dock's widget and went with it, so details_ is
  // only cleared.
  detailsDock_ = nullptr;
  details_ = nullptr;
  delete view_;
  view_ = nullptr;
  // The document was given the view as parent for its dialogs. That pointer must be dropped before
  // shutdown, as the view is already deleted.
  doc_->setDialogParent(nullptr);
  delete gps_;
  gps_ = nullptr;
  // After a normal close this is the second call, as closeEvent has already made one, so shutdown
  // must bear being called twice.
  doc_->shutdown();
  // A new window can register itself before the old one is destroyed, as happens when a unique_ptr
  // is assigned a new frame. Clearing without the test would then remove the new window.
  if (platform_.mainWindow() == this) platform_.setMainWindow(nullptr);
}

void CMainFrame::installCommands() {
  // A load reads the notes, lists, filters and centre on its thread, and its
  // database is not the list's yet: only what reaches none of them runs.
  commands_->setGate([this](int id) {
    // With no load running every id passes this gate. During a load kCmdLoadGpxFile is refused,
    // which also makes the drag and drop handlers turn files away, since they ask the registry
    // about that same command.
    return !doc_->loadRunning() || id == kCmdExit || id == kCmdAbout || id == kCmdHelp;
  });
  // The handlers keep a reference to the document itself, so doc_ must not be given another
  // document while they are installed.
  CKestravaDoc& doc = *doc_;
  commands_->add(kCmdLoadGpxFile, [&doc] { doc.chooseAndLoadGpx(); });
  // Going through close() makes Exit pass through closeEvent, so it saves the same things as the
  // window's own close button.
  commands_->add(kCmdExit, [this] { close(); });
  commands_->add(kCmdDismissMenu, [] {});
  // isHidden tells whether the dock itself was hidden; isVisible would also be false while the
  // whole window is not shown. updateCommandUi uses the same test for the check mark.
  commands_->add(kCmdViewDetails, [this] { detailsDock_->setVisible(detailsDock_->isHidden()); });
  installPageCommands(*commands_, doc);
  installExportCommands(*commands_, doc);
  installSettingsCommands(*commands_, doc, gps_);
  installFilterConfigCommands(*commands_, doc);
  installCenterCommands(*commands_, doc, gps_);
  installGpsCommands(*commands_, *gps_);
  installFieldNoteCommands(*commands_, doc);
  installMyCachesCommands(*commands_, doc);
  installDeviceCommands(*commands_, doc, deviceSearchRoots(currentUserName()));
}

// The parameter is a plain QWidget so that menus and the toolbar can both be filled this way. The
// action is returned for callers that make it checkable or change its text.
QAction* CMainFrame::addCommand(QWidget* menu, int id) {
  QAction* action = commands_->action(id);
  menu->addAction(action);
  return action;
}

void CMainFrame::createCommandBar() {
  QMenu* file = menuBar()->addMenu("File");
  QMenu* myStuff = file->addMenu("My Stuff");
  addCommand(myStuff, kCmdMyTravelBugs);
  addCommand(myStuff, kCmdMyCaches);
  addCommand(myStuff, kCmdUserId);
  file->addSeparator();
  QMenu* reports = file->addMenu("Reports");
  addCommand(reports, kCmdGpxFileInfo);
  addCommand(reports, kCmdFieldNotesReport);
  addCommand(reports, kCmdFieldNotesReportSelected);
  file->addSeparator();
  addCommand(file, kCmdLoadGpxFile);
  // The submenu is handed over empty; this function adds no entries to it.
  recentFiles_ = new CRecentFiles(*doc_, *file->addMenu("Recent Files"));
  file->addSeparator();
  addCommand(file, kCmdAppConfig);
  file->addSeparator();
  addCommand(file, kCmdExit);

  QMenu* list = menuBar()->addMenu("List");
  addCommand(list, kCmdFilters);
  addCommand(list, kCmdSetCenterCoords);
  // The action is kept because the toolbar shows it again further down. Both places share one
  // object, so the check mark, the tooltip and the enabled state cannot differ between them.
  QAction* gps = addCommand(list, kCmdGps);
  gps->setCheckable(true);
  addCommand(list, kCmdDistanceUnits);
  list->addSeparator();
  addCommand(list, kCmdUndoIgnore);
  addCommand(list, kCmdAddToMyCaches);
  list->addSeparator();
  addCommand(list, kCmdPreferences);

  QMenu* viewMenu = menuBar()->addMenu("View");
  addCommand(viewMenu, kCmdViewMap)->setCheckable(true);
  addCommand(viewMenu, kCmdViewDetails)->setCheckable(true);
  viewMenu->addSeparator();
  addCommand(viewMenu, kCmdCentreOnSelection);
  addCommand(viewMenu, kCmdShowAllShown);
  viewMenu->addSeparator();
  addCommand(viewMenu, kCmdMapSource);
  QMenu* tools = menuBar()->addMenu("Tools");
  QMenu* exports = tools->addMenu("Export");
  QMenu* waypoints = exports->addMenu("Waypoints");
  addCommand(waypoints, kCmdExportMagellan);
  addCommand(waypoints, kCmdExportLoc);
  addCommand(waypoints, kCmdExportOstia);
  addCommand(waypoints, kCmdExportPushPins);
  addCommand(waypoints, kCmdExportGpx);
  QMenu* notes = exports->addMenu("Field Notes");
  addCommand(notes, kCmdExportGsak);
  addCommand(notes, kCmdExportFieldNotesFile);
  QMenu* saveAs = exports->addMenu("Save As");
  for (int id : {kCmdExportMagellanAs, kCmdExportLocAs, kCmdExportOstiaAs, kCmdExportPushPinsAs, kCmdExportGpxAs})
    addCommand(saveAs, id);
  saveAs->addSeparator();
  for (int id : {kCmdExportGsakAs, kCmdExportFieldNotesFileAs}) addCommand(saveAs, id);
  exports->addSeparator();
  addCommand(exports, kCmdExportSelectedOnly)->setCheckable(true);
  addCommand(exports, kCmdExportLocations);
  addCommand(tools, kCmdSendToDevice);
  QMenu* toolsNotes = tools->addMenu("Field Notes");
  addCommand(toolsNotes, kCmdImportVisits);
  tools->addSeparator();
  addCommand(tools, kCmdRot13Helper);
  tools->addSeparator();
  addCommand(tools, kCmdPerformance);

  QMenu* help = menuBar()->addMenu("Help");
  addCommand(help, kCmdHelp)->setText("Help Contents");
  // This entry has no command id and is not in the registry, so the gate does not hold it back
  // while a load runs.
  auto* keys = new QAction("Keyboard Shortcuts", help);
  keys->setObjectName("keyboardShortcuts");
  connect(keys, &QAction::triggered, this, &CMainFrame::showKeyboardShortcuts);
  help->addAction(keys);
  help->addSeparator();
  addCommand(help, kCmdAbout);

  // This must follow the last entry and the last setText: letters are given out in menu order, and
  // a caption set afterwards would lose its mark.
  assignMnemonics(menuBar()->actions());
  for (QMenu* menu : {file, list, tools, help}) connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateCommandUi);

  toolbar_ = addToolBar("Commands");
  toolbar_->setObjectName("commandBar");
  toolbar_->setMovable(false);
  toolbar_->setIconSize(QSize(16, 15));
  QAction* activeFilters = addCommand(toolbar_, kCmdActiveFilters);
  // Pressed while a filter keeps caches out of the list.
  activeFilters->setCheckable(true);
  QAction* search = addCommand(toolbar_, kCmdSearch);
  const std::vector<QIcon>& buttons = toolbarImages();
  // Both icons are set or neither. A toolbar button without an icon shows its text instead, so the
  // commands can still be reached.
  if (buttons.size() >= 2) {
    activeFilters->setIcon(buttons[0]);
    search->setIcon(buttons[1]);
  }
  activeFilters->setToolTip("Active Filters");
  search->setToolTip("Search");
  toolbar_->addAction(gps);
  gps->setToolTip("Follow the GPS receiver");
  toolbar_->addSeparator();
  searchBox_ = new CQuickSearchBox(*doc_, *view_, toolbar_);
  toolbar_->addWidget(searchBox_);
}

void CMainFrame::addShortcuts() {
  const std::pair<int, QKeySequence> kShortcuts[] = {
      {kCmdLoadGpxFile, QKeySequence(Qt::CTRL | Qt::Key_O)},
      {kCmdExit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {kCmdSearch, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
      {kCmdHelp, QKeySequence(Qt::Key_F1)},
      {kCmdViewMap, QKeySequence(Qt::CTRL | Qt::Key_M)},
      {kCmdUndoIgnore, QKeySequence(Qt::CTRL | Qt::Key_Z)},
  };
  for (const auto& [id, keys] : kShortcuts) {
    QAction* action = commandAction(id);
    // An id without an action is passed over, so its key simply does nothing.
    if (!action) continue;
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
  }
  // A toolbar button's key must work with the toolbar's focus elsewhere.
  if (QAction* search = commandAction(kCmdSearch)) addAction(search);
  auto* findAction = new QAction("Search as You Type", this);
  findAction->setObjectName("focusSearchBox");
  findAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  findAction->setShortcutContext(Qt::WindowShortcut);
  connect(findAction, &QAction::triggered, this, [this] {
    if (searchBox_ && searchBox_->isEnabled()) searchBox_->setFocus(Qt::ShortcutFocusReason);
  });
  // No menu or toolbar holds this action, and Qt listens for a shortcut only once its action
  // belongs to a widget, so the window takes it.
  addAction(findAction);
}

QAction* CMainFrame::commandAction(int id) const { return commands_->findAction(id); }

void CMainFrame::showGpsState() {
  CGpsFollower* gps = gps_;
  // The first call, from the constructor, makes the label and connects the follower to this same
  // method. The null test keeps later calls from adding a second label or connection.
  if (!gpsStatus_) {
    gpsStatus_ = new QLabel(this);
    gpsStatus_->setObjectName("gpsStatus");
    statusBar()->addPermanentWidget(gpsStatus_);
    connect(gps, &CGpsFollower::stateChanged, this, &CMainFrame::showGpsState);
  }
  gpsStatus_->setText(toQString(gps->statusText()));
  gpsStatus_->setVisible(gps->following());
  // A click switches a checkable action by itself, whatever the follower then does, so the mark is
  // set again from the follower. setChecked does not emit triggered and so does not act as another
  // click.
  if (QAction* action = commandAction(kCmdGps)) action->setChecked(gps->following());
}

void CMainFrame::updateCommandUi() {
  commands_->updateActions();
  if (QAction* details = commandAction(kCmdViewDetails)) details->setChecked(detailsDock_ && !detailsDock_->isHidden());
  // The load test comes first, so filtersHideCaches is not asked while a load is running and the
  // button is shown as up. Setting the mark here also undoes the switch a click makes on the
  // checkable button.
  if (QAction* filters = commandAction(kCmdActiveFilters))
    filters->setChecked(!doc_->loadRunning() && doc_->session().filtersHideCaches());
  if (QAction* selectedOnly = commandAction(kCmdExportSelectedOnly))
    selectedOnly->setChecked(doc_->session().exportOptions.selectedCachesOnly);
}

void CMainFrame::showKeyboardShortcuts() {
  const std::pair<const char16_t*, const char16_t*> kKeys[] = {
      {u"Ctrl+O", u"Load GPX File"},
      {u"Ctrl+F", u"Search box (Escape empties it, Enter goes to the list)"},
      {u"Ctrl+Shift+F", u"Search dialog"},
      {u"F1", u"Help Contents"},
      {u"Ctrl+Q", u"Exit"},
      {u"Enter", u"open the page of the current cache"},
      {u"Shift+click, Ctrl+click, Ctrl+A", u"select several caches (Ctrl+click on the map too)"},
      {u"Ctrl+Z", u"Undo Ignore"},
      {u"Menu key, Shift+F10", u"the current cache's menu"},
      {u"Alt+letter", u"open a menu by its underlined letter"},
  };
  // The table above is written by hand and not read from the actions, so a key changed in
  // addShortcuts has to be changed there too. The loop ends each row with a line break, and
  // pop_back takes off the last one; that needs at least one row.
  std::u16string text;
  for (const auto& [keys, what] : kKeys) text += std::u16string(keys) + u"\t" + what + u"\n";
  text.pop_back();
  platform_.messageBox(text, u"Keyboard Shortcuts", MessageIcon::Information, MessageButtons::Ok);
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // A resize can arrive before the constructor has made the map pane, so the pointer is tested.
  if (mapPane_) mapPane_->fitToWidth();
}

std::vector<std::string> CMainFrame::droppedFiles(const QMimeData& data) {
  std::vector<std::string> files;
  for (const QUrl& url : data.urls()) {
    // toLocalFile gives an empty string for other addresses, so those are left out first. A drag
    // of two files and a web address yields two paths.
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  }
  return files;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (!droppedFiles(*event->mimeData()).empty() && commands_->isEnabled(kCmdLoadGpxFile)) event->acceptProposedAction();
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event) {
  // The question is asked again on each move because a load can start or end while the files are
  // still held over the window.
  if (!droppedFiles(*event->mimeData()).empty() && commands_->isEnabled(kCmdLoadGpxFile)) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  std::vector<std::string> files = droppedFiles(*event->mimeData());
  // The command may have been switched off since the last move, so the drop makes its own check
  // and leaves the event unaccepted when refused.
  if (files.empty() || !commands_->isEnabled(kCmdLoadGpxFile)) return;
  event->acceptProposedAction();
  doc_->loadGpxFiles(files);
}

// Geometry, map layout and dock are saved first, while the window still stands as the user left
// it; only then does the document shut down. Nothing here refuses the close.
void CMainFrame::closeEvent(QCloseEvent* event) {
  saveWindowGeometry(*this);
  mapPane_->saveLayout();
  saveDetailsDock(*this, *detailsDock_);
  doc_->shutdown();
  event->accept();
}
