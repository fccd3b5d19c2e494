// The list SQL of the base-data windows, run on an account set with seeded rows.
#include "client/basedata/JiBenZiLiaoSql.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/DefaultColInfos.h"
#include "tests/client/basedata/AccountSetFixture.h"

#include <QTest>

using jbzl::SearchInput;

namespace {

// Classes: A (a1 (a11), a2), B.  Products in each, one without a class.
const QStringList Seed{
    "insert into spfl (lbbh, lbmc, flbh, cc) values ('A', '甲', null, 1)",
    "insert into spfl (lbbh, lbmc, flbh, cc) values ('B', '乙', null, 1)",
    "insert into spfl (lbbh, lbmc, flbh, cc) values ('a1', '甲一', 'A', 2)",
    "insert into spfl (lbbh, lbmc, flbh, cc) values ('a2', '甲二', 'A', 2)",
    "insert into spfl (lbbh, lbmc, flbh, cc) values ('a11', '甲一一', 'a1', 3)",
    "insert into spzl (id, spmc, dj, lbbh) values ('p1', 'ab苹果', 1.5, 'A')",
    "insert into spzl (id, spmc, dj, lbbh) values ('p2', 'xAbx', 2, 'a1')",
    "insert into spzl (id, spmc, dj, lbbh) values ('p3', 'O''Neil', 10.25, 'a11')",
    "insert into spzl (id, spmc, dj, lbbh) values ('p4', 'ccc', 3, 'a2')",
    "insert into spzl (id, spmc, dj, lbbh) values ('p5', 'ddd', 4, 'B')",
    "insert into spzl (id, spmc, dj) values ('p6', 'ab', 5)",
    "insert into ygzl (id, ygxm, csrq, mm, kdl) values ('e1', '张三', '1990-05-06', "
    "'0123456789abcdef0123456789abcdef', 1)",
    "insert into ygzl (id, ygxm, csrq) values ('e2', '李四', '1985-01-02')",
};

// Gives a fresh column set on each call, so a test can change the sort settings without touching
// another test's copy.
TCols_vm productCols()
{
    TCols_vm cols;
    SpzlLbzdSetPro(cols);
    return cols;
}

} // namespace

// Most tests build a statement with jbzl, run it through column() or count(), and compare the rows
// with the seed. The tests change rows and delete whole tables, so each run gets its own account
// set.
class TestJbzlSql final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Qt Test calls this after each data row, so the account set is gone before init() makes the
    // next one.
    void cleanup() { m_db.reset(); }

    void firstLoadGivesPageCountAndTree();
    void classQuery_data();
    void classQuery();
    void search_data();
    void search();
    void searchTextIsFixed();
    void paging_data();
    void paging();
    void orderByTakesColumnSetOnly_data();
    void orderByTakesColumnSetOnly();
    void titleClick_data();
    void titleClick();
    void employeeListNeverCarriesDigests();
    void classStatements();
    void failureTexts_data();
    void failureTexts();

private:
    // The values of `field` over the rows `sql` gives, in order.
    QStringList column(const QString &sql, const QString &field = QStringLiteral("ID"));
    // Reads the single number of a count statement, which must name its column JLS. Gives -1 when
    // no row came back.
    qint64 count(const QString &sql);

    // Owned by the test; made in init() and dropped in cleanup(), so it is set only while a test
    // runs.
    std::unique_ptr<basedatatest::AccountSet> m_db;
};

void TestJbzlSql::init()
{
    // XtszInfo is global and outlives a single test, so it is put back to its default values
    // before each one.
    XtszInfo = TXtszInfo{};
    m_db = std::make_unique<basedatatest::AccountSet>();
    QString error;
    // When a check in init() fails, Qt Test does not run the test function, so no test starts on a
    // half-filled account set.
    QVERIFY2(m_db->open(&error), qPrintable(error));
    QVERIFY2(m_db->run(Seed, &error), qPrintable(error));
}

