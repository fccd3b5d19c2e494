// The record dialogs' decisions and SQL without widgets: the mode table, the texts of
// refused saves fed with the engine's own messages, and each entity's statements and
// read-backs executed on a copy of the account-set template.

#include "AccountSetFixture.h"
#include "client/basedata/SpzlSql.h"
#include "client/basedata/WldwSql.h"
#include "client/basedata/XinXiLogic.h"
#include "client/basedata/YgzlSql.h"
#include "client/shell/DefaultColInfos.h"
#include "shared/CommandNumbers.h"

#include <QtTest>

using platform::Currency;
using platform::db::DataPacket;

namespace {

// A text of `n` characters mixing Chinese, quotes and ASCII.
QString filled(int n)
{
    const QString unit = QStringLiteral("甲'乙\"O'N");
    QString s;
    while (s.size() < n)
        s += unit;
    return s.left(n);
}

// Key of the first-level class that init() inserts. Its child has the same key with an x added.
const QString kClass = QStringLiteral("20160101000000001");

} // namespace

// Two kinds of tests: decisions that need only values, such as modes() and checks(), and
// statements that are run and read back. Each run starts on a new account set, so fixed ids can be
// used again in different rows.
class TestXinXiSql final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void modes_data();
    void modes();
    void refusedSave_data();
    void refusedSave();
    void customerRoundTrip_data();
    void customerRoundTrip();
    void employeeRoundTrip();
    void productRoundTrip();
    void barcodesUniqueWhenPresent();
    void readBackNeverCarriesThePasswordDigest();
    void checks_data();
    void checks();

private:
    std::unique_ptr<basedatatest::AccountSet> m_set;
    // Runs a query that should work. On failure it prints the statement and the error and gives an
    // empty packet, so the test goes on to its own comparison.
    DataPacket one(const QString &sql)
    {
        QString error;
        auto p = m_set->db().query(sql, {}, &error);
        if (!p)
            qWarning() << sql << error;
        return p.value_or(DataPacket{});
    }
};

void TestXinXiSql::init()
{
    m_set = std::make_unique<basedatatest::AccountSet>();
    QString error;
    QVERIFY2(m_set->open(&error), qPrintable(error));
    // Two levels are set up, 华东 and below it 上海, so that class paths of different depth can be
    // checked. The parent is inserted before the child that names it.
    QVERIFY2(m_set->run({QStringLiteral("insert into wldwfl (lbbh, lbmc, flbh, cc) values "
                                        "('%1', '华东', null, 1)")
                             .arg(kClass),
                         QStringLiteral("insert into wldwfl (lbbh, lbmc, flbh, cc) values "
                                        "('%1x', '上海', '%1', 2)")
                             .arg(kClass)},
                        &error),
             qPrintable(error));
}

void TestXinXiSql::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("continues");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<bool>("inserts");
    QTest::addColumn<int>("command");
    // The value expected from savePermission(), which is handed both rights and picks one by mode.
    QTest::addColumn<int>("right"); // of add 27 / modify 28

    // Viewing saves nothing, but the command and the right still have a value: modes other than 4
    // give those of adding.
    QTest::newRow("view") << 1 << true << " @ 查看" << false << false << true << true << false
                          << cmd::RecordAdded << 27;
    QTest::newRow("add") << 2 << true << " @ 添加" << true << true << false << false << true
                         << cmd::RecordAdded << 27;
    // Copying is the one mode that both reads and inserts: it fills the dialog from an existing
    // record and saves it as a new one.
    QTest::newRow("copy") << 3 << true << " @ 添加" << true << true << false << true << true
                          << cmd::RecordAdded << 27;
    QTest::newRow("modify") << 4 << true << " @ 修改" << true << false << false << true << false
                            << cmd::RecordModified << 28;
    // 0 and 5 are the numbers next to the valid range 1 to 4. They give an empty caption suffix
    // and switch everything off.
    QTest::newRow("zero") << 0 << false << "" << false << false << false << false << false
                          << cmd::RecordAdded << 27;
    QTest::newRow("five") << 5 << false << "" << false << false << false << false << false
                          << cmd::RecordAdded << 27;
}

