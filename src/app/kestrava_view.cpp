/*
 * Turns mouse, keyboard and header events into choices of a cache, and keeps rows, widths and the
 * sort arrow in step when the model changes. A press records the tapped row and hands its cache to
 * the document; the release, the hold timer or a double click then decides between opening the
 * page and showing the row's menu. The selected cache and the selection live in the document,
 * while the view holds the tapped row, a number that a refill or sort makes stale and that is
 * therefore reset. Changes the view makes to the header itself run under a flag, so that they are
 * not stored as the user's.
 */
#include "app/kestrava_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "app/cache_table_model.h"
#include "app/command_registry.h"
#include "app/commands.h"
#include "app/desktop_settings.h"
#include "app/image_strips.h"
#include "app/kestrava_doc.h"
#include "cachedb/geocache.h"
#include "persist/text_util.h"
#include "platform/qt/qt_platform.h"

namespace {

// Draws image cells as the bare image centred in the cell, so the 12-pixel
// icon columns show their image without the text margins of a cell.
class CImageCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Cells without image data take the normal path. For an image cell the style first draws an
  // empty item, which keeps the selection and row colours, and the image is painted over it.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QVariant image = index.data(CCacheTableModel::kImageRole);
    if (!image.isValid()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem background = option;
    // Filling the option from the index also sets its icon and text, so both are cleared after
    // this call; cleared earlier they would come back and be drawn beside the centred image.
    initStyleOption(&background, index);
    background.icon = QIcon();
    background.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
    const std::vector<QIcon>& icons = listImages();
    int imageIndex = image.toInt();
    // An index outside the image list leaves the cell with its background alone.
    if (imageIndex < 0 || imageIndex >= static_cast<int>(icons.size())) return;
    QRect target(0, 0, 12, 12);
    target.moveCenter(option.rect.center());
    icons[imageIndex].paint(painter, target);
  }

  // Rows a little taller than the text, so a finger or stylus hits them.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The larger of each dimension wins: a hint of 9 by 14 becomes 12 by 18, while 40 by 22 stays
    // as it is.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    return size.expandedTo(QSize(12, 18));
  }
};

}  // namespace

CKestravaView::CKestravaView(CKestravaDoc& doc, CCommandRegistry& commands, QWidget* parent)
    : QTreeView(parent), doc_(doc), commands_(commands) {
  // The model must be set before the shared selection model, because Qt accepts a selection model
  // only when it works on the view's own model. Setting the model also creates a private selection
  // model, which the view does not delete when it is replaced, hence the delete below.
  CCacheTableModel& table = doc.tableModel();
  setModel(&table);
  // The document's selection model, which a second view may share.
  QItemSelectionModel* own = selectionModel();
  setSelectionModel(&doc.selectionModel());
  delete own;
  setRootIsDecorated(false);
  setItemsExpandable(false);
  // Qt then measures one row and uses its height for the others, which spares a long list from
  // measuring each row. The delegate must not give rows differing heights while this is on.
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setAlternatingRowColors(true);
  // Shift and Ctrl clicks and Ctrl+A select several rows for the commands
  // that work on several caches.
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setIconSize(QSize(12, 12));
  // The view does not take ownership of a delegate; passing it as the parent is what frees the
  // delegate.
  setItemDelegate(new CImageCellDelegate(this));
  setContextMenuPolicy(Qt::DefaultContextMenu);
  header()->setSectionsClickable(true);
  header()->setSectionsMovable(true);
  header()->setContextMenuPolicy(Qt::CustomContextMenu);
  // The signal carries a point in the header's viewport, while the menu needs screen coordinates.
  connect(header(), &QHeaderView::customContextMenuRequested, this,
          [this](const QPoint& at) { showHeaderMenu(header()->viewport()->mapToGlobal(at)); });
  connect(header(), &QHeaderView::sectionMoved, this, [this] {
    if (!adjusting_) sectionMoved();
  });
  // The last section must not stretch, as the spare width goes to "Name".
  header()->setStretchLastSection(false);
  // Lets the 12-pixel image columns be that narrow, whatever minimum the style would set.
  header()->setMinimumSectionSize(10);
  header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(header(), &QHeaderView::sectionClicked, this, &CKestravaView::headerTap);
  // A width the user drags is a setting like any other: the periodic save
  // keeps it. Widths the view sets from the settings change nothing.
  connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int width) {
    // Without this return, widths restored after a refill would be written to the session as if
    // dragged, and would mark it changed.
    if (adjusting_) return;
    // "Name" fills what is left once the drag has set its width.
    QTimer::singleShot(0, this, &CKestravaView::stretchNameColumn);
    // Sections number the columns shown, while the session's list also holds hidden ones, so the
    // section is translated before it is used as an index.
    const int column = tableModel().columnIndexAt(section);
    if (column < 0 || static_cast<size_t>(column) >= session().columns.size()) return;
    ListColumn& shown = session().columns[static_cast<size_t>(column)];
    if (shown.width == width) return;
    shown.width = width;
    doc_.markChanged();
  });

  // A reset gives every section its default width; the shown columns keep
  // theirs (the user may have dragged them since the columns were built).
  connect(&table, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    // Runs before the reset, while the header still has its old sections; rowsRefilled reads these
    // values back afterwards.
    widthsBeforeReset_.clear();
    for (int i = 0; i < header()->count(); ++i) widthsBeforeReset_.push_back(columnWidth(i));
    scrollBeforeReset_ = verticalScrollBar()->value();
  });
  connect(&table, &CCacheTableModel::refilled, this, &CKestravaView::rowsRefilled);
  connect(&table, &CCacheTableModel::columnsRebuilt, this, &CKestravaView::takeColumnWidths);
  connect(&table, &QAbstractItemModel::layoutChanged, this, [this] {
    // Row numbers change with a sort; the selected cache stays selected.
    tappedRow_ = -1;
    updateSortIndicator();
    reselect();
  });
  connect(&table, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
    // Keeps the tapped row on the same cache when rows vanish. With rows 2 to 4 removed, a tapped
    // row 7 becomes 7 - 3 = 4, a tapped row 3 becomes -1, and a tapped row 1 stays.
    if (tappedRow_ >= first && tappedRow_ <= last) tappedRow_ = -1;
    else if (tappedRow_ > last) tappedRow_ -= last - first + 1;
  });
  connect(&doc, &CKestravaDoc::selectedCacheChanged, this, [this] {
    if (!doc_.selectedCache()) tappedRow_ = -1;
  });
  connect(&doc, &CKestravaDoc::aboutToShutDown, this, [this] {
    // A hold still pending must not open a menu while the run ends. The widths go into the session
    // before its columns are saved, or the save would miss them.
    holdTimer_.stop();
    keepColumnWidths();
    saveListColumns(session());
  });

  holdTimer_.setSingleShot(true);
  holdTimer_.setInterval(kTapAndHoldMs);
  connect(&holdTimer_, &QTimer::timeout, this, [this] {
    // Set before the menu opens, so that the release ending this hold is not taken for a tap as
    // well.
    holdFired_ = true;
    tapAndHold();
  });
}

