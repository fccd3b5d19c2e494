// Propagation of a change between clients over loopback: a client saves a delivery note
// through dmDjbcA; measured is the time until another client's window receives the command
// through that client's polling thread and dispatcher.  Ten clients: nine save in turn, the
// tenth watches.  Every save must reach the watcher's window and the local queue of every
// other client.  Saves start at random moments.  TALLYVAN_PROPAGATION_SAVES sets the number
// of saves (default 1000).  As on the real server, the session clock advances once a minute
// and a session that has not polled for ten minutes expires: every client, savers included,
// runs the client's own polling thread from its login, so long runs keep their sessions.
// Failed saves are counted beside the latencies, with their texts on stderr.

#include "bench/support/BenchClient.h"
#include "client/shell/BaseForm.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/prompts/Prompts.h"
#include "shared/IniUtils.h"
#include "shared/MD5.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMap>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

using platform::OleVariant;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kClients = 10;
const QString kZt = QStringLiteral("zt001");
const QString kCustomer = QStringLiteral("甲公司");

class WatchWindow final : public TFrmBase
{
public:
    QHash<qint64, Clock::time_point> arrived;
    void ExecuteCmd(const TCommandInfo &Cmd) override
    {
        if (Cmd.MessageID == cmd::RecordAdded)
            arrived.insert(Cmd.Par2.toInt64(), Clock::now());
    }
};

OleVariant texts(const QStringList &list)
{
    QList<OleVariant> elements;
    for (const QString &s : list)
        elements << OleVariant(s);
    return OleVariant::array(elements);
}

using benchclient::fail;

void BM_Propagation(benchmark::State &state)
{
    testsupport::TestServer server;
    if (!server.isValid())
        fail(server.error());
    QString error;
    if (!server.runSql(
            kZt, {QStringLiteral("insert into wldwzl(id, dwmc) values ('1', '%1')").arg(kCustomer)},
            &error))
        fail(error);
    for (int i = 0; i < kClients; ++i) {
        if (!server.addOperator(kZt, QStringLiteral("b%1").arg(i), QStringLiteral("op%1").arg(i),
                                QString(), testsupport::TestServer::allRights(), &error))
            fail(error);
    }

    QTemporaryDir root;
    benchclient::clientSettings(root.path(), server.port(), server.password(), kZt);

    // The main window's minute timer, which expiry counts in.
    QTimer minute;
    QObject::connect(&minute, &QTimer::timeout, [&server] { server.tick().Advance(); });
    minute.start(60'000);

    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    std::vector<std::unique_ptr<TDm1>> clients;
    for (int i = 0; i < kClients; ++i)
        clients.push_back(benchclient::loggedIn(prompts, QStringLiteral("op%1").arg(i)));
    // Let the logins' notices arrive, then start from empty queues.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (auto &dm : clients) {
        while (dm->CmdList().CmdCount() > 0)
            dm->CmdList().DelFirstCommand();
    }
    TDm1 &watcher = *clients.back();
    watcher.tmr1().start(TDm1::DispatchIntervalMs);
    WatchWindow window;

    const QStringList note{
        QStringLiteral("insert into shdzb(lsh, djbh, wldw, jsr, ywrq, lrsj, lry, yx) values "
                       "('||L|S|H||', '||D|J|B|H||', '%1', 'op0', '2016-12-3', "
                       "current_timestamp, 'op0', 1)")
            .arg(kCustomer),
        QStringLiteral("insert into shdcb(lsh, xh, spmc, dw, dj, sl, je) values "
                       "('||L|S|H||', 1, '商品1', '个', 2.5, 2, 5)")};
    const OleVariant exe = texts(note);
    const OleVariant open =
        texts({QStringLiteral("select lsh, djbh, wldw from shdzb where lsh = '||L|S|H||'")});

    std::vector<double> latencies;
    int lost = 0;
    int failedSaves = 0;
    QMap<QString, int> failures; // text -> count
    qint64 key = 0;
    QRandomGenerator jitter(20261231);
    for (auto _ : state) {
        // A pause of random length (not timed) so that saves fall at every phase of the
        // watcher's poll and dispatch cycles instead of locking onto them.
        state.PauseTiming();
        const auto resume = Clock::now() + std::chrono::milliseconds(jitter.bounded(500));
        while (Clock::now() < resume)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.ResumeTiming();
        ++key;
        TDm1 &saver = *clients[std::size_t(key % (kClients - 1))];
        TCommandInfo c;
        c.MessageID = cmd::RecordAdded;
        c.Par1 = OleVariant(QStringLiteral("shdzbst"));
        c.Par2 = OleVariant(key);
        QString reStr;
        QString lsh;
        const auto start = Clock::now();
        if (!saver.dmDjbcA(exe, open, QxNoneNeeded, c, QStringLiteral("Shdzbst"), reStr, lsh)) {
            ++failedSaves;
            ++failures[reStr.left(200)];
            state.SetIterationTime(0);
            continue;
        }
        const auto deadline = start + std::chrono::seconds(10);
        while (!window.arrived.contains(key) && Clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (!window.arrived.contains(key)) {
            ++lost;
            state.SetIterationTime(10);
            continue;
        }
        const double seconds =
            std::chrono::duration<double>(window.arrived.value(key) - start).count();
        latencies.push_back(seconds);
        state.SetIterationTime(seconds);
    }

    // Every other client's queue holds every save too (the savers' own ones queued locally).
    std::this_thread::sleep_for(std::chrono::seconds(3));
    int queueShort = 0;
    for (int i = 0; i + 1 < kClients; ++i) {
        QSet<qint64> seen;
        TCommandList &list = clients[std::size_t(i)]->CmdList();
        while (list.CmdCount() > 0) {
            const TCommandInfo got = list.PeekFirstCommand();
            if (got.MessageID == cmd::RecordAdded)
                seen.insert(got.Par2.toInt64());
            list.DelFirstCommand();
        }
        queueShort += int(key) - failedSaves - int(seen.size());
    }
    int sessionsLeft = 0;
    for (auto &dm : clients)
        sessionsLeft += server.sessions().Session(dm->fClientID) ? 1 : 0;
    for (auto &dm : clients)
        dm->CloseDm();
    for (auto it = failures.cbegin(); it != failures.cend(); ++it)
        std::fprintf(stderr, "failed save x%d: %s\n", it.value(), qPrintable(it.key()));

    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double p) {
        return latencies.empty() ? 0.0
                                 : latencies[std::size_t(p * double(latencies.size() - 1))] * 1e3;
    };
    state.counters["saves"] = double(key);
    state.counters["median_ms"] = pct(0.5);
    state.counters["p95_ms"] = pct(0.95);
    state.counters["max_ms"] = latencies.empty() ? 0.0 : latencies.back() * 1e3;
    state.counters["lost_at_watcher"] = lost;
    state.counters["missing_in_queues"] = queueShort;
    state.counters["failed_saves"] = failedSaves;
    state.counters["sessions_alive"] = sessionsLeft;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TALLYVAN_BINARY_DIR"))
        qputenv("TALLYVAN_BINARY_DIR", TALLYVAN_DEFAULT_BINARY_DIR);
    const int saves = qEnvironmentVariableIsSet("TALLYVAN_PROPAGATION_SAVES")
                          ? qEnvironmentVariableIntValue("TALLYVAN_PROPAGATION_SAVES")
                          : 1000;
    benchmark::RegisterBenchmark("BM_Propagation", BM_Propagation)
        ->Iterations(std::max(1, saves))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
