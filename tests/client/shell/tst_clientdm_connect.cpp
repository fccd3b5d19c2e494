// The server settings dialog, the settings-and-connect loop, one connection attempt, and the
// local template database.

#include "ClientFixture.h"
#include "FakeServerLink.h"
#include "client/shell/FuWuQiPeiZhi.h"
#include "client/shell/SuJuMuKuai.h"

#include <QtTest>

using platform::OleVariant;
using namespace clienttest;

namespace {

const QString kSection = QStringLiteral("FuWuSeZhi");
const QString kConnectFailed =
    QStringLiteral("连接到服务器失败！请确认服务器是否开启及客户端配置是否正确！");

void fill(TfrmFuWuQiPeiZhi &dialog, int kind, const QString &host, const QString &port)
{
    dialog
        .findChild<QRadioButton *>(kind == 1 ? QStringLiteral("rbYuMin") : QStringLiteral("rbIP"))
        ->setChecked(true);
    dialog.findChild<QLineEdit *>(kind == 1 ? QStringLiteral("EdtYuMin") : QStringLiteral("EdtIP"))
        ->setText(host);
    dialog.findChild<QLineEdit *>(QStringLiteral("EdtSuJuFuWu"))->setText(port);
}

} // namespace

class TestConnect final : public QObject
{
    Q_OBJECT

private slots:
    void settingsDialog_data();
    void settingsDialog();
    void settingsDialogShowsTheStoredValues();
    void connectionPasswordIsTypedHiddenAndKept_data();
    void connectionPasswordIsTypedHiddenAndKept();
    void cancelFirstDialogConnectsNothing();
    void failedAttemptShowsTheReasonAndTheDialogAgain();
    void unresolvableNameIsRefusedBeforeAnyAttempt();
    void bothLinksGetTheSameParameters();
    void reconnectStartsAFreshPool();
    void templateDatabase();
};

void TestConnect::settingsDialog_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("savedHost");

    const QString badIp = QStringLiteral("请输入合格的IP地址串！");
    const QString badPort =
        QStringLiteral("数据服务端口号应该为1~65535之间的数字！此端口是服务端数据服务监听端口。");
    QTest::newRow("ip") << 0 << "192.168.1.20"
                        << "1687"
                        << ""
                        << "192.168.1.20";
    QTest::newRow("ip trimmed") << 0 << "  10.0.0.1 "
                                << " 2000 "
                                << ""
                                << "10.0.0.1";
    QTest::newRow("ip out of range is tried") << 0 << "300.1.1.1"
                                              << "1687"
                                              << ""
                                              << "300.1.1.1";
    QTest::newRow("three parts") << 0 << "192.168.1"
                                 << "1687" << badIp << "";
    QTest::newRow("part not a number") << 0 << "192.168.x.1"
                                       << "1687" << badIp << "";
    QTest::newRow("empty ip") << 0 << ""
                              << "1687" << badIp << "";
    QTest::newRow("domain") << 1 << "erp.example.com"
                            << "1687"
                            << ""
                            << "erp.example.com";
    QTest::newRow("empty domain") << 1 << "   "
                                  << "1687"
                                  << "域名不能为空！"
                                  << "";
    QTest::newRow("port 0") << 0 << "127.0.0.1"
                            << "0" << badPort << "";
    QTest::newRow("port 65536") << 0 << "127.0.0.1"
                                << "65536" << badPort << "";
    QTest::newRow("port letters") << 0 << "127.0.0.1"
                                  << "abc" << badPort << "";
    QTest::newRow("port 1") << 0 << "127.0.0.1"
                            << "1"
                            << ""
                            << "127.0.0.1";
    QTest::newRow("port 65535") << 0 << "127.0.0.1"
                                << "65535"
                                << ""
                                << "127.0.0.1";
}

void TestConnect::settingsDialog()
{
    QFETCH(int, kind);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, message);
    QFETCH(QString, savedHost);

    ProgramState state;
    IniWriteString(QStringLiteral("HostName"), kSection, QStringLiteral("old.host"),
                   AppInfo.IniFile);
    TfrmFuWuQiPeiZhi dialog(AppInfo.IniFile);
    dialog.FormShow();
    fill(dialog, kind, host, port);
    dialog.btn1Click();

    const bool saved = message.isEmpty();
    QCOMPARE(dialog.HadSave, saved);
    QCOMPARE(state.prompts().messages(), saved ? QStringList() : QStringList{infoText(message)});
    const TLianJieInfo stored = TfrmFuWuQiPeiZhi::ReadSettings(AppInfo.IniFile);
    if (saved) {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(stored.HostName, savedHost);
        QCOMPARE(int(stored.LianJieLeiXin), kind);
        QCOMPARE(stored.SuJuFuWuDuanKou, port.trimmed().toInt());
        QCOMPARE(dialog.LjInfo.HostName, savedHost);
    } else {
        QCOMPARE(stored.HostName, QStringLiteral("old.host"));
        QCOMPARE(stored.SuJuFuWuDuanKou, 1687);
    }
}

