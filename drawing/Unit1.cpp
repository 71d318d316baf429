#include "Unit1.h"

#include "NamedControls.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

using doodle::placedLabel;

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutBox");
    setWindowTitle("About Doodlebox");
    setFixedSize(298, 213);
    setModal(false);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(8, 8, 281, 161);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);

    ProductName = placedLabel(Panel1, "ProductName", "Doodlebox", 112, 16);
    QFont productFont = ProductName->font();
    productFont.setPointSizeF(productFont.pointSizeF() * 13.0 / 12.0);
    productFont.setBold(true);
    ProductName->setFont(productFont);
    ProductName->adjustSize();
    Version = placedLabel(Panel1, "Version", "Version 1.0", 115, 40);
    Copyright = placedLabel(Panel1, "Copyright", "The Doodlebox team", 104, 72);
    Comments = placedLabel(Panel1, "Comments", "doodlebox@example.org", 92, 96);
    ReleaseDate = placedLabel(Panel1, "ReleaseDate", "December 2026", 120, 128);

    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setGeometry(111, 180, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

void TAboutBox::OKButtonClick() { hide(); }
