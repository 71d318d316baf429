// The window flags for the two border styles the program's windows have. Each hint is set
// explicitly, with Qt::CustomizeWindowHint: without it Qt gives a window every button of its
// type again, and window managers show a maximise button the main window must not have.
#pragma once

#include <Qt>

namespace doodle {

// The main window: title, system menu, minimise and close; resizable, never maximised.
inline constexpr Qt::WindowFlags SizeableNoMaximiseBorder = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                                            Qt::WindowCloseButtonHint;

// Dialogs and message boxes: title, system menu and close, neither minimised nor maximised.
inline constexpr Qt::WindowFlags DialogBorder =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

}  // namespace doodle
