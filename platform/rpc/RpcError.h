#pragma once

#include <QString>

#include <stdexcept>

namespace platform::rpc {

// Why a connection could not be opened: what the user is told.  The English reason text
// that comes with it is for the log.
enum class OpenFailure {
    None,
    Settings,        // no address, or a port that is no port
    Unreachable,     // nothing answers at the address and port
    NoAnswer,        // the connect or the handshake timed out
    PasswordRefused, // the server did not accept the password proof
    Refused,         // the server refused for another reason (its text says why)
    Protocol         // not our protocol or not our version
};

// Base of every failure a call on the client end reports.
class RpcError : public std::runtime_error
{
public:
    explicit RpcError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The link is gone (refused, closed, timed out, aborted or broken by a protocol fault); the
// connection is closed and must be opened again.
class RpcLinkError final : public RpcError
{
public:
    using RpcError::RpcError;
};

// The server ran the call and reported a failure; the connection stays usable.
class RpcRemoteError final : public RpcError
{
public:
    using RpcError::RpcError;
};

} // namespace platform::rpc