void TestXinXiSql::modes()
{
    QFETCH(int, mode);
    const jbxx::ModeLook look = jbxx::modeLook(mode);
    // QTEST compares the value with the named column of the current row, without a QFETCH for it.
    QTEST(look.valid, "valid");
    QTEST(look.captionSuffix, "suffix");
    QTEST(look.saveVisible, "save");
    QTEST(look.continueVisible, "continues");
    QTEST(look.readOnly, "readOnly");
    QTEST(look.readsRecord, "reads");
    QTEST(look.insertsRecord, "inserts");
    const TCommandInfo c = jbxx::saveCommand(mode, QStringLiteral("wldwzl"), 77);
    // The command tells which table changed in Par1 and which window sent it in CtrlFormHandle;
    // the mode decides only whether it is an add or a modify.
    QTEST(c.MessageID, "command");
    QCOMPARE(c.Par1.toString(), QStringLiteral("wldwzl"));
    QCOMPARE(c.CtrlFormHandle, 77u);
    QTEST(int(jbxx::savePermission(mode, 27, 28)), "right");
}

void TestXinXiSql::refusedSave_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("refused"); // "" = the message itself is the row's "literal"
    QTest::addColumn<QString>("literal");
    QTest::addColumn<QString>("text"); // a trailing "*" compares the start only

    WldwRecord a;
    a.id = QStringLiteral("1");
    a.dwmc = QStringLiteral("甲公司");
    // Same name, other id: only the name can clash. The next row saves the same record twice, so
    // that the id clashes as well.
    WldwRecord b = a;
    b.id = QStringLiteral("2");
    const QString dup = QStringLiteral("数据库中已存在相同记录！");
    QTest::newRow("same customer name")
        << QStringList{wldw::saveSql(a, jbxx::Add)} << wldw::saveSql(b, jbxx::Add) << "" << dup;
    QTest::newRow("same customer id")
        << QStringList{wldw::saveSql(a, jbxx::Add)} << wldw::saveSql(a, jbxx::Add) << "" << dup;
    WldwRecord orphan = a;
    // No class has this key, as when somebody deletes the class while the dialog is open. The
    // engine refuses the reference, and the user gets a text about the class.
    orphan.lbbh = QStringLiteral("gone");
    QTest::newRow("class deleted meanwhile")
        << QStringList{} << wldw::saveSql(orphan, jbxx::Add) << ""
        << "所属分类不存在！";
    YgzlRecord e;
    e.id = QStringLiteral("e1");
    e.ygxm = QStringLiteral("张三");
    YgzlRecord e2 = e;
    e2.id = QStringLiteral("e2");
    QTest::newRow("same employee name")
        << QStringList{ygzl::saveSql(e, jbxx::Add)} << ygzl::saveSql(e2, jbxx::Add) << "" << dup;
    WldwRecord longName = a;
    // One character more than the name column holds. This failure has no text of its own and falls
    // through to the general one.
    longName.dwmc = filled(101);
    QTest::newRow("other failure lower-cased after the prefix")
        << QStringList{} << wldw::saveSql(longName, jbxx::Add) << ""
        << "保存到数据库失败！a*";
    // Given as a message instead of a statement, to show that the words are recognised whatever
    // their case.
    QTest::newRow("upper-case words") << QStringList{} << ""
                                      << "VIOLATION OF PRIMARY OR UNIQUE KEY CONSTRAINT" << dup;
}

void TestXinXiSql::refusedSave()
{
    QFETCH(QStringList, before);
    QFETCH(QString, refused);
    QFETCH(QString, literal);
    QFETCH(QString, text);
    QString error;
    // The statements that prepare the clash must succeed; otherwise the refusal below could have
    // another cause.
    QVERIFY2(m_set->run(before, &error), qPrintable(error));
    const QString message = refused.isEmpty() ? literal : m_set->refusal(refused);
    // An empty message means that the engine accepted the statement. Without this check the test
    // would go on with a text for a failure that never happened.
    QVERIFY2(!message.isEmpty(), "the engine took a statement it should refuse");
    const QString shown = jbxx::saveFailureText(message);
    if (text.endsWith(u'*')) {
        QVERIFY2(shown.startsWith(text.chopped(1)), qPrintable(shown));
        // The a before the star belongs to the fixed part. For the 11 characters of the expected
        // text the cut is at 10, and what follows must be the whole message in lower case.
        QCOMPARE(shown.mid(text.size() - 1), message.toLower());
    } else {
        QCOMPARE(shown, text);
    }
}

