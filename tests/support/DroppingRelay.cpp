/*
 * Listens on a loopback port and joins each accepted client to a new connection to the server
 * port. One thread accepts; every joined pair gets two pump threads, one for each direction. Bytes
 * towards the server are copied as they come, while answers are read frame by frame so that one
 * can be held back whole. Atomics carry the test's orders to the threads, and the destructor winds
 * the threads down before it closes the descriptors.
 */
#include "tests/support/DroppingRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace testsupport {

struct DroppingRelay::Pair
{
    int client = -1;
    int server = -1;
    // Shuts down without closing: this wakes a pump blocked in recv on either socket, while the
    // descriptor numbers stay taken until the destructor has joined the pumps. Both pumps may call
    // it for the same pair.
    void cut()
    {
        ::shutdown(client, SHUT_RDWR);
        ::shutdown(server, SHUT_RDWR);
    }
};

namespace {

// TCP may deliver a block in pieces, so this loops until `size` bytes are there. An end of stream
// in the middle is a failure too.
bool readAll(int fd, char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        // Without MSG_NOSIGNAL, writing to a peer that has gone would raise SIGPIPE and end the
        // test process.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

} // namespace

DroppingRelay::DroppingRelay(quint16 serverPort) : m_serverPort(serverPort)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 lets the kernel choose; getsockname then tells which port it took.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (m_listener < 0 ||
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

DroppingRelay::~DroppingRelay()
{
    // The order matters. The flag and the shutdown end the accept loop, and joining it first means
    // that no pair or pump can be added any more. Cutting the pairs then frees the pumps, and only
    // after their join are the sockets closed.
    m_stopping = true;
    if (m_listener >= 0)
        ::shutdown(m_listener, SHUT_RDWR);
    if (m_acceptor.joinable())
        m_acceptor.join();
    {
        std::lock_guard guard(m_lock);
        for (auto &pair : m_pairs)
            pair->cut();
    }
    for (auto &pump : m_pumps)
        pump.join();
    for (auto &pair : m_pairs) {
        ::close(pair->client);
        ::close(pair->server);
    }
    if (m_listener >= 0)
        ::close(m_listener);
}

void DroppingRelay::dropAnswer(int nth)
{
    // With 2, the first answer takes the count to 1 and passes, and the second takes it to 0 and
    // is dropped.
    m_countdown = nth;
}

void DroppingRelay::acceptLoop()
{
    bool first = true;
    while (!m_stopping) {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        // A connection turned away here, or one whose server side fails below, does not use up
        // `first`.
        if (m_stopping || (m_refuseAfterDrop && m_dropped)) {
            ::close(client);
            continue;
        }
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in address = loopback(m_serverPort);
        if (server < 0 ||
            ::connect(server, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            ::close(client);
            if (server >= 0)
                ::close(server);
            continue;
        }
        std::lock_guard guard(m_lock);
        m_pairs.push_back(std::make_unique<Pair>(Pair{client, server}));
        // The Pair lives on the heap, so this pointer stays good when the vector grows.
        Pair *pair = m_pairs.back().get();
        m_pumps.emplace_back([this, pair] { toServer(pair); });
        m_pumps.emplace_back([this, pair, first] { toClient(pair, first); });
        first = false;
    }
}

void DroppingRelay::toServer(Pair *pair)
{
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(pair->client, buffer, sizeof buffer, 0);
        if (n <= 0 || !writeAll(pair->server, buffer, size_t(n)))
            break;
    }
    pair->cut();
}

void DroppingRelay::toClient(Pair *pair, bool first)
{
    std::vector<char> frame;
    for (;;) {
        char header[5];
        if (!readAll(pair->server, header, sizeof header))
            break;
        quint32 length = 0;
        std::memcpy(&length, header, 4);
        length = ntohl(length);
        // The length covers the body only: a length of 10 makes a frame of 15 bytes with its
        // header.
        frame.assign(header, header + 5);
        frame.resize(5 + size_t(length));
        if (length > 0 && !readAll(pair->server, frame.data() + 5, length))
            break;
        // The frame has been read whole by now, so the server did send its answer. The test for >
        // 0 keeps an unarmed counter at 0.
        if (first && m_countdown > 0 && --m_countdown == 0) {
            // Set before the cut, so a client that reconnects on seeing the break already finds
            // the drop recorded.
            m_dropped = true;
            break;
        }
        if (!writeAll(pair->client, frame.data(), frame.size()))
            break;
    }
    pair->cut();
}

} // namespace testsupport
