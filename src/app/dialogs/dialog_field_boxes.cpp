#include "app/dialogs/dialog_field_boxes.h"

#include <QLineEdit>

#include "app/dialogs/dialog_fields.h"
#include "platform/qt/qt_platform.h"

namespace {

// The framework's validation boxes carry the program's name as their title.
constexpr char16_t kValidationTitle[] = u"Kestrava";

template <typename T>
std::optional<T> acceptOrRefuse(QtPlatform& platform, QLineEdit& box, const FieldRead<T>& read) {
  if (read.value) return read.value;
  platform.messageBox(read.message, kValidationTitle, MessageIcon::Exclamation, MessageButtons::Ok);
  box.setFocus();
  box.selectAll();
  return std::nullopt;
}

}  // namespace

std::optional<int> readIntegerBox(QtPlatform& platform, QLineEdit& box) {
  return acceptOrRefuse(platform, box, readIntegerField(toU16(box.text())));
}

std::optional<double> readNumberBox(QtPlatform& platform, QLineEdit& box) {
  return acceptOrRefuse(platform, box, readNumberField(toU16(box.text())));
}

std::optional<double> readNumberBox(QtPlatform& platform, QLineEdit& box, double low, double high) {
  return acceptOrRefuse(platform, box, readNumberField(toU16(box.text()), low, high));
}

std::optional<int> readDegreesBox(QtPlatform& platform, QLineEdit& box, int limit, const std::u16string& boxName) {
  return acceptOrRefuse(platform, box, readDegreesField(toU16(box.text()), limit, boxName));
}

std::optional<float> readMinutesBox(QtPlatform& platform, QLineEdit& box, int degrees, int limit,
                                    const std::u16string& boxName) {
  return acceptOrRefuse(platform, box, readMinutesField(toU16(box.text()), degrees, limit, boxName));
}
