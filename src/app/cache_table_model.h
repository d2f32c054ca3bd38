// The cache list's rows for the Qt views: one row per row of the
// CacheListSession, one column per shown column. A cell is formatted only
// when a view draws it, through the same cell function the command-line
// tool uses, so window and tool show the same texts and nothing is copied
// per row. Every change to what the list shows goes through this model's
// own calls, which change the session's rows and send the signals that say
// what changed, so every view follows by signals alone.
#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <string>
#include <vector>

class CacheListSession;
struct ListColumn;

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

  // A column's caption as its header shows it.
  QString captionOf(const ListColumn& column) const;
  // The index into the list's columns of a shown section, or -1.
  int columnIndexAt(int section) const;

  // --- changes (each sends its own signals) ---
  // The session's refreshRows: the rows again from the filters, sorted by
  // distance (a model reset).
  void refresh(bool updateDistances);
  // The shown columns from the session's columns again (a model reset,
  // then columnsRebuilt).
  void rebuildColumns();
  // Any other change of all rows, made by `change` (a model reset). With
  // keepPlace the views keep their place: the change came without the
  // user's asking (the receiver moved).
  void replaceRows(const std::function<void()>& change, bool keepPlace = false);
  // A header click: sorts by the column with this caption, a new column
  // ascending, the sorted one reversed (a layout change).
  // False when no column has it.
  bool sortByColumnHeader(const std::u16string& caption);
  // Takes one row out of the list.
  void removeCache(int row);
  // One cache's note or travel bugs changed: its row's cells again.
  void cacheChanged(int row);
  // The cells of every row changed in place (new distances).
  void distancesChanged();

 signals:
  // After every model reset, with what views should do with their place.
  void refilled(bool keepPlace);
  // After rebuildColumns: views take the columns' widths from the session.
  void columnsRebuilt();

 private:
  CacheListSession& list_;
  std::vector<size_t> shown_;  // indexes into the list's columns
};
