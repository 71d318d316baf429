// Undo and redo through the main window, the File menu's shortcuts, and opening a dropped file.
#include "form_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

namespace formtest {
namespace {

using Answer = doodle::ConfirmBox::Answer;
namespace colours = doodle::colours;

// The fixture records a prompt as its caption, a colon and a space, then its text, so this stands
// for a box captioned "Confirm". Tests compare the whole list of prompts with it, which also shows
// that nothing else was asked.
const char* const Prompt = "Confirm: File has changed, save?";

// Undo and redo are triggered through their menu actions. A disabled QAction ignores trigger(), so
// undo() with nothing to undo does nothing and reports nothing; tests that depend on a step check
// canUndo() or the picture as well.
class HistoryTest : public FormFixture {
protected:
    void undo() { form->mmiUndo->trigger(); }
    void redo() { form->mmiRedo->trigger(); }
    // Read from the menu item and not from History(), so the tests also notice a history that
    // changed without its item being enabled or disabled.
    bool canUndo() const { return form->mmiUndo->isEnabled(); }
    bool canRedo() const { return form->mmiRedo->isEnabled(); }

    // Shapes of every kind over each other, so a pixel restored from the wrong place shows.
    void drawBackground() {
        // Both drags become steps, so a test that calls this starts with a filled history and has
        // to count relative to undoCount(). The rectangle tool, pen width 15 and fill row 0 also
        // stay chosen afterwards.
        clickListRow(form->RgGrpFillOptions, 4);
        chooseTool(form->sbEllipse);
        typePenWidth("15");
        drag({{0, 0}, {700, 500}});
        chooseTool(form->sbRectangle);
        form->cgDrawingColors->setBackgroundIndex(11);
        clickListRow(form->RgGrpFillOptions, 0);
        // Overlaps the ellipse from (300, 200) to (700, 500), so the background has areas with one
        // shape, both shapes and none.
        drag({{300, 200}, {1000, 760}});
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    // Made anew for each test, and removed with its contents when the test object goes.
    QTemporaryDir dir;
};

TEST_F(HistoryTest, UndoAndRedoHeadTheEditMenuAndAreEnabledOnlyWithSomethingToDo) {
    const QList<QAction*> items = form->Editt->actions();
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items[0], form->mmiUndo);
    EXPECT_EQ(items[1], form->mmiRedo);
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3], form->mmiEdit);
    EXPECT_EQ(form->mmiUndo->text(), "&Undo");
    EXPECT_EQ(form->mmiRedo->text(), "&Redo");
    // The whole list is compared, so an additional shortcut on the item would fail as much as a
    // missing one.
    EXPECT_EQ(form->mmiUndo->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z)});
    EXPECT_EQ(form->mmiRedo->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));

    // The walk goes through the three states in turn: nothing to do either way, one step to undo,
    // one step to redo. One step is enough, because each undo or redo then empties one side
    // completely.
    EXPECT_FALSE(canUndo());
    EXPECT_FALSE(canRedo());
    drag({{10, 10}, {100, 50}});
    EXPECT_TRUE(canUndo());
    EXPECT_FALSE(canRedo());
    undo();
    EXPECT_FALSE(canUndo());
    EXPECT_TRUE(canRedo());
    redo();
    EXPECT_TRUE(canUndo());
    EXPECT_FALSE(canRedo());
}

