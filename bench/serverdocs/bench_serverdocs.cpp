// Delivery notes saved through smDjbcA over loopback against the same inserts run directly on
// the database.
//  - BM_DjbcAOverLoopback: 50 connections, each saving 100 notes of 10 lines at once; notes per
//    second, 99th-percentile save latency and the number of duplicate document numbers.
//  - BM_DirectInserts: the same 5,000 notes, one transaction each, on one attachment.
//  - BM_DirectInsertsConcurrent: the same, 50 threads with an attachment each.
//  - BM_DjbcAInProcess: the save routine itself, one save after the other, no transport.
// TALLYVAN_BENCH_CLIENTS and TALLYVAN_BENCH_NOTES change the 50 and the 100.

#include "bench/support/BenchServer.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/rpc/RpcClient.h"
#include "server/DjBatch.h"
#include "shared/MD5.h"
#include "shared/SCCanSuLei.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <thread>
#include <vector>

using benchserver::Customer;
using benchserver::embeddedServer;
using benchserver::fail;
using benchserver::setting;
using benchserver::Zt;
using platform::OleVariant;
using testsupport::TestServer;

namespace {

const QString Handler = QStringLiteral("默认员工");
constexpr int Lines = 10;

// The statements of one note; lsh and djbh are the placeholders or real values.
QStringList noteSql(const QString &lsh, const QString &djbh)
{
    QStringList sql{QStringLiteral("insert into shdzb(lsh, djbh, wldw, jsr, ywrq, lrsj, lry, djje, "
                                   "yx) values ('%1', '%2', '%3', '%4', '2016-12-3', "
                                   "current_timestamp, '%4', 110, 1)")
                        .arg(lsh, djbh, Customer, Handler)};
    for (int i = 1; i <= Lines; ++i) {
        sql << QStringLiteral("insert into shdcb(lsh, xh, spmc, xhgg, dw, dj, sl, je) values "
                              "('%1', %2, '商品%2', 'M%2', '个', 2.5, %2, %3)")
                   .arg(lsh)
                   .arg(i)
                   .arg(2.5 * i);
    }
    return sql;
}

// Note k written directly, numbers made up front, in one transaction.
void insertNote(platform::db::Database &db, int k)
{
    const QString lsh = QStringLiteral("2016120300%1").arg(k, 7, 10, QLatin1Char('0'));
    const QString djbh = QStringLiteral("No-201612%1").arg(k, 4, 10, QLatin1Char('0'));
    platform::db::Transaction tr(db);
    for (const QString &sql : noteSql(lsh, djbh))
        tr.execute(sql);
    tr.commit();
}

// Lets the waiting threads go at once and times them until the last has finished; the seconds.
double runTogether(benchmark::State &state, std::barrier<> &start,
                   std::vector<std::thread> &threads)
{
    state.ResumeTiming();
    const auto begin = std::chrono::steady_clock::now();
    start.arrive_and_wait();
    for (auto &t : threads)
        t.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.PauseTiming();
    return seconds;
}

QString scalar(TestServer &server, const QString &sql)
{
    platform::db::Database db;
    QString error;
    if (!db.attach(server.databasePath(Zt), {}, &error))
        fail(error);
    const auto packet = db.query(sql, {}, &error);
    if (!packet || packet->rowCount() != 1)
        fail(error);
    return packet->value(0, 0).displayText();
}

void BM_DjbcAOverLoopback(benchmark::State &state)
{
    const int clients = setting("TALLYVAN_BENCH_CLIENTS", 50);
    const int notes = setting("TALLYVAN_BENCH_NOTES", 100);
    for (auto _ : state) {
        state.PauseTiming();
        auto server = embeddedServer();
        std::vector<std::unique_ptr<platform::rpc::RpcClient>> links;
        for (int i = 0; i < clients; ++i) {
            QString error;
            links.push_back(server->connect(&error));
            if (!links.back())
                fail(error);
        }
        TUser user;
        user.Name = Handler;
        user.Pass = MD5StringHex(QString());
        TsmDjbcA_in in;
        in.User = user.ToOle();
        in.NeedQx = QxNoneNeeded;
        in.ExeSql =
            StrArrToOle(noteSql(QStringLiteral("||L|S|H||"), QStringLiteral("||D|J|B|H||")));
        in.OpenSql = StrArrToOle({QStringLiteral("select * from shdzbst where lsh = '||L|S|H||'")});
        in.StName = QStringLiteral("Shdzbst");
        in.DbDir = Zt;
        const OleVariant request = in.ToOle();
        TsmDjbcA_out out;
        out.Cmd.MessageID = cmd::RecordAdded;
        out.Cmd.Par1 = in.StName;
        const OleVariant reply = out.ToOle();

        // Warm-up: every connection makes a call at once, so the pool holds its connections
        // before the clock starts, as it does once clients have logged in.
        {
            TsmGetNewBianHao_in preview{{}, QString(), in.StName, Zt};
            const OleVariant previewIn = preview.ToOle();
            std::barrier ready(clients);
            std::vector<std::thread> warm;
            for (int c = 0; c < clients; ++c) {
                warm.emplace_back([&, c] {
                    ready.arrive_and_wait();
                    for (int i = 0; i < 3; ++i) {
                        OleVariant varOut;
                        TestServer::callVar(*links[size_t(c)], QStringLiteral("smGetNewBianHao"),
                                            previewIn, varOut);
                    }
                });
            }
            for (auto &t : warm)
                t.join();
        }

        std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
        std::atomic<int> failures = 0;
        std::barrier start(clients + 1);
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                auto &mine = latencies[size_t(c)];
                mine.reserve(size_t(notes));
                start.arrive_and_wait();
                for (int n = 0; n < notes; ++n) {
                    OleVariant varOut = reply;
                    const auto t0 = std::chrono::steady_clock::now();
                    const bool ok = TestServer::callVar(*links[size_t(c)],
                                                        QStringLiteral("smDjbcA"), request, varOut);
                    const auto t1 = std::chrono::steady_clock::now();
                    if (!ok)
                        ++failures;
                    mine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                }
            });
        }
        const double seconds = runTogether(state, start, threads);

        std::vector<double> all;
        for (const auto &l : latencies)
            all.insert(all.end(), l.begin(), l.end());
        std::sort(all.begin(), all.end());
        const int saved = scalar(*server, QStringLiteral("select count(*) from shdzb")).toInt();
        const int distinct =
            scalar(*server, QStringLiteral("select count(distinct djbh) from shdzb")).toInt();
        state.counters["notes_per_s"] = double(saved) / seconds;
        state.counters["p99_ms"] = all.empty() ? 0.0 : all[size_t(double(all.size()) * 0.99)];
        state.counters["p50_ms"] = all.empty() ? 0.0 : all[all.size() / 2];
        state.counters["failed"] = failures.load();
        state.counters["duplicate_numbers"] = saved - distinct;
        state.counters["notes"] = saved;
        links.clear();
        server.reset();
        state.ResumeTiming();
    }
}

