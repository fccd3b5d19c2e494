// Paging arithmetic and the status line of the base-data lists.
#include "client/basedata/JiBenZiLiaoPaging.h"

#include <QTest>

using jbzl::PageButton;
using jbzl::PageState;

// Qt Test calls a slot ending in _data first and then runs its partner once for each row it added,
// so a failure is reported with the row's name. The jbzl functions take plain values and return
// plain structs, so no window or database is needed.
class TestJbzlPaging final : public QObject
{
    Q_OBJECT

private slots:
    void pages_data();
    void pages();
    void statusLineMarksFiveNumbers();
    void buttons_data();
    void buttons();
    void goToPage_data();
    void goToPage();
    void pageSize_data();
    void pageSize();
};

void TestJbzlPaging::pages_data()
{
    // The type given here must be the one QFETCH asks for, and the row values must have it too.
    // That is why plain numbers are wrapped in qint64().
    QTest::addColumn<qint64>("records");
    QTest::addColumn<qint64>("perPage");
    QTest::addColumn<qint64>("pages");
    QTest::newRow("exact") << qint64(100) << qint64(50) << qint64(2);
    // A started page counts as a page: 101 rows at 50 fill two pages and leave one row, which
    // makes 3.
    QTest::newRow("one over") << qint64(101) << qint64(50) << qint64(3);
    QTest::newRow("none") << qint64(0) << qint64(50) << qint64(0);
    QTest::newRow("one row") << qint64(1) << qint64(50) << qint64(1);
    // 5000000001 / 50 is 100000000 full pages with one row left, so 100000001. The record count
    // does not fit in 32 bits, although the page count does.
    QTest::newRow("past 32 bits") << qint64(5000000001) << qint64(50) << qint64(100000001);
}

void TestJbzlPaging::pages()
{
    QFETCH(qint64, records);
    QFETCH(qint64, perPage);
    QFETCH(qint64, pages);
    QCOMPARE(jbzl::pagesFor(records, perPage), pages);
}

void TestJbzlPaging::statusLineMarksFiveNumbers()
{
    // No rows: 0 rows, 0 pages, still page 1.
    const jbzl::StatusLine empty = jbzl::statusLine(PageState{0, 50, 1, 0}, 0);
    QCOMPARE(empty.text, QString("共0条. 50条/页.共0页第1页.当前页：0条"));
    // The state is given as records, rows per page, current page and page count; the second
    // argument is the number of rows on the current page. 24 full pages hold 1200 of the 1234
    // rows, so page 25 has 34.
    const jbzl::StatusLine line = jbzl::statusLine(PageState{1234, 50, 25, 25}, 34);
    QCOMPARE(line.text, QString("共1234条. 50条/页.共25页第25页.当前页：34条"));
    // Each entry of numbers is a start and a length within text. Cutting those pieces out shows
    // that the positions are right, also for the two 25s, which a search by value could not tell
    // apart.
    QStringList bold;
    for (const auto &[start, length] : line.numbers)
        bold << line.text.mid(start, length);
    QCOMPARE(bold, (QStringList{"1234", "50", "25", "25", "34"}));
    // Zero and negative sizes fall back to 50, which also keeps the page division from dividing by
    // zero.
    QCOMPARE(jbzl::pageSizeOrDefault(0), 50);
    QCOMPARE(jbzl::pageSizeOrDefault(-3), 50);
    QCOMPARE(jbzl::pageSizeOrDefault(7), 7);
}

