// The bevel panel's two rings, as painted: raised is light above and left and dark below and
// right, lowered the other way round; the outer ring lies along the edge, the inner inside it.
#include "BevelPanel.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

namespace {

using Bevel = doodle::BevelPanel::Bevel;

// Each ring is taken to be one pixel wide: on a 40 by 30 panel the outer one covers columns 0 and
// 39 and rows 0 and 29, the inner one columns 1 and 38 and rows 1 and 28. A change of size or ring
// width has to move the sampled points too.
TEST(BevelPanelTest, EachRingShowsItsOwnBevel) {
    struct Case {
        Bevel outer, inner;
        QPalette::ColorRole outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
    };
    // Where the inner bevel is None, its ring must show the plain Window colour.
    const Case cases[] = {
        {Bevel::Lowered, Bevel::Raised, QPalette::Dark, QPalette::Light, QPalette::Light, QPalette::Dark},
        {Bevel::Raised, Bevel::Lowered, QPalette::Light, QPalette::Dark, QPalette::Dark, QPalette::Light},
        {Bevel::Raised, Bevel::Raised, QPalette::Light, QPalette::Dark, QPalette::Light, QPalette::Dark},
        {Bevel::Lowered, Bevel::None, QPalette::Dark, QPalette::Light, QPalette::Window, QPalette::Window},
    };
    for (const Case& c : cases) {
        doodle::BevelPanel panel(c.outer, c.inner);
        // The pixels no ring covers are compared with the palette's Window colour, so the panel
        // has to paint its background.
        panel.setAutoFillBackground(true);
        panel.resize(40, 30);
        const QImage shown = panel.grab().toImage();
        const QPalette& p = panel.palette();
        const int index = int(&c - cases);
        // The top right and bottom left corners, where a ring's two colours meet, are not sampled.
        EXPECT_EQ(shown.pixel(0, 0), p.color(c.outerTopLeft).rgb()) << index;
        EXPECT_EQ(shown.pixel(20, 0), p.color(c.outerTopLeft).rgb()) << index;
        EXPECT_EQ(shown.pixel(39, 29), p.color(c.outerBottomRight).rgb()) << index;
        EXPECT_EQ(shown.pixel(39, 15), p.color(c.outerBottomRight).rgb()) << index;
        EXPECT_EQ(shown.pixel(1, 1), p.color(c.innerTopLeft).rgb()) << index;
        EXPECT_EQ(shown.pixel(1, 15), p.color(c.innerTopLeft).rgb()) << index;
        EXPECT_EQ(shown.pixel(38, 28), p.color(c.innerBottomRight).rgb()) << index;
        EXPECT_EQ(shown.pixel(20, 28), p.color(c.innerBottomRight).rgb()) << index;
        EXPECT_EQ(shown.pixel(20, 15), p.color(QPalette::Window).rgb()) << index;
    }
}

}  // namespace
