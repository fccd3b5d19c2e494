// Account sets on a Firebird server of the test's own (Debian's firebird3.0-server program on a
// free loopback port): administration through the server's service manager, the check at
// service start, the pool across a server restart, concurrent saves.  Skipped, with the reason,
// where the package is not installed.

#include "platform/db/DataPacket.h"
#include "platform/rpc/RpcClient.h"
#include "server/DbServer.h"
#include "server/ServerMethodsUnit1.h"
#include "server/ZangTaoGuanLi.h"
#include "shared/BianHaoGuiZe.h"
#include "shared/MD5.h"
#include "shared/SCCanSuLei.h"
#include "tests/support/DbServerSet.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using platform::OleVariant;
using platform::rpc::RpcClient;
using testsupport::FirebirdServer;
using testsupport::TestServer;

namespace {

const QString Folder = QStringLiteral("srv1");

std::unique_ptr<TestServer> emptyRoot()
{
    TestServer::Options options;
    options.accountSets = {};
    options.start = false;
    return std::make_unique<TestServer>(options);
}

bool login(RpcClient &client, const QString &dbDir, QString *reStr)
{
    TsmDlYz_In in;
    in.DbDir = dbDir;
    TsmDlYz_Out out;
    TUser user;
    user.Name = QStringLiteral("默认员工");
    user.Pass = MD5StringHex(QString());
    out.YhOle = user.ToOle();
    OleVariant varOut = out.ToOle();
    const bool ok = TestServer::callVar(client, QStringLiteral("smDlYz"), in.ToOle(), varOut);
    out.FromOle(varOut);
    *reStr = out.ReStr;
    return ok;
}

// Saves one note; its number, or "" with the server's answer in `reStr`.
QString saveNote(RpcClient &client, const QString &dbDir, QString *reStr)
{
    static const OleVariant request = testsupport::NoteRequest(Folder);
    OleVariant varOut = testsupport::NoteReply();
    const bool ok =
        TestServer::callVar(client, QStringLiteral("smDjbcA"),
                            dbDir == Folder ? request : testsupport::NoteRequest(dbDir), varOut);
    TsmDjbcA_out out;
    out.FromOle(varOut);
    *reStr = out.ReStr;
    return ok ? out.Lsh : QString();
}

} // namespace

class tst_DbServer final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void accountSetLifecycle();
    void startChecksTheDbServer_data();
    void startChecksTheDbServer();
    void oneUnopenedSetLeavesTheOthersServed();
    void setOnAnotherFolderOfTheServer();
    void saveAcrossDbServerRestart_data();
    void saveAcrossDbServerRestart();
    void concurrentSaversGetDistinctNumbers();
    void numbersPastTheWidthOnTheDbServer();

private:
    std::unique_ptr<FirebirdServer> m_fb;
};

void tst_DbServer::initTestCase()
{
    m_fb = std::make_unique<FirebirdServer>();
    if (!m_fb->isAvailable())
        QSKIP(
            qPrintable(QStringLiteral("Firebird server tests skipped: ") + m_fb->whyUnavailable()));
    QVERIFY2(m_fb->isValid(), qPrintable(m_fb->error()));
}

void tst_DbServer::cleanupTestCase()
{
    m_fb.reset();
}

