#include "app/load_controller.h"

#include <malloc.h>

#include <QtConcurrent/QtConcurrentRun>

bool CLoadController::Watch::loadProgress(uint64_t read, uint64_t total, size_t count) {
  bytesRead.store(read, std::memory_order_relaxed);
  bytesTotal.store(total, std::memory_order_relaxed);
  caches.store(count, std::memory_order_relaxed);
  return !cancel_.load(std::memory_order_relaxed);
}

CLoadController::CLoadController(CacheListSession& session, QObject* parent) : QObject(parent), session_(session) {
  progressTimer_.setInterval(50);
  connect(&progressTimer_, &QTimer::timeout, this, &CLoadController::sendProgress);
  connect(&watcher_, &QFutureWatcher<void>::finished, this, &CLoadController::workerDone);
}

CLoadController::~CLoadController() { shutDown(); }

bool CLoadController::start(const std::vector<std::string>& paths) {
  // load_ outlives running() while the slots of `finished` take it over.
  if (running() || load_ || shutDown_) return false;
  // The last load's leftovers are gone before the loader runs again.
  joinDisposal();
  load_ = session_.beginLoad(paths);
  running_ = true;
  cancelRequested_ = false;
  watch_ = std::make_unique<Watch>(cancelRequested_);
  elapsed_.start();
  progressTimer_.start();
  emit started();
  CacheListSession::PendingLoad* load = load_.get();
  Watch* watch = watch_.get();
  const CacheListSession& session = session_;
  watcher_.setFuture(QtConcurrent::run([&session, load, watch] { session.runLoad(*load, watch); }));
  return true;
}

void CLoadController::cancel() {
  if (running()) cancelRequested_ = true;
}

void CLoadController::sendProgress() {
  if (!watch_ || elapsed_.elapsed() < progressDelayMs_) return;
  emit progress(static_cast<qint64>(watch_->bytesRead.load()), static_cast<qint64>(watch_->bytesTotal.load()),
                static_cast<qint64>(watch_->caches.load()));
}

void CLoadController::workerDone() {
  if (!load_) return;
  progressTimer_.stop();
  watch_.reset();
  running_ = false;
  emit stopped();
  std::unique_ptr<CacheListSession::PendingLoad> load;
  if (cancelRequested_ || load_->result == CacheDatabase::LoadCancelled) {
    load = std::move(load_);
    session_.cancelLoad(*load);
    emit cancelled();
  } else if (load_->result == CacheDatabase::LoadOk) {
    emit finished();
    load = std::move(load_);
  } else {
    load = std::move(load_);
    session_.reportLoad(*load);
    emit failed();
  }
  // The replaced database is no longer the active one, so freeing it
  // touches nothing another thread uses.
  if (load->database && CacheDatabase::activeDatabase() == load->database.get())
    CacheDatabase::setActiveDatabase(&session_.database());
  dispose(std::move(load));
  emit ended();
}

void CLoadController::shutDown() {
  if (shutDown_) return;
  shutDown_ = true;
  progressTimer_.stop();
  // A load whose worker is done is being taken over by workerDone, which
  // frees it on its way out.
  if (running_) {
    cancelRequested_ = true;
    watcher_.disconnect(this);
    watcher_.waitForFinished();
    session_.cancelLoad(*load_);
    if (load_->database && CacheDatabase::activeDatabase() == load_->database.get())
      CacheDatabase::setActiveDatabase(&session_.database());
    load_.reset();
    watch_.reset();
    running_ = false;
  }
  joinDisposal();
}

void CLoadController::dispose(std::unique_ptr<CacheListSession::PendingLoad> load) {
  joinDisposal();
  if (shutDown_) return;
  disposal_ = std::thread([leftover = std::move(load)]() mutable {
    leftover.reset();
    // The caches were made on the loader's thread, in a malloc arena of its
    // own that glibc does not shrink when they are freed here: without this
    // every reload kept the previous file's memory as well.
    malloc_trim(0);
  });
}

void CLoadController::joinDisposal() {
  if (disposal_.joinable()) disposal_.join();
}
