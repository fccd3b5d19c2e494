// The reconciliation and sales statistics windows against a real server on loopback: the
// pane drives the statement, the grid's footer sums equal sums worked out here from the
// seed, the pickers and category chooser fill the pane, one print per window family goes to
// a PDF file that holds the conditions and a total, and every window opens from its menu.

#include "client/basedata/BaseDataWindows.h"
#include "client/basedata/FenLeiXuanZe.h"
#include "client/basedata/JiBenZiLiaoGuanLiBase.h"
#include "client/documents/SonHuoDanXinXi.h"
#include "client/printing/DanJuMuBanXuanZe.h"
#include "client/printing/PrintTarget.h"
#include "client/reports/DanJuTonJiBase.h"
#include "client/reports/ReportWindows.h"
#include "client/reports/TonJiMianBan.h"
#include "client/reports/XiaoSouTonJiBase.h"
#include "client/shell/WindowCatalog.h"
#include "client/shell/ZuCuangKou.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/ReportPrinting.h"
#include "platform/variant/Currency.h"
#include "platform/xls/XlsReader.h"
#include "shared/MD5.h"
#include "tests/client/printing/PrintingFixture.h"
#include "tests/support/TestServer.h"
#include "tests/support/WidgetChild.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

#include <map>

using platform::Currency;
using platform::OleVariant;
using platform::grid::DataGrid;
using testsupport::child;
using namespace printingtest;

