// The type-ahead frames against a real server on loopback: the query built from the typed
// text and the column set returns the matching rows of the account set, the row count
// follows the lookup setting, a saved layout reorders the select list only, and an answer
// that comes back after a later keystroke's never replaces that keystroke's rows.

#include "client/basedata/ShiShiTiShiFrames.h"
#include "platform/db/DataPacket.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DataGridModel.h"
#include "shared/MD5.h"
#include "shared/SqlText.h"
#include "tests/client/shell/ClientFixture.h"
#include "tests/support/TestServer.h"

#include <QtTest>

using namespace clienttest;
using platform::db::DataPacket;

namespace {

const QString kZt = QStringLiteral("zt001");

// One fresh server, login and set of rows per test. The constructor returns early on a failed step
// and leaves ready false, so a test checks ready before it touches dm. Members are destroyed in
// reverse order: dm goes first, then the server, then state.
struct Setup
{
    ProgramState state;
    testsupport::TestServer server;
    std::unique_ptr<TDm1> dm = std::make_unique<TDm1>();
    bool ready = false;

    Setup()
    {
        state.setConnectionPassword(server.password());
        if (!server.isValid() || !state.connectOnLoopback(*dm, server.port()))
            return;
        QString text;
        if (!dm->dmDenLuYanZen(QStringLiteral("默认员工"), MD5StringHex(QString()), text))
            return;
        // Both tables are emptied first, because the expected lists and counts hold only if the
        // rows below are the only ones.
        QStringList sql{QStringLiteral("delete from wldwzl"), QStringLiteral("delete from spzl")};
        // Six names, more than the smallest customer row count of 4. The last two differ only in
        // '%' against '0', which gives the wildcard case two rows to find.
        const QStringList customers{"甲公司", "乙公司", "O'Neil 贸易",
                                    "丙工厂", "100%纯", "1000纯"};
        // The id is filled in by its own arg call, then both texts in one two-argument call, so a
        // '%' inside a name is not taken for a place marker. Row 3 becomes id W3 with short code
        // JGS.
        for (int i = 0; i < customers.size(); ++i)
            sql << QStringLiteral("insert into wldwzl(id, dwmc, jm) values ('W%1', %2, %3)")
                       .arg(i)
                       .arg(SqlQuoted(customers.at(i)), SqlQuoted(i == 3 ? "JGS" : ""));
        const QStringList products{"螺丝", "螺母", "垫片", "扳手"};
        // Only S2 has model M8; S0, S1 and S3 share M6, so a search for M6 has three candidates
        // for a row count of 1. S3 alone has a short code.
        for (int i = 0; i < products.size(); ++i)
            sql << QStringLiteral("insert into spzl(id, spmc, xhgg, jm) values ('S%1', %2, %3, "
                                  "%4)")
                       .arg(i)
                       .arg(SqlQuoted(products.at(i)), SqlQuoted(i == 2 ? "M8" : "M6"),
                            SqlQuoted(i == 3 ? "BS" : ""));
        ready = server.runSql(kZt, sql);
    }
};

// The values of one field, sorted, so a comparison does not depend on the order in which the
// server returns rows. An unknown field yields one blank entry per row: the count stays right but
// the content no longer matches.
QStringList column(const platform::grid::DataGridModel *cds, const QString &field)
{
    QStringList out;
    const DataPacket &p = cds->dataPacket();
    const int f = p.fieldIndex(field);
    for (int r = 0; r < p.rowCount(); ++r)
        out << (f < 0 ? QString() : p.value(r, f).displayText());
    out.sort();
    return out;
}

// Unlike column(), this keeps the packet's order, since the order of the select list is what the
// layout test compares. Lower case removes differences in how names are spelled.
QStringList fieldNames(const DataPacket &p)
{
    QStringList out;
    for (const auto &f : p.fields)
        out << f.name.toLower();
    return out;
}

} // namespace

class TestLookupFrames final : public QObject
{
    Q_OBJECT

private slots:
    void lookup_data();
    void lookup();
    void savedLayoutReordersSelectOnly();
    void lateAnswerNeverReplacesLaterRows();
    void nextAndPrior();
};