CKestravaView::~CKestravaView() = default;

CacheListSession& CKestravaView::session() { return doc_.session(); }
CCacheTableModel& CKestravaView::tableModel() { return doc_.tableModel(); }
Geocache* CKestravaView::selectedCache() const { return doc_.selectedCache(); }
bool CKestravaView::singleTapOpens() const { return doc_.singleTapOpens(); }
bool CKestravaView::tapsEnabled() const { return doc_.tapsAllowed(); }

// The order of steps matters: sections return to their own positions first, so that widths saved
// by index reach the right columns, and the scroll position comes last, because making a row
// current can scroll the list.
void CKestravaView::rowsRefilled(bool keepPlace) {
  resetSectionOrder();
  adjusting_ = true;
  // Widths are matched by index, so they are put back only when the number of columns is
  // unchanged; after 8 saved widths and 9 sections now, none is applied.
  if (header()->count() == static_cast<int>(widthsBeforeReset_.size()))
    for (size_t i = 0; i < widthsBeforeReset_.size(); ++i) setColumnWidth(static_cast<int>(i), widthsBeforeReset_[i]);
  adjusting_ = false;
  stretchNameColumn();
  // Row numbers change with a refill; the selected cache stays a cache of
  // the database until the next load.
  tappedRow_ = -1;
  updateSortIndicator();
  reselect();
  if (keepPlace) verticalScrollBar()->setValue(scrollBeforeReset_);
}

void CKestravaView::reselect() { doc_.restoreSelection(); }

int CKestravaView::rowCount() const { return model()->rowCount(); }
int CKestravaView::columnCount() const { return model()->columnCount(); }
QString CKestravaView::headerText(int section) const {
  return model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
}
QString CKestravaView::cellText(int row, int section) const {
  return model()->data(model()->index(row, section), Qt::DisplayRole).toString();
}
QVariant CKestravaView::cellData(int row, int section, int role) const {
  return model()->data(model()->index(row, section), role);
}
QRect CKestravaView::rowRect(int row) const { return visualRect(model()->index(row, 0)); }
// Returns null for a row outside the list, including -1; penDown and takeCurrentRow rely on this
// to pass "no cache" to the document.
Geocache* CKestravaView::cacheAt(int row) const {
  const std::vector<ListRow>& rows = doc_.session().rows();
  return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)].cache : nullptr;
}

