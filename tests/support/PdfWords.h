#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace testsupport {

// A word of a PDF's text as pdftotext (poppler-utils) places it: page (0-based) and box in
// millimetres from the page's top-left corner.
struct PdfWord
{
    int page = 0;
    QRectF box;
    QString text;
};

// Every word of `pdf`; nullopt when pdftotext is missing or cannot read the file.
std::optional<QList<PdfWord>> pdfWords(const QString &pdf);

// The text lines of each page: words whose tops lie within 1.5 pt of each other, top down,
// each line's characters without spaces and sorted, so two renderings of one page compare
// line by line whatever their word breaks and spacing.  `top` of each in millimetres.
struct PdfLine
{
    double top = 0;
    QString characters;
};
QList<QList<PdfLine>> pdfLines(const QList<PdfWord> &words);

} // namespace testsupport
