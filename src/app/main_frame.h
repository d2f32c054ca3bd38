// The main window: the cache list view with the menu bar ("File", "List",
// "Tools", "Help") and the toolbar ("Active Filters", search, the search box)
// over it. It owns the
// document the views show, the command registry every menu, button, key and
// context menu runs through (each room installs its commands there) and the
// GPS follower; closing the window ends the run the way "Exit" does. The window opens wide enough for the list's
// default columns and keeps its size and place between runs; a status bar says what the list shows; the menus answer
// the keyboard (mnemonics, Ctrl+O, Ctrl+Q, Ctrl+F for the search box, F1); files dropped on it load as one list.
#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

class CCacheDetailsPane;
class CCommandRegistry;
class CFrameStatus;
class CQuickSearchBox;
class CRecentFiles;
class CGpsFollower;
class CKestravaDoc;
class CKestravaView;
class CLoadProgressBar;
class CMapPane;
class QAction;
class QDockWidget;
class QLabel;
class QMimeData;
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
  CKestravaDoc& doc() const { return *doc_; }
  CCommandRegistry& commands() const { return *commands_; }
  CGpsFollower& gps() const { return *gps_; }
  // The menu or toolbar action of a command id, or null.
  QAction* commandAction(int id) const;
  // The map beside the list (menu View).
  CMapPane* mapPane() const { return mapPane_; }
  // The selected cache's details in a dock beside or below the list (menu
  // View), kept in Desktop.ini.
  CCacheDetailsPane* detailsPane() const { return details_; }
  QDockWidget* detailsDock() const { return detailsDock_; }
  QToolBar* commandBar() const { return toolbar_; }
  CFrameStatus* status() const { return status_; }
  CQuickSearchBox* searchBox() const { return searchBox_; }
  CRecentFiles* recentFiles() const { return recentFiles_; }
  CLoadProgressBar* loadProgressBar() const { return loadProgress_; }
  // Enables each command's action as the registry allows it now.
  void updateCommandUi();
  // The GPS button's state and the status bar's GPS area (shown while
  // following) from the follower.
  void showGpsState();
  QLabel* gpsStatusLabel() const { return gpsStatus_; }
  // The local files a drag carries, in its order; none for other drags.
  static std::vector<std::string> droppedFiles(const QMimeData& data);

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Files dropped on the window load as one list, as "Load GPX File" with
  // them chosen would load them; not while a load runs or the command is off.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void installCommands();
  void createCommandBar();
  QAction* addCommand(QWidget* menu, int id);
  void addShortcuts();
  void showKeyboardShortcuts();

  QtPlatform& platform_;
  std::unique_ptr<CKestravaDoc> doc_;
  CCommandRegistry* commands_;
  CGpsFollower* gps_;
  CMapPane* mapPane_ = nullptr;
  CCacheDetailsPane* details_ = nullptr;
  QDockWidget* detailsDock_ = nullptr;
  CKestravaView* view_;
  QToolBar* toolbar_ = nullptr;
  CFrameStatus* status_ = nullptr;
  CQuickSearchBox* searchBox_ = nullptr;
  CRecentFiles* recentFiles_ = nullptr;
  CLoadProgressBar* loadProgress_ = nullptr;
  QLabel* gpsStatus_ = nullptr;
};
