/*
 * Forwards the server's methods and the connection's control to an RpcClient.
 * TServerMethods1Client turns each call into a method name and a parameter list, while
 * TRpcServerLink owns the client and creates such proxies on it. The rest of the client can thus
 * work with IServerLink and IServerMethods alone, starting from MakeRpcServerLink.
 */
#include "client/shell/ClientClassesUnit1.h"

#include "platform/rpc/RpcClient.h"

using platform::OleVariant;
using platform::rpc::RpcClient;

namespace {

QString methodName(const char *method)
{
    return QStringLiteral("TServerMethods1.") + QString::fromLatin1(method);
}

} // namespace

TServerMethods1Client::TServerMethods1Client(RpcClient &connection) : m_connection(connection) {}

// Common path of the methods with one input and one in/out parameter. VarOut is sent as the second
// parameter and read back from the same list after the call, so the list has to be a named
// variable and the order VarIn, VarOut must stay.
bool TServerMethods1Client::callVar(const char *method, const OleVariant &VarIn, OleVariant &VarOut)
{
    QList<OleVariant> params{VarIn, VarOut};
    const OleVariant result = m_connection.call(methodName(method), params);
    VarOut = params.at(1);
    return result.toBool();
}

QString TServerMethods1Client::EchoString(const QString &Value)
{
    return m_connection.call(methodName("EchoString"), {OleVariant(Value)}).toString();
}

QString TServerMethods1Client::ReverseString(const QString &Value)
{
    return m_connection.call(methodName("ReverseString"), {OleVariant(Value)}).toString();
}

// Has no input parameter, so the answer is at index 0 and callVar, which reads index 1, cannot
// serve it.
bool TServerMethods1Client::smGetZtLst(OleVariant &VarOut)
{
    QList<OleVariant> params{VarOut};
    const OleVariant result = m_connection.call(methodName("smGetZtLst"), params);
    VarOut = params.at(0);
    return result.toBool();
}

// The member's name also becomes the remote name: smGetCmd calls "TServerMethods1.smGetCmd".
// Renaming a member here therefore changes which server method is called.
#define TV_VAR_METHOD(m)                                                                           \
    bool TServerMethods1Client::m(const OleVariant &VarIn, OleVariant &VarOut)                     \
    {                                                                                              \
        return callVar(#m, VarIn, VarOut);                                                         \
    }
TV_VAR_METHOD(smGetCmd)
TV_VAR_METHOD(smGetYhLb)
TV_VAR_METHOD(smDlYz)
TV_VAR_METHOD(smGetSj1)
TV_VAR_METHOD(smGetSj2)
TV_VAR_METHOD(smExCmd)
TV_VAR_METHOD(smGetNewBianHao)
TV_VAR_METHOD(smDjbcA)
TV_VAR_METHOD(smDjbcU)
TV_VAR_METHOD(smDjSh)
TV_VAR_METHOD(smDjZfHf)
TV_VAR_METHOD(smDjSc)
TV_VAR_METHOD(smMbXg)
TV_VAR_METHOD(smMbJr)
TV_VAR_METHOD(smExit)
#undef TV_VAR_METHOD

qint64 TServerMethods1Client::smGetV()
{
    return m_connection.call(methodName("smGetV")).toInt64();
}

QByteArray TServerMethods1Client::smGetFileStream()
{
    return m_connection.callStream(methodName("smGetFileStream"));
}

TRpcServerLink::TRpcServerLink() : m_client(std::make_unique<RpcClient>()) {}

// Takes over an existing client; clone uses it to wrap the copy.
TRpcServerLink::TRpcServerLink(std::unique_ptr<RpcClient> client) : m_client(std::move(client)) {}

TRpcServerLink::~TRpcServerLink() = default;

void TRpcServerLink::setProperty(const QString &name, const QString &value)
{
    m_client->setProperty(name, value);
}

QString TRpcServerLink::property(const QString &name) const
{
    return m_client->property(name);
}

QList<IServerLink::Property> TRpcServerLink::properties() const
{
    return m_client->properties();
}

bool TRpcServerLink::open(QString *error)
{
    return m_client->open(error);
}

platform::rpc::OpenFailure TRpcServerLink::openFailure() const
{
    return m_client->openFailure();
}

bool TRpcServerLink::isOpen() const
{
    return m_client->isOpen();
}

void TRpcServerLink::close()
{
    m_client->close();
}

void TRpcServerLink::abort()
{
    m_client->abort();
}

// Copies the client and wraps it in a link of its own, so closing one link does not go through the
// other's client. Null when the client could not be cloned; callers must test for it.
std::unique_ptr<IServerLink> TRpcServerLink::clone(QString *error) const
{
    std::unique_ptr<RpcClient> copy = m_client->clone(error);
    if (!copy)
        return nullptr;
    return std::make_unique<TRpcServerLink>(std::move(copy));
}

// The proxy works on this link's client without owning it, so the link must outlive every proxy it
// made.
std::unique_ptr<IServerMethods> TRpcServerLink::createProxy()
{
    return std::make_unique<TServerMethods1Client>(*m_client);
}

std::unique_ptr<IServerLink> MakeRpcServerLink()
{
    return std::make_unique<TRpcServerLink>();
}
