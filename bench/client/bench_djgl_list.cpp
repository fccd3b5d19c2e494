// The delivery-note list over loopback on a large account set (1,000,000 notes of 2 to 5
// lines over three years): first page plus count of the default view, a filtered view
// (customer + unsettled + one month), a quick find by number and the date tree, each against
// the same statements (with the lines query the window sends after each page) run directly
// on the database, first as the schema was before (direct
// only: none of the list's indexes, the note view with joins for the customer's and
// handler's keys) and then with the schema of schema/account.sql.  Prints medians in
// milliseconds.
//
// TALLYVAN_BENCH_NOTES_DB names a database made by make_large_accountset to copy instead of
// filling one (which takes minutes); TALLYVAN_BENCH_NOTES sets the notes filled (default
// 1,000,000); TALLYVAN_BENCH_ROUNDS the rounds per figure (default 10).

#include "bench/support/BenchClient.h"
#include "bench/support/LargeAccountSet.h"
#include "client/documents/DanJuGuanLiSql.h"
#include "client/documents/SonHuoDanGuanLi.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/DefaultColInfos.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/db/Database.h"
#include "shared/IniUtils.h"
#include "shared/MD5.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using Clock = std::chrono::steady_clock;

namespace {

const QString kZt = QStringLiteral("zt001");
const QString kCustomer = QStringLiteral("客户000007");
const QString kNumber = QStringLiteral("SHD0000500000");

// The indexes the list's statements read along (schema/account.sql has them too).
const QStringList kIndexNames{"IDX_SHDZB_LSH_DESC", "IDX_SHDZB_YWRQ_DESC", "IDX_SHDZB_YWRQ_YEAR",
                              "IDX_SHDZB_YWRQ_MONTH"};
const QStringList kIndexes{
    "CREATE DESCENDING INDEX IDX_SHDZB_LSH_DESC ON SHDZB (LSH)",
    "CREATE DESCENDING INDEX IDX_SHDZB_YWRQ_DESC ON SHDZB (YWRQ)",
    "CREATE INDEX IDX_SHDZB_YWRQ_YEAR ON SHDZB COMPUTED BY (EXTRACT(YEAR FROM YWRQ))",
    "CREATE INDEX IDX_SHDZB_YWRQ_MONTH ON SHDZB COMPUTED BY (EXTRACT(MONTH FROM YWRQ))"};

const QString kLinesViewColumns = QStringLiteral(
    "CREATE VIEW SHDMXST (LSH, XH, SPMC, XHGG, DW, DJ, SL, JE, BZ, DJBH, DDH, WLDW, JSR, YWRQ, "
    "YSH, YX, YJQ, WLDWLBBH, JSRLBBH, SPLBBH) AS ");

// The note view as it was with joins instead of subqueries, for the figures before.
const QString kViewColumns = QStringLiteral(
    "ALTER VIEW SHDZBST (LSH, DJBH, DDH, WLDW, DFLXR, DFDH, DFDZ, JSR, CYDW, CYR, CYDH, YDHM, "
    "YF, DJJE, YHJE, YJJE, FPHM, YWRQ, LRSJ, LRY, BZ, WLDWXX, WLXX, YX, YSH, SHR, SHSJ, BDYS, "
    "YJYE, YJQ, WLDWID, WLDWLBBH, JSRID, JSRLBBH) AS ");
const QString kJoinedView = QStringLiteral(
    "SELECT Z.LSH, Z.DJBH, Z.DDH, Z.WLDW, Z.DFLXR, Z.DFDH, Z.DFDZ, Z.JSR, Z.CYDW, Z.CYR, "
    "Z.CYDH, Z.YDHM, Z.YF, Z.DJJE, Z.YHJE, Z.YJJE, Z.FPHM, Z.YWRQ, Z.LRSJ, Z.LRY, Z.BZ, "
    "Z.WLDWXX, Z.WLXX, Z.YX, Z.YSH, Z.SHR, Z.SHSJ, COALESCE(Z.DJJE, 0) - COALESCE(Z.YHJE, 0), "
    "COALESCE(Z.DJJE, 0) - COALESCE(Z.YHJE, 0) - COALESCE(Z.YJJE, 0), CASE WHEN "
    "COALESCE(Z.DJJE, 0) - COALESCE(Z.YHJE, 0) - COALESCE(Z.YJJE, 0) <= 0 THEN 1 ELSE 0 END, "
    "W.ID, W.LBBH, Y.ID, Y.LBBH FROM SHDZB Z LEFT JOIN WLDWZL W ON W.DWMC = Z.WLDW "
    "LEFT JOIN YGZL Y ON Y.YGXM = Z.JSR");

using benchclient::directQueries;
using benchclient::fail;
using benchclient::warmMedianMs;

struct Figure
{
    const char *name;
    QStringList sql;
    std::function<void()> window;
    double before = 0, after = 0, windowMs = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TALLYVAN_BINARY_DIR"))
        qputenv("TALLYVAN_BINARY_DIR", TALLYVAN_DEFAULT_BINARY_DIR);
    const int rounds = qEnvironmentVariableIntValue("TALLYVAN_BENCH_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("TALLYVAN_BENCH_ROUNDS")
                           : 10;
    testsupport::TestServer::Options options;
    options.start = false;
    testsupport::TestServer server(options);
    if (!server.isValid())
        fail(server.error());
    QString error;
    const QString path = server.databasePath(kZt);
    const QString prepared = qEnvironmentVariable("TALLYVAN_BENCH_NOTES_DB");
    platform::db::Database db;
    if (!prepared.isEmpty()) {
        QFile::remove(path);
        if (!QFile::copy(prepared, path))
            fail(QStringLiteral("cannot copy ") + prepared);
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
        if (!db.attach(path, {}, &error))
            fail(error);
    } else {
        if (!db.attach(path, {}, &error))
            fail(error);
        benchdata::LargeAccountSetSpec spec;
        spec.notes = qEnvironmentVariableIntValue("TALLYVAN_BENCH_NOTES") > 0
                         ? qEnvironmentVariableIntValue("TALLYVAN_BENCH_NOTES")
                         : 1000000;
        const auto fillStart = Clock::now();
        if (!benchdata::fillAccountSet(db, spec, &error))
            fail(error);
        std::printf("filled %d notes in %.0f s\n", spec.notes,
                    std::chrono::duration<double>(Clock::now() - fillStart).count());
    }
    const auto counted = db.query(QStringLiteral("select count(*) from shdzb"), {}, &error);
    if (!counted)
        fail(error);
    std::printf("%s notes\n", qPrintable(counted->value(0, 0).displayText()));

    XtszInfo.JinEXiaoSu = XtszInfo.DanJiaXiaoSu = XtszInfo.SuLiangXiaoSu = 2;
    TCols_vm zbzd;
    ShdZbzdSetPro(zbzd);
    djgl::ListFilter filtered;
    filtered.settled = false;
    filtered.customer.active = true;
    filtered.customer.name = kCustomer;
    filtered.year = 2025;
    filtered.month = 6;
    const QString findWhere =
        *djgl::findClause({QStringLiteral("DJBH"), sjlxWb, QStringLiteral("等于"), kNumber, {}});
    // The window loads the lines of its first row after every page: the same kind of query
    // (one note's lines by its key) goes with each page here.
    TCols_vm cbzd;
    ShdCbzdSetPro(cbzd);
    const QString lines = djgl::rowsOfSerialSql(cbzd, "shdcb", "N00000500000");
    std::vector<Figure> figures{
        {"first page + count (default view)",
         djgl::pageStatements(zbzd, "shdzbst", {}, 1, 50) << lines,
         {}},
        {"customer + unsettled + one month",
         djgl::pageStatements(zbzd, "shdzbst", djgl::whereClause(filtered), 1, 50),
         {}},
        {"quick find by number",
         djgl::pageStatements(zbzd, "shdzbst", findWhere, 1, 50) << lines,
         {}},
        {"date tree (first and last date)", {djgl::dateRangeSql("shdzbst")}, {}}};

    // Before: the joined view and none of the list's indexes.  After: the view and indexes of
    // schema/account.sql.
    // TALLYVAN_BENCH_SKIP_BEFORE leaves out the slow figures before (minutes on 1,000,000 notes).
    if (!qEnvironmentVariableIsSet("TALLYVAN_BENCH_SKIP_BEFORE")) {
        const auto viewSource = [&](const char *name) {
            const auto source =
                db.query(QStringLiteral("select rdb$view_source from "
                                        "rdb$relations where rdb$relation_name = '") +
                             QLatin1String(name) + u'\'',
                         {}, &error);
            if (!source || source->rowCount() != 1)
                fail(QStringLiteral("no view ") + QLatin1String(name) + u' ' + error);
            return source->value(0, 0).toString();
        };
        const QString currentView = viewSource("SHDZBST");
        if (currentView.contains(QStringLiteral("LEFT JOIN"), Qt::CaseInsensitive))
            fail(QStringLiteral("the database has the joined view: make it from the current "
                                "schema"));
        // The lines' view reads the note view's columns, which the engine will not change
        // under it: it goes while the old view is measured.
        const QString linesView = viewSource("SHDMXST");
        if (!db.execute(QStringLiteral("DROP VIEW SHDMXST"), {}, &error) ||
            !db.execute(kViewColumns + kJoinedView, {}, &error))
            fail(error);
        for (const QString &name : kIndexNames)
            db.execute(QStringLiteral("DROP INDEX ") + name, {}, &error); // absent ones are fine
        for (Figure &f : figures)
            f.before = warmMedianMs(rounds, [&] { directQueries(db, f.sql); });
        if (!db.execute(kViewColumns + currentView, {}, &error) ||
            !db.execute(kLinesViewColumns + linesView, {}, &error))
            fail(error);
        for (const QString &sql : kIndexes) {
            if (!db.execute(sql, {}, &error))
                fail(sql + QStringLiteral(" -> ") + error);
        }
    }
    for (Figure &f : figures)
        f.after = warmMedianMs(rounds, [&] { directQueries(db, f.sql); });
    // A generated set has no operators of its own.
    if (!server.addOperator(kZt, QStringLiteral("bench"), QStringLiteral("测试员"), QString(),
                            testsupport::TestServer::allRights(), &error))
        fail(error);
    if (!server.start(&error))
        fail(error);

    QTemporaryDir root;
    benchclient::clientSettings(root.path(), server.port(), server.password());

    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    const auto loggedIn = benchclient::loggedIn(prompts, QStringLiteral("测试员"));
    TDm1 &dm = *loggedIn;

    TFrmSonHuoDanGuanLi w(dm);
    w.ChuShiZhi();
    w.DuRuIniZhi();
    w.Cbb1Fill();
    const auto firstLoadStart = Clock::now();
    if (!w.FirstLoad())
        fail(QStringLiteral("first load failed"));
    std::printf("window's first load (tree, page 1, count): %.1f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - firstLoadStart).count());
    auto *refresh = w.findChild<QPushButton *>(QStringLiteral("btnShuaXin"));
    figures[0].window = [&] { refresh->click(); };
    auto *tree = w.findChild<QTreeWidget *>(QStringLiteral("tvYeWuRiQi"));
    figures[3].window = [&] {
        // As at the first load: the tree fills without its change handler, which would load
        // the page.
        const QSignalBlocker quiet(tree);
        if (!w.FillLeft())
            fail(QStringLiteral("date tree failed"));
    };
    for (Figure *f : {&figures[0], &figures[3]})
        f->windowMs = warmMedianMs(rounds, f->window);

    // The filtered view as a person sets it: "未结清", the customer through the pick dialog,
    // June 2025 in the tree; then "刷新" repeats its page and count.
    w.findChild<QCheckBox *>(QStringLiteral("chkZhangKuan"))->click();
    w.findChild<QRadioButton *>(QStringLiteral("rbWjq"))->click();
    prompts.dialogHandlers.push_back([](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("EdtMinCen"))->setText(kCustomer);
        d->findChild<QPushButton *>(QStringLiteral("btn3"))->click();
        return d->result();
    });
    w.findChild<QCheckBox *>(QStringLiteral("chkKeHu"))->click();
    const auto years = tree->findItems(QStringLiteral("2025年"), Qt::MatchRecursive);
    if (years.isEmpty())
        fail(QStringLiteral("no 2025 node"));
    tree->setCurrentItem(years.first()->child(5));
    if (w.SqlTiaoJian() != djgl::whereClause(filtered))
        fail(QStringLiteral("filter differs: ") + w.SqlTiaoJian());
    figures[1].windowMs = warmMedianMs(rounds, [&] { refresh->click(); });

    auto *field = w.findChild<QComboBox *>(QStringLiteral("cbb1"));
    field->setCurrentText(QStringLiteral("单据编号"));
    emit field->activated(field->currentIndex());
    w.findChild<QComboBox *>(QStringLiteral("cbb2"))->setCurrentText(QStringLiteral("等于"));
    w.findChild<QLineEdit *>(QStringLiteral("Edt1"))->setText(kNumber);
    auto *find = w.findChild<QPushButton *>(QStringLiteral("btn12"));
    figures[2].windowMs = warmMedianMs(rounds, [&] { find->click(); });
    if (w.ClientDataSetZb().rowCount() != 1)
        fail(QStringLiteral("the find gave %1 rows").arg(w.ClientDataSetZb().rowCount()));
    if (!prompts.messages().isEmpty())
        fail(prompts.messages().join(u'\n'));

    std::printf("%-36s %12s %12s %10s %8s\n", "median of rounds (ms)", "direct, no", "direct",
                "window", "ratio");
    std::printf("%-36s %12s %12s %10s %8s\n", "", "new indexes", "", "", "");
    for (const Figure &f : figures)
        std::printf("%-36s %12.1f %12.1f %10.1f %8.2f\n", f.name, f.before, f.after, f.windowMs,
                    f.windowMs / f.after);
    w.close();
    dm.CloseDm();
    db.detach();
    return 0;
}
