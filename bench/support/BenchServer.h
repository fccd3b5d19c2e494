#pragma once

#include "tests/support/FirebirdServer.h"
#include "tests/support/TestServer.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

// What the benchmarks that save notes through a running server share: their settings, the
// server on either engine, and main.
namespace benchserver {

// The account set every note goes to.
inline const QString Zt = QStringLiteral("zt001");
// The customer embeddedServer() enters, whom the notes name.
inline const QString Customer = QStringLiteral("甲公司");

// The positive integer in environment variable `name`, else `fallback`.
int setting(const char *name, int fallback);

[[noreturn]] void fail(const QString &what);

// A started server with its account sets on the embedded engine and the customer the notes
// name.
std::unique_ptr<testsupport::TestServer> embeddedServer();

// A started server whose account set Zt lives on `fb`; null when this machine cannot run a
// Firebird server, the benchmark then marked skipped.
std::unique_ptr<testsupport::TestServer> serverOnDbServer(benchmark::State &state,
                                                          testsupport::FirebirdServer &fb);

// Each iteration of `state`, with the clock paused: a fresh embeddedServer() handed to `run`.
void eachEmbedded(benchmark::State &state,
                  const std::function<void(testsupport::TestServer &)> &run);

// Each iteration of `state`, with the clock paused: a fresh Firebird server and a server on
// it (serverOnDbServer) handed to `run`, the server stopped after it.
void eachOnDbServer(
    benchmark::State &state,
    const std::function<void(testsupport::TestServer &, const testsupport::FirebirdServer &)> &run);

// Runs the registered benchmarks; the server and its tools are found in the build folder
// unless TALLYVAN_BINARY_DIR says otherwise.
int runBenchmarks(int argc, char **argv);

} // namespace benchserver