void TestConnect::settingsDialogShowsTheStoredValues()
{
    ProgramState state;
    IniWriteInteger(QStringLiteral("LianJieLeiXin"), kSection, 1, AppInfo.IniFile);
    IniWriteString(QStringLiteral("HostName"), kSection, QStringLiteral("erp.example.com"),
                   AppInfo.IniFile);
    IniWriteInteger(QStringLiteral("SuJuFuWuDuanKou"), kSection, 2100, AppInfo.IniFile);
    TfrmFuWuQiPeiZhi dialog(AppInfo.IniFile);
    dialog.findChild<QLineEdit *>(QStringLiteral("EdtIP"))->setText(QStringLiteral("stale"));
    dialog.FormShow();
    QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("rbYuMin"))->isChecked());
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("EdtYuMin"))->text(),
             QStringLiteral("erp.example.com"));
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("EdtIP"))->text(), QString());
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("EdtSuJuFuWu"))->text(),
             QStringLiteral("2100"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("服务器信息配置"));

    TfrmFuWuQiPeiZhi fresh(AppInfo.SetPath + QStringLiteral("none.ini"));
    fresh.FormShow();
    QVERIFY(fresh.findChild<QRadioButton *>(QStringLiteral("rbIP"))->isChecked());
    QCOMPARE(fresh.findChild<QLineEdit *>(QStringLiteral("EdtSuJuFuWu"))->text(),
             QStringLiteral("1687"));
}

void TestConnect::connectionPasswordIsTypedHiddenAndKept_data()
{
    QTest::addColumn<QString>("stored"); // before the dialog shows
    QTest::addColumn<QString>("typed");  // null: left as shown
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("kept"); // in the ini afterwards
    QTest::newRow("first time typed") << ""
                                      << "73052916480213"
                                      << "1687"
                                      << "73052916480213";
    QTest::newRow("typed with blanks") << ""
                                       << " 73052916480213 "
                                       << "1687"
                                       << "73052916480213";
    QTest::newRow("shown and kept") << "11112222333344" << QString() << "1687"
                                    << "11112222333344";
    QTest::newRow("changed") << "11112222333344"
                             << "55556666777788"
                             << "1687"
                             << "55556666777788";
    QTest::newRow("refused input keeps the old one") << "11112222333344"
                                                     << "55556666777788"
                                                     << "0"
                                                     << "11112222333344";
}

void TestConnect::connectionPasswordIsTypedHiddenAndKept()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, port);
    QFETCH(QString, kept);

    ProgramState state;
    if (!stored.isEmpty())
        state.setConnectionPassword(stored);
    TfrmFuWuQiPeiZhi dialog(AppInfo.IniFile);
    dialog.FormShow();
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("EdtLianJieMiMa"));
    QVERIFY(edit);
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    QCOMPARE(edit->text(), stored);
    fill(dialog, 0, QStringLiteral("127.0.0.1"), port);
    if (!typed.isNull())
        edit->setText(typed);
    dialog.btn1Click();
    QCOMPARE(IniReadString(QStringLiteral("LianJieMiMa"), kSection, AppInfo.IniFile, QString()),
             kept);
    QVERIFY(!state.logText().contains(kept.isEmpty() ? QStringLiteral("-") : kept));
}

void TestConnect::cancelFirstDialogConnectsNothing()
{
    ProgramState state;
    IniWriteString(QStringLiteral("HostName"), kSection, QStringLiteral("10.1.1.1"),
                   AppInfo.IniFile);
    auto server = std::make_shared<fake::FakeServer>();
    TDm1 dm(fake::linkFactory(server));
    state.answerSettings(0, QStringLiteral("10.9.9.9"), QStringLiteral("1687"), true);
    QVERIFY(!dm.dmConToServer());
    QVERIFY(!dm.IsConnected());
    QCOMPARE(dm.NetCon(), nullptr);
    QCOMPARE(server->opens, 0);
    QCOMPARE(TfrmFuWuQiPeiZhi::ReadSettings(AppInfo.IniFile).HostName, QStringLiteral("10.1.1.1"));
}

void TestConnect::failedAttemptShowsTheReasonAndTheDialogAgain()
{
    ProgramState state;
    auto server = std::make_shared<fake::FakeServer>();
    server->refuseOpen = true;
    TDm1 dm(fake::linkFactory(server));
    state.answerSettings(0, QStringLiteral("10.9.9.9"), QStringLiteral("1700"));
    bool secondSawSaved = false;
    state.prompts().dialogHandlers.push_back([&](QDialog *d) {
        // The settings were saved before the attempt, so the dialog shows them again.
        secondSawSaved = d->findChild<QLineEdit *>(QStringLiteral("EdtIP"))->text() == u"10.9.9.9";
        return int(QDialog::Rejected);
    });
    QVERIFY(!dm.dmConToServer());
    QVERIFY(secondSawSaved);
    // The user is told in Chinese; the transport's own words go to the log.
    QCOMPARE(state.prompts().messages(),
             QStringList{infoText(kConnectFailed +
                                  QStringLiteral("无法连接到10.9.9.9:1700，服务器可能未开启。"))});
    QCOMPARE(state.logNumbers(), QStringList{QStringLiteral("202612311310")});
    QVERIFY(state.logText().contains(QStringLiteral("connection refused")));
    QVERIFY(!dm.IsConnected());
}

