/*
 * Builds one sunken label per width and keeps the pointers in order; an index out of range throws
 * std::out_of_range.
 */
#include "StatusBar.h"

#include <QLabel>

namespace doodle {

StatusBar::StatusBar(const std::vector<int>& panelWidths, QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    for (size_t i = 0; i < panelWidths.size(); ++i) {
        auto* label = new QLabel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setMinimumWidth(panelWidths[i]);
        // Widths {80, 60} give a label fixed at 80 and a last one of at least 60 that stretches.
        if (i + 1 < panelWidths.size()) label->setFixedWidth(panelWidths[i]);
        addWidget(label, i + 1 < panelWidths.size() ? 0 : 1);
        panels_.push_back(label);
    }
}

QString StatusBar::panelText(int index) const { return panel(index)->text(); }

void StatusBar::setPanelText(int index, const QString& text) { panel(index)->setText(text); }

}  // namespace doodle
