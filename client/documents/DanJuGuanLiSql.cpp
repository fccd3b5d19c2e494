/*
 * Builds SQL text and user messages for listing, searching and changing documents, without running
 * a statement or keeping state between calls. A ListFilter becomes a where clause in
 * whereClause(), and pageStatements() puts such a clause into both the count and the page query.
 * The date tree takes its range from dateRangeSql(), its years from treeYears() and later
 * additions from yearsToAdd(). For payments and discounts, amountChange() returns either an update
 * statement or the reason for a refusal.
 */
#include "client/documents/DanJuGuanLiSql.h"

#include "client/documents/SonHuoDanLogic.h"
#include "shared/SqlText.h"

namespace djgl {

namespace {

// The person condition of one group: "(wldw = 'x')", "(wldwlbbh in('a','b'))" ...
QString personCondition(const PersonFilter &p, const QString &nameField, const QString &classField)
{
    // Without byClass the name decides, and withSub has no effect.
    if (!p.byClass)
        return u'(' + nameField + QStringLiteral(" = ") + SqlQuoted(p.name) + u')';
    // codeList goes in as it stands because its codes already carry their quotes; SqlQuoted()
    // around the whole list would turn it into one literal.
    if (p.withSub)
        return u'(' + classField + QStringLiteral(" in(") + p.codeList + QStringLiteral("))");
    return u'(' + classField + QStringLiteral(" = ") + SqlQuoted(p.classCode) + u')';
}

} // namespace

QString whereClause(const ListFilter &f)
{
    QStringList parts;
    // An optional that holds false still adds a condition (= 0); an empty one leaves the column
    // out of the clause.
    if (f.approved)
        parts << QStringLiteral(" (ysh ") +
                     (*f.approved ? QStringLiteral(" = 1)") : QStringLiteral(" = 0)"));
    if (f.settled)
        parts << QStringLiteral(" (yjq ") +
                     (*f.settled ? QStringLiteral(" = 1)") : QStringLiteral(" = 0)"));
    if (f.customer.active)
        parts << personCondition(f.customer, QStringLiteral("wldw"), QStringLiteral("wldwlbbh"));
    if (f.handler.active)
        parts << personCondition(f.handler, QStringLiteral("jsr"), QStringLiteral("jsrlbbh"));
    // A month counts only together with a year: month 3 with year 0 adds no date condition.
    if (f.year > 0 && f.month > 0)
        parts << QStringLiteral("(extract(year from ywrq) = %1 and extract(month from ywrq) = %2)")
                     .arg(f.year)
                     .arg(f.month);
    else if (f.year > 0)
        parts << QStringLiteral("(extract (year from ywrq) = %1)").arg(f.year);
    // With no parts the result is empty rather than a bare "where", so it can be appended to a
    // statement unchanged.
    if (parts.isEmpty())
        return {};
    return QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
}

QStringList pageStatements(const TCols_vm &zbzd, const QString &zSt, const QString &where,
                           qint64 page, qint64 rowsPerPage)
{
    // A page before the first (an empty view) asks for no rows rather than rows -49 to 0.
    const qint64 shown = std::max<qint64>(page, 1);
    // Both statements use the same source and clause, so the total describes the same set of rows
    // that the pages are cut from.
    return {QStringLiteral("select count(*) as jls from ") + zSt + u' ' + where,
            jbzl::pageSql(zbzd.GetSql() + QStringLiteral(" from ") + zSt + u' ' + where,
                          jbzl::orderBy(zbzd), shown, rowsPerPage)};
}

QString dateRangeSql(const QString &zSt)
{
    // Two subqueries rather than one select of both: each then reads one end of a date index
    // instead of every note.
    const QString valid = QStringLiteral("(ywrq) from ") + zSt + QStringLiteral(" where yx = 1)");
    // Each half opens a parenthesis before max or min that the shared tail closes. rdb$database is
    // the Firebird system table with a single row, so the outer select yields exactly one row.
    return QStringLiteral("select (select max") + valid +
           QStringLiteral(" as maxVar, (select min") + valid +
           QStringLiteral(" as MinVar from rdb$database");
}

QList<int> treeYears(const std::optional<QDate> &minDate, const std::optional<QDate> &maxDate,
                     int currentYear)
{
    // A missing date reads as a year before 1900.
    auto yearOf = [](const std::optional<QDate> &d) { return d && d->isValid() ? d->year() : 0; };
    int first = yearOf(minDate);
    int last = yearOf(maxDate);
    if (!minDate && !maxDate)
        first = last = currentYear;
    // This widening has to come before the test on first, which copies last. With dates in 2022
    // and 2023 and current year 2025 the list is 2025, 2024, 2023, 2022; with the first date
    // missing it is 2025 alone.
    if (last < currentYear)
        last = currentYear;
    if (first < 1900)
        first = last;
    QList<int> years;
    for (int y = last; y >= first; --y)
        years << y;
    return years;
}

int nodeNumber(const QString &text, QChar unit)
{
    if (!text.endsWith(unit))
        return 0;
    bool ok = false;
    // The unit is one character, so chopping one leaves just the digits; a failed conversion, zero
    // or a negative number all end as 0.
    const int n = text.chopped(1).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

YearsToAdd yearsToAdd(int newestNode, int oldestNode, int year)
{
    YearsToAdd add;
    // Without a valid year or an existing newest node there is nothing to extend, so both lists
    // stay empty.
    if (year <= 0 || newestNode <= 0)
        return add;
    // Gaps are filled as well. With nodes 2024 down to 2020, year 2026 gives top 2026, 2025, and
    // year 2018 gives bottom 2019, 2018; year 2022 lies inside the range and adds nothing.
    for (int y = year; y > newestNode; --y)
        add.top << y;
    for (int y = oldestNode - 1; y >= year; --y)
        add.bottom << y;
    return add;
}

std::optional<QString> findClause(const jbzl::SearchInput &in)
{
    // For a logical column just the relation matters: "=假" compares with 0 and every other
    // relation with 1, while the typed text is ignored.
    if (in.type == sjlxLj)
        return QStringLiteral(" where ") + in.field +
               (in.relation == u"=假" ? QStringLiteral(" = 0") : QStringLiteral(" = 1"));
    return jbzl::searchCondition(in);
}

QString rowsOfSerialSql(const TCols_vm &cols, const QString &st, const QString &lsh)
{
    return cols.GetSql() + QStringLiteral(" from ") + st + QStringLiteral(" where lsh = ") +
           SqlQuoted(lsh);
}

QString amountPrompt(AmountKind kind, const QString &shown)
{
    return kind == AmountKind::Payment ? QStringLiteral("当前单据应收金额为：") + shown +
                                             QStringLiteral(" 请输入已收金额！")
                                       : QStringLiteral("当前单据应收余额为：") + shown +
                                             QStringLiteral(" 请输入优惠金额！");
}

AmountChange amountChange(AmountKind kind, const QString &zTb, const QString &lsh,
                          const QString &typed, int decimals, platform::Currency djje)
{
    std::optional<platform::Currency> amount = platform::Currency::parse(typed.trimmed());
    if (!amount)
        return {false, {}, QStringLiteral("请输入正确的数字类型！")};
    // Tested before rounding, so that -0.001 is refused instead of becoming 0. Zero itself passes.
    if (amount->raw() < 0)
        return {false, {}, QStringLiteral("金额不能为负数！")};
    // Rounded before the discount check, so the limit is applied to the amount that would be
    // stored. With two decimals, 12.345 becomes 12.35.
    amount = amount->rounded(decimals);
    // Payments skip this check and have no upper limit here.
    if (kind == AmountKind::Discount)
        if (const QString refusal = shd::discountRefusal(*amount, djje, decimals);
            !refusal.isEmpty())
            return {false, {}, refusal};
    const QString field = kind == AmountKind::Payment ? QStringLiteral(" set yjje = ")
                                                      : QStringLiteral(" set yhje = ");
    return {true,
            QStringLiteral("update ") + zTb + field + SqlNumber(*amount, decimals) +
                QStringLiteral(" where lsh = ") + SqlQuoted(lsh),
            {}};
}

QString amountResultText(AmountKind kind, bool ok, const QString &serverText)
{
    const QString what = kind == AmountKind::Payment ? QStringLiteral("修改已收金额")
                                                     : QStringLiteral("修改优惠金额");
    // The server's text is appended on failure alone; on success it is dropped.
    return ok ? what + QStringLiteral("成功！") : what + QStringLiteral("失败！") + serverText;
}

} // namespace djgl
