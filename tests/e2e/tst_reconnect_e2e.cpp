// A running client whose server goes away and comes back changed: the account set it works
// in restored with other settings, or deleted.  After the reconnect the client shows what the
// server now holds, never what it read before.
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "client/shell/ZuCuangKou.h"
#include "platform/grid/DataGrid.h"
#include "shared/CommandNumbers.h"
#include "shared/IniUtils.h"
#include "tests/client/start/ClientRoot.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using platform::OleVariant;

namespace {

// Dialogs that came where the script expected another one.
QStringList g_misrouted;

// The client's main window and data module as the program makes them, the poll timer
// stopped (the tests dispatch) and closing confirmed by a question.
struct Workstation
{
    explicit Workstation(const QTemporaryDir &root)
        : window(root.filePath("TallyvanClient"), QString())
    {
        window.SetAutoStart(false);
        dm.tmr1().stop();
        AskOnClose = true;
        window.show();
    }

    // Closes the window, its question answered yes; whether it closed.
    bool close(testsupport::ScriptedPrompts &prompts)
    {
        prompts.questionAnswers.push_back(true);
        const bool closed = window.close();
        dm.SqlConXiangGuanSeZhi().detach();
        return closed;
    }

    TFrmZuCuangKou window;
    TDm1 dm;
};

bool is(QDialog *d, const char *name)
{
    if (d->objectName() == QLatin1String(name))
        return true;
    g_misrouted << d->objectName() + QStringLiteral(" in place of ") + QLatin1String(name);
    return false;
}

QString settingsSql(int decimals, const QString &company)
{
    return QStringLiteral("update or insert into xtsz (id, djxsw, slxsw, jexsw, gsm, zdjxsp, "
                          "zdjxyg, zdjxwldw) values (1, %1, 2, 2, '%2', 1, 1, 1) matching (id)")
        .arg(decimals)
        .arg(company);
}

// Answers the server settings dialog with the server's port as it is when the dialog shows.
std::function<int(QDialog *)> settingsAnswer(const testsupport::TestServer &server)
{
    return [&server](QDialog *d) {
        if (!is(d, "frmFuWuQiPeiZhi"))
            return int(QDialog::Rejected);
        d->findChild<QRadioButton *>("rbIP")->setChecked(true);
        d->findChild<QLineEdit *>("EdtIP")->setText("127.0.0.1");
        d->findChild<QLineEdit *>("EdtSuJuFuWu")->setText(QString::number(server.port()));
        d->findChild<QPushButton *>("btn1")->click();
        return d->result();
    };
}

// Answers the account-set chooser with the row of `folder`.
std::function<int(QDialog *)> chooserAnswer(const QString &folder, QStringList *offered)
{
    return [folder, offered](QDialog *d) {
        if (!is(d, "FrmZangTaoXuanZe"))
            return int(QDialog::Rejected);
        d->show();
        auto *grid = d->findChild<platform::grid::DataGrid *>("DbGrd1");
        const auto &list = grid->dataPacket();
        const int dir = list.fieldIndex(u"ZTDIR");
        for (int r = 0; r < list.rowCount(); ++r) {
            *offered << list.value(r, dir).toString();
            if (list.value(r, dir).toString() == folder)
                grid->setCurrentRow(r);
        }
        d->findChild<QPushButton *>("btn1")->click();
        return d->result();
    };
}

std::function<int(QDialog *)> loginAnswer(const QString &name = QStringLiteral("默认员工"))
{
    return [name](QDialog *d) {
        if (!is(d, "FrmDenLu"))
            return int(QDialog::Rejected);
        d->show();
        d->findChild<QComboBox *>("cbb1")->setEditText(name);
        d->findChild<QPushButton *>("btn1")->click();
        return d->result();
    };
}

} // namespace

class TestReconnectE2e final : public QObject
{
    Q_OBJECT

private slots:
    void reconnectShowsWhatTheServerNowHolds_data();
    void reconnectShowsWhatTheServerNowHolds();
    void reloginAsAnotherOperator();
    void serverRestartAtTheChooserReconnects();
};

void TestReconnectE2e::reconnectShowsWhatTheServerNowHolds_data()
{
    QTest::addColumn<bool>("deleted"); // false: the account set was restored with new settings
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("company");
    QTest::newRow("restored") << false << "zt002" << 4 << "恢复后的公司";
    QTest::newRow("deleted") << true << "zt001" << 3 << "甲账套公司";
}

