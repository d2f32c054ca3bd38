/*
 * Shows one cache as an HTML summary, with buttons to decode its hint and open its page. Signals
 * from the document's selection and table lead to showCurrent, which notes the cache in cache_ and
 * redraws only while the pane is visible. Drawing rebuilds the whole text from cache_ and
 * hintDecoded_, and the text view then asks loadResource for the images. A hidden pane keeps track
 * of the cache without drawing, and showEvent catches up.
 */
#include "app/cache_details_pane.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "app/commands.h"
#include "app/image_strips.h"
#include "app/kestrava_doc.h"
#include "cachedb/cache_tables.h"
#include "cachedb/geocache.h"
#include "cachelist/cache_summary.h"
#include "platform/qt/qt_platform.h"

namespace {

// A tick on green for an attribute the cache has, a bar on red for one it
// lacks.
QPixmap attributeMark(bool positive) {
  QPixmap pixmap(12, 12);
  // A new QPixmap has undefined content, so the corners outside the disc must be cleared first.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(positive ? QColor(0x2e, 0x8b, 0x3a) : QColor(0xc0, 0x30, 0x30));
  painter.drawEllipse(QRectF(0.5, 0.5, 11, 11));
  painter.setPen(QPen(Qt::white, 1.6));
  if (positive) {
    painter.drawPolyline(QPolygonF({QPointF(3, 6.2), QPointF(5.2, 8.4), QPointF(9, 3.6)}));
  } else {
    painter.drawLine(QPointF(3, 6), QPointF(9, 6));
  }
  return pixmap;
}

// The pane's text view: the summary's "kestrava:" images come from the
// program, and nothing is ever fetched from elsewhere.
class CDetailsBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  // Index into the list images for the cache being shown; draw sets it before each summary.
  int typeImage = 0;

  // Unknown names get an empty QVariant and are not passed to the base class, which would try to
  // load them as files.
  QVariant loadResource(int type, const QUrl& name) override {
    if (type != QTextDocument::ImageResource) return {};
    const QString address = name.toString();
    if (address == kSummaryTypeImage) {
      const std::vector<QIcon>& icons = listImages();
      // An index outside the strip gives no picture instead of reading past the vector.
      if (typeImage >= 0 && typeImage < static_cast<int>(icons.size()))
        return icons[static_cast<size_t>(typeImage)].pixmap(16, 16);
      return {};
    }
    if (address == kSummaryAttributeYesImage) return attributeMark(true);
    if (address == kSummaryAttributeNoImage) return attributeMark(false);
    return {};
  }
};

}  // namespace

CCacheDetailsPane::CCacheDetailsPane(CKestravaDoc& doc, QWidget* parent)
    : QWidget(parent),
      doc_(doc),
      browser_(new CDetailsBrowser(this)),
      decode_(new QPushButton("Decode", this)),
      page_(new QPushButton("Open Page", this)) {
  browser_->setObjectName("detailsText");
  // With links not opened by the browser itself, a click only emits anchorClicked and openLink
  // decides what happens.
  browser_->setOpenLinks(false);
  browser_->setOpenExternalLinks(false);
  decode_->setObjectName("decodeHint");
  page_->setObjectName("openPage");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(decode_);
  buttons->addWidget(page_);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addLayout(buttons);
  layout->addWidget(browser_, 1);

  connect(decode_, &QPushButton::clicked, this, &CCacheDetailsPane::toggleHint);
  connect(page_, &QPushButton::clicked, this, [this] {
    if (!cache_) return;
    // The cache shown may come from the current row, so it is made the document's selected cache
    // before the page is opened.
    doc_.setSelectedCache(cache_);
    doc_.openCachePage();
  });
  connect(browser_, &QTextBrowser::anchorClicked, this, &CCacheDetailsPane::openLink);
  QItemSelectionModel& selection = doc_.selectionModel();
  connect(&selection, &QItemSelectionModel::currentChanged, this, &CCacheDetailsPane::showCurrent);
  connect(&doc_, &CKestravaDoc::selectedCacheChanged, this, &CCacheDetailsPane::showCurrent);
  CCacheTableModel& table = doc_.tableModel();
  // A reset, a sort or a removal can change which cache is current, so cache_ is looked up again
  // after each.
  connect(&table, &QAbstractItemModel::modelReset, this, &CCacheDetailsPane::showCurrent);
  connect(&table, &QAbstractItemModel::layoutChanged, this, &CCacheDetailsPane::showCurrent);
  connect(&table, &QAbstractItemModel::rowsRemoved, this, &CCacheDetailsPane::showCurrent);
  // A note or travel bug changed in place: the cache shown is drawn again.
  connect(&table, &QAbstractItemModel::dataChanged, this, [this] {
    if (isVisible()) draw();
  });
  // The pane is not visible yet, so this only sets cache_; the first drawing comes with showEvent.
  showCurrent();
}

// The cache is read from column 0 of the current row, whichever column is current. Without a
// current row, or when the row carries no cache, the document's selected cache is used, which may
// be null.
Geocache* CCacheDetailsPane::currentCache() const {
  const QModelIndex current = doc_.selectionModel().currentIndex();
  if (current.isValid()) {
    const QModelIndex first = current.sibling(current.row(), 0);
    if (auto* cache = static_cast<Geocache*>(first.data(CCacheTableModel::kCacheRole).value<void*>())) return cache;
  }
  return doc_.selectedCache();
}

void CCacheDetailsPane::showCurrent() {
  Geocache* cache = currentCache();
  // Compared before cache_ is overwritten: another cache starts with its hint encoded, while the
  // same cache keeps its decoded hint through a sort.
  if (cache != cache_) hintDecoded_ = false;
  cache_ = cache;
  if (isVisible()) draw();
}

void CCacheDetailsPane::toggleHint() {
  if (!cache_) return;
  hintDecoded_ = !hintDecoded_;
  draw();
}

void CCacheDetailsPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt already counts the widget as visible here, so this call does draw.
  showCurrent();
}

void CCacheDetailsPane::draw() {
  // The buttons are set before the early return, so both are disabled when no cache is selected.
  decode_->setText(hintDecoded_ ? "Encode" : "Decode");
  decode_->setEnabled(cache_ && !cache_->encodedHints.empty());
  page_->setEnabled(cache_ != nullptr);
  if (!cache_) {
    browser_->setHtml("<p><i>No cache selected.</i></p>");
    return;
  }
  // Must come before setHtml, since loadResource reads typeImage when the new text asks for its
  // image. The cast holds because the constructor creates browser_ as a CDetailsBrowser.
  static_cast<CDetailsBrowser*>(browser_)->typeImage = cache_tables::typeImage(cache_->typeIndex());
  CacheSummaryOptions options;
  options.listingHost = kListingSiteHost;
  options.hintDecoded = hintDecoded_;
  const std::string html = cacheSummaryHtml(doc_.session().database(), *cache_, options);
  browser_->setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
}

void CCacheDetailsPane::openLink(const QUrl& url) {
  // Only the listing page's address is a link of the summary.
  if (url.scheme() != "https" && url.scheme() != "http") return;
  // Full encoding leaves plain ASCII: a space in the path is passed on as %20.
  doc_.platform().openDocument(url.toString(QUrl::FullyEncoded).toStdString());
}
