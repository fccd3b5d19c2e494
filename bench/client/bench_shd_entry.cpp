// The delivery-note entry window against a real server on loopback, on an account set of
// 100,000 products and 1,000,000 note lines (100,000 notes of 10 lines):
//  - opening the window in add mode (settings, column sets, lookup frames, number preview)
//    until the number preview is shown;
//  - a barcode scan until the line is filled with its price by "最后销售价", against the
//    same two queries run directly on the account set's database.
// Median and p95.  TALLYVAN_ENTRY_RUNS sets the runs per figure (default 100).

#include "bench/support/BenchClient.h"
#include "bench/support/LargeAccountSet.h"
#include "client/documents/SonHuoDanLogic.h"
#include "client/documents/SonHuoDanXinXi.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/db/Database.h"
#include "platform/prompts/Prompts.h"
#include "shared/IniUtils.h"
#include "shared/MD5.h"
#include "shared/MyStringGrid2.h"
#include "shared/SqlText.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;

namespace {

const QString kZt = QStringLiteral("zt001");

using benchclient::fail;

using benchclient::Figures;
using benchclient::figures;

// Keeps the fraction of a millisecond, since a lookup can be far shorter than one. The fill report
// divides the result by 1000 to print seconds.
double since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The goal is only printed next to the figures. It is not compared with them, so a slow run still
// ends normally.
void print(const char *what, const Figures &f, double goal)
{
    std::printf("%-44s median %8.2f ms   p95 %8.2f ms   goal < %.0f ms\n", what, f.median, f.p95,
                goal);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt chooses its platform plugin while QApplication is constructed, so this has to come first.
    // A value already in the environment wins, which lets the windows be watched on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TALLYVAN_BINARY_DIR"))
        qputenv("TALLYVAN_BINARY_DIR", TALLYVAN_DEFAULT_BINARY_DIR);
    // The figure counts scans directly, while openings use a quarter of it plus one: 100 gives 100
    // scans and 26 openings.
    const int runs = qEnvironmentVariableIsSet("TALLYVAN_ENTRY_RUNS")
                         ? qEnvironmentVariableIntValue("TALLYVAN_ENTRY_RUNS")
                         : 100;

    testsupport::TestServer server;
    if (!server.isValid())
        fail(server.error());
    QString error;
    benchdata::LargeAccountSetSpec spec;
    spec.notes = 100000;
    // Equal bounds give every note the same length, 100,000 x 10 = 1,000,000 lines. The fill
    // report relies on this when it prints minLines as the line count.
    spec.minLines = spec.maxLines = 10;
    {
        // The block limits this attachment to the filling, which goes straight to the database
        // file and not through the server.
        platform::db::Database db;
        if (!db.attach(server.databasePath(kZt), {}, &error))
            fail(error);
        const auto start = Clock::now();
        if (!benchdata::fillAccountSet(db, spec, &error))
            fail(QStringLiteral("fill: ") + error);
        std::printf("filled %d products, %d notes of %d lines in %.1f s\n", spec.products,
                    spec.notes, spec.minLines, since(start) / 1000);
    }

    QTemporaryDir root;
    benchclient::clientSettings(root.path(), server.port(), server.password(), kZt);
    // Start from default settings, so that only the fields assigned below differ from them.
    XtszInfo = TXtszInfo{};
    XtszInfo.DanJiaXiaoSu = XtszInfo.SuLiangXiaoSu = XtszInfo.JinEXiaoSu = 2;
    XtszInfo.QiYonShiShiTiShi = true;
    XtszInfo.ShiShiTiShiHs = 10;
    // Scanning, the last-sale price, and no saving of state between runs but these.
    IniWriteBool(QStringLiteral("chkScan"), QStringLiteral("ShdXxSname"), true, ZtInfo.IniFile);
    // The stored 2 has to come up as 最后销售价 in the window's combo box. The check before the scan
    // loop stops the run if it does not, as the direct price query would then measure something
    // else.
    IniWriteInteger(QStringLiteral("CbbZiDonDanJia"), QStringLiteral("ShdXxSname"), 2,
                    ZtInfo.IniFile);

    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    const auto loggedIn = benchclient::loggedIn(prompts, QStringLiteral("默认员工"));
    TDm1 &dm = *loggedIn;
    dm.StopCmdHread();

    // Opening in add mode, until the number preview is in its edit.
    std::vector<double> open;
    for (int i = 0; i < runs / 4 + 1; ++i) {
        // The clock starts before construction, so building the window, ChuShiZhi and show all
        // count.
        const auto start = Clock::now();
        auto w = std::make_unique<TFrmSonHuoDanXinXi>(dm);
        w->DanJuXianShiFangShi = shd::Add;
        w->ChuShiZhi();
        w->show();
        auto *number = w->findChild<QLineEdit *>(QStringLiteral("EdtDjbh"));
        QElapsedTimer limit;
        limit.start();
        // The number can arrive through the event loop, so events must be processed while waiting.
        // Slices of about 1 ms keep the overshoot small, and after 10 seconds the run gives up.
        while (number->text().isEmpty() && limit.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        if (number->text().isEmpty())
            fail(QStringLiteral("no number preview: ") + prompts.messages().join(u'\n'));
        // The sample is taken before close, so closing and destroying the window are not part of
        // it.
        open.push_back(since(start));
        w->close();
    }
    // A window that showed its number but also raised a prompt still fails the run.
    if (!prompts.messages().isEmpty())
        fail(prompts.messages().join(u'\n'));

    // Scans of different products into one add window.
    TFrmSonHuoDanXinXi w(dm);
    w.DanJuXianShiFangShi = shd::Add;
    w.ChuShiZhi();
    w.show();
    auto *number = w.findChild<QLineEdit *>(QStringLiteral("EdtDjbh"));
    // This opening is not measured. Waiting for the number here keeps the window's start-up work
    // out of the first scan's time.
    while (number->text().isEmpty())
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    if (w.findChild<QComboBox *>(QStringLiteral("CbbZiDonDanJia"))->currentText() !=
        QStringLiteral("最后销售价"))
        fail(QStringLiteral("price mode not set"));
    auto *code = w.findChild<QLineEdit *>(QStringLiteral("EdtBarCode"));
    TMyStringGrid2Model &grid = w.StrGrd1()->Content();
    std::vector<double> scan, direct;
    platform::db::Database db;
    // Attached once, ahead of the loop, so the direct figure holds only the two queries and no
    // connection cost.
    if (!db.attach(server.databasePath(kZt), {}, &error))
        fail(error);
    for (int i = 0; i < runs; ++i) {
        // Steps through the products in large strides instead of neighbouring rows. With 100,000
        // products, i = 1 gives 7919 and i = 13 gives 102947 % 100000 = 2947; no product repeats
        // within 100,000 scans.
        const int p = (i * 7919) % spec.products;
        // 69 followed by the product index padded to 11 digits: 2947 becomes 6900000002947. It
        // must match the txm values of the filled products, or neither the scan nor the direct
        // query finds a row.
        const QString barcode = QStringLiteral("69%1").arg(p, 11, 10, QLatin1Char('0'));
        grid.DelContent();
        code->setText(barcode);
        const auto start = Clock::now();
        // Calls the handler directly and reads the grid right after it with no event processing
        // between, so the line must be complete when the call returns.
        w.EdtBarCodeEnter();
        scan.push_back(since(start));
        if (grid.GetCellValue(QStringLiteral("商品名称"), 1) != benchdata::keys::productName(p) ||
            grid.GetCellValue(QStringLiteral("金额"), 1).isEmpty())
            fail(QStringLiteral("scan did not fill the line: ") + prompts.messages().join(u'\n'));

        // The second query needs the xhgg value from the first one's row, so the two run one after
        // the other. Building their texts is timed too.
        const auto start2 = Clock::now();
        const auto product = db.query(
            QStringLiteral("select * from spzl where txm = ") + SqlQuoted(barcode), {}, &error);
        if (!product || product->rowCount() != 1)
            fail(error);
        const auto price = db.query(
            shd::priceQuery(shd::PriceMode::LastSale, benchdata::keys::productName(p),
                            product->value(0, product->fieldIndex(u"xhgg")).displayText(), {}),
            {}, &error);
        if (!price)
            fail(error);
        direct.push_back(since(start2));
    }
    if (!prompts.messages().isEmpty())
        fail(prompts.messages().join(u'\n'));
    print("open in add mode (to number preview)", figures(open), 150);
    print("barcode scan to filled line (最后销售价)", figures(scan), 50);
    print("  the same two queries, direct", figures(direct), 50);
    w.close();
    dm.CloseDm();
    return 0;
}
