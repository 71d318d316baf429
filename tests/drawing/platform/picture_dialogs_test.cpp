// The Image menu's real dialogs, driven by keys: each shows what its fields hold and gives back
// what was chosen only when confirmed.
#include "PictureDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <vector>

namespace {

using doodle::FlipRotateDialog;

// Runs keys on the dialog once it is active with a focused control (modal, in its own event loop).
void whenShown(const std::function<void(QWidget*)>& keys) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, keys] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isActiveWindow() || !dialog->focusWidget()) return;
        poll->stop();
        poll->deleteLater();
        keys(dialog);
    });
    poll->start();
}

// Presses keys, one after the other, on whatever control of the dialog has the focus.
void pressWhenShown(std::initializer_list<Qt::Key> keys) {
    const std::vector<Qt::Key> pressed(keys);
    whenShown([pressed](QWidget* dialog) {
        for (Qt::Key key : pressed) QTest::keyClick(dialog->focusWidget(), key);
    });
}

TEST(PictureDialogs, FlipRotateChoosesByArrowKeysFromTheLastChoice) {
    FlipRotateDialog d;
    pressWhenShown({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
    ASSERT_TRUE(d.Execute(nullptr));
    EXPECT_EQ(d.Chosen, FlipRotateDialog::Choice::Rotate90);
    pressWhenShown({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
    ASSERT_TRUE(d.Execute(nullptr));
    EXPECT_EQ(d.Chosen, FlipRotateDialog::Choice::Rotate270);
    pressWhenShown({Qt::Key_Up, Qt::Key_Escape});
    EXPECT_FALSE(d.Execute(nullptr));
    EXPECT_EQ(d.Chosen, FlipRotateDialog::Choice::Rotate270);
}

TEST(PictureDialogs, AttributesShowsTheSizeAndReturnsWhatWasTyped) {
    doodle::AttributesDialog d;
    d.WidthText = "640";
    d.HeightText = "480";
    whenShown([](QWidget* dialog) {
        auto* width = dialog->findChild<QLineEdit*>("edtWidth");
        ASSERT_NE(width, nullptr);
        EXPECT_EQ(width->text(), "640");
        width->selectAll();
        QTest::keyClicks(width, "12x");
        QTest::keyClick(width, Qt::Key_Return);
    });
    ASSERT_TRUE(d.Execute(nullptr));
    EXPECT_EQ(d.WidthText, "12x");  // checked by the window, which says what is wrong
    EXPECT_EQ(d.HeightText, "480");
}

TEST(PictureDialogs, StretchSkewKeepsItsValuesWithinTheirRanges) {
    doodle::StretchSkewDialog d;
    whenShown([](QWidget* dialog) {
        auto* skew = dialog->findChild<QSpinBox*>("spnHorizontalSkew");
        ASSERT_NE(skew, nullptr);
        skew->setValue(120);  // the box holds it at 89
        dialog->findChild<QSpinBox*>("spnVerticalStretch")->setValue(50);
        QTest::keyClick(skew, Qt::Key_Return);
    });
    ASSERT_TRUE(d.Execute(nullptr));
    EXPECT_EQ(d.HorizontalSkew, 89);
    EXPECT_EQ(d.VerticalStretch, 50);
    EXPECT_EQ(d.HorizontalStretch, 100);
    EXPECT_TRUE(d.Smooth);
}

}  // namespace
