#pragma once

// Short constructors for the values the variant tests tabulate.

#include "platform/variant/OleVariant.h"

#include <QDateTime>

namespace testvalues {

inline platform::OleVariant cur(qint64 raw)
{
    return platform::OleVariant(platform::Currency::fromRaw(raw));
}

inline platform::OleVariant str(const char *utf8)
{
    return platform::OleVariant(QString::fromUtf8(utf8));
}

inline platform::OleVariant date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return platform::OleVariant(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC));
}

} // namespace testvalues
