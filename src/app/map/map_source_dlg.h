// "Map Source": where the map's tiles come from (none, a tile server's URL
// template, an MBTiles file or a folder of z/x/y.png tiles) and how much of
// the disk the downloaded tiles may take. A thin dialog over MapOptions; an
// address that is not a usable template is refused with a message and the
// dialog stays open.
#pragma once

#include "app/dialogs/non_fs_dialog.h"
#include "map/map_options.h"

class QButtonGroup;
class QLineEdit;
class QSpinBox;

class CMapSourceDlg : public CNonFSDialog {
  Q_OBJECT

 public:
  explicit CMapSourceDlg(QtPlatform& platform, QWidget* parent = nullptr);

  // Set before DoModal; the chosen options after OK.
  map::MapOptions options;

  QButtonGroup* sources() const { return sources_; }
  QLineEdit* urlEdit() const { return url_; }
  QLineEdit* mbtilesEdit() const { return mbtiles_; }
  QLineEdit* folderEdit() const { return folder_; }

  void accept() override;

 protected:
  void OnInitDialog() override;

 private:
  QButtonGroup* sources_;
  QLineEdit* url_;
  QLineEdit* attribution_;
  QLineEdit* mbtiles_;
  QLineEdit* folder_;
  QSpinBox* cacheMegabytes_;
};
