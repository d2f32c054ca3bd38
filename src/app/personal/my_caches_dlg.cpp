/*
 * Shows the names of the user's caches and lets the user create, edit, delete, import and sort
 * them. Actions work directly on the caches_ list, so closing the dialog undoes nothing; modified_
 * only records that something changed. The rows hold plain pointers to the records, so after a
 * change to the list fill() must rebuild them before they are used again. Sorting only moves rows,
 * and the next fill() brings back the order of caches_.
 */
#include "app/personal/my_caches_dlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "app/dialogs/dialog_widgets.h"
#include "app/image_strips.h"
#include "app/personal/cache_import_dlg.h"
#include "app/personal/cache_properties_dlg.h"
#include "app/personal/my_cache_editing.h"
#include "cachedb/cache_tables.h"
#include "cachedb/geocache.h"
#include "persist/text_util.h"
#include "personal/my_cache_list.h"
#include "platform/qt/qt_platform.h"

namespace {

constexpr int kCacheRole = Qt::UserRole;

// Reads the pointer back as void*, the type fill() stored it with. The row doesn't own the record.
Geocache* cacheOf(const QTreeWidgetItem* row) { return static_cast<Geocache*>(row->data(0, kCacheRole).value<void*>()); }

}  // namespace

// Only builds the controls; the rows come in OnInitDialog(). The list, database and generator are
// kept by reference and must outlive the dialog.
CMyCachesDlg::CMyCachesDlg(QtPlatform& platform, MyCacheList& caches, CacheDatabase& database,
                           const CachePageGenerator& generator, QWidget* parent)
    : CNonFSDialog(platform, parent),
      caches_(caches),
      database_(database),
      generator_(generator),
      list_(new QTreeWidget(this)),
      new_(dialogButton(this, "New", "new")),
      edit_(dialogButton(this, "Edit", "edit")),
      delete_(dialogButton(this, "Delete", "delete")),
      import_(dialogButton(this, "Import", "import")) {
  setWindowTitle("My Caches");
  list_->setObjectName("caches");
  makeReportList(*list_);
  list_->setIconSize(QSize(12, 12));
  // A header that isn't clickable sends no sectionClicked, and sorting depends on it.
  list_->header()->setSectionsClickable(true);
  list_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  list_->setMinimumSize(250, 220);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* each : {new_, edit_, delete_, import_}) buttons->addWidget(each);
  layout->addLayout(buttons);
  connect(new_, &QPushButton::clicked, this, &CMyCachesDlg::OnNew);
  connect(edit_, &QPushButton::clicked, this, &CMyCachesDlg::OnEdit);
  connect(delete_, &QPushButton::clicked, this, &CMyCachesDlg::OnDelete);
  connect(import_, &QPushButton::clicked, this, &CMyCachesDlg::OnImport);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnEdit(); });
  connect(list_->header(), &QHeaderView::sectionClicked, this, &CMyCachesDlg::OnHeaderClick);
}

void CMyCachesDlg::OnInitDialog() {
  list_->setHeaderLabels({"Name"});
  list_->setColumnWidth(0, 240);
  fill();
}

// Also renumbers listIndex from 0 in list order. Clearing drops the selection, and an image index
// outside the strip leaves the row without an icon.
void CMyCachesDlg::fill() {
  const std::vector<QIcon>& icons = listImages();
  list_->clear();
  int index = 0;
  for (const auto& cache : caches_) {
    auto* row = new QTreeWidgetItem(list_, {toQString(cache->name)});
    const int image = cache_tables::typeImage(cache->typeIndex());
    if (image >= 0 && image < static_cast<int>(icons.size())) row->setIcon(0, icons[image]);
    row->setData(0, kCacheRole, QVariant::fromValue<void*>(cache.get()));
    cache->listIndex = index++;
  }
}

// A row can be current without being selected, so both are checked.
Geocache* CMyCachesDlg::selectedCache() const {
  QTreeWidgetItem* row = list_->currentItem();
  return row && row->isSelected() ? cacheOf(row) : nullptr;
}

// Returns false if the editor was left by discarding. OnNew() uses this to take the record back,
// while OnEdit() ignores it because edits to an existing cache stay.
bool CMyCachesDlg::editProperties(Geocache& cache) {
  bool discarded = false;
  {
    CCachePropertiesDlg editor(platform(), cache, generator_, database_, this);
    editor.DoModal();
    discarded = editor.discarded();
  }
  // Every edit is already in the record, whatever the editor returned.
  modified_ = true;
  fill();
  return !discarded;
}

void CMyCachesDlg::OnNew() {
  // editProperties() sets modified_ in any case. If it was false before, a discarded new cache
  // must leave it false.
  const bool wasModified = modified_;
  Geocache* cache = caches_.CreateCache(userAlias);
  if (!cache || editProperties(*cache)) return;
  // A new entry left with Escape is cancelled: nothing is created.
  caches_.Remove(cache);
  modified_ = wasModified;
  // The rows built by editProperties() still include the removed cache.
  fill();
}

void CMyCachesDlg::OnEdit() {
  if (Geocache* cache = selectedCache()) editProperties(*cache);
}

void CMyCachesDlg::OnDelete() {
  Geocache* cache = selectedCache();
  if (!cache) return;
  if (platform().messageBox(u"Do you really want to\r\ndelete this cache?", u"Cache Obliterator",
                            MessageIcon::Warning, MessageButtons::OkCancel) != DialogResult::Ok)
    return;
  caches_.Remove(cache);
  fill();
  modified_ = true;
}

void CMyCachesDlg::OnImport() {
  Geocache* chosen = nullptr;
  {
    CCacheImportDlg picker(platform(), database_, this);
    picker.userId = userAlias;
    if (picker.DoModal() != QDialog::Accepted) return;
    // Points to a record in the database, not in the picker, so it can be used after the picker is
    // gone.
    chosen = picker.selected;
  }
  if (!chosen) return;
  if (caches_.Contains(*chosen)) {
    platform().messageBox(u"'" + chosen->name + u"' already exists in your cache list.", u"Cache Already Imported",
                          MessageIcon::Information, MessageButtons::Ok);
    return;
  }
  Geocache* copy = caches_.CreateCache(userAlias);
  if (!copy) return;
  MyCacheList::CopyCache(database_, *copy, *chosen);
  modified_ = true;
  fill();
}

void CMyCachesDlg::OnHeaderClick(int column) {
  if (column != 0) return;
  sortColumn_ = column;
  sortDirection_ = -sortDirection_;
  const int direction = sortDirection_;
  // Remembered as a cache before the rows are taken out, because removing them loses the
  // selection. The loop below restores it on the matching row.
  Geocache* current = selectedCache();
  std::vector<QTreeWidgetItem*> rows;
  while (list_->topLevelItemCount() > 0) rows.push_back(list_->takeTopLevelItem(0));
  // A stable sort keeps caches that compare equal in their present order.
  std::stable_sort(rows.begin(), rows.end(), [direction](QTreeWidgetItem* left, QTreeWidgetItem* right) {
    return compareCacheNames(*cacheOf(left), *cacheOf(right), direction) < 0;
  });
  for (QTreeWidgetItem* row : rows) {
    list_->addTopLevelItem(row);
    if (current && cacheOf(row) == current) {
      list_->setCurrentItem(row);
      row->setSelected(true);
    }
  }
}
