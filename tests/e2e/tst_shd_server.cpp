// The delivery-note statements, registrations and price queries against a real server on
// loopback: what is saved reads back through shdzbst and shdmxst.

#include "client/documents/CanKaoDanJiaLogic.h"
#include "client/documents/DanJuXinXiLogic.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "shared/ClockKeys.h"
#include "shared/MD5.h"
#include "shared/SqlText.h"
#include "tests/client/shell/ClientFixture.h"
#include "tests/support/TestServer.h"

#include <QtTest>

using platform::db::DataPacket;
using namespace clienttest;

namespace {

const QString kZt = QStringLiteral("zt001");
const QString kAdmin = QStringLiteral("默认员工");

// The order must match the cells of each line handed to saveSql: name, model, unit, price,
// quantity, amount, remark. The flag is true for the text columns and false for the three numeric
// ones.
const QList<shd::SaveColumn> kColumns{{"SPMC", true, 4}, {"XHGG", true, 4}, {"DW", true, 4},
                                      {"DJ", false, 4},  {"SL", false, 4},  {"JE", false, 4},
                                      {"BZ", true, 4}};

// One target serves both the add and the modify tests, so both go through the same table, view and
// rights.
danju::Target target()
{
    danju::Target t;
    t.zTbName = QStringLiteral("Shdzb");
    t.zStName = QStringLiteral("Shdzbst");
    t.tjQx = 8;
    t.xgQx = 9;
    t.shQx = 11;
    return t;
}

// Holds a logged-in client without any window, and the tests call the document logic directly.
// Each test seeds its own rows after open through the server object, past the client. The client
// module is declared last so that it is destroyed before the state and the server.
struct Fixture
{
    testsupport::TestServer server;
    ProgramState state;
    std::unique_ptr<TDm1> dm;

    // Every failing step writes its reason to *error, so the pointer must not be null. Callers
    // show the text through QVERIFY2, which tells a server that did not start from a refused
    // connection or login.
    bool open(QString *error)
    {
        if (!server.isValid()) {
            *error = server.error();
            return false;
        }
        state.setConnectionPassword(server.password());
        dm = std::make_unique<TDm1>();
        if (!state.connectOnLoopback(*dm, server.port())) {
            *error = QStringLiteral("no connection");
            return false;
        }
        QString text;
        // The login takes the MD5 of the password, here that of an empty one. On refusal the
        // reason comes back in text.
        if (!dm->dmDenLuYanZen(kAdmin, MD5StringHex(QString()), text)) {
            *error = text;
            return false;
        }
        dm->StopCmdHread();
        // From here on the message list holds only what the test itself causes.
        state.prompts().shown.clear();
        return true;
    }
    QString one(const QString &sql, const char *fieldName, int *rows = nullptr)
    {
        const auto p = danju::query(*dm, {sql});
        if (!p)
            return QStringLiteral("<failed>");
        if (rows)
            *rows = p->first().rowCount();
        if (p->first().rowCount() == 0)
            return QStringLiteral("<none>");
        // A field that the result does not have reads as an empty string, the same as an empty
        // value, so a misspelt name can hide behind a check for empty.
        const int field = p->first().fieldIndex(QString::fromLatin1(fieldName));
        return field < 0 ? QString() : p->first().value(0, field).displayText();
    }
    // The field name "x" is a dummy, since only the row count is used. A failed query leaves the
    // -1 in place, which matches no expected count.
    int count(const QString &sql)
    {
        int rows = -1;
        one(sql, "x", &rows);
        return rows;
    }
};

} // namespace

