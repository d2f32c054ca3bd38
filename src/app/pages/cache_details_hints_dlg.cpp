#include "app/pages/cache_details_hints_dlg.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/dialogs/dialog_widgets.h"
#include "persist/text_util.h"
#include "platform/qt/qt_platform.h"

namespace {

// A hint is read at arm's length, sometimes in the field: a larger type.
constexpr double kHintTypeScale = 1.25;
// The box's width in average characters, and its height in lines.
constexpr int kMinimumColumns = 32;
constexpr int kMaximumColumns = 60;
constexpr int kMinimumLines = 4;
constexpr int kMaximumLines = 16;

}  // namespace

CCacheDetailsHintsDlg::CCacheDetailsHintsDlg(QtPlatform& platform, const CCacheDetailsHints& hints, QWidget* parent)
    : CNonFSDialog(platform, parent),
      hints_(hints),
      textBox_(new QPlainTextEdit(this)),
      decode_(dialogButton(this, "Decode", "decode")) {
  setWindowTitle(toQString(CCacheDetailsHints::kTitle));
  textBox_->setObjectName("hintsText");
  textBox_->setReadOnly(true);
  textBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  textBox_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QFont type = textBox_->font();
  type.setPointSizeF(type.pointSizeF() * kHintTypeScale);
  textBox_->setFont(type);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(textBox_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(decode_);
  layout->addLayout(buttons);
  connect(decode_, &QPushButton::clicked, this, &CCacheDetailsHintsDlg::OnDecode);
}

void CCacheDetailsHintsDlg::OnInitDialog() {
  hints_.text = hints_.displayText();
  // The box keeps its lines apart by itself; a CR left in would show as a
  // stray mark at each line's end.
  QString shown = toQString(hints_.text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  textBox_->setPlainText(shown);

  // As wide as the longest line within bounds, as tall as the wrapped text
  // within bounds; the page may be made larger.
  const QFontMetrics metrics(textBox_->font());
  const int average = metrics.averageCharWidth();
  int longest = 0;
  for (const QString& line : shown.split('\n')) longest = std::max(longest, metrics.horizontalAdvance(line));
  const int textWidth = std::clamp(longest + average, kMinimumColumns * average, kMaximumColumns * average);
  int lines = 0;
  for (const QString& line : shown.split('\n'))
    lines += std::max(1, (metrics.horizontalAdvance(line) + textWidth - 1) / std::max(1, textWidth));
  lines = std::clamp(lines, kMinimumLines, kMaximumLines);
  const int frame = 2 * textBox_->frameWidth() + 2 * static_cast<int>(textBox_->document()->documentMargin());
  textBox_->setMinimumSize(textWidth + frame + textBox_->verticalScrollBar()->sizeHint().width(),
                           lines * metrics.lineSpacing() + frame);
}

void CCacheDetailsHintsDlg::OnDecode() {
  textBox_->setPlainText(toQString(rot13(toU16(textBox_->toPlainText()))));
}
