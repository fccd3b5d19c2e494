// Printing a delivery note of 100 lines (three pages) from the default template: the preview
// from the click to the first page on screen, the PDF export, and the template chooser
// opening over 50 templates of the type.  Run with QT_QPA_PLATFORM=offscreen.
#include "client/printing/DanJuMuBanXuanZe.h"
#include "client/printing/SonHuoDanDaYin.h"
#include "client/printing/TemplateStore.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using platform::OleVariant;
using platform::db::DataPacket;
using platform::db::FieldType;

namespace {

// Both point to locals of main() and own nothing. They are set before setUp() and the benchmarks
// use them.
QTemporaryDir *g_root = nullptr;
TDm1 *g_dm = nullptr;

DataPacket master()
{
    DataPacket p;
    p.fields = {{"LSH", FieldType::String},
                {"DJBH", FieldType::String},
                {"WLDW", FieldType::String},
                {"JSR", FieldType::String}};
    p.rows = {{OleVariant(u"L1"), OleVariant(u"SHD001"), OleVariant(u"宁波恒达五金有限公司"),
               OleVariant(u"李会计")}};
    return p;
}

DataPacket lines(int n)
{
    DataPacket p;
    p.fields = {{"XH", FieldType::Integer},  {"SPMC", FieldType::String},
                {"XHGG", FieldType::String}, {"DW", FieldType::String},
                {"DJ", FieldType::Numeric},  {"SL", FieldType::Numeric},
                {"JE", FieldType::Numeric}};
    for (int i = 1; i <= n; ++i) {
        const auto dj = platform::Currency::fromRaw(25000 + i * 100);
        const auto sl = platform::Currency::fromInt(i % 17 + 1);
        p.rows.append({OleVariant(i), OleVariant(QStringLiteral("不锈钢六角螺栓%1").arg(i)),
                       OleVariant(u"M8×40"), OleVariant(u"个"), OleVariant(dj), OleVariant(sl),
                       OleVariant(dj * sl)});
    }
    return p;
}

// Needs ZtInfo.Path, which setUp() fills in. Every call writes the same file again.
QString templateFile()
{
    const QString file = ZtInfo.Path + QStringLiteral("temp.fr3");
    platform::report::defaults::templateFor(QStringLiteral("ShdMb")).saveToFile(file, nullptr);
    return file;
}

// Only names the template file and hands over the data. The report is loaded later, by show() in
// the preview benchmark and by an explicit loadFromFile() in the PDF one.
std::unique_ptr<TFrmSonHuoDanDaYin> printWindow()
{
    auto w = std::make_unique<TFrmSonHuoDanDaYin>(nullptr, 1);
    w->MuBanLeiXin = QStringLiteral("ShdMb");
    w->MuBanMin = QStringLiteral("送货单");
    w->MuBanFile = templateFile();
    w->SetZb(master());
    w->SetCb(lines(100));
    w->resize(1280, 900);
    return w;
}

// Building the window, including writing the template file, counts towards the time, as do show()
// and the first round of events.
void BM_PreviewFirstPage(benchmark::State &state)
{
    for (auto _ : state) {
        auto w = printWindow();
        w->show(); // loads the template, prepares the pages, shows them
        QApplication::processEvents();
        // The default template holds about 45 lines a page: 100 lines and the total take 3.
        if (w->Preview()->pageCount() < 2) {
            const std::string why =
                "expected several pages, got " + std::to_string(w->Preview()->pageCount());
            state.SkipWithError(why.c_str());
            break;
        }
        state.SetLabel(std::to_string(w->Preview()->pageCount()) + " pages");
        // The window is destroyed by hand while the clock is stopped; left to the end of the loop
        // body, its destructor would be timed.
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond);

// The window is never shown, so each iteration loads, prepares and exports the report itself. The
// || chain stops at the first step that fails, and error then holds that step's message.
void BM_PdfExport(benchmark::State &state)
{
    auto w = printWindow();
    QTemporaryDir out;
    for (auto _ : state) {
        QString error;
        if (!w->Report().loadFromFile(w->MuBanFile, &error) || !w->Report().prepare(&error) ||
            !platform::report::exports::toPdf(w->Report().prepared(), out.filePath("n.pdf"),
                                              &error))
            state.SkipWithError(qPrintable(error));
    }
}
BENCHMARK(BM_PdfExport)->Unit(benchmark::kMillisecond);

void BM_ChooserOpening(benchmark::State &state)
{
    for (auto _ : state) {
        TfrmDanJuMuBanXuanZe d(nullptr, g_dm);
        // LoadAll() comes after the type is set, and the type is the one the 50 templates were
        // stored under. The dialog is not shown; its construction, loading and destruction are
        // what is timed.
        d.MuBanLeiXin = QStringLiteral("ShdMb");
        d.LoadAll();
    }
}
BENCHMARK(BM_ChooserOpening)->Unit(benchmark::kMillisecond);

// The steps build on each other: paths, then the copied template store, then the connection, then
// the inserts. The first failure returns false and main() gives up.
bool setUp()
{
    // The paths below are made by plain concatenation, so the root has to end in a slash.
    const QString root = g_root->path() + QLatin1Char('/');
    QDir(root).mkpath(QStringLiteral("set"));
    QDir(root).mkpath(QStringLiteral("data/zt001"));
    AppInfo.AppPath = root;
    AppInfo.SetPath = root + QStringLiteral("set/");
    AppInfo.IniFile = AppInfo.SetPath + QStringLiteral("Set.Ini");
    AppInfo.LogFile = AppInfo.SetPath + QStringLiteral("Log.txt");
    ZtInfo.DirName = QStringLiteral("zt001");
    ZtInfo.Path = root + QStringLiteral("data/zt001/");
    ZtInfo.IniFile = ZtInfo.Path + QStringLiteral("Set.Ini");
    CurUser.Name = QStringLiteral("李会计");
    const QString store = ZtInfo.Path + QStringLiteral("dymb.mdb");
    if (!QFile::copy(QStringLiteral(TALLYVAN_DEFAULT_BINARY_DIR "/data/dymb.mdb"), store))
        return false;
    // QFile::copy() carries over the permissions of the source, which may be read-only, while the
    // inserts below need to write.
    QFile(store).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!g_dm->ConToDyMbDb())
        return false;
    // Uses the connection that ConToDyMbDb() has just opened.
    TLocalTemplates local(g_dm->SqlConXiangGuanSeZhi());
    const QByteArray body =
        platform::report::defaults::templateFor(QStringLiteral("ShdMb")).toXml();
    QString error;
    // The 50 templates share one body and differ only in the number at the end of their names.
    for (int i = 1; i <= 50; ++i)
        if (!local.insert(QStringLiteral("ShdMb"), QStringLiteral("送货单模板%1").arg(i), body,
                          &error))
            return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir root;
    g_root = &root;
    // Declared after root and therefore destroyed before it, so the data module is gone when the
    // temporary directory is removed.
    TDm1 dm;
    // Keeps the timer from firing in the processEvents() call of the preview benchmark.
    dm.tmr1().stop();
    g_dm = &dm;
    if (!setUp()) {
        fprintf(stderr, "set-up failed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