void TestReconnectE2e::reconnectShowsWhatTheServerNowHolds()
{
    QFETCH(bool, deleted);
    QFETCH(QString, folder);
    QFETCH(int, decimals);
    QFETCH(QString, company);
    g_misrouted.clear();

    testsupport::TestServer::Options options;
    options.accountSets = {"zt001", "zt002"};
    testsupport::TestServer server(options);
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    QString error;
    QVERIFY2(server.runSql("zt001", {settingsSql(3, "甲账套公司")}, &error), qPrintable(error));
    QVERIFY2(server.runSql("zt002", {settingsSql(2, "乙账套公司")}, &error), qPrintable(error));

    QTemporaryDir root;
    TAppInfo_vm app;
    QVERIFY(clientroot::make(root.path(), &app, server.password()));

    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    QStringList offered;
    prompts.dialogHandlers.push_back(settingsAnswer(server));
    prompts.dialogHandlers.push_back(chooserAnswer("zt002", &offered));
    prompts.dialogHandlers.push_back(loginAnswer());

    {
        Workstation client(root);
        auto &window = client.window;
        auto &dm = client.dm;
        QCOMPARE(window.tmr1Timer(), StartResult::Ok);
        QCOMPARE(ZtInfo.DirName, QString("zt002"));
        QCOMPARE(XtszInfo.GonSiMin, QString("乙账套公司"));
        const QString oldSession = dm.fClientID;

        // The server goes; meanwhile its account set is restored or deleted.
        server.stop();
        if (deleted) {
            auto lock = server.listDb().Lock();
            QVERIFY2(server.listDb().Con().execute("delete from ZTLB where ZTDIR = ?",
                                                   {OleVariant(QString("zt002"))}, &error),
                     qPrintable(error));
            lock.unlock();
            server.listDb().FoldersChanged();
        } else {
            QVERIFY2(server.runSql("zt002", {settingsSql(decimals, company)}, &error),
                     qPrintable(error));
        }
        QVERIFY2(server.start(&error), qPrintable(error));

        prompts.dialogHandlers.push_back(settingsAnswer(server));
        offered.clear();
        if (deleted)
            prompts.dialogHandlers.push_back(chooserAnswer("zt001", &offered));
        prompts.dialogHandlers.push_back(loginAnswer());
        // The polling thread finds the link gone.
        QTRY_VERIFY_WITH_TIMEOUT(dm.CmdList().CmdCount() > 0, 10000);
        while (dm.CmdList().CmdCount() > 0 && !prompts.dialogHandlers.empty())
            dm.tmr1Timer();

        QVERIFY2(prompts.unexpected.isEmpty(), qPrintable(prompts.unexpected.join('\n')));
        QVERIFY2(g_misrouted.isEmpty(), qPrintable(g_misrouted.join('\n')));
        QVERIFY(prompts.dialogHandlers.empty());
        QStringList expected{"友情提示：|到服务器的连接被断开！"};
        if (deleted)
            expected
                << "友情提示：|账套“账套 zt002”已不在服务器上（可能已被删除），请重新选择账套。";
        QCOMPARE(prompts.messages(), expected);
        QCOMPARE(ZtInfo.DirName, folder);
        QCOMPARE(XtszInfo.DanJiaXiaoSu, decimals);
        QCOMPARE(XtszInfo.GonSiMin, company);
        QVERIFY(!dm.fClientID.isEmpty());
        QCOMPARE(dm.fClientID == oldSession, !deleted);
        if (deleted) {
            QCOMPARE(offered, QStringList{"zt001"});
            // The status bar names the account set now in use.
            QVERIFY(window.findChild<QLabel *>("stat1_0")->text().endsWith("账套 zt001"));
        }

        QVERIFY(client.close(prompts));
    }
    QVERIFY2(prompts.unexpected.isEmpty(), qPrintable(prompts.unexpected.join('\n')));
}

