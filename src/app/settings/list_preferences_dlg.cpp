#include "app/settings/list_preferences_dlg.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cachelist/list_column.h"
#include "platform/qt/qt_platform.h"

namespace {

// Each tree item carries the index of its column: the dialog never adds or
// removes columns, so the indexes stay valid while it is open.
constexpr int kColumnIndexRole = Qt::UserRole;

// A 12 x 12 picture of a list column beside each caption.
QIcon columnImage() {
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QColor(0x40, 0x40, 0x40));
  painter.setBrush(QColor(0x80, 0xa0, 0xd0));
  painter.drawRect(3, 0, 5, 3);
  painter.setBrush(Qt::white);
  painter.drawRect(3, 3, 5, 8);
  return QIcon(pixmap);
}

}  // namespace

CListPreferencesDlg::CListPreferencesDlg(QtPlatform& platform, std::vector<ListColumn>& columns, QWidget* parent)
    : CNonFSDialog(platform, parent), columns_(columns), tree_(new QTreeWidget(this)) {
  setWindowTitle("Visible Columns");
  tree_->setObjectName("columns");
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(false);
  tree_->setIconSize(QSize(12, 12));
  tree_->setMinimumSize(180, 220);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("ok");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &CListPreferencesDlg::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tree_);
  layout->addWidget(ok, 0, Qt::AlignRight);
}

void CListPreferencesDlg::OnInitDialog() {
  const QIcon image = columnImage();
  tree_->clear();
  // The first column, "Type", cannot be hidden and is not offered; the
  // desktop's own columns are offered by the list's header menu.
  for (size_t i = 1; i < columns_.size(); ++i) {
    if (isDesktopColumn(columns_[i].columnId)) continue;
    auto* item = new QTreeWidgetItem(tree_);
    item->setText(0, toQString(columns_[i].header));
    item->setIcon(0, image);
    item->setData(0, kColumnIndexRole, static_cast<int>(i));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, columns_[i].visible ? Qt::Checked : Qt::Unchecked);
  }
}

void CListPreferencesDlg::accept() {
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tree_->topLevelItem(i);
    const int index = item->data(0, kColumnIndexRole).toInt();
    if (index > 0 && index < static_cast<int>(columns_.size()))
      columns_[index].visible = item->checkState(0) == Qt::Checked;
  }
  CNonFSDialog::accept();
}