namespace {

// Name of the account set that takes the seed SQL. The login in initTestCase runs against the same
// server, so the windows read the rows inserted here.
const QString kZt = QStringLiteral("zt001");
const QString kAdmin = QStringLiteral("默认员工");
// Fixed "today" that open() and printToPdf() hand to the pane, so period names resolve to the same
// dates whenever the suite runs. With it "前1月" gives 2016-11-01 to 2016-11-30, and "近6月" gives
// 2016-07-01 to 2016-12-31.
const QDate kToday(2016, 12, 3); // "前1月" is November 2016

// One goods line of a note. Quantity and amount stay text so the same decimal literal goes into
// the SQL and through money(), with no binary floating point in between.
struct Line
{
    QString spmc, xhgg, sl, je;
};

// One delivery note, with members named after the shdzb columns they fill. Both the seed and the
// expected sums are derived from this, so a changed value moves both sides together, except where
// a test spells out a literal result.
struct Note
{
    QString lsh, wldw, jsr, ywrq, djje, yhje, yjje, yf;
    // yx decides whether a note counts: inPeriod() drops notes where it is 0. ysh does not affect
    // the expected sums, and L02 with ysh 0 is still expected in the November statement.
    int yx, ysh;
    QList<Line> lines;
};

// Each note covers an edge. L02 falls on the last day of November, while L06 (October 31) and L05
// (December 1) lie one day outside it. L03 is in November but has yx 0, so its 999 would stand out
// in a wrong sum. L04 has a lower-case Latin name, and L05 has an apostrophe plus two lines of 3
// and -3 that cancel. Line amounts add up to the note's djje, for example 100 + 23.45 = 123.45 for
// L01, so totals per note and per line agree.
const QList<Note> kNotes = {
    {"L01",
     "甲公司",
     "张三",
     "2016-11-02",
     "123.45",
     "3.45",
     "100",
     "5",
     1,
     1,
     {{"螺丝", "M3", "10", "100"}, {"垫片", "A", "2.5", "23.45"}}},
    {"L02",
     "甲公司",
     "李四",
     "2016-11-30",
     "10.01",
     "0",
     "0",
     "0",
     1,
     0,
     {{"螺丝", "M4", "1", "10.01"}}},
    {"L03",
     "甲公司",
     "张三",
     "2016-11-15",
     "999",
     "0",
     "0",
     "0",
     0,
     1,
     {{"螺丝", "M3", "99", "999"}}},
    {"L04",
     "acme ltd",
     "张三",
     "2016-03-09",
     "70",
     "0",
     "70",
     "1.5",
     1,
     1,
     {{"垫片", "A", "7", "70"}}},
    {"L05",
     "O'Neil",
     "李四",
     "2016-12-01",
     "0.03",
     "0",
     "0",
     "0",
     1,
     1,
     {{"螺丝", "M4", "3", "0.03"}, {"螺丝", "M4", "-3", "0"}}},
    {"L06",
     "甲公司",
     "张三",
     "2016-10-31",
     "50",
     "10",
     "0",
     "0",
     1,
     1,
     {{"螺丝", "M3", "5", "50"}}},
};

// Turns text into a SQL string literal by doubling inner quotes: O'Neil becomes 'O''Neil'. Without
// this the L05 insert would be broken SQL.
QString sq(const QString &text)
{
    return "'" + QString(text).replace("'", "''") + "'";
}

QStringList seed()
{
    // Master data comes first. Category c11 is a child of c1, so choosing c1 must also reach 甲公司,
    // and O'Neil has no category at all, so a category filter must leave it out.
    QStringList s = {
        "insert into wldwfl (lbbh, lbmc, flbh, cc) values ('c1', '华东', null, 1)",
        "insert into wldwfl (lbbh, lbmc, flbh, cc) values ('c11', '杭州', 'c1', 2)",
        "insert into wldwzl (id, dwmc, lbbh) values ('w1', '甲公司', 'c11')",
        "insert into wldwzl (id, dwmc, lbbh) values ('w2', 'acme ltd', 'c1')",
        "insert into wldwzl (id, dwmc, lbbh) values ('w3', 'O''Neil', null)",
        "insert into ygzl (id, ygxm, kdl) values ('e1', '张三', 0)",
        "insert into ygzl (id, ygxm, kdl) values ('e2', '李四', 0)",
        "insert into spzl (id, spmc, xhgg) values ('p1', '螺丝', 'M3')",
        "insert into spzl (id, spmc, xhgg) values ('p2', '螺丝', 'M4')",
        "insert into spzl (id, spmc, xhgg) values ('p3', '垫片', 'A')",
    };
    for (const Note &n : kNotes) {
        // The first arg() call fills %1 to %8 in one pass, and %1 serves both lsh and djbh. The
        // two integers follow in separate calls, which take the lowest marker left: yx goes to %9,
        // then ysh to %10. Reordering the calls would swap those columns.
        s << QString("insert into shdzb (lsh, djbh, wldw, jsr, ywrq, lrsj, lry, djje, yhje, yjje, "
                     "yf, yx, ysh) values (%1, %1, %2, %3, '%4', current_timestamp, '默认员工', "
                     "%5, %6, %7, %8, %9, %10)")
                 .arg(sq(n.lsh), sq(n.wldw), sq(n.jsr), n.ywrq, n.djje, n.yhje, n.yjje, n.yf)
                 .arg(n.yx)
                 .arg(n.ysh);
        for (int i = 0; i < n.lines.size(); ++i) {
            const Line &l = n.lines.at(i);
            // xh counts from 1 within the note. The amounts are put in unquoted as numeric
            // literals, so -3 arrives as a negative quantity.
            s << QString("insert into shdcb (lsh, xh, spmc, xhgg, dw, sl, je) values "
                         "(%1, %2, %3, %4, '个', %5, %6)")
                     .arg(sq(n.lsh))
                     .arg(i + 1)
                     .arg(sq(l.spmc), sq(l.xhgg), l.sl, l.je);
        }
    }
    return s;
}

// Takes the unchecked value of the parse, so the text must be a valid amount. It is called here on
// literals from kNotes.
Currency money(const QString &text)
{
    return Currency::parse(text).value();
}

// The tests' own version of the window's row filter: yx must be 1 and both end dates count. For
// November, L02 on the 30th is in and L06 on October 31 is out.
bool inPeriod(const Note &n, const QDate &from, const QDate &to)
{
    const QDate d = QDate::fromString(n.ywrq, Qt::ISODate);
    return n.yx == 1 && d >= from && d <= to;
}

// The footer's sum of a field, raw, or a marker when the column has no sum.
QString footerOf(DataGrid *grid, const QString &field)
{
    // Finds the column by field name without regard to case. The "<no sum>" and "<no column>"
    // markers can't equal an amount, so a missing footer shows up in the failure text instead of
    // passing as zero.
    for (int i = 0; i < grid->columnCount(); ++i) {
        if (grid->column(i).fieldName.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        if (grid->model()->footer(0, i).kind != platform::grid::FooterKind::Sum)
            return "<no sum>";
        // Four decimals are kept so the comparison is exact and independent of the two-decimal
        // display setting: 11 reads "11.0000" and 110.01 reads "110.0100".
        return grid->model()->columnSum(i).toCurrency().toString(4);
    }
    return "<no column>";
}

// Field name, in lower case, of the first column whose footer shows the "合计" label, or an empty
// string when none does.
QString heJiColumn(DataGrid *grid)
{
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->footerText(0, i) == u"合计")
            return grid->column(i).fieldName.toLower();
    return QString();
}

// Display texts of one field in the packet's row order, so a test can check sorting as well as
// content. An unknown field gives an empty list rather than a failure.
QStringList column(DataGrid *grid, const QString &field)
{
    QStringList out;
    const auto &p = grid->dataPacket();
    const int f = p.fieldIndex(field);
    for (int r = 0; f >= 0 && r < p.rowCount(); ++r)
        out << p.value(r, f).displayText();
    return out;
}

// The printed text of a PDF file as a copy or a search finds it.
QString pdfText(const QString &file)
{
    // Needs the pdftotext program on the path. "-layout" keeps the page arrangement and "-" sends
    // the text to standard output. If the program can't start or runs over 30 seconds the result
    // is empty, and the caller's search for the expected strings then fails.
    QProcess text;
    text.start("pdftotext", {"-layout", file, "-"});
    if (!text.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(text.readAllStandardOutput());
}

} // namespace

// Runs its slots in the order declared, against one server and one login made in initTestCase.
// init() and cleanup() run around each test function and, for the data-driven ones, around each
// data row.
class TestReportsWindows final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void customerStatementOfLastMonth();
    void perLineWindowWithoutLayoutFile();
    void titleClickSortsAndMarks();
    void viewNoteOpensTheEntryWindow();
    void detailByProductFooters();
    void overallByMonthUpperCasesTheName();
    void refusalsBeforeAnyStatement_data();
    void refusalsBeforeAnyStatement();
    void pickersAndCategoryChooser();
    void exportHoldsEveryRow();
    void printToPdf_data();
    void printToPdf();
    void everyMenuEntryOpensItsWindow();

private:
    // Opens a window without the catalog; the caller owns it. Today has to be replaced before
    // ChuShiZhi(), because the starting period is already in the pickers when this returns, and it
    // must follow kToday and not the real clock.
    template <class W> std::unique_ptr<W> open()
    {
        auto w = std::make_unique<W>(*m_dm);
        w->MianBan()->Today = [] { return kToday; };
        w->ChuShiZhi();
        w->show();
        return w;
    }
    // Clicks btn5, which runs the statistics. The tests read the grid straight afterwards, so they
    // rely on the rows being there when click() returns.
    void make(TFrmTonJiChuangKouBase &w) { child<QPushButton>(&w, "btn5")->click(); }

