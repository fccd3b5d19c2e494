/*
 * Runs the service around a session table and list database that it only refers to. A start checks
 * the database server, tries the account sets, builds the connection pool and opens the transport
 * last, noting the stage that failed; a stop takes transport and pool down in the opposite order.
 * One mutex covers start, stop, the settings and the state queries, so a query made during a start
 * waits for it to finish. The free functions turn settings and ini values into the forms these
 * steps take.
 */
#include "server/ServerContainerUnit1.h"

#include "platform/rpc/RpcMessage.h"
#include "platform/rpc/RpcServer.h"
#include "server/DbServer.h"
#include "server/ListDb.h"
#include "server/PassHash.h"
#include "server/SuJuKuCaoZuo.h"
#include "shared/ErrLog.h"
#include "shared/IniUtils.h"

#include <QDir>

namespace {

constexpr qint64 ErrNoPassUpgrade = 202701040131;

QString logFileOf(const TServerSettings &settings)
{
    if (!settings.LogFile.isEmpty())
        return settings.LogFile;
    return QDir(settings.SetPath).filePath(QStringLiteral("Log.txt"));
}

QString listFileOf(const TServerSettings &settings)
{
    return QDir(settings.DataPath).filePath(QStringLiteral("main.mdb"));
}

// SamePc compares the cleaned paths as text, without asking the file system: "D:/data/" and
// "D:/data" count as the same. An empty DbDataPath falls back to DataPath and so gives true.
TDbServer dbServerOf(const TServerSettings &settings)
{
    TDbServer db;
    db.Host = settings.DbHost;
    db.DataPath = settings.DbDataPath.isEmpty() ? settings.DataPath : settings.DbDataPath;
    db.SamePc = QDir::cleanPath(db.DataPath) == QDir::cleanPath(settings.DataPath);
    db.Options = settings.DbOptions;
    return db;
}

} // namespace

// The reason is appended after the placeholders are filled, so a "%1" inside it stays as it is.
QString UnopenedSetText(const TUnopenedSet &set)
{
    return QStringLiteral("账套“%1”（文件夹 %2）的数据库无法打开，登录此账套会被拒绝：")
               .arg(set.Set.Name, set.Set.Folder) +
           set.Why;
}

platform::rpc::RpcLimits ReadTransportLimits(const QString &iniFile)
{
    platform::rpc::RpcLimits limits;
    const QString section = QStringLiteral("Server");
    // A positive whole number, or the default.
    auto positive = [&](const char *key, qint64 fallback, qint64 unit) {
        const int value = IniReadInteger(QLatin1String(key), section, iniFile, 0);
        return value > 0 ? qint64(value) * unit : fallback;
    };
    constexpr qint64 MiB = 1 << 20;
    limits.requestBudgetBytes = positive("RequestBudgetMB", limits.requestBudgetBytes, MiB);
    limits.maxBodyBytes = positive("MaxRequestMB", limits.maxBodyBytes, MiB);
    // A frame limit below the body limit would stop requests that MaxRequestMB allows, so it is
    // raised to match and never lowered.
    limits.maxFrameBytes = std::max(limits.maxFrameBytes, limits.maxBodyBytes);
    limits.maxAnswerBytes = positive("MaxAnswerMB", limits.maxAnswerBytes, MiB);
    limits.handshakeTimeoutMs = int(positive("HandshakeTimeoutMs", limits.handshakeTimeoutMs, 1));
    limits.maxConnections = int(positive("MaxConnections", limits.maxConnections, 1));
    limits.maxPendingHandshakes =
        int(positive("MaxPendingHandshakes", limits.maxPendingHandshakes, 1));
    limits.maxPendingPerAddress =
        int(positive("MaxPendingPerAddress", limits.maxPendingPerAddress, 1));
    const QString mode = IniReadString(QStringLiteral("Compression"), section, iniFile, QString());
    const qint64 above = positive("CompressAbove", limits.compression.above, 1);
    // "never" is parsed alone, any other mode with the threshold behind it, as in "<mode> 1000".
    // If the text does not parse, the default mode stays and only the threshold is taken over.
    if (const auto parsed = platform::rpc::parseCompressionOffer(
            mode.compare(QLatin1String("never"), Qt::CaseInsensitive) == 0
                ? mode
                : mode + QLatin1Char(' ') + QString::number(above)))
        limits.compression = *parsed;
    else
        limits.compression.above = above;
    return limits;
}

// m_methods is built from m_settings, not from the parameter, which has been moved from by then.
// This relies on m_settings being declared before m_methods.
TServerContainer1::TServerContainer1(TServerClasses &sessions, TListDb &listDb,
                                     TServerSettings settings)
    : m_sessions(sessions), m_listDb(listDb), m_settings(std::move(settings)),
      m_methods(sessions, listDb, m_settings.SetPath, logFileOf(m_settings))
{}

