// Data grid fill-and-scroll and .xls export over a 100,000 x 30 packet.
// Run: QT_QPA_PLATFORM=offscreen build/bench/grid/bench_grid
#include "platform/grid/DataGrid.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

using platform::Currency;
using platform::OleVariant;
using platform::db::DataPacket;
using platform::db::FieldType;
using platform::grid::DataGrid;
using platform::grid::FooterCell;
using platform::grid::FooterKind;
using platform::grid::GridColumn;

namespace {

constexpr int kRows = 100000;
// packet() splits the columns by type at positions 10, 20 and 25, and setUp() formats and sums 10
// to 19, so a change here has to be carried through both.
constexpr int kColumns = 30;

// Linux gives ru_maxrss in kilobytes, hence the division. It is a high-water mark for the whole
// process and does not fall when a grid is freed.
double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Ten text, ten numeric(18,4), five integer and five date columns.
const DataPacket &packet()
{
    // Built on the first call and shared by both benchmarks afterwards.
    static const DataPacket p = [] {
        DataPacket d;
        for (int c = 0; c < kColumns; ++c) {
            const FieldType t = c < 10   ? FieldType::String
                                : c < 20 ? FieldType::Numeric
                                : c < 25 ? FieldType::Integer
                                         : FieldType::Date;
            d.fields.append({QStringLiteral("f%1").arg(c), t, t == FieldType::Numeric ? 18 : 40,
                             t == FieldType::Numeric ? 4 : 0});
        }
        // UTC has no clock changes, so addDays() stays at midnight. The dates repeat after 3650
        // rows and run from 2026-01-01 to 2035-12-29.
        const QDateTime day(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
        d.rows.reserve(kRows);
        for (int r = 0; r < kRows; ++r) {
            QList<OleVariant> row;
            row.reserve(kColumns);
            for (int c = 0; c < kColumns; ++c) {
                if (c < 10)
                    row.append(OleVariant(QStringLiteral("客户%1-%2").arg(r).arg(c)));
                else if (c < 20)
                    row.append(OleVariant(Currency::fromRaw(qint64(r) * 1234 + c)));
                else if (c < 25)
                    row.append(OleVariant(r + c));
                else
                    row.append(OleVariant(day.addDays(r % 3650)));
            }
            d.rows.append(std::move(row));
        }
        return d;
    }();
    return p;
}

// The field names must match the "f0" to "f29" that packet() generates, since they tie a grid
// column to its data.
void setUp(DataGrid &grid)
{
    for (int c = 0; c < kColumns; ++c) {
        GridColumn col;
        col.fieldName = QStringLiteral("f%1").arg(c);
        col.title = QStringLiteral("列%1").arg(c);
        col.width = 80;
        grid.addColumn(col);
    }
    grid.setFrozenColumnCount(2);
    grid.setFooterRowCount(1);
    for (int c = 10; c < 20; ++c) {
        grid.model()->setDisplayFormat(QStringLiteral("f%1").arg(c), QStringLiteral("0.00"));
        grid.setFooter(0, c, {FooterKind::Sum, {}, Qt::AlignRight});
    }
    grid.setFooter(0, 0, {FooterKind::StaticText, QStringLiteral("合计"), Qt::AlignCenter});
    grid.setSumListActive(true);
}

// Each iteration builds, fills, paints and destroys its own grid, all inside the timing; only the
// packet is made beforehand.
void BM_FillAndScrollToEnd(benchmark::State &state)
{
    const DataPacket &source = packet();
    const double before = peakRssMb();
    for (auto _ : state) {
        DataGrid grid;
        setUp(grid);
        grid.resize(1280, 800);
        grid.show();
        grid.setDataPacket(source);
        // Handles the events left pending by show() and the new data before the scroll positions
        // are set.
        QCoreApplication::processEvents();
        grid.view()->scrollToBottom();
        // Thirty columns of 80 pixels make 2400, well past the 1280-pixel window, so there is a
        // real distance to scroll.
        grid.view()->horizontalScrollBar()->setValue(
            grid.view()->horizontalScrollBar()->maximum());
        const QPixmap shot = grid.grab(); // paints the last rows and the footer sums
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    state.counters["rss_before_MB"] = before;
    state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_FillAndScrollToEnd)->Unit(benchmark::kMillisecond)->Iterations(5);

// Filling the grid stays outside the loop, so only the export is timed. Every iteration writes to
// the same path.
void BM_ExportXls(benchmark::State &state)
{
    DataGrid grid;
    setUp(grid);
    grid.setDataPacket(packet());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.xls"));
    for (auto _ : state) {
        QString error;
        if (!grid.exportToXls(path, &error))
            state.SkipWithError(error.toUtf8().constData());
    }
    // kIsRate divides the total by the measured time, so the rows of all iterations go in: three
    // exports count 300,000 rows.
    state.counters["rows_per_s"] =
        benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = QFileInfo(path).size() / 1048576.0;
}
BENCHMARK(BM_ExportXls)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin in the QApplication constructor, so this has to come first. A
    // value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Builds the packet now, so that its cost falls in no benchmark and is already part of
    // rss_before_MB.
    packet();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
