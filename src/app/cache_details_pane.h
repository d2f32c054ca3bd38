// The details pane beside or below the list: the cache of the list's current
// row (or the selected cache) read without a browser, from the same summary
// the core builds (cacheSummaryHtml), with a "Decode" button for the hint and
// "Open Page" for the cache page. Its one link, the cache's code, opens the
// listing page through the Platform. It follows the document's models by
// their signals and draws only while shown.
#pragma once

#include <QWidget>

class CKestravaDoc;
class Geocache;
class QPushButton;
class QTextBrowser;

class CCacheDetailsPane : public QWidget {
  Q_OBJECT

 public:
  explicit CCacheDetailsPane(CKestravaDoc& doc, QWidget* parent = nullptr);

  // The cache shown, or null.
  Geocache* shownCache() const { return cache_; }
  bool hintDecoded() const { return hintDecoded_; }
  QTextBrowser* browser() const { return browser_; }
  QPushButton* decodeButton() const { return decode_; }
  QPushButton* pageButton() const { return page_; }

  // Takes the current cache again and draws it (when shown).
  void showCurrent();
  // Decodes the hint, or encodes it again.
  void toggleHint();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Geocache* currentCache() const;
  void draw();
  void openLink(const QUrl& url);

  CKestravaDoc& doc_;
  QTextBrowser* browser_;
  QPushButton* decode_;
  QPushButton* page_;
  Geocache* cache_ = nullptr;
  bool hintDecoded_ = false;
};