    // Members are destroyed in reverse order: m_scope, which points at m_catalog, goes before it,
    // and the data module goes before the server it is connected to. Keep this order when adding
    // members.
    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<clienttest::ProgramState> m_state;
    std::unique_ptr<TDm1> m_dm;
    WindowCatalog m_catalog;
    std::unique_ptr<ScopedWindowCatalog> m_scope;
};

void TestReportsWindows::initTestCase()
{
    // The steps build on each other: the seed must be in before a window queries it, the password
    // must be set before connecting, and the login must succeed before templates are fetched
    // through m_dm.
    m_server = std::make_unique<testsupport::TestServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    QString error;
    QVERIFY2(m_server->runSql(kZt, seed(), &error), qPrintable(error));
    m_state = std::make_unique<clienttest::ProgramState>();
    m_state->setConnectionPassword(m_server->password());
    // Two decimals, as an account set's settings usually give them.
    XtszInfo.DanJiaXiaoSu = XtszInfo.SuLiangXiaoSu = XtszInfo.JinEXiaoSu = 2;
    m_dm = std::make_unique<TDm1>();
    QVERIFY(m_state->connectOnLoopback(*m_dm, m_server->port()));
    QString reStr;
    QVERIFY(m_dm->dmDenLuYanZen(kAdmin, MD5StringHex(QString()), reStr));
    QVERIFY(attachStore(*m_dm));
    // The local store holds the account set's default templates, as after a start-up.
    OleVariant data;
    // Takes a list of statements and fills data with a result per statement; element 0 is the
    // packet of dymb rows read below. The templates copied from it are what the printing test
    // chooses from.
    QVERIFY(m_dm->dmGetSj1(OleVariant::array({OleVariant(u"select mblx, mbm, mb from dymb")}), data,
                           QxNoneNeeded));
    const auto rows = platform::db::DataPacket::fromBinary(data.at(0).toBytes(), nullptr);
    QVERIFY(rows);
    for (int r = 0; r < rows->rowCount(); ++r)
        QVERIFY(putTemplate(*m_dm, rows->value(r, 0).toString(), rows->value(r, 1).toString(),
                            rows->value(r, 2).toBytes()));
    // The windows and catalog opened later work with the global data module, which is set once it
    // is connected and logged in. The pointer stays owned by m_dm.
    Dm1 = m_dm.get();
    RegisterBaseDataWindows(m_catalog);
    RegisterReportWindows(m_catalog);
    m_scope = std::make_unique<ScopedWindowCatalog>(&m_catalog);
    platform::report::ReportPrinting::setCurrentPrinter(QString());
}

void TestReportsWindows::cleanupTestCase()
{
    // The catalog scope ends and the global pointer is cleared before the connection closes, so
    // nothing can reach a closed data module through them.
    m_scope.reset();
    Dm1 = nullptr;
    m_dm->CloseDm();
}

void TestReportsWindows::init()
{
    // Grants each right again before every run, since the "no right" row of the refusal test takes
    // one away. Recorded prompts are cleared so messages() starts empty.
    CurUser.QuanXian = QString(QuanXianCount, u'1');
    m_state->prompts().shown.clear();
}

void TestReportsWindows::cleanup()
{
    // Fails a test that raised a prompt it had not prepared for. std::exchange empties the list
    // before the check, so one test's leftovers don't fail the next one too.
    const QStringList unexpected = std::exchange(m_state->prompts().unexpected, {});
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
}

