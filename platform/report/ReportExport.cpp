/*
 * Writes a prepared report, whose pages and items are already laid out in millimetres, to files of
 * several formats. JPEG, HTML and RTF walk the pages and place each item where it stands,
 * converting millimetres to pixels, CSS lengths or twips. The two spreadsheet forms first go
 * through toGrid, which turns the text items into rows and columns. exportWithDialog asks for a
 * path and hands it to toFile, which picks the writer by format. Failure comes back as false, with
 * a message in `error` where the caller passed one.
 */
#include "platform/report/ReportExport.h"

#include "platform/prompts/Prompts.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPdf.h"
#include "platform/variant/Currency.h"
#include "platform/xls/XlsWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace platform::report::exports {

namespace {

// Returns false in every case, so a caller can set the message and leave in one statement. A null
// `error` just drops the message.
bool setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

bool writeFile(const QString &path, const QByteArray &data, QString *error)
{
    // QSaveFile collects the data in a temporary file and commit() puts it in the place of `path`,
    // so after a failed or short write an existing file is still there as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return setError(error, QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString()));
    return true;
}

// Decimals of a number as printed: the digits after its point.
int printedDecimals(const QString &text)
{
    // Counting starts at the last point and stops at the first non-digit: "1,234.50" gives 2,
    // "12.5%" gives 1, and text without a point gives 0.
    const qsizetype dot = text.lastIndexOf(u'.');
    if (dot < 0)
        return 0;
    qsizetype n = 0;
    while (dot + 1 + n < text.size() && text[dot + 1 + n].isDigit())
        ++n;
    return int(n);
}

// The number written for a cell: Currency and integers exactly, finite doubles.
QString numberText(const OleVariant &v)
{
    switch (v.type()) {
    case VariantType::Currency:
        // Strips the trailing zeros, and the point too if nothing is left behind it: 12.5000
        // becomes 12.5 and 100.0000 becomes 100. The zeros before the point stay because the match
        // has to reach the end of the text.
        return v.toCurrency().toString(4).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    case VariantType::Int64:
        return QString::number(v.toInt64());
    default:
        // The shortest digits that read back as the same double, so 0.1 is written as 0.1 and no
        // precision is lost.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
}

QString htmlEscape(const QString &s)
{
    return s.toHtmlEscaped();
}

// A font name from the template inside a quoted CSS string inside an HTML attribute.
QString cssFontName(QString name)
{
    // Only letters, digits, space, underscore and hyphen stay. Quotes, semicolons and angle
    // brackets would otherwise end the CSS string or the attribute around it, and a percent sign
    // could be taken for a place marker by the later arg() calls in toHtml.
    name.remove(QRegularExpression(QStringLiteral("[^\\p{L}\\p{N} _-]")));
    return name;
}

QString mm(double v)
{
    // QString::number ignores the system locale, so the decimal separator is a point, as CSS
    // needs: 12.346 gives "12.35mm".
    return QString::number(v, 'f', 2) + QStringLiteral("mm");
}

QString cssColor(const QColor &c)
{
    // Gives #rrggbb; an alpha value in the colour is dropped.
    return c.name(QColor::HexRgb);
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// RTF text: ASCII as is with \ { } escaped, everything else as \uN?.
// An image item's picture; a chart is drawn at 150 dpi onto `background`.
QImage itemImage(const PreparedItem &item, QImage::Format format, Qt::GlobalColor background)
{
    // Items other than charts hand back their stored picture, which may be null, so callers test
    // for that. `format` and `background` matter for charts only.
    if (item.type != ObjectType::Chart)
        return item.image;
    const QRectF r = item.rect.normalized();
    const double k = 150 / 25.4;
    // The extra pixel makes up for the cut-off fraction and keeps a very small chart from getting
    // a zero-sized image: 100 mm is 590.55 pixels, which gives 591.
    QImage image(int(r.width() * k) + 1, int(r.height() * k) + 1, format);
    image.setDotsPerMeterX(int(150 / 0.0254));
    image.setDotsPerMeterY(int(150 / 0.0254));
    image.fill(background);
    {
        // The inner block ends the painter before the image is returned; an image should not be
        // handed on while a painter is still active on it.
        QPainter painter(&image);
        PreparedItem moved = item;
        // The chart's own image starts at 0,0, so the copy is moved there from its place on the
        // page; the caller places the finished picture.
        moved.rect.moveTopLeft(QPointF(0, 0));
        ReportPainter::paintItem(painter, moved, k);
    }
    return image;
}

QByteArray rtfText(const QString &s)
{
    QByteArray out;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\t') {
            // The space ends the control word and is not printed; without it a following letter
            // would become part of the word's name.
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x80) {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

int twips(double millimetres)
{
    // A twip is 1/1440 inch, so 25.4 mm gives 1440 and a 210 mm page width gives 11906.
    return int(std::lround(millimetres * 1440.0 / 25.4));
}

} // namespace

bool toPdf(const PreparedReport &report, const QString &path, QString *error)
{
    return writePdf(report, path, 1, int(report.pages.size()), 1, error);
}

bool toJpeg(const PreparedReport &report, const QString &path, QString *error, QStringList *written,
            int dpi)
{
    if (report.pages.isEmpty())
        return setError(error, QStringLiteral("报表没有页面。"));
    const QFileInfo info(path);
    const double k = dpi / 25.4;
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        const PreparedPage &page = report.pages[i];
        // Sizes are rounded up so that the last partial pixel of the page is kept: 210 mm at 200
        // dpi is 1653.5 pixels, which gives 1654.
        QImage image(int(std::ceil(page.width * k)), int(std::ceil(page.height * k)),
                     QImage::Format_RGB32);
        const int dpm = int(dpi / 0.0254 + 0.5);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        // A new QImage has undefined contents, so the paper has to be filled before the page is
        // painted on it.
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            ReportPainter::paintPage(painter, page, k);
        }
        QString name = path;
        // A single page keeps the chosen path. Several pages get their number before the suffix:
        // "a.b.jpg" becomes "a.b_1.jpg", "a.b_2.jpg" and so on in the same folder, with jpg
        // standing in for a missing suffix.
        if (report.pages.size() > 1) {
            name = info.dir().filePath(
                QStringLiteral("%1_%2.%3")
                    .arg(info.completeBaseName())
                    .arg(i + 1)
                    .arg(info.suffix().isEmpty() ? QStringLiteral("jpg") : info.suffix()));
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Encoding into memory comes first, so a failed encoding never touches the file. writeFile
        // sets its own message and image.save sets none, hence the general message for an empty
        // `error`; the string should therefore come in empty, as exportWithDialog sees to.
        if (!image.save(&buffer, "JPEG", 95) || !writeFile(name, bytes, error))
            return error && !error->isEmpty()
                       ? false
                       : setError(error, QStringLiteral("无法写入文件 %1").arg(name));
        // Filled page by page and not cleared first. If a later page fails, the files listed so
        // far remain on disk.
        if (written)
            written->append(name);
    }
    return true;
}

bool toHtml(const PreparedReport &report, const QString &path, QString *error)
{
    QString html;
    // Each page is a positioned box, so the absolute left and top of its items count from that
    // page's corner. With border-box, borders and padding lie inside the item's width and height,
    // and white-space:pre keeps runs of spaces as they are in the line.
    html += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                           "<title>%1</title>\n<style>\n"
                           ".page{position:relative;overflow:hidden;margin:0 0 5mm 0;"
                           "border:1px solid #ccc;background:#fff}\n"
                           ".o{position:absolute;box-sizing:border-box;overflow:hidden;"
                           "white-space:pre}\n</style>\n</head>\n<body>\n")
                .arg(htmlEscape(QFileInfo(path).completeBaseName()));
    for (const PreparedPage &page : report.pages) {
        html += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                    .arg(mm(page.width), mm(page.height));
        for (const PreparedItem &item : page.items) {
            // A line may be stored with negative width or height. The normalised copy gives the
            // box, while item.rect still tells the direction.
            const QRectF r = item.rect.normalized();
            QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                                .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()));
            const QString border = QStringLiteral("%1 solid %2;")
                                       .arg(mm(item.borderWidth), cssColor(item.borderColor));
            if (item.type == ObjectType::Line) {
                // The viewBox is in millimetres and the end points count from the box's corner. A
                // line from (10,20) to (30,5) has its box at (10,5), 20 by 15, and runs from
                // (0,15) to (20,0), so its slope survives the normalising.
                html += QStringLiteral("<svg class=\"o\" style=\"%1\" viewBox=\"0 0 %2 %3\" "
                                       "preserveAspectRatio=\"none\"><line x1=\"%4\" y1=\"%5\" "
                                       "x2=\"%6\" y2=\"%7\" stroke=\"%8\" stroke-width=\"%9\"/>"
                                       "</svg>\n")
                            .arg(style)
                            .arg(std::max(0.01, r.width()))
                            .arg(std::max(0.01, r.height()))
                            .arg(item.rect.left() - r.left())
                            .arg(item.rect.top() - r.top())
                            .arg(item.rect.right() - r.left())
                            .arg(item.rect.bottom() - r.top())
                            .arg(cssColor(item.borderColor))
                            .arg(item.borderWidth);
                continue;
            }
            if (item.fillColor.isValid())
                style += QStringLiteral("background:%1;").arg(cssColor(item.fillColor));
            // A rectangle with no side chosen gets a border all round; once any side is set, only
            // the chosen sides below are drawn.
            if (item.type == ObjectType::Rect && !item.borders)
                style += QStringLiteral("border:") + border;
            if (item.borders & BorderLeft)
                style += QStringLiteral("border-left:") + border;
            if (item.borders & BorderTop)
                style += QStringLiteral("border-top:") + border;
            if (item.borders & BorderRight)
                style += QStringLiteral("border-right:") + border;
            if (item.borders & BorderBottom)
                style += QStringLiteral("border-bottom:") + border;
            if (item.type == ObjectType::Image || item.type == ObjectType::Chart) {
                // The transparent ground lets the item's fill colour show through behind a chart.
                const QImage image = itemImage(item, QImage::Format_ARGB32, Qt::transparent);
                if (!image.isNull())
                    html += QStringLiteral("<img class=\"o\" style=\"%1object-fit:contain\" "
                                           "src=\"data:image/png;base64,%2\">\n")
                                .arg(style, QString::fromLatin1(pngBytes(image).toBase64()));
                // Comes after the test for a null image, so an item without a picture is left out
                // altogether instead of being taken for text.
                continue;
            }
            if (item.type == ObjectType::Rect) {
                html += QStringLiteral("<div class=\"o\" style=\"%1\"></div>\n").arg(style);
                continue;
            }
            // The line height is given in millimetres, as prepared, so the lines are spaced by the
            // report's layout and not by the browser's font metrics.
            style += QStringLiteral("font-family:'%1';font-size:%2pt;color:%3;"
                                    "padding:%4 %5;line-height:%6;text-align:%7;")
                         .arg(cssFontName(item.fontFamily))
                         .arg(item.fontSize)
                         .arg(cssColor(item.textColor))
                         .arg(mm(TextPaddingY), mm(TextPaddingX), mm(item.lineHeight))
                         .arg(item.hAlign == HAlign::Left     ? QStringLiteral("left")
                              : item.hAlign == HAlign::Center ? QStringLiteral("center")
                                                              : QStringLiteral("right"));
            if (item.bold)
                style += QStringLiteral("font-weight:bold;");
            if (item.italic)
                style += QStringLiteral("font-style:italic;");
            // The lines were broken when the report was prepared; each is escaped by itself and
            // then joined, since escaping after the join would turn the br tags into visible text.
            QStringList escaped;
            for (const QString &line : item.lines)
                escaped.append(htmlEscape(line));
            // Both values go in through one arg() call. With two chained calls a "%2" inside the
            // first value would be replaced by the second.
            html += QStringLiteral("<div class=\"o\" style=\"%1\">%2</div>\n")
                        .arg(style, escaped.join(QStringLiteral("<br>")));
        }
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");
    return writeFile(path, html.toUtf8(), error);
}

