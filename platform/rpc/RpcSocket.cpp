/*
 * Drives a non-blocking TCP socket through calls that look blocking to their caller. Reads and
 * writes try the system call first and go to a common poll step only when the kernel has nothing
 * to give or no room to take. That step ends on readiness, on the deadline or on a second wake
 * descriptor, which lets another thread interrupt a connection. Small reads pass through a buffer
 * kept between calls, so a wait for input has to look there before it polls. The descriptor has to
 * be prepared as non-blocking first, or a system call could outlast both deadline and wake-up.
 */
#include "platform/rpc/RpcSocket.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::rpc {

namespace {

// Both the buffer's size and the request size from which a read bypasses the buffer.
constexpr qsizetype kReadBufferBytes = 64 * 1024;

// The code is a parameter because a failed asynchronous connect reports its error through
// SO_ERROR, not errno.
QString systemError(const char *what, int code)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(code)));
}

} // namespace

Deadline Deadline::after(int ms)
{
    Deadline d;
    // The steady clock keeps a deadline unaffected by changes to the system time. A negative ms
    // skips this branch and sets no end time.
    if (ms >= 0) {
        d.m_never = false;
        d.m_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    }
    return d;
}

int Deadline::remainingMs() const
{
    // poll takes -1 as "wait without limit". Otherwise 250.7 ms left is cut to 250 and returned as
    // 251.
    if (m_never)
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        m_at - std::chrono::steady_clock::now());
    // Round up so that a wait never ends a moment before the deadline and spins.
    return left.count() <= 0 ? 0 : int(left.count()) + 1;
}

RpcSocket::RpcSocket(int fd, int wakeFd) : m_fd(fd), m_wakeFd(wakeFd) {}

RpcSocket::~RpcSocket()
{
    close();
}

// May be called repeatedly: the -1 keeps a second call, or the destructor, from closing a number
// the system has since given to something else. Unread buffered bytes are dropped, and the wake
// descriptor stays open because it belongs to the caller.
void RpcSocket::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_begin = m_end = 0;
}

bool RpcSocket::prepare(int fd, QString *error)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0 ||
        fcntl(fd, F_SETFD, FD_CLOEXEC) < 0) {
        if (error)
            *error = systemError("fcntl", errno);
        return false;
    }
    const int one = 1;
    // Calls are small request/reply exchanges: waiting to fill segments only adds latency.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Connections stay idle between calls for hours; a peer that vanished without a word
    // (power cut, cable pulled) is noticed after about two minutes instead of never, and its
    // thread on the server ends.
    const int idle = 60, interval = 10, count = 6;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    // 60 idle seconds, then 6 unanswered probes 10 seconds apart: 60 + 6 * 10 = 120 seconds.
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    return true;
}

IoStatus RpcSocket::waitFor(short events, Deadline deadline, QString *error)
{
    for (;;) {
        // Rebuilt on each pass, and the time left is computed again, so an interrupted poll does
        // not extend the deadline.
        pollfd fds[2] = {{m_fd, events, 0}, {m_wakeFd, POLLIN, 0}};
        const int n = ::poll(fds, m_wakeFd >= 0 ? 2 : 1, deadline.remainingMs());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = systemError("poll", errno);
            return IoStatus::Failed;
        }
        // Checked before readiness, so an abort wins over data that arrived at the same time. The
        // descriptor is never read here: it stays readable, and one write ends the waits of all
        // threads that share it.
        if (m_wakeFd >= 0 && (fds[1].revents & POLLIN)) {
            if (error)
                *error = QStringLiteral("the connection was aborted");
            return IoStatus::Woken;
        }
        if (n == 0) {
            if (error)
                *error = QStringLiteral("timed out");
            return IoStatus::Timeout;
        }
        // Errors and hang-ups show up in the following recv/send with their reason.
        return IoStatus::Ok;
    }
}

IoStatus RpcSocket::waitReadable(Deadline deadline, QString *error)
{
    if (m_fd < 0) {
        if (error)
            *error = QStringLiteral("not connected");
        return IoStatus::Failed;
    }
    // poll sees only what the kernel holds. A request already pulled into the buffer by an earlier
    // read would otherwise wait for bytes that may never come.
    return m_begin < m_end ? IoStatus::Ok : waitFor(POLLIN, deadline, error);
}

