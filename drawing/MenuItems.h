// The main menu: each menu with its control, name and caption, and its items in order, each with
// its control, name, caption, shortcuts and handler. A separator has neither caption nor handler.
// A new item is one line in its menu's list; a new menu is one list and one line in mainMenus.
#pragma once

#include "MainFrm.h"

#include <span>

// One row of a menu, held as constant data that needs no form: the control and the handler are
// pointers to members, so code with a TMainForm applies them to it with .* or ->*. Test the
// caption, not the handler, to tell a separator, since Recent Files has a caption and yet no
// handler.
struct MenuItemInfo {
    QAction* TMainForm::*action;
    const char* name;
    const char* caption;    // null for a separator
    // A key sequence should occur once in all the lists, because Qt triggers neither of two
    // enabled actions that share one in the same window. "Ctrl+Y; Ctrl+Shift+Z" gives Redo two.
    const char* shortcuts;  // portable text, alternatives separated by "; "; null for none
    // Only a member that takes no arguments and returns nothing fits here.
    void (TMainForm::*handler)();
};

struct MenuInfo {
    QMenu* TMainForm::*menu;
    const char* name;
    const char* caption;
    // A view of the list, not a copy, so the list must outlive it, as the namespace-scope arrays
    // below do.
    std::span<const MenuItemInfo> items;
};

// Recent Files needs no handler: updateRecentFilesMenu hangs a submenu on its action and disables
// it while there are no paths.
inline constexpr MenuItemInfo fileMenuItems[] = {
    {&TMainForm::mmiNewFile, "mmiNewFile", "&New", "Ctrl+N", &TMainForm::mmiNewFileClick},
    {&TMainForm::mmiOpenFile, "mmiOpenFile", "&Open...", "Ctrl+O", &TMainForm::mmiOpenFileClick},
    {&TMainForm::mmiSaveFile, "mmiSaveFile", "&Save", "Ctrl+S", &TMainForm::mmiSaveFileClick},
    {&TMainForm::mmiSaveAs, "mmiSaveAs", "Save &As...", "Ctrl+Shift+S", &TMainForm::mmiSaveAsClick},
    {&TMainForm::mmiRecentFiles, "mmiRecentFiles", "Recent &Files", nullptr, nullptr},
    {&TMainForm::N1, "N1", nullptr, nullptr, nullptr},
    {&TMainForm::Print1, "Print1", "P&rint", nullptr, &TMainForm::Print1Click},
    {&TMainForm::N2, "N2", nullptr, nullptr, nullptr},
    {&TMainForm::mmiExit, "mmiExit", "E&xit", "Ctrl+Q", &TMainForm::mmiExitClick},
};

// Crop returns at once without a selection; Select All makes one, changing to the selection tool
// if need be.
inline constexpr MenuItemInfo editMenuItems[] = {
    {&TMainForm::mmiUndo, "mmiUndo", "&Undo", "Ctrl+Z", &TMainForm::mmiUndoClick},
    {&TMainForm::mmiRedo, "mmiRedo", "&Redo", "Ctrl+Y; Ctrl+Shift+Z", &TMainForm::mmiRedoClick},
    {&TMainForm::N3, "N3", nullptr, nullptr, nullptr},
    {&TMainForm::mmiEdit, "mmiEdit", "E&dit", nullptr, &TMainForm::mmiEditClick},
    {&TMainForm::mmiCut, "mmiCut", "Cu&t", "Ctrl+X", &TMainForm::mmiCutClick},
    {&TMainForm::mmiCopy, "mmiCopy", "&Copy", "Ctrl+C", &TMainForm::mmiCopyClick},
    {&TMainForm::mmiPaste, "mmiPaste", "&Paste", "Ctrl+V", &TMainForm::mmiPasteClick},
    {&TMainForm::N4, "N4", nullptr, nullptr, nullptr},
    {&TMainForm::mmiSelectAll, "mmiSelectAll", "Select &All", "Ctrl+A", &TMainForm::mmiSelectAllClick},
    {&TMainForm::mmiCrop, "mmiCrop", "Cr&op to Selection", "Ctrl+Shift+X", &TMainForm::mmiCropClick},
};

// Attributes resizes the whole picture; the others work on the selection if one is shown.
inline constexpr MenuItemInfo imageMenuItems[] = {
    {&TMainForm::mmiAttributes, "mmiAttributes", "&Attributes...", "Ctrl+E", &TMainForm::mmiAttributesClick},
    {&TMainForm::mmiStretchSkew, "mmiStretchSkew", "&Stretch/Skew...", "Ctrl+W", &TMainForm::mmiStretchSkewClick},
    {&TMainForm::mmiFlipRotate, "mmiFlipRotate", "&Flip/Rotate...", "Ctrl+R", &TMainForm::mmiFlipRotateClick},
    {&TMainForm::mmiInvertColours, "mmiInvertColours", "&Invert Colours", "Ctrl+I", &TMainForm::mmiInvertColoursClick},
};

// Show Grid's handler reads isChecked, so it relies on setUpView having made the action checkable.
inline constexpr MenuItemInfo viewMenuItems[] = {
    {&TMainForm::mmiZoomIn, "mmiZoomIn", "Zoom &In", "Ctrl++; Ctrl+=", &TMainForm::mmiZoomInClick},
    {&TMainForm::mmiZoomOut, "mmiZoomOut", "Zoom &Out", "Ctrl+-", &TMainForm::mmiZoomOutClick},
    {&TMainForm::mmiActualSize, "mmiActualSize", "&Actual Size", "Ctrl+0", &TMainForm::mmiActualSizeClick},
    {&TMainForm::mmiFitInWindow, "mmiFitInWindow", "&Fit in Window", nullptr, &TMainForm::mmiFitInWindowClick},
    {&TMainForm::N5, "N5", nullptr, nullptr, nullptr},
    {&TMainForm::mmiShowGrid, "mmiShowGrid", "Show &Grid", "Ctrl+G", &TMainForm::mmiShowGridClick},
};

inline constexpr MenuItemInfo helpMenuItems[] = {
    {&TMainForm::About1, "About1", "&About", nullptr, &TMainForm::About1Click},
};

// This order counts, not that of the lists above: View stands before Image.
inline constexpr MenuInfo mainMenus[] = {
    {&TMainForm::mmiFile, "mmiFile", "&File", fileMenuItems},
    {&TMainForm::Editt, "Editt", "&Edit", editMenuItems},
    {&TMainForm::mmiView, "mmiView", "&View", viewMenuItems},
    {&TMainForm::mmiImage, "mmiImage", "&Image", imageMenuItems},
    {&TMainForm::Help1, "Help1", "&Help", helpMenuItems},
};
