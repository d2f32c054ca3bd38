/*
 * Shows the cache list as a pannable, zoomable map and turns mouse and key input into view
 * changes, selection changes or hook calls. Model signals only mark the markers stale;
 * ensureMarkers rebuilds them the next time painting, hit testing or navigation needs them, so a
 * burst of list changes costs one rebuild. Input that moves the viewport ends in changed(), which
 * repaints and emits viewChanged. List rows and markers are numbered separately, since rows
 * without coordinates have no marker, and markers_ translates between the two.
 */
#include "app/map/map_view.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "cachedb/geocache.h"
#include "cachelist/cache_list_session.h"
#include "map/qt_tile_source.h"

namespace {

// Whole values lose their decimals and others keep one: 3.0 gives "3", 1.5 gives "1.5".
QString number(double value) { return QString::number(value, 'f', value == static_cast<int>(value) ? 0 : 1); }

}  // namespace

CMapView::CMapView(CacheListSession& list, QAbstractItemModel& model, QItemSelectionModel& selection, QWidget* parent)
    : QWidget(parent), list_(list), model_(model), selection_(selection) {
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, move events arrive only while a button is held.
  setMouseTracking(false);
  setMinimumSize(160, 120);
  // Qt no longer clears the background, so each paint has to cover the whole widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  viewport_.zoom = 2;
  // Every change of what the list shows reaches the markers.
  connect(&model_, &QAbstractItemModel::modelReset, this, &CMapView::markersChanged);
  connect(&model_, &QAbstractItemModel::layoutChanged, this, &CMapView::markersChanged);
  connect(&model_, &QAbstractItemModel::rowsRemoved, this, &CMapView::markersChanged);
  connect(&model_, &QAbstractItemModel::rowsInserted, this, &CMapView::markersChanged);
  connect(&model_, &QAbstractItemModel::dataChanged, this, &CMapView::markersChanged);
  // Both signals are needed: the current row can move without a change of selection, and a row can
  // be deselected while it stays current.
  connect(&selection_, &QItemSelectionModel::currentChanged, this, &CMapView::selectionMoved);
  connect(&selection_, &QItemSelectionModel::selectionChanged, this, &CMapView::selectionMoved);
}

CMapView::~CMapView() = default;

// The view owns the source and lends the renderer a plain pointer, so the two must change
// together. A null source is allowed, hence the checks before each use. Destroying the old source
// also ends its connections.
void CMapView::setSource(std::unique_ptr<CTileSource> source) {
  source_ = std::move(source);
  renderer_.setSource(source_.get());
  if (source_) {
    connect(source_.get(), &CTileSource::tileArrived, this, [this] { update(); });
    connect(source_.get(), &CTileSource::failed, this, &CMapView::sourceFailed);
  }
  update();
}

void CMapView::markersChanged() {
  markersStale_ = true;
  update();
}

// Must run before markers_ is read, as it holds pointers to the list's caches. It can move the
// view and emit viewChanged when a fit is pending, even when called from paintEvent.
void CMapView::ensureMarkers() {
  if (!markersStale_) return;
  // Cleared first because showAllShown below calls this method again; a flag still set would
  // recurse without end.
  markersStale_ = false;
  map::fillMarkers(list_, markers_);
  // The selected row may have moved with a sort or gone with a refill.
  const QModelIndex current = selection_.currentIndex();
  // The current row counts only while it is selected too: a Ctrl+click that deselects a row leaves
  // it current.
  selectedRow_ = current.isValid() && selection_.isRowSelected(current.row(), current.parent()) ? current.row() : -1;
  if (selectedRow_ >= static_cast<int>(markers_.markerOfRow.size())) selectedRow_ = -1;
  takeSelectedRows();
  // A fit asked for while the list is empty waits here for the first fill that brings caches.
  if (fitPending_ && !markers_.caches.empty()) {
    fitPending_ = false;
    showAllShown();
  }
}

const map::MapMarkers& CMapView::markers() {
  ensureMarkers();
  return markers_;
}

