// Statements of the reconciliation and sales statistics windows, run on a seeded account set
// and compared with sums worked out here from the seed itself.

#include "client/reports/TonJiSql.h"
#include "client/shell/DefaultColInfos.h"
#include "platform/variant/Currency.h"
#include "tests/schema/SchemaFixture.h"

#include <QTest>

#include <cmath>
#include <functional>
#include <map>

using platform::Currency;
using platform::db::DataPacket;

namespace {

// One detail row of a note. The quantity sl and the amount je are raw fixed-point integers, so
// sums over rows stay exact until an average is taken.
struct Line
{
    QString spmc, xhgg;
    qint64 sl, je; // 1/10000
};

// One seeded note with its detail rows. The derived figures are computed here and never written to
// the database, so the statements have to work them out for themselves. For n03 the raw fields
// 333.3333, 0.3333 and 100 give bdys 333 and yjye 233, which makes it unsettled.
struct Note
{
    QString lsh, wldw, jsr;
    QDate ywrq;
    qint64 djje, yhje, yjje, yf;
    int yx, ysh;
    QList<Line> lines;
    qint64 bdys() const { return djje - yhje; }
    qint64 yjye() const { return djje - yhje - yjje; }
    // A balance of exactly zero counts as settled. n01 gets there with 100 - 10 - 90 and n04 with
    // 50 - 0 - 50; the other valid notes of 2016 all keep a positive balance.
    bool settled() const { return yjye() <= 0; }
};

// One whole unit on the 1/10000 scale. A seed value written without it is a fraction: 100 * U is
// one hundred, while a bare 2550 is 0.2550.
constexpr qint64 U = 10000;

// Customers: 客户甲 under c1/c11, O'Neil's under c1/c12, acme ltd under c1, 客户乙 under c2.
const QList<Note> seed = {
    {"n01",
     "客户甲",
     "张三",
     {2016, 1, 5},
     100 * U,
     10 * U,
     90 * U,
     5 * U,
     1,
     1,
     {{"螺丝", "M3", 10 * U, 60 * U}, {"螺丝", "M4", 4 * U, 40 * U}}},
    {"n02", "客户甲", "李四", {2016, 1, 20}, 2550, 0, 0, 0, 1, 0, {{"垫片", "'A'", 3 * U, 2550}}},
    {"n03",
     "O'Neil's",
     "张三",
     {2016, 9, 30},
     333 * U + 3333,
     3333,
     100 * U,
     0,
     1,
     1,
     {{"螺丝", "M3", 2 * U, 333 * U}, {"垫片", "'A'", -2 * U, 3333}}},
    {"n04",
     "O'Neil's",
     "李四",
     {2016, 10, 1},
     50 * U,
     0,
     50 * U,
     2 * U,
     1,
     0,
     {{"螺丝", "M4", 5 * U, 50 * U}}},
    {"n05",
     "acme ltd",
     "张三",
     {2016, 10, 9},
     70 * U,
     0,
     0,
     0,
     1,
     1,
     {{"垫片", "'A'", 7 * U, 70 * U}, {"垫片", "'A'", -7 * U, 0}}},
    {"n06", "客户乙", "李四", {2016, 12, 31}, 1 * U, 0, 0, 0, 1, 0, {{"螺丝", "M3", 1 * U, U}}},
    // void notes and notes outside 2016 never count
    {"n07",
     "客户甲",
     "张三",
     {2016, 3, 3},
     999 * U,
     0,
     0,
     0,
     0,
     1,
     {{"螺丝", "M3", 99 * U, 999 * U}}},
    {"n08", "客户乙", "张三", {2015, 12, 31}, 7 * U, 0, 0, 0, 1, 1, {{"螺丝", "M3", U, 7 * U}}},
    {"n09", "客户乙", "李四", {2017, 1, 1}, 8 * U, 0, 0, 0, 1, 1, {{"螺丝", "M4", U, 8 * U}}},
};

// Formats a raw value with four decimals. Expected sums, selected sums and the literals in the
// insert statements all pass through here, so a comparison can't fail over formatting alone.
QString money(qint64 raw)
{
    return Currency::fromRaw(raw).toString(4);
}

// Makes an SQL string literal, doubling any quote inside: O'Neil's becomes 'O''Neil''s'. The text
// is copied first because QString::replace changes its object in place.
QString sq(const QString &text)
{
    return "'" + QString(text).replace("'", "''") + "'";
}

// Builds the category trees, the master rows and then the notes from the seed. The names in the
// wldwzl, ygzl and spzl rows must match those in the seed letter for letter, since the expected
// sums select by name while the category cases give the statements only category codes.
QStringList seedStatements()
{
    QStringList s = {
        "insert into wldwfl(lbbh, lbmc, flbh) values ('c1', 'C1', null)",
        "insert into wldwfl(lbbh, lbmc, flbh) values ('c11', 'C11', 'c1')",
        "insert into wldwfl(lbbh, lbmc, flbh) values ('c12', 'C12', 'c1')",
        "insert into wldwfl(lbbh, lbmc, flbh) values ('c2', 'C2', null)",
        "insert into wldwzl(id, dwmc, lbbh) values ('w1', '客户甲', 'c11')",
        "insert into wldwzl(id, dwmc, lbbh) values ('w2', 'O''Neil''s', 'c12')",
        "insert into wldwzl(id, dwmc, lbbh) values ('w3', 'acme ltd', 'c1')",
        "insert into wldwzl(id, dwmc, lbbh) values ('w4', '客户乙', 'c2')",
        "insert into ygfl(lbbh, lbmc, flbh) values ('g1', 'G1', null)",
        "insert into ygfl(lbbh, lbmc, flbh) values ('g11', 'G11', 'g1')",
        "insert into ygzl(id, ygxm, lbbh) values ('y1', '张三', 'g11')",
        "insert into ygzl(id, ygxm, lbbh) values ('y2', '李四', 'g1')",
        "insert into spfl(lbbh, lbmc, flbh) values ('s1', 'S1', null)",
        "insert into spfl(lbbh, lbmc, flbh) values ('s11', 'S11', 's1')",
        "insert into spfl(lbbh, lbmc, flbh) values ('s2', 'S2', null)",
        "insert into spzl(id, spmc, xhgg, lbbh) values ('p1', '螺丝', 'M3', 's1')",
        "insert into spzl(id, spmc, xhgg, lbbh) values ('p2', '螺丝', 'M4', 's11')",
        "insert into spzl(id, spmc, xhgg, lbbh) values ('p3', '垫片', '''A''', 's2')",
    };
    for (const Note &n : seed) {
        // The first arg call fills %1 to %8 in one pass, so a percent sign inside a value is not
        // taken for a placeholder. The two single calls then fill the lowest places left, yx into
        // %9 and ysh into %10, and their order matters. %1 appears twice, so djbh equals lsh.
        s << QString("insert into shdzb(lsh, djbh, wldw, jsr, ywrq, djje, yhje, yjje, yf, yx, ysh)"
                     " values (%1, %1, %2, %3, '%4', %5, %6, %7, %8, %9, %10)")
                 .arg(sq(n.lsh), sq(n.wldw), sq(n.jsr), n.ywrq.toString(Qt::ISODate), money(n.djje),
                      money(n.yhje), money(n.yjje), money(n.yf))
                 .arg(n.yx)
                 .arg(n.ysh);
        for (int i = 0; i < n.lines.size(); ++i) {
            const Line &l = n.lines.at(i);
            s << QString("insert into shdcb(lsh, xh, spmc, xhgg, sl, je) values "
                         "(%1, %2, %3, %4, %5, %6)")
                     .arg(sq(n.lsh))
                     .arg(i + 1)
                     .arg(sq(l.spmc), sq(l.xhgg), money(l.sl), money(l.je));
        }
    }
    return s;
}

using NotePick = std::function<bool(const Note &)>;
using LinePick = std::function<bool(const Line &)>;

// Gives the group label that the statement should return as rq. Months carry no leading zero, as
// in 2016年1月. The row pointer is read only when grouping by AnSangPin, so it may be null for the
// other groupings but must be set for that one.
QString keyOf(TonJiFenZu fenZu, const Note &n, const Line *l)
{
    switch (fenZu) {
    case TonJiFenZu::AnRi:
        return n.ywrq.toString(Qt::ISODate);
    case TonJiFenZu::AnYue:
        return QString("%1年%2月").arg(n.ywrq.year()).arg(n.ywrq.month());
    case TonJiFenZu::AnNian:
        return QString("%1年").arg(n.ywrq.year());
    case TonJiFenZu::AnKeHu:
        return n.wldw;
    case TonJiFenZu::AnJinSouRen:
        return n.jsr;
    case TonJiFenZu::AnSangPin:
        return l->spmc + " " + l->xhgg;
    }
    return QString();
}

// Both ends of the period belong to it: n06 on 2016-12-31 counts in the 2016 cases, while n09 one
// day later does not. A note with yx other than 1 is dropped whatever its date.
bool inPeriod(const Note &n, const TonJiTiaoJian &t)
{
    return n.yx == 1 && n.ywrq >= t.qiRi && n.ywrq <= t.zhiRi;
}

// "key|sums..." lines, sorted: what the statement must give.
QStringList expected(const TonJiChuangKou &w, const TonJiTiaoJian &t, const NotePick &notePick,
                     const LinePick &linePick)
{
    // Indexing the map with a new key creates an array of zeros, so the sums can be added without
    // a first-time check. A key appears only once something was added to it, so groups without
    // data give no line.
    std::map<QString, std::array<qint64, 6>> groups;
    for (const Note &n : seed) {
        if (!inPeriod(n, t) || !notePick(n)) {
            continue;
        }
        // Overall windows add up the note heads, once per note. The detail windows below add up
        // the rows instead, so one note can feed several product groups there.
        if (w.leiXin == TonJiLeiXin::XiaoSouZenTi) {
            auto &g = groups[keyOf(w.fenZu, n, nullptr)];
            // This order must match the column order read in actual(), because the joined lines
            // are compared as text.
            const std::array<qint64, 6> add{n.djje, n.yhje, n.bdys(), n.yjje, n.yjye(), n.yf};
            for (int i = 0; i < 6; ++i) {
                g[i] += add[i];
            }
            continue;
        }
        for (const Line &l : n.lines) {
            if (linePick(l)) {
                auto &g = groups[keyOf(w.fenZu, n, &l)];
                g[0] += l.sl;
                g[1] += l.je;
            }
        }
    }
    QStringList out;
    for (const auto &[key, g] : groups) {
        if (w.leiXin == TonJiLeiXin::XiaoSouZenTi) {
            QStringList cells{key};
            for (qint64 v : g) {
                cells << money(v);
            }
            out << cells.join('|');
        } else {
            // the average over a zero quantity is the amount itself
            const qint64 pjj =
                g[0] == 0 ? g[1] : std::llround(static_cast<long double>(g[1]) * U / g[0]);
            out << QStringList{key, money(g[0]), money(pjj), money(g[1])}.join('|');
        }
    }
    out.sort();
    return out;
}

// Reads a field as text. A null gets a marker of its own, so it can't pass for an empty string.
QString cell(const DataPacket &p, int row, const char *field)
{
    const auto &v = p.value(row, p.fieldIndex(QString::fromLatin1(field)));
    if (v.isNull()) {
        return "<null>";
    }
    // The rq column may arrive as a date type instead of text. It is then reduced to the ISO date,
    // the form keyOf() uses for grouping by day.
    if (QByteArray(field).toLower() == "rq" && v.type() != platform::VariantType::String) {
        return v.toDateTime().date().toString(Qt::ISODate);
    }
    return v.toString();
}

// Goes through Currency to a raw value and back through money(), so the column's own numeric type
// has no influence on the text compared.
QString sum(const DataPacket &p, int row, const char *field)
{
    const auto &v = p.value(row, p.fieldIndex(QString::fromLatin1(field)));
    return v.isNull() ? "<null>" : money(v.toCurrency().raw());
}

// Turns the selected rows into the same lines expected() makes. Sorting both sides leaves row
// order out of the comparison, but a group that was wrongly split still shows up as an extra line.
QStringList actual(const TonJiChuangKou &w, const DataPacket &p)
{
    QStringList out;
    for (int r = 0; r < p.rowCount(); ++r) {
        if (w.leiXin == TonJiLeiXin::XiaoSouZenTi) {
            out << QStringList{cell(p, r, "rq"),    sum(p, r, "djze"),  sum(p, r, "yhze"),
                               sum(p, r, "yinsze"), sum(p, r, "yisze"), sum(p, r, "yszye"),
                               sum(p, r, "yfze")}
                       .join('|');
        } else {
            out << QStringList{cell(p, r, "rq"), sum(p, r, "zsl"), sum(p, r, "pjj"),
                               sum(p, r, "zje")}
                       .join('|');
        }
    }
    out.sort();
    return out;
}

// The base condition for most cases: only the period is set and everything else keeps its default.
// It leaves out n08 and n09, which lie one day outside either end.
TonJiTiaoJian year2016()
{
    TonJiTiaoJian t;
    t.qiRi = QDate(2016, 1, 1);
    t.zhiRi = QDate(2016, 12, 31);
    return t;
}

void byName(MinFenLeiTiaoJian &g, const QString &gx, const QString &name)
{
    g.xuanZe = true;
    g.anMinCen = true;
    g.guanXi = gx;
    g.minCen = name;
}

// The subtree list is filled in even when sub is false. A statement that used the list without
// looking at hanZiFenLei would then select too much and fail the case.
void byCategory(MinFenLeiTiaoJian &g, const QString &code, const QStringList &subtree, bool sub)
{
    g.xuanZe = true;
    g.anMinCen = false;
    g.fenLeiBianHao = code;
    g.ziFenLeiBianHao = subtree;
    g.fenLeiLuJin = code;
    g.hanZiFenLei = sub;
}

const NotePick anyNote = [](const Note &) { return true; };
const LinePick anyLine = [](const Line &) { return true; };

} // namespace

