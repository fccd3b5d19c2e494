// The product list over loopback on a large account set (100,000 products in 200 classes):
// the first load (tree + count + page of 50), a page move and a "包含" search, each against
// the same SQL run directly on the database.  A timed loop; prints medians in milliseconds.
// TALLYVAN_BENCH_ROUNDS sets the rounds per figure (default 20).

#include "bench/support/BenchClient.h"
#include "bench/support/LargeAccountSet.h"
#include "client/basedata/JiBenZiLiaoSql.h"
#include "client/basedata/SangPinZiLiaoGuanLi.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/DefaultColInfos.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/db/Database.h"
#include "shared/IniUtils.h"
#include "shared/MD5.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using Clock = std::chrono::steady_clock;

namespace {

const QString kZt = QStringLiteral("zt001");

using benchclient::directQueries;
using benchclient::fail;
using benchclient::warmMedianMs;

} // namespace

int main(int argc, char **argv)
{
    // Constructed before the window and the dialogs, since Qt needs an application object before
    // it can create a widget.
    QApplication app(argc, argv);
    // An unset, zero, negative or non-numeric value fails the test and gives 20 rounds; "50" gives
    // 50.
    const int rounds = qEnvironmentVariableIntValue("TALLYVAN_BENCH_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("TALLYVAN_BENCH_ROUNDS")
                           : 20;

    testsupport::TestServer::Options options;
    // The server stays stopped while the account set is filled through a direct connection, and is
    // started once the data is in place. That connection stays attached, because the direct
    // figures run on it too.
    options.start = false;
    testsupport::TestServer server(options);
    if (!server.isValid())
        fail(server.error());
    QString error;
    platform::db::Database db;
    if (!db.attach(server.databasePath(kZt), {}, &error))
        fail(error);
    const auto fillStart = Clock::now();
    benchdata::LargeAccountSetSpec spec;
    // Customers play no part in the figures below, so ten are enough.
    spec.customers = 10;
    if (!benchdata::fillAccountSet(db, spec, &error))
        fail(error);
    std::printf("filled %d products in %d classes in %.1f s\n", spec.products, spec.productClasses,
                std::chrono::duration<double>(Clock::now() - fillStart).count());
    if (!server.start(&error))
        fail(error);

    QTemporaryDir root;
    benchclient::clientSettings(root.path(), server.port(), server.password());

    testsupport::ScriptedPrompts prompts;
    // The scope holds a pointer to prompts, so prompts is declared first and destroyed last.
    platform::ScopedPrompts scope(&prompts);
    const auto loggedIn = benchclient::loggedIn(prompts, QStringLiteral("默认员工"));
    // Only a reference: loggedIn owns the module and has to live as long as the window does.
    TDm1 &dm = *loggedIn;

    TFrmSangPinZiLiaoGuanLi w(dm);
    w.ChuShiZhi();
    w.DuRuIniZhi();
    // The direct statements are built from this column description, the same one for all three
    // figures.
    TCols_vm cols;
    SpzlLbzdSetPro(cols);

    const double firstLoad = warmMedianMs(rounds, [&] {
        if (!w.FirstLoad())
            fail(QStringLiteral("first load failed"));
    });
    const double firstLoadDirect = warmMedianMs(
        rounds, [&] { directQueries(db, jbzl::firstLoadSql(cols, "spzl", "spfl", 50)); });

    auto *next = w.findChild<QPushButton *>(QStringLiteral("btn20"));
    auto *previous = w.findChild<QPushButton *>(QStringLiteral("btn19"));
    // The direction flips after each click, so the window goes between page 1 and page 2 instead
    // of running on through the list.
    bool forward = true;
    const double pageMove = warmMedianMs(rounds, [&] {
        (forward ? next : previous)->click();
        forward = !forward;
    });
    // The empty class with true selects the whole list. The count and page 2 are then run directly
    // in each round, also for the rounds in which the window goes back.
    const jbzl::ListQuery all = jbzl::classQuery(cols, "spzl", {}, true);
    const double pageMoveDirect = warmMedianMs(rounds, [&] {
        directQueries(db, {all.countSql, jbzl::pageSql(all.dataSql, jbzl::orderBy(cols), 2, 50)});
    });

    // The text is entered once, outside the timing; a round is just the click on the button. The
    // direct search looks for the same text in SPMC.
    w.findChild<QLineEdit *>(QStringLiteral("Edt1"))->setText(QStringLiteral("商品00999"));
    auto *find = w.findChild<QPushButton *>(QStringLiteral("btn12"));
    const double search = warmMedianMs(rounds, [&] { find->click(); });
    const jbzl::ListQuery found = jbzl::searchQuery(
        cols, "spzl", *jbzl::searchCondition({"SPMC", sjlxWb, "包含", "商品00999", {}}));
    const double searchDirect = warmMedianMs(rounds, [&] {
        directQueries(db,
                      {found.countSql, jbzl::pageSql(found.dataSql, jbzl::orderBy(cols), 1, 50)});
    });
    // Messages have been collected since the login. One is enough to stop before the table is
    // printed, as the window may then not have done the work being timed.
    if (!prompts.messages().isEmpty())
        fail(prompts.messages().join(u'\n'));

    // The ratio is window time over direct time: 30 ms against 20 ms prints 1.50.
    std::printf("%-34s %10s %10s %8s\n", "median of rounds (ms)", "window", "direct", "ratio");
    std::printf("%-34s %10.1f %10.1f %8.2f\n", "first load (tree+count+page 50)", firstLoad,
                firstLoadDirect, firstLoad / firstLoadDirect);
    std::printf("%-34s %10.1f %10.1f %8.2f\n", "page move", pageMove, pageMoveDirect,
                pageMove / pageMoveDirect);
    std::printf("%-34s %10.1f %10.1f %8.2f\n", "search 包含 over names", search, searchDirect,
                search / searchDirect);
    // The window works through dm, so it closes before dm does.
    w.close();
    dm.CloseDm();
    db.detach();
    return 0;
}
