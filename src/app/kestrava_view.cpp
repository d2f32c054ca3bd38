#include "app/kestrava_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QInputDevice>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QStyledItemDelegate>
#include <algorithm>
#include <filesystem>
#include <thread>

#include "app/geo/center_commands.h"
#include "app/gps/gps_follower.h"
#include "app/commands.h"
#include "app/desktop_settings.h"
#include "app/geo/distance_units_dlg.h"
#include "app/export/export_commands.h"
#include "app/fieldnotes/field_note_commands.h"
#include "app/filters/filter_config_commands.h"
#include "app/cache_table_model.h"
#include "app/image_strips.h"
#include "app/kestrava_app.h"
#include "app/personal/my_caches_commands.h"
#include "app/pages/page_commands.h"
#include "app/settings/settings_commands.h"
#include "cachedb/geocache.h"
#include "cachelist/listing_address.h"
#include "filters/cache_lists_filter.h"
#include "geo/geodesy.h"
#include "pages/cache_page_generator.h"
#include "pages/page_publishing.h"
#include "persist/path.h"
#include "persist/text_util.h"
#include "platform/qt_platform.h"

namespace {

// Draws image cells as the bare image centred in the cell, so the 12-pixel
// icon columns show their image without the text margins of a cell.
class ImageCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QVariant image = index.data(CKestravaView::kImageRole);
    if (!image.isValid()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.icon = QIcon();
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
    const std::vector<QIcon>& icons = listImages();
    int imageIndex = image.toInt();
    if (imageIndex < 0 || imageIndex >= static_cast<int>(icons.size())) return;
    QRect target(0, 0, 12, 12);
    target.moveCenter(option.rect.center());
    icons[imageIndex].paint(painter, target);
  }

  // Rows a little taller than the text, so a finger or stylus hits them.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    return size.expandedTo(QSize(12, 18));
  }
};

const std::u16string kIgnoreOwnerPrefix = u"Ignore all caches by: ";
constexpr char kSingleTapOpensKey[] = "list/singleTapOpens";

// Where a load is, written by the loading thread and read by the window's.
class LoadWatch : public LoadObserver {
 public:
  explicit LoadWatch(const std::atomic<bool>& cancel) : cancel_(cancel) {}

  bool loadProgress(uint64_t bytesRead, uint64_t bytesTotal, size_t caches) override {
    bytesRead_.store(bytesRead, std::memory_order_relaxed);
    bytesTotal_.store(bytesTotal, std::memory_order_relaxed);
    caches_.store(caches, std::memory_order_relaxed);
    return !cancel_.load(std::memory_order_relaxed);
  }

  std::atomic<uint64_t> bytesRead_{0};
  std::atomic<uint64_t> bytesTotal_{0};
  std::atomic<size_t> caches_{0};

 private:
  const std::atomic<bool>& cancel_;
};

// The window draws each cell when it shows it: rows carry no cells.
CacheListSession::Options windowOptions() {
  CacheListSession::Options options;
  options.buildCells = false;
  return options;
}

// Frees what a load leaves behind (the replaced database, or a failed load's
// caches) away from the window's thread. One list view runs at a time.
std::thread& disposal() {
  // Joined at the latest when the program's statics go, so no leftover
  // thread outlives them.
  struct Disposal {
    std::thread thread;
    ~Disposal() {
      if (thread.joinable()) thread.join();
    }
  };
  static Disposal disposal;
  return disposal.thread;
}

// A desktop without a touch screen clicks; a touch screen taps.
bool touchScreenPresent() {
  for (const QInputDevice* device : QInputDevice::devices())
    if (device->type() == QInputDevice::DeviceType::TouchScreen) return true;
  return false;
}

}  // namespace

