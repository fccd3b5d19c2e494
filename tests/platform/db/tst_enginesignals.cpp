// The engine sets handlers for SIGINT and SIGTERM when it starts, which shut its databases down
// and leave the process running.  A program's own handlers must survive the engine's start.
// Its own test program: the engine starts once per process.

#include "platform/db/Database.h"

#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

void programHandler(int) {}

void (*handlerOf(int sig))(int)
{
    struct sigaction now = {};
    sigaction(sig, nullptr, &now);
    return now.sa_handler;
}

} // namespace

class tst_EngineSignals final : public QObject
{
    Q_OBJECT

private slots:
    void programHandlersSurviveTheEngineStart();
};

void tst_EngineSignals::programHandlersSurviveTheEngineStart()
{
    struct sigaction own = {};
    own.sa_handler = programHandler;
    sigemptyset(&own.sa_mask);
    for (int sig : {SIGTERM, SIGINT})
        QCOMPARE(sigaction(sig, &own, nullptr), 0);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    platform::db::Database db;
    QString error;
    QVERIFY2(db.create(dir.filePath(QStringLiteral("a.fdb")), {}, &error), qPrintable(error));
    QVERIFY2(db.execute(QStringLiteral("create table t (i integer)"), {}, &error),
             qPrintable(error));
    db.detach();
    QVERIFY2(db.attach(dir.filePath(QStringLiteral("a.fdb")), {}, &error), qPrintable(error));

    QVERIFY(handlerOf(SIGTERM) == programHandler);
    QVERIFY(handlerOf(SIGINT) == programHandler);
}

QTEST_GUILESS_MAIN(tst_EngineSignals)
#include "tst_enginesignals.moc"