// Create, list, log in, save, back up while a client is attached, restore, delete.
void tst_DbServer::accountSetLifecycle()
{
    auto server = emptyRoot();
    QVERIFY2(server->isValid(), qPrintable(server->error()));
    QString error;
    QVERIFY2(testsupport::UseDbServer(*server, *m_fb, Folder, &error), qPrintable(error));
    const TDbServer db = testsupport::DbServerFor(*m_fb, *server);
    // The server made the database; the list is this program's own file.
    QVERIFY(QFileInfo::exists(server->databasePath(Folder)));
    QCOMPARE(testsupport::ScalarOnDbServer(db, Folder,
                                           QStringLiteral("select count(*) from ygzl "
                                                          "where ygxm = '默认员工'")),
             QStringLiteral("1"));

    QVERIFY2(server->start(&error), qPrintable(error));
    auto client = server->connect(&error);
    QVERIFY2(client, qPrintable(error));
    QList<OleVariant> params{OleVariant()};
    QVERIFY(client->call(QStringLiteral("TServerMethods1.smGetZtLst"), params).toBool());
    const auto list = platform::db::DataPacket::fromXml(params.at(0).toString(), &error);
    QVERIFY2(list, qPrintable(error));
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->value(0, list->fieldIndex(u"ZTDIR")).displayText().trimmed(), Folder);

    QString reStr;
    QVERIFY2(login(*client, Folder, &reStr), qPrintable(reStr));
    QVERIFY2(!saveNote(*client, Folder, &reStr).isEmpty(), qPrintable(reStr));

    // Backed up while the client is attached and the pool holds the set's connection.
    QVERIFY(server->container().DbCons()->Count(Folder) > 0);
    TZangTaoGuanLi admin(server->listDb(), server->dataPath(), {});
    admin.SetDbServer(db);
    QTemporaryDir backups;
    const QString backup = QDir(backups.path()).filePath(QStringLiteral("srv1.VmBak"));
    TAdminFailure failure;
    QVERIFY2(admin.BackupZangTao(Folder, backup, &failure), qPrintable(failure.Log));
    QVERIFY(QFileInfo(backup).size() > 0);
    QVERIFY(!QFileInfo::exists(backup + QStringLiteral(".part")));
    QVERIFY2(!saveNote(*client, Folder, &reStr).isEmpty(), qPrintable(reStr));
    QCOMPARE(
        testsupport::ScalarOnDbServer(db, Folder, QStringLiteral("select count(*) from shdzb")),
        QStringLiteral("2"));

    // Restored with the service stopped: the set holds what the backup held.
    client.reset();
    server->stop();
    QVERIFY2(admin.RestoreZangTao(Folder, backup, &failure), qPrintable(failure.Log));
    QCOMPARE(
        testsupport::ScalarOnDbServer(db, Folder, QStringLiteral("select count(*) from shdzb")),
        QStringLiteral("1"));
    QVERIFY(!QFileInfo::exists(
        QDir(server->dataPath()).filePath(QStringLiteral("srv1/data.restoring"))));
    // A file that is no backup leaves the set as it was.
    const QString junk = QDir(backups.path()).filePath(QStringLiteral("junk.VmBak"));
    {
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(70000, 'x'));
    }
    QVERIFY(!admin.RestoreZangTao(Folder, junk, &failure));
    QVERIFY2(failure.Box.startsWith(QStringLiteral("账套数据恢复失败！\n")),
             qPrintable(failure.Box));
    QCOMPARE(failure.ErrNo, TZangTaoGuanLi::ErrNoRestore);
    QCOMPARE(
        testsupport::ScalarOnDbServer(db, Folder, QStringLiteral("select count(*) from shdzb")),
        QStringLiteral("1"));

    // A second set of the same folder is refused; creating over an existing database never
    // replaces it.
    QVERIFY(!admin.Create(QStringLiteral("另一个"), Folder, QString(), &failure));

    // Deleting drops the database and removes the row and the folder.
    QVERIFY2(admin.Delete(QStringLiteral("账套 srv1"), Folder, &failure), qPrintable(failure.Log));
    QVERIFY(!QFileInfo::exists(QDir(server->dataPath()).filePath(Folder)));
    const auto rows = admin.List(QStringLiteral("select ztdir"), &error);
    QVERIFY2(rows, qPrintable(error));
    QCOMPARE(rows->rowCount(), 0);
    QVERIFY(testsupport::ScalarOnDbServer(db, Folder, QStringLiteral("select 1 from rdb$database"),
                                          &error)
                .isEmpty());
}

void tst_DbServer::startChecksTheDbServer_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QStringList>("expected"); // words of the message, Chinese first
    QTest::addColumn<QString>("never");
    QTest::newRow("wrong password")
        << "password" << QStringList{"没有接受连接", "user name and password"} << "连接超时";
    QTest::newRow("nothing listens")
        << "host" << QStringList{"没有接受连接", "network request"} << "连接超时";
    QTest::newRow("listener that never answers")
        << "silent" << QStringList{"在 2 秒内没有应答（连接超时）"}
        << "connection rejected by remote interface";
    QTest::newRow("host:port") << "colon"
                               << QStringList{"没有接受连接", "“主机/端口”（例如 127.0.0.1/"}
                               << "连接超时";
}