bool toRtf(const PreparedReport &report, const QString &path, QString *error)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n"
                     "{\\fonttbl{\\f0\\fnil\\fcharset134 Noto Sans CJK SC;}"
                     "{\\f1\\fnil\\fcharset134 Noto Serif CJK SC;}}\n"
                     "{\\colortbl;\\red0\\green0\\blue0;}\n";
    // The paper size is set once for the document, from the first page. Zero margins go with
    // frames that are placed from the page's edge.
    if (!report.pages.isEmpty()) {
        const PreparedPage &first = report.pages.first();
        rtf += "\\paperw" + QByteArray::number(twips(first.width)) + "\\paperh" +
               QByteArray::number(twips(first.height)) + "\\margl0\\margr0\\margt0\\margb0\n";
    }
    for (qsizetype p = 0; p < report.pages.size(); ++p) {
        const PreparedPage &page = report.pages[p];
        // The break in a plain paragraph of its own: given after the page's last frame, it made
        // LibreOffice lift that frame (the page footer) to the page's top and the next page's
        // first frame (its table header) above its place.
        if (p > 0)
            rtf += "{\\pard\\plain\\fs2\\page\\par}\n";
        for (const PreparedItem &item : page.items) {
            const QRectF r = item.rect.normalized();
            // \pvpg and \phpg measure the position from the page's corner. The minus after \absh
            // makes the height exact instead of a minimum: 6 mm gives \absh-340. At least 1 is
            // written because a zero size means automatic in RTF.
            const QByteArray frame = "\\pvpg\\phpg\\posx" + QByteArray::number(twips(r.left())) +
                                     "\\posy" + QByteArray::number(twips(r.top())) + "\\absw" +
                                     QByteArray::number(std::max(1, twips(r.width()))) + "\\absh-" +
                                     QByteArray::number(std::max(1, twips(r.height())));
            if (item.type == ObjectType::Line || item.type == ObjectType::Rect) {
                rtf += "{\\*\\do\\dobxpage\\dobypage";
                rtf += item.type == ObjectType::Line ? "\\dpline" : "\\dprect";
                if (item.type == ObjectType::Line) {
                    // The two points count from the shape's own corner, which \dpx and \dpy place
                    // on the page. Taking them from item.rect keeps the direction of a line that
                    // rises.
                    rtf += "\\dpptx" + QByteArray::number(twips(item.rect.left() - r.left())) +
                           "\\dppty" + QByteArray::number(twips(item.rect.top() - r.top())) +
                           "\\dpptx" + QByteArray::number(twips(item.rect.right() - r.left())) +
                           "\\dppty" + QByteArray::number(twips(item.rect.bottom() - r.top()));
                }
                rtf += "\\dpx" + QByteArray::number(twips(r.left())) + "\\dpy" +
                       QByteArray::number(twips(r.top())) + "\\dpxsize" +
                       QByteArray::number(twips(r.width())) + "\\dpysize" +
                       QByteArray::number(twips(r.height())) + "\\dplinew" +
                       QByteArray::number(twips(item.borderWidth)) + "\\dpfillpat0}\n";
                continue;
            }
            if (item.type == ObjectType::Image || item.type == ObjectType::Chart) {
                // Charts get a white ground here, as RGB32 has no transparency.
                const QImage image = itemImage(item, QImage::Format_RGB32, Qt::white);
                if (image.isNull())
                    continue;
                // \picw and \pich are the size in pixels, the goal values the size on paper in
                // twips; the reader scales from one to the other. The PNG data follows as
                // hexadecimal text.
                rtf += "{\\pard" + frame + "{\\pict\\pngblip\\picw" +
                       QByteArray::number(image.width()) + "\\pich" +
                       QByteArray::number(image.height()) + "\\picwgoal" +
                       QByteArray::number(twips(r.width())) + "\\pichgoal" +
                       QByteArray::number(twips(r.height())) + "\n" + pngBytes(image).toHex() +
                       "}\\par}\n";
                continue;
            }
            QByteArray para = "{\\pard" + frame;
            para += item.hAlign == HAlign::Left     ? "\\ql"
                    : item.hAlign == HAlign::Center ? "\\qc"
                                                    : "\\qr";
            if (item.borders & BorderLeft)
                para += "\\brdrl\\brdrs\\brdrw" + QByteArray::number(twips(item.borderWidth));
            if (item.borders & BorderTop)
                para += "\\brdrt\\brdrs\\brdrw" + QByteArray::number(twips(item.borderWidth));
            if (item.borders & BorderRight)
                para += "\\brdrr\\brdrs\\brdrw" + QByteArray::number(twips(item.borderWidth));
            if (item.borders & BorderBottom)
                para += "\\brdrb\\brdrs\\brdrw" + QByteArray::number(twips(item.borderWidth));
            para += item.fontFamily.contains(QLatin1String("Serif")) ? "\\f1" : "\\f0";
            // RTF counts font sizes in half points, so 10.5 pt is written as 21 and finer steps
            // are rounded.
            para += "\\fs" + QByteArray::number(int(std::lround(item.fontSize * 2)));
            if (item.bold)
                para += "\\b";
            if (item.italic)
                para += "\\i";
            // Ends the last control word. Without the space, a text starting with 5 after \fs21
            // would read as \fs215.
            para += ' ';
            for (qsizetype i = 0; i < item.lines.size(); ++i) {
                if (i > 0)
                    para += "\\line ";
                para += rtfText(item.lines[i]);
            }
            para += "\\par}\n";
            rtf += para;
        }
    }
    rtf += "}\n";
    return writeFile(path, rtf, error);
}

