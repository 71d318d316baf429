// The dialog and message box seams: the real confirmation box's buttons and Escape, scripted
// file dialogs, the default extension and the filter text.
#include "Dialogs.h"
#include "MessageBoxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using doodle::ConfirmBox;
using doodle::FileDialog;

// Acts on the confirmation box once it is up, as the user would.
ConfirmBox::Answer answerRealBox(const std::function<void(QMessageBox&)>& act) {
    // Queued before ask is called, because ask blocks in the box's own event loop; the timer fires
    // once that loop runs. The lambda keeps its own copy of act.
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    });
    ConfirmBox confirm;
    // Returns only after the box has closed, so act has to close it, by a button, a key or a call.
    return confirm.ask(nullptr, "Confirm", "File has changed, save?");
}

// Compares the full label including the mnemonic's ampersand, so "&Yes" matches and "Yes" does
// not. Returns null when no label matches.
QPushButton* buttonNamed(QMessageBox& box, const QString& text) {
    for (QAbstractButton* b : box.buttons())
        if (b->text() == text) return qobject_cast<QPushButton*>(b);
    return nullptr;
}

TEST(ConfirmBoxTest, RealBoxAsksWithCaptionTextAndThreeButtons) {
    QString caption, text;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Capturing locals by reference works because answerRealBox does not return before the box is
    // closed. The values are copied out while the box still exists and compared afterwards.
    answerRealBox([&](QMessageBox& box) {
        caption = box.windowTitle();
        text = box.text();
        icon = box.icon();
        for (QAbstractButton* b : box.buttons()) buttons << b->text();
        box.reject();
    });
    EXPECT_EQ(caption, "Confirm");
    EXPECT_EQ(text, "File has changed, save?");
    EXPECT_EQ(icon, QMessageBox::Question);
    // The order of the buttons depends on the platform's layout, so they are sorted first; the
    // ampersand sorts before letters, which puts "Cancel" last.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"&No", "&Yes", "Cancel"}));
}

TEST(ConfirmBoxTest, RealBoxAnswersByTheButtonChosenAndEscapeCancels) {
    struct Case {
        const char* action;
        std::function<void(QMessageBox&)> act;
        ConfirmBox::Answer expected;
    };
    // Escape and closing the window give no button's answer of their own and must count as Cancel,
    // so that leaving the box is never taken for Yes or No.
    const Case cases[] = {
        {"Yes", [](QMessageBox& b) { buttonNamed(b, "&Yes")->click(); }, ConfirmBox::Answer::Yes},
        {"No", [](QMessageBox& b) { buttonNamed(b, "&No")->click(); }, ConfirmBox::Answer::No},
        {"Cancel", [](QMessageBox& b) { buttonNamed(b, "Cancel")->click(); }, ConfirmBox::Answer::Cancel},
        {"Escape", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, ConfirmBox::Answer::Cancel},
        {"close", [](QMessageBox& b) { b.close(); }, ConfirmBox::Answer::Cancel},
    };
    for (const Case& c : cases) EXPECT_EQ(answerRealBox(c.act), c.expected) << c.action;
}

TEST(ConfirmBoxTest, ScriptAnswersInTheBoxsPlace) {
    ConfirmBox confirm;
    QString asked;
    // With a script set, no timer is needed: ask passes on the caption and text and returns the
    // script's answer.
    confirm.setScript([&](const QString& caption, const QString& text) {
        asked = caption + "|" + text;
        return ConfirmBox::Answer::No;
    });
    EXPECT_EQ(confirm.ask(nullptr, "Confirm", "Sure?"), ConfirmBox::Answer::No);
    EXPECT_EQ(asked, "Confirm|Sure?");
}

TEST(ErrorBoxTest, ScriptReceivesTheTextAndCanBeRemoved) {
    QStringList shown;
    // The script belongs to the class, not to an object, so it stays in force until replaced. It
    // also refers to the local list.
    doodle::ErrorBox::setScript([&](const QString& text) { shown << text; });
    doodle::ErrorBox::show("Cannot open file x");
    EXPECT_EQ(shown, QStringList{"Cannot open file x"});
    // An empty function removes the script. Without this, later tests would call a lambda whose
    // list no longer exists.
    doodle::ErrorBox::setScript({});
    // With the script gone the real box comes up; close it as soon as it shows.
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    doodle::ErrorBox::show("second");
    // Still one entry, which shows that the second text did not go to the removed script.
    EXPECT_EQ(shown.size(), 1);
}

