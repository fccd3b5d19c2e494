// The client program itself: shutdown, log-out, kill or Ctrl+C end it as its own exit does,
// also while its first dialog (the server settings of a fresh folder) waits for an answer.

#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class tst_ClientProgram final : public QObject
{
    Q_OBJECT

private slots:
    void endsOnSignal_data();
    void endsOnSignal();
};

void tst_ClientProgram::endsOnSignal_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void tst_ClientProgram::endsOnSignal()
{
    QFETCH(int, sig);
    const QString program = testsupport::binaryDir() + QStringLiteral("/client/app/TallyvanClient");
    if (!QFileInfo(program).isExecutable())
        QSKIP("the client program is not built");
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    client.setProcessEnvironment(env);
    client.start(program, {QStringLiteral("--root"), root.path()});
    QVERIFY(client.waitForStarted());
    // Its folders are made first; the first dialog follows.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(root.filePath(QStringLiteral("set"))).isDir(), 30000);
    QTest::qWait(1000);
    QCOMPARE(::kill(pid_t(client.processId()), sig), 0);
    QVERIFY2(client.waitForFinished(30000), "the program kept running");
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_ClientProgram)
#include "tst_clientprogram.moc"