Grid toGrid(const PreparedReport &report)
{
    // Columns start at the distinct left edges of the text cells, rows at their top edges,
    // pages one under the other.
    auto key = [](double v) { return qint64(std::lround(v * 2)); }; // half-millimetre grid
    // The keys are half-millimetre steps: left edges at 10.0 and 10.2 both give 20 and share a
    // column, while 10.3 gives 21 and opens another. The values are filled in only after all items
    // have been seen.
    QMap<qint64, int> columnOf;
    QMap<qint64, int> rowOf;
    struct Placed
    {
        qint64 row, column;
        QString text;
        OleVariant number;
        double right, bottom;
    };
    QList<Placed> placed;
    double offset = 0;
    for (const PreparedPage &page : report.pages) {
        for (const PreparedItem &item : page.items) {
            if (item.type != ObjectType::Text)
                continue;
            const QRectF r = item.rect.normalized();
            const qint64 c = key(r.left());
            // `offset` is the height of the pages before this one, so equal places on two pages
            // give different rows: 10 mm down on the second page of a 297 mm report has the key
            // 614.
            const qint64 row = key(offset + r.top());
            columnOf.insert(c, 0);
            rowOf.insert(row, 0);
            OleVariant number = item.number;
            // Infinity and NaN cannot be written as a spreadsheet number, so the cell keeps just
            // its printed text.
            if (number.type() == VariantType::Double && !std::isfinite(number.toDouble()))
                number = OleVariant();
            placed.append({row, c, item.text, number, r.right(), offset + r.bottom()});
        }
        offset += page.height;
    }
    Grid grid;
    int i = 0;
    // QMap runs through its keys in ascending order, so numbering them in turn makes column 0 the
    // leftmost edge; the rows below get their numbers from top to bottom likewise.
    for (auto it = columnOf.begin(); it != columnOf.end(); ++it)
        it.value() = i++;
    grid.columns = i;
    i = 0;
    for (auto it = rowOf.begin(); it != rowOf.end(); ++it)
        it.value() = i++;
    grid.rows = i;
    const QList<qint64> cols = columnOf.keys();
    const QList<qint64> rows = rowOf.keys();
    // A column reaches to the start of the next one; halving the key difference turns it back into
    // millimetres, so keys 20 and 60 give 20 mm. The last column has no neighbour and gets a fixed
    // width, as the last row gets a fixed height.
    for (int c = 0; c < grid.columns; ++c)
        grid.columnWidths.append(c + 1 < grid.columns ? (cols[c + 1] - cols[c]) / 2.0 : 20.0);
    for (int r = 0; r < grid.rows; ++r)
        grid.rowHeights.append(r + 1 < grid.rows ? (rows[r + 1] - rows[r]) / 2.0 : 6.0);
    for (const Placed &p : placed) {
        Cell cell;
        cell.row = rowOf.value(p.row);
        cell.column = columnOf.value(p.column);
        cell.text = p.text;
        cell.number = p.number;
        cell.decimals = printedDecimals(p.text);
        grid.cells.append(cell);
    }
    // Row by row, then by column: the merge below compares neighbours only, and toSpreadsheetXml
    // reads the cells in this order. Being stable, the sort leaves texts at the same place in the
    // order they were prepared.
    std::stable_sort(grid.cells.begin(), grid.cells.end(), [](const Cell &a, const Cell &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    // Two texts starting at the same place: keep them both in one cell.
    QList<Cell> merged;
    for (const Cell &c : grid.cells) {
        if (!merged.isEmpty() && merged.last().row == c.row && merged.last().column == c.column) {
            merged.last().text += u' ' + c.text;
            // The joined text no longer stands for one value, so the number is dropped and the
            // cell is written as text.
            merged.last().number = OleVariant();
        } else {
            merged.append(c);
        }
    }
    grid.cells = merged;
    return grid;
}

bool toSpreadsheetXml(const PreparedReport &report, const QString &path, QString *error)
{
    const Grid grid = toGrid(report);
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeProcessingInstruction(QStringLiteral("mso-application"),
                                   QStringLiteral("progid=\"Excel.Sheet\""));
    const QString ss = QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet");
    xml.writeStartElement(QStringLiteral("Workbook"));
    xml.writeDefaultNamespace(ss);
    // Attributes do not take the default namespace, so the prefix is declared as well for
    // ss:Index, ss:Type and the others.
    xml.writeNamespace(ss, QStringLiteral("ss"));
    // Numbers show with the decimals they printed with, as the .xls form does.
    QSet<int> decimals;
    for (const Cell &c : grid.cells)
        if (c.numeric())
            decimals.insert(c.decimals);
    if (!decimals.isEmpty()) {
        xml.writeStartElement(ss, QStringLiteral("Styles"));
        for (int d : std::as_const(decimals)) {
            xml.writeStartElement(ss, QStringLiteral("Style"));
            xml.writeAttribute(ss, QStringLiteral("ID"), QStringLiteral("n%1").arg(d));
            xml.writeEmptyElement(ss, QStringLiteral("NumberFormat"));
            // The style for 2 decimals has the ID n2 and the format 0.00, and cells refer to it by
            // that ID. An attribute may still be added after writeEmptyElement because the tag
            // stays open until the next element.
            xml.writeAttribute(ss, QStringLiteral("Format"),
                               d == 0 ? QStringLiteral("0")
                                      : QStringLiteral("0.") + QString(d, u'0'));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeStartElement(ss, QStringLiteral("Worksheet"));
    xml.writeAttribute(ss, QStringLiteral("Name"), QStringLiteral("Sheet1"));
    xml.writeStartElement(ss, QStringLiteral("Table"));
    for (double w : grid.columnWidths) {
        xml.writeEmptyElement(ss, QStringLiteral("Column"));
        // Millimetres to points, at 72 to the inch: 20 mm gives 56.7. Very narrow columns are
        // widened to 5 points.
        xml.writeAttribute(ss, QStringLiteral("Width"),
                           QString::number(std::max(5.0, w * 72 / 25.4), 'f', 1));
    }
    int ci = 0;
    for (int r = 0; r < grid.rows; ++r) {
        xml.writeStartElement(ss, QStringLiteral("Row"));
        xml.writeAttribute(ss, QStringLiteral("Index"), QString::number(r + 1));
        // One index runs through all the cells across the rows, which works only because toGrid
        // returns them sorted by row and column.
        while (ci < grid.cells.size() && grid.cells[ci].row == r) {
            const Cell &c = grid.cells[ci++];
            xml.writeStartElement(ss, QStringLiteral("Cell"));
            // Positions count from 1. Empty places are not written at all, so each cell has to
            // name its column.
            xml.writeAttribute(ss, QStringLiteral("Index"), QString::number(c.column + 1));
            if (c.numeric())
                xml.writeAttribute(ss, QStringLiteral("StyleID"),
                                   QStringLiteral("n%1").arg(c.decimals));
            xml.writeStartElement(ss, QStringLiteral("Data"));
            xml.writeAttribute(ss, QStringLiteral("Type"),
                               c.numeric() ? QStringLiteral("Number") : QStringLiteral("String"));
            // A number is written from its value, not from the printed text, which may hold
            // separators or signs that are no part of a number; the style restores the printed
            // decimals.
            xml.writeCharacters(c.numeric() ? numberText(c.number) : c.text);
            xml.writeEndElement();
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return writeFile(path, out, error);
}

bool toXls(const PreparedReport &report, const QString &path, QString *error)
{
    const Grid grid = toGrid(report);
    // Checked before the workbook is built, so a report that is too large fails without a file
    // being written.
    if (grid.rows > xls::XlsWriter::MaxRows || grid.columns > xls::XlsWriter::MaxColumns)
        return setError(error, QStringLiteral("报表超出 .xls 文件的行列限制。"));
    xls::XlsWriter book;
    const int sheet = book.addSheet(QStringLiteral("Sheet1"));
    // Widths are converted at 96 units to the inch and kept to at least 8: 20 mm gives 76.
    for (int c = 0; c < grid.columns; ++c)
        book.setColumnWidth(sheet, c,
                            std::max(8, int(std::lround(grid.columnWidths[c] * 96 / 25.4))));
    for (const Cell &c : grid.cells) {
        if (c.numeric()) {
            book.setValue(sheet, c.row, c.column, c.number, c.decimals);
        } else {
            book.setText(sheet, c.row, c.column, c.text);
        }
    }
    return book.save(path, error);
}

bool toFile(ExportFormat format, const PreparedReport &report, const QString &path, QString *error)
{
    // Each format is listed and there is no default, so a compiler can warn when a new one is not
    // handled. A value outside the enum returns false without a message.
    switch (format) {
    case ExportFormat::Pdf:
        return toPdf(report, path, error);
    case ExportFormat::Jpeg:
        return toJpeg(report, path, error);
    case ExportFormat::Html:
        return toHtml(report, path, error);
    case ExportFormat::Rtf:
        return toRtf(report, path, error);
    case ExportFormat::SpreadsheetXml:
        return toSpreadsheetXml(report, path, error);
    case ExportFormat::Xls:
        return toXls(report, path, error);
    }
    return false;
}

bool exportWithDialog(QWidget *parent, ExportFormat format, const PreparedReport &report,
                      const QString &presetName, const QString &folder, QString *error)
{
    // Cleared first so that the caller can tell the two kinds of false apart: a cancelled dialog
    // leaves `error` empty, a failed export fills it.
    if (error)
        error->clear();
    // The preset comes from document data: keep only a plain file name out of it.
    QString name = QFileInfo(presetName.trimmed()).fileName();
    // Characters that file systems refuse become underscores, as do control characters: "a:b"
    // turns into "a_b". Anything up to the last slash has already been cut off by fileName().
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar &c : name)
        if (forbidden.contains(c) || c.unicode() < 0x20)
            c = u'_';
    // These two name folders, not files, so they count as no name.
    if (name == u"." || name == u"..")
        name.clear();
    // With a name the dialog starts at a full path, in the current folder if none is given.
    // Without one it starts in `folder`, or gets an empty suggestion if that is missing too.
    QString suggestion;
    if (!name.isEmpty())
        suggestion = QDir(folder.isEmpty() ? QDir::currentPath() : folder)
                         .filePath(name + u'.' + extension(format));
    else if (!folder.isEmpty())
        suggestion = folder;
    QString path =
        prompts().saveFileName(parent, QStringLiteral("导出文件"), suggestion, filter(format));
    if (path.isEmpty())
        return false;
    // Only a name without any suffix is completed; one typed as "report.v2" already has a suffix
    // and stays as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += u'.' + extension(format);
    return toFile(format, report, path, error);
}

// Without the point, which exportWithDialog puts in front. A new format needs its entry here, in
// filter() and in toFile.
QString extension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xls:
        return QStringLiteral("xls");
    case ExportFormat::SpreadsheetXml:
        return QStringLiteral("xml");
    case ExportFormat::Pdf:
        return QStringLiteral("pdf");
    case ExportFormat::Jpeg:
        return QStringLiteral("jpg");
    case ExportFormat::Html:
        return QStringLiteral("html");
    case ExportFormat::Rtf:
        return QStringLiteral("rtf");
    }
    return QString();
}

// The pattern in brackets is what the file dialog filters by, so it has to match the suffix that
// extension() gives for the same format.
QString filter(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xls:
        return QStringLiteral("Excel 文件 (*.xls)");
    case ExportFormat::SpreadsheetXml:
        return QStringLiteral("Excel XML 文件 (*.xml)");
    case ExportFormat::Pdf:
        return QStringLiteral("PDF 文件 (*.pdf)");
    case ExportFormat::Jpeg:
        return QStringLiteral("JPEG 图像 (*.jpg)");
    case ExportFormat::Html:
        return QStringLiteral("HTML 网页 (*.html)");
    case ExportFormat::Rtf:
        return QStringLiteral("RTF 文件 (*.rtf)");
    }
    return QString();
}

} // namespace platform::report::exports