CKestravaView::CKestravaView(QtPlatform& platform, QWidget* parent)
    : QTreeView(parent),
      platform_(platform),
      session_(platform, windowOptions()),
      table_(new CCacheTableModel(session_, this)),
      pageGenerator_(std::make_unique<CachePageGenerator>()),
      filterConfigs_(defaultFilterConfigs()) {
  setModel(table_);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setAlternatingRowColors(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setIconSize(QSize(12, 12));
  setItemDelegate(new ImageCellDelegate(this));
  setContextMenuPolicy(Qt::DefaultContextMenu);
  header()->setSectionsClickable(true);
  header()->setSectionsMovable(false);
  header()->setStretchLastSection(false);
  header()->setMinimumSectionSize(10);
  header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(header(), &QHeaderView::sectionClicked, this, &CKestravaView::headerTap);
  // A width the user drags is a setting like any other: the periodic save
  // keeps it. Widths the view sets from the settings change nothing.
  connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int width) {
    const std::vector<size_t> shown = session_.visibleColumns();
    if (section < 0 || static_cast<size_t>(section) >= shown.size()) return;
    ListColumn& column = session_.columns[shown[section]];
    if (column.width == width) return;
    column.width = width;
    markDirty();
  });

  saveTimer_.setObjectName("saveTimer");
  saveTimer_.setProperty("timerId", kSaveTimerId);
  saveTimer_.setInterval(kSaveTimerPeriodMs);
  connect(&saveTimer_, &QTimer::timeout, this, &CKestravaView::onSaveTimer);
  holdTimer_.setSingleShot(true);
  holdTimer_.setInterval(kTapAndHoldMs);
  connect(&holdTimer_, &QTimer::timeout, this, [this] {
    holdFired_ = true;
    tapAndHold();
  });
  installCommands();
}

CKestravaView::~CKestravaView() { shutdown(); }

void CKestravaView::publish() {
  if (CKestravaApp* app = CKestravaApp::instance()) {
    app->pageGenerator = pageGenerator_.get();
    app->filterManager = &session_.filters();
    app->database = &session_.database();
    app->travelBugs = &session_.travelBugs();
  }
}

void CKestravaView::publishSelection() {
  if (CKestravaApp* app = CKestravaApp::instance()) app->selectedCache = selectedCache_;
}

void CKestravaView::OnInitialUpdate(const std::string& documentPath) {
  publish();
  session_.loadSettings();
  {
    QSettings desktop(desktopSettingsPath(), QSettings::IniFormat);
    if (!desktop.contains(kSingleTapOpensKey)) desktop.setValue(kSingleTapOpensKey, touchScreenPresent());
    singleTapOpens_ = desktop.value(kSingleTapOpensKey).toBool();
  }
  insertColumns();
  if (!documentPath.empty())
    loadGpx(documentPath);
  else
    chooseAndLoadGpx();
  pageGenerator_->loadTemplate(CPath().Combine("/Docs/CachePageTpl.htm"));
  // The window may have closed while the start-up load ran.
  if (!shutDown_) saveTimer_.start();
  emit commandStateChanged();
}

void CKestravaView::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  cancelLoad();
  // A reload's leftovers are freed within a second of the load.
  if (disposal().joinable()) disposal().join();
  saveTimer_.stop();
  holdTimer_.stop();
  std::vector<size_t> shown = session_.visibleColumns();
  for (size_t i = 0; i < shown.size() && static_cast<int>(i) < header()->count(); ++i)
    session_.columns[shown[i]].width = columnWidth(static_cast<int>(i));
  session_.saveSettings();
  std::error_code ignored;
  for (std::string* page : {&session_.cachePagePath, &session_.reportPagePath}) {
    if (!page->empty()) std::filesystem::remove(*page, ignored);
    page->clear();
  }
  selectedCache_ = nullptr;
  publishSelection();
}

void CKestravaView::onSaveTimer() { session_.saveSettingsIfDirty(); }

template <typename Change>
void CKestravaView::refill(Change change) {
  std::vector<int> widths;
  for (int i = 0; i < header()->count(); ++i) widths.push_back(columnWidth(i));
  const int columnsBefore = header()->count();
  table_->beginRefill();
  change();
  table_->endRefill();
  // A reset gives every section its default width; the shown columns keep
  // theirs (the user may have dragged them since the columns were built).
  if (header()->count() == columnsBefore)
    for (size_t i = 0; i < widths.size(); ++i) setColumnWidth(static_cast<int>(i), widths[i]);
}

