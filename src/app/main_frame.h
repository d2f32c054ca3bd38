// The main window: the cache list view with the menu bar ("File", "List",
// "Tools") and the toolbar ("Active Filters", search) over it. Every menu
// and toolbar command goes to the view; closing the window ends the run the
// way "Exit" does. The window opens wide enough for the list's default
// columns and keeps its size and place between runs; a status bar says what
// the list shows; the menus answer the keyboard (mnemonics, Ctrl+O, Ctrl+Q,
// Ctrl+F, F1).
#pragma once

#include <QMainWindow>
#include <map>

class CFrameStatus;
class CKestravaView;
class CLoadProgressBar;
class CMapPane;
class QAction;
class QLabel;
class QToolBar;
class QtPlatform;

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  // The size of a first start: the default columns side by side, as tall as
  // a handheld's screen scaled for a desktop.
  static QSize preferredSize();

  explicit CMainFrame(QtPlatform& platform, QWidget* parent = nullptr);
  ~CMainFrame() override;

  CKestravaView* view() const { return view_; }
  // The menu or toolbar action of a command id, or null.
  QAction* commandAction(int id) const;
  QToolBar* commandBar() const { return toolbar_; }
  CFrameStatus* status() const { return status_; }
  CLoadProgressBar* loadProgressBar() const { return loadProgress_; }
  // Enables each command's action as the view allows it now.
  void updateCommandUi();
  // The GPS button's state and the status bar's GPS area (shown while
  // following) from the follower.
  void showGpsState();
  QLabel* gpsStatusLabel() const { return gpsStatus_; }
  // The map beside the list (menu View).
  CMapPane* mapPane() const { return mapPane_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void createCommandBar();
  QAction* addCommand(QWidget* menu, int id);
  void addShortcuts();

  QtPlatform& platform_;
  CKestravaView* view_;
  QToolBar* toolbar_ = nullptr;
  CFrameStatus* status_ = nullptr;
  CLoadProgressBar* loadProgress_ = nullptr;
  QLabel* gpsStatus_ = nullptr;
  CMapPane* mapPane_ = nullptr;
  std::map<int, QAction*> actions_;
};