QStringList TestJbzlSql::column(const QString &sql, const QString &field)
{
    QString error;
    const auto packet = m_db->db().query(sql, {}, &error);
    if (!packet) {
        // QVERIFY2 returns without a value and cannot be used in a function that returns a list.
        // qFail records the failure but does not stop the caller, so a test that expects no rows
        // still fails here when its statement is wrong.
        QTest::qFail(qPrintable(sql + " -> " + error), __FILE__, __LINE__);
        return {};
    }
    QStringList values;
    const int f = packet->fieldIndex(field);
    for (int r = 0; r < packet->rowCount(); ++r)
        values << packet->value(r, f).displayText();
    return values;
}

qint64 TestJbzlSql::count(const QString &sql)
{
    const QStringList values = column(sql, QStringLiteral("JLS"));
    // No real count can be -1, so a missing result is not mistaken for an empty table.
    return values.isEmpty() ? -1 : values.first().toLongLong();
}

void TestJbzlSql::firstLoadGivesPageCountAndTree()
{
    // Gives three statements in a fixed order: the first page, the record count and the class
    // tree. The expected names x, O, d, c are in descending order only when case is ignored; by
    // character code O (79) would come after d (100).
    const QStringList sql = jbzl::firstLoadSql(productCols(), "spzl", "spfl", 4);
    QCOMPARE(sql.size(), 3);
    // Default sort: product name descending, four rows a page.
    QCOMPARE(column(sql[0], "SPMC"), (QStringList{"xAbx", "O'Neil", "ddd", "ccc"}));
    // The count covers the whole table, 6 rows, and not just the 4 on the page.
    QCOMPARE(count(sql[1]), 6);
    // Parents come before their children.
    const QStringList keys = column(sql[2], "LBBH");
    // All five seeded classes must come. Only the order of parent and child is checked, so
    // siblings may stand in either order.
    QCOMPARE(keys.size(), 5);
    QVERIFY(keys.indexOf("A") < keys.indexOf("a1"));
    QVERIFY(keys.indexOf("a1") < keys.indexOf("a11"));
}

void TestJbzlSql::classQuery_data()
{
    // The first key is the chosen class and the rest are the classes below it; an empty list means
    // the root.
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("withSub");
    QTest::addColumn<QStringList>("ids");

    // The root also shows p6, which has no class, so its query must not filter on lbbh.
    QTest::newRow("root") << QStringList{} << true
                          << QStringList{"p1", "p2", "p3", "p4", "p5", "p6"};
    QTest::newRow("class with its subtree")
        << QStringList{"A", "a1", "a11", "a2"} << true << QStringList{"p1", "p2", "p3", "p4"};
    // Without sub-classes only the first key counts. The three keys after A are ignored, which
    // leaves p1.
    QTest::newRow("class alone") << QStringList{"A", "a1", "a11", "a2"} << false
                                 << QStringList{"p1"};
    QTest::newRow("inner class with sub")
        << QStringList{"a1", "a11"} << true << QStringList{"p2", "p3"};
    // No class has this key, so an empty result is right. The quote has to be doubled in the
    // statement; otherwise the text would end after x and the query would fail instead of giving
    // no rows.
    QTest::newRow("quote in a key") << QStringList{"x'y"} << false << QStringList{};
}

void TestJbzlSql::classQuery()
{
    QFETCH(QStringList, keys);
    QFETCH(bool, withSub);
    QFETCH(QStringList, ids);
    TCols_vm cols = productCols();
    // The default sort is by product name, descending. Sorting by ID puts the rows in the order in
    // which the table lists them.
    cols.SortField = "ID";
    cols.SortValue = "asc";
    const jbzl::ListQuery q = jbzl::classQuery(cols, "spzl", keys, withSub);
    QCOMPARE(column(jbzl::pageSql(q.dataSql, jbzl::orderBy(cols), 1, 50)), ids);
    // The count statement must use the same class condition as the data statement, or the page
    // count would not fit the list.
    QCOMPARE(count(q.countSql), ids.size());
}