// Returns Ok only when all size bytes have arrived. After any other status some may already be
// copied to data and gone from the stream, so the read cannot simply be repeated.
IoStatus RpcSocket::read(char *data, qint64 size, Deadline deadline, QString *error)
{
    if (m_fd < 0) {
        if (error)
            *error = QStringLiteral("not connected");
        return IoStatus::Failed;
    }
    while (size > 0) {
        // Buffered bytes go first to keep the stream in order. With 10 buffered, a read of 100000
        // copies those 10, receives directly while at least 65536 are missing, and takes the rest
        // through the buffer.
        if (m_begin < m_end) {
            const qint64 n = std::min<qint64>(size, m_end - m_begin);
            std::memcpy(data, m_buffer.constData() + m_begin, size_t(n));
            m_begin += n;
            data += n;
            size -= n;
            continue;
        }
        // Large reads go straight to the caller's memory; small ones through the buffer so
        // that a header and a short body cost one system call.
        const bool direct = size >= kReadBufferBytes;
        if (!direct && m_buffer.size() < kReadBufferBytes)
            m_buffer.resize(kReadBufferBytes);
        char *target = direct ? data : m_buffer.data();
        const size_t room = direct ? size_t(size) : size_t(kReadBufferBytes);
        const ssize_t got = ::recv(m_fd, target, room, 0);
        if (got > 0) {
            m_bytesRead += got;
            if (direct) {
                data += got;
                size -= got;
            } else {
                // Overwriting from the start loses nothing, since recv is reached only with the
                // buffer used up. The next pass copies out what the caller asked for and leaves
                // the surplus for later reads.
                m_begin = 0;
                m_end = got;
            }
            continue;
        }
        // A local shutdown() also ends up here, which is how a connection's thread notices that
        // limitPending() has ended it.
        if (got == 0) {
            if (error)
                *error = QStringLiteral("the peer closed the connection");
            return IoStatus::Closed;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            const IoStatus waited = waitFor(POLLIN, deadline, error);
            if (waited != IoStatus::Ok)
                return waited;
            continue;
        }
        if (error)
            *error = systemError("recv", errno);
        return errno == ECONNRESET ? IoStatus::Closed : IoStatus::Failed;
    }
    return IoStatus::Ok;
}

// On a timeout or wake-up part of data may already be sent, leaving the peer in the middle of a
// frame.
IoStatus RpcSocket::write(QByteArrayView data, Deadline deadline, QString *error)
{
    if (m_fd < 0) {
        if (error)
            *error = QStringLiteral("not connected");
        return IoStatus::Failed;
    }
    const char *p = data.data();
    qint64 left = data.size();
    while (left > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE; without it SIGPIPE would
        // by default end the process.
        const ssize_t sent = ::send(m_fd, p, size_t(left), MSG_NOSIGNAL);
        if (sent >= 0) {
            m_bytesWritten += sent;
            p += sent;
            left -= sent;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            const IoStatus waited = waitFor(POLLOUT, deadline, error);
            if (waited != IoStatus::Ok)
                return waited;
            continue;
        }
        if (error)
            *error = systemError("send", errno);
        return (errno == EPIPE || errno == ECONNRESET) ? IoStatus::Closed : IoStatus::Failed;
    }
    return IoStatus::Ok;
}

// Tries the resolved addresses in turn under one shared deadline. Any earlier connection of socket
// is closed first, so on failure it is left unconnected.
IoStatus RpcSocket::connectTo(const QString &host, quint16 port, int wakeFd, Deadline deadline,
                              RpcSocket *socket, QString *error)
{
    socket->close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const QByteArray service = QByteArray::number(port);
    const int rc = getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found);
    if (rc != 0) {
        if (error)
            *error = QStringLiteral("cannot resolve %1: %2")
                         .arg(host, QString::fromLocal8Bit(gai_strerror(rc)));
        return IoStatus::Failed;
    }
    // Each failed attempt replaces this text, so the caller gets the reason of the last one.
    QString lastError = QStringLiteral("no address for %1").arg(host);
    IoStatus lastStatus = IoStatus::Failed;
    for (addrinfo *a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastError = systemError("socket", errno);
            continue;
        }
        if (!prepare(fd, &lastError)) {
            ::close(fd);
            continue;
        }
        // From here candidate owns fd, and each continue or break closes it. The failure paths
        // above have no owner yet and must close it themselves.
        RpcSocket candidate(fd, wakeFd);
        if (::connect(fd, a->ai_addr, a->ai_addrlen) < 0) {
            if (errno != EINPROGRESS) {
                lastError = systemError("connect", errno);
                continue;
            }
            lastStatus = candidate.waitFor(POLLOUT, deadline, &lastError);
            // A wake-up means the caller wants to stop, so the remaining addresses are not tried.
            if (lastStatus == IoStatus::Woken)
                break;
            if (lastStatus != IoStatus::Ok) {
                lastError = QStringLiteral("connect timed out");
                continue;
            }
            int code = 0;
            socklen_t len = sizeof code;
            // A socket turns writable when the connect has ended, whether it succeeded or not;
            // only SO_ERROR tells which.
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &len);
            if (code != 0) {
                lastStatus = IoStatus::Failed;
                lastError = systemError("connect", code);
                continue;
            }
        }
        freeaddrinfo(found);
        socket->m_fd = candidate.m_fd;
        socket->m_wakeFd = wakeFd;
        socket->m_bytesRead = socket->m_bytesWritten = 0;
        // Ownership has moved to socket; without this, candidate's destructor would close the
        // connection just handed over.
        candidate.m_fd = -1;
        return IoStatus::Ok;
    }
    freeaddrinfo(found);
    if (error)
        *error = lastError;
    return lastStatus == IoStatus::Ok ? IoStatus::Failed : lastStatus;
}

} // namespace platform::rpc
