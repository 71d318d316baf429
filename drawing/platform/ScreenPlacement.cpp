#include "ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace doodle {

QPoint centredPosition(QSize window, const QRect& available) {
    const int left = std::max(0, (available.width() - window.width()) / 2);
    const int top = std::max(0, (available.height() - window.height()) / 2);
    return available.topLeft() + QPoint(left, top);
}

void centreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen) window.move(centredPosition(window.size(), screen->availableGeometry()));
}

}  // namespace doodle
