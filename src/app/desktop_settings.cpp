#include "app/desktop_settings.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>

#include "persist/path.h"

namespace {

constexpr char kX[] = "window/x";
constexpr char kY[] = "window/y";
constexpr char kWidth[] = "window/width";
constexpr char kHeight[] = "window/height";
constexpr char kMaximized[] = "window/maximized";

QString desktopSettingsFile() { return QString::fromStdString(desktopSettingsPath()); }

QRect availableArea(const QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

bool onSomeScreen(const QRect& frame) {
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->availableGeometry().intersects(frame)) return true;
  return false;
}

}  // namespace

std::string desktopSettingsPath() { return CPath().GetConfigDir() + "/Desktop.ini"; }

void restoreWindowGeometry(QMainWindow& window, QSize preferred) {
  QSettings settings(desktopSettingsFile(), QSettings::IniFormat);
  const QRect area = availableArea(window);
  const int width = settings.value(kWidth, 0).toInt();
  const int height = settings.value(kHeight, 0).toInt();
  if (width <= 0 || height <= 0) {
    // A handheld's screen cannot hold the whole list: use all of it.
    if (preferred.width() > area.width() || preferred.height() > area.height()) {
      window.resize(preferred.boundedTo(area.size()));
      window.setWindowState(window.windowState() | Qt::WindowMaximized);
    } else {
      window.resize(preferred);
    }
    return;
  }
  window.resize(QSize(width, height).boundedTo(area.size()));
  bool xRead = false;
  bool yRead = false;
  const int x = settings.value(kX).toInt(&xRead);
  const int y = settings.value(kY).toInt(&yRead);
  if (xRead && yRead && onSomeScreen(QRect(QPoint(x, y), window.size()))) window.move(x, y);
  if (settings.value(kMaximized, false).toBool())
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void saveWindowGeometry(const QMainWindow& window) {
  QSettings settings(desktopSettingsFile(), QSettings::IniFormat);
  const bool maximized = window.isMaximized();
  // A maximised window keeps the size and place it returns to.
  const QRect normal = maximized || window.isFullScreen() ? window.normalGeometry() : window.geometry();
  if (normal.isValid()) {
    const QPoint place = maximized ? normal.topLeft() : window.pos();
    settings.setValue(kX, place.x());
    settings.setValue(kY, place.y());
    settings.setValue(kWidth, normal.width());
    settings.setValue(kHeight, normal.height());
  }
  settings.setValue(kMaximized, maximized);
  settings.sync();
}
