#pragma once

#include <QString>

// Choice between two values of the same kind.

inline QString IIF(bool cond, const QString &trueValue, const QString &falseValue)
{
    return cond ? trueValue : falseValue;
}

inline int IIF(bool cond, int trueValue, int falseValue)
{
    return cond ? trueValue : falseValue;
}

inline qint64 IIF(bool cond, qint64 trueValue, qint64 falseValue)
{
    return cond ? trueValue : falseValue;
}
