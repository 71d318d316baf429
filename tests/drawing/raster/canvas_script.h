// Replays a drawing script on the canvas: the small language the reference pictures in
// data/reference were made from, one operation a line, '#' starting a comment.
//
//   size W H                 new white picture (pen, brush and position carry over)
//   pen STYLE WIDTH RRGGBB   STYLE: solid dash dot dashdot dashdotdot
//   brush STYLE RRGGBB       STYLE: solid bdiag fdiag cross diagcross vert horiz clear
//   mode copy|notxor
//   moveto X Y / lineto X Y
//   rect L T R B / ellipse L T R B / roundrect L T R B W H
//   fill X Y                 flood fill of the surface of (X, Y)'s colour with the brush
//   fill L T R B             the rectangle painted with the brush alone (older pictures)
//
// The picture starts white, 64 x 64, with a solid black pen 1 wide, a solid white brush,
// copy mode and the position (0, 0).
#pragma once

#include "Bitmap.h"
#include "Canvas.h"

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace doodle::testing {

inline Colour hexColour(const std::string& text) { return Colour(std::stoul(text, nullptr, 16) & 0xFFFFFF); }

template <class Style>
Style styleNamed(const std::map<std::string, Style>& styles, const std::string& name) {
    const auto found = styles.find(name);
    if (found == styles.end()) throw std::invalid_argument("unknown style " + name);
    return found->second;
}

inline Bitmap replayScript(std::istream& script) {
    static const std::map<std::string, PenStyle> penStyles = {{"solid", PenStyle::psSolid},
                                                              {"dash", PenStyle::psDash},
                                                              {"dot", PenStyle::psDot},
                                                              {"dashdot", PenStyle::psDashDot},
                                                              {"dashdotdot", PenStyle::psDashDotDot}};
    static const std::map<std::string, BrushStyle> brushStyles = {
        {"solid", BrushStyle::bsSolid},      {"bdiag", BrushStyle::bsBDiagonal},     {"fdiag", BrushStyle::bsFDiagonal},
        {"cross", BrushStyle::bsCross},      {"diagcross", BrushStyle::bsDiagCross}, {"vert", BrushStyle::bsVertical},
        {"horiz", BrushStyle::bsHorizontal}, {"clear", BrushStyle::bsClear}};
    Bitmap bitmap(64, 64);
    Canvas canvas(bitmap);
    canvas.setPen({colours::black, 1, PenStyle::psSolid, PenMode::pmCopy});
    canvas.setBrush({colours::white, BrushStyle::bsSolid});
    std::string line;
    while (std::getline(script, line)) {
        std::istringstream in(line);
        std::string op;
        if (!(in >> op) || op[0] == '#') continue;
        int v[6] = {};
        std::string style, colour;
        if (op == "size") {
            in >> v[0] >> v[1];
            bitmap = Bitmap(v[0], v[1]);
        } else if (op == "pen") {
            in >> style >> v[0] >> colour;
            canvas.pen().style = styleNamed(penStyles, style);
            canvas.pen().width = v[0];
            canvas.pen().colour = hexColour(colour);
        } else if (op == "brush") {
            in >> style >> colour;
            canvas.setBrush({hexColour(colour), styleNamed(brushStyles, style)});
        } else if (op == "mode") {
            in >> style;
            canvas.pen().mode = style == "notxor" ? PenMode::pmNotXor : PenMode::pmCopy;
        } else if (op == "moveto" || op == "lineto") {
            in >> v[0] >> v[1];
            op == "moveto" ? canvas.moveTo(v[0], v[1]) : canvas.lineTo(v[0], v[1]);
        } else if (op == "fill") {
            std::vector<int> n;
            for (int value; in >> value;) n.push_back(value);
            if (!in.eof() || (n.size() != 2 && n.size() != 4)) throw std::invalid_argument("bad operands: " + line);
            in.clear();
            n.size() == 2 ? canvas.floodFill(n[0], n[1]) : canvas.fillRect({n[0], n[1], n[2], n[3]});
        } else if (op == "rect" || op == "ellipse") {
            in >> v[0] >> v[1] >> v[2] >> v[3];
            if (op == "rect") canvas.rectangle(v[0], v[1], v[2], v[3]);
            else canvas.ellipse(v[0], v[1], v[2], v[3]);
        } else if (op == "roundrect") {
            in >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5];
            canvas.roundRect(v[0], v[1], v[2], v[3], v[4], v[5]);
        } else {
            throw std::invalid_argument("unknown operation " + op);
        }
        if (in.fail()) throw std::invalid_argument("bad operands: " + line);
    }
    return bitmap;
}

}  // namespace doodle::testing
