// Saving a delivery note of 100 lines: through dmDjbcA over loopback with the read-back of
// its master row and its lines, against the same statements run directly on the account
// set (one attachment held open, one transaction, serial and number filled in by hand, the
// same read-back).

#include "bench/support/BenchClient.h"
#include "client/documents/DanJuXinXiLogic.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/prompts/Prompts.h"
#include "shared/IniUtils.h"
#include "shared/MD5.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kZt = QStringLiteral("zt001");
// Used as the login name, as the note's handler and as the user passed to saveSql.
const QString kAdmin = QStringLiteral("默认员工");

using benchclient::fail;

// Builds the statements once for both benchmarks. They still contain the serial and number
// placeholders, so the same list can be saved again and again as new notes. The header total
// agrees with the lines: 100 x 10.00 = 1000.
QStringList note100()
{
    shd::Header h;
    h.jsr = kAdmin;
    h.wldw = QStringLiteral("甲公司");
    h.ywrq = QDate(2016, 12, 3);
    h.djje = QStringLiteral("1000");
    // The values of each row below follow the order of these columns, so a change here needs the
    // same change there.
    const QList<shd::SaveColumn> cols{{"SPMC", true, 4}, {"XHGG", true, 4}, {"DW", true, 4},
                                      {"DJ", false, 2},  {"SL", false, 2},  {"JE", false, 2}};
    QList<QStringList> rows;
    for (int i = 0; i < 100; ++i)
        rows.append({QStringLiteral("商品%1").arg(i), QStringLiteral("型号"), QStringLiteral("个"),
                     QStringLiteral("2.50"), QStringLiteral("4.00"), QStringLiteral("10.00")});
    QString error;
    return shd::saveSql(shd::Add, h, kAdmin, {}, cols, rows, 2, &error);
}

// Members are destroyed in reverse order: the client goes first, then the prompts, and the server
// last. The scope takes the address of prompts and therefore has to follow it.
struct Setup
{
    testsupport::TestServer server;
    QTemporaryDir root;
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope{&prompts};
    std::unique_ptr<TDm1> dm;

    Setup()
    {
        QString error;
        // An invalid server ends the test before runSql is called. The message joins both texts,
        // because either step may be the one that failed.
        if (!server.isValid() ||
            !server.runSql(kZt, {"insert into wldwzl(id, dwmc) values ('1', '甲公司')"}, &error))
            fail(server.error() + error);
        benchclient::clientSettings(root.path(), server.port(), server.password(), kZt);
        dm = benchclient::loggedIn(prompts, kAdmin);
        dm->StopCmdHread();
    }
};

// Server start, login and building the statements stay outside the loop. Each iteration saves the
// note, then uses the serial handed back in lsh to load it again.
void BM_SaveThroughServer(benchmark::State &state)
{
    Setup s;
    const QStringList exe = note100();
    danju::Target t;
    t.zTbName = QStringLiteral("Shdzb");
    t.zStName = QStringLiteral("Shdzbst");
    t.tjQx = 8;
    for (auto _ : state) {
        QString lsh;
        s.prompts.shown.clear();
        if (!danju::SaveToDb(*s.dm, shd::Add, exe,
                             {shd::cmdSql(QStringLiteral("select *"), shd::Add, {})}, t, lsh))
            fail(s.prompts.messages().join('\n'));
        // loadSql gives the master row's query first and the lines' query second, so index 1 must
        // hold all 100 lines.
        const auto back = danju::query(*s.dm, shd::loadSql("select *", "select *", lsh));
        if (!back || back->at(1).rowCount() != 100)
            fail(QStringLiteral("read-back"));
        // Drop the commands queued on this client, so the queue does not grow from one iteration
        // to the next.
        while (s.dm->CmdList().CmdCount() > 0)
            s.dm->CmdList().DelFirstCommand();
    }
}

// What the server does for one save, on an attachment of the bench's own: the statements in
// one transaction with serial and number filled in, then the same read-back.
void BM_SaveDirect(benchmark::State &state)
{
    // The saves below bypass the server and client, but the account set and its customer row come
    // from here.
    Setup s;
    const QStringList exe = note100();
    platform::db::Database db;
    QString error;
    if (!db.attach(s.server.databasePath(kZt), {}, &error))
        fail(error);
    qint64 n = 0;
    for (auto _ : state) {
        // A new serial per iteration, D1 to D30, keeps the notes apart. With a repeated one the
        // read-back would count the lines of two notes, 200 instead of 100.
        const QString lsh = QStringLiteral("D%1").arg(++n);
        try {
            platform::db::Transaction tr(db);
            // Each statement is copied because replace changes the string in place; exe has to
            // keep its placeholders for the next iteration.
            for (QString sql : exe)
                tr.execute(sql.replace(shd::SerialPlaceholder, lsh)
                               .replace(shd::NumberPlaceholder, QStringLiteral("DB%1").arg(n)));
            tr.commit();
            // Opened only after the commit, since another transaction cannot see uncommitted rows.
            platform::db::Transaction read(db, platform::db::TransactionMode::ReadOnly);
            const QStringList back = shd::loadSql("select *", "select *", lsh);
            // The master row is fetched only so that the work matches the other benchmark; its
            // result is not used.
            read.query(back.at(0));
            if (read.query(back.at(1)).rowCount() != 100)
                fail(QStringLiteral("read-back"));
        } catch (const std::exception &e) {
            fail(QString::fromUtf8(e.what()));
        }
    }
}

} // namespace

// A fixed count makes both benchmarks save the same number of notes, so their tables grow alike.
BENCHMARK(BM_SaveThroughServer)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_SaveDirect)->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
