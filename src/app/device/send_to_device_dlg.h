// "Send to GPS Device": which device (the handhelds found, and any folder
// the user chooses), the file name on it and whether the additional
// waypoints go along. The dialog only reads and writes these fields; the
// send itself is the device room's command.
#pragma once

#include <string>
#include <vector>

#include "app/dialogs/non_fs_dialog.h"
#include "device/gps_device.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class CSendToDeviceDlg : public CNonFSDialog {
  Q_OBJECT

 public:
  explicit CSendToDeviceDlg(QtPlatform& platform, QWidget* parent = nullptr);

  // In: the devices offered, the one shown first, the name and the option.
  // Out after OK: the chosen device (a folder the user chose is added to
  // `devices`), the name and the option.
  std::vector<GpsDevice> devices;
  int chosen = 0;
  std::string name;
  bool withWaypoints = false;
  // A folder chosen with "Choose Folder", kept for the next time; empty when
  // none was chosen.
  std::string chosenFolder;

  QComboBox* deviceList() const { return deviceList_; }
  QLineEdit* nameBox() const { return nameBox_; }
  QCheckBox* waypointsBox() const { return waypointsBox_; }
  QPushButton* folderButton() const { return folderButton_; }
  QPushButton* sendButton() const { return sendButton_; }

  void accept() override;

 protected:
  void OnInitDialog() override;

 private:
  void chooseFolder();
  void updateSendButton();

  QComboBox* deviceList_;
  QLineEdit* nameBox_;
  QCheckBox* waypointsBox_;
  QPushButton* folderButton_;
  QPushButton* sendButton_;
};
