// TAboutBox: the small, non-modal About dialog, created hidden at program start.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* Comments;
    QLabel* ReleaseDate;
    QPushButton* OKButton;

    void OKButtonClick();
};

// The program's About dialog; set by the program entry, null until then.
extern TAboutBox* AboutBox;
