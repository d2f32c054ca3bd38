#include "app/dialogs/non_fs_dialog.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <algorithm>

#include "platform/qt/qt_platform.h"

namespace {

// Room for the window manager's buttons and the title's margins beside the
// title's own text.
constexpr int kTitleBarExtra = 140;

// A list or a multi-line text box of the dialog itself (a drop-down list's
// pop-up is a window of its own and does not count).
bool holdsList(const QWidget& dialog) {
  const QList<QAbstractScrollArea*> areas = dialog.findChildren<QAbstractScrollArea*>();
  return std::any_of(areas.begin(), areas.end(), [&](QAbstractScrollArea* area) { return area->window() == &dialog; });
}

// The title as the title bar shows it: the window system appends the
// program's name ("Search \u2014 Kestrava") unless the title holds it.
QString shownTitle(const QDialog& dialog) {
  const QString title = dialog.windowTitle();
  const QString program = QGuiApplication::applicationDisplayName();
  if (program.isEmpty() || title.contains(program)) return title;
  return title + QStringLiteral(" \u2014 ") + program;
}

// The width a window needs to show its whole title.
int titleWidth(const QDialog& dialog) {
  QFont titleFont = dialog.font();
  titleFont.setBold(true);
  return QFontMetrics(titleFont).horizontalAdvance(shownTitle(dialog)) + kTitleBarExtra;
}

// The size the content asks for, widened to show the whole title.
void fitToContent(QDialog& dialog) {
  QLayout* box = dialog.layout();
  if (!box) return;
  // Lists and text boxes may be given more room; everything else keeps the
  // size its content asks for.
  const bool resizable = holdsList(dialog);
  box->setSizeConstraint(QLayout::SetMinimumSize);
  box->activate();
  QSize size = dialog.sizeHint().expandedTo(dialog.minimumSizeHint());
  size.setWidth(std::max(size.width(), titleWidth(dialog)));
  if (resizable) {
    dialog.setSizeGripEnabled(true);
    dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    dialog.resize(size);
  } else {
    dialog.setFixedSize(size);
  }
}

// The letter a text's mnemonic ("&Send") stands for, or 0 for none ("&&"
// is a plain ampersand).
QChar mnemonicOf(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return text[i + 1].toUpper();
    ++i;
  }
  return QChar();
}

// Where a text's new mnemonic goes: the first letter of the text or of one
// of its words, else any letter or digit, that the dialog does not use yet;
// -1 when every one is taken.
qsizetype mnemonicPosition(const QString& text, const QSet<QChar>& used) {
  auto free = [&](qsizetype i) { return text[i].isLetterOrNumber() && !used.contains(text[i].toUpper()); };
  for (qsizetype i = 0; i < text.size(); ++i)
    if ((i == 0 || text[i - 1] == ' ') && free(i)) return i;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (free(i)) return i;
  return -1;
}

// Gives every button, check box and radio button of the dialog that has
// none an Alt-letter shortcut, distinct from those the dialog's labels and
// buttons already carry.
void addMnemonics(QDialog& dialog) {
  QSet<QChar> used;
  QList<QAbstractButton*> missing;
  auto own = [&](QWidget* widget) { return widget->window() == &dialog; };
  for (QLabel* label : dialog.findChildren<QLabel*>())
    if (own(label) && !mnemonicOf(label->text()).isNull()) used.insert(mnemonicOf(label->text()));
  for (QGroupBox* group : dialog.findChildren<QGroupBox*>())
    if (own(group) && !mnemonicOf(group->title()).isNull()) used.insert(mnemonicOf(group->title()));
  for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
    if (!own(button) || button->text().isEmpty()) continue;
    if (!qobject_cast<QPushButton*>(button) && !qobject_cast<QCheckBox*>(button) &&
        !qobject_cast<QRadioButton*>(button))
      continue;
    const QChar letter = mnemonicOf(button->text());
    if (letter.isNull()) {
      missing << button;
    } else {
      used.insert(letter);
    }
  }
  // The default button ("OK") picks first, so it keeps its first letter.
  std::stable_partition(missing.begin(), missing.end(), [](QAbstractButton* button) {
    auto* push = qobject_cast<QPushButton*>(button);
    return push && push->isDefault();
  });
  for (QAbstractButton* button : missing) {
    QString text = button->text();
    const qsizetype at = mnemonicPosition(text, used);
    if (at < 0) continue;
    used.insert(text[at].toUpper());
    text.insert(at, '&');
    button->setText(text);
  }
}

// Enter in a dialog: a focused button is pressed; otherwise the default
// button is (the dialog's own handling); a dialog without one, which the
// handheld ended with its title bar's "ok", is closed as its close box
// closes it. Keys a text box or list takes for itself never get here.
class EnterKeys : public QObject {
 public:
  explicit EnterKeys(QDialog& dialog) : QObject(&dialog), dialog_(dialog) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &dialog_ || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
      return false;
    if (auto* focused = qobject_cast<QPushButton*>(dialog_.focusWidget()); focused && focused->isEnabled()) {
      focused->click();
      return true;
    }
    const QList<QPushButton*> buttons = dialog_.findChildren<QPushButton*>();
    const bool hasDefault = std::any_of(buttons.begin(), buttons.end(), [&](QPushButton* button) {
      return button->window() == &dialog_ && button->isDefault() && button->isVisible();
    });
    if (hasDefault) return false;
    dialog_.close();
    return true;
  }

 private:
  QDialog& dialog_;
};

}  // namespace

CNonFSDialog::CNonFSDialog(QtPlatform& platform, QWidget* parent)
    : QDialog(parent ? parent : platform.mainWindow()), platform_(platform) {
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  setSizeGripEnabled(false);
  installEventFilter(new EnterKeys(*this));
}

void CNonFSDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) discarded_ = true;
  QDialog::keyPressEvent(event);
}

int CNonFSDialog::DoModal() {
  discarded_ = false;
  OnInitDialog();
  addMnemonics(*this);
  fitToContent(*this);
  return platform_.runDialog(*this);
}
