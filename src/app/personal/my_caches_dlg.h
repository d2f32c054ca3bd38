// "My Caches": the user's own caches by name, with their type icons. "New"
// and "Edit" open the cache properties editor, "Delete" asks first, and
// "Import" copies a cache of the loaded file. The caller saves the settings
// when modified() says the list changed.
#pragma once

#include <string>

#include "app/dialogs/non_fs_dialog.h"

class CacheDatabase;
class CachePageGenerator;
class Geocache;
class MyCacheList;
class QPushButton;
class QTreeWidget;

class CMyCachesDlg : public CNonFSDialog {
  Q_OBJECT

 public:
  CMyCachesDlg(QtPlatform& platform, MyCacheList& caches, CacheDatabase& database,
               const CachePageGenerator& generator, QWidget* parent = nullptr);

  // The owner of new caches, and whose caches the import can pick alone.
  std::u16string userAlias;
  bool modified() const { return modified_; }

  QTreeWidget* list() const { return list_; }
  QPushButton* newButton() const { return new_; }
  QPushButton* editButton() const { return edit_; }
  QPushButton* deleteButton() const { return delete_; }
  QPushButton* importButton() const { return import_; }

  void OnNew();
  void OnEdit();
  void OnDelete();
  void OnImport();
  void OnHeaderClick(int column);

 protected:
  void OnInitDialog() override;

 private:
  void fill();
  Geocache* selectedCache() const;
  // False when the editor was left with Escape.
  bool editProperties(Geocache& cache);

  MyCacheList& caches_;
  CacheDatabase& database_;
  const CachePageGenerator& generator_;
  bool modified_ = false;
  int sortColumn_ = 0;
  // Negated before each sort, so the first sort is descending.
  int sortDirection_ = 1;
  QTreeWidget* list_;
  QPushButton* new_;
  QPushButton* edit_;
  QPushButton* delete_;
  QPushButton* import_;
};
