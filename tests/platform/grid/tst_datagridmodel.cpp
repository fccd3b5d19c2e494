// The data grid model on its own: rows found by key and set from packets of another field
// order, all under QAbstractItemModelTester.

#include "platform/grid/DataGridModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using platform::Currency;
using platform::OleVariant;
using platform::db::DataPacket;
using platform::db::FieldType;
using namespace platform::grid;

namespace {

// The grid's own packet: id (string), spmc (string), dj (numeric), sl (integer).
DataPacket gridPacket()
{
    // The second id is the text "7", so that findRow can be tried with an integer key against a
    // text field. The prices add up to 15000 + 2500 = 17500 raw units, the sum the packet test
    // starts from.
    DataPacket p;
    p.fields = {{u"id"_qs, FieldType::String, 20, 0},
                {u"spmc"_qs, FieldType::String, 40, 0},
                {u"dj"_qs, FieldType::Numeric, 18, 4},
                {u"sl"_qs, FieldType::Integer, 0, 0}};
    p.rows = {{OleVariant(u"A1"_qs), OleVariant(u"螺丝"_qs), OleVariant(Currency::fromRaw(15000)),
               OleVariant(3)},
              {OleVariant(u"7"_qs), OleVariant(u"垫片"_qs), OleVariant(Currency::fromRaw(2500)),
               OleVariant(10)}};
    return p;
}

// A command's row: other order, other letter case, one field missing, one the grid lacks.
DataPacket commandRow(const OleVariant &id)
{
    // The price comes first and the id last, so a copy made by position would put the price into
    // the grid's id. The row below must list its cells in the order of these fields.
    DataPacket p;
    p.fields = {{u"DJ"_qs, FieldType::Numeric, 18, 4},
                {u"bz"_qs, FieldType::String, 50, 0},
                {u"SpMc"_qs, FieldType::String, 40, 0},
                {u"ID"_qs, FieldType::String, 20, 0}};
    p.rows = {{OleVariant(Currency::fromRaw(99900)), OleVariant(u"备注"_qs),
               OleVariant(u"新名称"_qs), id}};
    return p;
}

// The order of the members matters: the tester takes the model's address, so the model is built
// first and destroyed last. Both exist before the constructor's body runs, which lets the tester
// watch the packet and the columns arrive.
struct Model
{
    DataGridModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    Model()
    {
        model.setDataPacket(gridPacket());
        // Columns follow the packet's field order, so column 1 is spmc and column 2 is dj in the
        // tests below.
        for (const char *f : {"id", "spmc", "dj", "sl"}) {
            GridColumn c;
            c.fieldName = QString::fromLatin1(f);
            c.title = c.fieldName;
            model.addColumn(c);
        }
    }
};

} // namespace

// This must come before QTest::addColumn and QFETCH first use the type, since a metatype cannot be
// declared once it has been instantiated.
Q_DECLARE_METATYPE(OleVariant)

class TestDataGridModel final : public QObject
{
    Q_OBJECT

private slots:
    void findRow_data();
    void findRow();
    void packetRowByFieldName_data();
    void packetRowByFieldName();
    void outOfRangeWritesNothing();
    void everyChangePassesTheTester();
};

void TestDataGridModel::findRow_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<OleVariant>("key");
    QTest::addColumn<int>("row");
    QTest::newRow("text key") << "id" << OleVariant(u"A1"_qs) << 0;
    QTest::newRow("field name in other case") << "ID" << OleVariant(u"7"_qs) << 1;
    // The integer 7 has to find the text "7", and the next row goes the other way, text "10"
    // against an integer. Field names ignore case, but values do not.
    QTest::newRow("number matches its text") << "id" << OleVariant(7) << 1;
    QTest::newRow("text matches a number field") << "sl" << OleVariant(u"10"_qs) << 1;
    QTest::newRow("case of values matters") << "id" << OleVariant(u"a1"_qs) << -1;
    QTest::newRow("absent key") << "id" << OleVariant(u"B2"_qs) << -1;
    QTest::newRow("null matches nothing") << "id" << OleVariant::null() << -1;
    QTest::newRow("no such field") << "lsh" << OleVariant(u"A1"_qs) << -1;
}

void TestDataGridModel::findRow()
{
    QFETCH(QString, field);
    QFETCH(OleVariant, key);
    QFETCH(int, row);
    Model m;
    QCOMPARE(m.model.findRow(field, key), row);
}