TEST(FileDialogTest, DefaultExtensionIsAddedOnlyToNamesWithout) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // Only a dot in the last part of the path counts, so "/tmp/dir.d/picture" still gets ".jpg". A
    // lone dot at the end is completed instead of doubled, an existing extension keeps its case,
    // and an empty name stays empty.
    const Case cases[] = {{"/tmp/picture", "/tmp/picture.jpg"},     {"/tmp/picture.bmp", "/tmp/picture.bmp"},
                          {"/tmp/picture.JPG", "/tmp/picture.JPG"}, {"/tmp/dir.d/picture", "/tmp/dir.d/picture.jpg"},
                          {"/tmp/picture.", "/tmp/picture.jpg"},    {"", ""}};
    for (const Case& c : cases) EXPECT_EQ(doodle::withDefaultExtension(c.name, "jpg"), c.expected) << c.name;
    EXPECT_EQ(doodle::withDefaultExtension("/tmp/picture", ""), "/tmp/picture");
}

TEST(FileDialogTest, FilterTextBecomesQtNameFilters) {
    // The text alternates labels and patterns, separated by bars. The patterns replace the
    // bracketed part of the label, with spaces for semicolons, and "*.*" becomes "*".
    EXPECT_EQ(
        doodle::qtNameFilters("Jpeg files (*.jpg;*.jpeg)|*.jpg;*.jpeg|Bitmap files (*.bmp)|*.bmp|All files (*.*)|*.*"),
        (QStringList{"Jpeg files (*.jpg *.jpeg)", "Bitmap files (*.bmp)", "All files (*)"}));
    // A label without brackets gets them added, and the empty pattern between the two semicolons
    // is dropped.
    EXPECT_EQ(doodle::qtNameFilters("Pictures|*.png;;*.gif"), QStringList{"Pictures (*.png *.gif)"});
    // "*.*" means every file, also one without an extension, which Qt's "*.*" would hide.
    EXPECT_EQ(doodle::qtNameFilters("Everything|*.*;*.bmp"), QStringList{"Everything (* *.bmp)"});
    EXPECT_TRUE(doodle::qtNameFilters("").isEmpty());
}

TEST(FileDialogTest, ScriptedExecuteReturnsTheChosenNameWithTheDefaultExtension) {
    FileDialog dialog(FileDialog::Kind::Save);
    dialog.DefaultExt = "jpg";
    // The script receives the dialog itself and sets FileName as a user would; its result stands
    // for accepting or cancelling.
    dialog.setScript([](FileDialog& d) {
        d.FileName = "/tmp/typed";
        return true;
    });
    EXPECT_TRUE(dialog.Execute(nullptr));
    // The extension is added after the script has returned, so scripted names take the same final
    // step as typed ones.
    EXPECT_EQ(dialog.FileName, "/tmp/typed.jpg");
    dialog.setScript([](FileDialog& d) {
        d.FileName = "/tmp/other";
        return false;
    });
    EXPECT_FALSE(dialog.Execute(nullptr));
    // The cancelled run counts as well as the accepted one.
    EXPECT_EQ(dialog.executeCount(), 2);
}

// The real Qt dialog, answered by typing a name and accepting, as the user would.
TEST(FileDialogTest, RealDialogReturnsTheTypedNameAndFilterWithTheDefaultExtension) {
    struct Case {
        FileDialog::Kind kind;
        const char* typed;
        const char* expected;
    };
    const QString folder = QDir::tempPath();
    const Case cases[] = {{FileDialog::Kind::Save, "doodle-typed", "doodle-typed.jpg"},
                          {FileDialog::Kind::Open, "doodle-not-there.bmp", "doodle-not-there.bmp"}};
    for (const Case& c : cases) {
        FileDialog dialog(c.kind);
        dialog.Filter = "Jpeg files (*.jpg;*.jpeg)|*.jpg;*.jpeg|Bitmap files (*.bmp)|*.bmp|All files (*.*)|*.*";
        dialog.DefaultExt = "jpg";
        QStringList filtersShown;
        // Has to be queued before Execute, which blocks until the dialog is finished; that is also
        // why the locals can be captured by reference.
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            filtersShown = shown->nameFilters();
            shown->setDirectory(folder);
            shown->selectFile(c.typed);
            // Invoked by name because accept is protected in QFileDialog.
            QMetaObject::invokeMethod(shown, "accept");
        });
        ASSERT_TRUE(dialog.Execute(nullptr)) << c.typed;
        EXPECT_EQ(dialog.FileName, QDir(folder).filePath(c.expected));
        EXPECT_EQ(filtersShown.size(), 3);
        // Entries are numbered from 1, and nothing here chose another one.
        EXPECT_EQ(dialog.FilterIndex, 1);
    }
}