// Each kind of step, with thin, dashed, wide and hatched attributes, comes back pixel for pixel.
TEST_F(HistoryTest, EveryKindOfStepUndoesAndRedoesExactly) {
    // A row names its button through a function of the window; a lambda without captures converts
    // to that plain function pointer.
    struct Kind {
        const char* name;
        QToolButton* (*button)(TMainForm&);
        std::vector<QPoint> path;
    };
    // Mixes a very short segment with long ones and ends at x = -50, left of the picture, so the
    // recorded rectangle has to cope with a stroke that leaves the picture. The ellipse below
    // likewise starts and ends outside.
    const std::vector<QPoint> stroke = {{50, 700}, {52, 690}, {300, 100}, {310, 104}, {900, 600}, {-50, 300}};
    const Kind kinds[] = {
        {"line", [](TMainForm& f) { return f.sbLine; }, {{40, 30}, {500, 400}, {900, 20}}},
        {"rectangle", [](TMainForm& f) { return f.sbRectangle; }, {{900, 700}, {10, 10}, {120, 300}}},
        {"ellipse", [](TMainForm& f) { return f.sbEllipse; }, {{-100, -100}, {600, 900}}},
        {"rounded rectangle", [](TMainForm& f) { return f.sbRoundRect; }, {{200, 150}, {800, 600}}},
        {"free hand", [](TMainForm& f) { return f.sbFreeForm; }, stroke},
    };
    struct Attributes {
        const char* width;
        int penRow;
        int brushRow;
    };
    // Each row is a pen width, a row of the pen style list and a row of the fill list. Width 2000
    // exceeds both sides of the 1024 x 768 picture, so one mark can touch nearly everything. Five
    // kinds with five rows make 25 cases.
    const Attributes attributes[] = {{"1", 0, 7}, {"1", 3, 0}, {"1", 1, 2}, {"60", 0, 4}, {"2000", 0, 0}};
    drawBackground();
    for (const Kind& kind : kinds) {
        for (const Attributes& a : attributes) {
            chooseTool(kind.button(*form));
            typePenWidth(a.width);
            clickListRow(form->penStyle, a.penRow);
            clickListRow(form->RgGrpFillOptions, a.brushRow);
            // Has to be a copy: picture() returns a reference to the window's live bitmap, which
            // the drag is about to change.
            const Bitmap before = picture();
            const std::size_t steps = form->History().undoCount();
            drag(kind.path);
            const Bitmap after = picture();
            const std::string what = std::string(kind.name) + " width " + a.width;
            // A drag that left the picture as it was would let the undo comparison below pass
            // without showing anything, so the test stops here in that case.
            ASSERT_NE(after, before) << what;
            EXPECT_EQ(form->History().undoCount(), steps + 1) << what;
            undo();
            EXPECT_EQ(picture(), before) << what;
            redo();
            EXPECT_EQ(picture(), after) << what;
            undo();  // each case draws on the same background
        }
    }
    EXPECT_TRUE(errors.isEmpty());
}

// A step holds one copy of its rectangle, so a stroke across most of the largest pictures
// still fits the history's memory.
TEST_F(HistoryTest, AWidePenStrokeOnALargePictureCanBeUndone) {
    form->imgDrawingPad->setPicture(Bitmap(8000, 6000, colours::yellow));
    // New turns the yellow picture white and empties the history but keeps the large size. The
    // check on bytesHeld() needs that size: at three bytes a pixel, 1024 x 768 comes to only
    // 2,359,296 bytes.
    form->mmiNewFile->trigger();
    chooseTool(form->sbFreeForm);
    typePenWidth("2000");
    const Bitmap before = picture();
    // The handlers are called directly with picture coordinates, without mouse events on the
    // surface. The points span (500, 500) to (7000, 5500); a pen reaching 1000 pixels to each side
    // widens that to (-500, -500) to (8000, 6500), which covers the whole picture.
    form->imgDrawingPadMouseDown(Qt::LeftButton, {}, 500, 500);
    form->imgDrawingPadMouseMove({}, 7000, 1500);
    form->imgDrawingPadMouseMove({}, 3000, 5500);
    form->imgDrawingPadMouseUp(Qt::LeftButton, {}, 3000, 5500);
    ASSERT_NE(picture(), before);
    const Bitmap after = picture();
    ASSERT_TRUE(canUndo());
    // 100 << 20 is 104,857,600 bytes. The whole picture at three bytes a pixel is 144,000,000, so
    // the bound shows that a large rectangle is really held and the undo below is no small case.
    EXPECT_GT(form->History().bytesHeld(), 100 << 20);
    undo();
    EXPECT_TRUE(picture() == before);
    redo();
    EXPECT_TRUE(picture() == after);
}

// Three pictures are kept as copies, white, one shape and two shapes, and every undo or redo is
// compared with the one it should lead to.
TEST_F(HistoryTest, StepsUndoNewestFirstAndANewChangeEndsRedo) {
    const Bitmap white = picture();
    drag({{10, 10}, {200, 100}});
    const Bitmap one = picture();
    chooseTool(form->sbEllipse);
    drag({{50, 50}, {300, 300}});
    const Bitmap two = picture();
    undo();
    EXPECT_EQ(picture(), one);
    undo();
    EXPECT_EQ(picture(), white);
    redo();
    EXPECT_EQ(picture(), one);
    chooseTool(form->sbRectangle);
    drag({{400, 400}, {500, 500}});
    EXPECT_FALSE(canRedo());
    // The redone first shape and the new rectangle. The undone ellipse is gone from the history:
    // it is neither counted nor available to redo.
    EXPECT_EQ(form->History().undoCount(), 2u);
    undo();
    EXPECT_EQ(picture(), one);
    EXPECT_NE(picture(), two);
}

