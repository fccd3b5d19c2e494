#pragma once

#include "platform/rpc/RpcError.h"
#include "platform/rpc/RpcLimits.h"
#include "platform/rpc/RpcMessage.h"
#include "platform/rpc/RpcSocket.h"
#include "platform/variant/OleVariant.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>

namespace platform::rpc {

// The client end: one TCP connection, calls made synchronously on the calling thread.
// The connection is read from the properties "HostName", "Port" and "Password"; every other
// property travels to the server as data.  The handshake offers the compression of the
// limits' settings (property "Compression", unless the caller set that property itself).  The
// password never leaves this process: the server sends a nonce and the client answers with
// HMAC-SHA256(password, nonce). One thread uses a client at a time; abort() alone may be called
// from any thread.
class RpcClient final
{
public:
    RpcClient();
    ~RpcClient();
    RpcClient(const RpcClient &) = delete;
    RpcClient &operator=(const RpcClient &) = delete;

    // Property names compare without regard to case; setting one replaces it.
    void setProperty(const QString &name, const QString &value);
    void removeProperty(const QString &name);
    bool hasProperty(const QString &name) const;
    QString property(const QString &name) const;
    QList<Property> properties() const { return m_properties; }

    // Milliseconds; the read timeout bounds every wait for the server during a call (< 0: none).
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
    void setReadTimeout(int ms) { m_readTimeoutMs = ms; }
    int connectTimeout() const { return m_connectTimeoutMs; }
    int readTimeout() const { return m_readTimeoutMs; }
    void setLimits(const RpcLimits &limits) { m_limits = limits; }

    // Connects and proves the password; false with the reason when refused or unreachable.
    bool open(QString *error = nullptr);
    // Why the last open() failed (None after a success).
    OpenFailure openFailure() const { return m_openFailure; }
    bool isOpen() const;
    void close();
    // The id the server gave this connection.
    quint64 connectionId() const { return m_connectionId; }
    // The compression threshold in force on this connection (kNeverCompress: none).
    qint64 compressAbove() const { return m_compressAbove; }
    // Bytes on the wire since the connection opened, handshake included.
    qint64 wireBytesSent() const { return m_socket->bytesWritten(); }
    qint64 wireBytesReceived() const { return m_socket->bytesRead(); }

    // A new, open connection with the same properties and settings; null with the reason.
    std::unique_ptr<RpcClient> clone(QString *error = nullptr) const;

    // Ends a blocked connect or call promptly: it fails with RpcLinkError and the connection
    // closes.  Safe from any thread; the next open() clears it.
    void abort();

    // Calls `method` with ordinal parameters; the var parameters the server sends back replace
    // their elements of `params`.  Throws RpcRemoteError when the method failed on the server
    // (the link stays open) and RpcLinkError when the link failed (the link is closed).
    OleVariant call(const QString &method, QList<OleVariant> &params);
    OleVariant call(const QString &method, QList<OleVariant> &&params = {})
    {
        return call(method, params);
    }
    // The same for a method whose result is a stream: gives its bytes.
    QByteArray callStream(const QString &method, QList<OleVariant> &params);
    QByteArray callStream(const QString &method, QList<OleVariant> &&params = {})
    {
        return callStream(method, params);
    }

private:
    qsizetype indexOf(const QString &name) const;
    // Within `deadline`, which also bounded the connect: the connect timeout covers both.
    bool handshake(const QString &password, bool hasPassword, Deadline deadline, QString *error);
    quint64 sendCall(const QString &method, const QList<OleVariant> &params);
    RpcMessage receive(quint64 id);
    void keepBuffer(QByteArray buffer);
    void applyVars(const QList<IndexedValue> &vars, QList<OleVariant> &params);
    [[noreturn]] void linkFailure(const QString &reason);
    QString endpoint() const;

    QList<Property> m_properties;
    int m_connectTimeoutMs = 10'000;
    int m_readTimeoutMs = 120'000;
    RpcLimits m_limits;
    std::unique_ptr<RpcSocket> m_socket;
    int m_wakeFd = -1; // eventfd made readable by abort()
    std::atomic<bool> m_aborted = false;
    quint64 m_connectionId = 0;
    OpenFailure m_openFailure = OpenFailure::None;
    quint64 m_nextCallId = 0;
    qint64 m_compressAbove = 0;
    QByteArray m_buffer; // the memory of the last frame, for the next one
};

} // namespace platform::rpc
