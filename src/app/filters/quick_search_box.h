// The toolbar's search box: the list shows only the caches whose code, name,
// owner or placed-by holds the typed text (letter case and accents ignored),
// on top of the filters, refilled on every keystroke. Escape empties it (and
// a second Escape gives the list back the keyboard); it is disabled while a
// GPX file loads.
#pragma once

#include <QLineEdit>

class CKestravaDoc;

class CQuickSearchBox : public QLineEdit {
  Q_OBJECT

 public:
  // Escape on an empty box and Enter give `list` the keyboard.
  CQuickSearchBox(CKestravaDoc& doc, QWidget& list, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  CKestravaDoc& doc_;
  QWidget& list_;
};
