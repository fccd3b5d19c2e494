// Batch settlement: period presets (the leap-year "上月"), the dialog's checks, and the
// statements run on seeded notes of a real account set.

#include "client/documents/PiLiangJieZangLogic.h"
#include "tests/client/basedata/AccountSetFixture.h"
#include "tests/client/documents/DocumentSeed.h"

#include <QtTest>

// QTest carries a pljz::Request through addColumn and QFETCH inside a QVariant, which needs the
// type declared to the meta-type system. The macro has to stand at global scope, ahead of the
// first use.
Q_DECLARE_METATYPE(pljz::Request)

class TestPljzLogic final : public QObject
{
    Q_OBJECT

private slots:
    void periods_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // Sunday opens the week in these rows: for this Wednesday 本周 starts on 10 March, and 上周 is
        // the full span from Sunday the 3rd to Saturday the 9th.
        const QDate wed(2024, 3, 13); // a Wednesday
        QTest::newRow("last month, leap year")
            << QDate(2024, 3, 15) << "上月" << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("last month, common year")
            << QDate(2023, 3, 15) << "上月" << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("last month in January")
            << QDate(2025, 1, 31) << "上月" << QDate(2024, 12, 1) << QDate(2024, 12, 31);
        QTest::newRow("today") << wed << "今天" << wed << wed;
        QTest::newRow("yesterday")
            << QDate(2024, 3, 1) << "昨天" << QDate(2024, 2, 29) << QDate(2024, 2, 29);
        // Presets for a running period stop at today, so 本月 on 13 March ends on the 13th and not
        // the 31st. 本周 and 今年 do the same, while the 上 and 去 presets cover the whole period.
        QTest::newRow("this month") << wed << "本月" << QDate(2024, 3, 1) << wed;
        QTest::newRow("this week") << wed << "本周" << QDate(2024, 3, 10) << wed;
        QTest::newRow("this week on Sunday")
            << QDate(2024, 3, 10) << "本周" << QDate(2024, 3, 10) << QDate(2024, 3, 10);
        QTest::newRow("last week") << wed << "上周" << QDate(2024, 3, 3) << QDate(2024, 3, 9);
        QTest::newRow("this year") << wed << "今年" << QDate(2024, 1, 1) << wed;
        QTest::newRow("last year") << wed << "去年" << QDate(2023, 1, 1) << QDate(2023, 12, 31);
    }

    void periods()
    {
        QFETCH(QDate, today);
        QFETCH(QString, name);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QCOMPARE(pljz::periodRange(name, today), std::pair(from, to));
    }

    void checksInOrder_data()
    {
        QTest::addColumn<pljz::Request>("request");
        QTest::addColumn<QString>("message");
        pljz::Request r;
        // Settling by numbers needs neither customer nor dates: once numbers is filled, the check
        // passes with everything else left at its default.
        r.byNumbers = true;
        QTest::newRow("no numbers") << r << "单据编号不能为空！";
        r.numbers = "D01";
        QTest::newRow("numbers") << r << "";
        // A fresh Request already has the customer condition switched on, which is why setting
        // nothing but the dates leads to the customer message.
        r = {};
        r.from = r.to = QDate(2024, 1, 1);
        QTest::newRow("customer empty") << r << "选择了客户，则客户名称不能为空！";
        r.byCustomer = false;
        r.byHandler = true;
        // From is now 1 February and to is still 1 January, so handler and dates are both wrong;
        // the handler message has to come first.
        r.from = QDate(2024, 2, 1);
        QTest::newRow("handler before dates") << r << "选择了经手人，则经手人不能为空！";
        r.handler = "张三";
        QTest::newRow("dates reversed") << r << "止日应该大于等于起日！";
        r.to = r.from;
        QTest::newRow("one day") << r << "";
    }

    void checksInOrder()
    {
        QFETCH(pljz::Request, request);
        QFETCH(QString, message);
        QCOMPARE(pljz::check(request), message);
    }

    void settle_data()
    {
        QTest::addColumn<pljz::Request>("request");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("settled"); // notes whose yjje changed
        pljz::Request r;
        r.byNumbers = true;
        // The double space leaves an empty entry between D02 and D03, which shows up as '' in the
        // expected list, and the quote in x'y is doubled. D04 and D06 are named but must keep
        // their amounts.
        r.numbers = "D02  D03 D04 D06 x'y";
        QTest::newRow("numbers, two spaces, settled and void untouched")
            << r
            << "update shdzb set yjje = djje-yhje where djbh in('D02','','D03','D04','D06',"
               "'x''y') and yx = 1 and yjje < djje - yhje"
            << "N02 N03";
        r = {};
        r.customer = "客B";
        r.from = QDate(2024, 1, 1);
        r.to = QDate(2025, 3, 30);
        QTest::newRow("customer and period")
            << r
            << "update shdzb set yjje = djje - yhje where  wldw = '客B' and  ywrq >= '2024-1-1' "
               "and ywrq <= '2025-3-30' and yx = 1 and yjje < djje - yhje"
            << "N03";
        r.byCustomer = false;
        r.byHandler = true;
        r.handler = "张三";
        r.to = QDate(2025, 12, 31);
        // An empty sql column makes settle() skip the text comparison and judge the statement by
        // the notes it changes.
        QTest::newRow("handler and period") << r << ""
                                            << "N02 N05";
        // The handler's name stays in the request while its flag goes off. N03 now joins N02 and
        // N05, so the flag and not the text decides whether the condition applies.
        r.byHandler = false;
        QTest::newRow("period alone") << r << ""
                                      << "N02 N03 N05";
        r.from = r.to = QDate(2025, 12, 31);
        QTest::newRow("only a void note in the period") << r << ""
                                                        << "";
    }

    // Each row opens and seeds its own account set, so a note settled by one row is unsettled
    // again for the next. The yjje snapshots taken before and after the statement are compared
    // entry by entry.
    void settle()
    {
        QFETCH(pljz::Request, request);
        QFETCH(QString, sql);
        QFETCH(QString, settled);
        const QString statement = pljz::statement("shdzb", request);
        if (!sql.isEmpty())
            QCOMPARE(statement, sql);
        basedatatest::AccountSet set;
        QString error;
        QVERIFY2(set.open(&error), qPrintable(error));
        QVERIFY2(set.run(doctest::seedNotes(), &error), qPrintable(error));
        const QString before = amounts(set);
        QVERIFY2(set.run({statement}, &error), qPrintable(error));
        const QString after = amounts(set);
        QStringList changed;
        const QStringList b = before.split(u' '), a = after.split(u' ');
        // The statement only updates rows and both snapshots are ordered by lsh, so equal
        // positions mean the same note. An entry such as "N03=..." is cut to its three-character
        // serial.
        for (int i = 0; i < a.size(); ++i) {
            if (a.at(i) != b.at(i))
                changed << a.at(i).left(3);
        }
        QCOMPARE(changed.join(u' '), settled);
        // every settled note now shows as settled in the view
        for (const QString &lsh : changed) {
            const auto v =
                set.db().query("select yjq from shdzbst where lsh = '" + lsh + "'", {}, &error);
            QCOMPARE(v->value(0, 0).toInt64(), 1);
        }
    }

    void texts()
    {
        QCOMPARE(pljz::resultText(true, {}), QStringLiteral("批量结账成功！"));
        QCOMPARE(pljz::resultText(false, "x"), QStringLiteral("批量结账失败！错误：x"));
        // periods_data() covers eight different presets, the same number as the list holds. The
        // default is pinned by position, so reordering the names breaks the next check.
        QCOMPARE(pljz::periodNames().size(), 8);
        QCOMPARE(pljz::periodNames().at(3), pljz::kDefaultPeriod);
    }

private:
    // "N01=100 N02=0 ..." in serial order.
    static QString amounts(basedatatest::AccountSet &set)
    {
        QString error;
        const auto rows = set.db().query("select lsh, yjje from shdzb order by lsh", {}, &error);
        QStringList out;
        // When the query yields no result the loop is skipped and the text stays empty. Entries
        // are joined by a space, which settle() splits on again, so no value may contain one.
        for (int r = 0; rows && r < rows->rowCount(); ++r)
            out << rows->value(r, 0).toString() + u'=' + rows->value(r, 1).displayText();
        return out.join(u' ');
    }
};

QTEST_GUILESS_MAIN(TestPljzLogic)
#include "tst_pljz_logic.moc"
