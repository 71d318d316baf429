// TMainForm: Doodlebox's main window. The window owns the picture, the drawing attributes and
// all drawing state; its handlers, named after the controls that raise them, do the work.
// The members are defined by concern: MainFrm.cpp (the window, its controls and its lifetime),
// MainFrmTools.cpp (tools, attributes and mouse drawing), MainFrmFiles.cpp (the File menu),
// MainFrmClipboard.cpp (the Edit menu, the clipboard and the paste box), MainFrmPrint.cpp
// (printing and the program group), MainFrmHistory.cpp (undo and redo), MainFrmPicture.cpp
// (the picture as a whole: the Image menu, select all and crop, recent files).
#pragma once

#include "Bitmap.h"
#include "Canvas.h"
#include "ChooserDialogs.h"
#include "ClipboardViewerChain.h"
#include "ColorGrid.h"
#include "ColorPanel.h"
#include "DdeClientConv.h"
#include "Dialogs.h"
#include "Geometry.h"
#include "ImageControl.h"
#include "ListBox.h"
#include "MessageBoxes.h"
#include "PadTools.h"
#include "PictureDialogs.h"
#include "PictureHistory.h"
#include "PictureSize.h"
#include "RecentFiles.h"
#include "PaintBox.h"
#include "StatusBar.h"
#include "TextBox.h"
#include "TextToolBar.h"
#include "UpDown.h"

#include <QImage>
#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QScrollArea;
class QToolButton;
struct ToolButtonInfo;

// Picture point of the last mouse-down on the drawing surface; pastes are placed there.
extern doodle::Point LastClickPt;

class TMainForm : public QMainWindow, public doodle::ClipboardViewer {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // ---- Controls, each with its name as objectName ----
    // The main menu, built from the table in MenuItems.h.
    QMenuBar* mmMain;
    QMenu* mmiFile;
    QAction* mmiNewFile;
    QAction* mmiOpenFile;
    QAction* mmiSaveFile;
    QAction* mmiSaveAs;
    QAction* mmiRecentFiles;  // its submenu lists the recent files
    QAction* N1;
    QAction* Print1;
    QAction* N2;
    QAction* mmiExit;
    QMenu* Editt;
    QAction* mmiUndo;
    QAction* mmiRedo;
    QAction* N3;
    QAction* mmiEdit;
    QAction* mmiCut;
    QAction* mmiCopy;
    QAction* mmiPaste;
    QAction* N4;
    QAction* mmiSelectAll;
    QAction* mmiCrop;
    QMenu* mmiImage;
    QAction* mmiAttributes;
    QAction* mmiStretchSkew;
    QAction* mmiFlipRotate;
    QAction* mmiInvertColours;
    QMenu* mmiView;
    QAction* mmiZoomIn;
    QAction* mmiZoomOut;
    QAction* mmiActualSize;
    QAction* mmiFitInWindow;
    QAction* N5;
    QAction* mmiShowGrid;
    QMenu* Help1;
    QAction* About1;
    // The status bar, the tool panel and the drawing area.
    doodle::StatusBar* stbMain;
    QFrame* Panel1;
    QFrame* Panel2;
    QWidget* ToolBar1;
    QToolButton* sbLine;
    QToolButton* sbRectangle;
    QToolButton* sbEllipse;
    QToolButton* sbRoundRect;
    QToolButton* sbRectSelect;
    QToolButton* sbFreeForm;
    // The painting tools' bar beside the first (ToolButtons.h), and their pictures.
    QWidget* ToolBar2;
    std::vector<QImage> ImageList2;
    QToolButton* sbFloodFill;
    QToolButton* sbColorPicker;
    QToolButton* sbEraser;
    QToolButton* sbText;
    // The text tool's box over the drawing surface and its floating tool bar (MainFrmText.cpp).
    doodle::TextBox* TextBox1 = nullptr;
    doodle::TextToolBar* TextToolBar1 = nullptr;
    std::vector<QImage> ImageList1;
    QLabel* Label1;
    doodle::ListBox* RgGrpFillOptions;
    QLabel* Label2;
    doodle::ListBox* penStyle;
    QLineEdit* Edit1;
    doodle::UpDown* UpDown1;
    QCheckBox* cbxBorder;
    doodle::ColorPanel* pnlFgBgBorder;
    doodle::ColorPanel* pnlFgBgInner;
    doodle::ColorGrid* cgDrawingColors;
    QScrollArea* sbxMain;
    doodle::ImageControl* imgDrawingPad;
    doodle::PaintBox* pbPasteBox;
    // Dialogs and boxes; tests script their answers.
    doodle::FileDialog OpenDialog{doodle::FileDialog::Kind::Open};
    doodle::FileDialog SaveDialog{doodle::FileDialog::Kind::Save};
    doodle::PrintDialog PrintDialog1;
    doodle::ConfirmBox ConfirmBox;
    doodle::AttributesDialog AttributesDialog1;
    doodle::StretchSkewDialog StretchSkewDialog1;
    doodle::FlipRotateDialog FlipRotateDialog1;
    // Asked for a custom colour when a colour grid cell is double-clicked.
    doodle::ColorDialog ColorDialog1;
    // The text tool's font, from the text tool bar's button.
    doodle::FontDialog FontDialog1;
    // The platform's default beep, sounded when the window closes.
    std::function<void()> Beep;
    // The conversation with the shell's program manager.
    doodle::DdeClientConv DdeClientConv1;

