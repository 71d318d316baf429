// TMainForm: the window, its controls, its lifetime and the exception boundary.
#include "MainFrm.h"

#include "MenuItems.h"
#include "NamedControls.h"
#include "ScreenPlacement.h"
#include "ToolButtons.h"
#include "ToolPictures.h"
#include "Unit1.h"
#include "WindowBorders.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScrollArea>
#include <QToolButton>

#include <exception>

using namespace doodle;

// Builds the main window and links its controls to the drawing handlers. The constructor runs in
// stages: menus, tool panel and drawing area are created first, FormCreate then gives the controls
// and the picture their starting state, and connectHandlers attaches the control signals last.
// Tables of menu items and tool buttons drive the creation, with pointers to members telling which
// field receives each finished object. Control events pass through Guarded, which turns exceptions
// into an error box. Closing asks FormCloseQuery first, and the destructor undoes the clipboard
// registration made in FormCreate.
TMainForm* MainForm = nullptr;
Point LastClickPt;

namespace {

constexpr int ClientWidth = 745;
constexpr int ClientHeight = 507;
constexpr int PictureWidth = 1024;
constexpr int PictureHeight = 768;

// The list and edit controls of the tool panel take the panel's colour instead of white.
void useButtonFace(QWidget* widget) {
    // The colour is copied into this widget's own palette at the time of the call, so only this
    // widget changes.
    QPalette p = widget->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    widget->setPalette(p);
}

ListBox* styleList(QWidget* parent, const char* name, const QStringList& items, QRect geometry) {
    auto* list = named(new ListBox(parent), name);
    list->addItems(items);
    list->setGeometry(geometry);
    list->setUniformItemSizes(true);
    // Runs after addItems because it walks the existing rows; a row added later would not get the
    // 13-pixel height.
    for (int i = 0; i < list->count(); ++i) list->item(i)->setSizeHint(QSize(0, 13));
    useButtonFace(list);
    return list;
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), Beep([] { QApplication::beep(); }) {
    setObjectName("MainForm");
    setWindowTitle("Doodlebox");
    setWindowFlags(SizeableNoMaximiseBorder);
    // The form's own font rather than the desktop's, set first so every control takes it.
    QFont formFont("MS Sans Serif");
    formFont.setPixelSize(12);
    setFont(formFont);
    createMenu();
    updateRecentFilesMenu();
    // Panel 2, beside the position, shows the selection's size.
    stbMain = named(new StatusBar({480, 50, 90}, this), "stbMain");
    stbMain->setFixedHeight(19);
    setStatusBar(stbMain);

    auto* client = named(new QWidget(this), "MainFormClient");
    auto* layout = new QHBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createToolPanel();
    createDrawingArea();
    layout->addWidget(Panel1);
    // Stretch 1 gives the drawing area all width beyond the panel's fixed 145 pixels, so at 745 it
    // starts with 600.
    layout->addWidget(sbxMain, 1);
    setCentralWidget(client);
    Panel1->setParent(client);
    sbxMain->setParent(client);

    // Qt lays the menu bar out inside the window, so its height is added on top of the 507; the
    // status bar's 19 pixels still come out of the 507. This needs mmMain, hence createMenu must
    // have run.
    resize(ClientWidth, ClientHeight + mmMain->sizeHint().height());
    centreOnScreen(*this);

    setUpFileDialogs();
    setAcceptDrops(true);
    // Comes before connectHandlers so that filling in starting values cannot set off the handlers
    // attached there; FormCreate applies those values itself.
    FormCreate();
    connectHandlers();
    setUpView();
    setUpTextTool();
}

// The cleanup runs here because the members are still alive in the destructor body, and the child
// widgets are deleted only later, by the base class.
TMainForm::~TMainForm() { FormDestroy(); }

void TMainForm::createMenu() {
    mmMain = named(menuBar(), "mmMain");
    for (const MenuInfo& menuInfo : mainMenus) {
        QMenu* menu = named(mmMain->addMenu(menuInfo.caption), menuInfo.name);
        this->*menuInfo.menu = menu;
        for (const MenuItemInfo& info : menuInfo.items) {
            // A null caption in the table means a separator. It still gets an object name and is
            // stored in its member like a real item.
            QAction* action = info.caption ? menu->addAction(info.caption) : menu->addSeparator();
            action->setObjectName(info.name);
            if (info.shortcuts) action->setShortcuts(QKeySequence::listFromString(info.shortcuts));
            // An entry without a handler stays unconnected here, so choosing it triggers nothing
            // from this loop.
            if (info.handler) connect(action, &QAction::triggered, this, guard(info.handler));
            this->*info.action = action;
        }
    }
}

void TMainForm::createToolPanel() {
    Panel1 = named(new QFrame(this), "Panel1");
    Panel1->setFixedWidth(145);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);

    createToolBar();

