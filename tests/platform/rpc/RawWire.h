/*
 * Lets a test play either end of a connection with bytes no correct peer would build.
 * RawConnection owns one descriptor; its message reader goes through readExact, the frame header
 * check and the message decoder in turn. FakeServer opens its port in the constructor, then a
 * thread accepts one client and hands the connection to the script. When the script returns, that
 * connection closes, and the FakeServer destructor joins the thread before it closes the listening
 * socket the thread uses.
 */
#pragma once

// Plain POSIX sockets that speak the wire by hand, for peers that do not follow the rules.

#include "platform/rpc/RpcFrame.h"
#include "platform/rpc/RpcMessage.h"

#include <QElapsedTimer>
#include <QMessageAuthenticationCode>
#include <QtEndian>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace rawwire {

using namespace platform::rpc;

// The length is taken as given, not from `body`, so a frame can claim 0x7fffffff bytes and carry
// none. It goes big-endian into bytes 0 to 3, the flags into byte 4.
inline QByteArray frameWithHeader(quint32 length, quint8 flags, const QByteArray &body)
{
    QByteArray f(kFrameHeaderBytes, '\0');
    qToBigEndian(length, f.data());
    f[4] = char(flags);
    return f + body;
}

class RawConnection final
{
public:
    explicit RawConnection(int fd) : m_fd(fd) {}
    static RawConnection connectTo(quint16 port)
    {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed connect still returns an object, one that holds -1, so isConnected() has to be
        // asked before the connection is used.
        if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(fd);
            fd = -1;
        }
        return RawConnection(fd);
    }
    // The source keeps -1, so only one of the two destructors closes the descriptor.
    RawConnection(RawConnection &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;
    ~RawConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isConnected() const { return m_fd >= 0; }

    bool send(const QByteArray &bytes)
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error; without it SIGPIPE would end
        // the test program. A partial write counts as failure too.
        return ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }

    // TCP may hand over a frame in pieces, hence the loop. `ms` limits each wait, not the whole
    // read, and on false `out` may be partly filled.
    bool readExact(char *out, qint64 n, int ms)
    {
        while (n > 0) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0)
                return false;
            const ssize_t got = ::recv(m_fd, out, size_t(n), 0);
            if (got <= 0)
                return false;
            out += got;
            n -= got;
        }
        return true;
    }

    bool readMessage(RpcMessage *m, int ms = 5000)
    {
        char head[kFrameHeaderBytes];
        if (!readExact(head, kFrameHeaderBytes, ms))
            return false;
        qint64 length = 0;
        quint8 flags = 0;
        QString error;
        // Both caps are 16 MiB.
        const FrameCaps caps{1 << 24, 1 << 24};
        if (!parseFrameHeader(head, caps, &length, &flags, &error))
            return false;
        QByteArray wire(length, Qt::Uninitialized);
        QByteArray body;
        return readExact(wire.data(), length, ms) &&
               decodeFrameBody(flags, wire, caps, &body, &error) &&
               decodeMessage(body, {}, m, &error);
    }

    // Runs the client's side of the handshake with `password`.
    bool authenticate(const QString &password)
    {
        RpcMessage hello;
        if (!readMessage(&hello) || hello.kind != MessageKind::Hello)
            return false;
        // The nonce from the Hello is the message and the password the key, so the password itself
        // does not cross the wire.
        const QByteArray mac = QMessageAuthenticationCode::hash(hello.bytes, password.toUtf8(),
                                                                QCryptographicHash::Sha256);
        RpcMessage welcome;
        return send(finishFrame(encodeConnect({}, mac))) && readMessage(&welcome) &&
               welcome.kind == MessageKind::Welcome;
    }

    // True when the other side has ended the connection already (bytes it sent before are
    // left unread).
    bool closedNow()
    {
        char buf[4096];
        for (;;) {
            const ssize_t got = ::recv(m_fd, buf, sizeof buf, MSG_DONTWAIT | MSG_PEEK);
            // Zero is an orderly close; an error other than "nothing to read yet" means the
            // connection is broken.
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                return true;
            if (got < 0)
                return false;
            // Only the Hello may be waiting before the end: drop it and look again.
            if (::recv(m_fd, buf, size_t(got), MSG_DONTWAIT) <= 0)
                return true;
        }
    }

    // True when the other side ends the connection within `ms`; what it sends first is dropped.
    bool closedWithin(int ms)
    {
        QElapsedTimer t;
        t.start();
        char buf[4096];
        while (t.elapsed() < ms) {
            pollfd p{m_fd, POLLIN, 0};
            // Waiting in slices of 100 ms lets the loop look at the clock while the peer is
            // silent.
            if (::poll(&p, 1, 100) <= 0)
                continue;
            if (::recv(m_fd, buf, sizeof buf, 0) <= 0)
                return true;
        }
        return false;
    }

private:
    int m_fd = -1;
};

// A listening socket whose one accepted connection runs `script` on a thread of its own.
class FakeServer final
{
public:
    explicit FakeServer(std::function<void(RawConnection &)> script)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t len = sizeof a;
        // sin_port was left 0, so the kernel chose a port. It is read back before the thread
        // starts, which makes port() valid as soon as the constructor returns.
        getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this, script = std::move(script)] {
            pollfd p{m_listen, POLLIN, 0};
            // If no client comes within 10 s the thread ends without running the script, so the
            // join in the destructor cannot wait forever.
            if (::poll(&p, 1, 10'000) <= 0)
                return;
            RawConnection c(::accept(m_listen, nullptr, nullptr));
            script(c);
        });
    }
    ~FakeServer()
    {
        m_thread.join();
        ::close(m_listen);
    }
    quint16 port() const { return m_port; }

private:
    int m_listen = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

} // namespace rawwire
