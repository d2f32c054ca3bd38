// "Additional Waypoints": the parking spot, stages and other waypoints of one
// cache, one row each (type, code, name, coordinates, comment). "Set As
// Center" ends the dialog with the selected waypoint, for the caller to make
// it the centre; closing it chooses nothing.
#pragma once

#include <span>
#include <string>

#include "app/dialogs/non_fs_dialog.h"

class AdditionalWaypoint;
class QPushButton;
class QTreeWidget;

class CAdditionalWaypointsDlg : public CNonFSDialog {
  Q_OBJECT

 public:
  CAdditionalWaypointsDlg(QtPlatform& platform, std::span<const AdditionalWaypoint> waypoints,
                          const std::u16string& cacheCode, QWidget* parent = nullptr);

  // After Accepted: the waypoint "Set As Center" chose.
  const AdditionalWaypoint* chosen() const { return chosen_; }

  QTreeWidget* list() const { return list_; }
  QPushButton* setAsCenterButton() const { return setAsCenter_; }

  void OnSetAsCenter();

 protected:
  void OnInitDialog() override;

 private:
  std::span<const AdditionalWaypoint> waypoints_;
  const AdditionalWaypoint* chosen_ = nullptr;
  QTreeWidget* list_;
  QPushButton* setAsCenter_;
};