// One attachment to the server's database, no transport: `save(db, n)` for n = 1..total, timed,
// counted as notes per second.
template <typename Save> void timeInProcess(benchmark::State &state, Save save)
{
    const int total = setting("TALLYVAN_BENCH_CLIENTS", 50) * setting("TALLYVAN_BENCH_NOTES", 100);
    for (auto _ : state) {
        state.PauseTiming();
        auto server = embeddedServer();
        server->stop();
        platform::db::Database db;
        QString error;
        if (!db.attach(server->databasePath(Zt), {}, &error))
            fail(error);
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        for (int n = 1; n <= total; ++n)
            save(db, n);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.PauseTiming();
        state.counters["notes_per_s"] = double(total) / seconds;
        db.detach();
        server.reset();
        state.ResumeTiming();
    }
}

void BM_DirectInserts(benchmark::State &state)
{
    timeInProcess(state, [](platform::db::Database &db, int n) { insertNote(db, n); });
}

void BM_DjbcAInProcess(benchmark::State &state)
{
    const QStringList sql = noteSql(QStringLiteral("||L|S|H||"), QStringLiteral("||D|J|B|H||"));
    const TDjEnv env;
    timeInProcess(state, [&](platform::db::Database &db, int) {
        QString lsh, reStr;
        if (!djbatch::DjbcA(db, env, QStringLiteral("Shdzbst"), sql, &lsh, &reStr))
            fail(reStr);
    });
}

// The same workload written directly: every connection a thread with its own attachment, the
// numbers made up front.
void BM_DirectInsertsConcurrent(benchmark::State &state)
{
    const int clients = setting("TALLYVAN_BENCH_CLIENTS", 50);
    const int notes = setting("TALLYVAN_BENCH_NOTES", 100);
    for (auto _ : state) {
        state.PauseTiming();
        auto server = embeddedServer();
        server->stop();
        const QString path = server->databasePath(Zt);
        std::barrier start(clients + 1);
        std::atomic<int> failures = 0;
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                platform::db::Database db;
                QString error;
                if (!db.attach(path, {}, &error))
                    fail(error);
                start.arrive_and_wait();
                for (int n = 0; n < notes; ++n) {
                    try {
                        insertNote(db, c * notes + n + 1);
                    } catch (const platform::db::DbError &) {
                        ++failures;
                    }
                }
            });
        }
        const double seconds = runTogether(state, start, threads);
        state.counters["notes_per_s"] = double(clients * notes) / seconds;
        state.counters["failed"] = failures.load();
        server.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_DjbcAInProcess)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DjbcAOverLoopback)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectInserts)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectInsertsConcurrent)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return benchserver::runBenchmarks(argc, argv);
}
