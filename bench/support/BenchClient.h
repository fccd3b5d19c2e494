#pragma once

#include "client/shell/SuJuMuKuai.h"
#include "platform/db/Database.h"
#include "tests/support/ScriptedPrompts.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <memory>
#include <vector>

// What the benchmarks that drive client windows share: the program's folders and server
// settings under a temporary root, and a logged-in data module.
namespace benchclient {

[[noreturn]] void fail(const QString &what);

// Median and 95th percentile of timings in milliseconds (not empty).
struct Figures
{
    double median = 0, p95 = 0;
};
Figures figures(std::vector<double> ms);

// Runs `run` once to warm the caches and prepared statements, then `rounds` times; the
// median in milliseconds.
double warmMedianMs(int rounds, const std::function<void()> &run);

// Runs each statement directly on `db` and writes its packet as XML, as the server sends it.
void directQueries(platform::db::Database &db, const QStringList &sql);

// AppInfo and ZtInfo under `root` (account set `zt`), the server at 127.0.0.1:`port`.
void clientSettings(const QString &root, quint16 port, const QString &password,
                    const QString &zt = QStringLiteral("zt001"));

// A data module logged in as `name` with the empty password, its poll timer stopped; the
// server's question at login is answered with its first button.
std::unique_ptr<TDm1> loggedIn(testsupport::ScriptedPrompts &prompts, const QString &name);

} // namespace benchclient
