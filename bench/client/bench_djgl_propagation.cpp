// Propagation into the delivery-note list: ten clients, each a process of its own with the
// management window open, while ten other clients save notes in turn (dmDjbcA, as the entry
// window does).  Measured is the time from the start of a save to the row appearing in each
// viewer's list (through the viewer's polling thread, dispatcher and ExecuteCmd), over every
// save and viewer: median, p95, max, and the rows that never arrived.  Saves start at random
// moments, two a second on average (TALLYVAN_PROPAGATION_PAUSE_MS: the longest pause between
// two saves, 1000 by default).  TALLYVAN_PROPAGATION_SAVES sets the number of saves (default
// 200).
//
// Each viewer is this program run with "--viewer PORT PASSWORD OPERATOR"; it prints
// "READY" when its list is loaded and "ROW lsh nanoseconds" (steady clock, which is the
// system's monotonic clock and so the same in every process) for each row that appears.

#include "bench/support/BenchClient.h"
#include "client/documents/DanJuGuanLiSql.h"
#include "client/documents/SonHuoDanGuanLi.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/DefaultColInfos.h"
#include "client/shell/SuJuMuKuai.h"
#include "shared/CommandNumbers.h"
#include "shared/IniUtils.h"
#include "shared/MD5.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHash>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

using platform::OleVariant;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kViewers = 10;
constexpr int kSavers = 10;
const QString kZt = QStringLiteral("zt001");
const QString kCustomer = QStringLiteral("甲公司");

using benchclient::fail;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

using benchclient::clientSettings;
using benchclient::loggedIn;

