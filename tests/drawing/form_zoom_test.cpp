// Zoom in the window: a drag at any level draws the picture pixels the same drag in picture
// coordinates draws at 100 %, for every tool; the View menu and Ctrl+wheel.
#include "form_fixture.h"

#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace formtest {
namespace {

using doodle::Zoom;

class ZoomTest : public FormFixture {
protected:
    // A screen point inside picture pixel p at zoom z (the middle of its pixels when enlarged).
    static QPoint onScreen(QPoint p, Zoom z) {
        const int inside = z.num > z.den ? z.num / 2 : 0;
        return {z.toScreen(p.x()) + inside, z.toScreen(p.y()) + inside};
    }
    void dragAt(Zoom z, const std::vector<QPoint>& picturePath, Qt::MouseButton button) {
        std::vector<QPoint> path;
        for (QPoint p : picturePath) path.push_back(onScreen(p, z));
        drag(path, button);
    }
    // The picture after choosing tool and dragging along picturePath at level z, from a fresh window.
    Bitmap drawnAt(Zoom z, QToolButton* TMainForm::*tool, const std::vector<QPoint>& path, Qt::MouseButton button) {
        showNewForm();
        form->setZoom(z, {0, 0});
        typePenWidth("3");
        clickListRow(form->RgGrpFillOptions, 4);  // DiagCross
        // Something to fill, pick and erase at every level alike.
        form->PictureCanvas().rectangle(40, 40, 120, 104);
        chooseTool((*form).*tool);
        dragAt(z, path, button);
        if (tool == &TMainForm::sbColorPicker) {  // the picked colour shows in what it draws
            chooseTool(form->sbLine);
            dragAt(z, {{8, 200}, {96, 200}}, Qt::LeftButton);
        }
        return picture();
    }
};

TEST_F(ZoomTest, DragsDrawTheSamePicturePixelsAtEveryLevel) {
    struct ToolCase {
        QToolButton* TMainForm::*tool;
        const char* name;
    };
    const ToolCase tools[] = {
        {&TMainForm::sbLine, "line"},         {&TMainForm::sbRectangle, "rectangle"},
        {&TMainForm::sbEllipse, "ellipse"},   {&TMainForm::sbRoundRect, "roundRect"},
        {&TMainForm::sbRectSelect, "select"}, {&TMainForm::sbFreeForm, "freeForm"},
        {&TMainForm::sbFloodFill, "fill"},    {&TMainForm::sbColorPicker, "picker"},
        {&TMainForm::sbEraser, "eraser"},
    };
    // Picture points a screen pixel reaches at every level, 1/8 included: multiples of 8.
    const std::vector<QPoint> path = {{48, 56}, {64, 80}, {160, 136}, {112, 96}};
    for (const ToolCase& t : tools)
        for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
            const Bitmap actual = drawnAt(Zoom{}, t.tool, path, button);
            ASSERT_NE(actual, whitePicture()) << t.name;
            for (const Zoom z : {Zoom{1, 8}, Zoom{3, 1}, Zoom{8, 1}, Zoom{32, 1}}) {
                SCOPED_TRACE(::testing::Message() << t.name << " at " << z.num << "/" << z.den);
                EXPECT_EQ(differingPixels(drawnAt(z, t.tool, path, button), actual), 0);
            }
        }
}

// The paste box covers picture point LastClickPt on at every level, and stamps there.
TEST_F(ZoomTest, PasteBoxLiesOnPicturePoints) {
    Bitmap pasted(6, 4, doodle::colours::red);
    QGuiApplication::clipboard()->setImage(pasted.toImage());
    QTRY_VERIFY(form->mmiPaste->isEnabled());
    form->setZoom({3, 1}, {0, 0});
    chooseTool(form->sbFreeForm);
    dragAt({3, 1}, {{20, 30}}, Qt::LeftButton);
    form->mmiPaste->trigger();
    ASSERT_TRUE(form->PastePending);
    EXPECT_EQ(form->pbPasteBox->geometry(), QRect(60, 90, 18, 12));
    form->setZoom({1, 2}, {0, 0});
    EXPECT_EQ(form->pbPasteBox->geometry(), QRect(10, 15, 3, 2));
    dragAt({1, 2}, {{400, 400}}, Qt::LeftButton);  // the next click stamps it
    EXPECT_FALSE(form->PastePending);
    EXPECT_EQ(picture().pixel(20, 30), doodle::colours::red);
    EXPECT_EQ(picture().pixel(25, 33), doodle::colours::red);
    EXPECT_EQ(picture().pixel(26, 33), doodle::colours::white);
}