// QTest keeps column values through Qt's meta type system, so custom column types are declared to
// it. The macro specialises a Qt template and therefore has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(TonJiTiaoJian)
Q_DECLARE_METATYPE(NotePick)
Q_DECLARE_METATYPE(LinePick)

class TestTonJiSql final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void statistics_data();
    void statistics();
    void monthsInNumericOrder();
    void reconciliation_data();
    void reconciliation();
    void noSortMeansNoOrderClause();
    void badPeriodRefusedBeforeAnyStatement();
    void everyWindowHasOneRow();

private:
    // Shared by all tests: initTestCase() builds and fills it once, and the tests afterwards only
    // select from it. A test that wrote to it would change the results of those that run later.
    SchemaFixture m_fx;
};

// Qt Test runs this before the other test functions and skips them all if it fails, so no test
// sees a half-filled database.
void TestTonJiSql::initTestCase()
{
    QString error;
    QVERIFY2(m_fx.build(SchemaFixture::Kind::Account, &error), qPrintable(error));
    QVERIFY2(m_fx.open(&error), qPrintable(error));
    for (const QString &s : seedStatements()) {
        RUN_SQL(m_fx, s);
    }
}

// Each row pairs a condition with predicates that pick the same notes and rows straight from the
// seed. The condition and its predicates have to be changed together, as nothing derives one from
// the other.
void TestTonJiSql::statistics_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<TonJiTiaoJian>("t");
    QTest::addColumn<NotePick>("notePick");
    QTest::addColumn<LinePick>("linePick");

    // The test row stores its own copy of t, which is why the cases below can go on changing the
    // same variable. Settings carry over until t is assigned from year2016() again.
    const auto row = [](const char *name, const char *window, const TonJiTiaoJian &t,
                        NotePick n = anyNote, LinePick l = anyLine) {
        QTest::newRow(name) << QString(window) << t << n << l;
    };
    TonJiTiaoJian t = year2016();
    row("overall by month, no condition", "TFrmXiaoSouZenTiTonJiAnYue", t);
    row("overall by day", "TFrmXiaoSouZenTiTonJiAnRi", t);
    // The wide period brings in n08 and n09, so three years are expected. The void n07 still stays
    // out.
    row("overall by year, wide period", "TFrmXiaoSouZenTiTonJiAnNian", [] {
        TonJiTiaoJian w;
        w.qiRi = QDate(2014, 1, 1);
        w.zhiRi = QDate(2017, 12, 31);
        return w;
    }());
    t = year2016();
    t.zangKuanXuanZe = true;
    t.zangKuan = "未结清";
    row("overall by customer, unsettled", "TFrmXiaoSouZenTiTonJiAnKeHu", t,
        [](const Note &n) { return !n.settled(); });
    t.zangKuan = "已结清";
    row("overall by handler, settled", "TFrmXiaoSouZenTiTonJiAnJinSouRen", t,
        [](const Note &n) { return n.settled(); });
    t = year2016();
    t.senHeXuanZe = true;
    t.senHe = "未审核";
    row("overall by month, unapproved", "TFrmXiaoSouZenTiTonJiAnYue", t,
        [](const Note &n) { return n.ysh == 0; });
    t = year2016();
    byCategory(t.danWei, "c1", {"c1", "c11", "c12"}, true);
    row("overall by handler, customer subtree", "TFrmXiaoSouZenTiTonJiAnJinSouRen", t,
        [](const Note &n) { return n.wldw != "客户乙"; });
    // Only acme ltd sits directly under c1. The customers in c11 and c12 must be missing although
    // their codes are in the list handed over.
    t = year2016();
    byCategory(t.danWei, "c1", {"c1", "c11", "c12"}, false);
    row("overall by day, customer category alone", "TFrmXiaoSouZenTiTonJiAnRi", t,
        [](const Note &n) { return n.wldw == "acme ltd"; });
    // The name is typed in lower case with a quote inside, and must still find n03 and n04.
    t = year2016();
    byName(t.danWei, "包含", "o'neil");
    row("overall by month, name with a quote", "TFrmXiaoSouZenTiTonJiAnYue", t,
        [](const Note &n) { return n.wldw == "O'Neil's"; });
    // g1 and g11 together cover both handlers, so the filter is active but removes nothing.
    t = year2016();
    byCategory(t.jinSouRen, "g1", {"g1", "g11"}, true);
    row("overall by customer, handler subtree", "TFrmXiaoSouZenTiTonJiAnKeHu", t);

    t = year2016();
    row("detail by product", "TFrmXiaoSouMinxiTonJiAnSangPin", t);
    // Two days add up to a quantity of zero: 2016-09-30 with 2 - 2 and 2016-10-09 with 7 - 7.
    // Their averages must be the amounts, 333.3333 and 70, not a division error or a null.
    row("detail by day, a day of zero quantity", "TFrmXiaoSouMinXiTonJiAnRi", t);
    row("detail by year", "TFrmXiaoSouMinXiTonJiAnNian", t);
    byName(t.danWei, "等于", "O'Neil's");
    row("detail by product, quoted customer", "TFrmXiaoSouMinxiTonJiAnSangPin", t,
        [](const Note &n) { return n.wldw == "O'Neil's"; });
    t = year2016();
    t.sangPin.xuanZe = true;
    t.sangPin.anSangPin = false;
    t.sangPin.fenLeiBianHao = "s1";
    t.sangPin.ziFenLeiBianHao = {"s1", "s11"};
    t.sangPin.hanZiFenLei = true;
    row("detail by customer, product subtree", "TFrmXiaoSouMinxiTonJiAnKeHu", t, anyNote,
        [](const Line &l) { return l.spmc == "螺丝"; });
    // Without the subtree only s1 itself counts. That leaves model M3, since M4 is filed under
    // s11.
    t.sangPin.hanZiFenLei = false;
    row("detail by handler, product category alone", "TFrmXiaoSouMinxiTonJiAnJinSouRen", t, anyNote,
        [](const Line &l) { return l.xhgg == "M3"; });
    t = year2016();
    t.sangPin.xuanZe = true;
    t.sangPin.pinMin = "螺";
    t.sangPin.pinMinXuanZe = true;
    t.sangPin.pinMinGuanXi = "包含";
    t.sangPin.xinHaoXuanZe = true;
    t.sangPin.xinHaoGuanXi = "不等于";
    t.sangPin.xinHao = "M3";
    row("detail by handler, name and model", "TFrmXiaoSouMinxiTonJiAnJinSouRen", t, anyNote,
        [](const Line &l) { return l.spmc == "螺丝" && l.xhgg != "M3"; });
    t = year2016();
    byName(t.jinSouRen, "不等于", "张三");
    row("detail by month, handler not", "TFrmXiaoSouMinXiTonJiAnYue", t,
        [](const Note &n) { return n.jsr != "张三"; });
    // The product group is on and a name is given, but pinMinXuanZe is not set here, so the name
    // must not filter. The M3 and M4 rows of n03 and n04 would be missing if it did.
    t = year2016();
    byName(t.danWei, "不包含", "客户");
    t.sangPin.xuanZe = true;
    t.sangPin.pinMin = "垫片";
    row("detail by day, product group ticked, name not", "TFrmXiaoSouMinXiTonJiAnRi", t,
        [](const Note &n) { return !n.wldw.contains("客户"); });
}

