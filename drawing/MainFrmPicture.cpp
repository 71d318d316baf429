// TMainForm: the picture as a whole: select all, crop, its size, stretch and skew, flip and
// rotate, inverting its colours, and the recent files of the File menu.
#include "MainFrm.h"

#include "Flip.h"
#include "Invert.h"
#include "PictureFiles.h"
#include "PictureRegion.h"
#include "Rotate.h"
#include "Skew.h"
#include "Stretch.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include <cmath>
#include <stdexcept>

using namespace doodle;

namespace {

Rect wholeOf(const Bitmap& picture) { return {0, 0, picture.width(), picture.height()}; }

[[noreturn]] void refuse(const QString& message) { throw std::invalid_argument(message.toStdString()); }

int checkedInRange(int value, int lowest, int highest, const char* what) {
    if (value < lowest || value > highest)
        refuse(QString("The %1 %2 is not from %3 to %4").arg(what).arg(value).arg(lowest).arg(highest));
    return value;
}

// A side stretched by percent, never below one pixel.
std::int64_t stretchedSide(int side, int percent) {
    return std::max<std::int64_t>(1, std::llround(side * (percent / 100.0)));
}

}  // namespace

Rect TMainForm::pictureTarget() const {
    const Bitmap& picture = imgDrawingPad->Picture();
    return SelectionShown ? clippedTo(selectionInterior(), picture) : wholeOf(picture);
}

// The outline is drawn in not-xor mode: drawing it again with the pen it was drawn with takes it
// off the picture, and once more puts it back. No operation may see or move its pixels.
Bitmap TMainForm::partWithoutBand(const Rect& rect) {
    if (!SelectionShown) return copyPart(Picture(), rect);
    eraseBand();
    struct PutBack {
        TMainForm& form;
        ~PutBack() { form.eraseBand(); }
    } putBack{*this};
    return copyPart(Picture(), rect);
}

void TMainForm::changeInPlace(void (*operation)(Bitmap&, const Rect&)) {
    const Rect target = pictureTarget();
    if (Dragging || target.isEmpty()) return;
    if (SelectionShown) eraseBand();
    operation(Picture(), target);
    imgDrawingPad->changed(target);
    recordPictureChange(target);
    if (SelectionShown) eraseBand();  // the outline back where it was
    Modified = true;
}

void TMainForm::changeByMaking(const std::function<Bitmap(const Bitmap&)>& make) {
    const Rect target = pictureTarget();
    if (Dragging || target.isEmpty()) return;
    if (target != wholeOf(Picture())) {
        placeInSelection(target, make(partWithoutBand(target)));
        return;
    }
    // A selection of all of the picture changes the picture itself, which would otherwise lose
    // what a block of another size does not cover; the new picture is all selected again.
    const bool selected = SelectionShown;
    removeSelectionOutline();
    replacePicture(make(Picture()));
    if (selected) mmiSelectAllClick();
}

void TMainForm::placeInSelection(const Rect& interior, const Bitmap& block) {
    eraseBand();
    Rect changed = fillPart(Picture(), interior, colours::white);
    changed = changed.united(placePart(Picture(), block, interior.left, interior.top));
    imgDrawingPad->changed(changed);
    recordPictureChange(changed);
    DragStart = {interior.left - 1, interior.top - 1};
    DragEnd = {interior.left + block.width() + 1, interior.top + block.height() + 1};
    allSelected_ = false;
    eraseBand();  // the outline, drawn as before, now round the block
    showSelectionSize();
    Modified = true;
}

void TMainForm::replacePicture(Bitmap picture) {
    const bool sameSize = picture.width() == Picture().width() && picture.height() == Picture().height();
    imgDrawingPad->setPicture(std::move(picture));
    canvas_.resetChangedRect();
    // A picture of the same size is an ordinary step of the whole picture: the history's base
    // still holds the old pixels.
    if (sameSize) history_.record(Picture(), wholeOf(Picture()));
    else history_.recordReplacement(Picture());
    updateHistoryItems();
    Modified = true;
}

void TMainForm::whitenForNew() {
    if (newPictureSize_) imgDrawingPad->setPicture(Bitmap(newPictureSize_->width, newPictureSize_->height));
    else Picture().fill(colours::white);
    canvas_.resetChangedRect();
    imgDrawingPad->update();
}

void TMainForm::mmiSelectAllClick() {
    if (Dragging) return;
    if (CurrentTool != TPadTool::ptRectSelect) chooseTool(TPadTool::ptRectSelect);
    else if (SelectionShown) eraseBand();
    // The outline on the picture's border pixels; its interior is all of the picture all the
    // same (selectionInterior), so nothing of the picture is left out.
    DragStart = {0, 0};
    DragEnd = {Picture().width(), Picture().height()};
    SelectionShown = true;
    allSelected_ = true;
    drawBand();
    showSelectionSize();
}