// Expects fresh markers, since it checks rows against markerOfRow; callers skip it while the
// markers are stale.
void CMapView::takeSelectedRows() {
  selectedRows_.clear();
  for (const QItemSelectionRange& range : selection_.selection())
    for (int row = range.top(); row <= range.bottom(); ++row)
      if (row >= 0 && static_cast<size_t>(row) < markers_.markerOfRow.size())
        selectedRows_.push_back(static_cast<uint32_t>(row));
  // Ranges can repeat a row, for example one per column: rows 3-5 and 4-6 end up as 3, 4, 5, 6.
  std::sort(selectedRows_.begin(), selectedRows_.end());
  selectedRows_.erase(std::unique(selectedRows_.begin(), selectedRows_.end()), selectedRows_.end());
  // The renderer draws markers: a selected row without coordinates has none.
  selectedMarkers_.clear();
  for (uint32_t row : selectedRows_)
    if (const int marker = markers_.markerOf(static_cast<int>(row)); marker >= 0)
      selectedMarkers_.push_back(static_cast<uint32_t>(marker));
}

void CMapView::selectionMoved() {
  const QModelIndex current = selection_.currentIndex();
  const int row = current.isValid() && selection_.isRowSelected(current.row(), current.parent()) ? current.row() : -1;
  // With stale markers the selection is taken later by ensureMarkers, either below or at the next
  // paint.
  if (!markersStale_) takeSelectedRows();
  update();
  // One click can raise both signals; the second finds the row unchanged and stops here, so the
  // view is not centred again.
  if (row == selectedRow_) return;
  selectedRow_ = row;
  ensureMarkers();
  // A row chosen in the list brings its marker into view.
  if (markers_.markerOf(selectedRow_) >= 0) {
    const QPointF at = pointOfRow(selectedRow_);
    // The view moves only for a marker outside the widget or within 16 pixels of its edge: in a
    // width of 400, x = 390 recentres and x = 380 does not.
    if (at.x() < 16 || at.y() < 16 || at.x() > width() - 16 || at.y() > height() - 16) centreOnSelection();
  }
  update();
}

void CMapView::changed() {
  update();
  emit viewChanged();
}

void CMapView::setView(double latitude, double longitude, int zoom) {
  // An explicit view cancels a pending fit, which would otherwise override it at the next marker
  // fill.
  fitPending_ = false;
  viewport_.centre = map::toWorld(latitude, longitude);
  viewport_.zoom = map::clampZoom(zoom);
  if (source_) source_->forgetQueued();
  changed();
}

void CMapView::zoomBy(int steps) {
  viewport_.zoomAround(steps, width() / 2.0, height() / 2.0);
  if (source_) source_->forgetQueued();
  changed();
}

void CMapView::panBy(int dx, int dy) {
  viewport_.panBy(dx, dy);
  changed();
}

void CMapView::centreOnSelection() {
  ensureMarkers();
  const int marker = markers_.markerOf(selectedRow_);
  if (marker < 0) return;
  // The index already holds world coordinates, so no conversion from latitude and longitude is
  // needed; the zoom stays as it is.
  viewport_.centre = markers_.index.points()[static_cast<size_t>(marker)];
  fitPending_ = false;
  if (source_) source_->forgetQueued();
  changed();
}

void CMapView::showAllShown() {
  ensureMarkers();
  // Returns before fitPending_ is cleared, so a pending fit survives an empty list.
  if (markers_.index.size() == 0) return;
  fitPending_ = false;
  const map::Viewport fitted =
      map::fitting(markers_.index.points(), std::max(1, width()), std::max(1, height()), 24, kFitMaxZoom);
  viewport_.centre = fitted.centre;
  viewport_.zoom = fitted.zoom;
  if (source_) source_->forgetQueued();
  changed();
}

// An empty position removes the receiver from the scene. The viewport does not move, so
// viewChanged is not emitted.
void CMapView::setReceiver(std::optional<MapPosition> position, double errorMetres) {
  receiver_ = position;
  receiverError_ = errorMetres;
  update();
}

void CMapView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  viewport_.width = width();
  viewport_.height = height();
}