void TestXinXiSql::customerRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("lbbh");
    // The path starts with (所有), names each class from the top down and ends with a backslash,
    // also when the record has no class.
    QTest::addColumn<QString>("path");

    QTest::newRow("quote, no class") << "O'Neil"
                                     << ""
                                     << "(所有)\\";
    QTest::newRow("chinese, second level")
        << "上海甲乙贸易有限公司" << kClass + u'x' << "(所有)\\华东\\上海\\";
    // The longest name the column takes, quotes included, must come back unchanged: doubling the
    // quotes lengthens the statement but not the stored value.
    QTest::newRow("column width") << filled(100) << kClass << "(所有)\\华东\\";
}

void TestXinXiSql::customerRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(QString, lbbh);
    QFETCH(QString, path);
    WldwRecord r;
    r.id = QStringLiteral("20160105093000123");
    r.dwmc = name;
    r.jm = QStringLiteral("jm'1");
    r.lbbh = lbbh;
    r.lxr = QStringLiteral("李四");
    r.lxdz = filled(200);
    r.bz = QStringLiteral("备注\t第二列");
    QString error;
    QVERIFY2(m_set->run({wldw::saveSql(r, jbxx::Add)}, &error), qPrintable(error));
    // Compares what the engine stored, not what was sent: the record is read with the entity's own
    // statement and turned back into a struct.
    WldwRecord back = wldw::fromPacket(one(wldw::readSql(r.id)));
    QCOMPARE(back.dwmc, name);
    QCOMPARE(back.jm, r.jm);
    QCOMPARE(back.lxdz, r.lxdz);
    QCOMPARE(back.bz, r.bz);
    QCOMPARE(back.lbbh, lbbh);
    QCOMPARE(back.lbpath, path);
    // An empty class must be stored as null and not as an empty text, which would refer to a class
    // that does not exist.
    QCOMPARE(one(QStringLiteral("select count(*) from wldwzl where lbbh is null"))
                 .value(0, 0)
                 .toString(),
             lbbh.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));

    // The id decides which row Modify changes, so it is set explicitly before saving.
    back.id = r.id;
    back.dwmc = name + QStringLiteral("改");
    // A 100-character name with 改 added has 101. Keeping the right-hand 100 makes it fit and keeps
    // the 改, so the name still differs from the stored one.
    back.dwmc = back.dwmc.right(100);
    back.lbbh.clear();
    QVERIFY2(m_set->run({wldw::saveSql(back, jbxx::Modify)}, &error), qPrintable(error));
    const WldwRecord again = wldw::fromPacket(one(wldw::readSql(r.id)));
    QCOMPARE(again.dwmc, back.dwmc);
    QCOMPARE(again.lbbh, QString());
    // Still one row, so Modify changed the record and did not add a second one.
    QCOMPARE(one(QStringLiteral("select count(*) from wldwzl")).value(0, 0).toString(),
             QStringLiteral("1"));
}

