// Long work shows the platform's busy cursor: Open, Save, Print and Paste show it while they
// read, write, print or take the picture, and restore it when they end, also by a failure,
// before the error box; the dialogs and the prompt they show run with the normal cursor.
#include "form_fixture.h"

#include "BusyCursor.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace formtest {
namespace {

QString cursorNow() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor ? "busy" : cursor ? "other" : "normal";
}

// A printer that notes the cursor while it is handed the picture, and prints nothing.
class WatchingPrinter : public doodle::Printer {
public:
    explicit WatchingPrinter(QStringList& seen) : seen_(seen) {}
    void BeginDoc() override {}
    void StretchDraw(const QRect&, const QImage&) override { seen_ << "printing: " + cursorNow(); }
    void EndDoc() override {}

private:
    QStringList& seen_;
};

// Clipboard contents that note the cursor while Paste takes them.
class WatchedPicture : public QMimeData {
public:
    explicit WatchedPicture(QStringList& seen) : seen_(seen) { setImageData(QImage(8, 8, QImage::Format_RGB32)); }

protected:
    QVariant retrieveData(const QString& type, QMetaType as) const override {
        seen_ << "pasting: " + cursorNow();
        return QMimeData::retrieveData(type, as);
    }

private:
    QStringList& seen_;
};

class BusyTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        // Open replaces the history, which shows on the Undo item while the picture is read in.
        QObject::connect(form->mmiUndo, &QAction::enabledChanged, form.get(),
                         [this] { seen << "history: " + cursorNow(); });
        form->OpenDialog.setScript([this](doodle::FileDialog& d) {
            seen << "open dialog: " + cursorNow();
            d.FileName = file;
            return true;
        });
        form->SaveDialog.setScript([this](doodle::FileDialog& d) {
            seen << "save dialog: " + cursorNow();
            d.FileName = dir.filePath("saved.png");
            return true;
        });
        form->ConfirmBox.setScript([this](const QString&, const QString&) {
            seen << "prompt: " + cursorNow();
            return doodle::ConfirmBox::Answer::No;
        });
        form->PrintDialog1.setPrinter(std::make_unique<WatchingPrinter>(seen));
        form->PrintDialog1.setScript([this](QPrinter&) {
            seen << "print dialog: " + cursorNow();
            return true;
        });
        doodle::ErrorBox::setScript([this](const QString&) { seen << "error box: " + cursorNow(); });
    }

    QTemporaryDir dir;
    QString file;
    QStringList seen;
};

TEST_F(BusyTest, LongWorkShowsTheBusyCursorAndDialogsTheNormalOne) {
    struct Case {
        const char* name;
        std::function<void()> run;
        QStringList expected;
    };
    const Case cases[] = {
        {"Save As", [&] { form->mmiSaveAs->trigger(); }, {"save dialog: normal"}},
        {"Open",
         [&] {
             file = dir.filePath("saved.png");
             drag({{10, 10}, {50, 50}});  // a change to ask about, and to undo
             form->mmiOpenFile->trigger();
         },
         {"history: normal", "open dialog: normal", "prompt: normal", "history: busy"}},
        {"Open of a file that cannot be read",
         [&] {
             file = dir.filePath("missing.bmp");
             form->mmiOpenFile->trigger();
         },
         {"open dialog: normal", "error box: normal"}},
        {"Print", [&] { form->Print1->trigger(); }, {"print dialog: normal", "printing: busy"}},
        {"Paste",
         [&] {
             QGuiApplication::clipboard()->setMimeData(new WatchedPicture(seen));
             seen.clear();
             form->mmiPaste->trigger();
         },
         {"pasting: busy"}},
    };
    for (const Case& c : cases) {
        seen.clear();
        const int shownBefore = doodle::BusyCursor::timesShown();
        c.run();
        EXPECT_EQ(seen.join("; ").toStdString(), c.expected.join("; ").toStdString()) << c.name;
        EXPECT_EQ(doodle::BusyCursor::timesShown(), shownBefore + 1) << c.name;
        EXPECT_EQ(cursorNow(), "normal") << c.name << ": restored afterwards";
    }
}

}  // namespace
}  // namespace formtest