// Rubber bands and the outline are only on the screen: a drag that draws nothing final is no step.
TEST_F(HistoryTest, RubberBandsAndTheSelectionOutlineAreNoSteps) {
    chooseTool(form->sbRectSelect);
    drag({{10, 10}, {400, 300}, {200, 150}});
    EXPECT_FALSE(canUndo());
    chooseTool(form->sbLine);
    press({10, 10});
    release({10, 10});  // a click draws nothing visible
    EXPECT_FALSE(canUndo());
    chooseTool(form->sbRectangle);
    // The bands sweep out to (900, 700) and (-300, -300), but the final shape spans only (10, 10)
    // to (60, 40), which is 50 x 30. One pixel more on each side gives 52 x 32, the limit used
    // below.
    drag({{10, 10}, {900, 700}, {-300, -300}, {60, 40}});
    EXPECT_EQ(form->History().undoCount(), 1u);
    // The step holds the final shape's rectangle, not the area the bands swept.
    EXPECT_LE(form->History().bytesHeld(), 52 * 32 * 3);
    undo();
    EXPECT_EQ(picture(), whitePicture());
}

// The outline is made by inverting pixels of the picture itself, and inverting them again takes it
// off. If the step were restored first, that second inversion would leave dots on the restored
// pixels, so the outline has to go before the step is undone or redone.
TEST_F(HistoryTest, UndoWhileASelectionIsShownRemovesTheOutlineFirst) {
    drawBackground();
    const Bitmap before = picture();
    chooseTool(form->sbLine);
    drag({{0, 0}, {1000, 700}});
    const Bitmap after = picture();
    chooseTool(form->sbRectSelect);
    drag({{100, 100}, {600, 500}});
    ASSERT_TRUE(form->SelectionShown);
    undo();
    EXPECT_FALSE(form->SelectionShown);
    EXPECT_EQ(picture(), before);
    // Selecting is no step, so it leaves the undone line available to redo.
    drag({{50, 50}, {700, 400}});
    redo();
    EXPECT_FALSE(form->SelectionShown);
    EXPECT_EQ(picture(), after);
    // No outline is left to remove: choosing another tool leaves the picture.
    chooseTool(form->sbLine);
    EXPECT_EQ(picture(), after);
}

TEST_F(HistoryTest, UndoDuringADragWaitsForTheDragToEnd) {
    drag({{10, 10}, {200, 100}});
    const Bitmap one = picture();
    chooseTool(form->sbRectangle);
    press({300, 300});
    move({400, 400});
    // The request is dropped and not carried out after the release: two steps are counted below,
    // the line and the finished rectangle. Had it run, the line would be gone.
    undo();
    move({450, 420});
    release({450, 420});
    EXPECT_EQ(form->History().undoCount(), 2u);
    undo();
    EXPECT_EQ(picture(), one);
}

// How Cut and a committed paste make their step: change the pixels, then one call.
TEST_F(HistoryTest, AChangeMadeOutsideTheToolsIsOneStepWithOneCall) {
    drawBackground();
    const Bitmap before = picture();
    doodle::Canvas& canvas = form->PictureCanvas();
    // The canvas belongs to the window and its tools draw with it too, so the brush is put back
    // after the fill.
    const doodle::Brush brush = canvas.brush();
    canvas.setBrush({colours::white, doodle::BrushStyle::bsSolid});
    canvas.fillRect({101, 101, 499, 299});
    canvas.setBrush(brush);
    // Called after the pixels have changed and given only the rectangle, so the old pixels that
    // undo restores must come from what was kept before the change. The rectangle has to cover
    // every changed pixel.
    form->recordPictureChange({101, 101, 499, 299});
    const Bitmap cut = picture();
    EXPECT_TRUE(canUndo());
    undo();
    EXPECT_EQ(picture(), before);
    redo();
    EXPECT_EQ(picture(), cut);
}