void TestJbzlSql::search_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("relation");
    QTest::addColumn<QString>("text");
    // Dates are taken from this value and not from the text, so the rows here, which test text and
    // numbers, leave it empty.
    QTest::addColumn<QDateTime>("picked");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("ids");

    const QDateTime none;
    // Finds ab in 'ab苹果', 'xAbx' and 'ab'; the second shows that case is ignored.
    QTest::newRow("包含, any case") << "SPMC" << int(sjlxWb) << "包含"
                                    << "ab" << none << true << QStringList{"p1", "p2", "p6"};
    QTest::newRow("不包含") << "SPMC" << int(sjlxWb) << "不包含"
                            << "ab" << none << true << QStringList{"p3", "p4", "p5"};
    QTest::newRow("等于 with a quote") << "SPMC" << int(sjlxWb) << "等于"
                                       << "O'Neil" << none << true << QStringList{"p3"};
    // Compares the whole text, not a part of it: only p6 is exactly 'ab', so p1 and p2 stay
    // although they contain it.
    QTest::newRow("不等于") << "SPMC" << int(sjlxWb) << "不等于"
                            << "ab" << none << true << QStringList{"p1", "p2", "p3", "p4", "p5"};
    // Only O'Neil contains a quote, so p3 alone shows that the quote is escaped inside the like
    // pattern too.
    QTest::newRow("包含 a quote") << "SPMC" << int(sjlxWb) << "包含"
                                  << "'" << none << true << QStringList{"p3"};
    // The blanks around 4 are dropped. 10.25 and 5 are greater; p5 costs exactly 4 and stays out.
    QTest::newRow("number >") << "DJ" << int(sjlxXs) << ">"
                              << " 4 " << none << true << QStringList{"p3", "p6"};
    QTest::newRow("number = decimal") << "DJ" << int(sjlxXs) << "="
                                      << "1.5" << none << true << QStringList{"p1"};
    // A negative number is valid input. No price is below -1, so the condition exists and simply
    // finds nothing.
    QTest::newRow("number <") << "DJ" << int(sjlxXs) << "<"
                              << "-1" << none << true << QStringList{};
    // The old fallback value is a number like any other.
    QTest::newRow("number -9987567899")
        << "DJ" << int(sjlxXs) << ">"
        << "-9987567899" << none << true << QStringList{"p1", "p2", "p3", "p4", "p5", "p6"};
    QTest::newRow("not a number") << "DJ" << int(sjlxXs) << "="
                                  << "abc" << none << false << QStringList{};
    QTest::newRow("exponent refused") << "DJ" << int(sjlxXs) << "="
                                      << "1e3" << none << false << QStringList{};
    // A number goes into the statement without quotes, so the whole text must be a number and not
    // just its beginning.
    QTest::newRow("SQL in a number refused") << "DJ" << int(sjlxXs) << "="
                                             << "1 or 1=1" << none << false << QStringList{};
    QTest::newRow("empty number refused") << "DJ" << int(sjlxZs) << ">"
                                          << "" << none << false << QStringList{};
}

void TestJbzlSql::search()
{
    QFETCH(QString, field);
    QFETCH(int, type);
    QFETCH(QString, relation);
    QFETCH(QString, text);
    QFETCH(QDateTime, picked);
    QFETCH(bool, valid);
    QFETCH(QStringList, ids);

    const SearchInput in{field, TSuJuLeiXin_vm(type), relation, text, picked};
    const std::optional<QString> condition = jbzl::searchCondition(in);
    // An empty optional means that the input was refused. This is checked before the value is
    // used, because dereferencing an empty optional is undefined.
    QCOMPARE(condition.has_value(), valid);
    if (!valid)
        return;
    TCols_vm cols = productCols();
    // The direction is accepted in either case; classQuery() uses it in lower case.
    cols.SortField = "ID";
    cols.SortValue = "ASC";
    const jbzl::ListQuery q = jbzl::searchQuery(cols, "spzl", *condition);
    QCOMPARE(column(jbzl::pageSql(q.dataSql, jbzl::orderBy(cols), 1, 50)), ids);
    QCOMPARE(count(q.countSql), ids.size());
}

