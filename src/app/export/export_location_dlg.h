// "Export Locations": the output file of each export kind. The names are
// listed alphabetically, the selected one's path is shown read-only, and
// "Set Location" picks a new file through the save dialog. The dialog
// changes the list view's ExportLocationList in place. A check box says
// whether the exports write each cache's additional waypoints after it.
#pragma once

#include "app/dialogs/non_fs_dialog.h"

class ExportLocationList;
struct ExportLocation;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class CExportLocationDlg : public CNonFSDialog {
  Q_OBJECT

 public:
  CExportLocationDlg(QtPlatform& platform, ExportLocationList& locations, QWidget* parent = nullptr);

  QListWidget* nameList() const { return names_; }
  QLineEdit* pathBox() const { return path_; }
  QPushButton* setLocationButton() const { return setLocation_; }
  QCheckBox* waypointsBox() const { return waypoints_; }

  // Set before DoModal; the box's state after it, however it closed.
  bool withAdditionalWaypoints = false;

  void OnSetLocation();

 protected:
  void OnInitDialog() override;
  void done(int result) override;

 private:
  void showSelectedPath();
  // The location of the selected entry, or null.
  ExportLocation* selectedLocation() const;

  ExportLocationList& locations_;
  QListWidget* names_;
  QLineEdit* path_;
  QPushButton* setLocation_;
  QCheckBox* waypoints_;
};
