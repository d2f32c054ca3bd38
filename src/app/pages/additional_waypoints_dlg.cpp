/*
 * Fills a list with one cache's waypoints and returns the one chosen as a pointer into the
 * caller's span. Each row stores its waypoint's index, which OnSetAsCenter reads back. The button
 * and a double click both end there, and accept() is called only once a waypoint has been found.
 */
#include "app/pages/additional_waypoints_dlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/dialogs/dialog_widgets.h"
#include "cachedb/additional_waypoint.h"
#include "geo/coordinate.h"
#include "platform/qt/qt_platform.h"

namespace {

constexpr int kIndexRole = Qt::UserRole;

// Keeps a cell to one line. The pair goes first: "a\r\nb" becomes "a b", while replacing \n first
// would leave the \r behind.
QString oneLine(QString line) {
  line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return line;
}
QString oneLine(std::u16string_view text) { return oneLine(toQString(std::u16string(text))); }
QString oneLine(const std::string& utf8) { return oneLine(QString::fromStdString(utf8)); }

}  // namespace

CAdditionalWaypointsDlg::CAdditionalWaypointsDlg(QtPlatform& platform, std::span<const AdditionalWaypoint> waypoints,
                                                 const std::u16string& cacheCode, QWidget* parent)
    : CNonFSDialog(platform, parent),
      waypoints_(waypoints),
      list_(new QTreeWidget(this)),
      setAsCenter_(dialogButton(this, "Set As Center", "setAsCenter")) {
  setWindowTitle("Additional Waypoints - " + toQString(cacheCode));
  list_->setObjectName("waypoints");
  makeReportList(*list_);
  list_->setHeaderLabels({"Type", "Code", "Name", "Coordinates", "Comment"});
  list_->setColumnWidth(0, 90);
  list_->setColumnWidth(1, 70);
  list_->setColumnWidth(2, 120);
  list_->setColumnWidth(3, 170);
  list_->setMinimumSize(320, 160);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(setAsCenter_);
  layout->addLayout(buttons);
  // Nothing is selected yet; the selection signal below enables the button and disables it again.
  setAsCenter_->setEnabled(false);
  connect(setAsCenter_, &QPushButton::clicked, this, &CAdditionalWaypointsDlg::OnSetAsCenter);
  connect(list_, &QTreeWidget::itemSelectionChanged, this,
          [this] { setAsCenter_->setEnabled(!list_->selectedItems().isEmpty()); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnSetAsCenter(); });
}

void CAdditionalWaypointsDlg::OnInitDialog() {
  list_->clear();
  for (size_t i = 0; i < waypoints_.size(); ++i) {
    const AdditionalWaypoint& waypoint = waypoints_[i];
    Coordinate position;
    position.set(waypoint.latitude, waypoint.longitude);
    auto* row = new QTreeWidgetItem(list_, {oneLine(waypoint.typeName()), oneLine(waypoint.code),
                                            oneLine(waypoint.name), toQString(position.format(false)),
                                            oneLine(waypoint.comment)});
    // Ties the row to its waypoint by index, so the shown texts need not be unique.
    row->setData(0, kIndexRole, static_cast<qulonglong>(i));
  }
}

void CAdditionalWaypointsDlg::OnSetAsCenter() {
  QTreeWidgetItem* row = list_->currentItem();
  // The current item can be one that is no longer selected, so being current is not enough.
  if (!row || !row->isSelected()) return;
  const auto index = static_cast<size_t>(row->data(0, kIndexRole).toULongLong());
  if (index >= waypoints_.size()) return;
  // Points into the caller's waypoints, which must outlive the use of chosen().
  chosen_ = &waypoints_[index];
  accept();
}