void TestJbzlSql::searchTextIsFixed()
{
    // Compares the exact text, blanks included: two after where in the comparisons, but one in the
    // =真 and =假 forms below.
    QCOMPARE(*jbzl::searchCondition({"DWMC", sjlxWb, "包含", "ab", {}}),
             QString(" where  DWMC like '%ab%'"));
    QCOMPARE(*jbzl::searchCondition({"DWMC", sjlxWb, "等于", "a'b", {}}),
             QString(" where  DWMC = 'a''b'"));
    // These relations carry their own value: the column is compared with the mark √ or ×, and the
    // typed text plays no part.
    QCOMPARE(*jbzl::searchCondition({"YJQ", sjlxLj, "=真", "", {}}), QString(" where YJQ = '√'"));
    QCOMPARE(*jbzl::searchCondition({"YJQ", sjlxLj, "=假", "", {}}), QString(" where YJQ = '×'"));
    // The typed text is not copied but turned into a number and written with four decimals, so
    // 007.50 becomes 7.5000.
    QCOMPARE(*jbzl::searchCondition({"DJ", sjlxXs, ">", "007.50", {}}),
             QString(" where  DJ > 7.5000"));

    // Dates come from the picker's value, not from text; run them on the employees.
    const QDateTime day(QDate(1990, 5, 6), QTime(13, 4, 5));
    // For a plain date the time of day is dropped: 13:04:05 does not appear in the condition.
    const QString onDay = *jbzl::searchCondition({"CSRQ", sjlxRq, "=", "", day});
    QCOMPARE(onDay, QString(" where  CSRQ = '1990-05-06'"));
    TCols_vm cols;
    YgzlLbzdSetPro(cols);
    QCOMPARE(column(jbzl::searchQuery(cols, "ygzl", onDay).dataSql), QStringList{"e1"});
    // Only e2, born in 1985, is before that day. The default operator, also in the table, shows up
    // in neither result.
    QCOMPARE(column(jbzl::searchQuery(cols, "ygzl",
                                      *jbzl::searchCondition({"CSRQ", sjlxRq, "<", "", day}))
                        .dataSql),
             QStringList{"e2"});
    // For a date with time the picked time is kept, down to the second.
    QCOMPARE(*jbzl::searchCondition({"LRSJ", sjlxRqsj, ">", "", day}),
             QString(" where  LRSJ > '1990-05-06 13:04:05'"));
}

void TestJbzlSql::paging_data()
{
    QTest::addColumn<qint64>("page");
    QTest::addColumn<qint64>("perPage");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("first page") << qint64(1) << qint64(4) << QStringList{"p1", "p2", "p3", "p4"};
    // Six products at four a page leave p5 and p6 for page 2.
    QTest::newRow("last, short page") << qint64(2) << qint64(4) << QStringList{"p5", "p6"};
    QTest::newRow("past the end") << qint64(3) << qint64(4) << QStringList{};
    // The range runs from row 149999999951 to row 150000000000. Both the arithmetic and the engine
    // have to take numbers of that size, and the result is an empty page, not an error.
    QTest::newRow("beyond 32 bits") << qint64(3000000000) << qint64(50) << QStringList{};
}

void TestJbzlSql::paging()
{
    QFETCH(qint64, page);
    QFETCH(qint64, perPage);
    QFETCH(QStringList, ids);
    TCols_vm cols = productCols();
    // A lower-case name works too, because orderBy() matches columns without regard to case.
    cols.SortField = "id";
    cols.SortValue = "asc";
    const QString sql = jbzl::pageSql(jbzl::classQuery(cols, "spzl", {}, true).dataSql,
                                      jbzl::orderBy(cols), page, perPage);
    // Rows count from 1 and both ends belong to the page: page 2 at 4 rows is "rows 5 to 8". The
    // next page starts right after, so no row is shown twice or left out.
    QVERIFY(sql.endsWith(" rows " + QString::number((page - 1) * perPage + 1) + " to " +
                         QString::number(page * perPage)));
    QCOMPARE(column(sql), ids);
}

