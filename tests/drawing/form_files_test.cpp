// The File menu through the main window: New, Open, Save, Save As, Exit, the save prompt and
// closing, with scripted dialogs and prompt, and real files in a temporary folder.
#include "form_fixture.h"

#include "files/bitmap_builder.h"
#include "files/jpeg_reference.h"

#include <QAction>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace formtest {
namespace {

using Answer = doodle::ConfirmBox::Answer;
namespace colours = doodle::colours;

// Tests compare the recorded prompts with a list holding just this text, so a question asked twice
// fails as surely as one that is missing or worded differently.
const char* const Prompt = "Confirm: File has changed, save?";

// A file that cannot be opened gives a null array, so a startsWith check on a file that was never
// written simply fails.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE can only be used in a function returning void. When it fails it leaves this helper,
// not the test that called it. The file is closed as the function returns, so the form can read
// all of the bytes straight afterwards.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A picture with smooth gradients (kind to JPEG) and every channel in use.
QImage gradient(int width, int height) {
    // The integer division keeps the ramps just short of full: at width 300 the last column has
    // red 299 * 255 / 300 = 254. Blue stays at 128 throughout.
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixelColor(x, y, QColor(x * 255 / width, y * 255 / height, 128));
    return image;
}

// Mean absolute difference per channel between two pictures of the same size.
double meanError(const QImage& a, const QImage& b) {
    // Both pictures are brought to three bytes a pixel so that the bytes can be compared one for
    // one. Rows are fetched by scan line because their ends may be padded. The loops go by the
    // size of the first picture, so the caller has to check the sizes beforehand.
    const QImage p = a.convertToFormat(QImage::Format_RGB888), q = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width() * 3; ++x)
            sum += std::abs(int(p.constScanLine(y)[x]) - int(q.constScanLine(y)[x]));
    return sum / (p.width() * p.height() * 3.0);
}

// Each test gets a fresh form from the base class and a fresh folder, so tests can use the same
// file names without meeting each other's files. A test scripts what the dialogs return, triggers
// the menu action, then looks at the picture, the name, the Modified flag, the status bar and the
// recorded errors and prompts.
class FilesTest : public FormFixture {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    void scriptOpen(const QString& file) {
        // The name is captured by value because the script runs later, when a menu action opens
        // the dialog and this function has long returned. Returning true plays the part of the
        // user accepting. The script belongs to this form's dialog, so it has to be set again
        // after showNewForm.
        form->OpenDialog.setScript([file](doodle::FileDialog& d) {
            d.FileName = file;
            return true;
        });
    }
    void scriptSave(const QString& file, bool confirmed = true) {
        // The name is filled in even when the dialog is to be cancelled, so a caller that ignores
        // the false result would write a file that a test can find.
        form->SaveDialog.setScript([file, confirmed](doodle::FileDialog& d) {
            d.FileName = file;
            return confirmed;
        });
    }
    // A drag with whatever tool, pen and brush are chosen: the picture is modified and, with a
    // drawing tool (a fresh window's is the line), no longer white. Nothing is chosen for it.
    void scribble() { drag({{20, 20}, {200, 120}}); }
    // Brings a picture read by Qt to the type of picture(), so that the two can be compared
    // exactly.
    Bitmap bitmapOf(const QImage& image) { return Bitmap::fromImage(image); }

    // Removed with everything in it when the test ends.
    QTemporaryDir dir;
};

TEST_F(FilesTest, DialogsHaveTheFilterAndDefaultExtension) {
    for (const doodle::FileDialog* d : {&form->OpenDialog, &form->SaveDialog}) {
        // The string is pairs of label and pattern. PNG is the fourth pair, after All files, which
        // is why the test with the real dialogs looks for it at index 3.
        EXPECT_EQ(d->Filter,
                  "Jpeg files (*.jpg;*.jpeg)|*.jpg;*.jpeg|Bitmap files (*.bmp)|*.bmp|All files (*.*)|*.*|"
                  "PNG files (*.png)|*.png");
        EXPECT_EQ(d->DefaultExt, "jpg");
        EXPECT_EQ(d->FilterIndex, 1);
    }
}

