#include "bench/support/BenchClient.h"

#include "client/shell/ClientGlobals.h"
#include "shared/IniUtils.h"
#include "shared/MD5.h"

#include <QDialog>
#include <QDir>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace benchclient {

void fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

double warmMedianMs(int rounds, const std::function<void()> &run)
{
    std::vector<double> ms;
    run();
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void directQueries(platform::db::Database &db, const QStringList &sql)
{
    for (const QString &s : sql) {
        QString error;
        const auto packet = db.query(s, {}, &error);
        if (!packet)
            fail(s + QStringLiteral(" -> ") + error);
        packet->toXml();
    }
}

void clientSettings(const QString &root, quint16 port, const QString &password, const QString &zt)
{
    const QString setPath = root + QStringLiteral("/set/");
    QDir().mkpath(setPath);
    QDir().mkpath(root + QStringLiteral("/data/") + zt);
    AppInfo.AppPath = root + QLatin1Char('/');
    AppInfo.DataPath = root + QStringLiteral("/data/");
    AppInfo.SetPath = setPath;
    AppInfo.IniFile = setPath + QStringLiteral("Set.Ini");
    AppInfo.LogFile = setPath + QStringLiteral("Log.txt");
    ZtInfo.DirName = zt;
    ZtInfo.Path = root + QStringLiteral("/data/") + zt + QLatin1Char('/');
    ZtInfo.IniFile = ZtInfo.Path + QStringLiteral("Set.Ini");
    IniWriteString(QStringLiteral("LianJieMiMa"), QStringLiteral("FuWuSeZhi"), password,
                   AppInfo.IniFile);
    IniWriteString(QStringLiteral("HostName"), QStringLiteral("FuWuSeZhi"),
                   QStringLiteral("127.0.0.1"), AppInfo.IniFile);
    IniWriteInteger(QStringLiteral("SuJuFuWuDuanKou"), QStringLiteral("FuWuSeZhi"), port,
                    AppInfo.IniFile);
}

std::unique_ptr<TDm1> loggedIn(testsupport::ScriptedPrompts &prompts, const QString &name)
{
    auto dm = std::make_unique<TDm1>();
    dm->tmr1().stop();
    prompts.dialogHandlers.push_back([](QDialog *d) {
        d->findChild<QPushButton *>(QStringLiteral("btn1"))->click();
        return d->result();
    });
    QString text;
    if (!dm->dmConToServer() || !dm->dmDenLuYanZen(name, MD5StringHex(QString()), text))
        fail(QStringLiteral("%1 could not log in: %2").arg(name, text));
    return dm;
}

} // namespace benchclient
