// The client against a real server on loopback: start-up on an account set made before the
// barcode column existed, a window tab opened and closed, logout.
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "client/shell/ZuCuangKou.h"
#include "server/ZangTaoGuanLi.h"
#include "shared/IniUtils.h"
#include "tests/client/start/ClientRoot.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestUtil.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "platform/grid/DataGrid.h"

using testsupport::screenshot;

namespace {

// Brings an account set back to the shape it had before products had a barcode.
const QStringList WithoutTxm{
    "ALTER PROCEDURE FUN_SPXQ (V_ID ID_HAO, V_SY Varchar(10)) RETURNS (ID ID_HAO) AS "
    "begin suspend; end",
    "ALTER TRIGGER SPZL_BIU0 AS BEGIN IF (NEW.LBBH = '') THEN NEW.LBBH = NULL; END",
    "ALTER TABLE SPZL DROP CONSTRAINT UNQ_SPZL_txm",
    "ALTER TABLE SPZL DROP TXM",
};

// Answers the start-up's dialogs: the server settings (loopback, port), the account-set
// chooser (the given row; *chosen gets its folder) and the login as the default operator.
void scriptStartDialogs(testsupport::ScriptedPrompts &prompts, quint16 port, int row,
                        QString *chosen)
{
    // Handlers are queued in the order the start-up opens its dialogs. Each fills in its dialog,
    // clicks btn1 and returns the dialog's own result, so the start-up sees what the button's
    // handler decided and not a fixed Accepted.
    prompts.dialogHandlers.push_back([port](QDialog *d) {
        d->findChild<QRadioButton *>("rbIP")->setChecked(true);
        d->findChild<QLineEdit *>("EdtIP")->setText("127.0.0.1");
        d->findChild<QLineEdit *>("EdtSuJuFuWu")->setText(QString::number(port));
        d->findChild<QPushButton *>("btn1")->click();
        return d->result();
    });
    prompts.dialogHandlers.push_back([row, chosen](QDialog *d) {
        d->show();
        auto *grid = d->findChild<platform::grid::DataGrid *>("DbGrd1");
        // The same zero-based number selects the grid row and reads ZTDIR from the packet, so
        // *chosen names the selected set only while grid and packet keep the same row order. Row 1
        // gives zt002 when the list holds zt001 and zt002.
        grid->setCurrentRow(row);
        screenshot(d, "chooser.png");
        *chosen = grid->dataPacket().value(row, grid->dataPacket().fieldIndex(u"ZTDIR")).toString();
        d->findChild<QPushButton *>("btn1")->click();
        return d->result();
    });
    prompts.dialogHandlers.push_back([](QDialog *d) {
        d->show();
        d->findChild<QComboBox *>("cbb1")->setEditText("默认员工");
        screenshot(d, "login.png");
        d->findChild<QPushButton *>("btn1")->click();
        return d->result();
    });
}

} // namespace

class TestClientE2e final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in this order, but each builds its own server and client
    // folder, so neither depends on what the other leaves behind.
    void startWorkLogOut();
    void newAccountSetBringsItsTemplates();
};

