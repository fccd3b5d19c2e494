/*
 * Splits, checks, trims and formats text, including money amounts in Chinese capital numerals.
 * FormatFloatN takes the shortest decimal text of a double, lets Currency round it and then groups
 * the digits. JinEDaXie instead works on whole fen and builds its result from the lowest digit
 * upward. No function keeps state between calls.
 */
#include "shared/StrUtils.h"

#include "platform/variant/Currency.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// Indexed by the digit's value, so the order must stay 0 to 9.
constexpr char16_t kDigits[] = u"零壹贰叁肆伍陆柒捌玖";

bool isDecimalInt(const QString &part, qint64 *value)
{
    if (part.isEmpty())
        return false;
    qsizetype i = 0;
    if (part[0] == u'+' || part[0] == u'-')
        i = 1;
    if (i == part.size())
        return false;
    // toInt alone would accept surrounding blanks, so every character is checked first; a number
    // beyond int, such as 2147483648, is left for toInt to refuse.
    for (qsizetype k = i; k < part.size(); ++k)
        if (part[k] < u'0' || part[k] > u'9')
            return false;
    bool ok = false;
    const int v = part.toInt(&ok, 10);
    if (!ok)
        return false;
    *value = v;
    return true;
}

// Shortest decimal text of `value` without exponent, fraction cut to `keep` digits.
QString shortestFixed(double value, int keep)
{
    // Room for any finite double without exponent: the largest has 309 digits before the point,
    // the smallest need over 320 places after it.
    char buffer[400];
    const auto fixed = std::chars_format::fixed;
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value, fixed);
    if (res.ec != std::errc())
        return {};
    QString text = QString::fromLatin1(buffer, res.ptr - buffer);
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0 && text.size() - dot - 1 > keep)
        text.truncate(dot + 1 + keep);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString groupThousands(const QString &number)
{
    const qsizetype sign = number.startsWith(u'-') ? 1 : 0;
    qsizetype end = number.indexOf(u'.');
    if (end < 0)
        end = number.size();
    QString out = number;
    // Working from the right keeps the remaining positions valid after each insert. Stopping at
    // `sign` avoids a leading comma: -123456.7 gets one at 4 and ends at 1, giving -123,456.7.
    for (qsizetype pos = end - 3; pos > sign; pos -= 3)
        out.insert(pos, u',');
    return out;
}

} // namespace

TStrArr_vm SplitToStrArr(const QString &text, const QString &separator)
{
    TStrArr_vm parts;
    if (text.isEmpty())
        return parts;
    if (separator.isEmpty() || !text.contains(separator)) {
        parts << text;
        return parts;
    }
    qsizetype from = 0;
    // The loop ends once `from` reaches the end, so a trailing separator adds no empty part:
    // "a,b," gives a and b, while ",a" gives an empty part and a.
    while (from < text.size()) {
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0) {
            parts << text.mid(from);
            break;
        }
        parts << text.mid(from, at - from);
        from = at + separator.size();
    }
    return parts;
}

QString RepeatStr(const QString &text, int count)
{
    return count > 0 ? text.repeated(count) : QString();
}

bool IsIpStr(const QString &text)
{
    const QStringList parts = SplitToStrArr(text, QStringLiteral("."));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        qint64 v = 0;
        if (!isDecimalInt(part, &v) || v == -1)
            return false;
    }
    return true;
}

QString FormatFloatN(int decimals, const QString &pattern, double value)
{
    decimals = std::max(decimals, 0);
    QString out;
    std::optional<platform::Currency> c;
    if (decimals <= platform::Currency::Decimals && std::isfinite(value)) {
        // Cut to one digit beyond the wanted ones first: rounding the full text to four
        // places and then again to fewer would round twice (0.12349 to 0.124).
        const int keep = std::min(decimals + 1, platform::Currency::Decimals + 1);
        c = platform::Currency::parse(shortestFixed(value, keep));
    }
    // `c` is empty when more decimals are wanted than Currency holds, when the value is not
    // finite, or when parse refused the text; Qt then formats the double directly.
    if (c)
        out = c->toString(decimals);
    else
        out = QString::number(value, 'f', decimals);
    if (value > 1 && !pattern.isEmpty() && pattern.contains(u','))
        out = groupThousands(out);
    return out;
}