// Follows the path from window name to result: look up the window, prepare the condition, build
// the where clause, then the statement. Preparation has to come before SqlTiaoJian because it
// trims the names and, for overall windows, puts them in upper case.
void TestTonJiSql::statistics()
{
    QFETCH(QString, window);
    QFETCH(TonJiTiaoJian, t);
    QFETCH(NotePick, notePick);
    QFETCH(LinePick, linePick);
    const TonJiChuangKou *w = TonJiChuangKouOf(window);
    QVERIFY(w);
    ZhunBeiTiaoJian(t, w->leiXin);
    const TiaoJianJieGuo where = SqlTiaoJian(t, w->leiXin, w->zu);
    QVERIFY2(where.ok, qPrintable(where.message));
    SELECT_SQL(result, m_fx, XiaoSouTonJiSql(*w, where.sqlTiaoJian));
    QCOMPARE(actual(*w, result), expected(*w, t, notePick, linePick));
}

// The statistics test sorts its rows, so the order of months is checked here. Sorted as text by
// code point, 2016年10月 and 2016年12月 would come before 2016年1月. March has only the void n07 and
// must give no row.
void TestTonJiSql::monthsInNumericOrder()
{
    const TonJiChuangKou *w = TonJiChuangKouOf("TFrmXiaoSouMinXiTonJiAnYue");
    QVERIFY(w);
    const TiaoJianJieGuo where = SqlTiaoJian(year2016(), w->leiXin, w->zu);
    SELECT_SQL(result, m_fx, XiaoSouTonJiSql(*w, where.sqlTiaoJian));
    QStringList months;
    for (int r = 0; r < result.rowCount(); ++r) {
        months << cell(result, r, "rq");
    }
    QCOMPARE(months, QStringList({"2016年1月", "2016年9月", "2016年10月", "2016年12月"}));
}

