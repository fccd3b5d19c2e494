#include "platform/rpc/RpcServer.h"

#include "platform/rpc/RpcBudget.h"
#include "platform/rpc/RpcFrame.h"
#include "platform/rpc/RpcMemory.h"
#include "platform/rpc/RpcSocket.h"

#include <QElapsedTimer>
#include <QMessageAuthenticationCode>

#include <sodium.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::rpc {

namespace {

// How long a refusal may take to leave before the connection is dropped anyway.
constexpr int kRefusalWriteMs = 1000;
// The accept loop wakes this often to join the threads of ended connections.
constexpr int kReapIntervalMs = 500;
// Requests up to this size lend their memory to the answer.
constexpr qsizetype kAnswerInRequestBytes = 4 << 20;
// Answers up to this size are encoded without asking the request budget for room.
constexpr qint64 kFreeAnswerBytes = 1 << 20;
// A call that held or took this much may have left freed memory in the allocator.
constexpr qint64 kHeavyCallBytes = 1 << 20;
constexpr qint64 kHeavyCallMs = 50;
// How long a request that holds its body waits for room to decode it.  Requests that all hold
// their bodies would otherwise wait for each other the whole budget wait; this way the first
// to give up free room for the rest.
constexpr int kDecodeWaitMs = 250;

QString errnoText(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}

// The peer is this machine: a loopback address, or the very address it connected to.
bool isLoopback(int fd)
{
    sockaddr_in peer{}, local{};
    socklen_t peerLen = sizeof peer, localLen = sizeof local;
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLen) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localLen) != 0 ||
        peer.sin_family != AF_INET)
        return false;
    return (ntohl(peer.sin_addr.s_addr) >> 24) == 127 ||
           peer.sin_addr.s_addr == local.sin_addr.s_addr;
}

} // namespace

RpcServer::RpcServer() = default;

RpcServer::~RpcServer()
{
    stop();
}

bool RpcServer::addMethod(const QString &name, int paramCount, QList<int> varParams,
                          Handler handler)
{
    if (m_running || !handler || paramCount < 0)
        return false;
    for (int index : varParams) {
        if (index < 0 || index >= paramCount)
            return false;
    }
    m_methods.insert(name, Method{paramCount, std::move(varParams), std::move(handler), {}});
    return true;
}

bool RpcServer::addStreamMethod(const QString &name, int paramCount, QList<int> varParams,
                                StreamHandler handler)
{
    if (m_running || !handler || paramCount < 0)
        return false;
    for (int index : varParams) {
        if (index < 0 || index >= paramCount)
            return false;
    }
    m_methods.insert(name, Method{paramCount, std::move(varParams), {}, std::move(handler)});
    return true;
}

bool RpcServer::setPassword(const QString &password)
{
    if (m_running)
        return false;
    m_password = password;
    return true;
}

bool RpcServer::setLimits(const RpcLimits &limits)
{
    if (m_running)
        return false;
    m_limits = limits;
    return true;
}

bool RpcServer::setConnectHook(PeerHook hook)
{
    if (m_running)
        return false;
    m_connectHook = std::move(hook);
    return true;
}

bool RpcServer::setDisconnectHook(PeerHook hook)
{
    if (m_running)
        return false;
    m_disconnectHook = std::move(hook);
    return true;
}

bool RpcServer::start(quint16 port, QString *error, const QString &address)
{
    QString ignored;
    QString &err = error ? *error : ignored;
    if (m_running) {
        err = QStringLiteral("the server is already running");
        return false;
    }
    TuneAllocator();
    if (sodium_init() < 0) {
        err = QStringLiteral("libsodium cannot start");
        return false;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!address.isEmpty() &&
        inet_pton(AF_INET, address.toLatin1().constData(), &addr.sin_addr) != 1) {
        err = QStringLiteral("not an IPv4 address: %1").arg(address);
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        err = errnoText("socket");
        return false;
    }
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0) {
        err = QStringLiteral("cannot listen on port %1: %2")
                  .arg(port)
                  .arg(QString::fromLocal8Bit(strerror(errno)));
        ::close(fd);
        return false;
    }
    if (::listen(fd, 128) < 0) {
        err = errnoText("listen");
        ::close(fd);
        return false;
    }
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    const int stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd < 0) {
        err = errnoText("eventfd");
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_stopFd = stopFd;
    m_budget = std::make_unique<ByteBudget>(m_limits.requestBudgetBytes);
    m_port = ntohs(addr.sin_port);
    m_running = true;
    m_acceptThread = std::thread(&RpcServer::acceptLoop, this);
    return true;
}

