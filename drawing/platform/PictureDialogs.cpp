#include "PictureDialogs.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <initializer_list>

namespace doodle {
namespace {

// A dialog with a form and OK / Cancel below it; OK is the default button.
struct FormDialog {
    QDialog dialog;
    QFormLayout* form;
    FormDialog(QWidget* parent, const QString& title, const char* name) : dialog(parent) {
        dialog.setWindowTitle(title);
        dialog.setObjectName(name);
        auto* layout = new QVBoxLayout(&dialog);
        form = new QFormLayout;
        layout->addLayout(form);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
    }
    bool run() { return dialog.exec() == QDialog::Accepted; }
};

QSpinBox* spinBox(QWidget* parent, const char* name, int minimum, int maximum, int value, const QString& suffix) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

// Radio buttons, one per caption, the one at checked chosen and focused, so the arrow keys
// move the choice from there; returns their group.
QButtonGroup* choices(FormDialog& d, const QString& label, std::initializer_list<const char*> captions, int checked) {
    auto* group = new QButtonGroup(&d.dialog);
    int id = 0;
    for (const char* caption : captions) {
        auto* button = new QRadioButton(caption, &d.dialog);
        button->setObjectName(QString("choice%1").arg(id));
        group->addButton(button, id);
        d.form->addRow(id == 0 ? label : QString(), button);
        if (id == checked) {
            button->setChecked(true);
            button->setFocus();
        }
        ++id;
    }
    return group;
}

}  // namespace

bool AttributesDialog::show(QWidget* parent) {
    FormDialog d(parent, "Attributes", "AttributesDialog");
    auto* width = new QLineEdit(WidthText, &d.dialog);
    auto* height = new QLineEdit(HeightText, &d.dialog);
    width->setObjectName("edtWidth");
    height->setObjectName("edtHeight");
    d.form->addRow("&Width (pixels):", width);
    d.form->addRow("&Height (pixels):", height);
    width->setFocus();
    if (!d.run()) return false;
    WidthText = width->text();
    HeightText = height->text();
    return true;
}

bool StretchSkewDialog::show(QWidget* parent) {
    FormDialog d(parent, "Stretch and Skew", "StretchSkewDialog");
    auto* horizontal = spinBox(&d.dialog, "spnHorizontalStretch", 1, MAX_STRETCH_PERCENT, HorizontalStretch, " %");
    auto* vertical = spinBox(&d.dialog, "spnVerticalStretch", 1, MAX_STRETCH_PERCENT, VerticalStretch, " %");
    d.form->addRow("Stretch &horizontally:", horizontal);
    d.form->addRow("Stretch &vertically:", vertical);
    QButtonGroup* filter = choices(d, "Stretch by:", {"&Smooth", "&Nearest neighbour"}, Smooth ? 0 : 1);
    horizontal->setFocus();
    auto* skewAcross = spinBox(&d.dialog, "spnHorizontalSkew", -89, 89, HorizontalSkew, QString::fromUtf8(" °"));
    auto* skewDown = spinBox(&d.dialog, "spnVerticalSkew", -89, 89, VerticalSkew, QString::fromUtf8(" °"));
    d.form->addRow("Skew h&orizontally:", skewAcross);
    d.form->addRow("Skew v&ertically:", skewDown);
    if (!d.run()) return false;
    HorizontalStretch = horizontal->value();
    VerticalStretch = vertical->value();
    Smooth = filter->checkedId() == 0;
    HorizontalSkew = skewAcross->value();
    VerticalSkew = skewDown->value();
    return true;
}

bool FlipRotateDialog::show(QWidget* parent) {
    FormDialog d(parent, "Flip and Rotate", "FlipRotateDialog");
    QButtonGroup* group = choices(d, "Flip or rotate:",
                                  {"Flip &horizontal", "Flip &vertical", "Rotate by &90 degrees",
                                   "Rotate by &180 degrees", "Rotate by &270 degrees"},
                                  static_cast<int>(Chosen));
    if (!d.run()) return false;
    Chosen = static_cast<Choice>(group->checkedId());
    return true;
}

}  // namespace doodle
