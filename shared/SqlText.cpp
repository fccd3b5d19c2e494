/*
 * Builds SQL literals from texts, numbers and dates. The quoted, null and like forms of a text all
 * get their escaping from SqlQuotedBody, while the date functions share quotedOrNull and differ in
 * their format strings.
 */
#include "shared/SqlText.h"

namespace {

const QString Null = QStringLiteral("null");

QString quotedOrNull(bool valid, const QString &text)
{
    // Adds quotes without escaping, which is enough because the callers' date formats yield only
    // digits, '-', ':' and a space.
    return valid ? u'\'' + text + u'\'' : Null;
}

} // namespace

QString SqlQuotedBody(const QString &text)
{
    QString body;
    body.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'\0')
            continue;
        body += c;
        if (c == u'\'')
            body += c;
    }
    return body;
}

QString SqlQuoted(const QString &text)
{
    return u'\'' + SqlQuotedBody(text) + u'\'';
}

QString SqlQuotedOrNull(const QString &text)
{
    return text.isEmpty() ? Null : SqlQuoted(text);
}

QString SqlLikeContains(const QString &typed)
{
    // The wildcards go in before quoting, so they land inside the literal: O'N becomes '%O''N%'
    // and an empty text '%%'.
    return SqlQuoted(u'%' + typed + u'%');
}

QString SqlNumber(platform::Currency value, int decimals)
{
    return value.toString(decimals);
}

std::optional<QString> SqlNumberFromText(QStringView typed, int decimals)
{
    const std::optional<platform::Currency> value = platform::Currency::parse(typed);
    if (!value)
        return std::nullopt;
    return SqlNumber(*value, decimals);
}

QString SqlDate(const QDate &date)
{
    return quotedOrNull(date.isValid(), date.toString(QStringLiteral("yyyy-M-d")));
}

QString SqlDateTime(const QDateTime &time)
{
    return quotedOrNull(time.isValid(), time.toString(QStringLiteral("yyyy-M-d HH:mm:ss")));
}

QString SqlSearchDate(const QDate &date)
{
    return quotedOrNull(date.isValid(), date.toString(QStringLiteral("yyyy-MM-dd")));
}

QString SqlSearchDateTime(const QDateTime &time)
{
    return quotedOrNull(time.isValid(), time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}
