// "GPX File Info": counts over every cache of the loaded file (hidden ones
// too) as a two-column list of type and count, with the list's icons. Rows
// with a count of 0 are left out. A list of several files starts with a row
// per file and their totals, with two more columns: date and waypoints. It has no buttons and changes nothing.
// It is sized to its rows and columns (both in view) and may be made larger.
#pragma once

#include <QDialog>
#include <string>

class CacheDatabase;
class QTreeWidget;
class QtPlatform;

class CGpxFileInfoDlg : public QDialog {
  Q_OBJECT

 public:
  // The item data of a row's first cell: its image index.
  static constexpr int kImageRole = Qt::UserRole;

  CGpxFileInfoDlg(QtPlatform& platform, CacheDatabase& database, std::string gpxPath, QWidget* parent = nullptr);

  // Fills the list and runs the dialog modally through the platform.
  int DoModal();

  QTreeWidget* list() const { return list_; }

 private:
  void OnInitDialog();
  void fitToRows();

  QtPlatform& platform_;
  CacheDatabase& database_;
  std::string gpxPath_;
  QTreeWidget* list_;
};
