// The list of the caches that pass the filters, as a tree view over the
// document's table model and selection model: it draws the rows, answers
// the taps of a handheld (tap, double tap, tap-and-hold, header tap) and the
// keys and clicks of a desktop, and keeps the selected cache selected as the
// rows change. Everything it shows comes from the document's models and
// their signals; every command it offers (the context menu of a row) runs
// through the command registry. Its header is a desktop's: a context menu
// shows or hides columns, columns are dragged into another order ("Type"
// stays first), and the "Name" column takes the width the others leave.
#pragma once

#include <QPoint>
#include <QTimer>
#include <QTreeView>
#include <string_view>

class CCacheTableModel;
class CCommandRegistry;
class CKestravaDoc;
class CacheListSession;
class QFontMetrics;
class Geocache;

class CKestravaView : public QTreeView {
  Q_OBJECT

 public:
  // How long a pen must rest on a row before the context menu opens.
  static constexpr int kTapAndHoldMs = 600;

  CKestravaView(CKestravaDoc& doc, CCommandRegistry& commands, QWidget* parent = nullptr);
  ~CKestravaView() override;

  CKestravaDoc& doc() { return doc_; }
  CacheListSession& session();
  CCacheTableModel& tableModel();
  Geocache* selectedCache() const;
  bool singleTapOpens() const;
  bool tapsEnabled() const;

  // --- the state of the last tap ---
  int tappedRow() const { return tappedRow_; }
  QPoint tapPoint() const { return tapPoint_; }
  bool menuShown() const { return menuShown_; }

  // --- reading the list (also for tests) ---
  int rowCount() const;
  int columnCount() const;
  QString headerText(int section) const;
  QString cellText(int row, int section) const;
  QVariant cellData(int row, int section, int role) const;
  QRect rowRect(int row) const;
  Geocache* cacheAt(int row) const;

  // A row chosen elsewhere (the map): it becomes the tapped and selected
  // row; its page opens, or its context menu shows at a screen point.
  void takeRow(int row);
  void openRowPage(int row);
  void showRowMenu(int row, const QPoint& globalPoint);

  // The width a column needs to show its caption (with the sort arrow) and
  // a typical value whole (columnSampleText), or an image.
  static int fittedWidth(const QString& caption, std::u16string_view sample, const QFontMetrics& headerFont,
                         const QFontMetrics& cellFont);
  // The header's menu: every column but "Type", ticked when shown; the one
  // chosen is shown or hidden.
  void showHeaderMenu(const QPoint& globalPoint);
  // Shows or hides the column at this index of the session's columns.
  void setColumnShown(size_t column, bool shown);

  // The gestures, as the pen and mouse events call them.
  void penDown(const QPoint& viewportPoint);
  void singleTap();
  void doubleTap(const QPoint& viewportPoint);
  void tapAndHold();
  void headerTap(int section);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void selectRow(int row);
  // Selects the row of the selected cache again after its row moved.
  void reselect();
  // After a model reset: the widths the columns had, the sort indicator,
  // the selected cache's row and, when asked, the place in the list.
  void rowsRefilled(bool keepPlace);
  // The widths the session's columns keep, after the columns were rebuilt.
  void takeColumnWidths();
  // Writes the shown columns' widths into the session's columns.
  void keepColumnWidths();
  bool doubleClickOpens() const;
  bool tapsOpen() const;
  // The keyboard's way to pen down: on the current row.
  void takeCurrentRow();
  void showMenuAt(const QPoint& globalPoint);
  void updateSortIndicator();
  // Widens every column, shown or not, to its fitted width.
  void fitColumnWidths();
  // Gives "Name" the room the other columns leave, never less than its
  // kept width.
  void stretchNameColumn();
  // A section the user dragged: the session takes the new order and the
  // model's columns follow it.
  void sectionMoved();
  // Puts every section back at its own position (the model's order is the
  // order shown).
  void resetSectionOrder();

  CKestravaDoc& doc_;
  CCommandRegistry& commands_;
  QTimer holdTimer_;
  std::vector<int> widthsBeforeReset_;
  int scrollBeforeReset_ = 0;
  int tappedRow_ = -1;
  QPoint tapPoint_;
  bool menuShown_ = false;
  bool holdFired_ = false;
  bool inDoubleTap_ = false;
  // Set while the view itself sizes or moves sections: nothing is kept.
  bool adjusting_ = false;
  bool fitChecked_ = false;
};
