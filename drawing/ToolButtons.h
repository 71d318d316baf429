// The tool bar's buttons: which control, its name and hint, and the tool it chooses (in tool
// order, which is also the order of ImageList1's pictures and the buttons' tags).
#pragma once

#include "MainFrm.h"

#include <array>

struct ToolButtonInfo {
    QToolButton* TMainForm::*button;
    const char* name;
    const char* hint;
    TPadTool tool;
};

inline constexpr std::array<ToolButtonInfo, 6> toolButtons = {{
    {&TMainForm::sbLine, "sbLine", "Draw Line", TPadTool::ptLine},
    {&TMainForm::sbRectangle, "sbRectangle", "Draw Rectangle", TPadTool::ptRectangle},
    {&TMainForm::sbEllipse, "sbEllipse", "Draw Ellipse", TPadTool::ptEllipse},
    {&TMainForm::sbRoundRect, "sbRoundRect", "Draw RoundRect", TPadTool::ptRoundRect},
    {&TMainForm::sbRectSelect, "sbRectSelect", "Select Rect Area", TPadTool::ptRectSelect},
    {&TMainForm::sbFreeForm, "sbFreeForm", "Draw Any Form", TPadTool::ptFreeForm},
}};

// The painting tools' buttons, in a bar of their own beside the first; their pictures follow
// the six in ImageList1 and their tags are their tools' ordinals too.
inline constexpr std::array<ToolButtonInfo, 4> paintToolButtons = {{
    {&TMainForm::sbFloodFill, "sbFloodFill", "Fill With Color", TPadTool::ptFloodFill},
    {&TMainForm::sbColorPicker, "sbColorPicker", "Pick Color", TPadTool::ptColorPicker},
    {&TMainForm::sbEraser, "sbEraser", "Eraser", TPadTool::ptEraser},
    {&TMainForm::sbText, "sbText", "Text", TPadTool::ptText},
}};
