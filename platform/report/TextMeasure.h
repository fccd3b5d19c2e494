#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace platform::report {

// Measures text in millimetres with font metrics taken at one fixed resolution, so a
// report breaks its lines and pages the same way on screen, in PDF and on paper.
class TextMeasure final
{
public:
    static QFont font(const QString &family, double pointSize, bool bold, bool italic);

    static double width(const QFont &font, const QString &text);
    static double lineHeight(const QFont &font);
    // Lines of `text` within `width`: explicit line breaks always, wrapping at allowed breaks
    // (between CJK characters, at spaces) when `wrap`, a word longer than the width split.
    static QStringList breakLines(const QFont &font, const QString &text, double width, bool wrap);
};

} // namespace platform::report