TEST_F(FilesTest, SaveWithoutANameOpensSaveAsAndATypedNameBecomesJpeg) {
    scribble();
    // The typed name has no extension and the script leaves the chosen type alone, so the form has
    // to arrive at .jpg by itself.
    scriptSave(path("typed"));
    form->mmiSaveFile->trigger();
    EXPECT_EQ(form->SaveDialog.executeCount(), 1);
    EXPECT_EQ(form->FileName, path("typed.jpg"));
    // FF D8 is the marker that starts a JPEG stream, so this checks the contents and not merely
    // the name.
    EXPECT_TRUE(fileBytes(path("typed.jpg")).startsWith("\xFF\xD8"));
    EXPECT_EQ(form->stbMain->panelText(0), path("typed.jpg"));
    EXPECT_FALSE(form->Modified);
    EXPECT_TRUE(errors.isEmpty());
}

// Through the real dialogs: PNG is offered in both, and a name typed without extension in Save
// As is written in the format of the type chosen.
TEST_F(FilesTest, SaveAsWritesATypedNameInTheChosenTypesFormat) {
    // Acts on the real file dialog once it is up, as the user would, and notes the types offered.
    QStringList offered;
    // Has to be called before the action is triggered: the modal dialog keeps trigger() from
    // returning, and the zero timer fires inside the dialog's own event loop. The action is copied
    // into the timer's lambda because the parameter is gone by then, while offered is held by
    // reference as it outlives the dialog.
    const auto whenUp = [&](std::function<void(QFileDialog&)> act) {
        QTimer::singleShot(0, [&offered, act] {
            auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            offered = shown->nameFilters();
            act(*shown);
        });
    };
    struct Case {
        const char* type;
        const char* file;
        QByteArray signature;
    };
    // Under All files the chosen type names no format, and the typed name falls back to .jpg. Each
    // case ends in a different file, so none finds its target already there.
    const Case cases[] = {
        {"Bitmap files (*.bmp)", "typed.bmp", "BM"},
        {"PNG files (*.png)", "typed.png", "\x89PNG"},
        {"All files (*)", "typed.jpg", "\xFF\xD8"},
    };
    for (const Case& c : cases) {
        // Capturing the case by reference is fine here, because the dialog is finished before
        // trigger() returns and the loop moves on.
        whenUp([&](QFileDialog& shown) {
            shown.setDirectory(dir.path());
            shown.selectNameFilter(c.type);
            shown.selectFile("typed");
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(&shown, "accept");
        });
        form->mmiSaveAs->trigger();
        EXPECT_EQ(offered.value(3), "PNG files (*.png)") << offered.join(", ").toStdString();
        EXPECT_EQ(form->FileName, path(c.file)) << c.type;
        EXPECT_TRUE(fileBytes(path(c.file)).startsWith(c.signature)) << c.type;
    }
    // Cleared so that the check below cannot pass on the list left by the Save As dialog. If
    // nothing is noted, value(3) gives an empty string instead of reading past the end.
    offered.clear();
    whenUp([](QFileDialog& shown) { shown.reject(); });
    form->mmiOpenFile->trigger();
    EXPECT_EQ(offered.value(3), "PNG files (*.png)");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(FilesTest, SaveWritesTheFormatTheExtensionNames) {
    struct Case {
        const char* name;
        QByteArray magic;
    };
    // The case of the extension does not matter, and one that names no known format, such as .dat,
    // is written as a bitmap.
    const Case cases[] = {{"a.bmp", "BM"},       {"b.BMP", "BM"},        {"c.dat", "BM"},      {"d.jpg", "\xFF\xD8"},
                          {"e.JPG", "\xFF\xD8"}, {"f.jpeg", "\xFF\xD8"}, {"g.png", "\x89PNG"}, {"h.PnG", "\x89PNG"}};
    for (const Case& c : cases) {
        // Sets Modified again for each case; without it the check that saving clears the flag
        // would prove nothing after the first round.
        scribble();
        // With a name already set, Save writes without asking, which the dialog count of 0
        // confirms at the end.
        form->FileName = path(c.name);
        form->mmiSaveFile->trigger();
        EXPECT_TRUE(fileBytes(path(c.name)).startsWith(c.magic)) << c.name;
        EXPECT_FALSE(form->Modified) << c.name;
    }
    EXPECT_EQ(form->SaveDialog.executeCount(), 0);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FilesTest, SavedPicturesOpenAgainExactlyOrCloseForJpeg) {
    struct Case {
        const char* name;
        double tolerance;
    };
    // A tolerance of 0 asks for identical pixels. JPEG loses detail, so there the mean difference
    // per channel, on a scale of 255, must stay below 2.
    const Case cases[] = {{"round.bmp", 0.0}, {"round.png", 0.0}, {"round.JPG", 2.0}};
    const QString source = path("source.png");
    ASSERT_TRUE(gradient(300, 200).save(source, "PNG"));
    for (const Case& c : cases) {
        scriptOpen(source);
        form->mmiOpenFile->trigger();
        // Taken from the form after opening, not from gradient(), so the comparison covers only
        // the saving and reopening.
        const QImage original = picture().toImage();
        scriptSave(path(c.name));
        form->mmiSaveAs->trigger();
        // Wipes the picture so that one left over from before cannot pass for the reopened one.
        // New keeps the 300 x 200 size, so it is the pixels and the file name, not the size
        // checks, that would reveal an open that did nothing.
        form->mmiNewFile->trigger();
        scriptOpen(path(c.name));
        form->mmiOpenFile->trigger();
        // The size has to be settled first, because meanError walks both pictures by the size of
        // the first.
        ASSERT_EQ(picture().width(), 300) << c.name;
        ASSERT_EQ(picture().height(), 200) << c.name;
        if (c.tolerance == 0.0) EXPECT_EQ(picture(), bitmapOf(original)) << c.name;
        else EXPECT_LT(meanError(picture().toImage(), original), c.tolerance) << c.name;
        EXPECT_EQ(form->FileName, path(c.name));
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(FilesTest, OpeningASmallerJpegResizesThePictureButNotTheSurface) {
    ASSERT_TRUE(gradient(640, 480).save(path("small.jpg"), "JPEG"));
    scriptOpen(path("small.jpg"));
    form->mmiOpenFile->trigger();
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(picture().width(), 640);
    EXPECT_EQ(picture().height(), 480);
    EXPECT_EQ(form->imgDrawingPad->size(), QSize(1024, 768));
    EXPECT_EQ(form->stbMain->panelText(0), path("small.jpg"));
    // Drawing beyond the picture is clipped.
    typePenWidth("30");
    drag({{600, 400}, {900, 700}, {1000, 760}});
    EXPECT_EQ(picture().width(), 640);
    EXPECT_EQ(picture().pixel(639, 435), colours::blue);  // on the line where it leaves the picture
    // The drag has modified the picture, so New will ask; No lets it go on without saving. The new
    // white picture keeps the size of the opened file and does not return to 1024 x 768.
    answer = Answer::No;
    form->mmiNewFile->trigger();
    EXPECT_EQ(picture(), whitePicture(640, 480));
    EXPECT_TRUE(form->FileName.isEmpty());
    EXPECT_TRUE(form->stbMain->panelText(0).isEmpty());
}

TEST_F(FilesTest, OpenKeepsThePenAndBrushTheToolPanelShows) {
    ASSERT_TRUE(gradient(64, 48).save(path("p.bmp"), "BMP"));
    // Colour 9 has to come back as the red pen and colour 10 as the green brush. The list rows
    // picked below stand for the cross brush and the dashed pen.
    form->cgDrawingColors->setForegroundIndex(9);
    form->cgDrawingColors->setBackgroundIndex(10);
    clickListRow(form->RgGrpFillOptions, 3);
    clickListRow(form->penStyle, 1);
    typePenWidth("5");
    scriptOpen(path("p.bmp"));
    form->mmiOpenFile->trigger();
    const doodle::Pen& pen = form->PictureCanvas().pen();
    EXPECT_EQ(pen.colour, colours::red);
    EXPECT_EQ(pen.width, 5);
    EXPECT_EQ(pen.style, doodle::PenStyle::psDash);
    EXPECT_EQ(form->PictureCanvas().brush().colour, colours::green);
    EXPECT_EQ(form->PictureCanvas().brush().style, doodle::BrushStyle::bsCross);
    EXPECT_FALSE(form->Modified);
}

TEST_F(FilesTest, NoChangesMeansNoPrompt) {
    ASSERT_TRUE(gradient(16, 16).save(path("q.bmp"), "BMP"));
    form->mmiNewFile->trigger();
    scriptOpen(path("q.bmp"));
    form->mmiOpenFile->trigger();
    form->close();
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_FALSE(form->isVisible());
    // The beep belongs to a close that goes through: New and Open add none here, and a close that
    // is refused leaves the count at 0 in a later test.
    EXPECT_EQ(beeps, 1);
}

// A mouse-down with the selection tool draws nothing but makes every operation ask; Cancel
// then abandons it, No goes on without saving.
TEST_F(FilesTest, PromptGuardsNewOpenAndClose) {
    ASSERT_TRUE(gradient(32, 24).save(path("r.bmp"), "BMP"));
    struct Operation {
        const char* name;
        std::function<void(TMainForm&)> run;
        std::function<bool(TMainForm&)> wentOn;
    };
    // Each operation has its own sign of having gone on: New clears Modified, Open brings in the
    // picture 32 wide, and Close and Exit hide the window.
    const Operation operations[] = {
        {"New", [](TMainForm& f) { f.mmiNewFile->trigger(); }, [](TMainForm& f) { return !f.Modified; }},
        {"Open", [](TMainForm& f) { f.mmiOpenFile->trigger(); },
         [](TMainForm& f) { return f.Picture().width() == 32; }},
        {"Close", [](TMainForm& f) { f.close(); }, [](TMainForm& f) { return !f.isVisible(); }},
        {"Exit", [](TMainForm& f) { f.mmiExit->trigger(); }, [](TMainForm& f) { return !f.isVisible(); }},
    };
    for (const Operation& op : operations) {
        for (Answer a : {Answer::Cancel, Answer::No}) {
            // Close and Exit leave the window hidden when they succeed, so each round starts with
            // a new form. The open script has to follow, as it is tied to that form's dialog.
            showNewForm();
            scriptOpen(path("r.bmp"));
            prompts.clear();
            beeps = 0;
            answer = a;
            chooseTool(form->sbRectSelect);
            press({5, 5});
            release({5, 5});
            op.run(*form);
            // Exactly one question is expected, for Exit as well, so leaving through the menu must
            // not ask once for the menu item and again for the window.
            EXPECT_EQ(prompts, QStringList{Prompt}) << op.name;
            EXPECT_EQ(op.wentOn(*form), a == Answer::No) << op.name << (a == Answer::No ? " No" : " Cancel");
            EXPECT_TRUE(fileBytes(path("r.bmp")).startsWith("BM"));
        }
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FilesTest, PromptYesSavesThenGoesOn) {
    scribble();
    // With a name set, Yes can save without opening Save As.
    form->FileName = path("yes.bmp");
    answer = Answer::Yes;
    // Kept before New whitens the picture. A bitmap file loses nothing, so the saved file can be
    // compared with it pixel for pixel.
    const Bitmap drawn = picture();
    form->mmiNewFile->trigger();
    EXPECT_EQ(prompts, QStringList{Prompt});
    EXPECT_EQ(picture(), whitePicture());
    EXPECT_EQ(bitmapOf(QImage(path("yes.bmp"))), drawn);
}

// Yes whose Save As is cancelled, or whose save fails, keeps the changes: the operation stops.
TEST_F(FilesTest, PromptYesWithoutASuccessfulSaveAbandonsTheOperation) {
    struct Case {
        const char* name;
        bool confirmSaveAs;
        QString target;
        bool reportsError;
    };
    // The cancelled case still has a target, to show that nothing is written there. The failing
    // one points into a folder that does not exist.
    const Case cases[] = {{"Save As cancelled", false, path("never.jpg"), false},
                          {"save fails", true, path("no/such/folder/x.bmp"), true}};
    for (const Case& c : cases) {
        errors.clear();
        beeps = 0;
        // Without a name, Yes has to go through Save As, where the script decides which of the two
        // cases is played.
        form->FileName.clear();
        scribble();
        const Bitmap drawn = picture();
        answer = Answer::Yes;
        scriptSave(c.target, c.confirmSaveAs);
        form->mmiNewFile->trigger();
        EXPECT_EQ(picture(), drawn) << c.name;
        EXPECT_TRUE(form->Modified) << c.name;
        // A second attempt with the changes still unsaved: it must ask, fail to save and stay
        // open, just as New stopped. The failing case therefore reports two errors, one for New
        // and one for this close.
        form->close();
        EXPECT_TRUE(form->isVisible()) << c.name;
        EXPECT_EQ(beeps, 0) << c.name;
        EXPECT_EQ(errors.size(), c.reportsError ? 2 : 0) << c.name;
        EXPECT_FALSE(QFile::exists(c.target)) << c.name;
    }
}

TEST_F(FilesTest, FailedSaveKeepsModifiedAndTheStatusBarButTakesTheNewName) {
    scribble();
    form->FileName = path("good.bmp");
    form->mmiSaveFile->trigger();
    scribble();
    // The folders are never created, so the write fails whatever rights the user running the tests
    // has.
    const QString bad = path("missing/dir/bad.bmp");
    scriptSave(bad);
    form->mmiSaveAs->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_FALSE(errors.front().isEmpty());
    EXPECT_TRUE(form->Modified);
    // Name and status bar part company here: the bar goes on showing the last file written, while
    // FileName already holds the failed one, which is where a plain Save would write next.
    EXPECT_EQ(form->stbMain->panelText(0), path("good.bmp"));
    EXPECT_EQ(form->FileName, bad);
}

TEST_F(FilesTest, SelectionOutlineIsNotWrittenIntoTheFile) {
    scribble();
    const Bitmap drawn = picture();
    chooseTool(form->sbRectSelect);
    drag({{10, 10}, {300, 200}});
    // While it is shown, the outline is part of what picture() returns. The save therefore has to
    // leave it out of the file and still keep it on the screen. If the two were equal here, the
    // checks below would prove nothing.
    ASSERT_NE(picture(), drawn);
    form->FileName = path("sel.png");
    form->mmiSaveFile->trigger();
    EXPECT_EQ(bitmapOf(QImage(path("sel.png"))), drawn);
    EXPECT_NE(picture(), drawn);  // still shown on the screen
    EXPECT_TRUE(form->SelectionShown);
}

// The outline goes with the old contents: after New (answered No) nothing that would remove an
// outline draws the old one back.
TEST_F(FilesTest, NewAnsweredNoAfterASelectionLeavesNoOutlineBehind) {
    // Each entry is an action that would normally take an outline off the picture. The lambdas
    // look up form when they run, so they act on the form made in that round and not on the one
    // present when the table was built.
    const struct {
        const char* name;
        std::function<void()> then;
    } cases[] = {
        {"another tool", [&] { chooseTool(form->sbLine); }},
        {"the rectangle tool", [&] { chooseTool(form->sbRectangle); }},
        {"a click with the selection tool",
         [&] {
             // Press and release at the same point, well away from the old outline at 100,100 to
             // 300,200, so anything that reappears there comes from the old selection.
             drag({{700, 500}, {700, 500}});
         }},
        {"Undo", [&] { form->mmiUndo->trigger(); }},
        {"Cut",
         [&] {
             // Cut is followed by a change of tool, which gives a remembered outline a second
             // chance to come back.
             form->mmiCut->trigger();
             chooseTool(form->sbLine);
         }},
    };
    for (const auto& c : cases) {
        showNewForm();
        answer = Answer::No;
        clickListRow(form->RgGrpFillOptions, 0);  // a filled outline: more of it to come back
        chooseTool(form->sbRectSelect);
        drag({{100, 100}, {300, 200}});
        ASSERT_TRUE(form->SelectionShown);
        form->mmiNewFile->trigger();
        // Shows that New itself left a white picture, so any mark found after the action was made
        // by that action.
        ASSERT_EQ(picture(), whitePicture()) << c.name;
        EXPECT_FALSE(form->SelectionShown) << c.name;
        c.then();
        EXPECT_EQ(picture(), whitePicture()) << c.name;
    }
}

TEST_F(FilesTest, OpenResetsTheSelectionAndCancelledOpenDoesNothing) {
    ASSERT_TRUE(gradient(40, 30).save(path("s.bmp"), "BMP"));
    chooseTool(form->sbRectSelect);
    drag({{10, 10}, {60, 40}});
    form->OpenDialog.setScript([](doodle::FileDialog&) { return false; });
    form->mmiOpenFile->trigger();
    // The picture is modified, yet nothing is asked: the question comes after the dialog has been
    // accepted, so a cancelled dialog never reaches it.
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(form->SelectionShown);
    EXPECT_TRUE(form->Modified);
    scriptOpen(path("s.bmp"));
    form->mmiOpenFile->trigger();
    EXPECT_FALSE(form->SelectionShown);
    EXPECT_FALSE(form->Modified);
    // Choosing another tool now must not "remove" an outline from the new picture.
    const Bitmap opened = picture();
    chooseTool(form->sbLine);
    EXPECT_EQ(picture(), opened);
}

// Files that cannot be read give the error box and leave picture, name, flag and status bar.
TEST_F(FilesTest, UnreadableFilesLeaveEverythingAsItWas) {
    ASSERT_TRUE(gradient(200, 150).save(path("valid.bmp"), "BMP"));
    ASSERT_TRUE(gradient(200, 150).save(path("valid.jpg"), "JPEG"));
    ASSERT_TRUE(gradient(200, 150).save(path("valid.png"), "PNG"));
    const QByteArray bmp = fileBytes(path("valid.bmp"));
    const QByteArray jpg = fileBytes(path("valid.jpg"));
    const QByteArray png = fileBytes(path("valid.png"));
    QByteArray hugeBmp = bmp;
    const char hugeSide[4] = {char(0xA0), char(0x86), 0x01, 0x00};  // 100000
    // A bitmap header holds the width at byte 18 and the height at byte 22, lowest byte first. The
    // file now claims 100000 x 100000 pixels, about 30 GB at three bytes each, with the data of a
    // 200 x 150 picture behind it.
    hugeBmp.replace(18, 4, QByteArray(hugeSide, 4));
    hugeBmp.replace(22, 4, QByteArray(hugeSide, 4));
    QByteArray hugeJpeg = jpg;
    // FF C0 marks the baseline frame header. Two bytes of length and one of precision follow it,
    // which puts the height at offsets 5 and 6. If the marker were not found, the index of -1
    // would make the writes below hit unrelated bytes, so the assertion comes first.
    const qsizetype sof = hugeJpeg.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    hugeJpeg[sof + 5] = char(0xFF);  // height 65535 with garbage data
    hugeJpeg[sof + 6] = char(0xFF);
    QByteArray brokenPng = png;
    // The PNG signature and header chunk take 8 + 25 = 33 bytes, so the size can still be read and
    // the damage begins in what follows.
    brokenPng.replace(40, 20, QByteArray(20, 'x'));

    struct Case {
        const char* name;
        QByteArray bytes;  // null: no file at all
        QString expected;  // empty: any message
    };
    // QByteArray("") is empty but not null, so empty.bmp does exist on disk, while the missing
    // files are never written. The extension picks the reader: a good bitmap named .xyz is
    // refused, and a good JPEG named .bmp is judged as a bitmap.
    const Case cases[] = {
        {"missing.jpg", QByteArray(), "Cannot open file " + path("missing.jpg")},
        {"missing.bmp", QByteArray(), "Cannot open file " + path("missing.bmp")},
        {"picture.xyz", bmp, "Unknown picture file extension (.xyz)"},
        {"garbage.bmp", QByteArray(500, 'q'), "Bitmap image is not valid"},
        {"empty.bmp", QByteArray(""), "Bitmap image is not valid"},
        {"truncated.bmp", bmp.left(40), "Bitmap image is not valid"},
        {"huge.bmp", hugeBmp, "Bitmap image is not valid"},
        {"garbage.jpg", QByteArray(500, 'q'), {}},
        {"empty.jpeg", QByteArray(""), {}},
        {"header-only.jpg", jpg.left(150), {}},
        {"huge.jpg", hugeJpeg, {}},
        {"truncated.png", png.left(60), {}},
        {"broken.png", brokenPng, {}},
        {"jpeg-named.bmp", jpg, "Bitmap image is not valid"},
    };
    scriptOpen(path("valid.bmp"));
    form->mmiOpenFile->trigger();
    // Makes Modified true before the failures, so the checks below can tell a flag left alone from
    // one that was cleared.
    scribble();
    const Bitmap before = picture();
    for (const Case& c : cases) {
        if (!c.bytes.isNull()) writeBytes(path(c.name), c.bytes);
        errors.clear();
        scriptOpen(path(c.name));
        // The unsaved drawing makes each Open ask first. Saying No gives up the changes only if
        // the open succeeds; as it fails, picture and flag must both survive.
        answer = Answer::No;
        form->mmiOpenFile->trigger();
        ASSERT_EQ(errors.size(), 1) << c.name;
        if (!c.expected.isEmpty()) {
            // An exact message is compared where the table gives one. Of the rest, names with .jpg
            // or .jpeg must give a numbered JPEG error, and the PNG cases need only a message that
            // is not empty.
            EXPECT_EQ(errors.front(), c.expected) << c.name;
        } else if (QString(c.name).contains(".jp")) {
            EXPECT_TRUE(errors.front().startsWith("JPEG error #")) << c.name << ": " << errors.front().toStdString();
        }
        EXPECT_FALSE(errors.front().isEmpty()) << c.name;
        EXPECT_EQ(picture(), before) << c.name;
        EXPECT_EQ(form->FileName, path("valid.bmp")) << c.name;
        EXPECT_TRUE(form->Modified) << c.name;
        EXPECT_EQ(form->stbMain->panelText(0), path("valid.bmp")) << c.name;
    }
}

// Files that would hang the program, grow without end or cost far more than their picture: each
// gives its error at once, through Open and from the command line, and changes nothing.
class HostileFilesTest : public FilesTest {
protected:
    // The base set-up goes first, since the rest builds on it. An assertion that fails in SetUp
    // keeps the test body from running, so no test works with a half-made set of files.
    void SetUp() override {
        FilesTest::SetUp();
        // Opening a pipe for reading normally waits until something opens it for writing, and
        // nothing here ever does. The form has to recognise it before opening it in that way.
        ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.bmp")).constData(), 0600), 0);
        // The link has a picture's extension but leads to a device that supplies zeros without
        // end, so reading to the end of the file would never finish.
        ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(path("endless.jpg")).constData()), 0);
        BitmapFile small;
        small.width = 64;
        small.height = 48;
        small.pixels = QByteArray(64 * 48 * 3, '\x7f');
        writeBytes(path("sparse.bmp"), small.bytes());
        // Stretches the file to 3 * 2^29 = 1610612736 bytes, 1.5 GiB, although its pixels need
        // only 64 * 48 * 3 = 9216. The header stays valid, so only the length gives it away.
        ASSERT_TRUE(QFile::resize(path("sparse.bmp"), std::int64_t{3} << 29));
        const EncodedRgb scans = referenceEncode(gradient(40, 30), JDCT_ISLOW, Layout::ManyScans);
        ASSERT_TRUE(scans.ok);
        // A thousand repeats of the last scan take the file past the 500 scans the expected
        // message speaks of, while the picture remains 40 x 30.
        writeBytes(path("scans.jpg"), withLastScanRepeated(scans.bytes, 1000));
    }

    struct Case {
        const char* name;
        QString message;
    };
    // Built on request because two of the messages contain the full path, and the folder differs
    // from test to test.
    std::vector<Case> cases() const {
        return {{"pipe.bmp", "Cannot open file " + path("pipe.bmp") + ": a pipe, not a picture file"},
                {"endless.jpg", "Cannot open file " + path("endless.jpg") + ": a device, not a picture file"},
                {"sparse.bmp", "The file is far larger than its 64 x 48 picture can need"},
                {"scans.jpg", "JPEG error: more than 500 scans"}};
    }
};

TEST_F(HostileFilesTest, OpenGivesTheErrorAndChangesNothing) {
    ASSERT_TRUE(gradient(200, 150).save(path("valid.bmp"), "BMP"));
    scriptOpen(path("valid.bmp"));
    form->mmiOpenFile->trigger();
    scribble();
    const Bitmap before = picture();
    for (const Case& c : cases()) {
        errors.clear();
        scriptOpen(path(c.name));
        form->mmiOpenFile->trigger();
        // Compares the whole list, so a second error box for the same file fails too.
        EXPECT_EQ(errors, QStringList{c.message}) << c.name;
        EXPECT_EQ(picture(), before) << c.name;
        EXPECT_EQ(form->FileName, path("valid.bmp")) << c.name;
        EXPECT_TRUE(form->Modified) << c.name;
        EXPECT_EQ(form->stbMain->panelText(0), path("valid.bmp")) << c.name;
    }
}

TEST_F(HostileFilesTest, TheCommandLineGivesTheErrorAndKeepsTheWhitePicture) {
    for (const Case& c : cases()) {
        // A new form for each file, so that the empty name, the white picture and the clear flag
        // checked below cannot depend on the file before.
        showNewForm();
        errors.clear();
        form->OpenAtStart(path(c.name));
        EXPECT_EQ(errors, QStringList{c.message}) << c.name;
        EXPECT_EQ(picture(), whitePicture()) << c.name;
        EXPECT_TRUE(form->FileName.isEmpty()) << c.name;
        EXPECT_FALSE(form->Modified) << c.name;
        EXPECT_TRUE(form->stbMain->panelText(0).isEmpty()) << c.name;
    }
}

// A run-length bitmap of a few bytes may stand for a large picture; it opens like any other.
TEST_F(FilesTest, ATinyRunLengthBitmapOfALargeSizeOpens) {
    BitmapFile tiny;
    tiny.width = 2500;
    tiny.height = 1800;
    tiny.bitsPerPixel = 4;
    // Compression 2 is run-length coding with four bits a pixel. The bytes 200, 0x11 give 200
    // pixels of palette entry 1, and 0, 1 end the bitmap. Four bytes thus stand for 4.5 million
    // pixels, and those never mentioned take entry 0.
    tiny.compression = 2;
    tiny.palette = {0x808080, 0xff0000};
    tiny.pixels = bytesOf({200, 0x11, 0, 1});
    writeBytes(path("tiny.bmp"), tiny.bytes());
    scriptOpen(path("tiny.bmp"));
    form->mmiOpenFile->trigger();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    ASSERT_EQ(picture().width(), 2500);
    ASSERT_EQ(picture().height(), 1800);
    // Bitmap rows are stored from the bottom up, so the run lies in row 1799. It covers columns 0
    // to 199 in red, and column 200 is the first to show the grey of entry 0.
    EXPECT_EQ(picture().pixel(199, 1799), colours::red);
    EXPECT_EQ(picture().pixel(200, 1799), Colour{0x808080});
    EXPECT_EQ(form->FileName, path("tiny.bmp"));
}

TEST_F(FilesTest, CommandLineFileOpensWithoutAPrompt) {
    ASSERT_TRUE(gradient(120, 90).save(path("start.bmp"), "BMP"));
    // The path is handed over directly, without the Open dialog. The picture has to end up
    // unmodified, as after an ordinary Open.
    form->OpenAtStart(path("start.bmp"));
    EXPECT_EQ(picture().width(), 120);
    EXPECT_EQ(form->FileName, path("start.bmp"));
    EXPECT_EQ(form->stbMain->panelText(0), path("start.bmp"));
    EXPECT_FALSE(form->Modified);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

// FileName is a full path: a relative one from the command line is taken from the current folder.
TEST_F(FilesTest, RelativeCommandLinePathBecomesAFullFileName) {
    ASSERT_TRUE(QDir().mkpath(path("sub")));
    ASSERT_TRUE(gradient(30, 20).save(path("rel.bmp"), "BMP"));
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back right after the open,
    // before any check, and later tests are not affected.
    ASSERT_TRUE(QDir::setCurrent(path("sub")));
    form->OpenAtStart("../rel.bmp");
    QDir::setCurrent(before);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    // From sub, ../rel.bmp leads to the file in the folder above. The name kept must be that full
    // path with no dots left in it.
    EXPECT_EQ(form->FileName, path("rel.bmp"));
    EXPECT_EQ(form->stbMain->panelText(0), path("rel.bmp"));
    // Saving after the folder changed still writes the file that was opened.
    scribble();
    form->mmiSaveFile->trigger();
    EXPECT_EQ(bitmapOf(QImage(path("rel.bmp"))), picture());
}

// The name is not kept when the open fails, so a later Save cannot create the absent file without
// asking for a name.
TEST_F(FilesTest, CommandLineFileThatFailsLeavesTheWhitePicture) {
    form->OpenAtStart(path("absent.jpg"));
    EXPECT_EQ(errors, QStringList{"Cannot open file " + path("absent.jpg")});
    EXPECT_EQ(picture(), whitePicture());
    EXPECT_TRUE(form->FileName.isEmpty());
}

}  // namespace
}  // namespace formtest