// The owner's month-end statement: one customer, last month, per note.
void TestReportsWindows::customerStatementOfLastMonth()
{
    auto w = open<TFrmSonHuoDanJuTonJi>();
    QCOMPARE(child<QDateEdit>(w.get(), "dtpQ")->date(), QDate(2016, 11, 1));
    QCOMPARE(child<QDateEdit>(w.get(), "dtpZ")->date(), QDate(2016, 11, 30));
    QVERIFY(!child<QWidget>(w.get(), "pnlSangPin")->isVisible());
    // The name is typed with surrounding blanks, and the later check expects it trimmed in the
    // edit field itself.
    child<QCheckBox>(w.get(), "ChkDanWei")->setChecked(true);
    child<QLineEdit>(w.get(), "EdtDanWeiMin")->setText("  甲公司 ");
    make(*w);
    QCOMPARE(m_state->prompts().messages(), QStringList{});
    QCOMPARE(child<QLineEdit>(w.get(), "EdtDanWeiMin")->text(), QString("甲公司"));
    DataGrid *grid = w->DbGrdEh1();
    QCOMPARE(column(grid, "lsh"), QStringList({"L02", "L01"})); // default sort lsh desc

    std::map<QString, Currency> sums;
    for (const Note &n : kNotes) {
        if (!inPeriod(n, {2016, 11, 1}, {2016, 11, 30}) || n.wldw != u"甲公司")
            continue;
        // The amount due is the note amount less the discount, and the balance then takes off what
        // was paid. L01 gives 123.45 - 3.45 = 120.00, then 20.00; L02 gives 10.01 for both. The
        // footers must therefore read 130.01 for bdys and 30.01 for yjye.
        const Currency bdys = money(n.djje) - money(n.yhje);
        sums["djje"] += money(n.djje);
        sums["yhje"] += money(n.yhje);
        sums["bdys"] += bdys;
        sums["yjje"] += money(n.yjje);
        sums["yf"] += money(n.yf);
        sums["yjye"] += bdys - money(n.yjje);
    }
    for (const auto &[field, sum] : sums)
        QCOMPARE(footerOf(grid, field), sum.toString(4));
    // A number column that isn't an amount must have no sum, and the "合计" label sits in the first
    // column.
    QCOMPARE(footerOf(grid, "djbh"), QString("<no sum>"));
    QCOMPARE(heJiColumn(grid), grid->column(0).fieldName.toLower());
    const auto &record = w->CdsTonJiTiaoJian;
    // The conditions are also kept as a record whose row 0 is read here. The employee condition
    // was left unticked and must read "无" rather than be empty.
    QCOMPARE(record.fieldCount(), 12);
    QCOMPARE(record.value(0, record.fieldIndex(u"WangLaiDanWeiMin")).toString(), QString("甲公司"));
    QCOMPARE(record.value(0, record.fieldIndex(u"JinSouRenMinGx")).toString(), QString("无"));
    w->resize(1280, 720);
    screenshot(w.get(), "reconciliation-window.png");
}

void TestReportsWindows::perLineWindowWithoutLayoutFile()
{
    // Removes the saved column layout so the window has to start from its built-in one, whatever
    // an earlier run left behind.
    QFile::remove(ZtInfo.Path + "ShMxTjSname_db1.db");
    auto w = open<TFrmSonHuoMinXiTonJi>();
    QVERIFY(!child<QWidget>(w.get(), "pnlZangKuan")->isVisible());
    child<QCheckBox>(w.get(), "ChkSangPin")->setChecked(true);
    child<QCheckBox>(w.get(), "ChkPinMin")->setChecked(true);
    child<QLineEdit>(w.get(), "EdtSangPinMin")->setText("螺丝");
    make(*w);
    QCOMPARE(m_state->prompts().messages(), QStringList{});
    // Sorted because the order of lines isn't what is tested. In November 螺丝 appears on L01 (10
    // for 100) and L02 (1 for 10.01), so the footers are 11 and 110.01. The 99 pieces of L03 don't
    // count because its yx is 0.
    QStringList lsh = column(w->DbGrdEh1(), "lsh");
    lsh.sort();
    QCOMPARE(lsh, QStringList({"L01", "L02"}));
    QCOMPARE(footerOf(w->DbGrdEh1(), "sl"), QString("11.0000"));
    QCOMPARE(footerOf(w->DbGrdEh1(), "je"), QString("110.0100"));
    // Closing writes the layout file; the next window reads it back.
    w->close();
    QVERIFY(QFile::exists(ZtInfo.Path + "ShMxTjSname_db1.db"));
}

void TestReportsWindows::titleClickSortsAndMarks()
{
    auto w = open<TFrmSonHuoDanJuTonJi>();
    make(*w);
    DataGrid *grid = w->DbGrdEh1();
    int djje = -1;
    for (int i = 0; i < grid->columnCount(); ++i)
        if (grid->column(i).fieldName.compare("djje", Qt::CaseInsensitive) == 0)
            djje = i;
    QVERIFY(djje >= 0);
    // The signal is emitted directly in place of a mouse click. November holds 123.45 and 10.01:
    // the first click sorts ascending and marks "↓", the second reverses to descending and marks
    // "↑".
    emit grid->titleClicked(djje);
    QCOMPARE(column(grid, "djje").first(), QString("10.01"));
    QVERIFY(grid->columnTitle(djje).endsWith(u"↓"));
    emit grid->titleClicked(djje);
    QCOMPARE(column(grid, "djje").first(), QString("123.45"));
    QVERIFY(grid->columnTitle(djje).endsWith(u"↑"));
    w->close();
}

