/*
 * Wraps a one-row record in a dataset with declared alias lines and prints it through a template
 * of one cell. Each name is checked twice: by its index among the declared fields, and by the text
 * that reaches the prepared page. A declared field that the record lacks prints empty, while a
 * record field that was not declared prints the error marker.
 */
#include "platform/report/Report.h"

#include <QtTest>

using namespace platform;
using namespace platform::report;

// A record that arrives with more fields than its print window declares: the template sees
// the declared ones only, under their aliases.
class TestReportData final : public QObject
{
    Q_OBJECT

private slots:
    void declaredFieldsOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("printed");
        QTest::newRow("alias") << "起日" << 0 << "2026-01-01";
        QTest::newRow("field name, other case") << "wanglaidanweimin" << 2 << "宁波恒达";
        QTest::newRow("declared, not in the record") << "止日" << 1 << "";
        // The "#" is not printed text: the end of the test reads it as a request to compare with
        // ErrorMarker.
        QTest::newRow("in the record, not declared") << "Extra" << -1 << "#";
    }
    void declaredFieldsOnly()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(QString, printed);
        // QiRi stands last in the record but first in the declaration, so an index of 0 for its
        // alias shows that the declared order counts.
        auto record = std::make_shared<TableDataSource>(
            QStringList{"Extra", "WangLaiDanWeiMin", "QiRi"},
            QList<QList<OleVariant>>{{QStringLiteral("秘密"), QStringLiteral("宁波恒达"),
                                      QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)}});
        const ReportDataset ds =
            ReportDataset::declared(QStringLiteral("统计条件"), record,
                                    {"QiRi=起日", "ZhiRi=止日", "WangLaiDanWeiMin=往来单位名称"});
        QCOMPARE(ds.displayNames(), (QStringList{"起日", "止日", "往来单位名称"}));
        QCOMPARE(ds.rowCount(), 1);
        QCOMPARE(ds.fieldIndex(name), index);

        Report r;
        Band title;
        title.type = BandType::ReportTitle;
        title.name = QStringLiteral("Title");
        ReportObject o;
        o.name = QStringLiteral("Memo1");
        o.width = 100;
        o.text = QStringLiteral("[统计条件.%1]").arg(name);
        title.objects.append(o);
        r.reportTemplate().bands.append(title);
        r.setDataset(ds);
        QVERIFY(r.prepare());
        const QString text = r.prepared().pages.value(0).items.value(0).text;
        if (printed == u"#")
            QCOMPARE(text, QString::fromUtf16(ErrorMarker));
        else
            QCOMPARE(text, printed);
    }
};

QTEST_MAIN(TestReportData)
#include "tst_report_data.moc"
