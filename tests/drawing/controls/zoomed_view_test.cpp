// The zoomed view shows, at each screen pixel, the picture pixel that screen pixel falls on, and
// the grid on the first screen row and column of each picture pixel where asked for.
#include "ImageControl.h"
#include "ZoomedView.h"

#include <gtest/gtest.h>

#include <random>

namespace doodle {
namespace {

// The fixed seed gives the same picture on each run, so a failure can be repeated. Neighbouring
// random colours hardly ever match, which lets a mapping that is one pixel off show up.
Bitmap randomPicture(int width, int height) {
    std::mt19937 random(8);
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b.setPixel(x, y, Colour(random() & 0xFFFFFF));
    return b;
}

TEST(ZoomedView, EveryScreenPixelShowsThePicturePixelItFallsOn) {
    const Bitmap picture = randomPicture(37, 29);
    for (const Zoom z : zoomLevels)
        for (const bool grid : {false, true}) {
            // At 4/1 the extent is 148 by 116 and the smaller area starts at (49, 23), one column
            // and three rows into picture pixel (12, 5).
            const QRect extent(QPoint(0, 0), z.toScreen(QSize(37, 29)));
            // The whole picture, and a part that starts and ends inside picture pixels.
            for (const QRect area : {extent, extent.adjusted(extent.width() / 3, extent.height() / 5, -1, -2)}) {
                SCOPED_TRACE(::testing::Message() << z.num << "/" << z.den << (grid ? " grid" : "") << " area "
                                                  << area.x() << "," << area.y());
                const QImage part = zoomedPart(picture, area, z, grid);
                // Stops here on a wrong size, as the loops below would read outside the image.
                ASSERT_EQ(part.size(), area.size());
                // Counted and checked once, so a broken mapping gives one message per area instead
                // of thousands.
                int wrong = 0;
                for (int y = 0; y < area.height(); ++y)
                    for (int x = 0; x < area.width(); ++x) {
                        // Positions count from the corner of the whole zoomed picture, not of the
                        // part, so the grid lines stay put whatever area is asked for.
                        const int sx = area.left() + x, sy = area.top() + y;
                        // A grid is expected only at whole-number enlargements; at 4/1 it takes
                        // columns and rows 0, 4, 8 and so on.
                        const bool onGrid = grid && z.den == 1 && (sx % z.num == 0 || sy % z.num == 0);
                        const Colour expected = onGrid ? gridColour : picture.pixel(z.toPicture(sx), z.toPicture(sy));
                        wrong += Colour(part.pixel(x, y) & 0xFFFFFF) != expected;
                    }
                EXPECT_EQ(wrong, 0);
            }
        }
}

TEST(Zoom, LevelsStepFromAnEighthTo32AndStayAtTheEnds) {
    EXPECT_EQ(steppedZoom(Zoom{}, 1), (Zoom{2, 1}));
    EXPECT_EQ(steppedZoom(Zoom{}, -1), (Zoom{1, 2}));
    EXPECT_EQ(steppedZoom(Zoom{32, 1}, 1), (Zoom{32, 1}));
    EXPECT_EQ(steppedZoom(Zoom{1, 8}, -1), (Zoom{1, 8}));
    EXPECT_EQ(steppedZoom(Zoom{3, 1}, 2), (Zoom{4, 1}));  // one level per call
    // At 1/2 the picture takes 512 by 384 and fits. The last case would still be 12500 wide at
    // 1/8, and gets that smallest level all the same.
    EXPECT_EQ(fittingZoom(QSize(1024, 768), QSize(584, 472)), (Zoom{1, 2}));
    EXPECT_EQ(fittingZoom(QSize(100, 50), QSize(584, 472)), (Zoom{4, 1}));
    EXPECT_EQ(fittingZoom(QSize(100000, 50), QSize(584, 472)), (Zoom{1, 8}));
}

TEST(Zoom, ControlTakesTheZoomedSizeAndMapsPointsBothWays) {
    ImageControl control;
    control.setExtent(QSize(100, 80));
    control.setZoom({3, 1});
    EXPECT_EQ(control.size(), QSize(300, 240));
    const Zoom eighth{1, 8};
    // Mapping to the picture rounds down, not towards zero: at 3/1, -1.0 is a third of a pixel
    // before the picture and gives -1, where truncation would give pixel 0. Likewise 8.9 / 3 is
    // 2.97 and gives 2.
    EXPECT_EQ(eighth.toPicture(-0.5), -4);
    EXPECT_EQ(eighth.toPicture(3.0), 24);
    EXPECT_EQ((Zoom{3, 1}).toPicture(-1.0), -1);
    EXPECT_EQ((Zoom{3, 1}).toPicture(8.9), 2);
    EXPECT_EQ((Zoom{3, 1}).toScreen(QRect(2, 3, 4, 5)), QRect(6, 9, 12, 15));
}

}  // namespace
}  // namespace doodle
