/*
 * Shows the font controls of the text tool and turns their state into a QFont and back. The font
 * widgets and the background box all feed changed(), which carries no data, so a listener reads
 * chosenFont() and opaque() afterwards. The font dialog button changes nothing here and only asks
 * for the dialog through fontDialogRequested(); a font picked elsewhere enters through
 * setChosenFont().
 */
#include "TextToolBar.h"

#include <QCheckBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

namespace doodle {

namespace {
// apply points to the QFont setter for one style, so the button's label is drawn in the style it
// switches on.
QToolButton* styleButton(QWidget* parent, const char* name, const QString& text, void (QFont::*apply)(bool)) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setCheckable(true);
    QFont look = button->font();
    (look.*apply)(true);
    button->setFont(look);
    return button;
}
}  // namespace

TextToolBar::TextToolBar(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName("TextToolBar");
    setWindowTitle("Text");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    family = new QFontComboBox(this);
    family->setObjectName("TextFontFamily");
    size = new QSpinBox(this);
    size->setObjectName("TextFontSize");
    size->setRange(4, 400);
    size->setValue(12);
    bold = styleButton(this, "TextBold", "B", &QFont::setBold);
    italic = styleButton(this, "TextItalic", "I", &QFont::setItalic);
    underline = styleButton(this, "TextUnderline", "U", &QFont::setUnderline);
    background = new QCheckBox("Background", this);
    background->setObjectName("TextBackground");
    background->setToolTip("Text on the inner colour");
    fontDialog = new QToolButton(this);
    fontDialog->setObjectName("TextFontDialog");
    fontDialog->setText("Font...");
    for (QWidget* w : std::initializer_list<QWidget*>{family, size, bold, italic, underline, background, fontDialog})
        layout->addWidget(w);
    connect(family, &QFontComboBox::currentFontChanged, this, &TextToolBar::changed);
    connect(size, &QSpinBox::valueChanged, this, &TextToolBar::changed);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{bold, italic, underline, background})
        connect(b, &QAbstractButton::toggled, this, &TextToolBar::changed);
    connect(fontDialog, &QToolButton::clicked, this, &TextToolBar::fontDialogRequested);
}

QFont TextToolBar::chosenFont() const {
    QFont font = family->currentFont();
    // The size counts pixels, not points; setting it replaces any point size the family box's font
    // carries.
    font.setPixelSize(size->value());
    font.setBold(bold->isChecked());
    font.setItalic(italic->isChecked());
    font.setUnderline(underline->isChecked());
    return font;
}

void TextToolBar::setChosenFont(const QFont& font) {
    {
        // Without the blockers each setter below could emit changed() while the other widgets
        // still show the old font. The background box is left as it was.
        const QSignalBlocker blockers[] = {QSignalBlocker(family), QSignalBlocker(size), QSignalBlocker(bold),
                                           QSignalBlocker(italic), QSignalBlocker(underline)};
        family->setCurrentFont(font);
        // pixelSize() is -1 for a font sized in points, so the points are converted at 96 dpi: 12
        // pt gives 16, 10 pt gives 13.33, cut to 13. The spin box then holds the result within 4
        // to 400.
        size->setValue(font.pixelSize() > 0 ? font.pixelSize() : int(font.pointSizeF() * 4 / 3));
        bold->setChecked(font.bold());
        italic->setChecked(font.italic());
        underline->setChecked(font.underline());
    }
    emit changed();
}

bool TextToolBar::opaque() const { return background->isChecked(); }

}  // namespace doodle