// The service does not start, and says in Chinese first what the database server answered;
// the log holds the same.
void tst_DbServer::startChecksTheDbServer()
{
    QFETCH(QString, what);
    QFETCH(QStringList, expected);
    QFETCH(QString, never);
    auto server = emptyRoot();
    QVERIFY2(server->isValid(), qPrintable(server->error()));
    QString error;
    QVERIFY2(testsupport::UseDbServer(*server, *m_fb, Folder, &error), qPrintable(error));
    TServerSettings settings = server->container().Settings();
    settings.DbOptions.connectTimeoutSeconds = 2;
    // Accepted by the system and never read: a server that does not answer.
    QTcpServer silent;
    if (what == QLatin1String("password")) {
        settings.DbOptions.password = QStringLiteral("not-the-password");
    } else if (what == QLatin1String("host")) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        settings.DbHost = QStringLiteral("127.0.0.1/%1").arg(probe.serverPort());
        probe.close(); // nothing listens there now
    } else if (what == QLatin1String("silent")) {
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        settings.DbHost = QStringLiteral("127.0.0.1/%1").arg(silent.serverPort());
    } else {
        settings.DbHost = QStringLiteral("127.0.0.1:%1").arg(m_fb->port());
    }
    server->container().SetSettings(settings);
    QString why;
    QVERIFY(!server->start(&why));
    QCOMPARE(server->container().LastStartFailure(), TServerContainer1::StartFailure::DbServer);
    QVERIFY2(why.startsWith(QStringLiteral("数据库服务器 ")), qPrintable(why));
    for (const QString &word : expected)
        QVERIFY2(why.contains(word, Qt::CaseInsensitive), qPrintable(why));
    QVERIFY2(!why.contains(never, Qt::CaseInsensitive), qPrintable(why));
    QVERIFY(!why.contains(QLatin1String("..")));
    QVERIFY(!why.contains(m_fb->password()));
    QVERIFY(!server->container().IsRunning());
    const QString log = server->logText();
    QVERIFY2(log.contains(QString::number(TServerContainer1::ErrNoDbServer)), qPrintable(log));
    QVERIFY2(log.contains(why.section(u'\n', 0, 0)), qPrintable(log));
}

// A set whose database the server cannot open is reported and refused at login; the service
// starts and serves the others.
void tst_DbServer::oneUnopenedSetLeavesTheOthersServed()
{
    auto server = emptyRoot();
    QVERIFY2(server->isValid(), qPrintable(server->error()));
    QString error;
    // The list's oldest set is the broken one.
    const QString broken = QStringLiteral("gone");
    QVERIFY2(testsupport::UseDbServer(*server, *m_fb, broken, &error), qPrintable(error));
    QVERIFY2(testsupport::UseDbServer(*server, *m_fb, Folder, &error), qPrintable(error));
    QVERIFY(QFile::rename(server->databasePath(broken), server->databasePath(broken) + ".moved"));

    QVERIFY2(server->start(&error), qPrintable(error));
    const QList<TUnopenedSet> unopened = server->container().UnopenedSets();
    QCOMPARE(unopened.size(), 1);
    QCOMPARE(unopened.first().Set.Folder, broken);
    QCOMPARE(unopened.first().Set.Name, QStringLiteral("账套 gone"));
    QVERIFY2(unopened.first().Why.contains(QLatin1String("I/O error")),
             qPrintable(unopened.first().Why));
    QVERIFY(server->logText().contains(UnopenedSetText(unopened.first()).section(u'\n', 0, 0)));

    auto client = server->connect(&error);
    QVERIFY2(client, qPrintable(error));
    QString reStr;
    QVERIFY2(login(*client, Folder, &reStr), qPrintable(reStr));
    QVERIFY2(!saveNote(*client, Folder, &reStr).isEmpty(), qPrintable(reStr));
    QVERIFY(!login(*client, broken, &reStr));
    QCOMPARE(reStr, TServerMethods1::NoConnectionText(TDbConFailure::CannotOpen, {}));

    // Mended while the service runs: the next login gets in.
    QVERIFY(QFile::rename(server->databasePath(broken) + ".moved", server->databasePath(broken)));
    QVERIFY2(login(*client, broken, &reStr), qPrintable(reStr));
}

