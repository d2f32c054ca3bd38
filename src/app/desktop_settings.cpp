/*
 * Reads and writes the desktop window's layout through short-lived QSettings objects over one INI
 * file. Each restore function has a save counterpart using the same keys, and the path comes from
 * desktopSettingsFile(), which sees to the file's mode before QSettings opens it. Values read back
 * are treated as doubtful: numbers are parsed with a success flag or a default and checked against
 * a range, so a missing or damaged entry leaves a usable layout. The objects share no state in
 * memory; what passes between them goes through the file.
 */
#include "app/desktop_settings.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSettings>

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "cachelist/cache_list_session.h"
#include "persist/path.h"

namespace {

// These keys are the file's format: renaming one makes the values users already have unreachable,
// and the defaults apply again.
constexpr char kX[] = "window/x";
constexpr char kY[] = "window/y";
constexpr char kWidth[] = "window/width";
constexpr char kHeight[] = "window/height";
constexpr char kMaximized[] = "window/maximized";
constexpr char kColumnOrder[] = "columns/order";
constexpr char kColumnsFitted[] = "columns/fitted";
constexpr char kDetailsShown[] = "details/shown";
constexpr char kDetailsArea[] = "details/area";
constexpr char kDetailsSize[] = "details/size";

// Keyed by column id rather than by position, so column 12 keeps "columns/12/shown" wherever it is
// moved in the list.
QString shownKey(int32_t columnId) { return QString("columns/%1/shown").arg(columnId); }
QString widthKey(int32_t columnId) { return QString("columns/%1/width").arg(columnId); }

// Area without panels and task bars. With no screen at all a 1024 by 768 rectangle stands in, so
// callers need no null check.
QRect availableArea(const QWidget& window) {
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// One shared pixel is enough to count, so a window hanging partly over an edge keeps its place.
bool onSomeScreen(const QRect& frame) {
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->availableGeometry().intersects(frame)) return true;
  return false;
}

}  // namespace

std::string desktopSettingsPath() { return CPath().GetConfigDir() + "/Desktop.ini"; }

// The path is returned even when the file could not be made; QSettings then works with whatever it
// finds there.
QString desktopSettingsFile() {
  const std::string path = desktopSettingsPath();
  // O_EXCL: an existing file, or a link, is left as it is.
  const auto create = [&path] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600); };
  int descriptor = create();
  // With O_CREAT, ENOENT points at a missing folder. Other failures, such as EEXIST for a file
  // already there, need no second try.
  if (descriptor < 0 && errno == ENOENT) {
    // The config folder of a first start (Qt's save would make it too).
    std::error_code ignored;
    // The error code overload does not throw for a file system error; the second open shows
    // whether the folder can be used.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    descriptor = create();
  }
  // Only the file's existence and mode were wanted, so the descriptor is closed before QSettings
  // opens the path itself.
  if (descriptor >= 0) ::close(descriptor);
  return QString::fromStdString(path);
}