    Label1 = placedLabel(Panel1, "Label1", "Brush style:", 16, 120);
    RgGrpFillOptions =
        styleList(Panel1, "RgGrpFillOptions",
                  {"Solid", "BDiagonal", "FDiagonal", "Cross", "DiagCross", "Vertical", "Horizontal", "No Brush"},
                  QRect(13, 140, 121, 50));
    Label2 = placedLabel(Panel1, "Label2", "Pen style and width:", 16, 204);
    penStyle =
        styleList(Panel1, "penStyle", {"Solid", "Dash", "Dot", "DashDot", "DashDotDot"}, QRect(12, 224, 121, 48));

    Edit1 = named(new QLineEdit("1", Panel1), "Edit1");
    Edit1->setGeometry(12, 278, 104, 21);
    useButtonFace(Edit1);
    UpDown1 = named(new UpDown(Panel1), "UpDown1");
    UpDown1->setGeometry(116, 278, 16, 21);
    UpDown1->setRange(1, 2000);
    UpDown1->setAssociate(Edit1);

    cbxBorder = named(new QCheckBox("Border", Panel1), "cbxBorder");
    cbxBorder->setGeometry(40, 306, 60, 17);
    cbxBorder->setChecked(true);

    pnlFgBgBorder = named(new ColorPanel(Panel1), "pnlFgBgBorder");
    pnlFgBgBorder->setGeometry(-20, 328, 185, 15);
    pnlFgBgInner = named(new ColorPanel(Panel1), "pnlFgBgInner");
    // Starts at 341 while the strip above ends at 343, so it covers that strip's last two rows;
    // the later sibling is stacked on top. Both strips run from -20 to 165, so the 145-pixel panel
    // clips their left and right ends.
    pnlFgBgInner->setGeometry(-20, 341, 185, 15);

    cgDrawingColors = named(new ColorGrid(Panel1), "cgDrawingColors");
    cgDrawingColors->setGeometry(0, 356, 144, 136);
    cgDrawingColors->setToolTip("Click right mousekey for inner color and left mousekey for border color");
}

void TMainForm::createToolBar() {
    Panel2 = named(new QFrame(Panel1), "Panel2");
    Panel2->setGeometry(29, 12, 85, 98);
    Panel2->setFrameStyle(QFrame::NoFrame);
    ToolBar1 = named(new QWidget(Panel2), "ToolBar1");
    ToolBar1->setGeometry(0, 0, 85, 98);

    // Both picture lists must be filled before the first addToolButton call, which indexes them.
    ImageList1 = toolPictures();
    ImageList2 = paintToolPictures();
    // Two buttons to a row, wrapped to the bar's width.
    constexpr int ButtonWidth = 42;
    constexpr int ButtonHeight = 31;
    // A button group is exclusive by default, so one tool at a time is checked across both bars.
    toolButtonGroup_ = new QButtonGroup(this);
    for (const ToolButtonInfo& info : toolButtons) {
        // The tool's enum value, not its place in the table, decides the cell: value 3 gives
        // column 1, row 1, at x 42, y 31. The 98-pixel bar holds three full rows, so values 0 to 5
        // fit.
        const int i = static_cast<int>(info.tool);
        addToolButton(info, ToolBar1, QRect((i % 2) * ButtonWidth, (i / 2) * ButtonHeight, ButtonWidth, ButtonHeight));
    }
    // The painting tools in one column at the tool panel's right edge.
    ToolBar2 = named(new QWidget(Panel1), "ToolBar2");
    ToolBar2->setGeometry(116, 12, 26, 98);
    for (std::size_t i = 0; i < paintToolButtons.size(); ++i)
        addToolButton(paintToolButtons[i], ToolBar2, QRect(0, int(i) * 24, 26, 24));
    showChosenTool();
}

void TMainForm::addToolButton(const ToolButtonInfo& info, QWidget* bar, QRect place) {
    const int i = static_cast<int>(info.tool);
    QToolButton* button = named(new QToolButton(bar), info.name);
    button->setGeometry(place);
    const auto picture = static_cast<size_t>(i);
    // Paint tools index the second list by their value less the size of the first, so their enum
    // values must follow on without a gap. With six pictures in ImageList1, tool 6 takes
    // ImageList2[0].
    const QImage& image = isPaintTool(info.tool) ? ImageList2[picture - ImageList1.size()] : ImageList1[picture];
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(info.hint);
    button->setAutoRaise(true);
    button->setCheckable(true);
    button->setProperty("tag", i);
    // The group id equals the tool's enum value, as does the "tag" property, so either leads from
    // a button back to its tool.
    toolButtonGroup_->addButton(button, i);
    this->*info.button = button;
}

void TMainForm::createDrawingArea() {
    sbxMain = named(new QScrollArea(this), "sbxMain");
    sbxMain->setMinimumWidth(200);
    // Created without a parent; setWidget below hands its ownership to the scroll area.
    auto* contents = named(new QWidget, "sbxMainContents");
    contents->resize(PictureWidth, PictureHeight);
    imgDrawingPad = named(new ImageControl(contents), "imgDrawingPad");
    pbPasteBox = named(new PaintBox(contents), "pbPasteBox");
    pbPasteBox->hide();
    sbxMain->setWidget(contents);
    // Keeps the contents at their own size instead of fitting them to the viewport, so a picture
    // larger than the window scrolls.
    sbxMain->setWidgetResizable(false);
    canvas_.setBitmap(imgDrawingPad->Picture());
}