TServerContainer1::~TServerContainer1()
{
    // Left to the members' own destruction, the pool would go before the server, as it is declared
    // after it.
    StopServer();
}

void TServerContainer1::SetSettings(const TServerSettings &settings)
{
    std::lock_guard guard(m_lock);
    m_settings = settings;
}

TServerSettings TServerContainer1::Settings() const
{
    std::lock_guard guard(m_lock);
    return m_settings;
}

bool TServerContainer1::StartServer(QString *error)
{
    // Must stay ahead of the guard: StopServer locks the same mutex, which is not recursive.
    StopServer();
    std::lock_guard guard(m_lock);
    m_startFailure = StartFailure::None;
    const QString logFile = logFileOf(m_settings);
    m_unopened.clear();
    const TDbServer db = dbServerOf(m_settings);
    if (QString why; !CheckDbServer(db, &why)) {
        m_startFailure = StartFailure::DbServer;
        WriteErrLog(why, logFile, ErrNoDbServer);
        if (error)
            *error = why;
        return false;
    }
    // One set that does not open keeps no other from being served; its logins are refused.
    m_unopened = CheckAccountSets(db, m_listDb.AccountSets(listFileOf(m_settings)));
    for (const TUnopenedSet &set : std::as_const(m_unopened))
        WriteErrLog(UnopenedSetText(set), logFile, ErrNoUnopenedSet);
    // Passed on at each start, since SetSettings may have changed them after construction.
    m_methods.SetPaths(m_settings.SetPath, logFile);
    m_methods.SetMaxAnswerBytes(m_settings.Limits.maxAnswerBytes);

    TDbConSettings poolSettings;
    poolSettings.DataPath = m_settings.DataPath;
    poolSettings.Host = m_settings.DbHost;
    poolSettings.ServerDataPath = m_settings.DbDataPath;
    poolSettings.Options = m_settings.DbOptions;
    poolSettings.LogFile = logFile;
    // Stored digests become verifiers before anything reads the set.
    poolSettings.Prepare = [logFile](platform::db::Database &db) {
        QString why;
        if (!OperatorPass::UpgradeStored(db, nullptr, &why))
            WriteErrLog(QStringLiteral("operators' passwords not converted: ") + why, logFile,
                        ErrNoPassUpgrade);
    };
    m_pool = std::make_unique<TDbCons>(
        poolSettings, [this](const QString &dbDir) { return m_listDb.FindFolder(dbDir); });
    // The pool exists before the first connection can arrive and outlives the last one.
    m_methods.SetDbCons(m_pool.get());

    auto server = std::make_unique<platform::rpc::RpcServer>();
    server->setPassword(m_settings.ConnectionPassword);
    server->setLimits(m_settings.Limits);
    // Password, limits and methods are all in place before the port opens, so the first client
    // already meets them.
    m_methods.RegisterMethods(*server);
    // On failure the methods lose their pointer before the pool is freed, which leaves the same
    // state as a stop.
    if (!server->start(m_settings.Port, error, m_settings.ListenAddress)) {
        m_startFailure = StartFailure::Port;
        server.reset();
        m_methods.SetDbCons(nullptr);
        m_pool.reset();
        return false;
    }
    m_server = std::move(server);
    return true;
}

// The transport goes first, so no request still holds a lease when the pool is freed. Calling it
// on a stopped service is harmless, which the start and the destructor rely on.
void TServerContainer1::StopServer()
{
    std::lock_guard guard(m_lock);
    if (m_server) {
        m_server->stop();
        m_server.reset();
    }
    m_methods.SetDbCons(nullptr);
    m_pool.reset();
    // Sets may change while no service runs (a restore, isql); a start runs this too.
    ForgetAllStoredNumbers();
}

QList<TUnopenedSet> TServerContainer1::UnopenedSets() const
{
    std::lock_guard guard(m_lock);
    return m_unopened;
}

TServerContainer1::StartFailure TServerContainer1::LastStartFailure() const
{
    std::lock_guard guard(m_lock);
    return m_startFailure;
}

bool TServerContainer1::IsRunning() const
{
    std::lock_guard guard(m_lock);
    // m_server is set only after a successful start, so a failed one reads as not running, with
    // port and connection count 0.
    return m_server && m_server->isRunning();
}

quint16 TServerContainer1::Port() const
{
    std::lock_guard guard(m_lock);
    return m_server ? m_server->port() : 0;
}

int TServerContainer1::ConnectionCount() const
{
    std::lock_guard guard(m_lock);
    return m_server ? m_server->connectionCount() : 0;
}
