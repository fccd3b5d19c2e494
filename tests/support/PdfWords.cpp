/*
 * Gets the words of a PDF with their boxes from pdftotext and groups them into lines for comparing
 * two renderings. pdfWords parses the tool's XML output into a flat list; pdfLines splits that
 * list by page and gathers words by their tops.
 */
#include "tests/support/PdfWords.h"

#include <QProcess>
#include <QXmlStreamReader>

#include <algorithm>

namespace testsupport {

std::optional<QList<PdfWord>> pdfWords(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    QXmlStreamReader xml(p.readAllStandardOutput());
    QList<PdfWord> words;
    int page = -1;
    // The boxes come in points, 72 to the inch: an xMin of 144 becomes 50.8 mm.
    const double mm = 25.4 / 72;
    auto at = [&](const char *name) {
        return xml.attributes().value(QString::fromLatin1(name)).toDouble() * mm;
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"page") {
            ++page;
        } else if (xml.name() == u"word") {
            // The attributes are read first, because readElementText moves the reader on to the
            // end tag.
            const QRectF box(QPointF(at("xMin"), at("yMin")), QPointF(at("xMax"), at("yMax")));
            words.append({page, box, xml.readElementText()});
        }
    }
    if (xml.hasError())
        return std::nullopt;
    return words;
}

QList<QList<PdfLine>> pdfLines(const QList<PdfWord> &words)
{
    QList<QList<PdfWord>> pages;
    for (const PdfWord &w : words) {
        // A page without words before this one gets an empty entry, so the index stays the page
        // number.
        while (pages.size() <= w.page)
            pages.append(QList<PdfWord>());
        pages[w.page].append(w);
    }
    const double tolerance = 1.5 * 25.4 / 72;
    QList<QList<PdfLine>> out;
    for (QList<PdfWord> &page : pages) {
        std::stable_sort(page.begin(), page.end(), [](const PdfWord &a, const PdfWord &b) {
            return a.box.top() < b.box.top();
        });
        QList<PdfLine> lines;
        for (const PdfWord &w : std::as_const(page)) {
            // A line keeps the top of its first word. With the tolerance near 0.53 mm, tops 10.0
            // and 10.4 share a line and 10.6 starts the next.
            if (lines.isEmpty() || w.box.top() - lines.last().top > tolerance)
                lines.append({w.box.top(), QString()});
            lines.last().characters += QString(w.text).remove(u' ');
        }
        for (PdfLine &line : lines)
            std::sort(line.characters.begin(), line.characters.end());
        out.append(lines);
    }
    return out;
}

} // namespace testsupport