void TestJbzlSql::orderByTakesColumnSetOnly_data()
{
    QTest::addColumn<int>("sortType");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("order");

    // The name is written as the column set has it and the direction in lower case, whatever the
    // case of the input.
    QTest::newRow("single") << int(SingleFieldSort) << QStringList{"spmc"} << QStringList{"DESC"}
                            << "SPMC desc";
    // Sort names become part of the statement and cannot be quoted like values. A name that is not
    // in the column set therefore gives no order at all.
    QTest::newRow("single, not a column")
        << int(SingleFieldSort) << QStringList{"spmc; delete from spzl"} << QStringList{"asc"}
        << "";
    // The direction must be exactly asc or desc, in any case. Anything longer drops the sort, even
    // when the column is known.
    QTest::newRow("single, odd direction")
        << int(SingleFieldSort) << QStringList{"DJ"} << QStringList{"asc, id"} << "";
    // Fields and directions belong together by position. The unknown x is dropped with its own
    // asc, so spmc keeps Desc.
    QTest::newRow("multi, a bad entry left out")
        << int(MuiltFieldSort) << QStringList{"dj", "x", "spmc"}
        << QStringList{"asc", "asc", "Desc"} << "DJ asc,SPMC desc";
}

void TestJbzlSql::orderByTakesColumnSetOnly()
{
    QFETCH(int, sortType);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, values);
    QFETCH(QString, order);
    TCols_vm cols = productCols();
    cols.SortType = TSortType(sortType);
    // Both the single and the list settings are filled, so the same code serves both kinds of
    // sort; SortType decides which of them orderBy() reads.
    cols.SortField = fields.first();
    cols.SortValue = values.first();
    cols.SortFields = fields;
    cols.SortValues = values;
    QCOMPARE(jbzl::orderBy(cols), order);
    // Without a usable sort the page query still runs.
    QCOMPARE(column(jbzl::pageSql(jbzl::classQuery(cols, "spzl", {}, true).dataSql, order, 1, 50))
                 .size(),
             6);
}

void TestJbzlSql::titleClick_data()
{
    QTest::addColumn<int>("sortType");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("reload");
    QTest::addColumn<QString>("newField");
    QTest::addColumn<QString>("newValue");
    // The mark in the column title: 1 for ascending, 2 for descending, 0 for a column that is not
    // sorted.
    QTest::addColumn<int>("mark");

    const int single = SingleFieldSort;
    // A newly chosen column starts ascending, whatever the direction of the previous one was.
    QTest::newRow("other column") << single << "SPMC"
                                  << "DESC"
                                  << "DJ" << true << "DJ"
                                  << "asc" << 1;
    // A second click turns the direction round. Column and direction are compared without regard
    // to case, and the field is stored as the column set writes it.
    QTest::newRow("same column, asc") << single << "DJ"
                                      << "ASC"
                                      << "dj" << true << "DJ"
                                      << "desc" << 2;
    QTest::newRow("same column, DESC") << single << "SPMC"
                                       << "DESC"
                                       << "SPMC" << true << "SPMC"
                                       << "asc" << 1;
    QTest::newRow("multi, in the list") << int(MuiltFieldSort) << "DJ"
                                        << "asc"
                                        << "dj" << true << "DJ"
                                        << "desc" << 2;
    // With a multi-column sort a click only turns a column that is already in the list. Any other
    // column changes nothing and asks for no reload.
    QTest::newRow("multi, outside") << int(MuiltFieldSort) << "DJ"
                                    << "asc"
                                    << "SPMC" << false << "DJ"
                                    << "asc" << 0;
}