void CKestravaView::insertColumns() {
  refill([] {});
  std::vector<size_t> shown = session_.visibleColumns();
  for (size_t i = 0; i < shown.size(); ++i)
    setColumnWidth(static_cast<int>(i), std::max(10, static_cast<int>(session_.columns[shown[i]].width)));
  updateSortIndicator();
}

void CKestravaView::showRows() {
  refill([] {});
  // Row numbers change with a refill; the selected cache stays a cache of
  // the database until the next load.
  tappedRow_ = -1;
  updateSortIndicator();
  reselect();
}

void CKestravaView::reselect() {
  const int row = session_.rowOf(selectedCache_);
  if (row >= 0) selectRow(row);
  else clearSelection();
}

void CKestravaView::redrawRow(int row) { table_->rowChanged(row); }

void CKestravaView::deleteRow(int row) {
  if (row < 0 || row >= static_cast<int>(session_.rows().size())) return;
  table_->removeListRow(row);
  if (tappedRow_ == row) tappedRow_ = -1;
  else if (tappedRow_ > row) --tappedRow_;
}

int CKestravaView::rowCount() const { return table_->rowCount(); }
int CKestravaView::columnCount() const { return table_->columnCount(); }
QString CKestravaView::headerText(int section) const {
  return table_->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
}
QString CKestravaView::cellText(int row, int section) const {
  return table_->data(table_->index(row, section), Qt::DisplayRole).toString();
}
QVariant CKestravaView::cellData(int row, int section, int role) const {
  return table_->data(table_->index(row, section), role);
}
QRect CKestravaView::rowRect(int row) const { return visualRect(table_->index(row, 0)); }
Geocache* CKestravaView::cacheAt(int row) const {
  return row >= 0 && row < static_cast<int>(session_.rows().size()) ? session_.rows()[static_cast<size_t>(row)].cache
                                                                   : nullptr;
}

void CKestravaView::clearSelectedCache() {
  selectedCache_ = nullptr;
  tappedRow_ = -1;
  clearSelection();
  publishSelection();
}

