#include "app/dialogs/non_fs_dialog.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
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

// The width a window needs to show its whole title.
int titleWidth(const QDialog& dialog) {
  QFont titleFont = dialog.font();
  titleFont.setBold(true);
  return QFontMetrics(titleFont).horizontalAdvance(dialog.windowTitle()) + kTitleBarExtra;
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
  fitToContent(*this);
  return platform_.runDialog(*this);
}