// Cut and a committed paste are one step each; the selection outline is in neither.
TEST_F(HistoryTest, CutAndACommittedPasteAreOneStepEach) {
    drawBackground();
    const Bitmap before = picture();
    chooseTool(form->sbRectSelect);
    drag({{100, 100}, {500, 300}});
    // Includes the outline's inverted pixels, unlike before. The cut is compared with this copy,
    // so the difference found comes from the cut and not from the outline.
    const Bitmap selected = picture();
    form->mmiCut->trigger();
    const Bitmap cut = picture();
    ASSERT_NE(cut, selected);
    undo();  // the outline goes first, then the interior comes back
    EXPECT_EQ(picture(), before);
    redo();
    chooseTool(form->sbLine);  // removes the outline, if the redo drew one
    Bitmap expected = before;
    // The outline runs on columns 100 and 499 and rows 100 and 299, so Cut whitens only what lies
    // within: columns 101 to 498 and rows 101 to 298.
    for (int y = 101; y < 299; ++y)
        for (int x = 101; x < 499; ++x) expected.setPixel(x, y, colours::white);
    EXPECT_EQ(picture(), expected);

    const Bitmap beforePaste = picture();
    QGuiApplication::clipboard()->setImage(beforePaste.toImage().copy(0, 0, 60, 40));
    form->mmiPaste->trigger();
    ASSERT_TRUE(form->PastePending);
    press({700, 600});  // commits the paste at the origin, then starts a line
    release({700, 600});
    const Bitmap pasted = picture();
    undo();
    EXPECT_EQ(picture(), beforePaste);
    redo();
    EXPECT_EQ(picture(), pasted);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(HistoryTest, ModifiedFollowsTheHistoryBackToTheSavedState) {
    drag({{10, 10}, {200, 100}});
    // With a name set, Save writes straight to the file; without one it would open the Save As
    // dialog.
    form->FileName = path("saved.bmp");
    form->mmiSaveFile->trigger();
    ASSERT_FALSE(form->Modified);
    // The file was saved with one step in the history. The picture counts as unmodified exactly
    // when the history is back at that step: with two steps or none it is modified, whichever way
    // it got there.
    drag({{30, 300}, {400, 20}});
    EXPECT_TRUE(form->Modified);
    undo();
    EXPECT_FALSE(form->Modified);
    undo();
    EXPECT_TRUE(form->Modified);
    redo();
    EXPECT_FALSE(form->Modified);
    redo();
    EXPECT_TRUE(form->Modified);
    // After Open and New the history starts empty, at an unmodified picture.
    struct Start {
        const char* name;
        // A std::function because the Open row captures the fixture for its path; a plain function
        // pointer could not hold that.
        std::function<void(TMainForm&)> run;
    };
    const Start starts[] = {
        {"Open",
         [this](TMainForm& f) {
             f.OpenDialog.setScript([this](doodle::FileDialog& d) {
                 d.FileName = path("saved.bmp");
                 return true;
             });
             f.mmiOpenFile->trigger();
         }},
        {"New", [](TMainForm& f) { f.mmiNewFile->trigger(); }},
    };
    for (const Start& s : starts) {
        // The drag below leaves unsaved changes, so Open and New ask first, and No lets them go on
        // without saving.
        answer = Answer::No;
        drag({{50, 50}, {90, 300}});
        s.run(*form);
        EXPECT_FALSE(canUndo()) << s.name;
        EXPECT_FALSE(canRedo()) << s.name;
        // A fresh change undone again must reach an unmodified picture, so the state right after
        // Open or New counts as the saved one.
        drag({{500, 50}, {90, 300}});
        undo();
        EXPECT_FALSE(form->Modified) << s.name;
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// Each shortcut, typed into the active window, runs its item's handler.
TEST_F(HistoryTest, ShortcutsReachTheirHandlers) {
    // Qt delivers shortcuts only within the active window, so the keys below would reach no
    // handler before activation is confirmed.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Keys go where the platform sends them: to the widget with the focus.
    auto type = [](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* focus = QApplication::focusWidget();
        // A failed ASSERT leaves only this lambda and not the test; the failure is still recorded.
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    };

    drag({{10, 10}, {200, 100}});
    const Bitmap drawn = picture();
    type(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(picture(), whitePicture());
    type(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(picture(), drawn);
    type(Qt::Key_Z, Qt::ControlModifier);
    type(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(picture(), drawn);

    form->SaveDialog.setScript([this](doodle::FileDialog& d) {
        d.FileName = path("keys.bmp");
        return true;
    });
    type(Qt::Key_S, Qt::ControlModifier);  // no name yet: Save As
    EXPECT_EQ(form->SaveDialog.executeCount(), 1);
    EXPECT_TRUE(QFile::exists(path("keys.bmp")));
    // The file has a name by now, yet this shortcut opens the dialog again, which sets it apart
    // from plain Save.
    type(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form->SaveDialog.executeCount(), 2);
    // Returning false stands for a cancelled dialog. The picture was just saved, so no prompt
    // comes before it.
    form->OpenDialog.setScript([](doodle::FileDialog&) { return false; });
    type(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(form->OpenDialog.executeCount(), 1);
    // Makes the picture modified again, so New has a reason to ask. The single entry in prompts
    // shows that none of the earlier shortcuts asked.
    drag({{10, 300}, {200, 100}});
    type(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(prompts, QStringList{Prompt});
    EXPECT_EQ(picture(), whitePicture());
    // The picture is new and unmodified, so the window closes without a prompt. The fixture still
    // owns the window, so it can be queried after closing.
    type(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(beeps, 1);
}

// Uses the path and undo helpers of HistoryTest and sends a drag enter and a drop event directly
// to the drawing surface.
class DropTest : public HistoryTest {
protected:
    // Drags data over the drawing surface and drops it there, as the platform delivers a drop;
    // false when the window refused the drag.
    bool dropOnSurface(QMimeData& data) {
        const QPoint at(100, 100);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pad(), &enter);
        // The platform sends no drop to a widget that refused the drag, so none is sent here
        // either.
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pad(), &drop);
        // Runs anything the drop put in the event queue, so callers can check the result as soon
        // as this returns.
        QApplication::processEvents();
        return drop.isAccepted();
    }
    bool dropFile(const QString& file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        return dropOnSurface(data);
    }
};

TEST_F(DropTest, ADroppedPictureOpensAsOpenDoes) {
    // QImage leaves the pixels of a new image uninitialised, so the test checks size and name and
    // not the contents. 64 x 48 differs from the starting picture's 1024 x 768, so the change of
    // size shows that the file was opened.
    ASSERT_TRUE(QImage(64, 48, QImage::Format_RGB888).save(path("dropped.bmp"), "BMP"));
    EXPECT_TRUE(dropFile(path("dropped.bmp")));
    EXPECT_EQ(picture().width(), 64);
    EXPECT_EQ(form->FileName, path("dropped.bmp"));
    EXPECT_EQ(form->stbMain->panelText(0), path("dropped.bmp"));
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_FALSE(canUndo());
    // A file that cannot be read goes to the error box, as with Open.
    EXPECT_TRUE(dropFile(path("absent.jpg")));
    // The drop itself was accepted: that depends on what is dragged and not on whether the file
    // can be read. The failure leaves the earlier file name in place.
    EXPECT_EQ(errors, QStringList{"Cannot open file " + path("absent.jpg")});
    EXPECT_EQ(form->FileName, path("dropped.bmp"));
}

TEST_F(DropTest, AChangedPictureAsksFirst) {
    ASSERT_TRUE(QImage(64, 48, QImage::Format_RGB888).save(path("dropped.bmp"), "BMP"));
    drag({{10, 10}, {200, 100}});
    const Bitmap drawn = picture();
    // Cancel keeps both the drawing and its modified mark, so the second drop finds the same
    // situation and has to ask again. No then discards the drawing and opens the file.
    answer = Answer::Cancel;
    dropFile(path("dropped.bmp"));
    EXPECT_EQ(prompts, QStringList{Prompt});
    EXPECT_EQ(picture(), drawn);
    EXPECT_TRUE(form->Modified);
    answer = Answer::No;
    dropFile(path("dropped.bmp"));
    EXPECT_EQ(prompts.size(), 2);
    EXPECT_EQ(picture().width(), 64);
    EXPECT_FALSE(form->Modified);
}

TEST_F(DropTest, OnlyOneLocalFileIsTaken) {
    QMimeData text;
    text.setText("hello");
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(path("a.bmp")), QUrl::fromLocalFile(path("b.bmp"))});
    QMimeData remote;
    remote.setUrls({QUrl("https://example.org/a.bmp")});
    // Refused already at the drag enter: text carries no file, two files are one too many, and the
    // last address is not local. The loop takes pointers because a QMimeData, being a QObject,
    // cannot be copied.
    for (QMimeData* data : {&text, &two, &remote}) EXPECT_FALSE(dropOnSurface(*data));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(form->FileName.isEmpty());
}

}  // namespace
}  // namespace formtest
