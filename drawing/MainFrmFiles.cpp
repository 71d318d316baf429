// TMainForm: the File menu, the save prompt and the picture files.
#include "MainFrm.h"

#include "BusyCursor.h"
#include "PictureFiles.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

using namespace doodle;

namespace {
// PNG opens and saves too, so it is offered after the usual types.
const QString FileFilter =
    "Jpeg files (*.jpg;*.jpeg)|*.jpg;*.jpeg|Bitmap files (*.bmp)|*.bmp|All files (*.*)|*.*|PNG files (*.png)|*.png";

// The one local file a drag carries; empty for anything else (text, several files, remote URLs).
QString droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().front();
    return url.isLocalFile() ? QFileInfo(url.toLocalFile()).absoluteFilePath() : QString();
}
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

// The selection outline is only a mark on the screen: the file gets the picture without it.
QImage TMainForm::PictureForSaving() { return pictureWithoutBand().toImage(); }

bool TMainForm::Save() {
    if (FileName.isEmpty()) return SaveAs();
    {
        const BusyCursor busy;
        writePicture(PictureForSaving(), FileName);
    }
    stbMain->setPanelText(0, FileName);
    Modified = false;
    history_.markSaved();
    rememberRecentFile(FileName);
    return true;
}

bool TMainForm::SaveAs() {
    if (!SaveDialog.Execute(this)) return false;
    FileName = SaveDialog.FileName;
    return Save();
}

void TMainForm::LoadPicture(const QString& path) {
    const BusyCursor busy;
    // Everything that can fail happens before the window's state is touched.
    Bitmap picture = readPicture(path);
    imgDrawingPad->setPicture(std::move(picture));
    canvas_.resetChangedRect();
    FileName = path;
    stbMain->setPanelText(0, FileName);
    SelectionShown = false;
    Dragging = false;  // as in New
    Modified = false;
    startHistory();
    rememberRecentFile(path);
    setPenWidthFromEdit();
    ApplyToolAttributes();
}

void TMainForm::mmiNewFileClick() {
    if (!QuerySave()) return;
    whitenForNew();
    FileName.clear();
    stbMain->setPanelText(0, QString());
    SelectionShown = false;
    Dragging = false;  // a drag in progress ends: its band went with the old contents
    ApplyToolAttributes();
    Modified = false;
    startHistory();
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
    // FileName is a full path, whatever the command line gave.
    Guarded([&] { LoadPicture(QFileInfo(path).absoluteFilePath()); });
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    // The prompt waits until the drop has finished, so the program it came from is not held.
    QMetaObject::invokeMethod(
        this,
        [this, path] {
            Guarded([&] {
                if (QuerySave()) LoadPicture(path);
            });
        },
        Qt::QueuedConnection);
}
