// Delivery notes saved through smDjbcA by one client over loopback while the month already
// holds many numbers: none, the serial's whole width (0 past its end) and 2,000 numbers past
// its end, on the embedded engine and on a Firebird server in the same run.  Notes per second
// each; a save should cost the same whatever the month holds.
// TALLYVAN_BENCH_NOTES changes the 300 notes of each case.

#include "bench/support/BenchServer.h"
#include "platform/rpc/RpcClient.h"
#include "shared/BianHaoGuiZe.h"
#include "shared/SCCanSuLei.h"
#include "shared/SqlText.h"
#include "tests/support/DbServerSet.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

using benchserver::fail;
using benchserver::setting;
using benchserver::Zt;
using platform::OleVariant;
using testsupport::FirebirdServer;
using testsupport::TestServer;

namespace {

constexpr int Lines = 10;
constexpr int Warmup = 5;

using RunSql = std::function<bool(const QStringList &, QString *)>;

// Fills this month of the template's delivery-note rule: state.range(0) < 0 leaves it empty,
// otherwise every serial of the width plus state.range(0) longer ones.
void fillMonth(benchmark::State &state, const RunSql &run, const TBianHaoGuiZeInfo &rule)
{
    if (state.range(0) < 0)
        return;
    const QString head = BianHaoTou(rule, QDate::currentDate());
    qint64 full = 1;
    for (int i = 0; i < rule.Sun; ++i)
        full *= 10;
    const qint64 last = full - 1 + state.range(0);
    QString error;
    if (!run({QStringLiteral("execute block as declare i bigint = 1; declare t varchar(30); "
                             "begin while (i <= %2) do begin t = cast(i as varchar(20)); "
                             "if (char_length(t) < %3) then t = lpad(t, %3, '0'); "
                             "insert into shdzb(lsh, djbh, yx) values ('B' || :i, %1 || :t, 1); "
                             "i = i + 1; end end")
                  .arg(SqlQuoted(head))
                  .arg(last)
                  .arg(rule.Sun)},
             &error))
        fail(error);
}

void runSaves(benchmark::State &state, TestServer &server)
{
    const int notes = setting("TALLYVAN_BENCH_NOTES", 300);
    QString error;
    const auto link = server.connect(&error);
    if (!link)
        fail(error);
    const OleVariant request = testsupport::NoteRequest(Zt, Lines);
    const OleVariant reply = testsupport::NoteReply();
    const auto save = [&] {
        OleVariant varOut = reply;
        if (TestServer::callVar(*link, QStringLiteral("smDjbcA"), request, varOut))
            return true;
        TsmDjbcA_out out;
        out.FromOle(varOut);
        fail(QStringLiteral("failed save: ") + out.ReStr + u'\n' + server.logText().left(2000));
        return false;
    };
    // The first save of a month also finds where the month stands; the rest is steady.
    for (int i = 0; i < Warmup; ++i)
        save();
    state.ResumeTiming();
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < notes; ++i)
        save();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.PauseTiming();
    state.counters["notes_per_s"] = notes / seconds;
    state.counters["ms_per_note"] = 1000.0 * seconds / notes;
}

TBianHaoGuiZeInfo ruleOf(const QString &stm, const QString &qz, const QString &bhw)
{
    TBianHaoGuiZeInfo rule;
    QString error;
    if (!BianHaoGuiZeFromRow(stm, qz, bhw, rule, &error))
        fail(QStringLiteral("rule: ") + error);
    return rule;
}

void BM_SavesEmbedded(benchmark::State &state)
{
    benchserver::eachEmbedded(state, [&](TestServer &server) {
        QString error;
        platform::db::Database db;
        if (!db.attach(server.databasePath(Zt), {}, &error))
            fail(error);
        const auto row = db.query(QStringLiteral("select stm, qz, bhw from bhgz where stm = "
                                                 "'SHDZBST'"),
                                  {}, &error);
        db.detach();
        if (!row || row->rowCount() != 1)
            fail(QStringLiteral("no delivery-note rule ") + error);
        const TBianHaoGuiZeInfo rule =
            ruleOf(row->value(0, 0).displayText(), row->value(0, 1).displayText(),
                   row->value(0, 2).displayText());
        fillMonth(
            state,
            [&](const QStringList &sql, QString *why) { return server.runSql(Zt, sql, why); },
            rule);
        runSaves(state, server);
    });
}

void BM_SavesDbServer(benchmark::State &state)
{
    benchserver::eachOnDbServer(state, [&](TestServer &server, const FirebirdServer &fb) {
        const TDbServer where = testsupport::DbServerFor(fb, server);
        const auto scalar = [&](const char *field) {
            return testsupport::ScalarOnDbServer(
                where, Zt,
                QStringLiteral("select %1 from bhgz where stm = 'SHDZBST'")
                    .arg(QLatin1String(field)));
        };
        const TBianHaoGuiZeInfo rule = ruleOf(scalar("stm"), scalar("qz"), scalar("bhw"));
        fillMonth(
            state,
            [&](const QStringList &sql, QString *why) {
                return testsupport::RunOnDbServer(where, Zt, sql, why);
            },
            rule);
        runSaves(state, server);
    });
}

// -1: an empty month; 0: the width full; 2000: that many numbers past its end.
void monthCases(benchmark::internal::Benchmark *bench)
{
    bench->Arg(-1)->Arg(0)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_SavesEmbedded)->Apply(monthCases);
BENCHMARK(BM_SavesDbServer)->Apply(monthCases);

} // namespace

int main(int argc, char **argv)
{
    return benchserver::runBenchmarks(argc, argv);
}