class TestShdServer final : public QObject
{
    Q_OBJECT

private slots:
    // The rows combine names holding single, double and doubled quotes with 0, 2 and 4 decimals,
    // and a note with and without a carrier.
    void saveAndReadBack_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("carrier");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("qty");
        QTest::newRow("quotes, 2 decimals, carrier") << "O'Neil \"甲\"公司" << 2 << true << "1.005"
                                                     << "3";
        QTest::newRow("0 decimals, no carrier") << "乙公司" << 0 << false << "2.5"
                                                << "3";
        QTest::newRow("4 decimals") << "丙'' 公司" << 4 << true << "0.3333"
                                    << "3";
    }
    // Follows a new note all the way: calcLine and calcTotals work out the amounts, saveSql turns
    // header and line into statements, SaveToDb runs them and returns the new id, and the views
    // are then read by that id. Nothing is taken from the objects that were saved except as the
    // expected value.
    void saveAndReadBack()
    {
        QFETCH(QString, customer);
        QFETCH(int, decimals);
        QFETCH(bool, carrier);
        QFETCH(QString, price);
        QFETCH(QString, qty);
        Fixture f;
        QString error;
        QVERIFY2(f.open(&error), qPrintable(error));
        QVERIFY2(
            f.server.runSql(kZt,
                            {QStringLiteral("insert into wldwzl(id, dwmc) values ('1', %1)")
                                 .arg(SqlQuoted(customer)),
                             QStringLiteral("insert into wldwzl(id, dwmc) values ('2', '快运')")},
                            &error),
            qPrintable(error));
        // The same number of decimals is used for price, quantity and amount.
        const shd::Decimals d{decimals, decimals, decimals};
        const shd::LineAmounts a = shd::calcLine(QStringLiteral("螺丝'A"), price, qty, d);
        shd::Header h;
        h.jsr = kAdmin;
        h.wldw = customer;
        h.dfdz = QStringLiteral("路'1号");
        h.wlxx = carrier;
        // The carrier is one of the two seeded partners. Without one the field stays empty and
        // must also read back empty.
        h.cydw = carrier ? QStringLiteral("快运") : QString();
        // Has more places than two of the three rows keep, so the stored freight shows whether it
        // was rounded: with 0 decimals it becomes 12, with 4 it stays 12.345.
        h.yf = QStringLiteral("12.345");
        h.djje = shd::calcTotals({a.je}, QStringLiteral("0"), decimals).djje;
        h.yhje = QStringLiteral("0");
        h.yjje = QStringLiteral("abc"); // counts 0
        // Quotes, a semicolon and a comment mark together: the remark must reach the table as
        // plain text and come back unchanged.
        h.bz = QStringLiteral("备注'';--");
        h.ywrq = QDate(2016, 3, 5);
        QString sqlError;
        // The id argument is empty because a new note has none until it is stored. The line cells
        // follow the order of kColumns.
        const QStringList exe = shd::saveSql(shd::Add, h, kAdmin, {}, kColumns,
                                             {{QStringLiteral("螺丝'A"), QStringLiteral("M6"),
                                               QStringLiteral("个"), a.dj, a.sl, a.je, QString()}},
                                             decimals, &sqlError);
        // An empty list is how saveSql reports that it built nothing; the reason is then in
        // sqlError.
        QVERIFY2(!exe.isEmpty(), qPrintable(sqlError));
        QString lsh;
        // Goes in with an empty lsh and gets the id of the stored note back, by way of the select
        // passed as the third argument. All the reads below depend on that id.
        QVERIFY(danju::SaveToDb(*f.dm, shd::Add, exe,
                                {shd::cmdSql(QStringLiteral("select lsh, djbh"), shd::Add, {})},
                                target(), lsh));
        QCOMPARE(f.state.prompts().messages(), QStringList{infoText(QStringLiteral("保存成功！"))});
        QVERIFY(!lsh.isEmpty());
        const QString where = QStringLiteral(" where lsh = ") + SqlQuoted(lsh);
        QCOMPARE(f.one("select wldw from shdzbst" + where, "wldw"), customer);
        QCOMPARE(f.one("select dfdz from shdzbst" + where, "dfdz"), QStringLiteral("路'1号"));
        QCOMPARE(f.one("select bz from shdzbst" + where, "bz"), QStringLiteral("备注'';--"));
        QCOMPARE(f.one("select cydw from shdzbst" + where, "cydw"),
                 carrier ? QStringLiteral("快运") : QString());
        // Only the date part is compared, so a time shown after it does not matter.
        QCOMPARE(f.one("select ywrq from shdzbst" + where, "ywrq").left(10),
                 QStringLiteral("2016-03-05"));
        // The header carries no number of its own, so the placeholder must have been replaced by a
        // real one during the save.
        QVERIFY(f.one("select djbh from shdzbst" + where, "djbh") != shd::NumberPlaceholder);
        // Money is compared as Currency and not as text, so trailing zeros in the display make no
        // difference.
        const platform::Currency yf =
            platform::Currency::parse(f.one("select yf from shdzbst" + where, "yf")).value();
        QCOMPARE(yf, platform::Currency::parse(QStringLiteral("12.345")).value().rounded(decimals));
        const QString je = f.one("select je from shdmxst" + where, "je");
        QCOMPARE(platform::Currency::parse(je).value(), platform::Currency::parse(a.je).value());
        QCOMPARE(f.one("select spmc from shdmxst" + where, "spmc"), QStringLiteral("螺丝'A"));
        QCOMPARE(f.one("select bdys from shdzbst" + where, "bdys").isEmpty(), false);
    }

    // Two ways in which the database refuses a modify, each of which must reach the user as a
    // readable message while SaveToDb returns false.
    void duplicateNumberOnModify()
    {
        Fixture f;
        QString error;
        QVERIFY2(f.open(&error), qPrintable(error));
        QVERIFY(
            f.server.runSql(kZt,
                            {QStringLiteral("insert into wldwzl(id, dwmc) values ('1', '甲')"),
                             QStringLiteral("insert into shdzb(lsh, djbh, wldw, jsr, yx) values "
                                            "('L1', 'S1', '甲', '默认员工', 1)"),
                             QStringLiteral("insert into shdzb(lsh, djbh, wldw, jsr, yx) values "
                                            "('L2', 'S2', '甲', '默认员工', 1)")},
                            &error));
        shd::Header h;
        // L2 is given the number S1, which L1 already holds. Customer and employee are valid, so
        // the number is the only thing that can be refused.
        h.djbh = QStringLiteral("S1");
        h.jsr = kAdmin;
        h.wldw = QStringLiteral("甲");
        h.ywrq = QDate(2016, 1, 1);
        QString sqlError;
        const QStringList exe = shd::saveSql(shd::Modify, h, kAdmin, QStringLiteral("L2"), kColumns,
                                             {{"甲", "", "", "1", "1", "1", ""}}, 2, &sqlError);
        // For a modify the id is known beforehand and goes in through the same argument that
        // returns it for an add.
        QString lsh = QStringLiteral("L2");
        QVERIFY(!danju::SaveToDb(*f.dm, shd::Modify, exe,
                                 {shd::cmdSql("select lsh", shd::Modify, lsh)}, target(), lsh));
        QCOMPARE(f.state.prompts().messages(),
                 QStringList{infoText(QStringLiteral("单据编号重复！"))});
        // an unknown customer maps to the partner message
        f.state.prompts().shown.clear();
        // S3 is free, so this time only the customer can be the cause.
        h.djbh = QStringLiteral("S3");
        h.wldw = QStringLiteral("无此单位");
        const QStringList exe2 =
            shd::saveSql(shd::Modify, h, kAdmin, lsh, kColumns, {}, 2, &sqlError);
        QVERIFY(!danju::SaveToDb(*f.dm, shd::Modify, exe2, {}, target(), lsh));
        // Only part of the text is compared, as the message may say more than this phrase.
        QVERIFY(f.state.prompts().messages().first().contains(QStringLiteral("往来单位不存在！")));
    }

    // Missing, present once, present twice: twice counts as missing.
    void registration_data()
    {
        // "after" is the expected number of product rows: 0 becomes 1, 1 stays 1, and 2 becomes 3
        // because a double entry is treated as missing and one more is added. Partners and
        // employees end at 1 in every case.
        QTest::addColumn<int>("present");
        QTest::addColumn<int>("after");
        QTest::newRow("missing") << 0 << 1;
        QTest::newRow("present once") << 1 << 1;
        QTest::newRow("present twice") << 2 << 3;
    }
    // Runs the three registrations with names that contain quotes, so both the lookup and the
    // insert have to quote them properly.
    void registration()
    {
        QFETCH(int, present);
        QFETCH(int, after);
        Fixture f;
        QString error;
        QVERIFY2(f.open(&error), qPrintable(error));
        QStringList seed;
        // Names of partners and employees are unique in the account set; products are not.
        if (present > 0)
            seed << QStringLiteral("insert into wldwzl(id, dwmc) values ('w0', 'O''Neil')")
                 << QStringLiteral("insert into ygzl(id, ygxm) values ('y0', '李''四')");
        for (int i = 0; i < present; ++i)
            seed << QStringLiteral("insert into spzl(id, spmc, xhgg) values ('s%1', '钉', 'M6')")
                        .arg(i);
        // With nothing to seed the server is not called at all.
        QVERIFY2(seed.isEmpty() || f.server.runSql(kZt, seed, &error), qPrintable(error));
        // A local settings object is handed to Registration, so the test does not depend on the
        // global XtszInfo or alter it.
        TXtszInfo settings;
        settings.ZiDonJiXinDanWei = settings.ZiDonJiXinYuanGon = settings.ZiDonJiXinSangPin = true;
        ClockKeys keys;
        danju::Registration reg(*f.dm, settings, keys, AppInfo.LogFile);
        QString id;
        QVERIFY(reg.JianCaJinSouRen(QStringLiteral("李'四"), &id));
        // The length tells where the id came from: the seeded 'y0' has 2 characters, a newly made
        // key has 15.
        QCOMPARE(id.size(), present > 0 ? 2 : 15);
        // A named variable and not a temporary, because the call writes the id found or created
        // into w.id.
        TWldwInfo w{QStringLiteral("O'Neil"), {}, QStringLiteral("地址"), {}, {}};
        QVERIFY(reg.JianCaWangLaiDanWei(w, QStringLiteral("客户资料")));
        QCOMPARE(w.id.size(), present > 0 ? 2 : 15);
        QVERIFY(reg.JianCaSangPin({{QStringLiteral("钉"), QStringLiteral("M6"), "个", "1", 1}}));
        QCOMPARE(f.count("select id from ygzl where ygxm = '李''四'"), 1);
        QCOMPARE(f.count("select id from wldwzl where dwmc = 'O''Neil'"), 1);
        QCOMPARE(f.count("select id from spzl where spmc = '钉' and xhgg = 'M6'"), after);
        // Registration works in the background of a save and must not show anything when it
        // succeeds.
        QVERIFY(f.state.prompts().messages().isEmpty());
    }

    // Lines of one call are not matched against each other, so the same new product on two lines
    // is inserted twice, and each insert needs its own id. The second call checks that keys also
    // stay distinct between calls, which both draw on ClockKeys::process().
    void twoLinesOfOneNewProductGiveTwoIds()
    {
        Fixture f;
        QString error;
        QVERIFY2(f.open(&error), qPrintable(error));
        TXtszInfo settings;
        settings.ZiDonJiXinSangPin = true;
        danju::Registration reg(*f.dm, settings, ClockKeys::process(), AppInfo.LogFile);
        QVERIFY(reg.JianCaSangPin({{"新品", "A", "个", "1", 1}, {"新品", "A", "个", "2", 2}}));
        QVERIFY(reg.JianCaSangPin({{"另品", "A", "个", "1", 1}})); // same second: no collision
        QCOMPARE(f.count("select id from spzl where spmc = '新品'"), 2);
        QCOMPARE(f.count("select id from spzl where spmc = '另品'"), 1);
    }

    // A refused product registration must not stop the note: the call still returns true, nothing
    // is inserted, and the reason goes to the log alone.
    void refusedProductRegistrationIsLogged()
    {
        Fixture f;
        QString error;
        QVERIFY2(f.open(&error), qPrintable(error));
        // This operator's rights do not allow registering products, which is what makes the server
        // refuse. The fixture's own login keeps its rights and is used for the count at the end.
        QVERIFY(f.server.addOperator(kZt, QStringLiteral("30"), QStringLiteral("王五"), QString(),
                                     testsupport::TestServer::allRights({21}), &error));
        QString text;
        auto dm = std::make_unique<TDm1>();
        QVERIFY(f.state.connectOnLoopback(*dm, f.server.port()));
        QVERIFY2(dm->dmDenLuYanZen(QStringLiteral("王五"), MD5StringHex(QString()), text),
                 qPrintable(text));
        dm->StopCmdHread();
        // Cleared after the login, so that the log compared below holds only the entry made by the
        // registration.
        f.state.clearLog();
        TXtszInfo settings;
        settings.ZiDonJiXinSangPin = true;
        danju::Registration reg(*dm, settings, ClockKeys::process(), AppInfo.LogFile);
        QVERIFY(reg.JianCaSangPin({{"新品", "A", "个", "1", 1}}));
        QCOMPARE(f.state.logNumbers(),
                 QStringList{QString::number(danju::Registration::ProductRegistrationErr)});
        QVERIFY(f.state.logText().contains(QStringLiteral("自动登记商品资料失败：")));
        QVERIFY(f.state.logText().size() > 60); // carries the server's reason
        // Counted through the fixture's connection, so the second operator's rights have no
        // bearing on the answer.
        QCOMPARE(f.count("select id from spzl where spmc = '新品'"), 0);
        dm->CloseDm();
    }

    // Seeded sales: two customers, two dates, a same-named product with another model.
    void priceModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("want");
        // 3 is the sale of 2016-1-3. The one of 2016-1-9 at 9 is later but has the model M8, so it
        // must not count for M6.
        QTest::newRow("last sale") << "最后销售价"
                                   << ""
                                   << "3";
        // This customer bought at 1 and a day later at 2; the newer sale counts, and the still
        // later sale to another customer does not.
        QTest::newRow("last to customer") << "当前单位最后销售价"
                                          << "甲"
                                          << "2";
        QTest::newRow("other customer only") << "当前单位最后销售价"
                                             << "丙"
                                             << "<none>";
        // Without a customer there is nobody to look up, so no query is built; falling back to the
        // last sale to anyone would give a misleading price.
        QTest::newRow("customer mode without customer") << "当前单位最后销售价"
                                                        << ""
                                                        << "";
        QTest::newRow("preset needs no query") << "预设单价"
                                               << "甲"
                                               << "";
    }
    void priceModes()
    {
        QFETCH(QString, mode);
        QFETCH(QString, customer);
        QFETCH(QString, want);
        Fixture f;
        QString error;
        QVERIFY2(f.open(&error), qPrintable(error));
        QVERIFY2(
            f.server.runSql(
                kZt,
                {"insert into wldwzl(id, dwmc) values ('1', '甲')",
                 "insert into wldwzl(id, dwmc) values ('2', '乙')",
                 "insert into wldwzl(id, dwmc) values ('3', '丙')",
                 "insert into shdzb(lsh, djbh, wldw, ywrq, yx) values ('A1','1','甲','2016-1-1',1)",
                 "insert into shdzb(lsh, djbh, wldw, ywrq, yx) values ('A2','2','甲','2016-1-2',1)",
                 "insert into shdzb(lsh, djbh, wldw, ywrq, yx) values ('B1','3','乙','2016-1-3',1)",
                 "insert into shdzb(lsh, djbh, wldw, ywrq, yx) values ('B2','4','乙','2016-1-9',1)",
                 "insert into shdcb(lsh, xh, spmc, xhgg, dj, sl) values ('A1',1,'钉','M6',1,1)",
                 "insert into shdcb(lsh, xh, spmc, xhgg, dj, sl) values ('A2',1,'钉','M6',2,1)",
                 "insert into shdcb(lsh, xh, spmc, xhgg, dj, sl) values ('B1',1,'钉','M6',3,1)",
                 "insert into shdcb(lsh, xh, spmc, xhgg, dj, sl) values ('B2',1,'钉','M8',9,1)"},
                &error),
            qPrintable(error));
        // The empty statement is tested first, because running it would give a failure marker
        // instead of the empty text that the rows expect.
        const QString sql = shd::priceQuery(shd::priceModeFromText(mode), QStringLiteral("钉"),
                                            QStringLiteral("M6"), customer);
        QCOMPARE(sql.isEmpty() ? QString() : f.one(sql, "dj"), want);
    }

    void referencePrices_data()
    {
        QTest::addColumn<QString>("spmc");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("yuShe");
        QTest::addColumn<QString>("moCi");
        QTest::addColumn<QString>("dangQian");
        QTest::newRow("all three") << "钉"
                                   << "甲"
                                   << "0.50"
                                   << "3.00"
                                   << "2.00";
        QTest::newRow("no customer") << "钉"
                                     << ""
                                     << "0.50"
                                     << "3.00"
                                     << "无";
        QTest::newRow("customer never bought") << "钉"
                                               << "丙"
                                               << "0.50"
                                               << "3.00"
                                               << "无";
        // The oldest sale of all, 2016-1-1 at 7, is still this customer's latest. Newer sales to
        // others change only the general last price of 3.00.
        QTest::newRow("customer's older sale") << "钉"
                                               << "散客"
                                               << "0.50"
                                               << "3.00"
                                               << "7.00";
        // The two texts differ on purpose in the expected values: "(无)" stands for a missing
        // preset price and "无" for a missing sale, and accepted treats them differently.
        QTest::newRow("not a product") << "螺母"
                                       << "甲"
                                       << "(无)"
                                       << "无"
                                       << "无";
    }
    // Uses the logic behind the dialog without the dialog: two groups of queries are sent, and
    // fromResults turns both results into the three texts shown.
    void referencePrices()
    {
        QFETCH(QString, spmc);
        QFETCH(QString, customer);
        QFETCH(QString, yuShe);
        QFETCH(QString, moCi);
        QFETCH(QString, dangQian);
        Fixture f;
        QString error;
        QVERIFY2(f.open(&error), qPrintable(error));
        QVERIFY2(
            f.server.runSql(
                kZt,
                {"insert into wldwzl(id, dwmc) values ('1', '甲')",
                 "insert into wldwzl(id, dwmc) values ('2', '乙')",
                 "insert into wldwzl(id, dwmc) values ('3', '丙')",
                 "insert into wldwzl(id, dwmc) values ('4', '散客')",
                 "insert into spzl(id, spmc, xhgg, dw, dj) values ('s1', '钉', 'M6', '个', 0.5)",
                 "insert into shdzb(lsh, djbh, wldw, ywrq, yx) values ('A1','1','甲','2016-1-2',1)",
                 "insert into shdzb(lsh, djbh, wldw, ywrq, yx) values ('B1','2','乙','2016-1-3',1)",
                 "insert into shdzb(lsh, djbh, wldw, ywrq, yx) values "
                 "('C1','3','散客','2016-1-1',1)",
                 "insert into shdzb(lsh, djbh, wldw, ywrq, yx) values ('B2','4','乙','2016-1-9',1)",
                 "insert into shdcb(lsh, xh, spmc, xhgg, dj, sl) values ('A1',1,'钉','M6',2,1)",
                 "insert into shdcb(lsh, xh, spmc, xhgg, dj, sl) values ('B1',1,'钉','M6',3,1)",
                 "insert into shdcb(lsh, xh, spmc, xhgg, dj, sl) values ('C1',1,'钉','M6',7,1)",
                 "insert into shdcb(lsh, xh, spmc, xhgg, dj, sl) values ('B2',1,'钉','M8',9,1)"},
                &error),
            qPrintable(error));
        const auto first = danju::query(*f.dm, ckdj::firstQueries(spmc, "M6", customer));
        const auto second = danju::query(*f.dm, ckdj::secondQueries(spmc, "M6", customer));
        // Both results are dereferenced next, so a failed query has to end the test here.
        QVERIFY(first && second);
        // The last argument is the number of decimals, which makes the stored 0.5 read as "0.50".
        const ckdj::Prices p = ckdj::fromResults(*first, *second, customer, 2);
        QCOMPARE(p.yuShe, yuShe);
        QCOMPARE(p.moCi, moCi);
        QCOMPARE(p.dangQian, dangQian);
        // accepted must give no value exactly when the text is "无"; any real price has to be
        // accepted.
        QVERIFY(!ckdj::accepted(p.dangQian) == (dangQian == u"无"));
        // A missing preset price can still be chosen and then counts as zero, unlike a missing
        // sale, which is refused.
        if (yuShe == u"(无)")
            QCOMPARE(*ckdj::accepted(p.yuShe), platform::Currency());
        // Does not depend on the row. An index beyond the three choices falls back to 1, the last
        // sale, and a valid 0 is kept.
        QCOMPARE(ckdj::rememberedIndex(5), 1);
        QCOMPARE(ckdj::rememberedIndex(0), 0);
    }
};

QTEST_MAIN(TestShdServer)
#include "tst_shd_server.moc"