// The lsh lists follow the order in which reconciliation() compares them: the note window's own
// descending order, and ascending for a window without a sort field.
void TestTonJiSql::reconciliation_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<TonJiTiaoJian>("t");
    QTest::addColumn<QStringList>("lsh");

    TonJiTiaoJian t = year2016();
    QTest::newRow("notes, no condition")
        << "TFrmSonHuoDanJuTonJi" << t << QStringList{"n06", "n05", "n04", "n03", "n02", "n01"};
    t.zangKuanXuanZe = true;
    t.zangKuan = "未结清";
    t.senHeXuanZe = true;
    t.senHe = "已审核";
    QTest::newRow("notes, unsettled and approved")
        << "TFrmSonHuoDanJuTonJi" << t << QStringList{"n05", "n03"};
    t = year2016();
    byName(t.danWei, "等于", "O'Neil's");
    QTest::newRow("notes, quoted customer")
        << "TFrmSonHuoDanJuTonJi" << t << QStringList{"n04", "n03"};
    // g11 leaves n01, n03 and n05, and the product name then keeps one row of n03 and two of n05.
    // That is why n05 is listed twice: this window returns rows, not notes.
    t = year2016();
    byCategory(t.jinSouRen, "g11", {"g11"}, true);
    t.sangPin.xuanZe = true;
    t.sangPin.pinMinXuanZe = true;
    t.sangPin.pinMin = "垫片";
    QTest::newRow("lines, handler subtree and product name")
        << "TFrmSonHuoMinXiTonJi" << t << QStringList{"n03", "n05", "n05"};
    t.zangKuanXuanZe = true; // hidden in the line window: ignored
    t.zangKuan = "未结清";
    QTest::newRow("lines ignore the hidden settlement group")
        << "TFrmSonHuoMinXiTonJi" << t << QStringList{"n03", "n05", "n05"};
}

