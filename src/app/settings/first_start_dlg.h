// "Welcome to Kestrava": asked once, on a start without settings, for the
// home position the list measures from (typed in any of the usual forms, or
// the receiver's position while gpsd has a fix) and the distance unit (the
// locale's: kilometres unless it measures in miles). OK refuses a position
// it cannot read, saying why; Skip leaves the settings as they are.
#pragma once

#include <QTimer>
#include <memory>
#include <optional>
#include <string>

#include "app/dialogs/non_fs_dialog.h"
#include "geo/coordinate.h"
#include "geo/distance_units.h"

class CacheListSession;
class GpsdClient;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

class CFirstStartDlg : public CNonFSDialog {
  Q_OBJECT

 public:
  // `gpsdAddress` is where the receiver is asked for a fix while the dialog
  // is open.
  CFirstStartDlg(QtPlatform& platform, std::string gpsdAddress, QWidget* parent = nullptr);
  ~CFirstStartDlg() override;

  // Kilometres unless the default locale measures in miles.
  static DistanceUnit localeUnit();

  // After OK: the home position and the unit chosen.
  const Coordinate& home() const { return home_; }
  DistanceUnit unit() const;

  QLineEdit* positionBox() const { return position_; }
  QPushButton* gpsButton() const { return gps_; }
  QLabel* gpsStatus() const { return gpsStatus_; }
  QRadioButton* unitButton(DistanceUnit unit) const;
  QPushButton* okButton() const { return ok_; }
  QPushButton* skipButton() const { return skip_; }

  void accept() override;
  // The receiver's position into the box.
  void OnGps();
  // One round of the gpsd client (the timer's; public for tests).
  void pollGps();

 protected:
  void OnInitDialog() override;

 private:
  std::string gpsdAddress_;
  std::unique_ptr<GpsdClient> client_;
  QTimer timer_;
  Coordinate home_;
  QLineEdit* position_;
  QPushButton* gps_;
  QLabel* gpsStatus_;
  QButtonGroup* units_;
  QPushButton* ok_;
  QPushButton* skip_;
};

// Runs the dialog for a session whose settings file does not exist yet; on
// OK the session measures from the home position in the chosen unit and the
// settings are saved at once. False when it was skipped.
bool askFirstStart(QtPlatform& platform, CacheListSession& session, QWidget* parent);
