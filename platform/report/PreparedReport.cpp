/*
 * Turns a template object into a laid-out item: frame and style are copied, then the text is
 * broken into lines that fit the cell. breakTextLines works on the item's own text, so that has to
 * be filled in first, and it writes back the lines, the line height and the font size in use.
 */
#include "platform/report/PreparedReport.h"

#include "platform/report/TextMeasure.h"

#include <algorithm>
#include <cmath>

namespace platform::report {

PreparedItem framedItem(const ReportObject &o)
{
    PreparedItem item;
    item.type = o.type;
    item.name = o.name;
    item.rect = QRectF(o.x, o.y, o.width, o.height);
    item.borders = o.borders;
    item.borderWidth = o.borderWidth;
    item.borderColor = o.borderColor;
    item.fillColor = o.fillColor;
    return item;
}

void copyTextStyle(const ReportObject &o, PreparedItem *item)
{
    item->fontFamily = o.fontFamily;
    item->fontSize = o.fontSize;
    item->bold = o.bold;
    item->italic = o.italic;
    item->hAlign = o.hAlign;
    item->vAlign = o.vAlign;
    item->textColor = o.textColor;
}

void breakTextLines(const ReportObject &o, PreparedItem *item, TextFit fit)
{
    // A cell prints its text whole: a text that may not wrap, or that wraps past a height
    // that may not grow, is set in a smaller font until it fits (down to MinFontSize).
    const double width = std::max(0.0, o.width - 2 * TextPaddingX);
    const double height = std::max(0.0, o.height - 2 * TextPaddingY);
    constexpr double Slack = 0.01;
    double size = o.fontSize;
    while (true) {
        const QFont font = TextMeasure::font(o.fontFamily, size, o.bold, o.italic);
        item->lineHeight = TextMeasure::lineHeight(font);
        item->lines = TextMeasure::breakLines(font, item->text, width, o.wordWrap);
        item->fontSize = size;
        double next = size - 0.5;
        bool fits = true;
        if (!o.wordWrap) {
            double widest = 0;
            for (const QString &line : std::as_const(item->lines))
                widest = std::max(widest, TextMeasure::width(font, line));
            fits = widest <= width + Slack;
            // Jumps close to the fitting size: at 10 points in a cell 20 wide, a line of 25 gives
            // min(9.5, 8.0) = 8. The min keeps next at least half a point below size, so the loop
            // ends.
            if (!fits && widest > 0)
                next = std::min(next, std::floor(size * width / widest * 10) / 10);
        } else if (!o.stretch && item->lines.size() > 1) {
            // Several lines have to fit the fixed height; a single line is accepted whatever its
            // height.
            fits = item->lines.size() * item->lineHeight <= height + Slack;
        }
        if (fits || size <= MinFontSize || fit == TextFit::Keep)
            return;
        size = std::max(MinFontSize, next);
    }
}

} // namespace platform::report