void RpcServer::stop()
{
    if (!m_running)
        return;
    const quint64 one = 1;
    // Every thread polls this descriptor: accept, reads and writes all end at once.
    [[maybe_unused]] const ssize_t written = ::write(m_stopFd, &one, sizeof one);
    m_budget->cancel();
    m_acceptThread.join();
    reapFinished(true);
    ::close(m_listenFd);
    ::close(m_stopFd);
    m_listenFd = m_stopFd = -1;
    m_budget.reset();
    m_running = false;
}

void RpcServer::reapFinished(bool all)
{
    std::list<std::unique_ptr<Connection>> done;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if (all || (*it)->finished.load()) {
                done.push_back(std::move(*it));
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto &c : done)
        c->thread.join();
}

int RpcServer::pendingCount() const
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto &c : m_connections)
        n += c->pendingFd >= 0 ? 1 : 0;
    return n;
}

qint64 RpcServer::requestBytesInUse() const
{
    return m_budget ? m_budget->inUse() : 0;
}

void RpcServer::limitPending(const QString &address)
{
    int total = 0;
    int fromAddress = 0;
    Connection *oldest = nullptr;
    Connection *oldestHere = nullptr;
    // The list is in the order of acceptance: the first pending one found is the oldest.
    for (const auto &c : m_connections) {
        if (c->pendingFd < 0)
            continue;
        ++total;
        if (!oldest)
            oldest = c.get();
        if (c->address == address) {
            ++fromAddress;
            if (!oldestHere)
                oldestHere = c.get();
        }
    }
    Connection *victim = nullptr;
    if (m_limits.maxPendingPerAddress > 0 && fromAddress >= m_limits.maxPendingPerAddress)
        victim = oldestHere;
    else if (m_limits.maxPendingHandshakes > 0 && total >= m_limits.maxPendingHandshakes)
        victim = oldest;
    if (!victim)
        return;
    // Its thread sees the end of the stream and closes the socket; it still owns the
    // descriptor, which stays open until that thread has cleared pendingFd under the lock.
    ::shutdown(victim->pendingFd, SHUT_RDWR);
    victim->pendingFd = -1;
}

void RpcServer::endHandshake(Connection *connection)
{
    std::lock_guard lock(m_mutex);
    connection->pendingFd = -1;
}

void RpcServer::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        const int n = ::poll(fds, 2, kReapIntervalMs);
        if (fds[1].revents & POLLIN)
            return;
        reapFinished(false);
        if (n <= 0 || !(fds[0].revents & POLLIN))
            continue;
        sockaddr_storage from{};
        socklen_t len = sizeof from;
        const int fd = accept4(m_listenFd, reinterpret_cast<sockaddr *>(&from), &len,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors: back off instead of spinning on the pending connection.
            if (errno == EMFILE || errno == ENFILE || errno == ENOMEM || errno == ENOBUFS)
                ::poll(&fds[1], 1, 100);
            continue;
        }
        QString address;
        quint16 port = 0;
        if (from.ss_family == AF_INET) {
            const auto *in = reinterpret_cast<const sockaddr_in *>(&from);
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            address = QString::fromLatin1(text);
            port = ntohs(in->sin_port);
        }
        std::lock_guard lock(m_mutex);
        // Counted by the threads themselves: an ended connection frees its place at once,
        // before the loop gets round to joining its thread.
        if (m_live.load() >= m_limits.maxConnections) {
            // Best effort and without waiting: the frame is small enough for an empty socket
            // buffer, and the client can tell the user why.
            const QByteArray refusal =
                finishFrame(encodeRefused(QStringLiteral("too many connections")));
            [[maybe_unused]] const ssize_t sent =
                ::send(fd, refusal.constData(), size_t(refusal.size()), MSG_NOSIGNAL);
            ::close(fd);
            continue;
        }
        limitPending(address);
        auto connection = std::make_unique<Connection>();
        connection->pendingFd = fd;
        connection->address = address;
        try {
            m_live.fetch_add(1);
            connection->thread =
                std::thread(&RpcServer::serve, this, connection.get(), fd, address, port);
        } catch (const std::system_error &) {
            m_live.fetch_sub(1);
            ::close(fd);
            continue;
        }
        m_connections.push_back(std::move(connection));
    }
}