// The operator logs in on another workstation; this one logs in again as someone else. The
// status bar and every right follow the new operator.
void TestReconnectE2e::reloginAsAnotherOperator()
{
    g_misrouted.clear();
    testsupport::TestServer server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    QString error;
    const int addRight = 8; // 送货单添加
    QVERIFY2(server.addOperator("zt001", "21", "王五", QString(),
                                testsupport::TestServer::allRights({addRight}), &error),
             qPrintable(error));
    QTemporaryDir root;
    TAppInfo_vm app;
    QVERIFY(clientroot::make(root.path(), &app, server.password()));
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    QStringList offered;
    prompts.dialogHandlers.push_back(settingsAnswer(server));
    prompts.dialogHandlers.push_back(chooserAnswer("zt001", &offered));
    prompts.dialogHandlers.push_back(loginAnswer());
    {
        Workstation client(root);
        auto &window = client.window;
        auto &dm = client.dm;
        QCOMPARE(window.tmr1Timer(), StartResult::Ok);
        auto *who = window.findChild<QLabel *>("stat1_1");
        QCOMPARE(who->text(), QString("登录操作员： 默认员工"));
        QVERIFY(CurUser.GetQuanXian(addRight));

        // What the server sends when the same operator logs in elsewhere.
        TCommandInfo elsewhere;
        elsewhere.MessageID = cmd::LoggedInElsewhere;
        elsewhere.Par1 = OleVariant(QString("默认员工"));
        elsewhere.Par2 = OleVariant(QString("another session"));
        dm.CmdList().AddCommand(elsewhere);
        prompts.dialogHandlers.push_back(settingsAnswer(server));
        prompts.dialogHandlers.push_back(loginAnswer("王五"));
        dm.tmr1Timer();

        QVERIFY2(prompts.unexpected.isEmpty(), qPrintable(prompts.unexpected.join('\n')));
        QVERIFY2(g_misrouted.isEmpty(), qPrintable(g_misrouted.join('\n')));
        QVERIFY(prompts.dialogHandlers.empty());
        QCOMPARE(prompts.messages(), QStringList{"友情提示：|当前操作员已在其他位置登录！"});
        QCOMPARE(CurUser.Name, QString("王五"));
        QCOMPARE(who->text(), QString("登录操作员： 王五"));
        QVERIFY(!CurUser.GetQuanXian(addRight));

        QVERIFY(client.close(prompts));
    }
    QVERIFY2(prompts.unexpected.isEmpty(), qPrintable(prompts.unexpected.join('\n')));
}

// The service restarts while the client waits at the account-set chooser: the login dialog
// finds the link gone, reconnects as a logged-in client does, lists the operators and logs in.
void TestReconnectE2e::serverRestartAtTheChooserReconnects()
{
    g_misrouted.clear();
    testsupport::TestServer server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    QTemporaryDir root;
    TAppInfo_vm app;
    QVERIFY(clientroot::make(root.path(), &app, server.password()));

    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    prompts.dialogHandlers.push_back(settingsAnswer(server));
    prompts.dialogHandlers.push_back([&](QDialog *d) {
        if (!is(d, "FrmZangTaoXuanZe"))
            return int(QDialog::Rejected);
        d->show(); // the list is read now
        QString error;
        server.stop();
        if (!server.start(&error))
            qWarning("restart: %s", qPrintable(error));
        d->findChild<QPushButton *>("btn1")->click();
        return d->result();
    });
    QStringList operators;
    prompts.dialogHandlers.push_back([&](QDialog *d) {
        if (!is(d, "FrmDenLu"))
            return int(QDialog::Rejected);
        d->show(); // the operator list is read here, over the link that the restart broke
        auto *names = d->findChild<QComboBox *>("cbb1");
        for (int i = 0; i < names->count(); ++i)
            operators << names->itemText(i);
        names->setEditText("默认员工");
        d->findChild<QPushButton *>("btn1")->click();
        return d->result();
    });
    prompts.dialogHandlers.push_back(settingsAnswer(server)); // the reconnect

    {
        Workstation client(root);
        auto &window = client.window;
        auto &dm = client.dm;
        QCOMPARE(window.tmr1Timer(), StartResult::Ok);
        QVERIFY2(prompts.unexpected.isEmpty(), qPrintable(prompts.unexpected.join('\n')));
        QVERIFY2(g_misrouted.isEmpty(), qPrintable(g_misrouted.join('\n')));
        QVERIFY(prompts.dialogHandlers.empty());
        QCOMPARE(prompts.messages(), QStringList{"友情提示：|到服务器的连接被断开！"});
        QCOMPARE(operators, QStringList{"默认员工"});
        QCOMPARE(ZtInfo.DirName, QString("zt001"));
        QVERIFY(!dm.fClientID.isEmpty());
        QVERIFY(server.sessions().Session(dm.fClientID).has_value());
        QVERIFY(client.close(prompts));
    }
    QVERIFY2(prompts.unexpected.isEmpty(), qPrintable(prompts.unexpected.join('\n')));
}

QTEST_MAIN(TestReconnectE2e)
#include "tst_reconnect_e2e.moc"
