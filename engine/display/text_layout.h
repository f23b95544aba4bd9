#pragma once
// The measured layout of an edit text: lines of runs placed in the field's own coordinates
// (pixels, origin at the field box's top-left corner, before scrolling).

#include "engine/display/characters.h"

#include <QFont>
#include <memory>
#include <string>
#include <vector>

namespace display {

struct TextLayout {
    struct Run {
        std::u16string text;
        int start = 0; // index of the first character in the field's text
        QFont font;    // device font, or the metrics stand-in for an embedded one
        std::shared_ptr<const FontDefinition> embedded; // drawn from outlines when set
        double size = 12;                               // pixels
        Rgba color;
        bool underline = false;
        double x = 0; // left edge
        double width = 0;
        // x of the caret before each character of the run, and after the last one.
        std::vector<double> caretX;
    };
    struct Line {
        int start = 0;  // first character index
        int end = 0;    // one past the last character, line break excluded
        double top = 0; // pixels
        double ascent = 0;
        double descent = 0;
        double leading = 0;
        double width = 0;
        std::vector<Run> runs;
        double baseline() const { return top + ascent; }
        double height() const { return ascent + descent + leading; }
    };

    std::vector<Line> lines; // at least one, possibly empty
    double textWidth = 0;    // pixels, widest line
    double textHeight = 0;   // pixels, all lines

    // The caret's x and line for a character index.
    int lineOf(int index) const;
    double caretX(int index) const;
    // The character index nearest to a point.
    int indexAt(double x, double y) const;
};

} // namespace display