bool RpcServer::send(Link &link, QByteArray body)
{
    return link.socket.write(finishFrame(std::move(body), link.compressAbove),
                             Deadline::after(m_limits.writeTimeoutMs), nullptr) == IoStatus::Ok;
}

bool RpcServer::handshake(Link &link, RpcPeer *peer, bool loopback)
{
    RpcSocket &socket = link.socket;
    QByteArray nonce(kNonceBytes, Qt::Uninitialized);
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    if (!send(link, encodeHello(nonce)))
        return false;

    const FrameCaps caps{m_limits.maxHandshakeBytes, m_limits.maxHandshakeBytes};
    QByteArray body;
    QString error;
    const IoStatus status =
        readFrame(socket, caps, Deadline::after(m_limits.handshakeTimeoutMs), &body, &error);
    auto refuse = [&](const QString &reason) {
        socket.write(finishFrame(encodeRefused(reason)), Deadline::after(kRefusalWriteMs), nullptr);
        return false;
    };
    if (status == IoStatus::Failed)
        return refuse(QStringLiteral("protocol error: %1").arg(error));
    if (status != IoStatus::Ok)
        return false;
    RpcMessage hello;
    if (!decodeMessage(body, m_limits.cbor, &hello, &error))
        return refuse(QStringLiteral("protocol error: %1").arg(error));
    if (hello.kind != MessageKind::Connect)
        return refuse(QStringLiteral("protocol error: expected the connection properties"));

    const QByteArray expected =
        QMessageAuthenticationCode::hash(nonce, m_password.toUtf8(), QCryptographicHash::Sha256);
    // Constant time, so that the reply time tells nothing about how much of the MAC matched.
    if (hello.bytes.size() != expected.size() ||
        sodium_memcmp(hello.bytes.constData(), expected.constData(), size_t(expected.size())) != 0)
        return refuse(QString::fromLatin1(kAuthenticationFailed));

    // A client of the first form of the protocol offers nothing and keeps its rule.
    for (const Property &p : hello.properties) {
        if (p.first.compare(QLatin1StringView(kCompressionProperty), Qt::CaseInsensitive) != 0)
            continue;
        if (const auto offer = parseCompressionOffer(p.second)) {
            link.settled = settleCompression(m_limits.compression, *offer, loopback);
            link.compressAbove = link.settled;
        }
    }
    peer->connectionId = m_nextConnectionId.fetch_add(1);
    peer->properties = std::move(hello.properties);
    return true;
}

void RpcServer::serve(Connection *connection, int fd, QString address, quint16 port)
{
    {
        RpcSocket socket(fd, m_stopFd);
        Link link{socket, kCompressAbove};
        RpcPeer peer;
        peer.address = address;
        peer.port = port;
        const bool proven =
            RpcSocket::prepare(fd, nullptr) && handshake(link, &peer, isLoopback(fd));
        endHandshake(connection);
        if (proven) {
            m_authenticated.fetch_add(1);
            // The hook runs before the welcome, so that a client whose open() returned has
            // been counted.
            try {
                if (m_connectHook)
                    m_connectHook(peer);
            } catch (...) {
            }
            const FrameCaps caps{m_limits.maxFrameBytes, m_limits.maxBodyBytes};
            bool open = send(link, encodeWelcome(peer.connectionId, link.settled));
            bool heavy = false;
            while (open) {
                // What the last call freed goes back to the system before the next wait.
                if (std::exchange(heavy, false))
                    GiveBackFreeMemory();
                QByteArray body;
                QString error;
                // Held until the call is answered: the body, then what decoding makes of it,
                // then the answer's encoding.
                BudgetHold hold(*m_budget, m_limits.requestBudgetWaitMs);
                if (socket.waitReadable(Deadline::never(), &error) != IoStatus::Ok ||
                    readFrame(socket, caps, Deadline::never(), &body, &error, &hold) !=
                        IoStatus::Ok)
                    break;
                // Decoded texts are UTF-16, up to twice their bytes, and the body stays until
                // decoding ends: room for both before a byte is decoded (for the bodies the
                // budget counts at all).
                const bool counted = hold.held() > 0;
                if (counted && !hold.growTo(3 * qint64(body.size()),
                                            std::min(kDecodeWaitMs, m_limits.requestBudgetWaitMs)))
                    break;
                RpcMessage call;
                // A malformed body means the peer does not speak the protocol: nothing it
                // sends afterwards can be trusted to line up, so the connection ends.
                if (!decodeMessage(body, m_limits.cbor, &call, &error) ||
                    call.kind != MessageKind::Call)
                    break;
                qint64 decoded = 0;
                for (const OleVariant &param : call.params)
                    decoded += HeldBytes(param);
                if (counted)
                    hold.shrinkTo(std::min(hold.held(), qint64(body.size()) + decoded));
                // A request's memory, still counted by the hold, takes the answer: one large
                // allocation less.  A larger one is not kept through the handler.
                if (body.capacity() > kAnswerInRequestBytes) {
                    body = QByteArray();
                    if (counted)
                        hold.shrinkTo(std::min(hold.held(), decoded));
                }
                heavy = hold.held() >= kHeavyCallBytes;
                QElapsedTimer took;
                took.start();
                open = dispatch(link, call, std::move(body), hold);
                heavy = heavy || hold.held() >= kHeavyCallBytes || took.elapsed() >= kHeavyCallMs;
            }
            if (heavy)
                GiveBackFreeMemory();
            socket.close();
            m_authenticated.fetch_sub(1);
            try {
                if (m_disconnectHook)
                    m_disconnectHook(peer);
            } catch (...) {
            }
        }
    }
    m_live.fetch_sub(1);
    connection->finished.store(true);
}

