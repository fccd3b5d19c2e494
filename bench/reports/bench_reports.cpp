// The reconciliation and statistics windows over loopback on a large account set (300,000
// delivery notes with 2 to 5 lines each, about 1,050,000 lines, over three years): detail
// statistics by customer and by product for a year, overall statistics by month for a year
// and the per-line reconciliation of one customer for a year.  Each figure is the window's
// "生成报表" (statement, transfer, grid and footer) against the same SQL run directly on the
// database (with the packet written as XML, as the server sends it).  Prints medians in ms.
// TALLYVAN_BENCH_ROUNDS sets the rounds per figure (default 5), TALLYVAN_BENCH_NOTES the notes.

#include "bench/support/BenchClient.h"
#include "bench/support/LargeAccountSet.h"
#include "client/reports/DanJuTonJiBase.h"
#include "client/reports/TonJiMianBan.h"
#include "client/reports/XiaoSouTonJiBase.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/db/Database.h"
#include "platform/grid/DataGrid.h"
#include "shared/IniUtils.h"
#include "shared/MD5.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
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
const QDate kFrom(2025, 1, 1);
const QDate kTo(2025, 12, 31);

using benchclient::fail;
using benchclient::warmMedianMs;

int directRows = 0;

void direct(platform::db::Database &db, const QString &sql)
{
    QString error;
    const auto packet = db.query(sql, {}, &error);
    if (!packet)
        fail(sql + QStringLiteral(" -> ") + error);
    packet->toXml();
    directRows = packet->rowCount();
}

struct Figure
{
    const char *name;
    double window, direct;
    int rows;
};

template <class W>
Figure measure(TDm1 &dm, platform::db::Database &db, int rounds, const char *name,
               const std::function<void(TFrmTonJiChuangKouBase &)> &set)
{
    W w(dm);
    w.ChuShiZhi();
    w.show();
    w.template findChild<QDateEdit *>(QStringLiteral("dtpQ"))->setDate(kFrom);
    w.template findChild<QDateEdit *>(QStringLiteral("dtpZ"))->setDate(kTo);
    if (set)
        set(w);
    auto *make = w.template findChild<QPushButton *>(QStringLiteral("btn5"));
    const double windowMs = warmMedianMs(rounds, [&] {
        make->click();
        QApplication::processEvents();
    });
    const int rows = w.DbGrdEh1()->dataPacket().rowCount();
    const QString sql = w.Row().leiXin == TonJiLeiXin::MinXiDuiZang
                            ? DuiZangSql(w.Zbzd, w.Row().stName, w.fSqlTiaoJian)
                            : XiaoSouTonJiSql(w.Row(), w.fSqlTiaoJian);
    const double directMs = warmMedianMs(rounds, [&] { direct(db, sql); });
    if (directRows != rows)
        fail(QStringLiteral("%1: the window shows %2 rows, the statement gives %3")
                 .arg(QString::fromLatin1(name))
                 .arg(rows)
                 .arg(directRows));
    w.close();
    return {name, windowMs, directMs, rows};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const auto env = [](const char *name, int fallback) {
        const int v = qEnvironmentVariableIntValue(name);
        return v > 0 ? v : fallback;
    };
    const int rounds = env("TALLYVAN_BENCH_ROUNDS", 5);

    testsupport::TestServer::Options options;
    options.start = false;
    testsupport::TestServer server(options);
    if (!server.isValid())
        fail(server.error());
    QString error;
    platform::db::Database db;
    if (!db.attach(server.databasePath(kZt), {}, &error))
        fail(error);
    benchdata::LargeAccountSetSpec spec;
    spec.notes = env("TALLYVAN_BENCH_NOTES", 300000);
    spec.minLines = 2;
    spec.maxLines = 5;
    spec.firstDay = QDate(2024, 1, 1);
    // TALLYVAN_BENCH_DATABASE: a database file filled by an earlier run is used as it is; a
    // missing one is filled and kept there for the next run.
    const QString kept = qEnvironmentVariable("TALLYVAN_BENCH_DATABASE");
    const auto fillStart = Clock::now();
    if (!kept.isEmpty() && QFile::exists(kept)) {
        db.detach();
        QFile::remove(server.databasePath(kZt));
        if (!QFile::copy(kept, server.databasePath(kZt)) ||
            !db.attach(server.databasePath(kZt), {}, &error))
            fail(QStringLiteral("cannot use ") + kept + u' ' + error);
    } else {
        if (!benchdata::fillAccountSet(db, spec, &error))
            fail(error);
        if (!kept.isEmpty()) {
            db.detach();
            if (!QFile::copy(server.databasePath(kZt), kept) ||
                !db.attach(server.databasePath(kZt), {}, &error))
                fail(QStringLiteral("cannot keep ") + kept + u' ' + error);
        }
    }
    const auto lines = db.query(QStringLiteral("select count(*) from shdcb"), {}, &error);
    std::printf("filled %d notes, %s lines in %.1f s\n", spec.notes,
                qPrintable(lines ? lines->value(0, 0).displayText() : error),
                std::chrono::duration<double>(Clock::now() - fillStart).count());
    if (!server.start(&error))
        fail(error);

    QTemporaryDir root;
    benchclient::clientSettings(root.path(), server.port(), server.password());

    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    const auto loggedIn = benchclient::loggedIn(prompts, QStringLiteral("默认员工"));
    TDm1 &dm = *loggedIn;

    const QString customer = benchdata::keys::customer(7);
    QList<Figure> figures;
    figures << measure<TFrmXiaoSouMinxiTonJiAnKeHu>(dm, db, rounds, "detail by customer, a year",
                                                    nullptr);
    figures << measure<TFrmXiaoSouMinxiTonJiAnSangPin>(dm, db, rounds, "detail by product, a year",
                                                       nullptr);
    figures << measure<TFrmXiaoSouZenTiTonJiAnYue>(dm, db, rounds, "overall by month, a year",
                                                   nullptr);
    figures << measure<TFrmSonHuoMinXiTonJi>(
        dm, db, rounds, "lines of one customer, a year", [&](TFrmTonJiChuangKouBase &w) {
            w.findChild<QCheckBox *>(QStringLiteral("ChkDanWei"))->setChecked(true);
            w.findChild<QLineEdit *>(QStringLiteral("EdtDanWeiMin"))->setText(customer);
        });
    if (!prompts.messages().isEmpty())
        fail(prompts.messages().join(u'\n'));

    std::printf("%-32s %8s %10s %10s %8s\n", "median of rounds (ms)", "rows", "window", "direct",
                "ratio");
    for (const Figure &f : figures)
        std::printf("%-32s %8d %10.1f %10.1f %8.2f\n", f.name, f.rows, f.window, f.direct,
                    f.window / f.direct);
    dm.CloseDm();
    db.detach();
    return 0;
}
