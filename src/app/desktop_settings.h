// The window's own small settings, kept apart from the settings file so that
// file's format stays as it is: "Config/Desktop.ini" beside it, an INI file
// of QSettings. The main window keeps its size, position and maximised
// state there under "window/...".
#pragma once

#include <QSize>
#include <string>

class QMainWindow;

// <config folder>/Desktop.ini (CPath::GetConfigDir)
std::string desktopSettingsPath();

// Puts the window where it was when it was last closed. Without a kept
// size (first start, or an unreadable file) it opens at `preferred`, or
// maximised when the screen is smaller than that. A kept position that
// lies off every screen is dropped, and a kept size is cut to the screen.
void restoreWindowGeometry(QMainWindow& window, QSize preferred);
// Keeps the window's normal size and position and whether it is maximised.
void saveWindowGeometry(const QMainWindow& window);