int viewer(const QStringList &args)
{
    QTemporaryDir root;
    clientSettings(root.path(), quint16(args.at(2).toUInt()), args.at(3));
    XtszInfo.JinEXiaoSu = XtszInfo.DanJiaXiaoSu = XtszInfo.SuLiangXiaoSu = 2;
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    std::unique_ptr<TDm1> dm = loggedIn(prompts, args.at(4));
    TFrmSonHuoDanGuanLi w(*dm);
    w.ChuShiZhi();
    w.DuRuIniZhi();
    if (!w.FirstLoad())
        fail(QStringLiteral("viewer's first load failed"));
    while (dm->CmdList().CmdCount() > 0)
        dm->CmdList().DelFirstCommand();
    dm->tmr1().start(TDm1::DispatchIntervalMs);
    QSet<QString> seen;
    const auto &rows = w.ClientDataSetZb();
    for (int r = 0; r < rows.rowCount(); ++r)
        seen.insert(rows.value(r, rows.fieldIndex(u"lsh")).toString());
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const auto &now = w.ClientDataSetZb();
        for (int r = now.rowCount() - 1; r >= 0; --r) {
            const QString lsh = now.value(r, now.fieldIndex(u"lsh")).toString();
            if (seen.contains(lsh))
                break; // new rows come at the end
            seen.insert(lsh);
            std::printf("ROW %s %lld\n", qPrintable(lsh), nowNs());
        }
        std::fflush(stdout);
    });
    watch.start(2);
    std::printf("READY\n");
    std::fflush(stdout);
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("TALLYVAN_BINARY_DIR"))
        qputenv("TALLYVAN_BINARY_DIR", TALLYVAN_DEFAULT_BINARY_DIR);
    const QStringList args = app.arguments();
    if (args.size() >= 5 && args.at(1) == u"--viewer")
        return viewer(args);
    const int saves = qEnvironmentVariableIntValue("TALLYVAN_PROPAGATION_SAVES") > 0
                          ? qEnvironmentVariableIntValue("TALLYVAN_PROPAGATION_SAVES")
                          : 200;

    testsupport::TestServer server;
    if (!server.isValid())
        fail(server.error());
    QString error;
    if (!server.runSql(
            kZt, {QStringLiteral("insert into wldwzl(id, dwmc) values ('1', '%1')").arg(kCustomer)},
            &error))
        fail(error);
    for (int i = 0; i < kViewers + kSavers; ++i) {
        if (!server.addOperator(kZt, QStringLiteral("b%1").arg(i), QStringLiteral("op%1").arg(i),
                                QString(), testsupport::TestServer::allRights(), &error))
            fail(error);
    }
    // The main window's minute timer, which session expiry counts in.
    QTimer minute;
    QObject::connect(&minute, &QTimer::timeout, [&server] { server.tick().Advance(); });
    minute.start(60'000);

    // Viewers first, each in its own process.
    std::vector<std::unique_ptr<QProcess>> viewers;
    QHash<QString, QHash<int, qint64>> arrived; // lsh -> viewer -> ns
    int ready = 0;
    for (int i = 0; i < kViewers; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcess *raw = p.get();
        QObject::connect(raw, &QProcess::readyReadStandardOutput, [raw, i, &arrived, &ready] {
            while (raw->canReadLine()) {
                const QStringList parts = QString::fromUtf8(raw->readLine()).trimmed().split(u' ');
                if (parts.value(0) == u"READY")
                    ++ready;
                else if (parts.size() == 3 && parts.at(0) == u"ROW")
                    arrived[parts.at(1)].insert(i, parts.at(2).toLongLong());
            }
        });
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--viewer"), QString::number(server.port()), server.password(),
                  QStringLiteral("op%1").arg(i)});
        viewers.push_back(std::move(p));
    }
    const auto readyBy = Clock::now() + std::chrono::seconds(120);
    while (ready < kViewers && Clock::now() < readyBy)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    if (ready < kViewers)
        fail(QStringLiteral("only %1 viewers started").arg(ready));

    QTemporaryDir root;
    clientSettings(root.path(), server.port(), server.password());
    XtszInfo.JinEXiaoSu = 2;
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    std::vector<std::unique_ptr<TDm1>> savers;
    for (int i = 0; i < kSavers; ++i)
        savers.push_back(loggedIn(prompts, QStringLiteral("op%1").arg(kViewers + i)));

    // The savers' logins reach every viewer as notices, one per dispatcher tick: let them pass.
    const auto quiet = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < quiet)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    TCols_vm zbzd;
    ShdZbzdSetPro(zbzd);
    const OleVariant exe = OleVariant::array(
        {OleVariant(QStringLiteral("insert into shdzb(lsh, djbh, wldw, jsr, ywrq, lrsj, lry, yx) "
                                   "values ('||L|S|H||', '||D|J|B|H||', '%1', 'op0', "
                                   "current_date, current_timestamp, 'op0', 1)")
                        .arg(kCustomer)),
         OleVariant(QStringLiteral("insert into shdcb(lsh, xh, spmc, dw, dj, sl, je) values "
                                   "('||L|S|H||', 1, '商品1', '个', 2.5, 2, 5)"))});
    const OleVariant open =
        OleVariant::array({OleVariant(djgl::rowsOfSerialSql(zbzd, "shdzbst", "||L|S|H||"))});

    QHash<QString, qint64> started;
    int failedSaves = 0;
    QRandomGenerator jitter(20261231);
    const int maxPause = qEnvironmentVariableIntValue("TALLYVAN_PROPAGATION_PAUSE_MS") > 0
                             ? qEnvironmentVariableIntValue("TALLYVAN_PROPAGATION_PAUSE_MS")
                             : 1000;
    for (int n = 0; n < saves; ++n) {
        // A pause of random length so that saves fall at every phase of the viewers' cycles;
        // two saves a second on average, below the dispatcher's one command per 300 ms tick
        // (a faster stream of changes queues up in every client without bound).
        const auto resume = Clock::now() + std::chrono::milliseconds(jitter.bounded(maxPause));
        while (Clock::now() < resume)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        TDm1 &saver = *savers[std::size_t(n % kSavers)];
        TCommandInfo c;
        c.MessageID = cmd::RecordAdded;
        c.Par1 = OleVariant(QStringLiteral("Shdzbst"));
        QString reStr, lsh;
        const qint64 start = nowNs();
        if (!saver.dmDjbcA(exe, open, 8, c, QStringLiteral("Shdzbst"), reStr, lsh)) {
            ++failedSaves;
            std::fprintf(stderr, "failed save: %s\n", qPrintable(reStr.left(200)));
            continue;
        }
        started.insert(lsh, start);
        while (saver.CmdList().CmdCount() > 0)
            saver.CmdList().DelFirstCommand();
    }
    const auto settle = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < settle)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);

    std::vector<double> ms;
    int lost = 0;
    for (auto it = started.cbegin(); it != started.cend(); ++it) {
        const QHash<int, qint64> at = arrived.value(it.key());
        for (int v = 0; v < kViewers; ++v) {
            if (!at.contains(v)) {
                ++lost;
                continue;
            }
            ms.push_back(double(at.value(v) - it.value()) / 1e6);
        }
    }
    std::sort(ms.begin(), ms.end());
    auto pct = [&](double p) {
        return ms.empty() ? 0.0 : ms[std::size_t(p * double(ms.size() - 1))];
    };
    std::printf("saves %d (failed %d), viewers %d: save to row median %.1f ms, p95 %.1f ms, "
                "max %.1f ms, lost %d of %d\n",
                int(started.size()), failedSaves, kViewers, pct(0.5), pct(0.95),
                ms.empty() ? 0.0 : ms.back(), lost, int(started.size()) * kViewers);
    for (auto &p : viewers) {
        p->kill();
        p->waitForFinished(5000);
    }
    for (auto &dm : savers)
        dm->CloseDm();
    return lost == 0 && failedSaves == 0 ? 0 : 1;
}
