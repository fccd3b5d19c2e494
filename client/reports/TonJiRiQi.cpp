/*
 * Turns a preset label and a given day into a start and end date, and snaps single dates to month
 * or year borders. RiQiYuShe hands the label to the helper of the chosen list, and the helper
 * compares whole strings, so the labels in RiQiYuSheXiang and the comparisons must change
 * together. A label can occur in two lists with different periods: 今年 ends today in the common
 * list but at the month's end in the month list. No clock is read and no state is kept.
 */
#include "client/reports/TonJiRiQi.h"

namespace {

// The remainder maps Sunday from 7 to 0, so a Sunday stays put, a Wednesday goes back 3 days and a
// Saturday 6.
QDate sundayOnOrBefore(const QDate &day)
{
    return day.addDays(-(day.dayOfWeek() % 7)); // Qt: Monday 1 ... Sunday 7
}

QDate monthStart(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

QDate monthEnd(const QDate &day)
{
    return QDate(day.year(), day.month(), day.daysInMonth());
}

std::optional<QiZhiRi> chanYong(const QString &xiang, const QDate &today)
{
    // Returns the number inside the label, or 0 when nothing matches, so the result doubles as the
    // condition of the ifs below.
    const auto back = [&](const QString &prefix, const QString &unit) -> int {
        for (int n = 1; n <= 3; ++n) {
            if (xiang == prefix + QString::number(n) + unit) {
                return n;
            }
        }
        return 0;
    };
    if (xiang == QStringLiteral("今天")) {
        return QiZhiRi{today, today};
    }
    if (xiang == QStringLiteral("昨天")) {
        return QiZhiRi{today.addDays(-1), today.addDays(-1)};
    }
    if (xiang == QStringLiteral("前天")) {
        return QiZhiRi{today.addDays(-2), today.addDays(-2)};
    }
    if (xiang == QStringLiteral("本周")) {
        return QiZhiRi{sundayOnOrBefore(today), today};
    }
    if (xiang == QStringLiteral("本月")) {
        return QiZhiRi{monthStart(today), today};
    }
    if (xiang == QStringLiteral("今年")) {
        return QiZhiRi{QDate(today.year(), 1, 1), today};
    }
    // On Wednesday the 15th, 前1周 goes back to the 8th, then to Sunday the 5th, and ends on
    // Saturday the 11th.
    if (const int n = back(QStringLiteral("前"), QStringLiteral("周"))) {
        const QDate sunday = sundayOnOrBefore(today.addDays(-7 * n));
        return QiZhiRi{sunday, sunday.addDays(6)};
    }
    if (const int n = back(QStringLiteral("前"), QStringLiteral("月"))) {
        // Going to the first day before subtracting matters little for the start but keeps every
        // step on a day that exists in each month.
        const QDate month = monthStart(today).addMonths(-n);
        return QiZhiRi{month, monthEnd(month)};
    }
    if (const int n = back(QStringLiteral("前"), QStringLiteral("年"))) {
        const int year = today.year() - n;
        return QiZhiRi{QDate(year, 1, 1), QDate(year, 12, 31)};
    }
    return std::nullopt;
}

std::optional<QiZhiRi> anYue(const QString &xiang, const QDate &today)
{
    // The floor keeps the earliest start below, year - 2, at 1901 or later; the two month presets
    // do not use it.
    const int year = qMax(today.year(), 1903);
    QDate qi;
    if (xiang == QStringLiteral("近3月")) {
        qi = today.addMonths(-2);
    } else if (xiang == QStringLiteral("近6月")) {
        qi = today.addMonths(-5);
    } else if (xiang == QStringLiteral("今年")) {
        qi = QDate(year, 1, 1);
    } else if (xiang == QStringLiteral("近2年")) {
        qi = QDate(year - 1, 1, 1);
    } else if (xiang == QStringLiteral("近3年")) {
        qi = QDate(year - 2, 1, 1);
    } else {
        return std::nullopt;
    }
    // The current month counts as one of the months, so 近3月 in May runs from 1 March to 31 May.
    // Whatever day addMonths left is dropped here.
    return QiZhiRi{monthStart(qi), monthEnd(today)};
}

std::optional<QiZhiRi> anNian(const QString &xiang, const QDate &today)
{
    // The current year counts too: 近3年 in 2024 goes back 24 months and covers 1 January 2022 to 31
    // December 2024.
    for (int n = 3; n <= 7; ++n) {
        if (xiang == QStringLiteral("近%1年").arg(n)) {
            const QDate qi = today.addMonths(-12 * (n - 1));
            return QiZhiRi{QDate(qi.year(), 1, 1), QDate(today.year(), 12, 31)};
        }
    }
    return std::nullopt;
}

} // namespace

QStringList RiQiYuSheXiang(RiQiLieBiao lieBiao)
{
    switch (lieBiao) {
    case RiQiLieBiao::AnYue:
        return {"近3月", "近6月", "今年", "近2年", "近3年"};
    case RiQiLieBiao::AnNian:
        return {"近3年", "近4年", "近5年", "近6年", "近7年"};
    case RiQiLieBiao::ChanYong:
        break;
    }
    return {"今天",  "昨天",  "前天",  "本月", "前1月", "前2月", "前3月", "本周",
            "前1周", "前2周", "前3周", "今年", "前1年", "前2年", "前3年"};
}

std::optional<QiZhiRi> RiQiYuShe(RiQiLieBiao lieBiao, const QString &xiang, const QDate &today)
{
    if (!today.isValid()) {
        return std::nullopt;
    }
    switch (lieBiao) {
    case RiQiLieBiao::AnYue:
        return anYue(xiang, today);
    case RiQiLieBiao::AnNian:
        return anNian(xiang, today);
    case RiQiLieBiao::ChanYong:
        break;
    }
    return chanYong(xiang, today);
}

// An invalid date comes back unchanged. Snapping a date that is already snapped gives the same
// date, so repeated calls do no harm.
QDate QiRiDuiQi(RiQiLieBiao lieBiao, const QDate &date)
{
    if (!date.isValid()) {
        return date;
    }
    switch (lieBiao) {
    case RiQiLieBiao::AnYue:
        return monthStart(date);
    case RiQiLieBiao::AnNian:
        return QDate(date.year(), 1, 1);
    case RiQiLieBiao::ChanYong:
        break;
    }
    return date;
}

QDate ZhiRiDuiQi(RiQiLieBiao lieBiao, const QDate &date)
{
    if (!date.isValid()) {
        return date;
    }
    switch (lieBiao) {
    case RiQiLieBiao::AnYue:
        return monthEnd(date);
    case RiQiLieBiao::AnNian:
        return QDate(date.year(), 12, 31);
    case RiQiLieBiao::ChanYong:
        break;
    }
    return date;
}
