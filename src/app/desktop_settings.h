// The window's own small settings, kept apart from the settings file so that
// file's format stays as it is: "Config/Desktop.ini" beside it, an INI file
// of QSettings. The main window keeps its size, position and maximised
// state there under "window/...", and the list's columns beyond what the
// settings file holds under "columns/...".
#pragma once

#include <QSize>
#include <QString>
#include <string>

class CacheListSession;
class QDockWidget;
class QMainWindow;

// <config folder>/Desktop.ini (CPath::GetConfigDir)
std::string desktopSettingsPath();
// The same path for a QSettings over it. A missing file is made first, empty
// and readable by the user only (it names the user's files and folders):
// Qt's save keeps the mode of a file it replaces but makes a new one after
// the umask. A mode the user gave the file stays; a link there is followed
// as Qt follows it.
QString desktopSettingsFile();

// Puts the window where it was when it was last closed. Without a kept
// size (first start, or an unreadable file) it opens at `preferred`, or
// maximised when the screen is smaller than that. A kept position that
// lies off every screen is dropped, and a kept size is cut to the screen.
void restoreWindowGeometry(QMainWindow& window, QSize preferred);
// Keeps the window's normal size and position and whether it is maximised.
void saveWindowGeometry(const QMainWindow& window);

// The list's columns as the window keeps them: the order they are shown in,
// and whether each of the desktop's own columns (ids 12..19) is shown and
// how wide it is. The settings file's twelve columns keep their widths and
// visibility there. Unreadable values are ignored.
void restoreListColumns(CacheListSession& list);
void saveListColumns(const CacheListSession& list);
// Whether the columns were once widened to fit their captions and values
// (the first start of the desktop window); marked once done.
bool listColumnsFitted();
void markListColumnsFitted();

// The details pane's dock: shown or not, beside the list (right) or below
// it, and its width or height. Without a kept state it sits hidden on the
// right.
void restoreDetailsDock(QMainWindow& window, QDockWidget& dock);
void saveDetailsDock(const QMainWindow& window, const QDockWidget& dock);
