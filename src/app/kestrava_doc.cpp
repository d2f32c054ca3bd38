#include "app/kestrava_doc.h"

#include <QInputDevice>
#include <QSettings>
#include <filesystem>

#include "app/desktop_settings.h"
#include "cachedb/geocache.h"
#include "filters/cache_lists_filter.h"
#include "pages/cache_page_generator.h"
#include "pages/page_publishing.h"
#include "persist/path.h"
#include "platform/qt_platform.h"

namespace {

constexpr char kSingleTapOpensKey[] = "list/singleTapOpens";

// The window draws each cell when it shows it: rows carry no cells.
CacheListSession::Options windowOptions() {
  CacheListSession::Options options;
  options.buildCells = false;
  return options;
}

// A desktop without a touch screen clicks; a touch screen taps.
bool touchScreenPresent() {
  for (const QInputDevice* device : QInputDevice::devices())
    if (device->type() == QInputDevice::DeviceType::TouchScreen) return true;
  return false;
}

}  // namespace

CKestravaDoc::CKestravaDoc(QtPlatform& platform, QObject* parent)
    : QObject(parent),
      platform_(platform),
      session_(platform, windowOptions()),
      table_(new CCacheTableModel(session_, this)),
      selection_(new QItemSelectionModel(table_, this)),
      pageGenerator_(std::make_unique<CachePageGenerator>()),
      loader_(new CLoadController(session_, this)) {
  saveTimer_.setObjectName("saveTimer");
  saveTimer_.setProperty("timerId", kSaveTimerId);
  saveTimer_.setInterval(kSaveTimerPeriodMs);
  connect(&saveTimer_, &QTimer::timeout, this, &CKestravaDoc::onSaveTimer);
  connect(loader_, &CLoadController::started, this, [this] {
    emit loadRunningChanged(true);
    emit stateChanged();
  });
  connect(loader_, &CLoadController::progress, this, &CKestravaDoc::loadProgress);
  connect(loader_, &CLoadController::stopped, this, [this] { emit loadRunningChanged(false); });
  connect(loader_, &CLoadController::finished, this, &CKestravaDoc::loadFinished);
  connect(loader_, &CLoadController::ended, this, &CKestravaDoc::stateChanged);
}

CKestravaDoc::~CKestravaDoc() { shutdown(); }

void CKestravaDoc::OnInitialUpdate(const std::vector<std::string>& documentPaths) {
  session_.loadSettings();
  {
    QSettings desktop(desktopSettingsPath(), QSettings::IniFormat);
    if (!desktop.contains(kSingleTapOpensKey)) desktop.setValue(kSingleTapOpensKey, touchScreenPresent());
    singleTapOpens_ = desktop.value(kSingleTapOpensKey).toBool();
  }
  table_->rebuildColumns();
  loadGpxFiles(documentPaths);
  pageGenerator_->loadTemplate(CPath().Combine("/Docs/CachePageTpl.htm"));
  // The window may have closed while the file dialog was open.
  if (!shutDown_) saveTimer_.start();
  emit stateChanged();
}

void CKestravaDoc::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  loader_->shutDown();
  saveTimer_.stop();
  emit aboutToShutDown();
  session_.shutdown();
  setSelectedCache(nullptr);
}

void CKestravaDoc::onSaveTimer() { session_.saveSettingsIfDirty(); }

void CKestravaDoc::loadGpx(const std::string& path) {
  loadGpxFiles(path.empty() ? std::vector<std::string>{} : std::vector{path});
}

void CKestravaDoc::loadGpxFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) {
    chooseAndLoadGpx();
    return;
  }
  if (!shutDown_) loader_->start(paths);
}

void CKestravaDoc::chooseAndLoadGpx() {
  if (loader_->running() || shutDown_) return;
  FileDialogRequest request;
  request.defaultExtension = u"gpx";
  request.filterName = u"GPX Files";
  request.pattern = u"*.gpx *.zip";
  if (!session_.gpxPath.empty())
    request.initialPath = std::filesystem::path(session_.gpxPath).parent_path().string();
  std::vector<std::string> paths = platform_.openFilesDialog(request);
  std::erase(paths, std::string());
  if (!paths.empty()) loadGpxFiles(paths);
}

void CKestravaDoc::loadFinished() {
  // The old database goes: nothing may point into it any more.
  setSelectedCache(nullptr);
  table_->replaceRows([this] { session_.finishLoad(loader_->pending()); });
  // What of the files could not be read, then an empty list's message.
  session_.reportLoad(loader_->pending());
}

void CKestravaDoc::setSelectedCache(Geocache* cache) {
  if (cache == selectedCache_) return;
  selectedCache_ = cache;
  emit selectedCacheChanged();
}

void CKestravaDoc::clearSelectedCache() {
  setSelectedCache(nullptr);
  selection_->clearSelection();
}

void CKestravaDoc::refresh(bool updateDistances) {
  table_->refresh(updateDistances);
  session_.reportEmptyList();
  emit stateChanged();
}

void CKestravaDoc::setQuickSearch(const QString& text) {
  if (loadRunning() || shutDown_) return;
  const std::u16string typed = text.toStdU16String();
  if (typed == session_.quickSearch().text()) return;
  session_.quickSearch().setText(typed);
  table_->replaceRows([this] {
    session_.fillRows();
    session_.sort();
  });
  emit stateChanged();
}

void CKestravaDoc::columnsChanged() { table_->rebuildColumns(); }

void CKestravaDoc::cacheChanged(Geocache& cache) {
  const int row = session_.rowOf(&cache);
  if (row >= 0) table_->cacheChanged(row);
  CacheListsFilter* filter = session_.cacheListsFilter();
  if (filter && filter->IsEnabled() && !filter->Matches(cache)) {
    removeFromList(cache);
    clearSelectedCache();
  }
}

void CKestravaDoc::removeFromList(Geocache& cache) {
  const int row = session_.rowOf(&cache);
  if (row >= 0) table_->removeCache(row);
}

void CKestravaDoc::centreOn(double latitude, double longitude) {
  emit centreChosen();
  session_.centre.set(latitude, longitude);
  refresh(true);
  markChanged();
}

QString CKestravaDoc::desktopSettingsPath() { return QString::fromStdString(::desktopSettingsPath()); }

void CKestravaDoc::setSingleTapOpens(bool on) {
  singleTapOpens_ = on;
  QSettings desktop(desktopSettingsPath(), QSettings::IniFormat);
  desktop.setValue(kSingleTapOpensKey, on);
}

void CKestravaDoc::openCachePage() {
  if (!selectedCache_) return;
  WaitCursor wait(platform_);
  publishCachePage(platform_, *pageGenerator_, session_.database(), *selectedCache_, session_.cachePagePath);
}