void TestConnect::unresolvableNameIsRefusedBeforeAnyAttempt()
{
    ProgramState state;
    auto server = std::make_shared<fake::FakeServer>();
    TDm1 dm(fake::linkFactory(server));
    state.answerSettings(1, QStringLiteral("no-such-host.invalid"), QStringLiteral("1687"));
    state.answerSettings(1, QStringLiteral("no-such-host.invalid"), QStringLiteral("1687"), true);
    QVERIFY(!dm.dmConToServer());
    QCOMPARE(server->opens, 0);
    const QStringList messages = state.prompts().messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.at(0).startsWith(infoText(kConnectFailed)));
    QVERIFY(messages.at(0).contains(QStringLiteral("no-such-host.invalid")));
}

void TestConnect::bothLinksGetTheSameParameters()
{
    ProgramState state;
    state.setConnectionPassword(QStringLiteral("73052916480213"));
    auto server = std::make_shared<fake::FakeServer>();
    TDm1 dm(fake::linkFactory(server));
    state.answerSettings(1, QStringLiteral("localhost"), QStringLiteral("1999"));
    QVERIFY(dm.dmConToServer());
    for (IServerLink *link : {dm.SqlCon1(), dm.SqlConHread()}) {
        QCOMPARE(link->property(QStringLiteral("HostName")), QStringLiteral("127.0.0.1"));
        QCOMPARE(link->property(QStringLiteral("Port")), QStringLiteral("1999"));
        QCOMPARE(link->property(QStringLiteral("Password")), QStringLiteral("73052916480213"));
        QCOMPARE(link->property(QStringLiteral("DatasnapContext")), QStringLiteral("datasnap/"));
        QVERIFY(link->isOpen());
    }
    QVERIFY(dm.IsConnected());
    QVERIFY(dm.NetCon());
}

void TestConnect::reconnectStartsAFreshPool()
{
    ProgramState state;
    auto server = std::make_shared<fake::FakeServer>();
    TDm1 dm(fake::linkFactory(server));
    state.answerSettings(0, QStringLiteral("127.0.0.1"), QStringLiteral("1687"));
    QVERIFY(dm.dmConToServer());
    {
        TNetConLease lease = dm.NetCon()->GetCon();
    }
    QCOMPARE(dm.NetCon()->Count(), 1);
    state.answerSettings(0, QStringLiteral("127.0.0.1"), QStringLiteral("1688"));
    QVERIFY(dm.dmConToServer());
    QCOMPARE(dm.NetCon()->Count(), 0);
    TNetConLease lease = dm.NetCon()->GetCon();
    QVERIFY(lease);
    QCOMPARE(lease->SqlCon->property(QStringLiteral("Port")), QStringLiteral("1688"));
}

void TestConnect::templateDatabase()
{
    ProgramState state;
    auto server = std::make_shared<fake::FakeServer>();
    TDm1 dm(fake::linkFactory(server));
    QVERIFY(!dm.ConToDyMbDb());
    QCOMPARE(state.prompts().messages().size(), 1);
    QVERIFY(state.prompts().messages().at(0).startsWith(
        QStringLiteral("软件出错：|读取系统设置库失败!请注意, 同一时刻只能运行本程序的一个实例")));
    QCOMPARE(state.logNumbers(), QStringList{QStringLiteral("201104140944")});

    {
        platform::db::Database db;
        QString error;
        QVERIFY2(db.create(ZtInfo.Path + QStringLiteral("dymb.mdb"), {}, &error),
                 qPrintable(error));
        QVERIFY2(db.execute(QStringLiteral("create table dymb (mblx varchar(20), mbm "
                                           "varchar(50), mb blob sub_type 0)"),
                            {}, &error),
                 qPrintable(error));
        db.detach();
    }
    QVERIFY(dm.ConToDyMbDb());
    QString error;
    QVERIFY2(
        dm.SqlConXiangGuanSeZhi().execute(
            QStringLiteral("insert into dymb (mblx, mbm) values ('送货单', '默认')"), {}, &error),
        qPrintable(error));
    const auto rows =
        dm.SqlConXiangGuanSeZhi().query(QStringLiteral("select mbm from dymb"), {}, &error);
    QVERIFY(rows && rows->rowCount() == 1);
    // Opening again replaces the attachment.
    QVERIFY(dm.ConToDyMbDb());
}

QTEST_MAIN(TestConnect)
#include "tst_clientdm_connect.moc"