void TMainForm::mmiCropClick() {
    const Rect interior = pictureTarget();
    if (Dragging || !SelectionShown || interior.isEmpty()) return;
    if (interior == wholeOf(Picture())) {  // the picture stays as it is; the selection is used up
        removeSelectionOutline();
        showSelectionSize();
        return;
    }
    Bitmap part = partWithoutBand(interior);
    eraseBand();
    SelectionShown = false;
    showSelectionSize();
    replacePicture(std::move(part));
}

void TMainForm::mmiAttributesClick() {
    if (Dragging) return;
    AttributesDialog1.WidthText = QString::number(Picture().width());
    AttributesDialog1.HeightText = QString::number(Picture().height());
    if (!AttributesDialog1.Execute(this)) return;
    const PictureSize size = pictureSizeFromText(AttributesDialog1.WidthText, AttributesDialog1.HeightText);
    newPictureSize_ = size;
    if (size.width == Picture().width() && size.height == Picture().height()) return;
    // Growing adds white at the right and bottom, shrinking cuts there.
    Bitmap resized(size.width, size.height);
    removeSelectionOutline();
    showSelectionSize();
    placePart(resized, Picture(), 0, 0);
    replacePicture(std::move(resized));
}

void TMainForm::mmiStretchSkewClick() {
    if (Dragging) return;
    StretchSkewDialog& d = StretchSkewDialog1;
    if (!d.Execute(this)) return;
    const int across =
        checkedInRange(d.HorizontalStretch, 1, StretchSkewDialog::MAX_STRETCH_PERCENT, "horizontal stretch");
    const int down = checkedInRange(d.VerticalStretch, 1, StretchSkewDialog::MAX_STRETCH_PERCENT, "vertical stretch");
    const SkewAngles angles{checkedInRange(d.HorizontalSkew, -MAX_SKEW_DEGREES, MAX_SKEW_DEGREES, "horizontal skew"),
                            checkedInRange(d.VerticalSkew, -MAX_SKEW_DEGREES, MAX_SKEW_DEGREES, "vertical skew")};
    const Rect target = pictureTarget();
    if (target.isEmpty()) return;
    // Every size on the way is checked before anything changes.
    const PictureSize size =
        checkedPictureSize(stretchedSide(target.width(), across), stretchedSide(target.height(), down));
    const bool unchanged = size.width == target.width() && size.height == target.height();
    if (unchanged && angles.horizontal == 0 && angles.vertical == 0) return;
    const SkewedSize slanted = skewedSize(size.width, size.height, angles);
    checkedPictureSize(slanted.width, slanted.height);
    const StretchFilter filter = d.Smooth ? StretchFilter::smooth : StretchFilter::nearest;
    changeByMaking([&](const Bitmap& part) {
        const bool sameSize = size.width == part.width() && size.height == part.height();
        return skewed(sameSize ? part : stretched(part, size.width, size.height, filter), angles);
    });
}

void TMainForm::mmiFlipRotateClick() {
    if (Dragging || !FlipRotateDialog1.Execute(this)) return;
    switch (FlipRotateDialog1.Chosen) {
        case FlipRotateDialog::Choice::FlipHorizontal: changeInPlace(flipHorizontal); break;
        case FlipRotateDialog::Choice::FlipVertical: changeInPlace(flipVertical); break;
        case FlipRotateDialog::Choice::Rotate90:
            changeByMaking([](const Bitmap& b) { return rotated(b, Rotation::by90); });
            break;
        case FlipRotateDialog::Choice::Rotate180:
            changeByMaking([](const Bitmap& b) { return rotated(b, Rotation::by180); });
            break;
        case FlipRotateDialog::Choice::Rotate270:
            changeByMaking([](const Bitmap& b) { return rotated(b, Rotation::by270); });
            break;
    }
}

void TMainForm::mmiInvertColoursClick() { changeInPlace(invertColours); }

// ---- Recent files ----

void TMainForm::rememberRecentFile(const QString& path) {
    recentFiles_.add(path);
    updateRecentFilesMenu();
}

void TMainForm::updateRecentFilesMenu() {
    QMenu* menu = mmiRecentFiles->menu();
    if (!menu) {
        menu = new QMenu(this);
        menu->setObjectName("mmiRecentFilesMenu");
        mmiRecentFiles->setMenu(menu);
    }
    menu->clear();
    int number = 0;
    for (const QString& path : recentFiles_.paths()) {
        QAction* action = menu->addAction(QString("&%1 %2").arg(++number).arg(path));
        action->setObjectName(QString("mmiRecentFile%1").arg(number));
        connect(action, &QAction::triggered, this, [this, path] { Guarded([&] { OpenRecentFile(path); }); });
    }
    mmiRecentFiles->setEnabled(number > 0);
}

void TMainForm::OpenRecentFile(const QString& path) {
    if (!QFileInfo::exists(path)) {
        recentFiles_.remove(path);
        updateRecentFilesMenu();
        throw PictureError(QString("Cannot open file %1").arg(path));
    }
    if (!QuerySave()) return;
    LoadPicture(path);
}