    // ---- State ----
    TPadTool CurrentTool = TPadTool::ptLine;
    bool Dragging = false;
    doodle::Point DragStart;
    doodle::Point DragEnd;
    doodle::Point FreeFormPt;
    bool SelectionShown = false;
    bool BorderFlag = true;
    bool Modified = false;
    QString FileName;
    std::unique_ptr<doodle::Bitmap> PasteBitmap;
    bool PastePending = false;
    // The window that follows this one in the clipboard-viewer chain.
    doodle::ClipboardViewer* NextViewer = nullptr;

    // The picture and the canvas that draws on it with the window's pen and brush.
    doodle::Bitmap& Picture() { return imgDrawingPad->Picture(); }
    doodle::Canvas& PictureCanvas() { return canvas_; }

    // ---- The window and its lifetime (MainFrm.cpp) ----
    void FormCreate();
    void FormCloseQuery(bool& CanClose);
    void FormClose();
    void FormDestroy();
    // Runs a handler inside the window's one exception boundary: a failure is shown in the
    // application's error box and the event loop goes on.
    void Guarded(const std::function<void()>& handler);
    // A slot that runs the handler through Guarded.
    auto guard(void (TMainForm::*handler)()) {
        return [this, handler] { Guarded([&] { (this->*handler)(); }); };
    }

    // ---- Tools, attributes and mouse drawing (MainFrmTools.cpp) ----
    void imgDrawingPadMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void imgDrawingPadMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void imgDrawingPadMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void sbLineClick(QObject* Sender);
    void sbRectangleClick(QObject* Sender);
    // A click on one of the painting tools' buttons.
    void sbPaintToolClick(QObject* Sender);
    // A double-click on a colour grid cell: the colour dialog's choice goes into the cell.
    void cgDrawingColorsDblClick(int index);
    void cgDrawingColorsChange();
    void RgGrpFillOptionsClick();
    void penStyleClick();
    void Edit1Change();
    void DrawToolShape(doodle::Point A, doodle::Point B, doodle::PenMode Mode);
    void ApplyToolAttributes();
    void ApplyBrushStyle();

    // ---- The File menu (MainFrmFiles.cpp) ----
    void mmiNewFileClick();
    void mmiOpenFileClick();
    void mmiSaveFileClick();
    void mmiSaveAsClick();
    void mmiExitClick();
    // Opens path as Open does, without asking; a failure goes to the error box.
    void OpenAtStart(const QString& path);

