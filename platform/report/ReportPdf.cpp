/*
 * Produces the PDF in three steps: the pages are painted through a QPdfWriter into memory, the
 * finished bytes have their text map corrected, and only then is the file written. The order
 * matters, because the correction searches and edits the complete document in place. Failures
 * before the final commit leave an existing file at the path untouched.
 */
#include "platform/report/ReportPdf.h"

#include "platform/report/ReportPainter.h"
#include "platform/report/TextMeasure.h"

#include <QBuffer>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace platform::report {

namespace {

// Returns false in every case, so a caller can report and leave in one statement; a null error
// just drops the message.
bool setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// The PDF text layer (ToUnicode) names each glyph by the lowest code point the font maps to it.
// In CJK fonts many ideographs share their glyph with a Kangxi or supplementary radical, which
// sorts first, so copying "金额" out of the PDF gave "⾦额".  The code points of the text we drew
// tell which ideograph each such glyph stood for; the fix swaps four hex digits for four, so
// no offset in the file moves.
void repairTextLayer(QByteArray &pdf, const PreparedReport &report)
{
    QHash<QString, QFont> fonts;
    QSet<char16_t> drawn;
    for (const PreparedPage &page : report.pages) {
        for (const PreparedItem &item : page.items) {
            QStringList texts = item.lines;
            // Glyph numbers do not depend on the size, so any fixed size will do, and the key
            // merges items that share a family and style.
            QFont font = TextMeasure::font(item.fontFamily, 10, item.bold, item.italic);
            if (item.type == ObjectType::Chart) {
                texts = item.labels;
                texts.append(item.text);
                font = TextMeasure::font(QStringLiteral("Noto Sans CJK SC"), 10, false, false);
            } else if (item.type != ObjectType::Text) {
                continue;
            }
            fonts.insert(font.key(), font);
            // Starting at 0x3000 keeps the radicals themselves out of the set, so a replacement
            // never points to another radical. Surrogates are skipped because a single char16_t
            // cannot hold those characters.
            for (const QString &t : texts)
                for (QChar c : t)
                    if (c.unicode() >= 0x3000 && !c.isSurrogate())
                        drawn.insert(c.unicode());
        }
    }
    if (drawn.isEmpty())
        return;
    QHash<char16_t, char16_t> replacement;
    for (const QFont &font : std::as_const(fonts)) {
        const QRawFont raw = QRawFont::fromFont(font);
        if (!raw.isValid())
            continue;
        QHash<quint32, char16_t> byGlyph;
        for (char16_t c : std::as_const(drawn)) {
            const QList<quint32> g = raw.glyphIndexesForString(QString(QChar(c)));
            // Glyph 0 is the font's missing-glyph entry; accepting it would tie together unrelated
            // characters that the font lacks.
            if (g.size() == 1 && g[0] != 0)
                byGlyph.insert(g[0], c);
        }
        // Finds the radicals that share a glyph with a drawn character. Where U+2FA6 and the drawn
        // U+91D1 have one glyph, 2FA6 maps to 91D1. If several fonts offer a match, the first one
        // found stays.
        for (char16_t d = 0x2E80; d < 0x2FE0; ++d) {
            const QList<quint32> g = raw.glyphIndexesForString(QString(QChar(d)));
            if (g.size() == 1 && g[0] != 0 && byGlyph.contains(g[0]) && !replacement.contains(d))
                replacement.insert(d, byGlyph.value(g[0]));
        }
    }
    if (replacement.isEmpty())
        return;
    // Only inside the bfrange/bfchar sections of the ToUnicode maps.
    qsizetype pos = 0;
    while (true) {
        // The shortened keywords match the bfchar and bfrange forms alike.
        qsizetype begin = pdf.indexOf("beginbf", pos);
        if (begin < 0)
            break;
        const qsizetype end = pdf.indexOf("endbf", begin);
        if (end < 0)
            break;
        // Looks for a token of exactly four characters between angle brackets, such as <2FA6>, and
        // the bound keeps it inside the section.
        for (qsizetype i = begin; i + 6 <= end; ++i) {
            if (pdf[i] != '<' || pdf[i + 5] != '>')
                continue;
            bool ok = false;
            const uint code = pdf.mid(i + 1, 4).toUInt(&ok, 16);
            if (!ok || code < 0x2E80 || code >= 0x2FE0)
                continue;
            const auto it = replacement.constFind(char16_t(code));
            if (it == replacement.constEnd())
                continue;
            // Padding to four digits keeps the length unchanged, so begin, end and the offsets
            // stored in the PDF remain valid.
            const QByteArray hex =
                QByteArray::number(uint(it.value()), 16).toUpper().rightJustified(4, '0');
            pdf.replace(i + 1, 4, hex);
        }
        pos = end + 5;
    }
}

} // namespace

bool writePdf(const PreparedReport &report, const QString &path, int first, int last, int copies,
              QString *error)
{
    // Out-of-range requests are trimmed: for three pages, 0 to 99 becomes 1 to 3. A range wholly
    // outside ends with first above last and is refused.
    first = std::max(1, first);
    last = std::min(int(report.pages.size()), last);
    if (report.pages.isEmpty())
        return setError(error, QStringLiteral("报表没有页面。"));
    if (first > last)
        return setError(error, QStringLiteral("没有要打印的页。"));
    constexpr int Dpi = 600;
    QByteArray bytes;
    {
        // This scope destroys painter, writer and buffer before the bytes are used, so nothing is
        // still writing to them.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(Dpi);
        writer.setCreator(QStringLiteral("Tallyvan"));
        const PreparedPage &firstPage = report.pages[first - 1];
        // The size must be set before begin, which opens the first page.
        writer.setPageSize(
            QPageSize(QSizeF(firstPage.width, firstPage.height), QPageSize::Millimeter));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer))
            return setError(error, QStringLiteral("无法生成 PDF 文件。"));
        bool started = false;
        // Copies come out collated: two copies of pages 1 and 2 give 1, 2, 1, 2.
        for (int pass = 0; pass < std::max(1, copies); ++pass) {
            for (int i = first; i <= last; ++i) {
                const PreparedPage &page = report.pages[i - 1];
                if (started) {
                    // A new size applies from the next page on, so it has to precede newPage.
                    writer.setPageSize(
                        QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter));
                    writer.newPage();
                }
                started = true;
                ReportPainter::paintPage(painter, page, Dpi / 25.4);
            }
        }
        if (!painter.end())
            return setError(error, QStringLiteral("无法生成 PDF 文件。"));
    }
    repairTextLayer(bytes, report);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target on commit; a short write counts
    // as a failure and is never committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return setError(error, QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString()));
    return true;
}

} // namespace platform::report