// A database server that sees the sets under a folder of its own: the folder is the server's
// to have; the program makes, uses and drops the database there.
void tst_DbServer::setOnAnotherFolderOfTheServer()
{
    auto server = emptyRoot();
    QVERIFY2(server->isValid(), qPrintable(server->error()));
    QString error;
    QVERIFY2(testsupport::UseDbServer(*server, *m_fb, QStringLiteral("seed"), &error),
             qPrintable(error));
    TDbServer db = testsupport::DbServerFor(*m_fb, *server);
    db.DataPath = m_fb->dataFolder();
    db.SamePc = false;
    TZangTaoGuanLi admin(server->listDb(), server->dataPath(), {});
    admin.SetDbServer(db);
    TAdminFailure failure;
    // Without the folder on the server the creation fails with the server's reason, and leaves
    // no row.
    QVERIFY(!admin.Create(QStringLiteral("远程"), QStringLiteral("far"), QString(), &failure));
    QVERIFY2(failure.Box.contains(QLatin1String("No such file or directory")),
             qPrintable(failure.Box));
    QVERIFY(QDir(m_fb->dataFolder()).mkpath(QStringLiteral("far")));
    QVERIFY2(admin.Create(QStringLiteral("远程"), QStringLiteral("far"), QString(), &failure),
             qPrintable(failure.Box + failure.Log));
    QVERIFY(!QFileInfo::exists(QDir(server->dataPath()).filePath(QStringLiteral("far"))));
    QVERIFY(QFileInfo::exists(QDir(m_fb->dataFolder()).filePath(QStringLiteral("far/data.mdb"))));

    QCOMPARE(testsupport::ScalarOnDbServer(db, QStringLiteral("far"),
                                           QStringLiteral("select count(*) from ygzl "
                                                          "where ygxm = '默认员工'")),
             QStringLiteral("1"));
    QVERIFY2(admin.Delete(QStringLiteral("远程"), QStringLiteral("far"), &failure),
             qPrintable(failure.Box + failure.Log));
    QVERIFY(!QFileInfo::exists(QDir(m_fb->dataFolder()).filePath(QStringLiteral("far/data.mdb"))));
}

void tst_DbServer::saveAcrossDbServerRestart_data()
{
    QTest::addColumn<bool>("saveWhileDown");
    QTest::newRow("restart between two saves") << false;
    QTest::newRow("save while it is down") << true;
}

// The database server restarts between two saves: the second save succeeds on a fresh
// attachment, and the client never sees "用户验证失败！".  A save or login while it is down
// answers that the database server cannot be reached (the engine's own text goes to the log).
void tst_DbServer::saveAcrossDbServerRestart()
{
    QFETCH(bool, saveWhileDown);
    auto server = emptyRoot();
    QVERIFY2(server->isValid(), qPrintable(server->error()));
    QString error;
    QVERIFY2(testsupport::UseDbServer(*server, *m_fb, Folder, &error), qPrintable(error));
    QVERIFY2(server->start(&error), qPrintable(error));
    auto client = server->connect(&error);
    QVERIFY2(client, qPrintable(error));
    QString reStr;
    QVERIFY2(login(*client, Folder, &reStr), qPrintable(reStr));
    const QString first = saveNote(*client, Folder, &reStr);
    QVERIFY2(!first.isEmpty(), qPrintable(reStr));

    m_fb->stop();
    if (saveWhileDown) {
        const QString down = TServerMethods1::NoConnectionText(TDbConFailure::DbServerDown, {});
        QVERIFY(!down.isEmpty());
        QVERIFY(saveNote(*client, Folder, &reStr).isEmpty());
        QCOMPARE(reStr, down);
        QVERIFY(!login(*client, Folder, &reStr));
        QCOMPARE(reStr, down);
        QVERIFY2(server->logText().contains(QLatin1String("network request")),
                 qPrintable(server->logText()));
    }
    QVERIFY2(m_fb->start(&error), qPrintable(error));

    const QString second = saveNote(*client, Folder, &reStr);
    QVERIFY2(!second.isEmpty(), qPrintable(reStr));
    QCOMPARE(reStr, QString());
    QVERIFY(first != second);

    // The login takes the same second way, and answers as cleanly.
    m_fb->stop();
    QVERIFY2(m_fb->start(&error), qPrintable(error));
    QVERIFY(login(*client, Folder, &reStr));
    QCOMPARE(reStr, QString());
    const TDbServer db = testsupport::DbServerFor(*m_fb, *server);
    QCOMPARE(
        testsupport::ScalarOnDbServer(db, Folder, QStringLiteral("select count(*) from shdzb")),
        QStringLiteral("2"));
}

