// The drawing surface shows its picture unscaled at the top-left and its background colour
// wherever the picture does not reach.
#include "ImageControl.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>

namespace {

using doodle::Bitmap;
using doodle::ImageControl;

// Paints an ImageControl into an image and checks every pixel, with a picture smaller than the
// control, with none, and with one larger. This colour becomes the control's window colour in
// shownBy; the test pictures never use it, so background and picture cannot be confused.
constexpr QRgb background = qRgb(10, 200, 30);

// Changes the Window role in a copy of the palette and sets it back, then grabs the widget, which
// paints it without showing it. RGB32 pixels read as fully opaque, so they compare directly with
// qRgb values.
QImage shownBy(ImageControl& control) {
    QPalette palette = control.palette();
    palette.setColor(QPalette::Window, QColor(background));
    control.setPalette(palette);
    return control.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(ImageControlTest, ShowsThePictureAndTheBackgroundBeyondIt) {
    ImageControl control;
    control.resize(40, 30);
    Bitmap picture(20, 10, doodle::rgb(250, 0, 0));
    // The odd pixel sits in the picture's last column and row, so a flip, a shift or scaling moves
    // it.
    picture.setPixel(19, 9, doodle::rgb(0, 0, 250));
    control.setPicture(picture);
    const QImage shown = shownBy(control);
    ASSERT_EQ(shown.size(), QSize(40, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            QRgb expected = background;
            if (x < 20 && y < 10) expected = x == 19 && y == 9 ? qRgb(0, 0, 250) : qRgb(250, 0, 0);
            ASSERT_EQ(shown.pixel(x, y), expected) << x << ", " << y;
        }
}

TEST(ImageControlTest, ShowsOnlyTheBackgroundWithoutAPicture) {
    ImageControl control;
    control.resize(12, 8);
    const QImage shown = shownBy(control);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(shown.pixel(x, y), background) << x << ", " << y;
}

TEST(ImageControlTest, APictureLargerThanTheControlFillsIt) {
    ImageControl control;
    control.resize(16, 12);
    control.setPicture(Bitmap(50, 40, doodle::rgb(1, 2, 3)));
    const QImage shown = shownBy(control);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(shown.pixel(x, y), qRgb(1, 2, 3)) << x << ", " << y;
}

}  // namespace
