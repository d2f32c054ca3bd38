// The base of every dialog of the program: modal, sized to its content and
// at least as wide as its title (no full-screen mode, no resizing around the
// input panel; a dialog that holds a list or a text box may be made larger),
// with an Alt-letter shortcut on each of its buttons, check boxes and radio
// buttons, and run through the platform so tests can drive it like a person would.
#pragma once

#include <QDialog>

class QKeyEvent;

class QtPlatform;

class CNonFSDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CNonFSDialog(QtPlatform& platform, QWidget* parent = nullptr);

  // Prepares the controls (OnInitDialog) and runs the dialog modally;
  // returns QDialog::Accepted or QDialog::Rejected.
  int DoModal();

  QtPlatform& platform() const { return platform_; }

  // The user left with Escape: the dialog keeps none of its changes, also
  // where a close by the close box keeps them.
  bool discarded() const { return discarded_; }

 protected:
  // Fills the controls from the dialog's data; called by DoModal.
  virtual void OnInitDialog() {}
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QtPlatform& platform_;
  bool discarded_ = false;
};