void TestXinXiSql::employeeRoundTrip()
{
    YgzlRecord r;
    r.id = QStringLiteral("20160105093000124");
    r.ygxm = QStringLiteral("王'五");
    r.xb = QStringLiteral("女");
    r.csrq = QDate(2016, 1, 5);
    r.rqrq = QDate(2020, 12, 31);
    r.sfzh = QStringLiteral("110101201601050011");
    // Dates are written without leading zeros, 2016-1-5. The comparison of csrq below shows that
    // the engine reads this form as the right day.
    QVERIFY(ygzl::saveSql(r, jbxx::Add).contains(QStringLiteral("'2016-1-5'")));
    QString error;
    QVERIFY2(m_set->run({ygzl::saveSql(r, jbxx::Add)}, &error), qPrintable(error));
    const YgzlRecord back = ygzl::fromPacket(one(ygzl::readSql(r.id)));
    QCOMPARE(back.ygxm, r.ygxm);
    QCOMPARE(back.xb, r.xb);
    QCOMPARE(back.csrq, r.csrq);
    QCOMPARE(back.rqrq, r.rqrq);
    QCOMPARE(back.sfzh, r.sfzh);
    // A new employee gets the table's defaults: no operator.
    QCOMPARE(one(QStringLiteral("select kdl from ygzl where id = '%1'").arg(r.id))
                 .value(0, 0)
                 .toString(),
             QStringLiteral("0"));

    YgzlRecord changed = back;
    changed.id = r.id;
    // Month and day differ and one has two digits, so a swap of the two would show in the
    // read-back.
    changed.csrq = QDate(1990, 10, 9);
    QVERIFY2(m_set->run({ygzl::saveSql(changed, jbxx::Modify)}, &error), qPrintable(error));
    QCOMPARE(ygzl::fromPacket(one(ygzl::readSql(r.id))).csrq, QDate(1990, 10, 9));
}

void TestXinXiSql::productRoundTrip()
{
    SpzlRecord r;
    r.id = QStringLiteral("20160105093000125");
    r.spmc = QStringLiteral("螺丝'M6");
    r.xhgg = QStringLiteral("6x20");
    r.dw = QStringLiteral("个");
    r.dj = spzl::priceFromText(QStringLiteral("12.5"));
    // The text is padded to the number of decimals asked for, here 2.
    QCOMPARE(spzl::priceText(r.dj, 2), QStringLiteral("12.50"));
    // Text that is not a number counts as a price of 0 and not as an error.
    QCOMPARE(spzl::priceText(spzl::priceFromText(QStringLiteral("abc")), 2),
             QStringLiteral("0.00"));
    const QString sql = spzl::saveSql(r, jbxx::Add, 2);
    // The price stands between commas without quotes, as a number with the decimals given to
    // saveSql().
    QVERIFY2(sql.contains(QStringLiteral(",12.50,")), qPrintable(sql));
    QString error;
    QVERIFY2(m_set->run({sql}, &error), qPrintable(error));
    SpzlRecord back = spzl::fromPacket(one(spzl::readSql(r.id)));
    QCOMPARE(back.spmc, r.spmc);
    QCOMPARE(back.dj, r.dj);
    QCOMPARE(back.txm, QString());

    back.id = r.id;
    // Saved with three decimals, 3.14159 becomes 3.142: the value is rounded, since cutting it off
    // would give 3.141.
    back.dj = spzl::priceFromText(QStringLiteral("3.14159"));
    QVERIFY2(m_set->run({spzl::saveSql(back, jbxx::Modify, 3)}, &error), qPrintable(error));
    QCOMPARE(spzl::fromPacket(one(spzl::readSql(r.id))).dj,
             spzl::priceFromText(QStringLiteral("3.142")));
}

void TestXinXiSql::barcodesUniqueWhenPresent()
{
    // Builds the insert for a product whose name contains its id. The names therefore differ, and
    // only the barcode can clash.
    auto product = [](const char *id, const QString &txm) {
        SpzlRecord r;
        r.id = QString::fromLatin1(id);
        r.spmc = QStringLiteral("商品") + r.id;
        r.txm = txm;
        return spzl::saveSql(r, jbxx::Add, 2);
    };
    QString error;
    // Products 1 and 2 both have no barcode and must both be accepted. Empty barcodes do not count
    // as equal.
    QVERIFY2(m_set->run({product("1", {}), product("2", {}), product("3", "6901234")}, &error),
             qPrintable(error));
    QCOMPARE(jbxx::saveFailureText(m_set->refusal(product("4", "6901234"))),
             QStringLiteral("数据库中已存在相同记录！"));
}