void CKestravaView::updateSortIndicator() {
  int section = -1;
  if (session_.sortColumn >= 0 && session_.sortColumn < static_cast<int>(session_.columns.size())) {
    const ListColumn& column = session_.columns[session_.sortColumn];
    section = session_.visibleColumnPosition(column.columnId);
    if (section >= 0)
      header()->setSortIndicator(section, column.sortDirection > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
  }
  header()->setSortIndicatorShown(section >= 0);
}

void CKestravaView::loadGpx(const std::string& path) {
  if (loadRunning_ || shutDown_) return;
  // The last load's leftovers are gone before the loader runs again.
  if (disposal().joinable()) disposal().join();
  std::unique_ptr<CacheListSession::PendingLoad> load = session_.beginLoad(path);
  loadRunning_ = true;
  loadingPath_ = path;
  cancelRequested_ = false;
  emit loadRunningChanged(true);
  emit commandStateChanged();

  LoadWatch watch(cancelRequested_);
  QEventLoop loop;
  std::atomic<bool> done{false};
  std::thread worker([this, &load, &watch, &done, &loop] {
    session_.runLoad(*load, &watch);
    done = true;
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  QElapsedTimer elapsed;
  elapsed.start();
  QTimer progress;
  progress.setInterval(50);
  connect(&progress, &QTimer::timeout, this, [this, &watch, &elapsed] {
    if (elapsed.elapsed() < progressDelayMs_) return;
    emit loadProgress(static_cast<qint64>(watch.bytesRead_.load()), static_cast<qint64>(watch.bytesTotal_.load()),
                      static_cast<qint64>(watch.caches_.load()));
  });
  progress.start();
  // The window goes on painting and answering; commands that reach the
  // database are disabled, and a close cancels the load.
  loop.exec();
  // Only the application's end stops the loop before the load's end.
  if (!done) cancelRequested_ = true;
  progress.stop();
  worker.join();
  loadRunning_ = false;
  loadingPath_.clear();
  emit loadRunningChanged(false);

  if (cancelRequested_ || load->result == CacheDatabase::LoadCancelled) {
    session_.cancelLoad(*load);
  } else if (load->result == CacheDatabase::LoadOk) {
    // The old database goes: nothing may point into it any more.
    selectedCache_ = nullptr;
    tappedRow_ = -1;
    publishSelection();
    refill([this, &load] { session_.finishLoad(*load); });
    publish();
    updateSortIndicator();
    session_.reportEmptyList();
  } else {
    session_.reportLoad(*load);
  }
  // Hundreds of thousands of records take a second to free: not here. The
  // replaced database is no longer the active one, so freeing it touches
  // nothing another thread uses.
  if (load->database && CacheDatabase::activeDatabase() == load->database.get())
    CacheDatabase::setActiveDatabase(&session_.database());
  if (disposal().joinable()) disposal().join();
  if (shutDown_) {
    // The window is closing: no thread is started after its shutdown.
    load.reset();
  } else {
    disposal() = std::thread([leftover = std::move(load)]() mutable { leftover.reset(); });
  }
  emit commandStateChanged();
}

void CKestravaView::cancelLoad() {
  if (loadRunning_) cancelRequested_ = true;
}

void CKestravaView::chooseAndLoadGpx() {
  FileDialogRequest request;
  request.defaultExtension = u"gpx";
  request.filterName = u"GPX Files";
  request.pattern = u"*.gpx";
  if (!session_.gpxPath.empty()) request.initialPath = std::filesystem::path(session_.gpxPath).parent_path().string();
  std::optional<std::string> path = platform_.openFileDialog(request);
  if (path) loadGpx(*path);
}

void CKestravaView::refresh(bool updateDistancesToo) {
  refill([this, updateDistancesToo] {
    if (updateDistancesToo) {
      WaitCursor wait(platform_);
      updateDistances(session_.database(), session_.centre);
    }
    session_.fillRows();
    session_.sortByDistance();
  });
  tappedRow_ = -1;
  updateSortIndicator();
  reselect();
  session_.reportEmptyList();
  emit commandStateChanged();
}

QString CKestravaView::desktopSettingsPath() { return QString::fromStdString(::desktopSettingsPath()); }

void CKestravaView::setSingleTapOpens(bool on) {
  singleTapOpens_ = on;
  QSettings desktop(desktopSettingsPath(), QSettings::IniFormat);
  desktop.setValue(kSingleTapOpensKey, on);
}

bool CKestravaView::doubleClickOpens() const { return !singleTapOpens_ || session_.doubleTapOpensPage; }

void CKestravaView::openCachePage() {
  if (!selectedCache_) return;
  WaitCursor wait(platform_);
  publishCachePage(platform_, *pageGenerator_, session_.database(), *selectedCache_, session_.cachePagePath);
}

// --- taps ---

void CKestravaView::penDown(const QPoint& viewportPoint) {
  tapPoint_ = viewportPoint;
  menuShown_ = false;
  const QModelIndex index = indexAt(viewportPoint);
  tappedRow_ = index.isValid() ? index.row() : -1;
  selectedCache_ = cacheAt(tappedRow_);
  publishSelection();
}

void CKestravaView::selectRow(int row) {
  const QModelIndex index = table_->index(row, 0);
  if (!index.isValid()) {
    clearSelection();
    return;
  }
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CKestravaView::singleTap() {
  if (!tapsEnabled_ || loadRunning_ || doubleClickOpens() || tappedRow_ < 0) return;
  selectRow(tappedRow_);
  openCachePage();
}

void CKestravaView::doubleTap(const QPoint& viewportPoint) {
  if (!tapsEnabled_ || loadRunning_ || !doubleClickOpens()) return;
  penDown(viewportPoint);
  if (tappedRow_ >= 0) selectRow(tappedRow_);
  openCachePage();
}

void CKestravaView::tapAndHold() {
  if (!tapsEnabled_ || loadRunning_ || !selectedCache_) return;
  QMenu menu(this);
  auto add = [this, &menu](int id) {
    QAction* action = menu.addAction(toQString(commandCaption(id)));
    action->setData(id);
    action->setEnabled(isCommandEnabled(id));
  };
  add(kCmdShowHints);
  menu.addSeparator();
  add(kCmdCacheFieldNotes);
  add(kCmdSetAsCenter);
  // Only a cache that has additional waypoints offers them.
  if (!session_.database().additionalWaypointsOf(*selectedCache_).empty()) add(kCmdAdditionalWaypoints);
  menu.addSeparator();
  add(kCmdIgnoreCache);
  add(kCmdIgnoreOwner);
  menu.addSeparator();
  add(kCmdViewOnline);
  menu.addSeparator();
  add(kCmdDismissMenu);
  menuShown_ = true;
  selectRow(tappedRow_);
  QAction* chosen = platform_.runMenu(menu, viewport()->mapToGlobal(tapPoint_));
  menuShown_ = false;
  if (chosen) onCommand(chosen->data().toInt());
}

void CKestravaView::headerTap(int section) {
  const int column = table_->columnIndexAt(section);
  if (loadRunning_ || column < 0 || static_cast<size_t>(column) >= session_.columns.size()) return;
  // The column is found by its stored caption, as the shown one may carry
  // the distance unit.
  const std::u16string caption = session_.columns[static_cast<size_t>(column)].header.substr(0, 100);
  table_->beginReorder();
  const bool sorted = session_.sortByColumnHeader(caption);
  table_->endReorder();
  if (!sorted) return;
  tappedRow_ = -1;
  updateSortIndicator();
  reselect();
}

void CKestravaView::mousePressEvent(QMouseEvent* event) {
  if (!tapsEnabled_) return;
  penDown(event->position().toPoint());
  holdFired_ = false;
  inDoubleTap_ = false;
  QTreeView::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && !loadRunning_) holdTimer_.start();
}

void CKestravaView::mouseMoveEvent(QMouseEvent* event) {
  if (holdTimer_.isActive() &&
      (event->position().toPoint() - tapPoint_).manhattanLength() > QApplication::startDragDistance())
    holdTimer_.stop();
  QTreeView::mouseMoveEvent(event);
}

void CKestravaView::mouseReleaseEvent(QMouseEvent* event) {
  holdTimer_.stop();
  menuShown_ = false;
  QTreeView::mouseReleaseEvent(event);
  bool tap = event->button() == Qt::LeftButton && !holdFired_ && !inDoubleTap_;
  holdFired_ = false;
  inDoubleTap_ = false;
  const QModelIndex released = indexAt(event->position().toPoint());
  if (tap && tappedRow_ >= 0 && released.isValid() && released.row() == tappedRow_) singleTap();
}

void CKestravaView::mouseDoubleClickEvent(QMouseEvent* event) {
  holdTimer_.stop();
  inDoubleTap_ = true;
  if (event->button() == Qt::LeftButton) doubleTap(event->position().toPoint());
}

void CKestravaView::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Mouse) {
    penDown(event->pos());
  } else {
    takeCurrentRow();
  }
  tapAndHold();
}

void CKestravaView::takeCurrentRow() {
  const QModelIndex current = currentIndex();
  tappedRow_ = current.isValid() ? current.row() : -1;
  tapPoint_ = current.isValid() ? visualRect(current).center() : QPoint();
  menuShown_ = false;
  selectedCache_ = cacheAt(tappedRow_);
  publishSelection();
}

void CKestravaView::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
  const bool menu = (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
                    (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
  if (!enter && !menu) {
    QTreeView::keyPressEvent(event);
    return;
  }
  event->accept();
  if (!tapsEnabled_ || loadRunning_) return;
  takeCurrentRow();
  if (tappedRow_ < 0) return;
  if (menu) {
    tapAndHold();
  } else {
    selectRow(tappedRow_);
    openCachePage();
  }
}

// --- commands ---

void CKestravaView::installCommands() {
  handlers_[kCmdLoadGpxFile] = [this] { chooseAndLoadGpx(); };
  handlers_[kCmdExit] = [this] { emit exitRequested(); };
  handlers_[kCmdFilters] = [this] { runFilters(); };
  handlers_[kCmdActiveFilters] = [this] { runFilters(); };
  handlers_[kCmdDistanceUnits] = [this] { runDistanceUnits(); };
  handlers_[kCmdHelp] = [this] { openHelpPage(platform_); };
  handlers_[kCmdSetAsCenter] = [this] { setAsCenter(); };
  handlers_[kCmdIgnoreCache] = [this] { ignoreCache(); };
  handlers_[kCmdIgnoreOwner] = [this] { ignoreOwner(); };
  handlers_[kCmdViewOnline] = [this] { viewOnline(); };
  handlers_[kCmdDismissMenu] = [] {};
  installPageCommands(*this);
  installExportCommands(*this);
  installSettingsCommands(*this);
  installFilterConfigCommands(*this);
  installCenterCommands(*this);
  installGpsCommands(*this);
  installFieldNoteCommands(*this);
  installMyCachesCommands(*this);
}

void CKestravaView::setCommandHandler(int id, CommandHandler handler) {
  handlers_[id] = std::move(handler);
  emit commandStateChanged();
}

bool CKestravaView::isCommandEnabled(int id) {
  // A load reads the notes, lists, filters and centre on its thread, and its
  // database is not the list's yet: only what reaches none of them runs.
  if (loadRunning_ && id != kCmdExit && id != kCmdAbout && id != kCmdHelp) return false;
  if (id == kCmdActiveFilters && session_.filters().CountEnabled() <= 0) return false;
  auto handler = handlers_.find(id);
  return handler != handlers_.end() && handler->second;
}

void CKestravaView::onCommand(int id) {
  if (!isCommandEnabled(id)) return;
  CommandHandler handler = handlers_[id];
  handler();
  emit commandStateChanged();
}

void CKestravaView::runFilters() {
  CFilterMgrDlg dialog(platform_, session_.filters(), session_.database(), filterConfigs_, this);
  if (dialog.DoModal() != QDialog::Accepted) return;
  refresh(false);
  markDirty();
}

void CKestravaView::runDistanceUnits() {
  CDistanceUnitsDlg dialog(platform_, session_.centre.unitDivisor(), this);
  if (dialog.DoModal() != QDialog::Accepted) return;
  session_.centre.setUnitDivisor(dialog.divisor());
  refresh(true);
  markDirty();
}

void CKestravaView::setAsCenter() {
  if (selectedCache_) centreOn(selectedCache_->latitude, selectedCache_->longitude);
}

void CKestravaView::centreOn(double latitude, double longitude) {
  stopFollowingGps(*this);
  session_.centre.set(latitude, longitude);
  refresh(true);
  markDirty();
}

void CKestravaView::ignoreCache() {
  if (!selectedCache_) return;
  CacheListsFilter* filter = session_.cacheListsFilter();
  if (!filter) return;
  Geocache* cache = selectedCache_;
  filter->Ignore(*cache);
  if (!cache->visible) {
    int row = session_.rowOf(cache);
    if (row >= 0) table_->removeListRow(row);
  }
  selectedCache_ = nullptr;
  tappedRow_ = -1;
  publishSelection();
  markDirty();
}

void CKestravaView::ignoreOwner() {
  if (!selectedCache_) return;
  CacheListsFilter* filter = session_.cacheListsFilter();
  if (!filter) return;
  const std::u16string owner = selectedCache_->owner;
  if (platform_.messageBox(kIgnoreOwnerPrefix + owner + u" ?", u"Confirm Operation", MessageIcon::Question,
                           MessageButtons::OkCancel) != DialogResult::Ok)
    return;
  for (auto& cache : session_.database().caches)
    if (cache->owner == owner) filter->Ignore(*cache);
  selectedCache_ = nullptr;
  publishSelection();
  refresh(false);
  markDirty();
}

void CKestravaView::viewOnline() {
  if (!selectedCache_) return;
  platform_.openDocument(listingPageAddress(kListingSiteHost, selectedCache_->code));
}
