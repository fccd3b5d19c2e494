/*
 * Provides what the note-saving benchmarks need around the code they time: a test server on the
 * embedded engine or on a Firebird server, loops that build a new server for each iteration, and
 * the program's entry routine. Both loops pause the clock before any set-up and call the
 * benchmark's callback with it still paused. Set-up errors go through fail(), which ends the
 * process, except that a machine without Firebird marks the benchmark skipped.
 */
#include "bench/support/BenchServer.h"

#include "tests/support/DbServerSet.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

using testsupport::TestServer;

namespace benchserver {

int setting(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    // An unset variable or text that is not a number leaves `ok` false; "0" and "-5" parse but
    // also give the fallback.
    return ok && v > 0 ? v : fallback;
}

void fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

std::unique_ptr<TestServer> embeddedServer()
{
    auto server = std::make_unique<TestServer>();
    if (!server->isValid())
        fail(QStringLiteral("server: ") + server->error());
    QString error;
    if (!server->runSql(
            Zt, {QStringLiteral("insert into wldwzl(id, dwmc) values ('1', '%1')").arg(Customer)},
            &error))
        fail(error);
    return server;
}

std::unique_ptr<TestServer> serverOnDbServer(benchmark::State &state,
                                             testsupport::FirebirdServer &fb)
{
    if (!fb.isAvailable()) {
        state.SkipWithError(qPrintable(fb.whyUnavailable()));
        return nullptr;
    }
    // Tested after isAvailable(): a machine without Firebird is a skip, but an installed one that
    // fails to come up ends the run.
    if (!fb.isValid())
        fail(QStringLiteral("database server: ") + fb.error());
    TestServer::Options options;
    // The server is created with no account sets and not started, because UseDbServer has to put
    // Zt on `fb` before start().
    options.accountSets = {};
    options.start = false;
    auto server = std::make_unique<TestServer>(options);
    QString error;
    if (!server->isValid() || !testsupport::UseDbServer(*server, fb, Zt, &error) ||
        !server->start(&error))
        fail(QStringLiteral("server: ") + server->error() + error);
    return server;
}

void eachEmbedded(benchmark::State &state, const std::function<void(TestServer &)> &run)
{
    for (auto _ : state) {
        state.PauseTiming();
        const auto server = embeddedServer();
        // `run` has to resume the clock around the part it measures and pause it again before it
        // returns.
        run(*server);
        state.ResumeTiming();
    }
}

void eachOnDbServer(
    benchmark::State &state,
    const std::function<void(TestServer &, const testsupport::FirebirdServer &)> &run)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Declared before `server`, so it is destroyed after it and the database outlives the
        // server using it.
        testsupport::FirebirdServer fb;
        const auto server = serverOnDbServer(state, fb);
        if (!server) {
            state.ResumeTiming();
            continue;
        }
        run(*server, fb);
        server->stop();
        state.ResumeTiming();
    }
}

int runBenchmarks(int argc, char **argv)
{
    // Set before any benchmark can create a server; a value the caller already gave is kept.
    if (qEnvironmentVariableIsEmpty("TALLYVAN_BINARY_DIR"))
        qputenv("TALLYVAN_BINARY_DIR", TALLYVAN_DEFAULT_BINARY_DIR);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchserver
