/*
 * Turns variant values into the text the grid shows, under an optional format that is either a
 * number format or a date pattern. isDateFormat tells the two apart by their letters,
 * formatDecimals reads the decimals of a number format, and formatValue chooses the path by the
 * kind of the value itself. The field type matters only for date values without a date pattern.
 */
#include "platform/grid/DisplayFormat.h"

#include <QDateTime>

#include <cmath>

namespace platform::grid {

namespace {

// Currency in its plain form: as many decimals as it needs.
QString plainCurrency(Currency value)
{
    QString text = value.toString(Currency::Decimals);
    // The loop stops at the decimal point, so zeros before it are kept: 100.00 becomes "100." and
    // then 100, while 12.50 becomes 12.5.
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text == u"-0" ? QStringLiteral("0") : text;
}

// Delphi-style date tokens to Qt's: nn is minutes, mm months unless after h.
QString qtDatePattern(const QString &format)
{
    QString out;
    // True while the last letters seen were hours. Separators leave it alone, so the mm in hh:mm
    // is read as minutes, while yyyy-mm-dd hh:nn:ss becomes yyyy-MM-dd HH:mm:ss.
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i).toLower();
        // A run of one letter, in either case, is one token. Runs are capped below, because Qt
        // would read a longer one as several tokens, ddddd as dddd and d.
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == c)
            ++run;
        const QString token(run, c);
        if (c == u'y') {
            out += run >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
        } else if (c == u'm') {
            out += afterHour ? QString(qMin<qsizetype>(run, 2), u'm')
                             : QString(qMin<qsizetype>(run, 4), u'M');
        } else if (c == u'd') {
            out += QString(qMin<qsizetype>(run, 4), u'd');
        } else if (c == u'h') {
            out += QString(qMin<qsizetype>(run, 2), u'H');
        } else if (c == u'n') {
            out += QString(qMin<qsizetype>(run, 2), u'm');
        } else if (c == u's') {
            out += QString(qMin<qsizetype>(run, 2), u's');
        } else if (c == u'z') {
            out += QStringLiteral("zzz");
        } else if (c.isLetter()) {
            // Other letters are quoted, since Qt would take some of them, such as t or a, for
            // tokens of its own.
            out += u'\'' + format.mid(i, run) + u'\'';
        } else {
            out += format.mid(i, run);
        }
        if (c == u'h')
            afterHour = true;
        else if (c.isLetter())
            afterHour = false;
        i += run;
    }
    return out;
}

// Currency does the rounding for whatever it can hold; Qt's own conversion serves only the doubles
// that fromDouble turns down.
QString numberText(const OleVariant &value, int decimals)
{
    if (value.type() == VariantType::Currency)
        return value.toCurrency().toString(decimals);
    if (value.type() == VariantType::Int64)
        return Currency::fromInt(value.toInt64()).toString(decimals);
    const double d = value.toDouble();
    if (const auto c = Currency::fromDouble(d))
        return c->toString(decimals);
    return QString::number(d, 'f', decimals);
}

} // namespace

// Counting stops at the first character that is neither 0 nor #, so #,##0.00 gives 2 and a format
// without a point gives 0. A longer run is capped at the decimals Currency has.
int formatDecimals(const QString &displayFormat)
{
    if (displayFormat.isEmpty() || isDateFormat(displayFormat))
        return -1;
    const qsizetype dot = displayFormat.indexOf(u'.');
    if (dot < 0)
        return 0;
    int n = 0;
    for (qsizetype i = dot + 1; i < displayFormat.size(); ++i) {
        if (displayFormat.at(i) == u'0' || displayFormat.at(i) == u'#')
            ++n;
        else
            break;
    }
    return qMin(n, Currency::Decimals);
}

bool isDateFormat(const QString &displayFormat)
{
    // One such letter anywhere is enough to make the format a date pattern.
    for (QChar c : displayFormat) {
        if (QStringLiteral("ymdhnsYMDHNS").contains(c))
            return true;
    }
    return false;
}

QString formatValue(const OleVariant &value, db::FieldType type, const QString &displayFormat)
{
    using db::FieldType;
    // The format touches only dates and numbers; texts, booleans and byte values keep a fixed
    // form.
    switch (value.type()) {
    case VariantType::Empty:
    case VariantType::Null:
        return QString();
    case VariantType::Array:
        return QString();
    case VariantType::Bytes:
        return QStringLiteral("(BLOB)");
    case VariantType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case VariantType::String:
        return value.toString();
    case VariantType::DateTime: {
        const QDateTime dt = value.toDateTime();
        // A number format on a date value is passed over, and the field type then picks the form.
        if (!displayFormat.isEmpty() && isDateFormat(displayFormat))
            return dt.toString(qtDatePattern(displayFormat));
        if (type == FieldType::Date)
            return dt.toString(u"yyyy-MM-dd");
        if (type == FieldType::Time)
            return dt.toString(u"HH:mm:ss");
        return dt.toString(u"yyyy-MM-dd HH:mm:ss");
    }
    case VariantType::Int64:
    case VariantType::Double:
    case VariantType::Currency: {
        const int decimals = formatDecimals(displayFormat);
        if (decimals >= 0)
            return numberText(value, decimals);
        if (value.type() == VariantType::Currency)
            return plainCurrency(value.toCurrency());
        if (value.type() == VariantType::Int64)
            return QString::number(value.toInt64());
        // Fifteen significant digits hide binary rounding: 0.1 plus 0.2 shows as 0.3.
        return QString::number(value.toDouble(), 'g', 15);
    }
    }
    return value.displayText();
}

} // namespace platform::grid
