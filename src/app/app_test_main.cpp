// The window tests need one QApplication; they run on the offscreen platform
// unless told otherwise.
#include <QApplication>
#include <gtest/gtest.h>

namespace {

// The offscreen platform warns on every window it cannot size by hints;
// that says nothing about the program.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains("propagateSizeHints")) return;
  qt_message_output(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(quietMessages);
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
