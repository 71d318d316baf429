// TMainForm: the File menu, the save prompt and the picture files.
#include "MainFrm.h"

#include "PictureFiles.h"

using namespace doodle;

namespace {
const QString FileFilter = "Jpeg files (*.jpg;*.jpeg)|*.jpg;*.jpeg|Bitmap files (*.bmp)|*.bmp|All files (*.*)|*.*";
}  // namespace

void TMainForm::setUpFileDialogs() {
    for (FileDialog* dialog : {&OpenDialog, &SaveDialog}) {
        dialog->Filter = FileFilter;
        dialog->FilterIndex = 1;
        dialog->DefaultExt = "jpg";
    }
}

bool TMainForm::QuerySave() {
    if (!Modified) return true;
    switch (ConfirmBox.ask(this, "Confirm", "File has changed, save?")) {
    case ConfirmBox::Answer::Yes:
        // A cancelled Save As keeps the changes and abandons the operation; a failed write
        // leaves through the exception and abandons it too.
        return Save();
    case ConfirmBox::Answer::No: return true;
    case ConfirmBox::Answer::Cancel: return false;
    }
    return false;
}

QImage TMainForm::PictureForSaving() {
    if (!SelectionShown) return Picture().toImage();
    // The selection outline is only a mark on the screen: the file gets the picture without it.
    Bitmap copy = Picture();
    Canvas onCopy(copy);
    onCopy.setPen(bandPen_);
    onCopy.setBrush(bandBrush_);
    onCopy.pen().mode = PenMode::pmNotXor;
    onCopy.rectangle(DragStart.x, DragStart.y, DragEnd.x, DragEnd.y);
    return copy.toImage();
}

bool TMainForm::Save() {
    if (FileName.isEmpty()) return SaveAs();
    writePicture(PictureForSaving(), FileName);
    stbMain->setPanelText(0, FileName);
    Modified = false;
    return true;
}

bool TMainForm::SaveAs() {
    if (!SaveDialog.Execute(this)) return false;
    FileName = SaveDialog.FileName;
    return Save();
}

void TMainForm::LoadPicture(const QString& path) {
    // Everything that can fail happens before the window's state is touched.
    Bitmap picture = readPicture(path);
    imgDrawingPad->setPicture(std::move(picture));
    canvas_.resetChangedRect();
    FileName = path;
    stbMain->setPanelText(0, FileName);
    SelectionShown = false;
    Modified = false;
    setPenWidthFromEdit();
    ApplyToolAttributes();
}

void TMainForm::mmiNewFileClick() {
    if (!QuerySave()) return;
    Picture().fill(colours::white);
    imgDrawingPad->changed({0, 0, Picture().width(), Picture().height()});
    FileName.clear();
    stbMain->setPanelText(0, QString());
    SelectionShown = false;
    ApplyToolAttributes();
    Modified = false;
}

void TMainForm::mmiOpenFileClick() {
    if (!OpenDialog.Execute(this)) return;
    if (!QuerySave()) return;
    LoadPicture(OpenDialog.FileName);
}

void TMainForm::mmiSaveFileClick() { Save(); }

void TMainForm::mmiSaveAsClick() { SaveAs(); }

void TMainForm::mmiExitClick() { close(); }

void TMainForm::FormCloseQuery(bool& CanClose) { CanClose = QuerySave(); }

void TMainForm::OpenAtStart(const QString& path) {
    Guarded([&] { LoadPicture(path); });
}
