// Loads GPX files off the window's thread: the session prepares a load on
// the window's thread, a worker thread reads the file into a database of
// its own (CacheListSession::runLoad), and the result is taken over on the
// window's thread when the worker's future finishes. Meanwhile the window
// keeps painting and answering; nothing waits in a nested event loop.
// `progress` goes out every 50 ms once the load has run progressDelay(); a
// cancel stops the reader within a chunk of the file. One load at a time.
#pragma once

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cachelist/cache_list_session.h"

class CLoadController : public QObject {
  Q_OBJECT

 public:
  // A load shows its progress once it has run this long.
  static constexpr int kProgressDelayMs = 500;

  explicit CLoadController(CacheListSession& session, QObject* parent = nullptr);
  // Cancels a running load and waits for its worker (within a chunk).
  ~CLoadController() override;

  // Starts a load; false when one runs already or the controller was shut
  // down. `started` goes out before it returns.
  bool start(const std::string& path) { return start(std::vector<std::string>{path}); }
  // Several files as one list.
  bool start(const std::vector<std::string>& paths);
  bool running() const { return running_; }
  // The file the running load reads; empty while none runs.
  std::string loadingPath() const { return running_ && load_ ? load_->path : std::string(); }
  // Asks the running load to stop; `cancelled` follows when it has.
  void cancel();
  // Cancels, waits for the worker and frees what earlier loads left; no load
  // starts afterwards and no signal follows.
  void shutDown();
  void setProgressDelay(int milliseconds) { progressDelayMs_ = milliseconds; }

  // For the `finished` slots: the load that ended well, whose database and
  // rows are to replace the session's (finishLoad) now.
  CacheListSession::PendingLoad& pending() { return *load_; }

 signals:
  void started();
  void progress(qint64 bytesRead, qint64 bytesTotal, qint64 caches);
  // The worker is done; running() is false from here. One of finished,
  // failed and cancelled follows, then ended.
  void stopped();
  // The file loaded: the slots take it over through pending() (the
  // session's finishLoad); then the load's leftovers are freed.
  void finished();
  // The file did not load: the session has shown why.
  void failed();
  // The user cancelled; the session is as before the load.
  void cancelled();
  void ended();

 private:
  // Where a load is, written by the worker and read by the window's thread.
  class Watch : public LoadObserver {
   public:
    explicit Watch(const std::atomic<bool>& cancel) : cancel_(cancel) {}
    bool loadProgress(uint64_t bytesRead, uint64_t bytesTotal, size_t caches) override;
    std::atomic<uint64_t> bytesRead{0};
    std::atomic<uint64_t> bytesTotal{0};
    std::atomic<size_t> caches{0};

   private:
    const std::atomic<bool>& cancel_;
  };

  void workerDone();
  void sendProgress();
  // Frees the load's leftovers (a replaced database, a failed load's
  // caches) on a thread of their own: hundreds of thousands of records take
  // a second to free.
  void dispose(std::unique_ptr<CacheListSession::PendingLoad> load);
  void joinDisposal();

  CacheListSession& session_;
  std::unique_ptr<CacheListSession::PendingLoad> load_;
  std::unique_ptr<Watch> watch_;
  std::atomic<bool> cancelRequested_{false};
  QFutureWatcher<void> watcher_;
  QTimer progressTimer_;
  QElapsedTimer elapsed_;
  std::thread disposal_;
  int progressDelayMs_ = kProgressDelayMs;
  bool running_ = false;
  bool shutDown_ = false;
};
