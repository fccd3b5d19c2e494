// Type-ahead over 100,000 products: a client's product lookup frame asks a real server on
// loopback for the rows matching a 1-, 2- and 3-character text, against the same SQL run
// directly on the account set's database.  Median and p95 of each, side by side, with the
// server call alone (the frame less its grid) between them.
// TALLYVAN_LOOKUP_RUNS sets the answers timed per text (default 200).

#include "bench/support/BenchClient.h"
#include "bench/support/LargeAccountSet.h"
#include "client/basedata/ShiShiTiShiFrames.h"
#include "client/basedata/ShiShiTiShiSql.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/db/Database.h"
#include "platform/db/Transaction.h"
#include "platform/prompts/Prompts.h"
#include "shared/IniUtils.h"
#include "shared/MD5.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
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

template <class F> Figures timed(int runs, F &&f)
{
    std::vector<double> ms;
    ms.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return figures(std::move(ms));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TALLYVAN_BINARY_DIR"))
        qputenv("TALLYVAN_BINARY_DIR", TALLYVAN_DEFAULT_BINARY_DIR);
    const int runs = qEnvironmentVariableIsSet("TALLYVAN_LOOKUP_RUNS")
                         ? qEnvironmentVariableIntValue("TALLYVAN_LOOKUP_RUNS")
                         : 200;

    testsupport::TestServer server;
    if (!server.isValid())
        fail(server.error());
    QString error;
    {
        platform::db::Database db;
        if (!db.attach(server.databasePath(kZt), {}, &error))
            fail(error);
        benchdata::LargeAccountSetSpec spec;
        const auto start = Clock::now();
        if (!benchdata::fillAccountSet(db, spec, &error))
            fail(QStringLiteral("fill: ") + error);
        std::printf("filled %d products in %.1f s\n", spec.products,
                    std::chrono::duration<double>(Clock::now() - start).count());
    }

    QTemporaryDir root;
    benchclient::clientSettings(root.path(), server.port(), server.password(), kZt);
    XtszInfo = TXtszInfo{};
    XtszInfo.ShiShiTiShiHs = 10;

    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    const auto loggedIn = benchclient::loggedIn(prompts, QStringLiteral("默认员工"));
    TDm1 &dm = *loggedIn;

    TFrmSangPinShiShiTiShi frame(&dm);
    frame.ChuShiHua();
    frame.SetUi();

    platform::db::Database direct;
    if (!direct.attach(server.databasePath(kZt), {}, &error))
        fail(error);

    std::printf("%-8s %12s %12s %12s %12s %12s %12s %8s\n", "text", "frame med", "frame p95",
                "call med", "call p95", "direct med", "direct p95", "ratio");
    // "商" and "品0" are in every name; "999" in a few hundred, so the 3-character text must
    // scan far before it has its ten rows.
    for (const QString &typed :
         {QStringLiteral("商"), QStringLiteral("品0"), QStringLiteral("999")}) {
        const QString sql =
            ssts::LookupSql(frame.Lbzd, QStringLiteral("spzl"),
                            {QStringLiteral("spmc"), QStringLiteral("xhgg"), QStringLiteral("jm")},
                            typed, XtszInfo.ShiShiTiShiHs);
        for (int i = 0; i < 5; ++i)
            frame.ShiShiTiShi(typed);
        const Figures viaFrame = timed(runs, [&] {
            if (!frame.ShiShiTiShi(typed))
                fail(QStringLiteral("lookup failed"));
        });
        // The server call alone: the frame's time less its grid.
        const Figures viaCall = timed(runs, [&] {
            platform::OleVariant results;
            if (!dm.dmGetSj2(platform::OleVariant::array({platform::OleVariant(sql)}), results, 2))
                fail(QStringLiteral("call failed"));
        });
        const Figures viaDirect = timed(runs, [&] {
            platform::db::Transaction tr(direct, platform::db::TransactionMode::ReadOnly);
            if (tr.query(sql).rowCount() == 0)
                fail(QStringLiteral("no rows for ") + typed);
        });
        std::printf("%-8s %9.2f ms %9.2f ms %9.2f ms %9.2f ms %9.2f ms %9.2f ms %7.2fx\n",
                    typed.toLocal8Bit().constData(), viaFrame.median, viaFrame.p95, viaCall.median,
                    viaCall.p95, viaDirect.median, viaDirect.p95, viaFrame.p95 / viaDirect.p95);
    }
    if (!prompts.messages().isEmpty())
        fail(prompts.messages().join(u'\n'));
    return 0;
}
