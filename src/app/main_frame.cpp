#include "app/main_frame.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <set>
#include <utility>

#include "app/commands.h"
#include "app/desktop_settings.h"
#include "app/frame_status.h"
#include "app/gps/gps_follower.h"
#include "app/image_strips.h"
#include "app/kestrava_view.h"
#include "cachelist/list_column.h"
#include "app/load_progress_bar.h"
#include "app/map/map_pane.h"
#include "platform/qt_platform.h"

namespace {

// Gives every entry of a menu bar or menu a mnemonic: the first letter of a
// word not taken yet in that menu, else any letter not taken, else none.
void assignMnemonics(const QList<QAction*>& actions) {
  std::set<QChar> taken;
  for (QAction* action : actions) {
    const QString text = action->text();
    if (QMenu* menu = action->menu()) assignMnemonics(menu->actions());
    if (action->isSeparator() || text.isEmpty() || text.contains('&')) continue;
    int chosen = -1;
    for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
      for (int i = 0; i < text.size(); ++i) {
        const bool wordStart = i == 0 || text[i - 1] == ' ';
        if (!text[i].isLetterOrNumber() || (pass == 0 && !wordStart)) continue;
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
  int columns = 0;
  for (const ListColumn& column : defaultColumns())
    if (column.visible) columns += std::max(10, static_cast<int>(column.width));
  // The list's frame and vertical scroll bar, and a margin so no column
  // needs the horizontal scroll bar.
  const int extras = 4 + QScrollBar(Qt::Vertical).sizeHint().width() + 16;
  return QSize(columns + extras, 600);
}

CMainFrame::CMainFrame(QtPlatform& platform, QWidget* parent) : QMainWindow(parent), platform_(platform) {
  setWindowTitle("Kestrava");
  view_ = new CKestravaView(platform, this);
  mapPane_ = new CMapPane(*this, *view_);
  createCommandBar();
  addShortcuts();
  status_ = new CFrameStatus(*this, *view_);
  restoreWindowGeometry(*this, preferredSize());
  platform.setMainWindow(this);
  connect(view_, &CKestravaView::commandStateChanged, this, &CMainFrame::updateCommandUi);
  connect(view_, &CKestravaView::exitRequested, this, &CMainFrame::close);
  // A load's progress, with its Cancel button, appears in the status bar.
  loadProgress_ = new CLoadProgressBar(this);
  loadProgress_->hide();
  statusBar()->addPermanentWidget(loadProgress_, 1);
  connect(view_, &CKestravaView::loadProgress, loadProgress_, &CLoadProgressBar::showProgress);
  connect(view_, &CKestravaView::loadRunningChanged, loadProgress_, [this](bool running) {
    if (!running) loadProgress_->hide();
  });
  connect(loadProgress_, &CLoadProgressBar::cancelRequested, view_, &CKestravaView::cancelLoad);
  showGpsState();
  mapPane_->restoreLayout();
  updateCommandUi();
}

CMainFrame::~CMainFrame() {
  // The list's rows go with the view, after this; the status bar must not
  // read them on the way out.
  delete status_;
  status_ = nullptr;
  if (platform_.mainWindow() == this) platform_.setMainWindow(nullptr);
}

QAction* CMainFrame::addCommand(QWidget* menu, int id) {
  auto* action = new QAction(toQString(commandCaption(id)), menu);
  action->setData(id);
  menu->addAction(action);
  connect(action, &QAction::triggered, this, [this, id] { view_->onCommand(id); });
  actions_[id] = action;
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
  file->addSeparator();
  addCommand(file, kCmdLoadGpxFile);
  file->addSeparator();
  addCommand(file, kCmdAppConfig);
  file->addSeparator();
  addCommand(file, kCmdExit);

  QMenu* list = menuBar()->addMenu("List");
  addCommand(list, kCmdFilters);
  addCommand(list, kCmdSetCenterCoords);
  QAction* gps = addCommand(list, kCmdGps);
  gps->setCheckable(true);
  addCommand(list, kCmdDistanceUnits);
  list->addSeparator();
  addCommand(list, kCmdPreferences);

  QMenu* viewMenu = menuBar()->addMenu("View");
  addCommand(viewMenu, kCmdViewMap)->setCheckable(true);
  viewMenu->addSeparator();
  addCommand(viewMenu, kCmdCentreOnSelection);
  addCommand(viewMenu, kCmdShowAllShown);
  viewMenu->addSeparator();
  addCommand(viewMenu, kCmdMapSource);
  QMenu* tools = menuBar()->addMenu("Tools");
  addCommand(tools, kCmdHelp);
  addCommand(tools, kCmdAbout);
  tools->addSeparator();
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
  exports->addSeparator();
  addCommand(exports, kCmdExportLocations);
  tools->addSeparator();
  addCommand(tools, kCmdRot13Helper);
  tools->addSeparator();
  addCommand(tools, kCmdPerformance);

  assignMnemonics(menuBar()->actions());
  for (QMenu* menu : {file, list, tools}) connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateCommandUi);

  toolbar_ = addToolBar("Commands");
  toolbar_->setObjectName("commandBar");
  toolbar_->setMovable(false);
  toolbar_->setIconSize(QSize(16, 15));
  QAction* activeFilters = addCommand(toolbar_, kCmdActiveFilters);
  QAction* search = addCommand(toolbar_, kCmdSearch);
  const std::vector<QIcon>& buttons = toolbarImages();
  if (buttons.size() >= 2) {
    activeFilters->setIcon(buttons[0]);
    search->setIcon(buttons[1]);
  }
  activeFilters->setToolTip("Active Filters");
  search->setToolTip("Search");
  toolbar_->addAction(gps);
  gps->setToolTip("Follow the GPS receiver");
}

void CMainFrame::addShortcuts() {
  const std::pair<int, QKeySequence> kShortcuts[] = {
      {kCmdLoadGpxFile, QKeySequence(Qt::CTRL | Qt::Key_O)},
      {kCmdExit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {kCmdSearch, QKeySequence(Qt::CTRL | Qt::Key_F)},
      {kCmdHelp, QKeySequence(Qt::Key_F1)},
      {kCmdViewMap, QKeySequence(Qt::CTRL | Qt::Key_M)},
  };
  for (const auto& [id, keys] : kShortcuts) {
    QAction* action = commandAction(id);
    if (!action) continue;
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
  }
  // A toolbar button's key must work with the toolbar's focus elsewhere.
  if (QAction* search = commandAction(kCmdSearch)) addAction(search);
}

QAction* CMainFrame::commandAction(int id) const {
  auto found = actions_.find(id);
  return found == actions_.end() ? nullptr : found->second;
}

void CMainFrame::showGpsState() {
  CGpsFollower* gps = CGpsFollower::of(*view_);
  if (!gps) return;
  if (!gpsStatus_) {
    gpsStatus_ = new QLabel(this);
    gpsStatus_->setObjectName("gpsStatus");
    statusBar()->addPermanentWidget(gpsStatus_);
    connect(gps, &CGpsFollower::stateChanged, this, &CMainFrame::showGpsState);
  }
  mapPane_->showReceiver();
  gpsStatus_->setText(toQString(gps->statusText()));
  gpsStatus_->setVisible(gps->following());
  if (QAction* action = commandAction(kCmdGps)) action->setChecked(gps->following());
}

void CMainFrame::updateCommandUi() {
  for (auto& [id, action] : actions_) action->setEnabled(view_->isCommandEnabled(id));
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (mapPane_) mapPane_->fitToWidth();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  saveWindowGeometry(*this);
  mapPane_->saveLayout();
  view_->shutdown();
  event->accept();
}