void TestReportsWindows::viewNoteOpensTheEntryWindow()
{
    auto w = open<TFrmSonHuoDanJuTonJi>();
    auto &p = m_state->prompts();
    // Clicked before any statistics were run, so the grid is empty and the window must answer with
    // a message, not a dialog.
    child<QPushButton>(w.get(), "btn1")->click();
    QCOMPARE(p.messages(), QStringList{"友情提示：|当前没有可供操作的记录！"});
    p.shown.clear();
    make(*w);
    // Rows count from 0, so this picks the second row. Not taking the first row shows that the
    // selection is followed.
    w->DbGrdEh1()->setCurrentRow(1);
    QString lsh;
    int mode = 0;
    std::uint32_t from = 0;
    // Has to be queued before the click that opens the dialog. The values are copied out while the
    // dialog exists, and rejecting it closes the note again. If another dialog came up, lsh would
    // stay empty and the comparison would fail.
    p.dialogHandlers.push_back([&](QDialog *d) {
        if (auto *note = qobject_cast<TFrmSonHuoDanXinXi *>(d)) {
            lsh = note->fLSH;
            mode = note->DanJuXianShiFangShi;
            from = note->CmdFormHwnd;
        }
        return int(QDialog::Rejected);
    });
    child<QPushButton>(w.get(), "btn1")->click();
    QCOMPARE(lsh, column(w->DbGrdEh1(), "lsh").value(1));
    QCOMPARE(mode, 1);
    QCOMPARE(from, w->Handle());
    w->close();
}

void TestReportsWindows::detailByProductFooters()
{
    auto w = open<TFrmXiaoSouMinxiTonJiAnSangPin>();
    QVERIFY(!child<QWidget>(w.get(), "pnlSangPin")->isVisible());
    QVERIFY(!child<QWidget>(w.get(), "pnlZangKuan")->isVisible());
    child<QComboBox>(w.get(), "cbb3")->setCurrentText("今年");
    // Setting the text from code doesn't emit activated(), the signal for a user's choice, so the
    // handler that turns "今年" into dates is called directly.
    w->MianBan()->Cbb3Change();
    make(*w);
    QCOMPARE(m_state->prompts().messages(), QStringList{});
    DataGrid *grid = w->DbGrdEh1();
    // Expected groups by name and model, joined with a blank as the rq column shows them. The seed
    // gives three: 螺丝 M3 with 15 for 150, 螺丝 M4 with 1 for 10.04, and 垫片 A with 9.5 for 93.45. The
    // footers are thus 25.5 and 253.49.
    std::map<QString, std::pair<Currency, Currency>> groups;
    Currency sl, je;
    for (const Note &n : kNotes) {
        if (!inPeriod(n, {2016, 1, 1}, kToday))
            continue;
        for (const Line &l : n.lines) {
            auto &g = groups[l.spmc + " " + l.xhgg];
            g.first += money(l.sl);
            g.second += money(l.je);
            sl += money(l.sl);
            je += money(l.je);
        }
    }
    QStringList keys;
    for (const auto &[key, g] : groups)
        keys << key;
    keys.sort(); // the server orders by name then model; these names sort the same
    QCOMPARE(column(grid, "rq").size(), int(groups.size()));
    QCOMPARE(footerOf(grid, "zsl"), sl.toString(4));
    QCOMPARE(footerOf(grid, "zje"), je.toString(4));
    // Averages can't be added up, so this column must have no footer sum.
    QCOMPARE(footerOf(grid, "pjj"), QString("<no sum>"));
    QCOMPARE(heJiColumn(grid), QString("rq"));
    // 螺丝 M4: 1 + 3 - 3 = 1 piece for 10.04; the average is the amount over the quantity.
    const int row = column(grid, "rq").indexOf("螺丝 M4");
    QVERIFY(row >= 0);
    const auto &p = grid->dataPacket();
    QCOMPARE(p.value(row, p.fieldIndex(u"pjj")).toCurrency().toString(4), QString("10.0400"));
    w->resize(1280, 720);
    screenshot(w.get(), "statistics-window.png");
    w->close();
}