void TestJbzlSql::titleClick()
{
    QFETCH(int, sortType);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, clicked);
    QFETCH(bool, reload);
    QFETCH(QString, newField);
    QFETCH(QString, newValue);
    QFETCH(int, mark);
    TCols_vm cols = productCols();
    cols.SortType = TSortType(sortType);
    cols.SortField = field;
    cols.SortValue = value;
    cols.SortFields = {field};
    cols.SortValues = {value};
    // titleClick() changes the column set in place and returns whether the list must be read
    // again, so the checks below look at cols after the call.
    QCOMPARE(jbzl::titleClick(cols, clicked), reload);
    if (sortType == SingleFieldSort) {
        QCOMPARE(cols.SortField, newField);
        QCOMPARE(cols.SortValue, newValue);
        QCOMPARE(jbzl::sortMark(cols, newField), mark);
    } else {
        // In a multi-column sort the result is in SortValues; newField is not compared in this
        // branch.
        QCOMPARE(cols.SortValues, QStringList{newValue});
        QCOMPARE(jbzl::sortMark(cols, clicked.toUpper()), mark);
    }
}

void TestJbzlSql::employeeListNeverCarriesDigests()
{
    TCols_vm cols;
    YgzlLbzdSetPro(cols);
    const QStringList first = jbzl::firstLoadSql(cols, "ygzl", "ygfl", 50);
    // e1 is seeded with a 32-character MM. The column has to stay in the result, as the column set
    // names it, but with an empty value.
    const QStringList digests = column(first[0], "MM");
    QCOMPARE(digests.size(), 3); // the default operator, e1, e2
    for (const QString &d : digests)
        QCOMPARE(d.trimmed(), QString());
    // The search goes through another function than the first load, so the blank MM is checked
    // there as well, on the one seeded row that has a value.
    const auto q = jbzl::searchQuery(cols, "ygzl", " where ygxm = '张三'");
    QCOMPARE(column(q.dataSql, "MM"), QStringList{""});
    QCOMPARE(column(q.dataSql, "YGXM"), QStringList{"张三"});
}

