#include "app/frame_status.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QStringList>

#include "app/kestrava_doc.h"
#include "cachelist/list_status.h"
#include "platform/qt/qt_platform.h"

namespace {

QLabel* statusLabel(QStatusBar& bar, const char* objectName, int stretch) {
  auto* label = new QLabel(&bar);
  label->setObjectName(objectName);
  label->setTextFormat(Qt::PlainText);
  bar.addWidget(label, stretch);
  return label;
}

}  // namespace

CFrameStatus::CFrameStatus(QMainWindow& frame, CKestravaDoc& doc) : QObject(&frame), frame_(frame), doc_(doc) {
  QStatusBar* bar = frame.statusBar();
  bar->setObjectName("statusBar");
  caches_ = statusLabel(*bar, "statusCaches", 0);
  file_ = statusLabel(*bar, "statusFile", 0);
  unit_ = statusLabel(*bar, "statusUnit", 0);
  filters_ = statusLabel(*bar, "statusFilters", 1);
  connect(&doc, &CKestravaDoc::stateChanged, this, &CFrameStatus::update);
  connect(&doc, &CKestravaDoc::loadRunningChanged, this, &CFrameStatus::update);
  // The rows as the views show them: a refill, a row taken out, a sort.
  QAbstractItemModel* rows = &doc.tableModel();
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(rows, signal, this, &CFrameStatus::update);
  connect(rows, &QAbstractItemModel::modelReset, this, &CFrameStatus::update);
  connect(rows, &QAbstractItemModel::layoutChanged, this, &CFrameStatus::update);
  update();
}

void CFrameStatus::update() {
  const ListStatus status = listStatus(doc_.session());
  // The unit and filters follow the settings at once (the first start sets
  // them while its file loads).
  unit_->setText(toQString(status.unit));
  filters_->setText(toQString(status.filters));
  // While a file loads the list is not the file's yet: the bar names the
  // file being read, not "0 of 0 caches" and "No GPX file".
  if (doc_.loadRunning()) {
    caches_->setText(QStringLiteral("Loading"));
    const QString path = QString::fromStdString(doc_.loadingPath());
    file_->setText(QFileInfo(path).fileName());
    file_->setToolTip(path);
    return;
  }
  caches_->setText(toQString(status.caches));
  file_->setText(toQString(status.file));
  QStringList files;
  for (const std::string& path : doc_.session().gpxPaths) files << QString::fromStdString(path);
  file_->setToolTip(files.isEmpty() ? QString::fromStdString(doc_.session().gpxPath) : files.join('\n'));
  frame_.setWindowTitle(toQString(status.title));
}