void TestClientE2e::startWorkLogOut()
{
    // The server is built but not started, so that zt002 can be altered on disk before the server
    // opens it.
    testsupport::TestServer::Options options;
    options.accountSets = {"zt001", "zt002"};
    options.start = false;
    testsupport::TestServer server(options);
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    QString error;
    // The statements go to zt002 alone. Their order matters: the procedure and trigger get bodies
    // without the column and the constraint goes before the column does, because Firebird refuses
    // to drop a column that other objects still depend on.
    QVERIFY2(server.runSql("zt002", WithoutTxm, &error), qPrintable(error));
    QVERIFY2(server.start(&error), qPrintable(error));

    QTemporaryDir root;
    TAppInfo_vm app;
    QVERIFY(clientroot::make(root.path(), &app, server.password()));

    testsupport::ScriptedPrompts prompts;
    // The scope points at prompts and is declared after it, so it is destroyed first and never
    // outlives the object that answers the dialogs.
    platform::ScopedPrompts scope(&prompts);
    QString chosen;
    // The old account set, second in the list.
    scriptStartDialogs(prompts, server.port(), 1, &chosen);

    {
        TFrmZuCuangKou window(root.filePath("TallyvanClient"), QString());
        window.SetAutoStart(false);
        TDm1 dm;
        // With this set, closing the window asks a question, which is answered and checked at the
        // end of the block.
        AskOnClose = true;
        window.resize(1200, 700);
        window.show();
        // The start-up is called directly, so its result can be checked and the three scripted
        // dialogs have been answered by the time it returns.
        const StartResult started = window.tmr1Timer();
        QVERIFY2(started == StartResult::Ok,
                 qPrintable(prompts.messages().join('\n') + '\n' + server.logText() + '\n' +
                            QString::fromUtf8([&] {
                                QFile f(app.LogFile);
                                f.open(QIODevice::ReadOnly);
                                return f.readAll();
                            }())));
        QVERIFY2(prompts.unexpected.isEmpty(), qPrintable(prompts.unexpected.join('\n')));
        QCOMPARE(prompts.messages(), QStringList{});
        QCOMPARE(chosen, QString("zt002"));
        QCOMPARE(ZtInfo.DirName, QString("zt002"));
        QCOMPARE(CurUser.Name, QString("默认员工"));
        QVERIFY(CurUser.GetQuanXian(3));
        QCOMPARE(XtszInfo.DanJiaXiaoSu, 2);
        // This is the baseline for the logout check below, where the count has to fall from 1 to
        // 0.
        QCOMPARE(server.sessions().SessionCount(), 1);

        // The old account set now takes products with barcodes, unique ones only.
        QVERIFY2(server.runSql("zt002",
                               {"insert into spzl (id, spmc, txm) values ('p1', 'a', '690')"},
                               &error),
                 qPrintable(error));
        // The second product has a new id and the same barcode 690, so the barcode is what must
        // get it refused.
        QVERIFY(!server.runSql(
            "zt002", {"insert into spzl (id, spmc, txm) values ('p2', 'b', '690')"}, &error));
        // Checking the constraint's name keeps an unrelated SQL error from passing as the refusal.
        // Case is ignored because Firebird stores unquoted names in capitals.
        QVERIFY(error.contains("UNQ_SPZL_TXM", Qt::CaseInsensitive));

        // A window opens as a tab and goes with it.
        auto *child = new TFrmBase;
        child->sName = "CeShi";
        child->setWindowTitle("测试窗口");
        QVERIFY(window.ShowMdiChild(child, 2));
        QTabBar *tabs = window.RPgc1();
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(tabs->tabText(0), QString("测试窗口"));
        screenshot(&window, "mainwindow.png");
        // A QPointer turns null when its object is destroyed, so this tells a deleted window from
        // a merely hidden one. The check below retries because the deletion may wait for the event
        // loop.
        QPointer<TFrmBase> watch(child);
        emit tabs->tabCloseRequested(0);
        QTRY_VERIFY(watch.isNull());
        QCOMPARE(tabs->count(), 0);

        // Logging out: confirmed, the session ends on the server.
        prompts.questionAnswers.push_back(true);
        // The answer has to be queued before this call, since the question is asked inside
        // close(). The session count is then compared without waiting, so the logout must be
        // complete when close() returns.
        QVERIFY(window.close());
        QCOMPARE(prompts.shown.last().text, QString("确认要关闭软件吗？"));
        QCOMPARE(server.sessions().SessionCount(), 0);
        dm.SqlConXiangGuanSeZhi().detach();
    }
    QVERIFY2(prompts.unexpected.isEmpty(), qPrintable(prompts.unexpected.join('\n')));
}

// An account set made by the server's create path holds the default print templates, and
// the client's local store has them after login.
void TestClientE2e::newAccountSetBringsItsTemplates()
{
    testsupport::TestServer::Options options;
    // No sets are prepared, so the one made by Create below is the only entry in the chooser and
    // row 0 selects it.
    options.accountSets = {};
    options.start = false;
    testsupport::TestServer server(options);
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    QVERIFY(QFile::copy(testsupport::binaryDir() + "/data/data.mdb",
                        QDir(server.dataPath()).filePath("data.mdb")));
    {
        // The block ends the manager's life before the server starts on the same data folder.
        TZangTaoGuanLi admin(server.listDb(), server.dataPath() + '/', {});
        QString error;
        QVERIFY2(admin.ConToZangTaoLieBiao(&error), qPrintable(error));
        TAdminFailure failure;
        QVERIFY2(admin.Create("新店", "shop1", {}, &failure),
                 qPrintable(failure.Box + failure.Log));
    }
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));

    QTemporaryDir root;
    TAppInfo_vm app;
    QVERIFY(clientroot::make(root.path(), &app, server.password()));
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    QString chosen;
    scriptStartDialogs(prompts, server.port(), 0, &chosen);
    {
        TFrmZuCuangKou window(root.filePath("TallyvanClient"), QString());
        window.SetAutoStart(false);
        TDm1 dm;
        AskOnClose = false;
        window.show();
        QVERIFY2(window.tmr1Timer() == StartResult::Ok,
                 qPrintable(prompts.messages().join('\n') + '\n' + server.logText()));
        QCOMPARE(chosen, QString("shop1"));
        // The length of each template is read instead of its content. The helper below returns a
        // description of what is wrong, and an empty string when the rows are as expected.
        const auto local = dm.SqlConXiangGuanSeZhi().query(
            "select mblx, mbm, octet_length(mb) from dymb", {}, &error);
        QVERIFY2(local, qPrintable(error));
        const QString problem = testsupport::defaultTemplatesProblem(*local);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // AskOnClose is false in this test and no answer is queued, so a question here would count
        // as unexpected.
        QVERIFY(window.close());
        dm.SqlConXiangGuanSeZhi().detach();
    }
    QVERIFY2(prompts.unexpected.isEmpty(), qPrintable(prompts.unexpected.join('\n')));
}

QTEST_MAIN(TestClientE2e)
#include "tst_client_e2e.moc"