QString JinEDaXie(double value)
{
    if (!std::isfinite(value))
        return QString::fromUtf16(JinEDaXieInvalid);
    if (value == 0)
        return QStringLiteral("零元整");
    // Rounded to whole fen, halves to the even neighbour.
    const double fen = std::nearbyint(std::fabs(value) * 100.0);
    // Below 1e12 fen there are at most twelve digits, so k ends at 11, the highest place the
    // switch knows.
    if (fen >= 1e12)
        return QString::fromUtf16(JinEDaXieInvalid);
    // Catches amounts that only rounding made zero, such as 0.004.
    if (fen == 0)
        return QStringLiteral("零元整");

    const QString digits = QString::number(qint64(fen));
    const int count = int(digits.size());
    auto digit = [&](int k) { return k < count ? digits[count - 1 - k].unicode() - u'0' : 0; };
    auto allZero = [&](int from, int to) {
        for (int k = from; k <= to; ++k)
            if (digit(k) != 0)
                return false;
        return true;
    };

    QString r;
    // True while the digit just handled was a zero, so a run of zeros writes one 零. Starting from
    // digit 0 keeps a missing fen silent: 100.50 becomes 壹佰元零伍角整.
    bool zero = digit(0) == 0;
    for (int k = 0; k < count; ++k) {
        const int d = digit(k);
        if (d == 0) {
            if (!zero)
                r.prepend(u'零');
            zero = true;
            continue;
        }
        switch (k) {
        case 0:
            r.prepend(u'分');
            break;
        case 1:
            r.prepend(u'角');
            break;
        case 2:
            r.prepend(u'元');
            break;
        case 3:
        case 4:
        case 5:
        case 6:
            // 元 normally comes with digit 2. If that and all digits up to here were zero, it is
            // still owed and must go in before this place's unit: 10.00 gives 壹拾元整.
            if (allZero(2, k - 1))
                r.prepend(u'元');
            r.prepend(QStringView(u"拾佰仟万").mid(k - 3, 1));
            break;
        case 7:
            // A nonzero digit 6 has already written 万, so only 拾 is added; otherwise this place
            // must bring 万 itself.
            if (digit(6) != 0) {
                r.prepend(u'拾');
            } else {
                if (allZero(2, 6))
                    r.prepend(u'元');
                r.prepend(u"拾万");
            }
            break;
        case 8:
            if (allZero(2, 7))
                r.prepend(u'元');
            // 万 is owed only if digits 6 and 7 wrote none. It follows 元 because text is prepended:
            // 1000000.00 gives 壹佰万元整.
            if (allZero(6, 7))
                r.prepend(u'万');
            r.prepend(u'佰');
            break;
        case 9:
            if (allZero(2, 8))
                r.prepend(u'元');
            if (allZero(6, 8))
                r.prepend(u'万');
            r.prepend(u'仟');
            break;
        case 10:
            if (allZero(2, 9))
                r.prepend(u'元');
            r.prepend(u'亿');
            break;
        case 11:
            if (digit(10) != 0) {
                r.prepend(u'拾');
            } else {
                if (allZero(2, 10))
                    r.prepend(u'元');
                r.prepend(u"拾亿");
            }
            break;
        default:
            break;
        }
        r.prepend(QChar(kDigits[d]));
        zero = false;
    }
    r.append(u'整');
    if (value < 0)
        r.prepend(u'负');
    return r;
}

QString SuZiDaXie(int n)
{
    // The bounds keep the table index within 0..9; the sign is dropped, so -3 gives 叁.
    if (n < -9 || n > 9)
        return {};
    return QString(QChar(kDigits[std::abs(n)]));
}

QString TrimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Strips every character up to U+0020, control characters included; wider blanks such as the
    // ideographic space U+3000 stay.
    while (begin < end && text[begin].unicode() <= u' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}
