/*
 * Runs the client side of a framed request and reply protocol over one socket. open() connects and
 * performs the handshake, which fixes the connection id and the compression threshold; after that
 * call() and callStream() each send one frame through sendCall() and read the answer through
 * receive(). Calls are numbered, and a reply must carry the number of the call being waited for.
 * Failures that leave the link unusable go through linkFailure(), which closes the socket and
 * throws, while an error reported by the server leaves it open. One buffer passes between sending
 * and receiving to save allocations.
 */
#include "platform/rpc/RpcClient.h"

#include "platform/rpc/RpcFrame.h"
#include "platform/rpc/RpcSocket.h"

#include <QMessageAuthenticationCode>

#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::rpc {

namespace {

const QString kHostName = QStringLiteral("HostName");
const QString kPort = QStringLiteral("Port");
const QString kPassword = QStringLiteral("Password");

// Translates a failed read or write during the handshake into the reason open() reports. Callers
// pass only a status other than Ok, since the default branch would turn Ok into Unreachable as
// well.
OpenFailure failureOf(IoStatus status)
{
    switch (status) {
    case IoStatus::Timeout:
        return OpenFailure::NoAnswer;
    case IoStatus::Failed:
        return OpenFailure::Protocol;
    case IoStatus::Closed:
        return OpenFailure::Refused; // the server hung up without a reason
    default:
        return OpenFailure::Unreachable; // aborted
    }
}

} // namespace

// The descriptor is non-blocking so that open() can drain it when nothing has been written. A
// failed eventfd() leaves -1, which open() reports.
RpcClient::RpcClient()
    : m_socket(std::make_unique<RpcSocket>()), m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{}

