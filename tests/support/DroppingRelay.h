#pragma once

#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

// A TCP relay on loopback between clients and a server port, for tests of a link that breaks
// after the server has done the work: armed, it swallows one answer (one frame of the
// protocol: u32 length, u8 flags, body) that the server sends on the first connection it
// relayed, and then cuts that connection on both sides.  Every other connection, and every
// byte towards the server, passes unchanged.
class DroppingRelay final
{
public:
    explicit DroppingRelay(quint16 serverPort);
    ~DroppingRelay();
    DroppingRelay(const DroppingRelay &) = delete;
    DroppingRelay &operator=(const DroppingRelay &) = delete;

    bool isValid() const { return m_listener >= 0; }
    quint16 port() const { return m_port; }

    // Swallows the `nth` (from 1) answer the first connection receives from now on.
    void dropAnswer(int nth);
    // After the drop, new connections are closed at once (the server seems gone).
    void refuseAfterDrop(bool refuse) { m_refuseAfterDrop = refuse; }
    bool dropped() const { return m_dropped; }

private:
    struct Pair;
    void acceptLoop();
    void toServer(Pair *pair);
    void toClient(Pair *pair, bool first);

    quint16 m_serverPort;
    quint16 m_port = 0;
    int m_listener = -1;
    std::atomic<bool> m_stopping = false;
    std::atomic<int> m_countdown = 0; // answers to let through before the drop; 0: not armed
    std::atomic<bool> m_dropped = false;
    std::atomic<bool> m_refuseAfterDrop = false;
    std::thread m_acceptor;
    std::mutex m_lock;
    std::vector<std::unique_ptr<Pair>> m_pairs;
    std::vector<std::thread> m_pumps;
};

} // namespace testsupport
