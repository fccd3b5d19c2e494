/*
 * Works out page counts, the status text and the outcome of paging requests as plain values,
 * without widgets or loading. Moves are computed from a PageState that is only read, and the
 * caller has to apply the returned PageMove or PageSizeChange. Only countChanged writes to the
 * state.
 */
#include "client/basedata/JiBenZiLiaoPaging.h"

#include <algorithm>

namespace jbzl {

namespace {

const QString kFirstAlready = QStringLiteral("当前已是第一页!");
const QString kLastAlready = QStringLiteral("当前已是最后一页!");

// Whole decimal number without sign or blanks; 0 when anything else.
qint64 typedInteger(const QString &typed)
{
    // Outer blanks are trimmed and a sign is accepted, so "-3" gives -3. Both callers refuse
    // anything below 1, so bad or overflowing text, read as 0, ends in the same refusal.
    bool ok = false;
    const qint64 value = typed.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

qint64 pagesFor(qint64 records, qint64 perPage)
{
    // Also keeps a page size of 0 out of the division. 101 records at 50 give 2 full pages and a
    // started one: 3.
    if (records <= 0 || perPage <= 0)
        return 0;
    return records / perPage + (records % perPage ? 1 : 0);
}

void countChanged(PageState &s, qint64 delta)
{
    // currentPage is left alone and may then exceed pagesCount: going from 51 to 50 records at 50
    // a page leaves 1 page while page 2 is shown. That is why pageMove compares with >=.
    s.recordCount = std::max<qint64>(0, s.recordCount + delta);
    s.pagesCount = pagesFor(s.recordCount, s.rowsPerPage);
}

qint64 pageSizeOrDefault(qint64 stored)
{
    return stored < 1 ? 50 : stored;
}

StatusLine statusLine(const PageState &s, qint64 rowsOnPage)
{
    const QString parts[] = {QStringLiteral("共"),          QStringLiteral("条. "),
                             QStringLiteral("条/页.共"),    QStringLiteral("页第"),
                             QStringLiteral("页.当前页："), QStringLiteral("条")};
    const qint64 values[] = {s.recordCount, s.rowsPerPage, s.pagesCount, s.currentPage, rowsOnPage};
    StatusLine line;
    line.text = parts[0];
    for (int i = 0; i < 5; ++i) {
        const QString number = QString::number(values[i]);
        // The start is taken before the number is appended. With 120 records the first pair is (1,
        // 3), after the single character in front.
        line.numbers.append({int(line.text.size()), int(number.size())});
        line.text += number + parts[i + 1];
    }
    return line;
}

PageMove pageMove(const PageState &s, PageButton button)
{
    switch (button) {
    case PageButton::Previous:
        if (s.currentPage <= 1)
            return {false, s.currentPage, kFirstAlready};
        return {true, s.currentPage - 1, {}};
    case PageButton::First:
        if (s.currentPage <= 1)
            return {false, s.currentPage, kFirstAlready};
        return {true, 1, {}};
    case PageButton::Next:
        // No rows at all (0 pages) counts as being on the last page.
        if (s.currentPage >= s.pagesCount)
            return {false, s.currentPage, kLastAlready};
        return {true, s.currentPage + 1, {}};
    case PageButton::Last:
        if (s.currentPage >= s.pagesCount)
            return {false, s.currentPage, kLastAlready};
        return {true, s.pagesCount, {}};
    }
    return {false, s.currentPage, {}};
}

PageMove goToPageAsk(const PageState &s)
{
    // With 0 pages the question is still asked, and goToPage then refuses every number.
    if (s.pagesCount == 1)
        return {false, s.currentPage, QStringLiteral("共计仅有一页!")};
    return {true, s.currentPage, {}};
}

PageMove goToPage(const PageState &s, const QString &typed)
{
    const qint64 page = typedInteger(typed);
    if (page < 1 || page > s.pagesCount)
        return {false, s.currentPage, QStringLiteral("输入的值应该为1到总页数之间!")};
    return {true, page, {}};
}

PageSizeChange pageSizeChange(const QString &typed)
{
    const qint64 size = typedInteger(typed);
    if (size <= 0)
        return {false, 50, QStringLiteral("输入的值应该为大于0的整数!")};
    return {true, size, {}};
}

} // namespace jbzl
