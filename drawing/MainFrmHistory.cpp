// TMainForm: undo and redo of the changes to the picture.
#include "MainFrm.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

using namespace doodle;

// Each item is inserted before the entry that headed the menu when the method began, so the result
// reads Undo, Redo, separator, then the old entries. In an empty menu value(0) gives null, and
// insertAction then appends.
void TMainForm::createHistoryItems() {
    QAction* first = Editt->actions().value(0);
    auto add = [&](QAction* action, const char* name) {
        action->setObjectName(name);
        Editt->insertAction(first, action);
        return action;
    };
    mmiUndo = add(new QAction("&Undo", Editt), "mmiUndo");
    mmiUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    mmiRedo = add(new QAction("&Redo", Editt), "mmiRedo");
    mmiRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    N3 = add(new QAction(Editt), "N3");
    N3->setSeparator(true);
    connect(mmiUndo, &QAction::triggered, this, [this] { Guarded([this] { mmiUndoClick(); }); });
    connect(mmiRedo, &QAction::triggered, this, [this] { Guarded([this] { mmiRedoClick(); }); });
}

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
    // The outline is drawn by inverting pixels, so drawing it again erases it only while the
    // pixels beneath are unchanged; stepping first would leave marks behind.
    removeSelectionOutline();
    imgDrawingPad->changed(forward ? history_.redo(Picture()) : history_.undo(Picture()));
    Modified = !history_.isAtSaved();
    updateHistoryItems();
}
