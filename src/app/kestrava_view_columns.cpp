// The list's columns as the view shows them: widths taken from and kept in
// the session, fitted once to their captions and values, "Name" stretched
// over what the others leave, and the header's menu and moves.
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>
#include <algorithm>

#include "app/cache_table_model.h"
#include "app/desktop_settings.h"
#include "app/kestrava_doc.h"
#include "app/kestrava_view.h"
#include "cachelist/cache_list_session.h"
#include "cachelist/list_column.h"
#include "platform/qt/qt_platform.h"

void CKestravaView::takeColumnWidths() {
  if (!fitChecked_) {
    fitChecked_ = true;
    if (!listColumnsFitted()) {
      fitColumnWidths();
      markListColumnsFitted();
    }
  }
  resetSectionOrder();
  const CacheListSession& list = session();
  adjusting_ = true;
  for (int section = 0; section < header()->count(); ++section) {
    const int column = tableModel().columnIndexAt(section);
    if (column >= 0) setColumnWidth(section, std::max(10, static_cast<int>(list.columns[column].width)));
  }
  adjusting_ = false;
  stretchNameColumn();
  updateSortIndicator();
}

void CKestravaView::keepColumnWidths() {
  for (int section = 0; section < header()->count(); ++section) {
    const int column = tableModel().columnIndexAt(section);
    // The stretched width of "Name" is the window's, not a width the user set.
    if (column >= 0 && session().columns[static_cast<size_t>(column)].columnId != kNameColumn)
      session().columns[static_cast<size_t>(column)].width = columnWidth(section);
  }
}

int CKestravaView::fittedWidth(const QString& caption, std::u16string_view sample, const QFontMetrics& headerFont,
                               const QFontMetrics& cellFont) {
  // Text margins of a section and a cell, and room for the sort arrow.
  constexpr int kMargins = 12;
  constexpr int kSortArrow = 18;
  const int header = headerFont.horizontalAdvance(caption) + kMargins + kSortArrow;
  const int value = sample.empty()
                        ? 12 + kMargins
                        : cellFont.horizontalAdvance(QString::fromStdU16String(std::u16string(sample))) + kMargins;
  return std::max(header, value);
}

void CKestravaView::fitColumnWidths() {
  CacheListSession& list = session();
  const QFontMetrics headerFont = header()->fontMetrics();
  const QFontMetrics cellFont = fontMetrics();
  bool changed = false;
  for (ListColumn& column : list.columns) {
    const int fitted =
        fittedWidth(tableModel().captionOf(column), columnSampleText(column.columnId), headerFont, cellFont);
    if (column.width >= fitted) continue;
    column.width = fitted;
    changed = changed || !isDesktopColumn(column.columnId);
  }
  if (changed) doc_.markChanged();
}

void CKestravaView::stretchNameColumn() {
  const int name = session().visibleColumnPosition(kNameColumn);
  const int column = tableModel().columnIndexAt(name);
  if (name < 0 || column < 0 || name >= header()->count()) return;
  int others = 0;
  for (int section = 0; section < header()->count(); ++section)
    if (section != name && !header()->isSectionHidden(section)) others += header()->sectionSize(section);
  const int kept = std::max(10, static_cast<int>(session().columns[static_cast<size_t>(column)].width));
  const int width = std::max(kept, viewport()->width() - others);
  if (header()->sectionSize(name) == width) return;
  adjusting_ = true;
  header()->resizeSection(name, width);
  adjusting_ = false;
}

void CKestravaView::resizeEvent(QResizeEvent* event) {
  QTreeView::resizeEvent(event);
  stretchNameColumn();
}

void CKestravaView::resetSectionOrder() {
  adjusting_ = true;
  for (int section = 0; section < header()->count(); ++section)
    if (header()->visualIndex(section) != section) header()->moveSection(header()->visualIndex(section), section);
  adjusting_ = false;
}

void CKestravaView::sectionMoved() {
  // A load reads the columns on its thread: the move is undone.
  if (!doc_.loadRunning()) {
    std::vector<int32_t> shown;
    for (int visual = 0; visual < header()->count(); ++visual) {
      const int column = tableModel().columnIndexAt(header()->logicalIndex(visual));
      if (column >= 0) shown.push_back(session().columns[static_cast<size_t>(column)].columnId);
    }
    session().setShownOrder(shown);
    saveListColumns(session());
  }
  // The header is in the middle of its own drag: the model follows after it.
  QTimer::singleShot(0, this, [this] { doc_.columnsChanged(); });
}

void CKestravaView::showHeaderMenu(const QPoint& globalPoint) {
  if (doc_.loadRunning()) return;
  CacheListSession& list = session();
  QMenu menu(this);
  menu.setObjectName("columnMenu");
  for (size_t index : list.orderedColumns()) {
    if (index == 0) continue;  // "Type" is always shown
    QAction* action = menu.addAction(tableModel().captionOf(list.columns[index]));
    action->setCheckable(true);
    action->setChecked(list.columns[index].visible);
    action->setData(static_cast<int>(index));
  }
  QAction* chosen = doc_.platform().runMenu(menu, globalPoint);
  if (!chosen) return;
  const size_t index = static_cast<size_t>(chosen->data().toInt());
  if (index > 0 && index < list.columns.size()) setColumnShown(index, !list.columns[index].visible);
}

void CKestravaView::setColumnShown(size_t column, bool shown) {
  CacheListSession& list = session();
  if (column == 0 || column >= list.columns.size() || doc_.loadRunning()) return;
  if (list.columns[column].visible == shown) return;
  list.columns[column].visible = shown;
  // The twelve columns keep their visibility in the settings file.
  if (!isDesktopColumn(list.columns[column].columnId)) doc_.markChanged();
  saveListColumns(list);
  doc_.columnsChanged();
}
