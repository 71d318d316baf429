// TAboutBox: the small, non-modal About dialog, created hidden at program start. It is laid
// out for a screen of 106 pixels per inch and scaled, fonts included, to the screen it is on.
#pragma once

#include "BevelPanel.h"

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    static constexpr int DesignPixelsPerInch = 106;

    doodle::BevelPanel* Panel1;  // raised inner and lowered outer bevel
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* Comments;
    QLabel* ReleaseDate;
    QPushButton* OKButton;

    void OKButtonClick();

    // A length of the layout, in pixels of the screen the box is on.
    int Scaled(int designPixels) const;

private:
    int pixelsPerInch_;
};

// The program's About dialog; set by the program entry, null until then.
extern TAboutBox* AboutBox;
