// Where a window goes on the screen at start: centred within the screen's available area
// (without panels and docks), and never above or left of it, so its title bar and menu stay
// reachable when the window is larger than the screen (a high scale factor on a small screen).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace doodle {

// The top-left position of a window of the given size on the available area.
QPoint centredPosition(QSize window, const QRect& available);

// Moves the window there, on the screen it is on (the primary one before it is shown).
void centreOnScreen(QWidget& window);

}  // namespace doodle
