/*
 * Serves the session's rows and visible columns to Qt views, building a cell when a view asks for
 * it. A section number goes through shown_ to an index into the session's columns, whose column id
 * then selects the cell. shown_ is a copy, taken at construction and again inside each reset, so
 * the column count changes only where views expect it. Calls that add, remove or reorder rows wrap
 * the session's change in Qt's paired signals.
 */
#include "app/cache_table_model.h"

#include <QIcon>

#include "app/image_strips.h"
#include "cachelist/cache_list_session.h"
#include "cachelist/list_status.h"
#include "platform/qt/qt_platform.h"

CCacheTableModel::CCacheTableModel(CacheListSession& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list), shown_(list.visibleColumns()) {}

int CCacheTableModel::rowCount(const QModelIndex& parent) const {
  // A table's cells have no children, so a valid parent has no rows.
  return parent.isValid() ? 0 : static_cast<int>(list_.rows().size());
}

int CCacheTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

// With shown_ = {0, 2, 5}, section 1 gives 2 and section 3 gives -1.
int CCacheTableModel::columnIndexAt(int section) const {
  if (section < 0 || static_cast<size_t>(section) >= shown_.size()) return -1;
  return static_cast<int>(shown_[static_cast<size_t>(section)]);
}

QVariant CCacheTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(list_.rows().size())) return {};
  const int column = columnIndexAt(index.column());
  if (column < 0 || static_cast<size_t>(column) >= list_.columns.size()) return {};
  Geocache* cache = list_.rows()[static_cast<size_t>(index.row())].cache;
  // The pointer travels as void*, so the receiver must cast it back to exactly Geocache*.
  if (role == kCacheRole) return index.column() == 0 ? QVariant::fromValue(static_cast<void*>(cache)) : QVariant();
  if (role != Qt::DisplayRole && role != kImageRole && role != Qt::DecorationRole) return {};
  // The list's column 0 is drawn as the type column, whatever id it carries.
  const int32_t columnId = column == 0 ? kTypeColumn : list_.columns[static_cast<size_t>(column)].columnId;
  const ListCell cell = list_.cellFor(*cache, columnId);
  if (cell.image >= 0) {
    if (role == kImageRole) return cell.image;
    if (role == Qt::DecorationRole) {
      const std::vector<QIcon>& icons = listImages();
      return cell.image < static_cast<int>(icons.size()) ? icons[static_cast<size_t>(cell.image)] : QIcon();
    }
    // An image cell has no display text, so nothing is written beside its icon.
    return {};
  }
  return role == Qt::DisplayRole ? QVariant(toQString(cell.text)) : QVariant();
}

QVariant CCacheTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  const int column = columnIndexAt(section);
  if (column < 0 || static_cast<size_t>(column) >= list_.columns.size()) return {};
  return captionOf(list_.columns[static_cast<size_t>(column)]);
}

QString CCacheTableModel::captionOf(const ListColumn& column) const {
  QString caption = toQString(column.header);
  if (column.columnId == kDistanceColumn)
    caption += " (" + QString::fromStdU16String(distanceUnitAbbreviation(list_.centre.unitDivisor())) + ")";
  return caption;
}

void CCacheTableModel::replaceRows(const std::function<void()>& change, bool keepPlace) {
  beginResetModel();
  change();
  // Read before the reset ends, because views ask for the new column count as soon as it does.
  shown_ = list_.visibleColumns();
  endResetModel();
  emit refilled(keepPlace);
}

void CCacheTableModel::refresh(bool updateDistances) {
  replaceRows([this, updateDistances] { list_.refreshRows(updateDistances); });
}

void CCacheTableModel::rebuildColumns() {
  // The empty change is enough, since replaceRows() itself reads the visible columns again.
  replaceRows([] {});
  emit columnsRebuilt();
}

bool CCacheTableModel::sortByColumnHeader(const std::u16string& caption) {
  // Looked up before the first signal, so an unknown caption announces no layout change.
  if (list_.columnIndexOf(caption) < 0) return false;
  emit layoutAboutToBeChanged();
  list_.sortByHeaderClick(caption);
  emit layoutChanged();
  return true;
}

void CCacheTableModel::removeCache(int row) {
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows(QModelIndex(), row, row);
  list_.removeRow(static_cast<size_t>(row));
  endRemoveRows();
}

void CCacheTableModel::cacheChanged(int row) {
  if (row < 0 || row >= rowCount()) return;
  list_.refreshRow(static_cast<size_t>(row));
  // With no column shown the last index would be column -1, so no signal is sent.
  if (!shown_.empty()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void CCacheTableModel::distancesChanged() {
  if (rowCount() == 0 || shown_.empty()) return;
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}
