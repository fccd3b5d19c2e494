#pragma once

#include "platform/db/Database.h"
#include "platform/rpc/RpcLimits.h"
#include "server/DbServer.h"
#include "server/ServerClass.h"
#include "server/ServerMethodsUnit1.h"

#include <QString>

#include <memory>
#include <mutex>

class TListDb;

namespace platform::rpc {
class RpcServer;
}

// What the service needs to run; read at each start.
struct TServerSettings
{
    QString DataPath;                       // account-set folders: <DataPath>/<folder>/data.mdb
    QString SetPath;                        // settings, log and update files
    QString LogFile;                        // the error log; SetPath + "Log.txt" when empty
    QString ConnectionPassword;             // every client must prove it before any method runs
    platform::db::ConnectOptions DbOptions; // user and password of the account-set databases
    QString DbHost;                         // empty: the embedded engine
    QString DbDataPath;    // the account-set folder as the database server sees it; empty: DataPath
    quint16 Port = 1687;   // 0: any free port (tests)
    QString ListenAddress; // empty: every IPv4 address
    platform::rpc::RpcLimits Limits;
};

// The transport's limits and compression from section "Server" of the server's ini file;
// a missing or unusable key keeps the default (docs/protocol.md lists keys and defaults).
platform::rpc::RpcLimits ReadTransportLimits(const QString &iniFile);

// The service: the transport with the registered methods, and the connection pool that lives
// from a start to the next stop.  The session table and the list connection belong to the
// main window and outlive every start and stop.
class TServerContainer1 final
{
public:
    TServerContainer1(TServerClasses &sessions, TListDb &listDb, TServerSettings settings);
    ~TServerContainer1();
    TServerContainer1(const TServerContainer1 &) = delete;
    TServerContainer1 &operator=(const TServerContainer1 &) = delete;

    // Settings take effect at the next start.
    void SetSettings(const TServerSettings &settings);
    TServerSettings Settings() const;

    // Stops a running service first.  With a database server, checks it first (host, user
    // and password).  False with the reason, also written to the log, when the server refused
    // or did not answer; false when the port cannot be opened.  Then opens every listed
    // account set once: those that do not open are logged and kept in UnopenedSets(), and
    // the service still serves the others.
    bool StartServer(QString *error);
    enum class StartFailure { None, DbServer, Port };
    StartFailure LastStartFailure() const;
    // The account sets whose database did not open at the last start.
    QList<TUnopenedSet> UnopenedSets() const;
    static constexpr qint64 ErrNoDbServer = 202701040140;
    static constexpr qint64 ErrNoUnopenedSet = 202701040141;
    // Closes every connection and joins its thread, then frees the pool.  Sessions stay.
    void StopServer();
    bool IsRunning() const;
    // The port listened on (the chosen one when the setting was 0); 0 when stopped.
    quint16 Port() const;
    int ConnectionCount() const;

    TServerMethods1 &ServerMethods() { return m_methods; }
    // The pool of the running service; null when stopped.
    TDbCons *DbCons() const { return m_methods.DbCons(); }

private:
    TServerClasses &m_sessions;
    TListDb &m_listDb;
    mutable std::mutex m_lock; // start, stop and the settings
    TServerSettings m_settings;
    TServerMethods1 m_methods;
    std::unique_ptr<platform::rpc::RpcServer> m_server;
    std::unique_ptr<TDbCons> m_pool;
    StartFailure m_startFailure = StartFailure::None;
    QList<TUnopenedSet> m_unopened;
};

// One unopened account set for the window and the log.
QString UnopenedSetText(const TUnopenedSet &set);
