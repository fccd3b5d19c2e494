#include "platform/report/PreparedReport.h"

#include "platform/report/TextMeasure.h"

#include <algorithm>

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

void breakTextLines(const ReportObject &o, PreparedItem *item)
{
    const QFont font = TextMeasure::font(o.fontFamily, o.fontSize, o.bold, o.italic);
    item->lineHeight = TextMeasure::lineHeight(font);
    item->lines = TextMeasure::breakLines(font, item->text,
                                          std::max(0.0, o.width - 2 * TextPaddingX), o.wordWrap);
}

} // namespace platform::report