void TMainForm::connectHandlers() {
    for (const ToolButtonInfo& info : toolButtons) {
        QToolButton* button = this->*info.button;
        // Only the line tool has its own handler; the others in this table share one and are told
        // apart by the button passed in.
        const auto handler = info.tool == TPadTool::ptLine ? &TMainForm::sbLineClick : &TMainForm::sbRectangleClick;
        connect(button, &QToolButton::clicked, this,
                [this, button, handler] { Guarded([&] { (this->*handler)(button); }); });
    }
    for (const ToolButtonInfo& info : paintToolButtons) {
        QToolButton* button = this->*info.button;
        connect(button, &QToolButton::clicked, this, [this, button] { Guarded([&] { sbPaintToolClick(button); }); });
    }
    connect(cgDrawingColors, &ColorGrid::cellDoubleClicked, this,
            [this](int index) { Guarded([&] { cgDrawingColorsDblClick(index); }); });

    connect(cgDrawingColors, &ColorGrid::changed, this, guard(&TMainForm::cgDrawingColorsChange));
    connect(RgGrpFillOptions, &ListBox::Click, this, guard(&TMainForm::RgGrpFillOptionsClick));
    connect(penStyle, &ListBox::Click, this, guard(&TMainForm::penStyleClick));
    connect(Edit1, &QLineEdit::textChanged, this, guard(&TMainForm::Edit1Change));

    connect(imgDrawingPad, &ImageControl::mouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                Guarded([&] { imgDrawingPadMouseDown(button, shift, x, y); });
            });
    connect(imgDrawingPad, &ImageControl::mouseMove, this, [this](Qt::KeyboardModifiers shift, int x, int y) {
        Guarded([&] { imgDrawingPadMouseMove(shift, x, y); });
    });
    connect(imgDrawingPad, &ImageControl::mouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                Guarded([&] { imgDrawingPadMouseUp(button, shift, x, y); });
            });
    connectPasteBox();
    // Makes this window's eventFilter see the edit field's events before the field does.
    Edit1->installEventFilter(this);
}

// The handler runs synchronously. An exception ends it and is reported, but whatever it changed
// before throwing stays changed. Qt does not support exceptions leaving a slot, so new connections
// need this wrapper too.
void TMainForm::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ErrorBox::show(QString::fromStdString(error.what()));
    } catch (...) {
        ErrorBox::show("Unknown failure");
    }
}

void TMainForm::FormCreate() {
    BorderFlag = true;
    Modified = false;
    FileName.clear();
    PastePending = false;
    pbPasteBox->setEnabled(false);
    penStyle->setCurrentRow(0);
    // Row 7 is "No Brush", the last entry given to the list in createToolPanel; reordering that
    // list changes the starting fill.
    RgGrpFillOptions->setCurrentRow(7);
    pnlFgBgInner->setColor(Qt::black);
    pnlFgBgBorder->setColor(QColor(0, 0, 255));
    imgDrawingPad->setGeometry(0, 0, PictureWidth, PictureHeight);
    imgDrawingPad->setPicture(Bitmap());
    Picture().resize(PictureWidth, PictureHeight);
    PasteBitmap = std::make_unique<Bitmap>();
    // Edit1's textChanged is not connected yet, so its initial "1" has to be applied by hand.
    setPenWidthFromEdit();
    ApplyToolAttributes();
    pbPasteBox->raise();
    startHistory();
    // The returned viewer is kept because FormDestroy must pass it back when this window leaves
    // the chain.
    NextViewer = clipboard::SetClipboardViewer(this);
    RegisterProgramGroup();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Starts as false and is set only once FormCloseQuery has returned, so if the query throws,
    // the window stays open.
    bool canClose = false;
    Guarded([&] {
        bool allowed = true;
        FormCloseQuery(allowed);
        canClose = allowed;
    });
    if (!canClose) {
        event->ignore();
        return;
    }
    // Guarded separately: a failure here is reported but no longer prevents the close.
    Guarded([this] { FormClose(); });
    event->accept();
}

void TMainForm::FormClose() {
    if (Beep) Beep();
}

void TMainForm::FormDestroy() {
    clipboard::ChangeClipboardChain(this, NextViewer);
    PasteBitmap.reset();
}

void TMainForm::About1Click() {
    // main sets AboutBox only after this window is constructed and clears it once the event loop
    // ends, so it can be null.
    if (!AboutBox) return;
    AboutBox->show();
    // show does nothing for a dialog already visible, so these two calls bring one hidden behind
    // other windows to the front.
    AboutBox->raise();
    AboutBox->activateWindow();
}
