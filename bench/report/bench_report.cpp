// A 1,000-line sales statistics report from the default template: prepared and exported to
// PDF.  Reports pages per second and the process's peak resident memory.
#include "platform/report/DefaultTemplates.h"
#include "platform/report/Report.h"
#include "platform/report/ReportExport.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

using namespace platform;
using namespace platform::report;

namespace {

// Builds three datasets: company, conditions and the main table. Each pairs its field names with
// display names as "field=name". The tables are held by shared pointers, so they outlive this
// function.
Report statisticsReport(int rows)
{
    Report r;
    r.setTemplate(defaults::templateFor(QStringLiteral("XsMxtjAnRMb")));
    auto company = std::make_shared<TableDataSource>(
        QStringList{QStringLiteral("gsm"), QStringLiteral("Dlyh")},
        QList<QList<OleVariant>>{
            {QStringLiteral("宁波恒达五金有限公司"), QStringLiteral("李会计")}});
    r.setDataset(
        ReportDataset(QStringLiteral("系统设置"), company,
                      {QStringLiteral("gsm=公司名称"), QStringLiteral("Dlyh=当前操作员")}));
    // The end date is the 1000th day counted from 2024-01-01, which fits the 1,000 rows of one day
    // each made below. Another row count leaves this period unchanged.
    auto cond = std::make_shared<TableDataSource>(
        QStringList{QStringLiteral("QiRi"), QStringLiteral("ZhiRi"),
                    QStringLiteral("WangLaiDanWeiMin"), QStringLiteral("JinSouRenMin"),
                    QStringLiteral("ZonTiaoJian")},
        QList<QList<OleVariant>>{{QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC),
                                  QDateTime(QDate(2026, 9, 26), QTime(0, 0), Qt::UTC), QString(),
                                  QString(), QStringLiteral("全部客户")}});
    r.setDataset(ReportDataset(QStringLiteral("统计条件"), cond,
                               {"QiRi=起日", "ZhiRi=止日", "WangLaiDanWeiMin=往来单位名称",
                                "JinSouRenMin=经手人名", "ZonTiaoJian=统计条件"}));
    auto rowsTable = std::make_shared<TableDataSource>(QStringList{
        QStringLiteral("RQ"), QStringLiteral("ZSL"), QStringLiteral("PJJ"), QStringLiteral("zje")});
    const QDate first(2024, 1, 1);
    for (int i = 0; i < rows; ++i) {
        // Quantities run from 10 to 46 and raw prices from 125000 to 350000. The cycles of 37 and
        // 91 share no factor, so a pair of the two repeats only after 3,367 rows.
        const Currency quantity = Currency::fromInt(10 + i % 37);
        const Currency price = Currency::fromRaw(125000 + (i % 91) * 2500);
        // The values follow the column order of rowsTable, and the date goes in as ISO text, not
        // as a date value.
        rowsTable->addRow(
            {first.addDays(i).toString(Qt::ISODate), quantity, price, quantity * price});
    }
    r.setDataset(ReportDataset(QStringLiteral("主表"), rowsTable,
                               {"RQ=日期", "ZSL=总数量", "PJJ=均价", "zje=总金额"}));
    return r;
}

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The report is built once outside the loop; each iteration prepares it afresh and overwrites the
// same PDF.
void BM_StatisticsToPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stats.pdf"));
    Report report = statisticsReport(int(state.range(0)));
    std::int64_t pages = 0;
    for (auto _ : state) {
        QString error;
        // The export runs only if prepare() succeeded, since it writes the prepared pages.
        if (!report.prepare(&error) || !exports::toPdf(report.prepared(), path, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        // Summed over the iterations because kIsRate divides by the time of all of them: 20 pages
        // in 5 iterations would count as 100. The "pages" counter is the size of the last run
        // alone.
        pages += report.prepared().pages.size();
    }
    state.counters["pages"] = double(report.prepared().pages.size());
    state.counters["pages_per_s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
    state.counters["peak_rss_MB"] = double(peakRssKb()) / 1024.0;
}
// At least three seconds of running evens out the rate.
BENCHMARK(BM_StatisticsToPdf)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same report without the export, so the difference from BM_StatisticsToPdf is roughly the
// cost of writing the PDF.
void BM_PrepareOnly(benchmark::State &state)
{
    Report report = statisticsReport(int(state.range(0)));
    for (auto _ : state) {
        report.prepare();
        benchmark::DoNotOptimize(report.prepared().pages.size());
    }
}
BENCHMARK(BM_PrepareOnly)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to precede the application object, whose constructor reads the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No widgets are used here, so QGuiApplication is enough; Qt's font handling depends on it.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
