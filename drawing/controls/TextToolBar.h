// The text tool's small tool bar, floating beside the window while the text tool is chosen:
// font family, size, bold, italic, underline, whether the text has the inner colour behind it,
// and a button for the standard font dialog.
#pragma once

#include <QFont>
#include <QWidget>

class QCheckBox;
class QFontComboBox;
class QSpinBox;
class QToolButton;

namespace doodle {

class TextToolBar : public QWidget {
    Q_OBJECT
public:
    explicit TextToolBar(QWidget* parent = nullptr);

    QFont chosenFont() const;
    void setChosenFont(const QFont& font);
    bool opaque() const;

    QFontComboBox* family;
    QSpinBox* size;
    QToolButton* bold;
    QToolButton* italic;
    QToolButton* underline;
    QCheckBox* background;
    QToolButton* fontDialog;

signals:
    void changed();
    void fontDialogRequested();
};

}  // namespace doodle