void TestJbzlSql::classStatements()
{
    // First level (no parent), then a child, then a duplicate name at the first level.
    QCOMPARE(m_db->refusal(jbzl::insertClassSql("spfl", "k1", "新'类", "", 1)), QString());
    // refusal() gives the engine's message, or an empty text when the statement was taken.
    // Comparing with QString() therefore means that it must succeed.
    QCOMPARE(m_db->refusal(jbzl::insertClassSql("spfl", "k2", "子类", "k1", 2)), QString());
    QCOMPARE(column(jbzl::readClassSql("spfl", "k1"), "LBMC"), QStringList{"新'类"});
    // The parent of a first-level class reads back as an empty text.
    QCOMPARE(column(jbzl::readClassSql("spfl", "k1"), "FLBH"), QStringList{""});
    QCOMPARE(column(jbzl::readClassSql("spfl", "k2"), "CC"), QStringList{"2"});
    // 甲 is the name of the seeded class A. Neither class has a parent, so the rule on equal names
    // must also hold where there is no parent to compare.
    const QString dup = m_db->refusal(jbzl::insertClassSql("spfl", "k3", "甲", "", 1));
    QCOMPARE(jbzl::classFailureText(jbzl::ClassAction::AddSibling, dup),
             QString("本级分类已存在相同的类别名称！"));
    // The same refusal gets another text here: the engine's message shows what went wrong, the
    // action decides how it is worded.
    QCOMPARE(jbzl::classFailureText(jbzl::ClassAction::AddChild, dup),
             QString("同级分类下已存在相同的类别名称！"));

    QCOMPARE(m_db->refusal(jbzl::renameClassSql("spfl", "k2", "改名")), QString());
    QCOMPARE(column(jbzl::readClassSql("spfl", "k2"), "LBMC"), QStringList{"改名"});
    // a1 and a2 are both below A and a1 is called 甲一, so renaming a2 to that name must be refused.
    const QString renameDup = m_db->refusal(jbzl::renameClassSql("spfl", "a2", "甲一"));
    QCOMPARE(jbzl::classFailureText(jbzl::ClassAction::Rename, renameDup),
             QString("同级分类下已存在相同的类别名称！"));

    // A class goes with its sub-classes and their records.
    QCOMPARE(m_db->refusal(jbzl::deleteClassSql("spfl", "a1")), QString());
    QCOMPARE(column("select id from spzl order by id"), (QStringList{"p1", "p4", "p5", "p6"}));
    // Deleting a1 took its sub-class a11 along, and with them p2 and p3; p6 has no class and was
    // not touched.
    QCOMPARE(count("select count(*) jls from spfl where lbbh = 'a11'"), 0);

    QCOMPARE(m_db->refusal(jbzl::deleteRecordSql("spzl", "p4")), QString());
    // The statements are run in the order given, and each must be accepted. Products without a
    // class have to go too: p6 is still there at this point.
    for (const QString &sql : jbzl::deleteAllSql("spfl", "spzl"))
        QCOMPARE(m_db->refusal(sql), QString());
    QCOMPARE(count("select count(*) jls from spzl"), 0);
    QCOMPARE(count("select count(*) jls from spfl"), 0);

    // An operator's class and the operator cannot go; a customer on a note cannot either.
    QCOMPARE(m_db->refusal("insert into ygfl (lbbh, lbmc, cc) values ('g', '组', 1)"), QString());
    // e1 was seeded with kdl 1, which makes it an operator. Now that it is in class g, deleting
    // the class would delete an operator.
    QCOMPARE(m_db->refusal("update ygzl set lbbh = 'g' where id = 'e1'"), QString());
    const QString operatorClass = m_db->refusal(jbzl::deleteClassSql("ygfl", "g"));
    QCOMPARE(
        jbzl::classFailureText(jbzl::ClassAction::Delete, operatorClass),
        QString("有员工为操作员类型，不能被删除，如果需要删除，请先从操作员管理中删除该员工！"));
    const QString op = m_db->refusal(jbzl::deleteRecordSql("ygzl", "e1"));
    QCOMPARE(
        jbzl::recordDeleteFailureText(op),
        QString("此员工为操作员类型，不能被删除，如果需要删除，请先从操作员管理中删除该员工！"));
    QCOMPARE(m_db->refusal("insert into wldwzl (id, dwmc) values ('w1', '客户甲')"), QString());
    // The note refers to the customer by name and not by id, and that is enough to keep the
    // customer from being deleted.
    QCOMPARE(m_db->refusal("insert into shdzb (lsh, djbh, wldw) values ('L1', 'No-1', '客户甲')"),
             QString());
    const QString inUse = m_db->refusal(jbzl::deleteRecordSql("wldwzl", "w1"));
    QCOMPARE(jbzl::recordDeleteFailureText(inUse),
             QString("此条记录已在使用中，如需删除，请先删除所有和本记录相关的单据！"));
}

void TestJbzlSql::failureTexts_data()
{
    // An int, so that -1 can stand for deleting a record, which is not a ClassAction.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");

    // A message that fits no known refusal is shown as it is after a prefix for the action, so the
    // user still sees the cause.
    QTest::newRow("add, other") << int(jbzl::ClassAction::AddSibling) << "连接异常！"
                                << "添加分类失败！连接异常！";
    QTest::newRow("rename, other") << int(jbzl::ClassAction::Rename) << "No permission"
                                   << "修改分类失败！No permission";
    QTest::newRow("delete, other") << int(jbzl::ClassAction::Delete) << "Lock Conflict"
                                   << "删除分类失败！Lock Conflict";
    // Deleting a record puts the message in lower case, while the class actions above keep its
    // capitals. The two functions differ here.
    QTest::newRow("record delete keeps the lower-cased message") << -1 << "Lock Conflict"
                                                                 << "删除失败！lock conflict";
}

void TestJbzlSql::failureTexts()
{
    QFETCH(int, action);
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(action < 0 ? jbzl::recordDeleteFailureText(message)
                        : jbzl::classFailureText(jbzl::ClassAction(action), message),
             text);
}

QTEST_GUILESS_MAIN(TestJbzlSql)
#include "tst_jbzlsql.moc"