void restoreWindowGeometry(QMainWindow& window, QSize preferred) {
  QSettings settings(desktopSettingsFile(), QSettings::IniFormat);
  const QRect area = availableArea(window);
  const int width = settings.value(kWidth, 0).toInt();
  const int height = settings.value(kHeight, 0).toInt();
  // Missing or unreadable sizes come back as 0 and end here, so a kept position or maximised flag
  // is not looked at without a size. With 1000x700 preferred on an 800x480 area, the window is
  // sized 800x480 and maximised.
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
  // The size is set first because the screen test below needs it, and because it is the size a
  // maximised window goes back to.
  window.resize(QSize(width, height).boundedTo(area.size()));
  bool xRead = false;
  bool yRead = false;
  const int x = settings.value(kX).toInt(&xRead);
  const int y = settings.value(kY).toInt(&yRead);
  // Both flags must be set: a missing key would otherwise read as 0 and pull the window into the
  // corner.
  if (xRead && yRead && onSomeScreen(QRect(QPoint(x, y), window.size()))) window.move(x, y);
  if (settings.value(kMaximized, false).toBool())
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void saveWindowGeometry(const QMainWindow& window) {
  QSettings settings(desktopSettingsFile(), QSettings::IniFormat);
  const bool maximized = window.isMaximized();
  // A maximised window keeps the size and place it returns to.
  const QRect normal = maximized || window.isFullScreen() ? window.normalGeometry() : window.geometry();
  // Without a valid normal geometry the previous size and place stay in the file, and only the
  // maximised flag is updated.
  if (normal.isValid()) {
    // For an ordinary window pos() is the corner of the frame, the same point move() takes on
    // restore; geometry() would leave the frame out.
    const QPoint place = maximized ? normal.topLeft() : window.pos();
    settings.setValue(kX, place.x());
    settings.setValue(kY, place.y());
    settings.setValue(kWidth, normal.width());
    settings.setValue(kHeight, normal.height());
  }
  settings.setValue(kMaximized, maximized);
  settings.sync();
}

void restoreListColumns(CacheListSession& list) {
  QSettings settings(desktopSettingsFile(), QSettings::IniFormat);
  std::vector<int32_t> order;
  // Bad entries are dropped one by one: "3 x 5" yields the order 3, 5. A missing key yields an
  // empty order, which still replaces the session's.
  for (const QString& item : settings.value(kColumnOrder).toString().split(' ', Qt::SkipEmptyParts)) {
    bool read = false;
    const int id = item.trimmed().toInt(&read);
    if (read && id >= 0 && id < kAllColumnsCount) order.push_back(id);
  }
  list.columnOrder = std::move(order);
  for (ListColumn& column : list.columns) {
    if (!isDesktopColumn(column.columnId)) continue;
    // The column's present state is the default, so a column without an entry keeps what the
    // session gave it.
    column.visible = settings.value(shownKey(column.columnId), column.visible).toBool();
    bool read = false;
    const int width = settings.value(widthKey(column.columnId)).toInt(&read);
    if (read && width >= 10 && width <= 4000) column.width = width;
  }
}

void saveListColumns(const CacheListSession& list) {
  QSettings settings(desktopSettingsFile(), QSettings::IniFormat);
  QStringList order;
  // orderedColumns() yields indexes into columns, which are turned into ids for the file. Index 0
  // is left out of the kept order.
  for (size_t index : list.orderedColumns())
    if (index != 0) order << QString::number(list.columns[index].columnId);
  settings.setValue(kColumnOrder, order.join(' '));
  for (const ListColumn& column : list.columns) {
    if (!isDesktopColumn(column.columnId)) continue;
    settings.setValue(shownKey(column.columnId), column.visible);
    settings.setValue(widthKey(column.columnId), column.width);
  }
  settings.sync();
}

bool listColumnsFitted() {
  return QSettings(desktopSettingsFile(), QSettings::IniFormat).value(kColumnsFitted, false).toBool();
}

void markListColumnsFitted() {
  QSettings settings(desktopSettingsFile(), QSettings::IniFormat);
  // No sync() is needed, as the QSettings destructor writes the pending value.
  settings.setValue(kColumnsFitted, true);
}

void restoreDetailsDock(QMainWindow& window, QDockWidget& dock) {
  QSettings settings(desktopSettingsFile(), QSettings::IniFormat);
  // A missing key reads as 0 and any area but the bottom falls back to the right, so the dock
  // lands in one of two places.
  const Qt::DockWidgetArea area = settings.value(kDetailsArea).toInt() == Qt::BottomDockWidgetArea
                                      ? Qt::BottomDockWidgetArea
                                      : Qt::RightDockWidgetArea;
  window.addDockWidget(area, &dock);
  const bool shown = settings.value(kDetailsShown, false).toBool();
  dock.setVisible(shown);
  bool read = false;
  const int size = settings.value(kDetailsSize).toInt(&read);
  // The size is applied to a shown dock only, along the axis its area lets the user drag: height
  // at the bottom, width at the right.
  if (shown && read && size >= 80 && size <= 4000) {
    const Qt::Orientation orientation = area == Qt::BottomDockWidgetArea ? Qt::Vertical : Qt::Horizontal;
    window.resizeDocks({&dock}, {size}, orientation);
  }
}

void saveDetailsDock(const QMainWindow& window, const QDockWidget& dock) {
  QSettings settings(desktopSettingsFile(), QSettings::IniFormat);
  // Qt's getter takes a non-const pointer; the cast does not lead to a change of the dock.
  const Qt::DockWidgetArea area = window.dockWidgetArea(const_cast<QDockWidget*>(&dock));
  // isHidden() tells whether the dock itself was hidden; isVisible() would also be false when just
  // its window is closed.
  settings.setValue(kDetailsShown, !dock.isHidden());
  settings.setValue(kDetailsArea, static_cast<int>(area));
  // A hidden dock leaves the size from its last showing in the file.
  if (!dock.isHidden())
    settings.setValue(kDetailsSize, area == Qt::BottomDockWidgetArea ? dock.height() : dock.width());
  settings.sync();
}
