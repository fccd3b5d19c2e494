#include "server/ServerContainerUnit1.h"

#include "platform/rpc/RpcServer.h"
#include "server/ListDb.h"

#include <QDir>

namespace {

QString logFileOf(const TServerSettings &settings)
{
    if (!settings.LogFile.isEmpty())
        return settings.LogFile;
    return QDir(settings.SetPath).filePath(QStringLiteral("Log.txt"));
}

} // namespace

TServerContainer1::TServerContainer1(TServerClasses &sessions, TListDb &listDb,
                                     TServerSettings settings)
    : m_sessions(sessions), m_listDb(listDb), m_settings(std::move(settings)),
      m_methods(sessions, listDb, m_settings.SetPath, logFileOf(m_settings))
{}

TServerContainer1::~TServerContainer1()
{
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
    StopServer();
    std::lock_guard guard(m_lock);
    const QString logFile = logFileOf(m_settings);
    m_methods.SetPaths(m_settings.SetPath, logFile);

    TDbConSettings poolSettings;
    poolSettings.DataPath = m_settings.DataPath;
    poolSettings.Host = m_settings.DbHost;
    poolSettings.Options = m_settings.DbOptions;
    poolSettings.LogFile = logFile;
    m_pool = std::make_unique<TDbCons>(
        poolSettings, [this](const QString &dbDir) { return m_listDb.FindFolder(dbDir); });
    // The pool exists before the first connection can arrive and outlives the last one.
    m_methods.SetDbCons(m_pool.get());

    auto server = std::make_unique<platform::rpc::RpcServer>();
    server->setPassword(m_settings.ConnectionPassword);
    server->setLimits(m_settings.Limits);
    m_methods.RegisterMethods(*server);
    if (!server->start(m_settings.Port, error, m_settings.ListenAddress)) {
        server.reset();
        m_methods.SetDbCons(nullptr);
        m_pool.reset();
        return false;
    }
    m_server = std::move(server);
    return true;
}

void TServerContainer1::StopServer()
{
    std::lock_guard guard(m_lock);
    if (m_server) {
        m_server->stop();
        m_server.reset();
    }
    m_methods.SetDbCons(nullptr);
    m_pool.reset();
}

bool TServerContainer1::IsRunning() const
{
    std::lock_guard guard(m_lock);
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
