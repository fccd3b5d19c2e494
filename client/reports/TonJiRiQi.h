#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// Period presets of the reconciliation and statistics windows, as pure functions of today's
// date, and the month and year snapping of the month and year windows' pickers.

// Which list a window's preset box holds.
enum class RiQiLieBiao {
    ChanYong, // the 15 presets "今天" ... "前3年", default "前1月"
    AnYue,    // "近3月" ... "近3年" of the month windows
    AnNian,   // "近3年" ... "近7年" of the year windows
};

struct QiZhiRi
{
    QDate qiRi;
    QDate zhiRi;
    bool operator==(const QiZhiRi &other) const = default;
};

// The items of a list, in their order.
QStringList RiQiYuSheXiang(RiQiLieBiao lieBiao);

// The period of an item on `today`; nullopt for an item the list does not hold.
std::optional<QiZhiRi> RiQiYuShe(RiQiLieBiao lieBiao, const QString &xiang, const QDate &today);

// Snapping of a picker's date: the month windows move 起日 to its month's first day and 止日
// to its month's last day, the year windows to 1 January and 31 December; the common list
// leaves dates as they are.
QDate QiRiDuiQi(RiQiLieBiao lieBiao, const QDate &date);
QDate ZhiRiDuiQi(RiQiLieBiao lieBiao, const QDate &date);