void TestXinXiSql::readBackNeverCarriesThePasswordDigest()
{
    QString error;
    // The employee needs a filled mm, or an empty read-back would prove nothing.
    QVERIFY2(m_set->run({QStringLiteral("insert into ygzl (id, ygxm, kdl, mm, qx) values "
                                        "('op', '操作员', 1, 'd41d8cd98f00b204e9800998ecf8427e', "
                                        "'111')")},
                        &error),
             qPrintable(error));
    TCols_vm cols;
    YgzlLbzdSetPro(cols);
    // The column set must contain mm. If it did not, the value would be missing for another reason
    // and the test would say nothing about blanking.
    QVERIFY(cols.IndexOfDbZdm(QStringLiteral("mm")) >= 0);
    const DataPacket p = one(jbxx::readBackSql(cols, QStringLiteral("ygzl"), QStringLiteral("op")));
    QCOMPARE(p.rowCount(), 1);
    QCOMPARE(jbxx::packetText(p, 0, "ygxm"), QStringLiteral("操作员"));
    // The field is still in the packet and only its value is empty, so code that looks it up by
    // name keeps working.
    QVERIFY(p.fieldIndex(u"mm") >= 0);
    QCOMPARE(jbxx::packetText(p, 0, "mm"), QString());
    // Other tables keep their columns as the list has them.
    TCols_vm customers;
    WldwLbzdSetPro(customers);
    QVERIFY2(
        m_set->run({QStringLiteral("insert into wldwzl (id, dwmc) values ('c', 'mm')")}, &error),
        qPrintable(error));
    QCOMPARE(jbxx::packetText(
                 one(jbxx::readBackSql(customers, QStringLiteral("wldwzl"), QStringLiteral("c"))),
                 0, "dwmc"),
             QStringLiteral("mm"));
}

void TestXinXiSql::checks_data()
{
    QTest::addColumn<QString>("entity");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("other"); // the remark
    QTest::addColumn<QString>("problem");

    QTest::newRow("customer without name") << "wldw"
                                           << ""
                                           << ""
                                           << "单位名称不能为空！";
    // Exactly 100 and 200 characters are still allowed; the rows below are one character over.
    QTest::newRow("customer name at width") << "wldw" << filled(100) << filled(200) << "";
    QTest::newRow("customer name over width") << "wldw" << filled(101) << ""
                                              << "“客户名称”不能超过100个字符！";
    QTest::newRow("customer remark over width")
        << "wldw"
        << "甲" << filled(201) << "“备注”不能超过200个字符！";
    QTest::newRow("employee without name") << "ygzl"
                                           << ""
                                           << ""
                                           << "员工姓名不能为空！";
    QTest::newRow("employee name over width") << "ygzl" << filled(51) << ""
                                              << "“员工姓名”不能超过50个字符！";
    QTest::newRow("product without name") << "spzl"
                                          << ""
                                          << ""
                                          << "商品名称不能为空！";
    // The limits differ by entity: a remark has 50 characters for a product but 200 for a
    // customer.
    QTest::newRow("product remark over width") << "spzl"
                                               << "甲" << filled(51) << "“备注”不能超过50个字符！";
    QTest::newRow("product fits") << "spzl" << filled(100) << filled(50) << "";
}

void TestXinXiSql::checks()
{
    QFETCH(QString, entity);
    QFETCH(QString, name);
    QFETCH(QString, other);
    QFETCH(QString, problem);
    // The checks need no database. Each branch fills only the name and the remark of its record;
    // an entity other than wldw and ygzl is taken as a product.
    QString found;
    if (entity == u"wldw") {
        WldwRecord r;
        r.dwmc = name;
        r.bz = other;
        found = wldw::check(r);
    } else if (entity == u"ygzl") {
        YgzlRecord r;
        r.ygxm = name;
        r.bz = other;
        found = ygzl::check(r);
    } else {
        SpzlRecord r;
        r.spmc = name;
        r.bz = other;
        found = spzl::check(r);
    }
    // An empty text means that the record may be saved; otherwise it is the message for the user.
    QCOMPARE(found, problem);
}

// Starts the tests with a QCoreApplication, so they run without a display.
QTEST_GUILESS_MAIN(TestXinXiSql)
#include "tst_xinxisql.moc"
