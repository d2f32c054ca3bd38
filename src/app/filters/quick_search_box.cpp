#include "app/filters/quick_search_box.h"

#include <QKeyEvent>

#include "app/kestrava_doc.h"
#include "filters/search_fold.h"

CQuickSearchBox::CQuickSearchBox(CKestravaDoc& doc, QWidget& list, QWidget* parent)
    : QLineEdit(parent), doc_(doc), list_(list) {
  setObjectName("quickSearch");
  setPlaceholderText("Search code, name, owner");
  setClearButtonEnabled(true);
  setToolTip("Search as you type (Ctrl+F)");
  setMinimumWidth(fontMetrics().horizontalAdvance(placeholderText()) + 40);
  setMaximumWidth(320);
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { doc_.setQuickSearch(text); });
  connect(&doc, &CKestravaDoc::loadRunningChanged, this, [this](bool running) { setEnabled(!running); });
}

void CQuickSearchBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    if (text().isEmpty()) list_.setFocus(Qt::ShortcutFocusReason);
    else clear();
    event->accept();
    return;
  }
  // Enter or the Down arrow takes the keyboard to the matching rows.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Down) {
    list_.setFocus(Qt::ShortcutFocusReason);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void CQuickSearchBox::focusInEvent(QFocusEvent* event) {
  // The folding table is filled on its first use; fill it now rather than
  // in the first keystroke.
  static const bool warmed = !search_fold::folded(u"a").empty();
  (void)warmed;
  QLineEdit::focusInEvent(event);
}
