/*
 * Draws prepared report items through a QPainter, turning millimetre rectangles into device units
 * with the single factor k. paintPage sets the render hints and passes the items to paintItem,
 * which draws lines, rectangles and images itself and leaves text and charts to helpers. Where an
 * item has a fill, it goes down first, then the content, and the borders last. Pen, font and brush
 * carry over from one item to the next, so a new branch must set those it relies on.
 */
#include "platform/report/ReportPainter.h"

#include "platform/report/TextMeasure.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace platform::report {

namespace {

// Pie slices and their legend keys index this modulo its size, so a tenth slice takes the first
// colour again; bars and lines use entry 0.
const QColor ChartColors[] = {QColor(0x4e79a7), QColor(0xf28e2b), QColor(0xe15759),
                              QColor(0x76b7b2), QColor(0x59a14f), QColor(0xedc948),
                              QColor(0xb07aa1), QColor(0xff9da7), QColor(0x9c755f)};

QRectF scaled(const QRectF &r, double k)
{
    return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
}

// At 600 dpi with k = 600/25.4 the factors cancel and 10 pt stays 10 pt; on a 96 dpi screen at
// zoom 2, k is about 7.56 and 10 pt becomes 20 pt.
QFont deviceFont(const QPainter &p, const QString &family, double size, bool bold, bool italic,
                 double k)
{
    // The device resolves point sizes at its own dpi; scale so that 1 pt is 25.4/72 mm at k.
    const int dpi = p.device() ? p.device()->logicalDpiY() : 96;
    QFont f = TextMeasure::font(family, size * k * 25.4 / std::max(1, dpi), bold, italic);
    // Shaped Latin runs of the CJK fonts can take glyphs that the PDF's text layer cannot name,
    // so the digits of "SHD001" went missing from a copied or searched PDF; our texts need no
    // shaping.
    if (p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Pdf)
        f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

void paintBorders(QPainter &p, const PreparedItem &item, double k)
{
    if (!item.borders)
        return;
    // The pen is at least half a device unit wide, so thin borders survive small zooms. Square
    // caps run past the line ends and close the corners where two sides meet.
    QPen pen(item.borderColor, std::max(0.5, item.borderWidth * k));
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    const QRectF r = scaled(item.rect, k);
    if (item.borders & BorderLeft)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (item.borders & BorderTop)
        p.drawLine(r.topLeft(), r.topRight());
    if (item.borders & BorderRight)
        p.drawLine(r.topRight(), r.bottomRight());
    if (item.borders & BorderBottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

void paintText(QPainter &p, const PreparedItem &item, double k)
{
    const QRectF r = scaled(item.rect, k);
    if (item.fillColor.isValid())
        p.fillRect(r, item.fillColor);
    p.setFont(deviceFont(p, item.fontFamily, item.fontSize, item.bold, item.italic, k));
    p.setPen(item.textColor);
    const double lh = item.lineHeight * k;
    const double textHeight = item.lines.size() * lh;
    // Lines that do not fit start at the top, so the first of them stay inside the cell.
    double spare = r.height() - 2 * TextPaddingY * k - textHeight;
    // A single line keeps a negative spare and so stays centred when it is too tall. With height
    // 10, padding 1 and a line of 12, spare is -4, top moves from 1 to -1, and the text sticks out
    // by 1 on both sides.
    if (item.lines.size() > 1)
        spare = std::max(0.0, spare);
    double top = r.top() + TextPaddingY * k;
    if (item.vAlign == VAlign::Center)
        top += spare / 2;
    else if (item.vAlign == VAlign::Bottom)
        top += spare;
    int flags = Qt::TextSingleLine | Qt::TextDontClip | Qt::AlignVCenter;
    flags |= item.hAlign == HAlign::Left     ? Qt::AlignLeft
             : item.hAlign == HAlign::Center ? Qt::AlignHCenter
                                             : Qt::AlignRight;
    // The clip replaces TextDontClip's missing limit, cutting text one unit outside the cell. It
    // is undone before the borders are drawn, or a thick border would lose its outer part.
    p.save();
    p.setClipRect(r.adjusted(-1, -1, 1, 1));
    for (int i = 0; i < item.lines.size(); ++i) {
        const QRectF lr(r.left() + TextPaddingX * k, top + i * lh, r.width() - 2 * TextPaddingX * k,
                        lh);
        p.drawText(lr, flags, item.lines[i]);
    }
    p.restore();
    paintBorders(p, item, k);
}

void paintChart(QPainter &p, const PreparedItem &item, double k)
{
    const QRectF r = scaled(item.rect, k);
    if (item.fillColor.isValid())
        p.fillRect(r, item.fillColor);
    const QFont font = deviceFont(p, QStringLiteral("Noto Sans CJK SC"), 7, false, false, k);
    p.setFont(font);
    // Measured on the unscaled 7 pt font and then multiplied by k, so the chart's layout keeps its
    // proportions at every zoom.
    const double lh =
        TextMeasure::lineHeight(TextMeasure::font(font.family(), 7, false, false)) * k;
    QRectF area = r.adjusted(2 * k, 2 * k, -2 * k, -2 * k);
    p.setPen(Qt::black);
    if (!item.text.isEmpty()) {
        p.drawText(QRectF(area.left(), area.top(), area.width(), lh), Qt::AlignCenter, item.text);
        area.setTop(area.top() + lh * 1.2);
    }
    const qsizetype n = item.values.size();
    // Without values or room only the fill, title and borders appear. Returning here also keeps
    // the division by n below from meeting zero.
    if (n == 0 || area.width() <= 0 || area.height() <= 0) {
        paintBorders(p, item, k);
        return;
    }
    if (item.chartType == ChartType::Pie) {
        // Negative values count as zero. When nothing is positive the total stays 0 and the loop
        // is skipped, leaving neither slices nor legend.
        double total = 0;
        for (double v : item.values)
            total += std::max(0.0, v);
        const double legendWidth = area.width() * 0.35;
        const double d = std::min(area.width() - legendWidth, area.height());
        const QRectF pie(area.left(), area.top() + (area.height() - d) / 2, d, d);
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. The pie
        // starts at twelve o'clock, and negative spans run clockwise: values 1 and 3 give spans of
        // 1440 and 4320.
        int start = 90 * 16;
        for (qsizetype i = 0; i < n && total > 0; ++i) {
            const int span = int(std::lround(std::max(0.0, item.values[i]) / total * 360 * 16));
            p.setBrush(ChartColors[i % std::size(ChartColors)]);
            p.setPen(QPen(Qt::white, std::max(0.5, 0.2 * k)));
            p.drawPie(pie, start, -span);
            start -= span;
            const QRectF key(pie.right() + 2 * k, area.top() + i * lh, lh * 0.8, lh * 0.8);
            p.fillRect(key, ChartColors[i % std::size(ChartColors)]);
            p.setPen(Qt::black);
            p.drawText(QRectF(key.right() + k, key.top() - lh * 0.1, legendWidth, lh),
                       Qt::AlignLeft | Qt::AlignVCenter, item.labels.value(i));
        }
        // Clears the last slice's colour, which would otherwise fill shapes drawn later with this
        // painter.
        p.setBrush(Qt::NoBrush);
        paintBorders(p, item, k);
        return;
    }
    // Both limits start at 0, so the zero line is inside the plot: values 5 and 8 give the range 0
    // to 8, not 5 to 8.
    double maxV = 0;
    double minV = 0;
    for (double v : item.values) {
        maxV = std::max(maxV, v);
        minV = std::min(minV, v);
    }
    // The limits are equal only when both are 0; a range of 1 then avoids dividing by zero in yOf.
    if (maxV == minV)
        maxV = minV + 1;
    const QRectF plot = area.adjusted(0, 0, 0, -lh * 1.2);
    // With limits -2 and 8 and a plot 100 high, the value 3 lies 50 above the bottom and zero lies
    // 20 above it.
    auto yOf = [&](double v) { return plot.bottom() - (v - minV) / (maxV - minV) * plot.height(); };
    p.setPen(QPen(Qt::black, std::max(0.5, 0.15 * k)));
    p.drawLine(QPointF(plot.left(), yOf(0)), QPointF(plot.right(), yOf(0)));
    const double slot = plot.width() / double(n);
    QPainterPath path;
    for (qsizetype i = 0; i < n; ++i) {
        const double cx = plot.left() + slot * (i + 0.5);
        const double y = yOf(item.values[i]);
        if (item.chartType == ChartType::Bar) {
            // Taking the smaller y as the top gives a positive height for negative values too,
            // whose bars hang below the zero line.
            const QRectF bar(cx - slot * 0.35, std::min(y, yOf(0)), slot * 0.7,
                             std::fabs(yOf(0) - y));
            p.fillRect(bar, ChartColors[0]);
        } else if (i == 0) {
            path.moveTo(cx, y);
        } else {
            path.lineTo(cx, y);
        }
        p.setPen(Qt::black);
        // value(i) yields an empty string past the end of the list, so there may be fewer labels
        // than values.
        p.drawText(QRectF(cx - slot / 2, plot.bottom() + 0.1 * lh, slot, lh), Qt::AlignCenter,
                   item.labels.value(i));
    }
    if (item.chartType == ChartType::Line) {
        p.setPen(QPen(ChartColors[0], std::max(1.0, 0.4 * k)));
        // drawPath also fills with the current brush, which would close the curve into a coloured
        // area.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    paintBorders(p, item, k);
}

} // namespace

void ReportPainter::paintItem(QPainter &p, const PreparedItem &item, double k)
{
    switch (item.type) {
    case ObjectType::Text:
        paintText(p, item, k);
        break;
    case ObjectType::Line: {
        QPen pen(item.borderColor, std::max(0.5, item.borderWidth * k));
        p.setPen(pen);
        p.drawLine(item.rect.topLeft() * k, item.rect.bottomRight() * k);
        break;
    }
    case ObjectType::Rect: {
        const QRectF r = scaled(item.rect, k);
        if (item.fillColor.isValid())
            p.fillRect(r, item.fillColor);
        // Border flags draw just the chosen sides; without flags the whole outline is drawn.
        if (item.borders) {
            paintBorders(p, item, k);
        } else {
            p.setPen(QPen(item.borderColor, std::max(0.5, item.borderWidth * k)));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
        break;
    }
    case ObjectType::Image: {
        if (item.image.isNull())
            break;
        const QRectF r = scaled(item.rect, k);
        QSizeF s = item.image.size();
        // Fits the image whole and centres it: 200 by 100 in a 50 by 50 box becomes 50 by 25,
        // moved down by 12.5.
        s.scale(r.size(), Qt::KeepAspectRatio);
        const QRectF target(r.left() + (r.width() - s.width()) / 2,
                            r.top() + (r.height() - s.height()) / 2, s.width(), s.height());
        p.drawImage(target, item.image);
        break;
    }
    case ObjectType::Chart:
        paintChart(p, item, k);
        break;
    }
}

// Items are painted in list order, so later ones cover earlier ones. The caller gets its painter
// state back.
void ReportPainter::paintPage(QPainter &p, const PreparedPage &page, double k)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PreparedItem &item : page.items)
        paintItem(p, item, k);
    p.restore();
}

} // namespace platform::report
