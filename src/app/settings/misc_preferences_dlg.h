// "App Config": the program options, the desktop's click behaviour and
// the notes of the GPX export as check boxes, and gpsd's address as a line
// of text. There is no OK button: however
// the dialog closes, the boxes are read back into the fields, which the
// caller then takes over.
#pragma once

#include "app/dialogs/non_fs_dialog.h"

#include <string>

class QCheckBox;
class QLineEdit;

class CMiscPreferences : public CNonFSDialog {
  Q_OBJECT

 public:
  explicit CMiscPreferences(QtPlatform& platform, QWidget* parent = nullptr);

  // Set before DoModal; hold the boxes' states after it.
  bool autoReloadLastFile = true;
  bool doubleTapOpensPage = false;
  // Taps as on a touch screen (kept beside the settings file, not in it).
  bool touchScreenTaps = false;

  QCheckBox* autoReloadBox() const { return autoReload_; }
  QCheckBox* doubleTapBox() const { return doubleTap_; }
  QCheckBox* touchScreenBox() const { return touchScreen_; }
  bool gpxWithFieldNotes = true;  // kept beside the settings, not in them
  QCheckBox* gpxNotesBox() const { return gpxNotes_; }
  // HOST:PORT of gpsd for "GPS" (kept beside the settings, not in them).
  std::string gpsdAddress;
  QLineEdit* gpsdAddressBox() const { return gpsdAddress_; }

 protected:
  void OnInitDialog() override;
  void done(int result) override;

 private:
  QCheckBox* autoReload_;
  QCheckBox* doubleTap_;
  QCheckBox* touchScreen_;
  QCheckBox* gpxNotes_;
  QLineEdit* gpsdAddress_;
};
