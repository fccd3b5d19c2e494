/*
 * Measures text in millimetres and breaks it into lines, independent of any screen or printer.
 * Every measurement uses font metrics taken on a fixed 720 dpi image and kept in a cache by font.
 */
#include "platform/report/TextMeasure.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QTextBoundaryFinder>

#include <memory>

namespace platform::report {

namespace {

constexpr int MeasureDpi = 720;
constexpr double MmPerPixel = 25.4 / MeasureDpi;

// A paint device of fixed resolution for the metrics.
const QImage &measureDevice()
{
    static const QImage image = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        // Converts dots per inch to dots per metre: 720 / 0.0254 is about 28346.
        const int dpm = int(MeasureDpi / 0.0254 + 0.5);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return image;
}

const QFontMetricsF &metrics(const QFont &font)
{
    // The shared pointers keep each entry at a fixed address, so a returned reference stays valid
    // when the hash grows.
    static QHash<QString, std::shared_ptr<QFontMetricsF>> cache;
    const QString key = font.key();
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, std::make_shared<QFontMetricsF>(font, &measureDevice()));
    return **it;
}

} // namespace

QFont TextMeasure::font(const QString &family, double pointSize, bool bold, bool italic)
{
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    // Hinting would fit glyphs to one device's pixels, making widths depend on resolution.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

double TextMeasure::width(const QFont &font, const QString &text)
{
    return metrics(font).horizontalAdvance(text) * MmPerPixel;
}

double TextMeasure::lineHeight(const QFont &font)
{
    return metrics(font).height() * MmPerPixel;
}

QStringList TextMeasure::breakLines(const QFont &font, const QString &text, double width, bool wrap)
{
    QString normalized = text;
    // CRLF must go first; otherwise its CR would become a second LF and add an empty line.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    const QStringList paragraphs = normalized.split(u'\n');
    if (!wrap)
        return paragraphs;
    const QFontMetricsF &fm = metrics(font);
    // The small slack, in pixels, keeps rounding from wrapping text that fits exactly.
    const double limit = width / MmPerPixel + 0.01;
    QStringList lines;
    for (const QString &para : paragraphs) {
        if (para.isEmpty() || fm.horizontalAdvance(para) <= limit) {
            lines.append(para);
            continue;
        }
        // Break opportunities from Unicode's line-breaking rules.
        QList<qsizetype> breaks;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, para);
        for (qsizetype p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary())
            breaks.append(p);
        qsizetype start = 0;
        while (start < para.size()) {
            qsizetype best = -1;
            for (qsizetype b : breaks) {
                if (b <= start)
                    continue;
                // Trimmed, so a space at the break does not count. With room for four equal
                // characters, "aaa bb" gives "aaa" and "bb".
                if (fm.horizontalAdvance(para.mid(start, b - start).trimmed()) <= limit)
                    best = b;
                else
                    break;
            }
            if (best < 0) {
                // No break fits: split the word by characters (at least one per line).
                best = start + 1;
                while (best < para.size() &&
                       fm.horizontalAdvance(para.mid(start, best + 1 - start)) <= limit)
                    ++best;
                // Keeps a surrogate pair on one line, even if it is then too wide.
                if (best < para.size() && para[best].isLowSurrogate())
                    ++best;
            }
            QString line = para.mid(start, best - start);
            while (line.endsWith(u' '))
                line.chop(1);
            lines.append(line);
            start = best;
        }
    }
    return lines;
}

} // namespace platform::report
