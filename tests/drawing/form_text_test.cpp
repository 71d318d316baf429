// The text tool: typed text becomes pixels only inside its box, as one undo step, when another
// tool is chosen, the picture is clicked outside the box, or the picture is saved; Esc drops it.
#include "form_fixture.h"

#include "PictureFiles.h"

#include <QCheckBox>
#include <QTemporaryDir>

namespace formtest {
namespace {

using doodle::Rect;

class TextTool : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        chooseTool(form->sbText);
    }
    void type(const QString& text) { form->TextBox1->typeKey(0, text); }
    void key(int k) { form->TextBox1->typeKey(k, QString()); }
    // The bounding rectangle of the pixels that differ from white, empty when none do.
    Rect changedArea() const {
        Rect r;
        for (int y = 0; y < picture().height(); ++y)
            for (int x = 0; x < picture().width(); ++x)
                if (picture().pixel(x, y) != doodle::colours::white) r = r.united({x, y, x + 1, y + 1});
        return r;
    }
    static bool inside(const Rect& inner, const QRect& box) {
        return inner.left >= box.left() && inner.top >= box.top() && inner.right <= box.right() + 1 &&
               inner.bottom <= box.bottom() + 1;
    }
};

TEST_F(TextTool, CommittedTextChangesOnlyPixelsInsideItsBoxAndUndoes) {
    const std::vector<QString> texts = {"Hello", QString::fromUtf8("Héllo ü 中文"), "two\nlines"};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        drag({{100, 100}, {300, 130}});
        type(text);
        const QRect box = form->TextBox1->pictureBox();
        EXPECT_EQ(picture(), whitePicture()) << "nothing is in the picture while typing";
        const auto steps = form->History().undoCount();
        chooseTool(form->sbLine);  // another tool commits
        const Rect changed = changedArea();
        EXPECT_FALSE(changed.isEmpty());
        EXPECT_TRUE(inside(changed, box));
        EXPECT_EQ(form->History().undoCount(), steps + 1);
        form->mmiUndo->trigger();
        EXPECT_EQ(picture(), whitePicture());
        chooseTool(form->sbText);
    }
}

TEST_F(TextTool, EscapeDropsTheText) {
    drag({{50, 60}, {250, 90}});
    type("gone");
    key(Qt::Key_Escape);
    EXPECT_FALSE(form->TextPending());
    chooseTool(form->sbLine);
    EXPECT_EQ(picture(), whitePicture());
    EXPECT_EQ(form->History().undoCount(), 0u);
}

TEST_F(TextTool, ClickOutsideTheBoxCommitsAndStartsAnother) {
    drag({{50, 60}, {250, 90}});
    type("first");
    const QRect first = form->TextBox1->pictureBox();
    drag({{400, 400}});  // a click: a new box of the default width
    EXPECT_TRUE(form->TextPending());
    EXPECT_EQ(form->TextBox1->pictureBox().topLeft(), QPoint(400, 400));
    EXPECT_TRUE(inside(changedArea(), first));
    EXPECT_FALSE(changedArea().isEmpty());
}

TEST_F(TextTool, EnterGrowsTheBoxDownwardsAndBackspaceTakesWholeCharacters) {
    drag({{10, 10}, {210, 12}});
    type("a");
    const int oneLine = form->TextBox1->pictureBox().height();
    key(Qt::Key_Return);
    type("b");
    EXPECT_GT(form->TextBox1->pictureBox().height(), oneLine);
    EXPECT_EQ(form->TextBox1->pictureBox().top(), 10);
    type(QString::fromUtf8("e\xCC\x81"));         // e and a combining acute accent
    type(QString::fromUtf8("\xF0\x9F\x98\x80"));  // an emoji outside the basic plane
    key(Qt::Key_Backspace);
    EXPECT_EQ(form->TextBox1->text(), QString::fromUtf8("a\nbe\xCC\x81"));
    key(Qt::Key_Backspace);
    EXPECT_EQ(form->TextBox1->text(), "a\nb");
}

TEST_F(TextTool, BackgroundOptionFillsTheBoxWithTheInnerColour) {
    form->TextToolBar1->background->setChecked(true);
    drag({{100, 100}, {160, 120}});
    type("x");
    const QRect box = form->TextBox1->pictureBox();
    chooseTool(form->sbLine);
    // The inner colour is black at start, the text blue: no pixel of the box stays white.
    int white = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) white += picture().pixel(x, y) == doodle::colours::white;
    EXPECT_EQ(white, 0);
    EXPECT_TRUE(inside(changedArea(), box));
}

TEST_F(TextTool, SavingCommitsTheTextFirst) {
    QTemporaryDir dir;
    const QString file = dir.filePath("text.bmp");
    form->SaveDialog.setScript([file](doodle::FileDialog& d) {
        d.FileName = file;
        return true;
    });
    drag({{20, 20}, {220, 50}});
    type("saved");
    form->mmiSaveAs->trigger();
    EXPECT_FALSE(form->TextPending());
    EXPECT_NE(picture(), whitePicture());
    EXPECT_EQ(doodle::Bitmap::fromImage(QImage(file)), picture());
}

TEST_F(TextTool, FontDialogSetsTheToolBarsFont) {
    QFont chosen("DejaVu Serif");
    chosen.setPixelSize(30);
    chosen.setBold(true);
    form->FontDialog1.setScript([&](QFont& f) {
        f = chosen;
        return true;
    });
    form->TextToolBar1->fontDialog->click();
    EXPECT_EQ(form->TextBox1->style().font.pixelSize(), 30);
    EXPECT_TRUE(form->TextBox1->style().font.bold());
    EXPECT_TRUE(form->TextToolBar1->bold->isChecked());
}

}  // namespace
}  // namespace formtest