bool RpcServer::dispatch(Link &link, RpcMessage &call, QByteArray buffer, BudgetHold &hold)
{
    const auto it = m_methods.constFind(call.text);
    if (it == m_methods.cend())
        return send(link,
                    encodeError(call.id, QStringLiteral("Method %1 not found").arg(call.text)));
    const Method &method = it.value();
    if (call.params.size() != method.paramCount)
        return send(link, encodeError(call.id, QStringLiteral("%1 takes %2 parameters, not %3")
                                                   .arg(call.text)
                                                   .arg(method.paramCount)
                                                   .arg(call.params.size())));
    auto vars = [&] {
        QList<IndexedValue> out;
        out.reserve(method.varParams.size());
        for (int index : method.varParams)
            out.append({index, call.params.at(index)});
        return out;
    };
    QString failure;
    try {
        if (method.streamHandler) {
            std::unique_ptr<QIODevice> device = method.streamHandler(call.params);
            if (!device || !device->isReadable())
                return send(link, encodeError(call.id, QStringLiteral("no stream to send")));
            return sendStream(link, call.id, *device, vars());
        }
        const OleVariant result = method.handler(call.params);
        const QList<IndexedValue> answerVars = vars();
        // An answer sure to be too large is refused before it is encoded; a large one waits
        // for room in the budget for its encoding (a byte per character at the least, once
        // as the text's bytes and once in the body).
        qint64 least = EncodedBytesAtLeast(result);
        for (const IndexedValue &var : answerVars)
            least += EncodedBytesAtLeast(var.second);
        if (least > m_limits.maxAnswerBytes)
            return send(link,
                        encodeError(call.id, answerTooLargeText(least, m_limits.maxAnswerBytes)));
        if (least > kFreeAnswerBytes && !hold.growTo(hold.held() + 2 * least))
            return send(link, encodeError(call.id, QStringLiteral("no memory left for the "
                                                                  "answer: the server is busy")));
        QByteArray answer = encodeResult(call.id, result, answerVars, std::move(buffer));
        const qint64 size = answer.size() - kFrameHeaderBytes;
        // The client would refuse it as a broken link; this way it learns why, and the link
        // stays in step.
        if (size > m_limits.maxAnswerBytes)
            answer = encodeError(call.id, answerTooLargeText(size, m_limits.maxAnswerBytes));
        return send(link, std::move(answer));
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unexpected failure in %1").arg(call.text);
    }
    return send(link, encodeError(call.id, failure));
}

bool RpcServer::sendStream(Link &link, quint64 id, QIODevice &device,
                           const QList<IndexedValue> &vars)
{
    const qint64 size = device.isSequential() ? -1 : device.size() - device.pos();
    if (!send(link, encodeStreamStart(id, size, vars)))
        return false;
    QByteArray chunk(kStreamChunkBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 got = device.read(chunk.data(), chunk.size());
        if (got < 0)
            return send(
                link,
                encodeError(
                    id, QStringLiteral("reading the stream failed: %1").arg(device.errorString())));
        if (got == 0)
            break;
        if (!send(link, encodeStreamChunk(id, QByteArrayView(chunk.constData(), got))))
            return false;
    }
    return send(link, encodeStreamEnd(id));
}

} // namespace platform::rpc
