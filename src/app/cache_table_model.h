// The cache list's rows for the Qt list view: one row per row of the
// CacheListSession, one column per shown column. A cell is formatted only when
// the view draws it, through the same cell function the command-line tool
// uses, so window and tool show the same texts and nothing is copied per
// row. The list's owner changes the rows through the CacheListSession and
// tells this model what changed, so the view redraws only that.
#pragma once

#include <QAbstractTableModel>
#include <vector>

class CacheListSession;

class CCacheTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The data of a row's first cell: its Geocache* (as void*).
  static constexpr int kCacheRole = Qt::UserRole;
  // The data of an image cell: its index in the list's icon strip.
  static constexpr int kImageRole = Qt::UserRole + 1;

  explicit CCacheTableModel(CacheListSession& list, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // The column's caption; "Dist." names the distance unit, "Dist. (km)".
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The index into the list's columns of a shown section, or -1.
  int columnIndexAt(int section) const;

  // Around a change of all rows or of the shown columns (a model reset).
  void beginRefill();
  void endRefill();
  // Around a change of the rows' order only (a layout change).
  void beginReorder();
  void endReorder();
  // Takes one row out of the list and tells the view.
  void removeListRow(int row);
  // One row's cells changed.
  void rowChanged(int row);
  // The cells of every row changed, in place (new distances).
  void allRowsChanged();

 private:
  CacheListSession& list_;
  std::vector<size_t> shown_;  // indexes into the list's columns
};
