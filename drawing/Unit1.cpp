/*
 * Builds a fixed-size dialog whose lengths and font sizes are given in design pixels and converted
 * by one scale factor, read from the primary screen at construction. The dialog is centred last,
 * once its size is set. The OK button hides the dialog without destroying it, so the same object
 * can be shown again.
 */
#include "Unit1.h"

#include "BevelPanel.h"
#include "NamedControls.h"
#include "ScreenPlacement.h"
#include "WindowBorders.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <cmath>

using doodle::named;
using doodle::placedLabel;

TAboutBox* AboutBox = nullptr;

namespace {

int screenPixelsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the design density is used, which makes Scaled return its argument
    // unchanged.
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : TAboutBox::DesignPixelsPerInch;
}

QFont formFont(int pixelHeight) {
    QFont font("MS Sans Serif");
    // The size is set in pixels, not points, so the text grows by the same factor as the layout.
    font.setPixelSize(pixelHeight);
    return font;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent), pixelsPerInch_(screenPixelsPerInch()) {
    setObjectName("AboutBox");
    setWindowTitle("About Doodlebox");
    setFont(formFont(Scaled(12)));
    setFixedSize(Scaled(298), Scaled(213));
    setModal(false);
    setWindowFlags(doodle::DialogBorder);

    using Bevel = doodle::BevelPanel::Bevel;
    Panel1 = named(new doodle::BevelPanel(Bevel::Lowered, Bevel::Raised, this), "Panel1");
    Panel1->setGeometry(Scaled(8), Scaled(8), Scaled(281), Scaled(161));

    ProductName = named(new QLabel("Doodlebox", Panel1), "ProductName");
    ProductName->setFont(formFont(Scaled(13)));
    ProductName->move(Scaled(112), Scaled(16));
    // The label takes the size of its text in the current font, so the font has to be set first.
    ProductName->adjustSize();
    Version = placedLabel(Panel1, "Version", "Version 1.0", Scaled(115), Scaled(40));
    Copyright = placedLabel(Panel1, "Copyright", "The Doodlebox team", Scaled(104), Scaled(72));
    Comments = placedLabel(Panel1, "Comments", "doodlebox@example.org", Scaled(92), Scaled(96));
    ReleaseDate = placedLabel(Panel1, "ReleaseDate", "December 2026", Scaled(120), Scaled(128));

    OKButton = named(new QPushButton("OK", this), "OKButton");
    OKButton->setGeometry(Scaled(111), Scaled(180), Scaled(75), Scaled(25));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);

    doodle::centreOnScreen(*this);
}

int TAboutBox::Scaled(int designPixels) const {
    // To the nearest pixel, halves up.
    const long long product = static_cast<long long>(designPixels) * pixelsPerInch_;
    // Adding half the divisor makes the truncating division round: at 96 pixels per inch, 298
    // gives 28608, plus 53 is 28661, and divided by 106 that is 270.
    return static_cast<int>((product + DesignPixelsPerInch / 2) / DesignPixelsPerInch);
}

void TAboutBox::OKButtonClick() { hide(); }