// The session keeps the sort column as an index into its full column list, and the header needs
// the section shown. When there is no sort column, or it has no section, the arrow is hidden
// rather than left on another column.
void CKestravaView::updateSortIndicator() {
  const CacheListSession& list = doc_.session();
  int section = -1;
  if (list.sortColumn >= 0 && list.sortColumn < static_cast<int>(list.columns.size())) {
    const ListColumn& column = list.columns[list.sortColumn];
    section = list.visibleColumnPosition(column.columnId);
    if (section >= 0)
      header()->setSortIndicator(section, column.sortDirection > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
  }
  header()->setSortIndicatorShown(section >= 0);
}

// Exactly one gesture opens a page: the double tap when single taps do not open or the session
// asks for double taps, otherwise the single tap. singleTap and doubleTap both test this, from
// opposite sides.
bool CKestravaView::doubleClickOpens() const { return !doc_.singleTapOpens() || doc_.session().doubleTapOpensPage; }

bool CKestravaView::tapsOpen() const { return doc_.tapsAllowed() && !doc_.loadRunning(); }

// --- taps ---

void CKestravaView::penDown(const QPoint& viewportPoint) {
  // Kept in viewport coordinates; tapAndHold converts it to the screen, and mouseMoveEvent
  // measures the pen's travel from it.
  tapPoint_ = viewportPoint;
  menuShown_ = false;
  const QModelIndex index = indexAt(viewportPoint);
  tappedRow_ = index.isValid() ? index.row() : -1;
  // A press beside the rows gives row -1 and so null, which drops the earlier choice.
  doc_.setSelectedCache(cacheAt(tappedRow_));
}

void CKestravaView::selectRow(int row) {
  const QModelIndex index = model()->index(row, 0);
  if (!index.isValid()) {
    clearSelection();
    return;
  }
  // Replaces a selection of several rows by this one and makes it current, so keyboard movement
  // goes on from here.
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CKestravaView::singleTap() {
  if (!tapsOpen() || doubleClickOpens() || tappedRow_ < 0) return;
  selectRow(tappedRow_);
  doc_.openCachePage();
}

void CKestravaView::doubleTap(const QPoint& viewportPoint) {
  if (!tapsOpen() || !doubleClickOpens()) return;
  // Qt delivers the second press of a double click as a double-click event, not as a press, so the
  // tapped row and cache are taken afresh here.
  penDown(viewportPoint);
  if (tappedRow_ >= 0) selectRow(tappedRow_);
  doc_.openCachePage();
}

// Does what a press and a selection do together, for a row not chosen by pen. A row outside the
// list, or a running load, leaves the state untouched.
void CKestravaView::takeRow(int row) {
  if (doc_.loadRunning() || row < 0 || row >= rowCount()) return;
  tappedRow_ = row;
  // No pen touched the row, so its centre stands in for the tap point.
  tapPoint_ = visualRect(model()->index(row, 0)).center();
  menuShown_ = false;
  doc_.setSelectedCache(cacheAt(row));
  selectRow(row);
}

void CKestravaView::openRowPage(int row) {
  if (!tapsOpen()) return;
  takeRow(row);
  if (tappedRow_ == row) doc_.openCachePage();
}

void CKestravaView::showRowMenu(int row, const QPoint& globalPoint) {
  if (!tapsOpen()) return;
  takeRow(row);
  if (tappedRow_ == row) showMenuAt(globalPoint);
}

void CKestravaView::tapAndHold() { showMenuAt(viewport()->mapToGlobal(tapPoint_)); }

// Needs a selected cache, so a press on empty space opens no menu. The selection is settled before
// the menu runs, and the chosen command runs after it has closed.
void CKestravaView::showMenuAt(const QPoint& globalPoint) {
  Geocache* cache = selectedCache();
  if (!tapsOpen() || !cache) return;
  QMenu menu(this);
  auto add = [this, &menu](int id) {
    QAction* action = menu.addAction(toQString(commandCaption(id)));
    // The command's id travels with the action, so the choice can be run without comparing
    // captions.
    action->setData(id);
    action->setEnabled(commands_.isEnabled(id));
  };
  add(kCmdShowHints);
  menu.addSeparator();
  add(kCmdCacheFieldNotes);
  add(kCmdSetAsCenter);
  // Only a cache that has additional waypoints offers them.
  if (!session().database().additionalWaypointsOf(*cache).empty()) add(kCmdAdditionalWaypoints);
  menu.addSeparator();
  add(kCmdIgnoreCache);
  const size_t selectedCount = doc_.selectedCaches().size();
  // Changes the action added last, so it must stay between adding the ignore command and the next
  // one. Three selected rows give "Ignore 3 Caches".
  if (selectedCount > 1) menu.actions().back()->setText(QStringLiteral("Ignore %1 Caches").arg(selectedCount));
  add(kCmdIgnoreOwner);
  menu.addSeparator();
  add(kCmdViewOnline);
  menu.addSeparator();
  add(kCmdDismissMenu);
  menuShown_ = true;
  // A menu on one of several selected rows is for all of them.
  if (selectionModel()->isRowSelected(tappedRow_, QModelIndex()))
    selectionModel()->setCurrentIndex(model()->index(tappedRow_, 0), QItemSelectionModel::NoUpdate);
  else selectRow(tappedRow_);
  // The result is null when the menu closes without a choice, and then nothing runs.
  QAction* chosen = doc_.platform().runMenu(menu, globalPoint);
  menuShown_ = false;
  if (chosen) commands_.run(chosen->data().toInt());
}

void CKestravaView::headerTap(int section) {
  const int column = tableModel().columnIndexAt(section);
  if (doc_.loadRunning() || column < 0 || static_cast<size_t>(column) >= session().columns.size()) return;
  // The column is found by its stored caption, as the shown one may carry
  // the distance unit.
  tableModel().sortByColumnHeader(session().columns[static_cast<size_t>(column)].header.substr(0, 100));
}

void CKestravaView::mousePressEvent(QMouseEvent* event) {
  // While taps are off the press also never reaches the tree view, so the selection does not move
  // either.
  if (!doc_.tapsAllowed()) return;
  penDown(event->position().toPoint());
  holdFired_ = false;
  inDoubleTap_ = false;
  QTreeView::mousePressEvent(event);
  // Other buttons start no hold; a right click reaches the menu through contextMenuEvent.
  if (event->button() == Qt::LeftButton && !doc_.loadRunning()) holdTimer_.start();
}

void CKestravaView::mouseMoveEvent(QMouseEvent* event) {
  // Movement counts as across plus down: with a drag distance of 10, moving 6 across and 5 down
  // makes 11 and ends the hold. The release can still be a tap if it falls on the same row.
  if (holdTimer_.isActive() &&
      (event->position().toPoint() - tapPoint_).manhattanLength() > QApplication::startDragDistance())
    holdTimer_.stop();
  QTreeView::mouseMoveEvent(event);
}

void CKestravaView::mouseReleaseEvent(QMouseEvent* event) {
  holdTimer_.stop();
  menuShown_ = false;
  QTreeView::mouseReleaseEvent(event);
  // Read before the flags are cleared below. A double click arrives as press, release, double
  // click, release; the flag keeps that last release from counting as a second single tap.
  bool tap = event->button() == Qt::LeftButton && !holdFired_ && !inDoubleTap_;
  holdFired_ = false;
  inDoubleTap_ = false;
  // Sliding to another row before letting go cancels the tap.
  const QModelIndex released = indexAt(event->position().toPoint());
  if (tap && tappedRow_ >= 0 && released.isValid() && released.row() == tappedRow_) singleTap();
}

void CKestravaView::mouseDoubleClickEvent(QMouseEvent* event) {
  holdTimer_.stop();
  // The tree view's own handler is not called, so the row is selected by doubleTap when that
  // gesture opens pages.
  inDoubleTap_ = true;
  if (event->button() == Qt::LeftButton) doubleTap(event->position().toPoint());
}

void CKestravaView::contextMenuEvent(QContextMenuEvent* event) {
  // A menu asked for by mouse belongs to the row under the pointer; any other request has no
  // useful pointer position and takes the current row.
  if (event->reason() == QContextMenuEvent::Mouse) {
    penDown(event->pos());
  } else {
    takeCurrentRow();
  }
  tapAndHold();
}

// With no current row this leaves -1 and no selected cache, which stops both the menu and the
// page.
void CKestravaView::takeCurrentRow() {
  const QModelIndex current = currentIndex();
  tappedRow_ = current.isValid() ? current.row() : -1;
  tapPoint_ = current.isValid() ? visualRect(current).center() : QPoint();
  menuShown_ = false;
  doc_.setSelectedCache(cacheAt(tappedRow_));
}

void CKestravaView::keyPressEvent(QKeyEvent* event) {
  // Enter on the number pad carries the keypad modifier; dropping it lets that key count as a
  // plain Enter.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
  const bool menu = (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
                    (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
  if (!enter && !menu) {
    QTreeView::keyPressEvent(event);
    return;
  }
  // Accepted even when taps are closed, so during a load these keys do nothing instead of passing
  // on to the parent widget.
  event->accept();
  if (!tapsOpen()) return;
  takeCurrentRow();
  if (tappedRow_ < 0) return;
  if (menu) {
    tapAndHold();
  } else {
    // Enter opens the page whichever tap setting is in force, and narrows a selection of several
    // rows to the current one.
    selectRow(tappedRow_);
    doc_.openCachePage();
  }
}