// A save dialog gives a name typed without extension the chosen type's extension, and the
// default extension only where the type takes any name; an open dialog always the default.
TEST(FileDialogTest, RealSaveDialogGivesATypedNameTheChosenTypesExtension) {
    struct Case {
        FileDialog::Kind kind;
        const char* type;
        const char* typed;
        const char* expected;
        int filterIndex;
    };
    // An extension already typed wins over the chosen type, as "doodle-typed.jpeg" under the
    // bitmap type shows. The last row has the same type and typed name as the second, but as an
    // open dialog it ends in ".jpg".
    const Case cases[] = {
        {FileDialog::Kind::Save, "Jpeg files (*.jpg *.jpeg)", "doodle-typed", "doodle-typed.jpg", 1},
        {FileDialog::Kind::Save, "Bitmap files (*.bmp)", "doodle-typed", "doodle-typed.bmp", 2},
        {FileDialog::Kind::Save, "All files (*)", "doodle-typed", "doodle-typed.jpg", 3},
        {FileDialog::Kind::Save, "PNG files (*.png)", "doodle-typed", "doodle-typed.png", 4},
        {FileDialog::Kind::Save, "Bitmap files (*.bmp)", "doodle-typed.jpeg", "doodle-typed.jpeg", 2},
        {FileDialog::Kind::Open, "Bitmap files (*.bmp)", "doodle-typed", "doodle-typed.jpg", 2},
    };
    const QString folder = QDir::tempPath();
    for (const Case& c : cases) {
        FileDialog dialog(c.kind);
        dialog.Filter =
            "Jpeg files (*.jpg;*.jpeg)|*.jpg;*.jpeg|Bitmap files (*.bmp)|*.bmp|All files (*.*)|*.*|"
            "PNG files (*.png)|*.png";
        dialog.DefaultExt = "jpg";
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            shown->setDirectory(folder);
            // The type is given in its converted Qt form, with spaces between patterns, since that
            // is what the dialog lists. It is chosen before the name is entered and accepted.
            shown->selectNameFilter(c.type);
            shown->selectFile(c.typed);
            QMetaObject::invokeMethod(shown, "accept");
        });
        ASSERT_TRUE(dialog.Execute(nullptr)) << c.type;
        EXPECT_EQ(dialog.FileName, QDir(folder).filePath(c.expected)) << c.type;
        EXPECT_EQ(dialog.FilterIndex, c.filterIndex) << c.type;
    }
}

TEST(FileDialogTest, FilterEntriesNameTheirExtension) {
    const QString filter =
        "Jpeg files (*.jpg;*.jpeg)|*.jpg;*.jpeg|Bitmap files (*.bmp)|*.bmp|All files (*.*)|*.*|"
        "PNG files (*.png)|*.png|Some|*.b?p|Broken";
    // Indexes run from 1, so 0 and 7 are out of range and give nothing. Entry 1 gives the first of
    // its two patterns; "*.*" (3), the wildcard "*.b?p" (5) and the label without a pattern (6)
    // name no single extension.
    const char* const expected[] = {"", "jpg", "bmp", "", "png", "", "", ""};
    for (int index = 0; index < 8; ++index) EXPECT_EQ(doodle::filterExtension(filter, index), expected[index]) << index;
}

TEST(FileDialogTest, RealDialogCancelledReturnsFalse) {
    FileDialog dialog(FileDialog::Kind::Open);
    // Set beforehand to show that cancelling leaves the earlier name as it was, without adding or
    // clearing anything.
    dialog.FileName = "kept";
    QTimer::singleShot(0, [] {
        if (QWidget* shown = QApplication::activeModalWidget()) QTest::keyClick(shown, Qt::Key_Escape);
    });
    EXPECT_FALSE(dialog.Execute(nullptr));
    EXPECT_EQ(dialog.FileName, "kept");
}

}  // namespace