void TestLookupFrames::lookup_data()
{
    QTest::addColumn<bool>("products");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QString>("field");
    // A single entry of the form "*4" means that only the number of rows is compared; any other
    // list is compared value by value.
    QTest::addColumn<QStringList>("expected");

    // Six customers exist and four may come back; which four is left open, hence the count form.
    QTest::newRow("empty text matches every row up to the count")
        << false << "" << 4 << "id" << QStringList{"*4"};
    QTest::newRow("substring anywhere")
        << false << "公司" << 10 << "dwmc" << QStringList{"乙公司", "甲公司"};
    QTest::newRow("short code, any case")
        << false << "jgs" << 10 << "dwmc" << QStringList{"丙工厂"};
    QTest::newRow("apostrophe matches literally")
        << false << "O'Neil" << 10 << "dwmc" << QStringList{"O'Neil 贸易"};
    QTest::newRow("a lone apostrophe")
        << false << "'" << 10 << "dwmc" << QStringList{"O'Neil 贸易"};
    // The '%' spans "0%" in "100%纯" and "00" in "1000纯", so both rows match; taken literally it
    // would match neither.
    QTest::newRow("a typed % stays a wildcard")
        << false << "10%纯" << 10 << "dwmc" << QStringList{"1000纯", "100%纯"};
    QTest::newRow("no match") << false << "无此单位" << 10 << "dwmc" << QStringList{};
    QTest::newRow("products by model") << true << "m8" << 10 << "spmc" << QStringList{"垫片"};
    QTest::newRow("products by name")
        << true << "螺" << 10 << "spmc" << QStringList{"螺母", "螺丝"};
    QTest::newRow("products by short code") << true << "BS" << 10 << "spmc" << QStringList{"扳手"};
    QTest::newRow("row count 1") << true << "M6" << 1 << "id" << QStringList{"*1"};
}

// Runs one data row through either frame by way of their common base. As in the other tests, sName
// is set before ChuShiHua, and SetUi comes before the first look-up.
void TestLookupFrames::lookup()
{
    QFETCH(bool, products);
    QFETCH(QString, typed);
    QFETCH(int, rowCount);
    QFETCH(QString, field);
    QFETCH(QStringList, expected);

    Setup s;
    QVERIFY2(s.ready, qPrintable(s.server.error()));
    // XtszInfo lives outside Setup and so outlasts a test; each test therefore sets the row count
    // itself.
    XtszInfo.ShiShiTiShiHs = rowCount;
    std::unique_ptr<TFraShiShiTiShiBase> frame;
    if (products)
        frame = std::make_unique<TFrmSangPinShiShiTiShi>(s.dm.get());
    else
        frame = std::make_unique<TFrmWangLaiDanWeiShiShiTiShi>(s.dm.get());
    frame->sName = products ? QStringLiteral("ShdSpSsts") : QStringLiteral("ShdWldwSsts");
    QVERIFY(frame->ChuShiHua());
    QVERIFY(frame->SetUi());
    QVERIFY(frame->ShiShiTiShi(typed));
    const QStringList got = column(frame->Cds1(), field);
    if (expected.size() == 1 && expected.first().startsWith(u'*'))
        QCOMPARE(got.size(), expected.first().mid(1).toInt());
    else {
        // column() sorts what it returns, so the expected list must be put in the same order
        // before the two are compared.
        expected.sort();
        QCOMPARE(got, expected);
    }
    // Every column of the set comes back, hidden ones included.
    QCOMPARE(frame->Cds1()->dataPacket().fields.size(), frame->Lbzd.ColCount());
    // Finding nothing must be silent as well: the "no match" row passes here with no prompt shown.
    QVERIFY(s.state.prompts().messages().isEmpty());
}

void TestLookupFrames::savedLayoutReordersSelectOnly()
{
    Setup s;
    QVERIFY2(s.ready, qPrintable(s.server.error()));
    XtszInfo.ShiShiTiShiHs = 10;
    QStringList defaultOrder;
    {
        // The block ends this frame's life before the second one is built, so the layout file
        // checked below already exists by then.
        TFrmWangLaiDanWeiShiShiTiShi frame(s.dm.get());
        frame.sName = QStringLiteral("ShdWldwSsts");
        frame.ChuShiHua();
        frame.SetUi();
        for (const TColInfo_vm &c : frame.Lbzd.ColInfos)
            defaultOrder << c.DbZdm.toLower();
        // The user moves the last column first and saves; the layout is written on close.
        TColInfo_vm last = frame.Lbzd.ColInfos.takeLast();
        frame.Lbzd.ColInfos.prepend(last);
        frame.Lbzd.FillDbgrdCol(frame.DbGrd1());
    }
    TFrmWangLaiDanWeiShiShiTiShi frame(s.dm.get());
    frame.sName = QStringLiteral("ShdWldwSsts");
    frame.ChuShiHua();
    // Checked before SetUi, so that a layout that was never written is told apart from one that
    // was read wrongly.
    QVERIFY(QFile::exists(frame.LayoutFile()));
    frame.SetUi();
    QVERIFY(frame.ShiShiTiShi(QStringLiteral("JGS")));
    QStringList reordered = defaultOrder;
    // The same move as on the columns: a, b, c becomes c, a, b.
    reordered.prepend(reordered.takeLast());
    QCOMPARE(fieldNames(frame.Cds1()->dataPacket()), reordered);
    // The matched fields stay name and short code, whatever the layout.
    QCOMPARE(column(frame.Cds1(), QStringLiteral("dwmc")), QStringList{"丙工厂"});
}

