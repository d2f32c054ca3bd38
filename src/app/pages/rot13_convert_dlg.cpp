#include "app/pages/rot13_convert_dlg.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "persist/text_util.h"
#include "platform/qt/qt_platform.h"

namespace {

QString forTheBox(const std::u16string& crLfText) {
  QString shown = toQString(crLfText);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

}  // namespace

CRot13ConvertDlg::CRot13ConvertDlg(QtPlatform& platform, QWidget* parent)
    : CNonFSDialog(platform, parent), textBox_(new QPlainTextEdit(this)), convert_(new QPushButton("&Convert", this)) {
  setWindowTitle("ROT13 Converter");
  textBox_->setObjectName("rot13Text");
  textBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  textBox_->setMinimumSize(220, 200);
  // Tab moves on to Convert, as in every other box, instead of typing a tab
  // into a hint that has none.
  textBox_->setTabChangesFocus(true);
  convert_->setObjectName("convert");
  convert_->setAutoDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(textBox_);
  layout->addWidget(convert_, 0, Qt::AlignRight);
  connect(convert_, &QPushButton::clicked, this, &CRot13ConvertDlg::OnConvert);
  connect(textBox_, &QPlainTextEdit::textChanged, this, &CRot13ConvertDlg::limitTyping);
}

void CRot13ConvertDlg::OnInitDialog() {
  // A hint longer than the box's limit is still shown whole; only typing is
  // held to the limit.
  QString shown = forTheBox(brToCrLf(text));
  limit_ = std::max<int>(kMaxCharacters, static_cast<int>(shown.size()));
  textBox_->setPlainText(shown);
  platform().raiseInputPanel();
}

void CRot13ConvertDlg::done(int result) {
  platform().lowerInputPanel();
  CNonFSDialog::done(result);
}

std::u16string CRot13ConvertDlg::shownText() const { return lfToCrLf(toU16(textBox_->toPlainText())); }

void CRot13ConvertDlg::OnConvert() {
  QString shown = textBox_->toPlainText();
  if (shown.isEmpty()) return;
  textBox_->setPlainText(toQString(rot13(toU16(shown))));
}

void CRot13ConvertDlg::limitTyping() {
  QString shown = textBox_->toPlainText();
  if (shown.size() <= limit_) return;
  QSignalBlocker blocker(textBox_);
  textBox_->setPlainText(shown.left(limit_));
  textBox_->moveCursor(QTextCursor::End);
}
