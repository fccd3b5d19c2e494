// 100,000 delivery notes through the view shdzbst: into a data packet, its XML form and
// its binary form, against isql-fb printing the same query to /dev/null.  Each of our
// runs attaches, queries and detaches, as isql does.
//
//   build/bench/db/bench_db [--rows=N] [--benchmark_...]

#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "tools/sqlscript/SqlScript.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace platform::db;

namespace {

// Also the row count each query must return and the basis of every rate, so it must not change
// once the database is built.
int g_rows = 100000;
QTemporaryDir *g_dir = nullptr;
QString g_path;
// Filled only by a benchmark that ran to its end. A missing name means it was filtered out or
// skipped, which the summary in main checks for.
std::map<std::string, double> g_seconds; // mean seconds per run

// Creates the account set from its SQL script, one statement at a time, then fills it with a
// single block. Any failure returns false with the reason in *error, and main stops there.
bool buildDatabase(QString *error)
{
    QFile file(QStringLiteral(TALLYVAN_ACCOUNT_SQL));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + file.fileName();
        return false;
    }
    QList<tools::ScriptStatement> statements;
    if (!tools::splitSqlScript(QString::fromUtf8(file.readAll()), &statements, error))
        return false;
    Database db;
    if (!db.create(g_path, {}, error))
        return false;
    for (const auto &s : statements) {
        // The script's line number goes in front of the database's message, so a broken statement
        // can be found in the file.
        if (!db.execute(s.sql, {}, error)) {
            *error = QStringLiteral("line %1: ").arg(s.line) + *error;
            return false;
        }
    }
    // A handful of customers and handlers; the notes name them so the view's joins match.
    const QString fill = QStringLiteral(R"(
execute block as
  declare i integer = 0;
begin
  while (i < 20) do begin
    insert into wldwzl (id, dwmc, lxr, lxdh, lbbh)
      values ('W' || :i, '客户公司' || :i || ' O''Neil', '联系人', '0571-8888' || :i, null);
    insert into ygzl (id, ygxm, kdl) values ('Y' || :i, '经手人' || :i, 0);
    i = i + 1;
  end
  i = 0;
  while (i < %1) do begin
    insert into shdzb (lsh, djbh, ddh, wldw, dflxr, dfdh, dfdz, jsr, cydw, yf, djje, yhje,
                       yjje, fphm, ywrq, lrsj, lry, bz, wldwxx, wlxx, yx, ysh)
    values (lpad(:i, 17, '0'), 'SH' || lpad(:i, 10, '0'), 'DD' || :i,
            '客户公司' || mod(:i, 20) || ' O''Neil', '收货人', '13800000000',
            '浙江省杭州市西湖区文三路' || :i || '号', '经手人' || mod(:i, 20), null,
            10.5, 1234.5678 + :i, 4.5, mod(:i, 3) * 100, 'FP' || :i,
            dateadd(mod(:i, 3650) day to date '2016-01-01'),
            dateadd(:i second to timestamp '2016-01-01 08:00:00'), '管理员',
            '备注 remark ' || :i, 0, 1, 1, mod(:i, 2));
    i = i + 1;
  end
end)")
                             .arg(g_rows);
    // Customers and handlers repeat every 20 notes: note 25 names 客户公司5 O'Neil and 经手人5, both
    // inserted by the first loop. Detaching explicitly lets a failure there be reported too.
    return db.execute(fill, {}, error) && db.detach(error);
}

// One text for both sides, so isql-fb and our runs are compared on the same query.
const QString &query()
{
    static const QString sql = QStringLiteral("select * from shdzbst");
    return sql;
}

