// The main window's content: the list of the caches that pass the filters,
// drawn from the rows of the CacheListSession through a CCacheTableModel, with
// the taps of a handheld (tap, double tap, tap-and-hold, header tap), the
// keys and clicks of a desktop and the program's commands. The view owns the
// session (and through it every long-lived object of the run) and the page
// generator; it saves the settings every 30 seconds when they changed and
// once more when the run ends. GPX files load on a thread of the view's own
// while the window keeps answering; see loadGpx.
#pragma once

#include <QPoint>
#include <QTimer>
#include <QTreeView>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/filters/filter_mgr_dlg.h"
#include "cachelist/cache_list_session.h"

class CachePageGenerator;
class CCacheTableModel;
class Geocache;
class QMenu;
class QtPlatform;

class CKestravaView : public QTreeView {
  Q_OBJECT

 public:
  static constexpr int kSaveTimerId = 1967;
  static constexpr int kSaveTimerPeriodMs = 30000;
  // How long a pen must rest on a row before the context menu opens.
  static constexpr int kTapAndHoldMs = 600;
  // The data of a row's first cell: its Geocache*.
  static constexpr int kCacheRole = Qt::UserRole;
  // The data of an image cell: its image index.
  static constexpr int kImageRole = Qt::UserRole + 1;
  // A load shows its progress once it has run this long.
  static constexpr int kProgressDelayMs = 500;

  using CommandHandler = std::function<void()>;

  explicit CKestravaView(QtPlatform& platform, QWidget* parent = nullptr);
  ~CKestravaView() override;

  // Start-up: publishes the owned objects, reads the settings, builds the
  // columns, loads the document's GPX file (or asks for one when there is
  // none), loads the page template and starts the save timer.
  void OnInitialUpdate(const std::string& documentPath);
  // The end of a run, once: stops the timer, keeps the column widths, saves
  // the settings and deletes the generated page and report.
  void shutdown();

  CacheListSession& session() { return session_; }
  CCacheTableModel& tableModel() { return *table_; }
  CachePageGenerator& pageGenerator() { return *pageGenerator_; }
  QtPlatform& platform() { return platform_; }
  // The configuration of each filter for "Active Filters", by filter id; the
  // dialogs of the filters register here.
  FilterConfigTable& filterConfigs() { return filterConfigs_; }

  // --- commands ---
  // Runs a menu, toolbar or context-menu command.
  void onCommand(int id);
  bool isCommandEnabled(int id);
  // Adds or replaces the handler of a command; a command with no handler is
  // shown disabled.
  void setCommandHandler(int id, CommandHandler handler);

  // Loads the file on a worker thread into a new database that replaces the
  // list's only when the load succeeds; the window keeps painting and
  // answering meanwhile (the call runs the event loop until the load ends),
  // commands that reach the database are disabled, and the progress signals
  // go out once the load has run kProgressDelayMs. A failed load shows its
  // message and keeps the list; a cancelled one leaves everything as it was.
  void loadGpx(const std::string& path);
  void chooseAndLoadGpx();
  bool loadRunning() const { return loadRunning_; }
  // The file a running load reads; empty while none runs.
  const std::string& loadingPath() const { return loadingPath_; }
  // Asks the running load to stop; it ends within a chunk of the file.
  void cancelLoad();
  void setProgressDelay(int milliseconds) { progressDelayMs_ = milliseconds; }

  // Desktop clicks: off, a click selects a row and a double click opens its
  // page; on, taps act as on a handheld's touch screen (one tap opens the
  // page unless "Double-Click Cache Details" is set). Kept in
  // Config/Desktop.ini, not in the settings file.
  bool singleTapOpens() const { return singleTapOpens_; }
  void setSingleTapOpens(bool on);
  static QString desktopSettingsPath();
  // updateDistances when asked, then refill and sort by distance.
  void refresh(bool updateDistancesToo);
  // Rebuilds the list columns from the session's visible columns.
  void insertColumns();
  // Redraws every row from the session (after the session's rows were rebuilt).
  void showRows();
  void openCachePage();
  // Redraws one row from the session's cells (after session().refreshRow).
  void redrawRow(int row);
  // Takes one row out of the session and the list, without a refill.
  void deleteRow(int row);
  // Forgets the cache of the last tap, as when its row went away.
  void clearSelectedCache();
  void markDirty() { session_.markDirty(); }
  // A centre the user chose (a cache's or a waypoint's position): following
  // the receiver ends, the list is measured and sorted from it, and it is
  // saved like any centre.
  void centreOn(double latitude, double longitude);
  void enableTaps() { tapsEnabled_ = true; }
  void disableTaps() { tapsEnabled_ = false; }

  // --- the state of the last tap ---
  Geocache* selectedCache() const { return selectedCache_; }
  int tappedRow() const { return tappedRow_; }
  QPoint tapPoint() const { return tapPoint_; }
  bool menuShown() const { return menuShown_; }
  bool tapsEnabled() const { return tapsEnabled_; }

  // The gestures, as the pen and mouse events call them.
  // --- reading the list (also for tests) ---
  int rowCount() const;
  int columnCount() const;
  QString headerText(int section) const;
  QString cellText(int row, int section) const;
  QVariant cellData(int row, int section, int role) const;
  QRect rowRect(int row) const;
  Geocache* cacheAt(int row) const;

  void penDown(const QPoint& viewportPoint);
  void singleTap();
  void doubleTap(const QPoint& viewportPoint);
  void tapAndHold();
  void headerTap(int section);

  QTimer& saveTimer() { return saveTimer_; }
  void onSaveTimer();

 signals:
  // Command states may have changed (filters switched, a file loaded).
  void commandStateChanged();
  // "Exit": the frame closes.
  void exitRequested();
  // A load began or ended.
  void loadRunningChanged(bool running);
  // How far the running load is; sent from kProgressDelayMs on.
  void loadProgress(qint64 bytesRead, qint64 bytesTotal, qint64 caches);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void publish();
  void publishSelection();
  void selectRow(int row);
  // Selects the row of the selected cache again after its row moved.
  void reselect();
  // A refill of all rows or columns, keeping the column widths.
  template <typename Change>
  void refill(Change change);
  bool doubleClickOpens() const;
  // The keyboard's way to pen down: on the current row.
  void takeCurrentRow();
  void updateSortIndicator();
  void installCommands();
  void runFilters();
  void runDistanceUnits();
  void setAsCenter();
  void ignoreCache();
  void ignoreOwner();
  void viewOnline();

  QtPlatform& platform_;
  CacheListSession session_;
  CCacheTableModel* table_;
  std::unique_ptr<CachePageGenerator> pageGenerator_;
  FilterConfigTable filterConfigs_;
  std::map<int, CommandHandler> handlers_;
  QTimer saveTimer_;
  QTimer holdTimer_;
  Geocache* selectedCache_ = nullptr;
  int tappedRow_ = -1;
  QPoint tapPoint_;
  bool menuShown_ = false;
  bool tapsEnabled_ = true;
  bool holdFired_ = false;
  bool inDoubleTap_ = false;
  bool shutDown_ = false;
  bool singleTapOpens_ = false;
  bool loadRunning_ = false;
  std::string loadingPath_;
  std::atomic<bool> cancelRequested_{false};
  int progressDelayMs_ = kProgressDelayMs;
};
