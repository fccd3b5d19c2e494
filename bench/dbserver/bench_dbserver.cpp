// Delivery notes saved through smDjbcA over loopback, 20 clients x 25 notes at once, against an
// account set on the embedded engine and one on a Firebird server (Debian's firebird3.0-server
// program, started by the benchmark on a free port) in the same run: notes per second each.
// TALLYVAN_BENCH_CLIENTS and TALLYVAN_BENCH_NOTES change the 20 and the 25.

#include "bench/support/BenchServer.h"
#include "platform/rpc/RpcClient.h"
#include "shared/SCCanSuLei.h"
#include "tests/support/DbServerSet.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using benchserver::fail;
using benchserver::setting;
using benchserver::Zt;
using platform::OleVariant;
using testsupport::FirebirdServer;
using testsupport::TestServer;

namespace {

constexpr int Lines = 10;

// Every client saves its notes, all starting together; the counters of the run.
void runSavers(benchmark::State &state, TestServer &server)
{
    const int clients = setting("TALLYVAN_BENCH_CLIENTS", 20);
    const int notes = setting("TALLYVAN_BENCH_NOTES", 25);
    std::vector<std::unique_ptr<platform::rpc::RpcClient>> links;
    for (int i = 0; i < clients; ++i) {
        QString error;
        links.push_back(server.connect(&error));
        if (!links.back())
            fail(error);
    }
    const OleVariant request = testsupport::NoteRequest(Zt, Lines);
    const OleVariant reply = testsupport::NoteReply();
    // Warm-up: each client previews a number at once, so the pool holds its connections
    // before the clock starts, as it does once clients have logged in.
    {
        TsmGetNewBianHao_in preview{{}, QString(), QStringLiteral("Shdzbst"), Zt};
        const OleVariant previewIn = preview.ToOle();
        std::barrier ready(clients);
        std::vector<std::thread> warm;
        for (int c = 0; c < clients; ++c) {
            warm.emplace_back([&, c] {
                ready.arrive_and_wait();
                OleVariant varOut;
                TestServer::callVar(*links[size_t(c)], QStringLiteral("smGetNewBianHao"), previewIn,
                                    varOut);
            });
        }
        for (auto &t : warm)
            t.join();
    }
    std::atomic<int> failures = 0;
    std::barrier start(clients + 1);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            start.arrive_and_wait();
            for (int n = 0; n < notes; ++n) {
                OleVariant varOut = reply;
                if (!TestServer::callVar(*links[size_t(c)], QStringLiteral("smDjbcA"), request,
                                         varOut)) {
                    if (++failures == 1) {
                        TsmDjbcA_out out;
                        out.FromOle(varOut);
                        std::fprintf(stderr, "first failed save: %s\n", qPrintable(out.ReStr));
                    }
                }
            }
        });
    }
    state.ResumeTiming();
    const auto begin = std::chrono::steady_clock::now();
    start.arrive_and_wait();
    for (auto &t : threads)
        t.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.PauseTiming();
    const int saved = clients * notes - failures.load();
    state.counters["notes_per_s"] = double(saved) / seconds;
    state.counters["failed"] = failures.load();
    state.counters["notes"] = saved;
    if (failures.load() > 0)
        std::fprintf(stderr, "log: %s\n", qPrintable(server.logText().left(2000)));
}

void BM_SaversEmbedded(benchmark::State &state)
{
    benchserver::eachEmbedded(state, [&](TestServer &server) { runSavers(state, server); });
}

void BM_SaversDbServer(benchmark::State &state)
{
    benchserver::eachOnDbServer(
        state, [&](TestServer &server, const FirebirdServer &) { runSavers(state, server); });
}

BENCHMARK(BM_SaversEmbedded)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaversDbServer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return benchserver::runBenchmarks(argc, argv);
}