// Overlapping look-ups are produced without threads: the replaced RunQuery starts a second look-up
// from inside the first, so the inner one finishes while the outer one still waits for its answer.
void TestLookupFrames::lateAnswerNeverReplacesLaterRows()
{
    Setup s;
    QVERIFY2(s.ready, qPrintable(s.server.error()));
    XtszInfo.ShiShiTiShiHs = 10;
    TFrmWangLaiDanWeiShiShiTiShi frame(s.dm.get());
    frame.sName = QStringLiteral("ShdWldwSsts");
    frame.ChuShiHua();
    frame.SetUi();
    // A copy of the frame's own query function. The replacements below must call this copy, as
    // calling frame.RunQuery would only enter them again.
    const auto server = frame.RunQuery;
    bool nested = false;
    bool laterShown = false;
    // While the answer to "甲" is on its way the user types on: "乙" is looked up and shown
    // first, then the answer to "甲" arrives.
    frame.RunQuery = [&](const QString &sql, DataPacket &rows) {
        const bool ok = server(sql, rows);
        if (!nested) {
            // Set before the inner look-up, which passes through this same function; otherwise
            // each call would start another without end.
            nested = true;
            laterShown = frame.ShiShiTiShi(QStringLiteral("乙"));
        }
        return ok;
    };
    // The overtaken look-up returns false although its query succeeded, while the inner one
    // reported true.
    QVERIFY(!frame.ShiShiTiShi(QStringLiteral("甲")));
    QVERIFY(laterShown);
    QCOMPARE(column(frame.Cds1(), QStringLiteral("dwmc")), QStringList{"乙公司"});
    // A late failure is not reported either: the later look-up's rows are what counts.
    nested = false;
    frame.RunQuery = [&](const QString &sql, DataPacket &rows) {
        if (!nested) {
            // The outer query never reaches the server here. The inner look-up does, finds both
            // companies, and only then does the outer one fail.
            nested = true;
            frame.ShiShiTiShi(QStringLiteral("公司"));
            return false;
        }
        return server(sql, rows);
    };
    QVERIFY(!frame.ShiShiTiShi(QStringLiteral("甲")));
    // The extra parentheses keep the comma in the list from splitting the macro's arguments. The
    // names are written in sorted order, as column() returns them.
    QCOMPARE(column(frame.Cds1(), QStringLiteral("dwmc")), (QStringList{"乙公司", "甲公司"}));
    QVERIFY(s.state.prompts().messages().isEmpty());
}

// "螺" matches two products, so rows 0 and 1 are the whole range: the current row starts at 0, and
// moves past either end leave it where it is instead of wrapping round.
void TestLookupFrames::nextAndPrior()
{
    Setup s;
    QVERIFY2(s.ready, qPrintable(s.server.error()));
    XtszInfo.ShiShiTiShiHs = 10;
    TFrmSangPinShiShiTiShi frame(s.dm.get());
    frame.sName = QStringLiteral("ShdSpSsts");
    frame.ChuShiHua();
    frame.SetUi();
    frame.Next(); // nothing queried yet: nothing happens
    frame.prior();
    QCOMPARE(frame.Cds1()->rowCount(), 0);
    QVERIFY(frame.ShiShiTiShi(QStringLiteral("螺")));
    QCOMPARE(frame.DbGrd1()->currentRow(), 0);
    frame.prior();
    QCOMPARE(frame.DbGrd1()->currentRow(), 0);
    frame.Next();
    QCOMPARE(frame.DbGrd1()->currentRow(), 1);
    frame.Next(); // at the last row
    QCOMPARE(frame.DbGrd1()->currentRow(), 1);
    frame.prior();
    QCOMPARE(frame.DbGrd1()->currentRow(), 0);
}

QTEST_MAIN(TestLookupFrames)
#include "tst_lookupframes.moc"
