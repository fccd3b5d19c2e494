#pragma once

#include "platform/rpc/RpcLimits.h"
#include "platform/rpc/RpcMessage.h"
#include "platform/variant/OleVariant.h"

#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace platform::rpc {

class BudgetHold;
class ByteBudget;
class RpcSocket;

// What the server knows of a connection that proved the password.
struct RpcPeer
{
    quint64 connectionId = 0;
    QString address;
    quint16 port = 0;
    QList<Property> properties; // as the client sent them, without the password
};

// The server end: one listening socket, one thread per connection with a blocking-style loop
// over its own socket, and a registry of methods fixed before start().  Handlers run on the
// connection's thread and may be entered by many connections at once.
class RpcServer final
{
public:
    using Params = QList<OleVariant>;
    using Handler = std::function<OleVariant(Params &params)>;
    // The device is read to its end and freed by the transport.
    using StreamHandler = std::function<std::unique_ptr<QIODevice>(Params &params)>;
    using PeerHook = std::function<void(const RpcPeer &peer)>;

    RpcServer();
    ~RpcServer();
    RpcServer(const RpcServer &) = delete;
    RpcServer &operator=(const RpcServer &) = delete;

    // `name` is the full method name ("TServerMethods1.EchoString"); a call must bring exactly
    // `paramCount` parameters, and the values of `varParams` (indexes) go back with the reply.
    // Registration and settings are refused (false) while the server runs.
    bool addMethod(const QString &name, int paramCount, QList<int> varParams, Handler handler);
    bool addStreamMethod(const QString &name, int paramCount, QList<int> varParams,
                         StreamHandler handler);
    bool setPassword(const QString &password);
    bool setLimits(const RpcLimits &limits);
    // Called on the connection's thread after the handshake and when the connection ends.
    bool setConnectHook(PeerHook hook);
    bool setDisconnectHook(PeerHook hook);

    // Listens on `port` (0: any free port, see port()) of `address` (empty: every IPv4 one).
    bool start(quint16 port, QString *error, const QString &address = QString());
    // Closes every connection and joins every thread; a running handler is waited for.
    // Never from a handler or a hook: the thread would wait for itself.
    void stop();
    bool isRunning() const { return m_running; }
    quint16 port() const { return m_port; }
    // Connections past the handshake that are still open.
    int connectionCount() const { return m_authenticated.load(); }
    // Connections that have not proven the password yet.
    int pendingCount() const;
    // Request bytes the connections hold in memory now.
    qint64 requestBytesInUse() const;

private:
    struct Method
    {
        int paramCount = 0;
        QList<int> varParams;
        Handler handler;
        StreamHandler streamHandler;
    };
    struct Connection
    {
        std::thread thread;
        std::atomic<bool> finished = false;
        // Under m_mutex: the socket while the handshake runs, -1 once it is over.
        int pendingFd = -1;
        QString address;
    };
    // What one connection's loop needs besides its socket.
    struct Link
    {
        RpcSocket &socket;
        qint64 compressAbove; // what this end compresses
        qint64 settled = -1;  // the threshold the handshake settled; -1: the first form's rule
    };

    void acceptLoop();
    void reapFinished(bool all);
    // Under m_mutex: makes room for one more connection from `address` that has not proven
    // the password, by ending the oldest such connection when a limit is reached.
    void limitPending(const QString &address);
    void endHandshake(Connection *connection);
    void serve(Connection *connection, int fd, QString address, quint16 port);
    bool handshake(Link &link, RpcPeer *peer, bool loopback);
    bool dispatch(Link &link, RpcMessage &call, QByteArray buffer, BudgetHold &hold);
    bool sendStream(Link &link, quint64 id, QIODevice &device, const QList<IndexedValue> &vars);
    bool send(Link &link, QByteArray body);

    QHash<QString, Method> m_methods;
    QString m_password;
    RpcLimits m_limits;
    PeerHook m_connectHook;
    PeerHook m_disconnectHook;

    bool m_running = false;
    quint16 m_port = 0;
    int m_listenFd = -1;
    int m_stopFd = -1; // readable once stop() begins; every wait of every thread polls it
    std::thread m_acceptThread;
    std::unique_ptr<ByteBudget> m_budget; // requests in memory, from a start to its stop
    mutable std::mutex m_mutex;           // guards m_connections
    std::list<std::unique_ptr<Connection>> m_connections;
    std::atomic<int> m_live = 0; // connection threads that have not ended
    std::atomic<int> m_authenticated = 0;
    std::atomic<quint64> m_nextConnectionId = 1;
};

} // namespace platform::rpc