void TestReportsWindows::overallByMonthUpperCasesTheName()
{
    auto w = open<TFrmXiaoSouZenTiTonJiAnYue>();
    QCOMPARE(child<QComboBox>(w.get(), "cbb3")->currentText(), QString("近6月"));
    QCOMPARE(child<QDateEdit>(w.get(), "dtpQ")->date(), QDate(2016, 7, 1));
    QCOMPARE(child<QDateEdit>(w.get(), "dtpZ")->date(), QDate(2016, 12, 31));
    // The month window snaps its pickers while they change.
    child<QDateEdit>(w.get(), "dtpQ")->setDate(QDate(2016, 3, 15));
    QCOMPARE(child<QDateEdit>(w.get(), "dtpQ")->date(), QDate(2016, 3, 1));
    // The text is entered in lower case and must come back in upper case in the field and in the
    // condition text, while the match is a "contains" search.
    child<QCheckBox>(w.get(), "ChkDanWei")->setChecked(true);
    child<QComboBox>(w.get(), "CbbDanWeiMinGx")->setCurrentText("包含");
    child<QLineEdit>(w.get(), "EdtDanWeiMin")->setText("acme");
    make(*w);
    QCOMPARE(m_state->prompts().messages(), QStringList{});
    QCOMPARE(child<QLineEdit>(w.get(), "EdtDanWeiMin")->text(), QString("ACME"));
    // Names compare without case in the account set, so ACME still finds acme ltd.
    QCOMPARE(column(w->DbGrdEh1(), "rq"), QStringList{"2016年3月"});
    QVERIFY(w->fCaXunTiaoJian.contains("“客户名称”包含“ACME”"));

    child<QCheckBox>(w.get(), "ChkDanWei")->setChecked(false);
    make(*w);
    // Months come in calendar order; sorted as text, "2016年10月" would come before "2016年3月".
    // Months without notes, such as April, get no row.
    QCOMPARE(column(w->DbGrdEh1(), "rq"),
             QStringList({"2016年3月", "2016年10月", "2016年11月", "2016年12月"}));
    // Over March to December the valid notes add up to 253.49. Less discounts of 13.45 and
    // payments of 170, the outstanding balance is 70.04.
    Currency djze, yszye;
    for (const Note &n : kNotes) {
        if (!inPeriod(n, {2016, 3, 1}, {2016, 12, 31}))
            continue;
        djze += money(n.djje);
        yszye += money(n.djje) - money(n.yhje) - money(n.yjje);
    }
    QCOMPARE(footerOf(w->DbGrdEh1(), "djze"), djze.toString(4));
    QCOMPARE(footerOf(w->DbGrdEh1(), "yszye"), yszye.toString(4));
    w->close();
}

void TestReportsWindows::refusalsBeforeAnyStatement_data()
{
    // "what" selects the one condition the test spoils, and "message" is the exact text the window
    // must then show.
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("message");
    QTest::newRow("period") << "period"
                            << "统计时间段中止日应该大于等于起日！";
    QTest::newRow("no right") << "right"
                              << "当前用户没有“销售情况统计”的权限";
    QTest::newRow("empty name") << "name"
                                << "选择了按经手人名统计，则经手人姓名不能为空！";
    QTest::newRow("no category") << "category"
                                 << "选择了按商品分类统计，则必须指定商品分类！";
}

void TestReportsWindows::refusalsBeforeAnyStatement()
{
    QFETCH(QString, what);
    QFETCH(QString, message);
    auto w = open<TFrmXiaoSouMinXiTonJiAnRi>();
    // A successful run comes first, so there are rows and a condition string to compare with after
    // the refusal. Both must be unchanged, which shows that the check happens before the window
    // touches its result.
    make(*w);
    const int before = w->DbGrdEh1()->dataPacket().rowCount();
    QVERIFY(before > 0);
    const QString where = w->fSqlTiaoJian;
    m_state->prompts().shown.clear();
    if (what == u"period") {
        // Moves the end date before the start date.
        child<QDateEdit>(w.get(), "dtpZ")->setDate(QDate(2016, 10, 31));
    } else if (what == u"right") {
        // Rights are numbered from 1 but the string is indexed from 0, so right 38 is at position
        // 37. init() gives it back for the next row.
        CurUser.QuanXian[38 - 1] = u'0';
    } else if (what == u"name") {
        child<QCheckBox>(w.get(), "ChkYuanGon")->setChecked(true);
        // Blanks alone must count as an empty name.
        child<QLineEdit>(w.get(), "EdtYuanGonXinMin")->setText("   ");
    } else {
        // Switches to filtering by category without having chosen one.
        child<QCheckBox>(w.get(), "ChkSangPin")->setChecked(true);
        child<QRadioButton>(w.get(), "RbSangPinFenLei")->setChecked(true);
    }
    make(*w);
    QCOMPARE(m_state->prompts().messages(), QStringList{"友情提示：|" + message});
    QCOMPARE(w->DbGrdEh1()->dataPacket().rowCount(), before);
    QCOMPARE(w->fSqlTiaoJian, where);
    w->close();
}

