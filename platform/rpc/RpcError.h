#pragma once

#include <QString>

#include <stdexcept>

namespace platform::rpc {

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
