// The window's document: the run's session (and through it every
// long-lived object of the run), the table model and the selection model
// that every view of the list shares, the page generator and the loads. Views show it and follow its models
// by their signals; commands reach it through the CommandContext it
// implements. It saves the settings every 30 seconds when they changed and
// once more when the run ends.
#pragma once

#include <QItemSelectionModel>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/cache_table_model.h"
#include "app/command_context.h"
#include "app/load_controller.h"
#include "cachelist/cache_list_session.h"

class CKestravaDoc : public QObject, public CommandContext {
  Q_OBJECT

 public:
  static constexpr int kSaveTimerId = 1967;
  static constexpr int kSaveTimerPeriodMs = 30000;

  explicit CKestravaDoc(QtPlatform& platform, QObject* parent = nullptr);
  ~CKestravaDoc() override;

  // Start-up: reads the settings and the desktop's click setting, builds the
  // columns, starts loading the document's GPX files (or asks for them when
  // there is none), loads the page template and starts the save timer.
  // `settingsRead`, when given, runs once the settings are read and the
  // columns built, before the files load (the first start's questions).
  void OnInitialUpdate(const std::vector<std::string>& documentPaths, const std::function<void()>& settingsRead = {});
  void OnInitialUpdate(const std::string& documentPath, const std::function<void()>& settingsRead = {}) {
    OnInitialUpdate(documentPath.empty() ? std::vector<std::string>{} : std::vector{documentPath}, settingsRead);
  }
  // The end of a run, once: cancels a load, stops the timer, lets the views
  // keep what they keep (aboutToShutDown), then the session saves the
  // settings and deletes the generated page and report.
  void shutdown();

  CCacheTableModel& tableModel() { return *table_; }
  QItemSelectionModel& selectionModel() { return *selection_; }
  CLoadController& loader() { return *loader_; }
  QTimer& saveTimer() { return saveTimer_; }
  void onSaveTimer();

  bool loadRunning() const { return loader_->running(); }
  std::string loadingPath() const { return loader_->loadingPath(); }
  // "Load GPX File": asks for one or more GPX files or ZIP archives.
  void chooseAndLoadGpx();
  void cancelLoad() { loader_->cancel(); }
  void setProgressDelay(int milliseconds) { loader_->setProgressDelay(milliseconds); }

  // The cache a tap or key chose; the views set it.
  void setSelectedCache(Geocache* cache);
  // After the rows were refilled or sorted: the rows of the caches selected
  // before are selected again (those still listed), the selected cache's
  // row the current one.
  void restoreSelection();
  // Opens the selected cache's page in the browser.
  void openCachePage();
  bool tapsAllowed() const { return tapsAllowed_; }
  void setDialogParent(QWidget* parent) { dialogParent_ = parent; }

  // --- CommandContext ---
  CacheListSession& session() override { return session_; }
  QtPlatform& platform() override { return platform_; }
  CachePageGenerator& pageGenerator() override { return *pageGenerator_; }
  Geocache* selectedCache() const override { return selectedCache_; }
  std::vector<Geocache*> selectedCaches() const override;
  void selectCaches(const std::vector<Geocache*>& caches) override;
  void clearSelectedCache() override;
  void refresh(bool updateDistances) override;
  // The search box's text: the rows again from the filters and the text,
  // sorted as before, without the messages of an empty list. Ignored while a
  // file loads.
  void setQuickSearch(const QString& text);
  void refilter() override;
  void columnsChanged() override;
  void markChanged() override { session_.markDirty(); }
  void cacheChanged(Geocache& cache) override;
  void removeFromList(Geocache& cache) override;
  void centreOn(double latitude, double longitude) override;
  void loadGpx(const std::string& path) override;
  void loadGpxFiles(const std::vector<std::string>& paths) override;
  bool singleTapOpens() const override { return singleTapOpens_; }
  void setSingleTapOpens(bool on) override;
  void setTapsAllowed(bool on) override { tapsAllowed_ = on; }
  QWidget* dialogParent() override { return dialogParent_; }

 signals:
  // Command states may have changed (a load began or ended, the list changed).
  void stateChanged();
  // A load began or ended.
  void loadRunningChanged(bool running);
  // How far the running load is; sent from the loader's progress delay on.
  void loadProgress(qint64 bytesRead, qint64 bytesTotal, qint64 caches);
  // The user chose a centre: following the receiver ends.
  void centreChosen();
  // The selected cache changed (a tap, a load, a row gone).
  void selectedCacheChanged();
  // The run ends: views write back what they keep (column widths).
  void aboutToShutDown();

 private:
  void loadFinished();
  // The caches of the selected rows, before a refill or sort moves them.
  void keepSelection();

  QtPlatform& platform_;
  CacheListSession session_;
  CCacheTableModel* table_;
  QItemSelectionModel* selection_;
  std::unique_ptr<CachePageGenerator> pageGenerator_;
  CLoadController* loader_;
  QTimer saveTimer_;
  Geocache* selectedCache_ = nullptr;
  std::vector<Geocache*> keptSelection_;
  QWidget* dialogParent_ = nullptr;
  bool singleTapOpens_ = false;
  bool tapsAllowed_ = true;
  bool shutDown_ = false;
};
