#include "app/dialogs/non_fs_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "app/dialogs/dialog_widgets.h"
#include "platform/qt/qt_scripted_platform.h"

namespace {

// A dialog of a text box and buttons, with or without a list.
class SampleDialog : public CNonFSDialog {
 public:
  SampleDialog(QtPlatform& platform, const QString& title, bool withList, bool withDefault)
      : CNonFSDialog(platform), box(new QLineEdit(this)), other(dialogButton(this, "Other", "other")) {
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    if (withList) layout->addWidget(new QListWidget(this));
    layout->addWidget(other);
    connect(other, &QPushButton::clicked, this, [this] { ++otherPressed; });
    if (withDefault) {
      auto* ok = new QPushButton("OK", this);
      ok->setObjectName("ok");
      ok->setDefault(true);
      layout->addWidget(ok);
      connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
  }
  QLineEdit* box;
  QPushButton* other;
  int otherPressed = 0;
};

}  // namespace

TEST(NonFSDialog, IsSizedToItsContentAndNeverCutsItsTitle) {
  ScriptedQtPlatform platform;
  const QString title = "A Rather Long Dialog Title That Must Show Whole";
  SampleDialog plain(platform, title, false, true);
  SampleDialog withList(platform, "List", true, true);
  QSize plainSize;
  bool plainFixed = false;
  bool listResizable = false;
  platform.script([&](QDialog& d) {
    plainSize = d.size();
    plainFixed = d.minimumSize() == d.maximumSize();
    d.reject();
  });
  platform.script([&](QDialog& d) {
    listResizable = d.maximumSize().width() > d.width() && d.isSizeGripEnabled();
    d.reject();
  });
  plain.DoModal();
  withList.DoModal();
  QFont bold;
  bold.setBold(true);
  EXPECT_GT(plainSize.width(), QFontMetrics(bold).horizontalAdvance(title));
  EXPECT_TRUE(plainFixed);
  EXPECT_TRUE(listResizable);
}

TEST(NonFSDialog, AnswersTabEnterAndEscape) {
  struct Case {
    const char* name;
    bool withDefault;
    bool focusOther;
    Qt::Key key;
    int result;
    int otherPressed;
  } cases[] = {
      {"Enter presses the default button", true, false, Qt::Key_Return, QDialog::Accepted, 0},
      {"Enter presses the focused button", true, true, Qt::Key_Return, QDialog::Rejected, 1},
      {"Enter closes a dialog without a default button", false, false, Qt::Key_Enter, QDialog::Rejected, 0},
      {"Escape closes", true, false, Qt::Key_Escape, QDialog::Rejected, 0},
  };
  for (const Case& c : cases) {
    ScriptedQtPlatform platform;
    SampleDialog dialog(platform, "Keys", false, c.withDefault);
    bool stillOpen = true;
    QWidget* afterTab = nullptr;
    platform.script([&](QDialog& d) {
      dialog.box->setFocus();
      QTest::keyClick(dialog.box, Qt::Key_Tab);
      afterTab = d.focusWidget();
      if (!c.focusOther) dialog.box->setFocus();
      QTest::keyClick(d.focusWidget(), c.key);
      stillOpen = d.isVisible();
    });
    const int result = dialog.DoModal();
    EXPECT_EQ(afterTab, dialog.other) << c.name;
    EXPECT_EQ(dialog.otherPressed, c.otherPressed) << c.name;
    if (c.otherPressed == 0) {
      EXPECT_FALSE(stillOpen) << c.name;
      EXPECT_EQ(result, c.result) << c.name;
    } else {
      EXPECT_TRUE(stillOpen) << c.name;
    }
  }
}

TEST(NonFSDialog, TextBoxesTakeTheStandardEditingKeys) {
  ScriptedQtPlatform platform;
  SampleDialog dialog(platform, "Keys", false, true);
  QString edited;
  platform.script([&](QDialog& d) {
    QLineEdit& box = *dialog.box;
    box.setFocus();
    QTest::keyClicks(&box, "cache");
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_End);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    edited = box.text();
    d.reject();
  });
  dialog.DoModal();
  EXPECT_EQ(edited, "cachecache");
}

TEST(NonFSDialog, EveryButtonGetsItsOwnAltLetter) {
  ScriptedQtPlatform platform;
  SampleDialog dialog(platform, "Letters", false, true);
  auto* label = new QLabel("&Name", &dialog);
  label->setBuddy(dialog.box);
  auto* open = new QPushButton("Open", &dialog);
  auto* send = new QPushButton("&Send", &dialog);
  auto* onlyNew = new QCheckBox("Only new", &dialog);
  auto* tools = new QPushButton("Tools && Things", &dialog);
  for (QWidget* widget : std::initializer_list<QWidget*>{label, open, send, onlyNew, tools})
    dialog.layout()->addWidget(widget);
  QStringList texts;
  QKeySequence openKey;
  QKeySequence onlyNewKey;
  platform.script([&](QDialog& d) {
    texts << d.findChild<QPushButton*>("ok")->text();
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{dialog.other, open, send, onlyNew, tools})
      texts << button->text();
    // The letter is the button's Alt shortcut.
    openKey = open->shortcut();
    onlyNewKey = onlyNew->shortcut();
    d.reject();
  });
  dialog.DoModal();
  // The first free letter of the text or a word, else any free letter; a
  // set one is kept and "&&" is a plain ampersand. The default button picks
  // first; "O&ther" has taken the t of both words of "Tools && Things".
  EXPECT_EQ(texts, QStringList({"&OK", "O&ther", "O&pen", "&Send", "On&ly new", "Tools && T&hings"}));
  EXPECT_EQ(openKey, QKeySequence(Qt::ALT | Qt::Key_P));
  EXPECT_EQ(onlyNewKey, QKeySequence(Qt::ALT | Qt::Key_L));
}

TEST(NonFSDialog, MakesRoomForTheProgramNameTheTitleBarAppends) {
  const QString before = QGuiApplication::applicationDisplayName();
  QGuiApplication::setApplicationDisplayName("Kestrava");
  ScriptedQtPlatform platform;
  SampleDialog dialog(platform, "Search", false, true);
  int width = 0;
  platform.script([&](QDialog& d) {
    width = d.width();
    d.reject();
  });
  dialog.DoModal();
  QGuiApplication::setApplicationDisplayName(before);
  QFont bold;
  bold.setBold(true);
  EXPECT_GT(width, QFontMetrics(bold).horizontalAdvance(QString::fromUtf8("Search \u2014 Kestrava")) + 100);
}
