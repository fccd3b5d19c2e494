// The service over loopback:
//  - smGetSj2 of a 1,000-row query against the same query run directly on the database;
//  - 200 sessions each polling smGetCmd twice a second: the server's CPU share (its own
//    process, measured with getrusage) and the 99th-percentile poll latency.
// TALLYVAN_POLL_SECONDS shortens the polling run (default 30).

#include "platform/rpc/RpcClient.h"
#include "shared/MD5.h"
#include "shared/MyDataSet.h"
#include "shared/SCCanSuLei.h"
#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

using platform::OleVariant;
using testsupport::TestServer;

namespace {

const QString RowsQuery = QStringLiteral("select * from benchrows order by id");

TestServer &queryServer()
{
    static TestServer *server = [] {
        auto *s = new TestServer();
        if (!s->isValid()) {
            std::fprintf(stderr, "server: %s\n", qPrintable(s->error()));
            std::exit(1);
        }
        QStringList sql{QStringLiteral("create table benchrows (id integer not null primary key, "
                                       "spmc varchar(50), ggxh varchar(50), dj numeric(18,4), "
                                       "sl numeric(18,4), rq timestamp, bz varchar(200))")};
        QString error;
        if (!s->runSql(QStringLiteral("zt001"), sql, &error)) {
            std::fprintf(stderr, "schema: %s\n", qPrintable(error));
            std::exit(1);
        }
        QStringList rows;
        for (int i = 1; i <= 1000; ++i) {
            rows << QStringLiteral("insert into benchrows values (%1, '商品 %1', 'M%2 x 20', "
                                   "%3.25, %4, timestamp '2016-10-01 08:00:00' + %1, "
                                   "'备注 %1')")
                        .arg(i)
                        .arg(i % 12)
                        .arg(i % 97)
                        .arg(i % 13);
        }
        if (!s->runSql(QStringLiteral("zt001"), rows, &error)) {
            std::fprintf(stderr, "rows: %s\n", qPrintable(error));
            std::exit(1);
        }
        return s;
    }();
    return *server;
}

OleVariant sj2Request()
{
    TUser user;
    user.Name = QStringLiteral("默认员工");
    user.Pass = MD5StringHex(QString());
    TsmGetSj_in in;
    in.DbDir = QStringLiteral("zt001");
    in.User = user.ToOle();
    in.NeedQx = QxNoneNeeded;
    in.Sql = OleVariant::array({RowsQuery});
    return in.ToOle();
}

void BM_Sj2OverLoopback(benchmark::State &state)
{
    TestServer &server = queryServer();
    QString error;
    auto client = server.connect(&error);
    if (!client) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const OleVariant request = sj2Request();
    qint64 bytes = 0;
    for (auto _ : state) {
        OleVariant varOut;
        if (!TestServer::callVar(*client, QStringLiteral("smGetSj2"), request, varOut)) {
            state.SkipWithError("smGetSj2 failed");
            return;
        }
        TsmGetSj_Out out;
        out.FromOle(varOut);
        bytes = out.JgData.at(0).toString().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["xml_chars"] = double(bytes);
}
BENCHMARK(BM_Sj2OverLoopback)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The same query on an attachment of this process, giving the same XML data packet.
void BM_Sj2Direct(benchmark::State &state)
{
    TestServer &server = queryServer();
    platform::db::Database db;
    QString error;
    if (!db.attach(server.databasePath(QStringLiteral("zt001")), {}, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    for (auto _ : state) {
        TMyDataSet ds(&db);
        ds.SetCommandText(RowsQuery);
        ds.Open();
        QString xml = ds.XmlData();
        benchmark::DoNotOptimize(xml);
    }
}
BENCHMARK(BM_Sj2Direct)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// ---------------------------------------------------------------------------------------------

class HostProcess final
{
public:
    bool start(QString *error)
    {
        m_process.setProgram(QStringLiteral(TALLYVAN_TESTSERVER));
        m_process.setArguments({QStringLiteral("--sets"), QStringLiteral("zt001")});
        m_process.start();
        if (!m_process.waitForStarted(10000)) {
            *error = m_process.errorString();
            return false;
        }
        for (;;) {
            const QString line = readLine();
            if (line.isNull()) {
                *error = QStringLiteral("the test server ended");
                return false;
            }
            if (line.startsWith(QLatin1String("ERROR"))) {
                *error = line;
                return false;
            }
            if (line.startsWith(QLatin1String("PORT ")))
                m_port = quint16(line.mid(5).toUInt());
            if (line.startsWith(QLatin1String("PASSWORD "))) {
                m_password = line.mid(9);
                return true;
            }
        }
    }
    void send(const char *line)
    {
        m_process.write(line);
        m_process.write("\n");
        m_process.waitForBytesWritten(5000);
    }
    QString readLine()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(30000))
                return QString();
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    double cpuMs()
    {
        send("CPU");
        const QString line = readLine();
        return line.startsWith(QLatin1String("CPU ")) ? line.mid(4).toDouble() : -1.0;
    }
    ~HostProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            send("QUIT");
            if (!m_process.waitForFinished(20000))
                m_process.kill();
        }
    }

    quint16 m_port = 0;
    QString m_password;

private:
    QProcess m_process;
};

void BM_Poll200Sessions(benchmark::State &state)
{
    constexpr int sessions = 200;
    constexpr int threads = 20;
    const int seconds = qEnvironmentVariableIsSet("TALLYVAN_POLL_SECONDS")
                            ? qEnvironmentVariableIntValue("TALLYVAN_POLL_SECONDS")
                            : 30;
    for (auto _ : state) {
        HostProcess host;
        QString error;
        if (!host.start(&error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        // Every session logs in on its own connection first.
        std::vector<std::unique_ptr<platform::rpc::RpcClient>> clients;
        std::vector<QString> ids;
        for (int i = 0; i < sessions; ++i) {
            auto c = std::make_unique<platform::rpc::RpcClient>();
            c->setProperty(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
            c->setProperty(QStringLiteral("Port"), QString::number(host.m_port));
            c->setProperty(QStringLiteral("Password"), host.m_password);
            if (!c->open(&error)) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            TsmDlYz_In in;
            in.DbDir = QStringLiteral("zt001");
            TUser user;
            user.Name = QStringLiteral("默认员工");
            user.Pass = MD5StringHex(QString());
            TsmDlYz_Out out;
            out.YhOle = user.ToOle();
            OleVariant varOut = out.ToOle();
            if (!TestServer::callVar(*c, QStringLiteral("smDlYz"), in.ToOle(), varOut)) {
                state.SkipWithError("login failed");
                return;
            }
            out.FromOle(varOut);
            ids.push_back(out.Id);
            clients.push_back(std::move(c));
        }

        using Clock = std::chrono::steady_clock;
        host.send("MARK");
        const auto begin = Clock::now();
        const auto end = begin + std::chrono::seconds(seconds);
        std::vector<std::vector<double>> latencies(threads);
        std::atomic<int> failures = 0;
        std::vector<std::thread> pollers;
        for (int t = 0; t < threads; ++t) {
            pollers.emplace_back([&, t] {
                // Each thread serves every threads-th session; each session polls every 500 ms,
                // the sessions spread evenly over the half second.
                std::vector<Clock::time_point> due;
                std::vector<int> mine;
                for (int s = t; s < sessions; s += threads) {
                    mine.push_back(s);
                    due.push_back(begin + std::chrono::microseconds(500'000LL * s / sessions));
                }
                for (;;) {
                    const auto next = std::min_element(due.begin(), due.end());
                    if (*next >= end)
                        break;
                    std::this_thread::sleep_until(*next);
                    const int s = mine[size_t(next - due.begin())];
                    TsmGetCmd_In in;
                    in.ID = ids[size_t(s)];
                    OleVariant varOut;
                    const auto t0 = Clock::now();
                    try {
                        TestServer::callVar(*clients[size_t(s)], QStringLiteral("smGetCmd"),
                                            in.ToOle(), varOut);
                    } catch (...) {
                        ++failures;
                    }
                    latencies[size_t(t)].push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                    *next += std::chrono::milliseconds(500);
                }
            });
        }
        for (auto &p : pollers)
            p.join();
        const double wallMs =
            std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        const double serverCpuMs = host.cpuMs();
        std::vector<double> all;
        for (const auto &l : latencies)
            all.insert(all.end(), l.begin(), l.end());
        std::sort(all.begin(), all.end());
        auto percentile = [&](double p) {
            return all.empty() ? 0.0
                               : all[std::min(all.size() - 1, size_t(p * double(all.size())))];
        };
        state.SetIterationTime(wallMs / 1000.0);
        state.counters["polls"] = double(all.size());
        state.counters["failures"] = double(failures.load());
        state.counters["server_cpu_pct_of_core"] = 100.0 * serverCpuMs / wallMs;
        state.counters["p50_ms"] = percentile(0.50);
        state.counters["p99_ms"] = percentile(0.99);
        state.counters["max_ms"] = all.empty() ? 0.0 : all.back();
    }
}
BENCHMARK(BM_Poll200Sessions)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TALLYVAN_BINARY_DIR"))
        qputenv("TALLYVAN_BINARY_DIR", TALLYVAN_DEFAULT_BINARY_DIR);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
