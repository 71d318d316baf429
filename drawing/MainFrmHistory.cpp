// TMainForm: undo and redo of the changes to the picture.
#include "MainFrm.h"

#include <QAction>

using namespace doodle;

void TMainForm::startHistory() {
    history_.reset(Picture());
    strokeRect_ = {};
    updateHistoryItems();
}

void TMainForm::updateHistoryItems() {
    mmiUndo->setEnabled(history_.canUndo());
    mmiRedo->setEnabled(history_.canRedo());
}

// Call this once the change is on the picture and while the selection outline is off it, because
// the history is handed the picture as it stands.
void TMainForm::recordPictureChange(const Rect& changed) {
    history_.record(Picture(), changed);
    updateHistoryItems();
}

void TMainForm::removeSelectionOutline() {
    if (!SelectionShown) return;
    eraseBand();
    SelectionShown = false;
}

void TMainForm::mmiUndoClick() { stepHistory(false); }

void TMainForm::mmiRedoClick() { stepHistory(true); }

void TMainForm::stepHistory(bool forward) {
    // During a drag the band is on the picture and the step it makes is not recorded yet.
    if (Dragging || !(forward ? history_.canRedo() : history_.canUndo())) return;
    removeSelectionOutline();
    const int width = Picture().width(), height = Picture().height();
    imgDrawingPad->changed(forward ? history_.redo(Picture()) : history_.undo(Picture()));
    // A step that gave the picture another size repaints what the surface showed of the old one.
    if (Picture().width() != width || Picture().height() != height) imgDrawingPad->update();
    Modified = !history_.isAtSaved();
    updateHistoryItems();
}