TEST_F(ZoomTest, StatusBarShowsPicturePoints) {
    form->setZoom({8, 1}, {0, 0});
    move({8 * 12 + 7, 8 * 30});
    EXPECT_EQ(form->stbMain->panelText(1), "X:12,Y:30");
    form->setZoom({1, 4}, {0, 0});
    move({10, 3});
    EXPECT_EQ(form->stbMain->panelText(1), "X:40,Y:12");
}

TEST_F(ZoomTest, ViewMenuStepsFitsAndResets) {
    const QList<QAction*> menus = form->mmMain->actions();
    ASSERT_GE(menus.size(), 3);
    EXPECT_EQ(menus[2]->menu(), form->mmiView);
    EXPECT_EQ(form->mmiView->title(), "&View");
    EXPECT_EQ(form->mmiZoomIn->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}));
    const auto level = [&] { return form->imgDrawingPad->zoom(); };
    form->mmiZoomIn->trigger();
    EXPECT_EQ(level(), (Zoom{2, 1}));
    EXPECT_EQ(form->imgDrawingPad->size(), QSize(2048, 1536));
    EXPECT_EQ(form->sbxMain->widget()->size(), QSize(2048, 1536));
    for (int i = 0; i < 20; ++i) form->mmiZoomIn->trigger();
    EXPECT_EQ(level(), (Zoom{32, 1}));
    form->mmiActualSize->trigger();
    EXPECT_EQ(level(), Zoom{});
    for (int i = 0; i < 20; ++i) form->mmiZoomOut->trigger();
    EXPECT_EQ(level(), (Zoom{1, 8}));
    form->mmiFitInWindow->trigger();
    const QSize shown = form->imgDrawingPad->size(), room = form->sbxMain->viewport()->size();
    EXPECT_LE(shown.width(), room.width());
    EXPECT_LE(shown.height(), room.height());
    EXPECT_TRUE(steppedZoom(level(), 1).toScreen(QSize(1024, 768)).width() > room.width() ||
                steppedZoom(level(), 1).toScreen(QSize(1024, 768)).height() > room.height());
    form->mmiShowGrid->trigger();
    EXPECT_TRUE(form->imgDrawingPad->gridShown());
}

TEST_F(ZoomTest, CtrlWheelZoomsAboutThePointer) {
    form->setZoom({4, 1}, {0, 0});
    QScrollBar* across = form->sbxMain->horizontalScrollBar();
    QScrollBar* down = form->sbxMain->verticalScrollBar();
    across->setValue(1000);
    down->setValue(800);
    const QPointF at(1200.0 + 2, 1000.0 + 2);  // on the control: picture pixel (300, 250)
    const auto wheel = [&](int angle, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(at, form->imgDrawingPad->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(form->imgDrawingPad, &event);
    };
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(form->imgDrawingPad->zoom(), (Zoom{6, 1}));
    // The pointer, 202 pixels into the view, still stands over picture point (300.5, 250.5).
    EXPECT_EQ(across->value() + 202, 1803);
    EXPECT_EQ(down->value() + 202, 1503);
    wheel(-240, Qt::ControlModifier);
    EXPECT_EQ(form->imgDrawingPad->zoom(), (Zoom{3, 1}));
    wheel(120, Qt::NoModifier);  // without Ctrl the view scrolls
    EXPECT_EQ(form->imgDrawingPad->zoom(), (Zoom{3, 1}));
}

}  // namespace
}  // namespace formtest