// Times attach, query, consume and detach as one run. The consume function receives the finished
// packet and returns a value that depends on its work.
template <typename F> void runOurs(benchmark::State &state, const char *name, F &&consume)
{
    QElapsedTimer timer;
    qint64 total = 0;
    for (auto _ : state) {
        timer.start();
        {
            Database db;
            QString error;
            // Returning after SkipWithError leaves this name out of g_seconds, so no ratio is
            // printed for it.
            if (!db.attach(g_path, {}, &error)) {
                state.SkipWithError(error.toUtf8().constData());
                return;
            }
            // Declared after db, so it is destroyed before the attachment it uses.
            Transaction transaction(db, TransactionMode::ReadOnly);
            DataPacket packet = transaction.query(query());
            // Fewer or more rows than were inserted would make the rate meaningless.
            if (packet.rowCount() != g_rows) {
                state.SkipWithError("wrong row count");
                return;
            }
            // Keeps the compiler from dropping a conversion whose result is otherwise unused.
            benchmark::DoNotOptimize(consume(packet));
            transaction.commit();
        } // the packet and the attachment are released inside the measured time
        total += timer.nsecsElapsed();
    }
    // The library divides this by the elapsed time: 3 iterations of 100,000 rows are 300,000 rows
    // over the whole run.
    state.counters["rows/s"] = benchmark::Counter(double(g_rows) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
    // Nanoseconds over all iterations become mean seconds: 1.5e9 ns in 3 runs is 0.5.
    g_seconds[name] = double(total) / 1e9 / double(state.iterations());
}

// The time covers the whole process, from starting isql-fb to its exit, to match the attach and
// detach in our runs.
void BM_IsqlToDevNull(benchmark::State &state)
{
    QElapsedTimer timer;
    qint64 total = 0;
    for (auto _ : state) {
        timer.start();
        QProcess isql;
        isql.setStandardOutputFile(QProcess::nullDevice());
        isql.setStandardErrorFile(QProcess::nullDevice());
        isql.start(QStringLiteral("isql-fb"),
                   {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), g_path});
        // The query goes in through standard input. Closing the channel signals the end of input;
        // without it isql-fb would wait for more and never exit by itself.
        isql.write((query() + QStringLiteral(";\n")).toUtf8());
        isql.closeWriteChannel();
        // Also false when the program could not be started, so a machine without isql-fb ends up
        // here. The limit is ten minutes.
        if (!isql.waitForFinished(600000) || isql.exitCode() != 0) {
            state.SkipWithError("isql-fb failed");
            return;
        }
        total += timer.nsecsElapsed();
    }
    state.counters["rows/s"] = benchmark::Counter(double(g_rows) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
    g_seconds["isql"] = double(total) / 1e9 / double(state.iterations());
}

// Counts rows without converting, so the other two minus this one show the cost of XML and of the
// binary form.
void BM_QueryToPacket(benchmark::State &state)
{
    runOurs(state, "packet", [](const DataPacket &p) { return p.rowCount(); });
}

void BM_QueryToXml(benchmark::State &state)
{
    runOurs(state, "xml", [](const DataPacket &p) { return p.toXml().size(); });
}

void BM_QueryToBinary(benchmark::State &state)
{
    runOurs(state, "binary", [](const DataPacket &p) { return p.toBinary().size(); });
}

// Real time is needed because isql-fb works in a child process, whose processor time would not be
// counted here.
BENCHMARK(BM_IsqlToDevNull)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_QueryToPacket)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_QueryToXml)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_QueryToBinary)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The option stays in argv; Initialize leaves arguments it does not know alone.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rows=", 7) == 0)
            g_rows = std::atoi(argv[i] + 7);
    }
    // Removes the database when main returns, so it has to outlive the benchmarks.
    QTemporaryDir dir;
    g_dir = &dir;
    g_path = dir.filePath(QStringLiteral("data.mdb"));
    QString error;
    std::fprintf(stderr, "building %d delivery notes...\n", g_rows);
    if (!buildDatabase(&error)) {
        std::fprintf(stderr, "cannot build the database: %s\n", error.toUtf8().constData());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Every ratio needs isql-fb's mean as its divisor. With 0.5 s against 2 s the line reads
    // 0.25x, so below 1 is faster than isql-fb.
    if (g_seconds.count("isql")) {
        for (const char *name : {"packet", "xml", "binary"}) {
            if (g_seconds.count(name))
                std::printf("%-7s %8.0f rows/s, %.2fx isql-fb\n", name, g_rows / g_seconds[name],
                            g_seconds[name] / g_seconds["isql"]);
        }
        std::printf("isql-fb %8.0f rows/s\n", g_rows / g_seconds["isql"]);
    }
    return 0;
}