    // ---- Undo and redo (MainFrmHistory.cpp) ----
    // Every change to the picture's pixels is one step of the history, recorded after the
    // change: a finished shape or free-hand stroke, a Cut, a committed paste. Rubber bands and
    // the selection outline never are; they must be off the picture in the rectangle a step
    // records. New and Open start an empty history, Save marks the saved state, and undoing or
    // redoing sets Modified by whether the picture is back at that state.
    void mmiUndoClick();
    void mmiRedoClick();
    // Makes the change of the picture's pixels inside changed one undo step; call it once, right
    // after the change, with a rectangle holding every pixel it may have changed (clipped to
    // the picture here). Cut: recordPictureChange(the selection's interior) after the fill;
    // CommitPaste: recordPictureChange(the box's rectangle in picture coordinates) after the
    // copy. Modified is left as it is.
    void recordPictureChange(const doodle::Rect& changed);
    const doodle::PictureHistory& History() const { return history_; }

    // ---- The Edit menu, the clipboard and the paste box (MainFrmClipboard.cpp) ----
    void mmiEditClick();
    void mmiCutClick();
    void mmiCopyClick();
    void mmiPasteClick();
    void pbPasteBoxMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void pbPasteBoxPaint();
    void CopySelection(bool Cut);
    void CommitPaste();
    // Clipboard-viewer chain messages.
    void WMDrawClipboard() override;
    void WMChangeCBChain(doodle::ClipboardViewer* removed, doodle::ClipboardViewer* next) override;

    // ---- The View menu: zoom and grid (MainFrmView.cpp) ----
    // Zoom In and Out step through the levels from 1/8 to 32 about the view's centre; Ctrl+wheel
    // steps about the pointer. The picture point under that spot stays under it.
    void mmiZoomInClick();
    void mmiZoomOutClick();
    void mmiActualSizeClick();
    void mmiFitInWindowClick();
    void mmiShowGridClick();
    void setZoom(doodle::Zoom zoom, QPointF viewAnchor);

    // ---- The picture as a whole (MainFrmPicture.cpp) ----
    // Each operation is one undo step and marks the picture modified. With a selection shown,
    // flip, rotate, stretch, skew and invert act on its interior only: a block of another size
    // is put at the interior's top-left corner, what it leaves of the old interior turns white,
    // and the outline moves round the block.
    void mmiSelectAllClick();
    void mmiCropClick();
    void mmiAttributesClick();
    void mmiStretchSkewClick();
    void mmiFlipRotateClick();
    void mmiInvertColoursClick();
    // Opens a file of the recent files list; a missing one is taken off the list.
    void OpenRecentFile(const QString& path);
    const doodle::RecentFiles& RecentFiles() const { return recentFiles_; }

    // ---- Printing (MainFrmPrint.cpp) and the Help menu (MainFrm.cpp) ----
    void Print1Click();
    void About1Click();

    // ---- The text tool (MainFrmText.cpp) ----
    // The typed text becomes pixels of the picture, one undo step, when another tool is chosen,
    // the picture is clicked outside the box, or the picture is saved, printed or copied; Esc
    // drops it.
    bool TextPending() const { return textPending_; }
    void commitText();
    void dropText();

private:
    // The window and its lifetime.
    void closeEvent(QCloseEvent* event) override;
    void createMenu();
    void createToolPanel();
    void createToolBar();
    void addToolButton(const ToolButtonInfo& info, QWidget* bar, QRect place);
    void createDrawingArea();
    void connectHandlers();

    // Tools, attributes and mouse drawing.
    void chooseTool(TPadTool tool);
    // The rubber band or selection outline between DragStart and DragEnd, in not-xor mode.
    // Erasing draws it with the pen and brush it was drawn with, so that removing it restores
    // the picture exactly even after the attributes changed.
    void drawBand();
    void eraseBand();
    // Hands what the canvas changed since the last call to the surface, and returns it.
    doodle::Rect showChanges();
    void setPenWidthFromEdit();
    // Whether a band is on the picture now: the selection outline, or a shape tool's rubber
    // band while it is dragged (the shortcuts reach Save, Print and Copy during a drag).
    bool bandOnPicture() const;
    // The picture as it is beneath the band now on it.
    doodle::Bitmap pictureWithoutBand();
    // The chosen tool's button shows as pressed.
    QButtonGroup* toolButtonGroup_ = nullptr;
    void showChosenTool();
    // The selection's size in the status bar while it is dragged or shown.
    void showSelectionSize();