void TestReportsWindows::pickersAndCategoryChooser()
{
    auto w = open<TFrmXiaoSouMinxiTonJiAnJinSouRen>();
    auto &p = m_state->prompts();
    // The customer list opened as picker: the row of 甲公司, "选择".
    p.dialogHandlers.push_back([](QDialog *d) {
        d->show();
        auto *list = qobject_cast<TFrmJiBenZiLiaoGuanLiBase *>(d);
        auto *grid = child<DataGrid>(d, "DbGrdEh1");
        if (!list || !QTest::qWaitFor([&] { return grid->dataPacket().rowCount() > 0; }, 10000))
            return int(QDialog::Rejected);
        const int row = grid->model()->findRow(u"DWMC", OleVariant(QString("甲公司")));
        grid->setCurrentRow(row);
        emit grid->enterPressed(row);
        return d->result();
    });
    child<QCheckBox>(w.get(), "ChkDanWei")->setChecked(true);
    child<QPushButton>(w.get(), "BtnDanWeiMin")->click();
    QCOMPARE(child<QLineEdit>(w.get(), "EdtDanWeiMin")->text(), QString("甲公司"));

    // The root is refused; 华东 brings its child 杭州 along.
    const auto choose = [&p](const QString &name) {
        p.dialogHandlers.push_back([name](QDialog *d) {
            auto *chooser = qobject_cast<TfrmFenLeiXuanZe *>(d);
            if (!chooser)
                return int(QDialog::Rejected);
            chooser->Tv1Fill();
            QTreeWidget *tree = chooser->tv1();
            tree->setCurrentItem(
                tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0));
            chooser->btn1Click();
            return int(QDialog::Accepted);
        });
    };
    child<QRadioButton>(w.get(), "RbDanWeiFenLei")->setChecked(true);
    choose("(所有)");
    child<QPushButton>(w.get(), "BtnDanWeiFenLei")->click();
    QCOMPARE(p.messages().size(), 1);
    QVERIFY(p.messages().first().contains("所选择分类为：(所有)"));
    QCOMPARE(child<QLineEdit>(w.get(), "EdtDanWeiFenLei")->text(), QString());
    p.shown.clear();
    choose("华东");
    child<QPushButton>(w.get(), "BtnDanWeiFenLei")->click();
    // The chosen number and the full list are kept in separate fields. The list is already quoted,
    // so it can go straight into the "in (...)" condition checked below, which covers the
    // subcategory once ChkDanWeiHanZiFenLei is ticked.
    QCOMPARE(child<QLineEdit>(w.get(), "EdtDanWeiLbbh")->text(), QString("c1"));
    QCOMPARE(child<QLineEdit>(w.get(), "EdtDanWeiFenLeiQuan")->text(), QString("'c1','c11'"));
    child<QCheckBox>(w.get(), "ChkDanWeiHanZiFenLei")->setChecked(true);
    child<QComboBox>(w.get(), "cbb3")->setCurrentText("今年");
    w->MianBan()->Cbb3Change();
    make(*w);
    QCOMPARE(p.messages(), QStringList{});
    QVERIFY2(w->fSqlTiaoJian.contains(" and WLDWLBBH in ('c1','c11')"),
             qPrintable(w->fSqlTiaoJian));
    // 甲公司 (c11) and acme ltd (c1), not O'Neil (no category).
    Currency je;
    for (const Note &n : kNotes)
        if (inPeriod(n, {2016, 1, 1}, kToday) && n.wldw != u"O'Neil")
            for (const Line &l : n.lines)
                je += money(l.je);
    QCOMPARE(footerOf(w->DbGrdEh1(), "zje"), je.toString(4));
    w->close();
}

void TestReportsWindows::exportHoldsEveryRow()
{
    auto w = open<TFrmSonHuoMinXiTonJi>();
    auto &p = m_state->prompts();
    // With no rows loaded the export must answer with the message and ask for no file name.
    child<QPushButton>(w.get(), "btn4")->click();
    QCOMPARE(p.messages(), QStringList{"友情提示：|当前没有可供操作的记录！"});
    p.shown.clear();
    child<QComboBox>(w.get(), "cbb3")->setCurrentText("今年");
    w->MianBan()->Cbb3Change();
    make(*w);
    QTemporaryDir dir;
    // The answer has no extension, yet the file is opened below as "lines.xls", so the export has
    // to add it.
    p.fileAnswers.push_back(dir.filePath("lines"));
    child<QPushButton>(w.get(), "btn4")->click();
    QCOMPARE(p.messages(), QStringList{});
    platform::xls::XlsReader reader;
    QString error;
    QVERIFY2(reader.open(dir.filePath("lines.xls"), &error), qPrintable(error));
    QList<QList<OleVariant>> rows;
    QVERIFY2(reader.readSheet(0, &rows, &error), qPrintable(error));
    // Title row, one row per line, the footer row.
    QCOMPARE(int(rows.size()), 1 + w->DbGrdEh1()->dataPacket().rowCount() + 1);
    w->close();
}

void TestReportsWindows::printToPdf_data()
{
    // "printed" lists texts that must be found in the PDF: a part of the conditions, a row's name
    // and the total. 133.46 fits all three windows, as 123.45 + 10.01 per note equals 100 + 23.45
    // + 10.01 per line.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("reconciliation per note")
        << "TFrmSonHuoDanJuTonJi" << QStringList{"2016-11-01", "甲公司", "133.46"};
    QTest::newRow("detail by product")
        << "TFrmXiaoSouMinxiTonJiAnSangPin"
        << QStringList{"“日期范围”在“2016/11/1至2016/11/30”", "垫片 A", "133.46"};
    QTest::newRow("overall by customer")
        << "TFrmXiaoSouZenTiTonJiAnKeHu"
        << QStringList{"“日期范围”在“2016/11/1至2016/11/30”", "甲公司", "133.46"};
}

