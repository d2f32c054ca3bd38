#include "app/load_progress_bar.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace {
constexpr int kSteps = 1000;
constexpr double kMegabyte = 1024.0 * 1024.0;
// Room for the bar's frame and the style's padding around its text.
constexpr int kTextMargin = 16;
}  // namespace

CLoadProgressBar::CLoadProgressBar(QWidget* parent)
    : QWidget(parent), bar_(new QProgressBar(this)), cancel_(new QPushButton("Cancel", this)) {
  setObjectName("loadProgress");
  bar_->setRange(0, kSteps);
  bar_->setTextVisible(true);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar_, 1);
  layout->addWidget(cancel_);
  connect(cancel_, &QPushButton::clicked, this, &CLoadProgressBar::cancelRequested);
}

void CLoadProgressBar::showProgress(qint64 bytesRead, qint64 bytesTotal, qint64 caches) {
  const int step = bytesTotal > 0 ? static_cast<int>(std::min<qint64>(bytesRead, bytesTotal) * kSteps / bytesTotal) : 0;
  bar_->setValue(step);
  // A new load starts from the width its own figures need.
  if (isHidden()) bar_->setMinimumWidth(0);
  const QString total = QString::number(bytesTotal / kMegabyte, 'f', 0);
  bar_->setFormat(
      QString("Loading: %1 of %2 MB, %3 caches").arg(bytesRead / kMegabyte, 0, 'f', 0).arg(total).arg(caches));
  // The bar is as wide as its text will get during this load (the read
  // figure grows to the total, the caches to about what the share read so
  // far foretells, with a digit to spare), so the text is never cut or
  // wrapped as the figures grow.
  const qint64 foretold = bytesRead > 0 ? caches * bytesTotal / bytesRead : caches;
  const QString widest =
      QString("Loading: %1 of %2 MB, %3 caches")
          .arg(QString(total.size(), '8'), total, QString(QString::number(foretold).size() + 1, '8'));
  const int needed = bar_->fontMetrics().horizontalAdvance(widest) + kTextMargin;
  if (bar_->minimumWidth() < needed) bar_->setMinimumWidth(needed);
  if (isHidden()) show();
}
