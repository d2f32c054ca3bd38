// How the program's message boxes look: the icon drawn for the screen's
// pixel ratio (the style's own is a 32-pixel image, blurred at 2x), taken
// from the desktop's icon theme when it has one, and an Alt-letter
// shortcut on every button.
#pragma once

#include <QPixmap>

#include "platform/platform.h"

class QMessageBox;

// The 32-point icon at `ratio` device pixels per point; null for None.
QPixmap messageIconPixmap(MessageIcon icon, qreal ratio);
// Sets the icon for the box's screen and the buttons' shortcuts.
void prepareMessageBox(QMessageBox& box, MessageIcon icon);
