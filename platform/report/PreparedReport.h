#pragma once

#include "platform/report/ReportTemplate.h"
#include "platform/variant/OleVariant.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QStringList>

namespace platform::report {

// One object as laid out on a page: millimetres from the page's top-left corner.
struct PreparedItem
{
    ObjectType type = ObjectType::Text;
    QString name;
    QRectF rect; // a line runs from rect.topLeft() to rect.bottomRight(); sizes may be negative

    QString text; // the whole evaluated text
    // A text that is one expression with a number for its value holds that number here, so
    // the table exports write the value rather than its formatted, wrapped text.
    OleVariant number;
    QStringList lines; // the text broken into lines as measured
    double lineHeight = 0;
    QString fontFamily;
    double fontSize = 10;
    bool bold = false;
    bool italic = false;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Center;
    QColor textColor = Qt::black;

    int borders = 0;
    double borderWidth = 0.2;
    QColor borderColor = Qt::black;
    QColor fillColor;

    QImage image;

    ChartType chartType = ChartType::Bar;
    QStringList labels;
    QList<double> values;
};

struct PreparedPage
{
    double width = 210;
    double height = 297;
    QList<PreparedItem> items;
};

struct PreparedReport
{
    QList<PreparedPage> pages;
    QStringList errors; // expression errors met while preparing, each once
};

// Inner spacing of a text cell, millimetres.
inline constexpr double TextPaddingX = 0.6;
inline constexpr double TextPaddingY = 0.3;
// What a failed expression prints in place of its value.
inline constexpr char16_t ErrorMarker[] = u"#错误#";

// An item of `o`'s kind, name, place and frame; the rest depends on the kind.
PreparedItem framedItem(const ReportObject &o);
// Copies `o`'s font, alignment and text colour.
void copyTextStyle(const ReportObject &o, PreparedItem *item);
// The smallest font a text is shrunk to when its cell cannot hold it otherwise.
inline constexpr double MinFontSize = 4;

// Breaks the item's text into the lines that fit `o`'s cell, measured in `o`'s font.  With
// Shrink, a text that may not wrap and is wider than the cell, or one that wraps to more lines
// than a cell that does not stretch can hold, gets the largest smaller font that fits (in the
// item's fontSize), so nothing is cut off; Keep leaves `o`'s font.
enum class TextFit { Shrink, Keep };
void breakTextLines(const ReportObject &o, PreparedItem *item, TextFit fit = TextFit::Shrink);

} // namespace platform::report