// The window's zbzdSetPro must fill cols before DuiZangSql, which takes its columns and sorting
// from there.
void TestTonJiSql::reconciliation()
{
    QFETCH(QString, window);
    QFETCH(TonJiTiaoJian, t);
    QFETCH(QStringList, lsh);
    const TonJiChuangKou *w = TonJiChuangKouOf(window);
    QVERIFY(w);
    TCols_vm cols;
    w->zbzdSetPro(cols);
    const TiaoJianJieGuo where = SqlTiaoJian(t, w->leiXin, w->zu);
    QVERIFY2(where.ok, qPrintable(where.message));
    SELECT_SQL(result, m_fx, DuiZangSql(cols, w->stName, where.sqlTiaoJian));
    QStringList got;
    for (int r = 0; r < result.rowCount(); ++r) {
        got << cell(result, r, "lsh");
    }
    if (cols.SortField.isEmpty()) {
        got.sort(); // no order of its own
    }
    QCOMPARE(got, lsh);
}

// Covers both ends of sorting: an empty sort field must leave out the order clause entirely, and
// several fields must be applied in turn.
void TestTonJiSql::noSortMeansNoOrderClause()
{
    TCols_vm cols;
    ShdMxZbzdSetPro(cols);
    cols.SortType = SingleFieldSort;
    cols.SortField.clear();
    cols.SortValue.clear();
    const QString sql = DuiZangSql(cols, "shdMxSt", " where yx = 1");
    QVERIFY2(!sql.contains("order by", Qt::CaseInsensitive), qPrintable(sql));
    SELECT_SQL(rows, m_fx, sql);
    // Counts the rows of all valid notes in any year: 2 + 1 + 2 + 1 + 2 + 1 for n01 to n06, and
    // one each for n08 and n09. The row of the void n07 is left out.
    QCOMPARE(rows.rowCount(), 11);

    cols.SortType = MuiltFieldSort;
    // Fields and directions are paired by position, here lsh descending and then xh ascending.
    // With no period in the clause, n09 comes first and n01 last.
    cols.SortFields = QStringList{"lsh", "xh"};
    cols.SortValues = QStringList{"desc", "asc"};
    SELECT_SQL(sorted, m_fx, DuiZangSql(cols, "shdMxSt", " where yx = 1"));
    QCOMPARE(cell(sorted, 0, "lsh"), QString("n09"));
    QCOMPARE(cell(sorted, sorted.rowCount() - 1, "lsh"), QString("n01"));
}