RpcClient::~RpcClient()
{
    close();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

qsizetype RpcClient::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_properties.size(); ++i) {
        if (m_properties.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Replacing a value keeps the spelling and position of the first entry: setting "port" after
// "Port" changes the one entry named "Port".
void RpcClient::setProperty(const QString &name, const QString &value)
{
    const qsizetype i = indexOf(name);
    if (i < 0)
        m_properties.append({name, value});
    else
        m_properties[i].second = value;
}

void RpcClient::removeProperty(const QString &name)
{
    const qsizetype i = indexOf(name);
    if (i >= 0)
        m_properties.removeAt(i);
}

bool RpcClient::hasProperty(const QString &name) const
{
    return indexOf(name) >= 0;
}

QString RpcClient::property(const QString &name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? QString() : m_properties.at(i).second;
}

bool RpcClient::isOpen() const
{
    return m_socket->isOpen();
}

// Properties, limits, the abort flag and the last open failure survive, so the client can be
// opened again and openFailure() still answers after a failed handshake.
void RpcClient::close()
{
    m_socket->close();
    m_connectionId = 0;
    m_buffer = QByteArray();
}

QString RpcClient::endpoint() const
{
    return property(kHostName) + QLatin1Char(':') + property(kPort);
}

// The flag is set before the descriptor is written, so a thread woken by it finds the flag already
// set. The descriptor stays readable until open() drains it, which also ends a wait that begins
// later.
void RpcClient::abort()
{
    m_aborted.store(true);
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

bool RpcClient::open(QString *error)
{
    QString ignored;
    QString &err = error ? *error : ignored;
    close();
    // The early returns below all concern local setup, so they share this reason; later steps
    // overwrite it.
    m_openFailure = OpenFailure::Settings;
    if (m_wakeFd < 0) {
        err = QStringLiteral("cannot create the wake-up descriptor");
        return false;
    }
    // Clears what an earlier abort() left behind, or the first wait would end at once. An abort()
    // landing between the store and the read loses its wake-up but leaves the flag set, so the
    // next sendCall() still fails.
    m_aborted.store(false);
    m_nextCallId = 0;
    quint64 drained = 0;
    [[maybe_unused]] const ssize_t got = ::read(m_wakeFd, &drained, sizeof drained);

    const QString host = property(kHostName).trimmed();
    if (host.isEmpty()) {
        err = QStringLiteral("no server address (HostName) given");
        return false;
    }
    bool ok = false;
    const int port = property(kPort).trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535) {
        err = QStringLiteral("invalid server port \"%1\"").arg(property(kPort));
        return false;
    }
    // One deadline serves both steps: with 10000 ms allowed and 3000 ms spent connecting, the
    // handshake has 7000 ms left.
    const Deadline deadline = Deadline::after(m_connectTimeoutMs);
    QString reason;
    const IoStatus connected =
        RpcSocket::connectTo(host, quint16(port), m_wakeFd, deadline, m_socket.get(), &reason);
    if (connected != IoStatus::Ok) {
        m_openFailure =
            connected == IoStatus::Timeout ? OpenFailure::NoAnswer : OpenFailure::Unreachable;
        err = QStringLiteral("cannot connect to %1:%2: %3").arg(host).arg(port).arg(reason);
        return false;
    }
    if (!handshake(property(kPassword), hasProperty(kPassword), deadline, &reason)) {
        close();
        err = QStringLiteral("connection to %1:%2 failed: %3").arg(host).arg(port).arg(reason);
        return false;
    }
    m_openFailure = OpenFailure::None;
    return true;
}

// The exchange is Hello from the server, the properties with the MAC from the client, then Welcome
// or Refused. Each failure records its OpenFailure and returns false; closing the socket is left
// to open().
bool RpcClient::handshake(const QString &password, bool hasPassword, Deadline deadline,
                          QString *error)
{
    const FrameCaps caps{m_limits.maxHandshakeBytes, m_limits.maxHandshakeBytes};
    auto fail = [this](OpenFailure why) {
        m_openFailure = why;
        return false;
    };
    QByteArray body;
    if (const IoStatus s = readFrame(*m_socket, caps, deadline, &body, error); s != IoStatus::Ok)
        return fail(failureOf(s));
    RpcMessage hello;
    if (!decodeMessage(body, m_limits.cbor, &hello, error))
        return fail(OpenFailure::Protocol);
    // A refusal can come in place of the greeting, so it is tested first and its text reaches the
    // caller instead of a protocol complaint.
    if (hello.kind == MessageKind::Refused) {
        *error = QStringLiteral("the server refused the connection: %1").arg(hello.text);
        return fail(OpenFailure::Refused);
    }
    if (hello.kind != MessageKind::Hello || hello.text != QLatin1StringView(kProtocolName)) {
        *error =
            QStringLiteral("the server does not speak %1").arg(QLatin1StringView(kProtocolName));
        return fail(OpenFailure::Protocol);
    }
    if (hello.version != kProtocolVersion) {
        *error = QStringLiteral("the server speaks version %1, not %2")
                     .arg(hello.version)
                     .arg(kProtocolVersion);
        return fail(OpenFailure::Protocol);
    }
    if (hello.bytes.size() != kNonceBytes) {
        *error = QStringLiteral("bad nonce from the server");
        return fail(OpenFailure::Protocol);
    }
    // The password entry is left out whatever the case of its name; only the MAC computed from it
    // is sent.
    QList<Property> sent;
    for (const Property &p : m_properties) {
        if (p.first.compare(kPassword, Qt::CaseInsensitive) != 0)
            sent.append(p);
    }
    const QString compression = QLatin1StringView(kCompressionProperty);
    if (!hasProperty(compression))
        sent.append({compression, compressionOffer(m_limits.compression)});
    // Without a password there is nothing to prove; the empty MAC is always refused.
    const QByteArray mac = hasPassword
                               ? QMessageAuthenticationCode::hash(hello.bytes, password.toUtf8(),
                                                                  QCryptographicHash::Sha256)
                               : QByteArray();
    if (const IoStatus s = m_socket->write(finishFrame(encodeConnect(sent, mac)), deadline, error);
        s != IoStatus::Ok)
        return fail(failureOf(s));
    if (const IoStatus s = readFrame(*m_socket, caps, deadline, &body, error); s != IoStatus::Ok)
        return fail(failureOf(s));
    RpcMessage reply;
    if (!decodeMessage(body, m_limits.cbor, &reply, error))
        return fail(OpenFailure::Protocol);
    if (reply.kind == MessageKind::Refused) {
        *error = QStringLiteral("the server refused the connection: %1").arg(reply.text);
        // Only this exact text marks a wrong password, so a caller can tell it from other
        // refusals.
        return fail(reply.text == QLatin1StringView(kAuthenticationFailed)
                        ? OpenFailure::PasswordRefused
                        : OpenFailure::Refused);
    }
    if (reply.kind != MessageKind::Welcome) {
        *error = QStringLiteral("unexpected reply to the connection properties");
        return fail(OpenFailure::Protocol);
    }
    m_connectionId = reply.id;
    // A server of the first form of the protocol settles nothing: its rule holds both ways.
    m_compressAbove = reply.size >= 0 ? reply.size : kCompressAbove;
    return true;
}

// Copies the settings, not the socket: the copy connects and authenticates anew and gets its own
// connection id. An abort of this client does not carry over.
std::unique_ptr<RpcClient> RpcClient::clone(QString *error) const
{
    if (!isOpen()) {
        if (error)
            *error = QStringLiteral("cannot clone a connection that is not open");
        return nullptr;
    }
    auto copy = std::make_unique<RpcClient>();
    copy->m_properties = m_properties;
    copy->m_connectTimeoutMs = m_connectTimeoutMs;
    copy->m_readTimeoutMs = m_readTimeoutMs;
    copy->m_limits = m_limits;
    if (!copy->open(error))
        return nullptr;
    return copy;
}

// Closing comes before throwing because the stream may have stopped in the middle of a frame, and
// a later call could not find the next boundary. endpoint() still works afterwards, as close()
// keeps the properties.
void RpcClient::linkFailure(const QString &reason)
{
    close();
    throw RpcLinkError(QStringLiteral("connection to %1 lost: %2").arg(endpoint(), reason));
}

quint64 RpcClient::sendCall(const QString &method, const QList<OleVariant> &params)
{
    if (!isOpen())
        throw RpcLinkError(QStringLiteral("not connected to %1").arg(endpoint()));
    // An abort that came before the call still ends it, even if no wait would notice.
    if (m_aborted.load())
        linkFailure(QStringLiteral("the connection was aborted"));
    // Numbers start at 1 on each connection, because open() resets the counter.
    const quint64 id = ++m_nextCallId;
    QString reason;
    // The kept buffer is moved into the encoder, leaving m_buffer without usable contents until
    // keepBuffer() or close() assigns it again.
    QByteArray frame =
        finishFrame(encodeCall(id, method, params, std::move(m_buffer)), m_compressAbove);
    if (m_socket->write(frame, Deadline::after(m_readTimeoutMs), &reason) != IoStatus::Ok)
        linkFailure(reason);
    keepBuffer(std::move(frame));
    return id;
}

void RpcClient::keepBuffer(QByteArray buffer)
{
    // One buffer serves every call and reply of the connection; a large reply's is given back.
    constexpr qsizetype kKeptBytes = 4 << 20;
    // Capacity is tested rather than size, since a short message can sit in a large allocation.
    // The bound is 4 << 20 = 4194304 bytes, and a buffer of exactly that capacity is kept.
    m_buffer = buffer.capacity() <= kKeptBytes ? std::move(buffer) : QByteArray();
}

// Reads one frame and returns it only if it belongs to call `id` and is not an error. The read
// timeout starts afresh on each call, so in a stream it bounds the wait for each message and not
// the whole transfer.
RpcMessage RpcClient::receive(quint64 id)
{
    const FrameCaps caps{m_limits.maxFrameBytes, m_limits.maxBodyBytes};
    QByteArray body = std::move(m_buffer);
    QString reason;
    const IoStatus status =
        readFrame(*m_socket, caps, Deadline::after(m_readTimeoutMs), &body, &reason);
    if (status == IoStatus::Timeout)
        linkFailure(QStringLiteral("no reply within %1 ms").arg(m_readTimeoutMs));
    if (status != IoStatus::Ok)
        linkFailure(reason);
    RpcMessage message;
    const bool decoded = decodeMessage(body, m_limits.cbor, &message, &reason);
    keepBuffer(std::move(body));
    if (!decoded)
        linkFailure(QStringLiteral("protocol error: %1").arg(reason));
    // Checked before the error kind, so an error meant for another call counts as a broken link
    // and not as this call's failure.
    if (message.id != id)
        linkFailure(QStringLiteral("protocol error: reply to call %1 while waiting for %2")
                        .arg(message.id)
                        .arg(id));
    if (message.kind == MessageKind::Error)
        throw RpcRemoteError(message.text);
    return message;
}

// All indexes are checked before the first assignment, so a bad one leaves `params` untouched.
// With two parameters, index 2 is already out of range.
void RpcClient::applyVars(const QList<IndexedValue> &vars, QList<OleVariant> &params)
{
    for (const auto &[index, value] : vars) {
        if (index >= params.size())
            linkFailure(QStringLiteral("protocol error: var parameter %1 out of range").arg(index));
    }
    for (const auto &[index, value] : vars)
        params[index] = value;
}

OleVariant RpcClient::call(const QString &method, QList<OleVariant> &params)
{
    const quint64 id = sendCall(method, params);
    RpcMessage reply = receive(id);
    if (reply.kind != MessageKind::Result)
        linkFailure(QStringLiteral("protocol error: %1 did not answer with a result").arg(method));
    applyVars(reply.varParams, params);
    return std::move(reply.result);
}

QByteArray RpcClient::callStream(const QString &method, QList<OleVariant> &params)
{
    const quint64 id = sendCall(method, params);
    RpcMessage start = receive(id);
    if (start.kind != MessageKind::StreamStart)
        linkFailure(QStringLiteral("protocol error: %1 did not answer with a stream").arg(method));
    // A stream that is given up must close the link: its remaining chunks would otherwise be read
    // as the answer to the next call.
    if (start.size > m_limits.maxStreamBytes)
        linkFailure(QStringLiteral("stream of %1 bytes exceeds the limit").arg(start.size));
    QByteArray data;
    // The announced size only sets the reservation; at zero or below nothing is reserved and the
    // buffer grows with the chunks.
    if (start.size > 0)
        data.reserve(qsizetype(start.size));
    for (;;) {
        // A remote error here ends the stream; the link stays in step.
        RpcMessage next = receive(id);
        if (next.kind == MessageKind::StreamEnd)
            break;
        if (next.kind != MessageKind::StreamChunk)
            linkFailure(QStringLiteral("protocol error: unexpected message in a stream"));
        // Counts the bytes that really arrive, before appending them: with a limit of 100 and 90
        // held, a chunk of 20 fails.
        if (data.size() + next.bytes.size() > m_limits.maxStreamBytes)
            linkFailure(QStringLiteral("stream exceeds the limit of %1 bytes")
                            .arg(m_limits.maxStreamBytes));
        data.append(next.bytes);
    }
    // The var parameters arrived with the start message but are applied only after the end, so a
    // stream that fails midway leaves `params` as the caller passed it.
    applyVars(start.varParams, params);
    return data;
}

} // namespace platform::rpc