void TestJbzlPaging::buttons_data()
{
    QTest::addColumn<qint64>("current");
    QTest::addColumn<qint64>("pagesCount");
    // The button travels as an int and is cast back in buttons(), so PageButton needs no meta-type
    // handling in the table.
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("load");
    QTest::addColumn<qint64>("page");
    QTest::addColumn<QString>("message");

    const QString first = "当前已是第一页!";
    const QString last = "当前已是最后一页!";
    // A refused move reports load = false, keeps the current page and carries the message to show.
    QTest::newRow("previous at 1")
        << qint64(1) << qint64(3) << int(PageButton::Previous) << false << qint64(1) << first;
    QTest::newRow("previous") << qint64(3) << qint64(3) << int(PageButton::Previous) << true
                              << qint64(2) << "";
    QTest::newRow("first at 1") << qint64(1) << qint64(3) << int(PageButton::First) << false
                                << qint64(1) << first;
    QTest::newRow("first") << qint64(2) << qint64(3) << int(PageButton::First) << true << qint64(1)
                           << "";
    QTest::newRow("next") << qint64(1) << qint64(3) << int(PageButton::Next) << true << qint64(2)
                          << "";
    QTest::newRow("next at last") << qint64(3) << qint64(3) << int(PageButton::Next) << false
                                  << qint64(3) << last;
    QTest::newRow("last") << qint64(1) << qint64(3) << int(PageButton::Last) << true << qint64(3)
                          << "";
    QTest::newRow("last at last") << qint64(3) << qint64(3) << int(PageButton::Last) << false
                                  << qint64(3) << last;
    // An empty list has no page to go to.
    QTest::newRow("next without rows")
        << qint64(1) << qint64(0) << int(PageButton::Next) << false << qint64(1) << last;
    QTest::newRow("last without rows")
        << qint64(1) << qint64(0) << int(PageButton::Last) << false << qint64(1) << last;
    // Page 3000000000 is above the signed 32-bit limit of 2147483647, so the step to 3000000001
    // only works in 64 bits.
    QTest::newRow("next past 32 bits") << qint64(3000000000) << qint64(3000000001)
                                       << int(PageButton::Next) << true << qint64(3000000001) << "";
}

void TestJbzlPaging::buttons()
{
    QFETCH(qint64, current);
    QFETCH(qint64, pagesCount);
    QFETCH(int, button);
    QFETCH(bool, load);
    QFETCH(qint64, page);
    QFETCH(QString, message);
    // At 10 rows a page, pagesCount * 10 records gives exactly pagesCount pages, so the state
    // agrees with itself, also when both are 0.
    const jbzl::PageMove move =
        jbzl::pageMove(PageState{pagesCount * 10, 10, current, pagesCount}, PageButton(button));
    QCOMPARE(move.load, load);
    QCOMPARE(move.page, page);
    QCOMPARE(move.message, message);
}

void TestJbzlPaging::goToPage_data()
{
    QTest::addColumn<qint64>("pagesCount");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("load");
    QTest::addColumn<qint64>("page");
    QTest::addColumn<QString>("message");

    const QString range = "输入的值应该为1到总页数之间!";
    QTest::newRow("one page only")
        << qint64(1) << QString() << false << qint64(1) << "共计仅有一页!";
    // Blanks around the typed number are ignored.
    QTest::newRow("within") << qint64(5) << " 4 " << true << qint64(4) << "";
    QTest::newRow("zero") << qint64(5) << "0" << false << qint64(1) << range;
    QTest::newRow("beyond") << qint64(5) << "6" << false << qint64(1) << range;
    QTest::newRow("not a number") << qint64(5) << "x" << false << qint64(1) << range;
    // Without pages even 1 is out of range, and the answer is the range text, not the one-page
    // text.
    QTest::newRow("no rows") << qint64(0) << "1" << false << qint64(1) << range;
}

void TestJbzlPaging::goToPage()
{
    QFETCH(qint64, pagesCount);
    QFETCH(QString, typed);
    QFETCH(bool, load);
    QFETCH(qint64, page);
    QFETCH(QString, message);
    const PageState state{pagesCount * 10, 10, 1, pagesCount};
    // Going to a page takes two steps: goToPageAsk() decides whether asking makes sense, and only
    // then is the typed text looked at. With a single page the first step already gives the final
    // answer.
    jbzl::PageMove move = jbzl::goToPageAsk(state);
    if (move.load)
        move = jbzl::goToPage(state, typed);
    QCOMPARE(move.load, load);
    QCOMPARE(move.page, page);
    QCOMPARE(move.message, message);
}

void TestJbzlPaging::pageSize_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("size");
    QTest::newRow("size") << "300" << true << qint64(300);
    QTest::newRow("zero") << "0" << false << qint64(50);
    QTest::newRow("negative") << "-5" << false << qint64(50);
    QTest::newRow("text") << "abc" << false << qint64(50);
}

void TestJbzlPaging::pageSize()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(qint64, size);
    const jbzl::PageSizeChange change = jbzl::pageSizeChange(typed);
    QCOMPARE(change.ok, ok);
    // After a refusal only the message is compared; the 50 in the refused rows is not checked.
    if (ok)
        QCOMPARE(change.rowsPerPage, size);
    else
        QCOMPARE(change.message, QString("输入的值应该为大于0的整数!"));
}

QTEST_GUILESS_MAIN(TestJbzlPaging)
#include "tst_jbzlpaging.moc"