// A refused condition must come back with a message and an empty clause, so there is nothing a
// caller could run by mistake. A period of a single day is the shortest one accepted.
void TestTonJiSql::badPeriodRefusedBeforeAnyStatement()
{
    TonJiTiaoJian t = year2016();
    t.zhiRi = t.qiRi.addDays(-1);
    const TiaoJianJieGuo where = SqlTiaoJian(t, TonJiLeiXin::XiaoSouZenTi, TiaoJianZu{});
    QVERIFY(!where.ok);
    QCOMPARE(where.message, QString("统计时间段中止日应该大于等于起日！"));
    QVERIFY(where.sqlTiaoJian.isEmpty());
    t.zhiRi = t.qiRi;
    QVERIFY(SqlTiaoJian(t, TonJiLeiXin::XiaoSouZenTi, TiaoJianZu{}).ok);
}

// Checks the window table itself. Windows are looked up by class name, so names have to be unique,
// and the default period must be among the presets offered for that window. The final count has to
// be changed whenever a window is added or removed.
void TestTonJiSql::everyWindowHasOneRow()
{
    QSet<QString> names;
    for (const TonJiChuangKou &w : TonJiChuangKouBiao()) {
        QVERIFY2(!names.contains(w.className), qPrintable(w.className));
        names << w.className;
        QVERIFY2(RiQiYuSheXiang(w.riQi).contains(w.moRenRiQi), qPrintable(w.className));
    }
    QCOMPARE(names.size(), 13);
}

QTEST_GUILESS_MAIN(TestTonJiSql)
#include "tst_tonjisql.moc"
