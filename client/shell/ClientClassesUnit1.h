#pragma once

#include "platform/rpc/RpcError.h"
#include "platform/variant/OleVariant.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

// The remote methods as the client sees them.  Every method blocks until the server answers
// and throws (a std::exception) when the call could not be completed; `VarOut` is replaced by
// what the server sent back.  The data module's wrappers are the only callers.
class IServerMethods
{
public:
    virtual ~IServerMethods() = default;

    virtual QString EchoString(const QString &Value) = 0;
    virtual QString ReverseString(const QString &Value) = 0;
    virtual bool smGetZtLst(platform::OleVariant &VarOut) = 0;
    virtual bool smGetCmd(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) = 0;
    virtual bool smGetYhLb(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) = 0;
    virtual bool smDlYz(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) = 0;
    virtual bool smGetSj1(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) = 0;
    virtual bool smGetSj2(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) = 0;
    virtual bool smExCmd(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) = 0;
    virtual bool smGetNewBianHao(const platform::OleVariant &VarIn,
                                 platform::OleVariant &VarOut) = 0;
    virtual bool smDjbcA(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) = 0;
    virtual bool smDjbcU(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) = 0;
    virtual bool smDjSh(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) = 0;
    virtual bool smDjZfHf(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) = 0;
    virtual bool smDjSc(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) = 0;
    virtual bool smMbXg(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) = 0;
    virtual bool smMbJr(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) = 0;
    virtual bool smExit(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) = 0;
    virtual qint64 smGetV() = 0;
    // The program package the server offers for the client's self-update.
    virtual QByteArray smGetFileStream() = 0;
};

// One connection to the server.  Properties ("HostName", "Port", "Password", ...) compare
// without regard to case.  One thread uses a link at a time; abort() alone may be called from
// any other thread, to end a call that waits for the server.
class IServerLink
{
public:
    using Property = std::pair<QString, QString>;

    virtual ~IServerLink() = default;

    virtual void setProperty(const QString &name, const QString &value) = 0;
    virtual QString property(const QString &name) const = 0;
    virtual QList<Property> properties() const = 0;

    virtual bool open(QString *error) = 0;
    // Why the last open() failed, for the user's message (the error text is for the log).
    virtual platform::rpc::OpenFailure openFailure() const
    {
        return platform::rpc::OpenFailure::Unreachable;
    }
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    virtual void abort() = 0;

    // A new open connection with the same properties; null with the reason on failure.
    virtual std::unique_ptr<IServerLink> clone(QString *error) const = 0;
    // A proxy whose calls travel over this link; it does not own the link and must not
    // outlive it.
    virtual std::unique_ptr<IServerMethods> createProxy() = 0;
};

// --- the real thing, over platform/rpc ---

namespace platform::rpc {
class RpcClient;
}

// The proxy over one RpcClient; every call is "TServerMethods1." + the method with ordinal
// parameters.  Raises RpcLinkError when the link failed and RpcRemoteError when the method
// failed on the server.  Does not own the connection.
class TServerMethods1Client final : public IServerMethods
{
public:
    explicit TServerMethods1Client(platform::rpc::RpcClient &connection);

    QString EchoString(const QString &Value) override;
    QString ReverseString(const QString &Value) override;
    bool smGetZtLst(platform::OleVariant &VarOut) override;
    bool smGetCmd(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) override;
    bool smGetYhLb(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) override;
    bool smDlYz(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) override;
    bool smGetSj1(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) override;
    bool smGetSj2(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) override;
    bool smExCmd(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) override;
    bool smGetNewBianHao(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) override;
    bool smDjbcA(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) override;
    bool smDjbcU(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) override;
    bool smDjSh(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) override;
    bool smDjZfHf(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) override;
    bool smDjSc(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) override;
    bool smMbXg(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) override;
    bool smMbJr(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) override;
    bool smExit(const platform::OleVariant &VarIn, platform::OleVariant &VarOut) override;
    qint64 smGetV() override;
    QByteArray smGetFileStream() override;

private:
    bool callVar(const char *method, const platform::OleVariant &VarIn,
                 platform::OleVariant &VarOut);

    platform::rpc::RpcClient &m_connection;
};

// A link that owns one RpcClient.
class TRpcServerLink final : public IServerLink
{
public:
    TRpcServerLink();
    explicit TRpcServerLink(std::unique_ptr<platform::rpc::RpcClient> client);
    ~TRpcServerLink() override;

    void setProperty(const QString &name, const QString &value) override;
    QString property(const QString &name) const override;
    QList<Property> properties() const override;
    bool open(QString *error) override;
    platform::rpc::OpenFailure openFailure() const override;
    bool isOpen() const override;
    void close() override;
    void abort() override;
    std::unique_ptr<IServerLink> clone(QString *error) const override;
    std::unique_ptr<IServerMethods> createProxy() override;

    platform::rpc::RpcClient &client() { return *m_client; }

private:
    std::unique_ptr<platform::rpc::RpcClient> m_client;
};

// Makes unopened links to the server; what the program's data module uses.
std::unique_ptr<IServerLink> MakeRpcServerLink();
