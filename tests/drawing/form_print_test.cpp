// Printing through the main window to a PDF file: the print dialog's printer (set up by the
// script in the user's place) is the one the job runs on; pdftoppm renders the page back.
#include "form_fixture.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

namespace formtest {
namespace {

namespace colours = doodle::colours;

constexpr int Resolution = 1200;     // device units per inch: the target rectangle fits on A4
constexpr int RenderedPerInch = 60;  // pdftoppm: 20 device units to a pixel

// The page as pdftoppm renders it.
QImage rendered(const QString& pdf, const QString& dir) {
    const QString base = dir + "/page";
    QProcess pdftoppm;
    pdftoppm.start("pdftoppm", {"-r", QString::number(RenderedPerInch), "-png", "-singlefile", pdf, base});
    if (!pdftoppm.waitForFinished(30000) || pdftoppm.exitCode() != 0) return {};
    return QImage(base + ".png").convertToFormat(QImage::Format_RGB32);
}

// The bounding rectangle of the page's pixels that are not (nearly) white.
QRect inkBounds(const QImage& page) {
    QRect bounds;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 200) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

bool near(QRgb a, QColor b) {
    return std::abs(qRed(a) - b.red()) < 40 && std::abs(qGreen(a) - b.green()) < 40 &&
           std::abs(qBlue(a) - b.blue()) < 40;
}

// Four quarters of different colours, so that a stretch shows where each ends up.
Bitmap quarters(int width, int height) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y,
                            x < width / 2 ? (y < height / 2 ? colours::red : colours::blue)
                                          : (y < height / 2 ? colours::green : colours::black));
    return bitmap;
}

// A printer that breaks once the job has begun, as a printer out of paper does.
class JammingPrinter : public doodle::Printer {
public:
    void StretchDraw(const QRect&, const QImage&) override { throw doodle::PrintError("Paper jam"); }
    void Abort() override {
        abortedWhilePrinting = Printing();
        doodle::Printer::Abort();
    }
    bool abortedWhilePrinting = false;
};

class PrintTest : public FormFixture {
protected:
    void scriptPdf(const QString& file, bool confirmed = true) {
        form->PrintDialog1.setScript([file, confirmed](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            printer.setResolution(Resolution);
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setFullPage(true);
            return confirmed;
        });
    }
    QString pdf() const { return dir.filePath("page.pdf"); }

    // Prints picture and returns the rendered page.
    QImage print(const Bitmap& bitmap) {
        form->imgDrawingPad->setPicture(bitmap);
        scriptPdf(pdf());
        form->Print1->trigger();
        return rendered(pdf(), dir.path());
    }

    QTemporaryDir dir;
};

// (200, 200)-(7368, 5576) device units are (10, 10)-(368.4, 278.8) on the rendered page.
TEST_F(PrintTest, PictureFillsTheTargetRectangle) {
    const QImage page = print(quarters(1024, 768));
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QRect ink = inkBounds(page);
    EXPECT_NEAR(ink.left(), 10, 1);
    EXPECT_NEAR(ink.top(), 10, 1);
    EXPECT_NEAR(ink.right(), 368, 1);
    EXPECT_NEAR(ink.bottom(), 278, 1);
    EXPECT_TRUE(near(page.pixel(100, 70), Qt::red));
    EXPECT_TRUE(near(page.pixel(280, 70), Qt::green));
    EXPECT_TRUE(near(page.pixel(100, 220), Qt::blue));
    EXPECT_TRUE(near(page.pixel(280, 220), Qt::black));
    EXPECT_EQ(picture(), quarters(1024, 768));
}

TEST_F(PrintTest, SmallerPictureIsStretchedToTheSameRectangle) {
    const QImage page = print(quarters(500, 500));
    ASSERT_FALSE(page.isNull());
    const QRect ink = inkBounds(page);
    EXPECT_NEAR(ink.left(), 10, 1);
    EXPECT_NEAR(ink.right(), 368, 1);
    EXPECT_NEAR(ink.bottom(), 278, 1);
    // The middle of the picture lies in the middle of the rectangle: (189.2, 144.4).
    EXPECT_TRUE(near(page.pixel(185, 140), Qt::red));
    EXPECT_TRUE(near(page.pixel(193, 140), Qt::green));
    EXPECT_TRUE(near(page.pixel(185, 148), Qt::blue));
    EXPECT_TRUE(near(page.pixel(193, 148), Qt::black));
}

TEST_F(PrintTest, CancelledDialogPrintsNothing) {
    scriptPdf(pdf(), false);
    form->Print1->trigger();
    EXPECT_FALSE(QFile::exists(pdf()));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(PrintTest, PrinterThatCannotStartReportsAndPrintsNothing) {
    const QString unreachable = dir.filePath("no such folder/page.pdf");
    scriptPdf(unreachable);
    form->Print1->trigger();
    EXPECT_EQ(errors, QStringList{"Cannot start printing on " + unreachable});
    EXPECT_FALSE(QFile::exists(unreachable));
}

TEST_F(PrintTest, FailureDuringTheJobAbortsItThenReachesTheErrorBox) {
    auto jamming = std::make_unique<JammingPrinter>();
    JammingPrinter* printer = jamming.get();
    form->PrintDialog1.setPrinter(std::move(jamming));
    scriptPdf(pdf());
    int abortedBeforeTheBox = -1;
    doodle::ErrorBox::setScript([&](const QString& text) {
        errors << text;
        abortedBeforeTheBox = printer->abortedWhilePrinting && !printer->Printing();
    });
    const Bitmap before = picture();
    form->Print1->trigger();
    EXPECT_EQ(errors, QStringList{"Paper jam"});
    EXPECT_EQ(abortedBeforeTheBox, 1);
    EXPECT_FALSE(QFile::exists(pdf()));  // the aborted job leaves no file
    EXPECT_EQ(picture(), before);
    // The printer stays usable for the next job.
    EXPECT_FALSE(printer->Printing());
}

// The printer goes with the window (and with the print dialog before it): a job it finished
// leaves its file, one it was still running leaves none.
TEST_F(PrintTest, APrinterDestroyedAfterAFinishedJobLeavesItsFile) {
    print(quarters(1024, 768));
    ASSERT_TRUE(QFile::exists(pdf()));
    showNewForm();  // the old window, its print dialog and printer are destroyed
    EXPECT_FALSE(rendered(pdf(), dir.path()).isNull());

    const QString running = dir.filePath("running.pdf");
    {
        doodle::Printer printer;
        printer.device().setOutputFormat(QPrinter::PdfFormat);
        printer.device().setOutputFileName(running);
        printer.BeginDoc();
        printer.StretchDraw(QRect(0, 0, 100, 100), quarters(10, 10).toImage());
        ASSERT_TRUE(QFile::exists(running));
    }
    EXPECT_FALSE(QFile::exists(running));
}

}  // namespace
}  // namespace formtest