void TestDataGridModel::packetRowByFieldName_data()
{
    QTest::addColumn<OleVariant>("id");
    QTest::addColumn<int>("row");      // the row written
    QTest::addColumn<int>("rowCount"); // afterwards
    // The row count also tells the two cases apart further down: 2 means a row was set, 3 that one
    // was appended.
    QTest::newRow("existing row is set") << OleVariant(u"7"_qs) << 1 << 2;
    QTest::newRow("unknown key is appended") << OleVariant(u"C3"_qs) << 2 << 3;
}

void TestDataGridModel::packetRowByFieldName()
{
    QFETCH(OleVariant, id);
    QFETCH(int, row);
    QFETCH(int, rowCount);
    Model m;
    // The spies start after the fixture is filled, so the signals of its set-up are not counted.
    QSignalSpy changed(&m.model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&m.model, &QAbstractItemModel::rowsInserted);
    const Currency before = m.model.columnSum(2).toCurrency();
    QCOMPARE(m.model.applyPacketRow(commandRow(id), 0, u"id"), row);
    QCOMPARE(m.model.rowCount(), rowCount);
    const QList<OleVariant> &line = m.model.dataPacket().rows.at(row);
    QCOMPARE(line.size(), 4);
    QCOMPARE(line.at(0), id);
    QCOMPARE(line.at(1), OleVariant(u"新名称"_qs));
    QCOMPARE(line.at(2), OleVariant(Currency::fromRaw(99900)));
    // The command carries no quantity: an existing row keeps its own, a new one has none.
    QCOMPARE(line.at(3), rowCount == 2 ? OleVariant(10) : OleVariant::null());
    QCOMPARE(m.model.cellText(row, 1), u"新名称"_qs);
    // The other row is untouched and the sums follow.
    QCOMPARE(m.model.dataPacket().rows.at(0), gridPacket().rows.at(0));
    // In raw units, setting row 1 gives 17500 - 2500 + 99900 = 114900 and appending gives 17500 +
    // 99900 = 117400.
    const Currency expected = rowCount == 2
                                  ? before - Currency::fromRaw(2500) + Currency::fromRaw(99900)
                                  : before + Currency::fromRaw(99900);
    QCOMPARE(m.model.columnSum(2).toCurrency(), expected);
    QCOMPARE(changed.size(), rowCount == 2 ? 1 : 0);
    QCOMPARE(inserted.size(), rowCount == 2 ? 0 : 1);
}

void TestDataGridModel::outOfRangeWritesNothing()
{
    Model m;
    const DataPacket before = m.model.dataPacket();
    // The grid has rows 0 and 1, so 2 is one past the end. Next a one-row packet is asked for its
    // row 1, then a packet without rows for row 0.
    QCOMPARE(m.model.setRowFromPacket(2, commandRow(OleVariant(u"7"_qs)), 0), -1);
    QCOMPARE(m.model.setRowFromPacket(0, commandRow(OleVariant(u"7"_qs)), 1), -1);
    QCOMPARE(m.model.applyPacketRow(DataPacket(), 0, u"id"), -1);
    QCOMPARE(m.model.dataPacket(), before);
}

void TestDataGridModel::everyChangePassesTheTester()
{
    Model m; // the tester watches from the model's first change on
    m.model.appendRow({OleVariant(u"C3"_qs), OleVariant(u"铆钉"_qs)});
    // One value for four fields leaves row 0 without a price. The appended row came without one,
    // and removing row 1 takes the 2500 away, so the sum below is 0.00.
    m.model.setRowValues(0, {OleVariant(u"A1"_qs)});
    m.model.removeRowAt(1);
    m.model.setColumnTitle(1, u"名称"_qs);
    m.model.setColumnWidth(1, 120);
    m.model.setDisplayFormat(u"dj"_qs, u"0.00"_qs);
    m.model.setFooterRowCount(1);
    m.model.setFooter(0, 2, {FooterKind::Sum, {}, Qt::AlignRight});
    m.model.setSumListActive(true);
    QCOMPARE(m.model.footerText(0, 2), u"0.00"_qs); // no row has a price left
    m.model.clearColumns();
    m.model.clearData();
    QCOMPARE(m.model.rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestDataGridModel)
#include "tst_datagridmodel.moc"
