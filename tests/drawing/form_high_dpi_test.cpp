// The windows' places on a screen that Qt doubles (QT_SCALE_FACTOR=2, set for this program
// alone): the main window is then larger than the screen and starts at the available area's
// top left, with its menu and tool panel on the screen; the About box fits and is centred.
#include "form_fixture.h"

#include "Unit1.h"

#include <QScreen>

namespace formtest {
namespace {

using HighDpiTest = FormFixture;

TEST_F(HighDpiTest, WindowsStartWithinTheAvailableAreaAndCentredWhereTheyFit) {
    const QRect available = form->screen()->availableGeometry();
    ASSERT_EQ(form->screen()->devicePixelRatio(), 2.0);
    ASSERT_GT(form->width(), available.width()) << "the doubled window must not fit for this test";
    EXPECT_EQ(form->pos(), available.topLeft());

    TAboutBox about(form.get());
    ASSERT_LE(about.width(), available.width());
    ASSERT_LE(about.height(), available.height());
    EXPECT_EQ(about.pos(), available.topLeft() + QPoint((available.width() - about.width()) / 2,
                                                        (available.height() - about.height()) / 2));
}

}  // namespace
}  // namespace formtest
