/*
 * Lets the user view and change the path of each export, and choose whether additional waypoints
 * are written. The list shows the locations in alphabetical order while each row keeps its index
 * into the caller's list, which the dialog edits in place. A picked path is thus stored at once
 * and isn't undone by cancelling, whereas the check box is handed back only when the dialog
 * closes. The caller sets withAdditionalWaypoints before the dialog is initialised and reads it
 * afterwards.
 */
#include "app/export/export_location_dlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "export/export_location_list.h"
#include "persist/text_util.h"
#include "platform/qt/qt_platform.h"

namespace {

// Entries carry the index of their location: the dialog never adds or
// removes locations, so the indexes stay valid while it is open.
constexpr int kLocationIndexRole = Qt::UserRole;

// Alphabetical as a person reads it: letter case decides only between names
// that are otherwise equal, so the order never depends on the locale.
bool alphabeticallyBefore(const QString& left, const QString& right) {
  // With case folded, "Magellan" comes before "MS Street" because a sorts before s; plain code
  // order would reverse them, as S precedes a. "GPX" and "gpx" fold to equal, so the plain
  // comparison puts "GPX" first.
  int folded = left.compare(right, Qt::CaseInsensitive);
  return folded != 0 ? folded < 0 : left < right;
}

}  // namespace

CExportLocationDlg::CExportLocationDlg(QtPlatform& platform, ExportLocationList& locations, QWidget* parent)
    : CNonFSDialog(platform, parent),
      locations_(locations),
      names_(new QListWidget(this)),
      path_(new QLineEdit(this)),
      setLocation_(new QPushButton("Set Location", this)),
      waypoints_(new QCheckBox("Write Additional Waypoints", this)) {
  setWindowTitle("Export Locations");
  names_->setObjectName("names");
  names_->setSelectionMode(QAbstractItemView::SingleSelection);
  path_->setObjectName("path");
  path_->setReadOnly(true);
  path_->setMinimumWidth(220);
  setLocation_->setObjectName("setLocation");
  // Push buttons in a Qt dialog are auto-default, so Enter could otherwise open the file picker.
  setLocation_->setAutoDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(names_);
  layout->addWidget(path_);
  layout->addWidget(setLocation_, 0, Qt::AlignRight);
  waypoints_->setObjectName("additionalWaypoints");
  waypoints_->setToolTip("Each exported cache is followed by its parking, stages and other waypoints.");
  layout->addWidget(waypoints_);
  connect(names_, &QListWidget::currentRowChanged, this, &CExportLocationDlg::showSelectedPath);
  connect(setLocation_, &QPushButton::clicked, this, &CExportLocationDlg::OnSetLocation);
}

void CExportLocationDlg::OnInitDialog() {
  std::vector<int> order(locations_.locations.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [this](int left, int right) {
    return alphabeticallyBefore(toQString(locations_.locations[left].name),
                                toQString(locations_.locations[right].name));
  });
  // Signals stay blocked while rows are added, because a row exists before its index is stored in
  // it. The block also swallows the signal from setCurrentRow, hence the direct call to
  // showSelectedPath below.
  QSignalBlocker blocker(names_);
  names_->clear();
  for (int index : order) {
    auto* entry = new QListWidgetItem(toQString(locations_.locations[index].name), names_);
    entry->setData(kLocationIndexRole, index);
  }
  if (names_->count() > 0) names_->setCurrentRow(0);
  showSelectedPath();
  waypoints_->setChecked(withAdditionalWaypoints);
}

void CExportLocationDlg::done(int result) {
  // Qt sends accept and reject through done, so the check box is read on both, unless the dialog
  // counts as discarded.
  if (!discarded()) withAdditionalWaypoints = waypoints_->isChecked();
  CNonFSDialog::done(result);
}

ExportLocation* CExportLocationDlg::selectedLocation() const {
  QListWidgetItem* entry = names_->currentItem();
  // An entry can stay current after it has been deselected, so being current isn't enough.
  if (!entry || !entry->isSelected()) return nullptr;
  int index = entry->data(kLocationIndexRole).toInt();
  if (index < 0 || index >= static_cast<int>(locations_.locations.size())) return nullptr;
  // Points into the caller's vector and is valid only while no location is added or removed.
  return &locations_.locations[index];
}

void CExportLocationDlg::showSelectedPath() {
  ExportLocation* location = selectedLocation();
  path_->setText(location ? toQString(location->path) : QString());
}

void CExportLocationDlg::OnSetLocation() {
  ExportLocation* location = selectedLocation();
  if (!location) return;
  FileDialogRequest request;
  request.initialPath = toUtf8(location->path);
  std::optional<std::string> chosen = platform().saveFileDialog(request);
  if (!chosen) return;
  location->path = fromUtf8(*chosen);
  // The row hasn't changed, so no signal refreshes the box.
  path_->setText(toQString(location->path));
}