void TestReportsWindows::printToPdf()
{
    QFETCH(QString, window);
    QFETCH(QStringList, printed);
    OpenOptions o;
    TFrmBase *opened = nullptr;
    // The catalog hands the new window to tabHost, which here just notes the pointer so the test
    // can own it. The callback refers to a local variable, so it is taken out again right after
    // opening.
    m_catalog.tabHost = [&opened](TFrmBase *w) { opened = w; };
    // Sets the fixed date through the configure hook, as the catalog creates the window itself and
    // open() isn't used here. The cast holds because the data rows name statistics windows.
    o.configure = [](TFrmBase *w) {
        static_cast<TFrmTonJiChuangKouBase *>(w)->MianBan()->Today = [] { return kToday; };
    };
    QVERIFY(m_catalog.open(window, o).opened);
    m_catalog.tabHost = nullptr;
    std::unique_ptr<TFrmTonJiChuangKouBase> w(static_cast<TFrmTonJiChuangKouBase *>(opened));
    w->show();
    if (window == u"TFrmSonHuoDanJuTonJi") {
        child<QCheckBox>(w.get(), "ChkDanWei")->setChecked(true);
        child<QLineEdit>(w.get(), "EdtDanWeiMin")->setText("甲公司");
    }
    make(*w);
    auto &p = m_state->prompts();
    QCOMPARE(p.messages(), QStringList{});
    // Fills the template list, takes its first entry and picks the PDF printer, then presses
    // print. The file name queued further down answers the question for the output path, so both
    // must be in place before btn3 is clicked.
    p.dialogHandlers.push_back([](QDialog *d) {
        auto *chooser = qobject_cast<TfrmDanJuMuBanXuanZe *>(d);
        if (!chooser)
            return int(QDialog::Rejected);
        chooser->LoadAll();
        child<QListWidget>(d, "lst1")->setCurrentRow(0);
        child<QComboBox>(d, "Cbb1")->setCurrentText(QString::fromUtf16(PdfFilePrinter));
        child<QPushButton>(d, "btnDaYin")->click();
        return d->result();
    });
    QTemporaryDir out;
    const QString pdf = out.filePath("report.pdf");
    p.fileAnswers.push_back(pdf);
    child<QPushButton>(w.get(), "btn3")->click();
    QCOMPARE(p.messages(), QStringList{});
    const QString text = pdfText(pdf);
    for (const QString &s : printed)
        QVERIFY2(text.contains(s), qPrintable(s + " missing in:\n" + text));
    w->close();
}

void TestReportsWindows::everyMenuEntryOpensItsWindow()
{
    // Copied before the main window is built, because its constructor resets CurUser. Without the
    // rights put back, the menu entries could not be expected to be enabled.
    const TUser operatorNow = CurUser;
    TFrmZuCuangKou main(AppInfo.AppPath + "TallyvanClient", QString());
    CurUser = operatorNow; // the main window starts logged out
    int entries = 0;
    // Walks the window table and not the menu, so a table row that has no menu entry is noticed
    // through the final count.
    for (const TonJiChuangKou &row : TonJiChuangKouBiao()) {
        bool found = false;
        for (QAction *top : main.menuBar()->actions()) {
            // A menu bar entry may have no menu, and the empty list skips it. Entries are matched
            // by the class name stored as their data.
            for (QAction *a : top->menu() ? top->menu()->actions() : QList<QAction *>{}) {
                if (a->data().toString() != row.className)
                    continue;
                found = true;
                QVERIFY2(a->isEnabled(), qPrintable(row.className));
            }
        }
        // Adds one per table row, even if several menu entries carry the same class name, so the
        // total can be compared with the table size.
        entries += found;
        // Opened as the menu opens it: a tab of the right kind, its groups as the row says.
        TFrmBase *opened = nullptr;
        m_catalog.tabHost = [&opened](TFrmBase *w) { opened = w; };
        QVERIFY(m_catalog.open(row.className).opened);
        m_catalog.tabHost = nullptr;
        std::unique_ptr<TFrmBase> w(opened);
        // A checked cast, unlike in printToPdf(), since the kind of window opened is itself under
        // test here.
        auto *window = dynamic_cast<TFrmTonJiChuangKouBase *>(w.get());
        QVERIFY2(window, qPrintable(row.className));
        QCOMPARE(window->windowTitle(), row.caption);
        w->show();
        QCOMPARE(child<QWidget>(w.get(), "pnlDanWei")->isVisible(), row.zu.danWei);
        QCOMPARE(child<QWidget>(w.get(), "pnlYuanGon")->isVisible(), row.zu.jinSouRen);
        QCOMPARE(child<QWidget>(w.get(), "pnlSangPin")->isVisible(), row.zu.sangPin);
        QCOMPARE(child<QWidget>(w.get(), "pnlZangKuan")->isVisible(), row.zu.zangKuanSenHe);
        w->close();
    }
    QCOMPARE(entries, int(TonJiChuangKouBiao().size()));
}

QTEST_MAIN(TestReportsWindows)
#include "tst_reports_windows.moc"