void CMapView::paintEvent(QPaintEvent*) {
  // Comes before the scene is filled: the scene holds addresses inside markers_ and
  // selectedMarkers_, which a later rebuild would change.
  ensureMarkers();
  viewport_.width = width();
  viewport_.height = height();
  MapScene scene;
  scene.markers = &markers_.index;
  scene.looks = &markers_.looks;
  scene.selected = markers_.markerOf(selectedRow_);
  scene.alsoSelected = &selectedMarkers_;
  scene.centre = MapPosition{list_.centre.latitude, list_.centre.longitude};
  scene.receiver = receiver_;
  scene.receiverErrorMetres = receiverError_;
  scene.ringMetres = map::distanceRingMetres(list_);
  // A divisor of zero or less falls back to 1000 metres, so the unit stays positive.
  scene.unitMetres = list_.centre.unitDivisor() > 0 ? list_.centre.unitDivisor() : 1000;
  QPainter painter(this);
  renderer_.render(painter, viewport_, scene);
  if (hasFocus()) {
    painter.setPen(QPen(palette().highlight().color(), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
  }
}

// The result points into hitItems_ or hitSelected_ and holds only until the next call; null means
// nothing is there.
const map::MapItem* CMapView::itemAt(const QPoint& point) {
  // The items of what is on screen now (a repaint may be pending).
  ensureMarkers();
  viewport_.width = width();
  viewport_.height = height();
  // The selected marker is drawn on top: it wins where it is.
  if (const int marker = markers_.markerOf(selectedRow_); marker >= 0) {
    const QPointF at = pointOfRow(selectedRow_);
    const double dx = at.x() - point.x();
    const double dy = at.y() - point.y();
    // Compares squares to spare the root: 144 is a radius of 12 pixels. An offset of 8 and 8 gives
    // 128 and hits, 9 and 9 gives 162 and misses.
    if (dx * dx + dy * dy <= 144) {
      // The count of 1 makes callers treat it as a single cache even where a cluster lies beneath.
      hitSelected_ = {at.x(), at.y(), 1, static_cast<uint32_t>(marker)};
      return &hitSelected_;
    }
  }
  hitItems_ = map::clusterItems(markers_.index, viewport_, CMapRenderer::kClusterPixels);
  return CMapRenderer::itemIn(hitItems_, point.x(), point.y());
}

// Gives -1 for a cluster as well as for bare map, as only a single marker stands for one row.
int CMapView::rowAt(const QPoint& point) {
  const map::MapItem* item = itemAt(point);
  return item && item->count == 1 ? markers_.rows[item->point] : -1;
}

// A row without a marker gives (-1, -1), but a marker off screen can have negative pixels too, so
// callers test markerOf rather than the point.
QPointF CMapView::pointOfRow(int row) {
  ensureMarkers();
  const int marker = markers_.markerOf(row);
  if (marker < 0) return {-1, -1};
  viewport_.width = width();
  viewport_.height = height();
  const map::WorldPoint& p = markers_.index.points()[static_cast<size_t>(marker)];
  return {viewport_.pixelX(p.x), viewport_.pixelY(p.y)};
}

QString CMapView::toolTipAt(const QPoint& point) {
  const map::MapItem* item = itemAt(point);
  if (!item) return {};
  if (item->count > 1) return QStringLiteral("%1 caches (zoom in to see them)").arg(item->count);
  const Geocache* cache = markers_.caches[item->point];
  // All texts go into one arg call, which replaces the placeholders in a single pass; chained
  // calls would also replace a "%2" inside a cache's name.
  return QStringLiteral("%1 %2\n%3, D %4 / T %5")
      .arg(QString::fromStdU16String(cache->code), QString::fromStdU16String(cache->name),
           QString::fromStdU16String(cache->type), number(cache->difficulty), number(cache->terrain));
}

bool CMapView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString text = toolTipAt(help->pos());
    if (text.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), text, this);
    return true;
  }
  return QWidget::event(event);
}

void CMapView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton) return;
  pressed_ = true;
  dragging_ = false;
  // pressPoint_ stays put to measure the drag threshold, while lastDragPoint_ follows the pointer
  // from move to move.
  pressPoint_ = lastDragPoint_ = event->position().toPoint();
}

