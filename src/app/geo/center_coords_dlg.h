// The dialog in which a position is typed: for each of latitude and longitude
// a hemisphere letter, whole degrees and decimal minutes. Callers fill the
// six fields (setPosition), give a title when they have one, offer the
// coordinate bookmarks when they want them, and after OK read position().
// "Project" walks from the typed position; "Bookmarks" picks a bookmark;
// "GPS" takes the receiver's position when the caller gives one.
#pragma once

#include <optional>
#include <string>

#include "app/dialogs/non_fs_dialog.h"
#include "geo/coordinate.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class WaypointList;

class CCenterCoordsDlg : public CNonFSDialog {
  Q_OBJECT

 public:
  explicit CCenterCoordsDlg(QtPlatform& platform, QWidget* parent = nullptr);

  int32_t latDegrees = 0;
  float latMinutes = 0;
  std::u16string latLetter;
  int32_t lonDegrees = 0;
  float lonMinutes = 0;
  std::u16string lonLetter;
  std::optional<std::u16string> title;
  WaypointList* bookmarks = nullptr;
  bool bookmarksEnabled = false;
  // The receiver's position while it has a fix; "GPS" is enabled only then.
  std::optional<Coordinate> gpsPosition;

  // The six fields from a position, in degrees and minutes.
  void setPosition(const Coordinate& position);
  // The position of the six fields; the sign comes from the letters alone.
  Coordinate position() const;
  // Whether the bookmarks were edited while the dialog was open.
  bool bookmarksChanged() const { return bookmarksChanged_; }

  QComboBox* latLetterList() const { return latLetter_; }
  QLineEdit* latDegreesBox() const { return latDegrees_; }
  QLineEdit* latMinutesBox() const { return latMinutes_; }
  QComboBox* lonLetterList() const { return lonLetter_; }
  QLineEdit* lonDegreesBox() const { return lonDegrees_; }
  QLineEdit* lonMinutesBox() const { return lonMinutes_; }
  QPushButton* projectButton() const { return project_; }
  QPushButton* bookmarksButton() const { return bookmarks_; }
  QPushButton* gpsButton() const { return gps_; }
  QPushButton* okButton() const { return ok_; }

  void accept() override;
  void reject() override;
  void OnProject();
  void OnBookmarks();
  void OnGps();

 protected:
  void OnInitDialog() override;

 private:
  void showFields();
  // Reads the boxes and letters into the fields; false (the box refused
  // with its message) when a box does not hold its kind of number.
  bool readFields();

  QComboBox* latLetter_;
  QLineEdit* latDegrees_;
  QLineEdit* latMinutes_;
  QComboBox* lonLetter_;
  QLineEdit* lonDegrees_;
  QLineEdit* lonMinutes_;
  QPushButton* project_;
  QPushButton* bookmarks_;
  QPushButton* gps_;
  QPushButton* ok_;
  bool bookmarksChanged_ = false;
};