    // The painting tools (MainFrmPaintTools.cpp). Each change they make is one undo step.
    void paintToolMouseDown(Qt::MouseButton button, doodle::Point at);
    void paintToolMouseMove(doodle::Point to);
    void paintToolMouseUp();
    void pickColour(Qt::MouseButton button, doodle::Point at);
    void fillSurface(Qt::MouseButton button, doodle::Point at);
    void eraseTo(doodle::Point to);

    // The text tool's own steps (MainFrmText.cpp).
    void setUpTextTool();
    void textMouseDown(doodle::Point at);
    void textMouseMove(doodle::Point to);
    void textMouseUp();
    void applyTextStyle();
    void textFontDialog();
    bool textPending_ = false;
    doodle::Bitmap noPicture_;  // drawn on only until the surface exists
    doodle::Canvas canvas_{noPicture_};
    // What the band now on the picture was drawn with.
    doodle::Pen bandPen_;
    doodle::Brush bandBrush_;

    // The File menu. A picture file dropped on the window opens as Open does.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void setUpFileDialogs();
    // The save prompt; true when the operation may go on.
    bool QuerySave();
    bool Save();
    bool SaveAs();
    void LoadPicture(const QString& path);
    QImage PictureForSaving();

    // Undo and redo.
    // An empty history at the picture as it is now, the saved state (start, New, Open).
    void startHistory();
    void updateHistoryItems();
    // The outline goes before any step is undone or redone: the history never holds it.
    void removeSelectionOutline();
    void stepHistory(bool forward);
    doodle::PictureHistory history_;
    doodle::Rect shapeRect_;   // what the last DrawToolShape changed
    doodle::Rect strokeRect_;  // what the free-hand stroke in progress has changed

    // The clipboard and the paste box.
    // Some display servers tell only the focused window of clipboard changes: Paste is
    // checked again whenever the window becomes active.
    void changeEvent(QEvent* event) override;
    // In the pen width field the Edit menu's Ctrl+X, Ctrl+C, Ctrl+V and Ctrl+A go to their items
    // while these are enabled, before the field's own; Ctrl+Z stays the field's undo.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void connectPasteBox();
    void updatePasteItem();
    void drawPasteBoxOutline();
    // Scrolls the view so that the paste box, where it lies on the picture, can be seen.
    void scrollToPasteBox();
    doodle::Rect selectionInterior() const;

    // The picture as a whole.
    // Where the Image menu acts: the selection's interior (within the picture) while an
    // outline is shown, otherwise the whole picture.
    doodle::Rect pictureTarget() const;
    void changeInPlace(void (*operation)(doodle::Bitmap&, const doodle::Rect&));
    void changeByMaking(const std::function<doodle::Bitmap(const doodle::Bitmap&)>& make);
    doodle::Bitmap partWithoutBand(const doodle::Rect& rect);
    void placeInSelection(const doodle::Rect& interior, const doodle::Bitmap& block);
    // The picture becomes picture, as one undo step.
    void replacePicture(doodle::Bitmap picture);
    // New's white picture: the size Attributes last set, else the picture's own.
    void whitenForNew();
    void rememberRecentFile(const QString& path);
    void updateRecentFilesMenu();
    doodle::RecentFiles recentFiles_;
    std::optional<doodle::PictureSize> newPictureSize_;
    // The outline shown is Select All's, whose interior is all of the picture.
    bool allSelected_ = false;

    // The program group.
    void RegisterProgramGroup();

    // The View menu.
    void setUpView();
    QPointF viewCentre() const;
};

// The program's main window; set by the program entry, null until then.
extern TMainForm* MainForm;