// Twenty clients saving at once against the server-backed set get twenty distinct numbers.
void tst_DbServer::concurrentSaversGetDistinctNumbers()
{
    constexpr int Savers = 20;
    constexpr int NotesEach = 3;
    auto server = emptyRoot();
    QVERIFY2(server->isValid(), qPrintable(server->error()));
    QString error;
    QVERIFY2(testsupport::UseDbServer(*server, *m_fb, Folder, &error), qPrintable(error));
    QVERIFY2(server->start(&error), qPrintable(error));
    std::vector<std::unique_ptr<RpcClient>> clients;
    for (int i = 0; i < Savers; ++i) {
        clients.push_back(server->connect(&error));
        QVERIFY2(clients.back(), qPrintable(error));
    }
    std::atomic<int> failures = 0;
    std::vector<QStringList> saved(Savers);
    std::vector<QString> answers(Savers);
    std::vector<std::thread> threads;
    for (int i = 0; i < Savers; ++i) {
        threads.emplace_back([&, i] {
            for (int n = 0; n < NotesEach; ++n) {
                const QString lsh = saveNote(*clients[size_t(i)], Folder, &answers[size_t(i)]);
                if (lsh.isEmpty())
                    ++failures;
                else
                    saved[size_t(i)] << lsh;
            }
        });
    }
    for (auto &t : threads)
        t.join();
    QStringList all;
    for (const auto &mine : saved)
        all << mine;
    QCOMPARE(failures.load(), 0);
    QCOMPARE(all.size(), Savers * NotesEach);
    all.removeDuplicates();
    QCOMPARE(all.size(), Savers * NotesEach);
    const TDbServer db = testsupport::DbServerFor(*m_fb, *server);
    QCOMPARE(testsupport::ScalarOnDbServer(
                 db, Folder, QStringLiteral("select count(distinct djbh) from shdzb")),
             QString::number(Savers * NotesEach));
}

// A month past its serial's width on the database server: a save fills the gap the run has,
// the next one continues after the run, as the search one number at a time did.
void tst_DbServer::numbersPastTheWidthOnTheDbServer()
{
    auto server = emptyRoot();
    QVERIFY2(server->isValid(), qPrintable(server->error()));
    QString error;
    QVERIFY2(testsupport::UseDbServer(*server, *m_fb, Folder, &error), qPrintable(error));
    QVERIFY2(server->start(&error), qPrintable(error));
    const TDbServer db = testsupport::DbServerFor(*m_fb, *server);
    const TBianHaoGuiZeInfo rule{QStringLiteral("SHDZBST"), QStringLiteral("T"), 4, 2, 0, 4};
    const QString head = BianHaoTou(rule, QDate::currentDate());
    QVERIFY2(
        testsupport::RunOnDbServer(
            db, Folder,
            {QStringLiteral("update or insert into bhgz(stm, qz, bhw) values ('SHDZBST', "
                            "'T', '4204') matching (stm)"),
             QStringLiteral("execute block as declare i bigint = 1; declare t varchar(30); "
                            "begin while (i <= 11500) do begin if (i <> 10700) then begin "
                            "t = cast(i as varchar(20)); if (i < 1000) then t = lpad(t, 4, '0'); "
                            "insert into shdzb(lsh, djbh, yx) values ('R' || :i, '%1' || "
                            ":t, 1); end i = i + 1; end end")
                 .arg(head)},
            &error),
        qPrintable(error));
    auto client = server->connect(&error);
    QVERIFY2(client, qPrintable(error));
    // Each save gets the next of these serials.
    const auto savesGet = [&](std::initializer_list<const char *> serials) {
        for (const char *serial : serials) {
            QString reStr;
            const QString lsh = saveNote(*client, Folder, &reStr);
            QVERIFY2(!lsh.isEmpty(), qPrintable(reStr));
            QCOMPARE(testsupport::ScalarOnDbServer(
                         db, Folder,
                         QStringLiteral("select djbh from shdzb where lsh = '%1'").arg(lsh)),
                     head + QLatin1String(serial));
        }
    };
    savesGet({"10700", "11501", "11502"});
    if (QTest::currentTestFailed())
        return;

    // A note of the run deleted through the server: the next save takes its number.
    TUser user;
    user.Name = QStringLiteral("默认员工");
    user.Pass = MD5StringHex(QString());
    const TsmDjSc_in del{{}, QString(), user.ToOle(), QxNoneNeeded, QStringLiteral("R11000"),
                         QStringLiteral("shdzb"), Folder};
    OleVariant varOut = TsmDjSc_out{}.ToOle();
    const bool deleted =
        TestServer::callVar(*client, QStringLiteral("smDjSc"), del.ToOle(), varOut);
    TsmDjSc_out out;
    out.FromOle(varOut);
    QVERIFY2(deleted, qPrintable(out.ReStr));
    savesGet({"11000", "11503"});
}

QTEST_GUILESS_MAIN(tst_DbServer)
#include "tst_dbserver.moc"
