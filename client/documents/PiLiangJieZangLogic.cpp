/*
 * Works out batch settlement from plain text and dates, without touching a window or the database.
 * The dialog fills its dates from periodRange and passes its Request to check; the same Request
 * then gives statement its conditions. Both look at byNumbers first and ignore the other fields
 * when it is set.
 */
#include "client/documents/PiLiangJieZangLogic.h"

#include "shared/SqlText.h"
#include "shared/StrUtils.h"

namespace pljz {

// The order is binding: periodRange switches on the index in this list, so a name inserted or
// moved here needs its case changed there.
QStringList periodNames()
{
    return {QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("本月"),
            QStringLiteral("上月"), QStringLiteral("本周"), QStringLiteral("上周"),
            QStringLiteral("今年"), QStringLiteral("去年")};
}

std::pair<QDate, QDate> periodRange(const QString &name, const QDate &today)
{
    // dayOfWeek: Monday 1 .. Sunday 7; days since Sunday 0 .. 6.
    const QDate sunday = today.addDays(-(today.dayOfWeek() % 7));
    // Last month ends the day before this date, which copes with month lengths and with January.
    const QDate firstOfMonth(today.year(), today.month(), 1);
    switch (periodNames().indexOf(name)) {
    case 1:
        return {today.addDays(-1), today.addDays(-1)};
    case 2:
        return {firstOfMonth, today};
    case 3:
        return {firstOfMonth.addMonths(-1), firstOfMonth.addDays(-1)};
    case 4:
        // On Wednesday the 17th, sunday is the 14th: this week is the 14th to the 17th, last week
        // the 7th to the 13th.
        return {sunday, today};
    case 5:
        return {sunday.addDays(-7), sunday.addDays(-1)};
    case 6:
        return {QDate(today.year(), 1, 1), today};
    case 7:
        return {QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
    default:
        // Serves "今天" at index 0 and unknown names at -1.
        return {today, today};
    }
}

QString check(const Request &r)
{
    if (r.byNumbers)
        return r.numbers.isEmpty() ? QStringLiteral("单据编号不能为空！") : QString();
    if (r.byCustomer && r.customer.isEmpty())
        return QStringLiteral("选择了客户，则客户名称不能为空！");
    if (r.byHandler && r.handler.isEmpty())
        return QStringLiteral("选择了经手人，则经手人不能为空！");
    // Equal dates pass and mean a single day.
    if (r.from > r.to)
        return QStringLiteral("止日应该大于等于起日！");
    return {};
}

QString statement(const QString &zTb, const Request &r)
{
    if (r.byNumbers) {
        // Split at every single space: two in a row give an empty entry, which matches nothing.
        QStringList quoted;
        for (const QString &number : SplitToStrArr(r.numbers, QStringLiteral(" ")))
            quoted << SqlQuoted(number);
        // With djje 100 and yhje 5, yjje becomes 95. The last condition skips rows already at that
        // amount or above, so a repeat changes nothing.
        return QStringLiteral("update ") + zTb +
               QStringLiteral(" set yjje = djje-yhje where djbh in(") + quoted.join(u',') +
               QStringLiteral(") and yx = 1 and yjje < djje - yhje");
    }
    QString sql = QStringLiteral("update ") + zTb + QStringLiteral(" set yjje = djje - yhje");
    bool first = true;
    auto add = [&](const QString &condition) {
        sql += (first ? QStringLiteral(" where ") : QStringLiteral(" and ")) + condition;
        first = false;
    };
    if (r.byCustomer)
        add(QStringLiteral(" wldw = ") + SqlQuoted(r.customer));
    if (r.byHandler)
        add(QStringLiteral(" jsr = ") + SqlQuoted(r.handler));
    // Added unconditionally, so the update has a where clause even with both boxes unchecked.
    add(QStringLiteral(" ywrq >= ") + SqlDate(r.from) + QStringLiteral(" and ywrq <= ") +
        SqlDate(r.to) + QStringLiteral(" and yx = 1 and yjje < djje - yhje"));
    return sql;
}

QString resultText(bool ok, const QString &serverText)
{
    return ok ? QStringLiteral("批量结账成功！")
              : QStringLiteral("批量结账失败！错误：") + serverText;
}

} // namespace pljz
