// A window's place at start: centred within the screen's available area, never above or left
// of it, also when the window is larger than the area or the area does not start at (0, 0).
#include "ScreenPlacement.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenPlacementTest, CentredWithinTheAvailableAreaAndNeverBeforeItsTopLeft) {
    struct Case {
        QSize window;
        QRect available;
        QPoint expected;
    };
    const Case cases[] = {
        {{745, 526}, {0, 0, 1280, 1024}, {267, 249}},
        {{745, 526}, {0, 30, 1280, 994}, {267, 264}},      // a panel along the top
        {{745, 526}, {1280, 0, 1920, 1080}, {1867, 277}},  // the second of two screens
        {{745, 526}, {-1280, 0, 1280, 1024}, {-1013, 249}},
        {{1490, 1052}, {0, 0, 640, 512}, {0, 0}},    // doubled on a small screen: top left
        {{1490, 300}, {0, 24, 640, 488}, {0, 118}},  // too wide only: centred in height
        {{300, 1052}, {0, 0, 640, 512}, {170, 0}},
        {{640, 512}, {0, 0, 640, 512}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(doodle::centredPosition(c.window, c.available), c.expected)
            << c.window.width() << "x" << c.window.height() << " on " << c.available.x() << "," << c.available.y();
}

}  // namespace
