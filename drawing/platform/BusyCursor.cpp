/*
 * Each object pushes a wait cursor on Qt's override stack and its destructor pops it, so nested
 * objects balance.
 */
#include "BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace doodle {

namespace {
int shown = 0;
}

BusyCursor::BusyCursor() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ++shown;
}

BusyCursor::~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }

int BusyCursor::timesShown() { return shown; }

}  // namespace doodle
