#pragma once

#include <QList>
#include <QString>

#include <utility>

// Paging of the base-data lists: counts, the status line and what each paging button does.
// Counts are 64-bit.
namespace jbzl {

struct PageState
{
    qint64 recordCount = 0;
    qint64 rowsPerPage = 50;
    qint64 currentPage = 1;
    qint64 pagesCount = 0;
};

// Pages of `records` rows at `perPage` a page: a started page counts, 0 rows give 0 pages.
qint64 pagesFor(qint64 records, qint64 perPage);
// A row a change command added to the page (+1) or took from it (-1): the count and the
// pages follow what is shown.
void countChanged(PageState &state, qint64 delta);
// A stored page size below 1 gives 50.
qint64 pageSizeOrDefault(qint64 stored);

// "共N条. M条/页.共P页第C页.当前页：R条" and where its five numbers stand (start, length),
// to be set in bold.
struct StatusLine
{
    QString text;
    QList<std::pair<int, int>> numbers;
};
StatusLine statusLine(const PageState &state, qint64 rowsOnPage);

// What a paging button does: move to `page` and load, or tell `message` and stay.
struct PageMove
{
    bool load = false;
    qint64 page = 1;
    QString message;
};
enum class PageButton { Previous, Next, First, Last };
PageMove pageMove(const PageState &state, PageButton button);
// "到指定页": whether to ask at all (one page only: the message), then the typed answer.
PageMove goToPageAsk(const PageState &state);
PageMove goToPage(const PageState &state, const QString &typed);
// "修改每页记录数": the new size (page 1 is loaded) or the refusal.
struct PageSizeChange
{
    bool ok = false;
    qint64 rowsPerPage = 50;
    QString message;
};
PageSizeChange pageSizeChange(const QString &typed);

} // namespace jbzl