void CMapView::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return;
  const QPoint at = event->position().toPoint();
  if (!dragging_ && (at - pressPoint_).manhattanLength() < QApplication::startDragDistance()) return;
  dragging_ = true;
  setCursor(Qt::ClosedHandCursor);
  // Last minus current makes the map follow the pointer. The first pan also covers the threshold:
  // with a drag distance of 10, a press at x = 100 ignores 106, then 112 pans by -12.
  viewport_.panBy(lastDragPoint_.x() - at.x(), lastDragPoint_.y() - at.y());
  lastDragPoint_ = at;
  changed();
}

void CMapView::mouseReleaseEvent(QMouseEvent* event) {
  // The second press of a double click arrives as a double-click event and leaves pressed_ false,
  // so its release is not taken as another click.
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  unsetCursor();
  if (dragging_) {
    dragging_ = false;
    return;
  }
  const map::MapItem* item = itemAt(event->position().toPoint());
  if (!item) return;
  if (item->count > 1) {
    // A cluster opens up: two levels closer round it.
    viewport_.zoomAround(2, item->pixelX, item->pixelY);
    changed();
    return;
  }
  // Markers skip the rows without coordinates: the marker names its row.
  const int row = markers_.rows[item->point];
  if (event->modifiers() & Qt::ControlModifier) {
    // Toggle leaves the other selected rows alone; the selection model's signals then bring the
    // change back through selectionMoved.
    selection_.setCurrentIndex(model_.index(row, 0), QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    return;
  }
  if (hooks_.takeRow) hooks_.takeRow(row);
}

void CMapView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int row = rowAt(event->position().toPoint());
  // The first click of the pair has already been handled on release. On a cluster or bare map the
  // row is -1, and the view zooms one level at the pointer.
  if (row >= 0 && hooks_.openPage) hooks_.openPage(row);
  else if (row < 0) {
    viewport_.zoomAround(1, event->position().x(), event->position().y());
    changed();
  }
}

void CMapView::wheelEvent(QWheelEvent* event) {
  // A mouse wheel's notch is 120; a touchpad sends smaller steps that add up.
  wheelDelta_ += event->angleDelta().y();
  const int steps = wheelDelta_ / 120;
  // Accepted even when no full step has built up, so a parent does not scroll on the small deltas.
  event->accept();
  if (steps == 0) return;
  // The remainder carries over: three deltas of 50 make 150, which is one step with 30 left.
  // Division truncates toward zero, so -150 gives -1 and leaves -30.
  wheelDelta_ -= steps * 120;
  viewport_.zoomAround(steps, event->position().x(), event->position().y());
  if (source_) source_->forgetQueued();
  changed();
}

void CMapView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Plus:
    // On many keyboards plus shares its key with the equals sign, so zooming in works without
    // Shift.
    case Qt::Key_Equal: zoomBy(1); break;
    case Qt::Key_Minus: zoomBy(-1); break;
    case Qt::Key_Left: panBy(-kPanStepPixels, 0); break;
    case Qt::Key_Right: panBy(kPanStepPixels, 0); break;
    case Qt::Key_Up: panBy(0, -kPanStepPixels); break;
    case Qt::Key_Down: panBy(0, kPanStepPixels); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (selectedRow_ >= 0 && hooks_.openPage) hooks_.openPage(selectedRow_);
      break;
    // Unhandled keys go to the base class, which lets them pass on to the parent.
    default: QWidget::keyPressEvent(event); return;
  }
}

void CMapView::contextMenuEvent(QContextMenuEvent* event) {
  // A menu opened by key has no pointer position of its own, so it takes the selected row and
  // opens at that row's marker.
  const int row = event->reason() == QContextMenuEvent::Mouse ? rowAt(event->pos()) : selectedRow_;
  if (row < 0 || !hooks_.rowMenu) return;
  const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                 : mapToGlobal(pointOfRow(row).toPoint());
  hooks_.rowMenu(row, at);
}
