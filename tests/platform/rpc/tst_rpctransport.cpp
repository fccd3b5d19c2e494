/*
 * Runs a real RpcServer on the loopback address and talks to it over TCP, through RpcClient for
 * ordinary peers and RawConnection for bytes or silences that a client would not produce. Qt Test
 * calls init() before a test row and cleanup() after it, so a row gets a fresh server with the
 * methods of setUpServer(). Tests that need other limits or another password stop that server,
 * change it and start it again, after which clients must be made anew because the port may differ.
 * Handlers and hooks report back through atomic counters and a mutex-guarded list, which the tests
 * poll with waitFor() because the server notices a closed connection some time after the peer
 * closed it.
 */
#include "platform/rpc/RpcClient.h"
#include "platform/rpc/RpcFrame.h"
#include "platform/rpc/RpcServer.h"
#include "tests/platform/rpc/RawWire.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageAuthenticationCode>
#include <QScopeGuard>
#include <QTest>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <thread>

using namespace platform;
using namespace platform::rpc;
using rawwire::frameWithHeader;
using rawwire::RawConnection;

namespace {

// Shared by setUpServer() and client(), so both ends agree unless a test passes something else.
// The refused variants derive from its 14 characters: left(13) is one short, and the appended
// digit makes 15.
const QString kPassword = QStringLiteral("20161001123456");
const QString kEcho = QStringLiteral("TServerMethods1.EchoString");

// Xorshift generator with a fixed seed, so a given length gives the same bytes on every call. The
// Stream handler and the test can therefore build the content separately and compare. The seed
// must not be 0, since shifting and xoring 0 yields 0 forever.
QByteArray pattern(qsizetype n)
{
    // Left uninitialized because the loop writes each byte; n = 0 skips the loop and returns an
    // empty array.
    QByteArray b(n, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char &c : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return b;
}

// Linux lists one directory per thread of the process under this path. The count includes the
// test's own threads, so it means something only against a baseline taken earlier in the same
// process.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

// A device that fails after its first chunk, as a file on a failing disk would.
class FailingDevice final : public QIODevice
{
public:
    // Opened here because QIODevice refuses reads on a closed device, and the StreamFail handler
    // returns the object as constructed.
    FailingDevice() { open(QIODevice::ReadOnly); }
    // A sequential device has no fixed length or position to ask for, so a reader learns of the
    // failure from the read that returns -1.
    bool isSequential() const override { return true; }

protected:
    // The first call fills the whole requested size and the next one reports an error. It is -1
    // and not 0 because the failure has to be told apart from a stream that merely has no more
    // data.
    qint64 readData(char *data, qint64 max) override
    {
        if (m_done)
            return -1;
        m_done = true;
        std::memset(data, 'x', size_t(max));
        return max;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    bool m_done = false;
};

// Counts the handlers that are inside their work.
struct Running
{
    // Tied to scope, so the count also falls when a handler leaves by an exception. The counter is
    // held by reference and must outlive the guard; here it is a member of the fixture, which
    // outlives the server running the handlers.
    explicit Running(std::atomic<int> &count) : m_count(count) { ++m_count; }
    ~Running() { --m_count; }
    std::atomic<int> &m_count;
};

// Polls a condition for up to 10 s; usable on any thread.
bool waitFor(const std::function<bool()> &condition)
{
    // 1000 rounds of 10 ms make the 10 s, plus whatever the condition itself takes, as when it
    // opens a client. It is tested before the first sleep, so one that already holds costs no
    // wait.
    for (int i = 0; i < 1000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

// One object serves the whole run, so state left in the members carries over unless init() resets
// it. A failed QVERIFY returns from the function it stands in, which is why clients, sockets and
// threads are held by objects that release them on destruction.
class TestRpcTransport final : public QObject
{
    Q_OBJECT

    RpcServer *m_server = nullptr;
    // Guards m_peers, which the connect hook appends to while a test may be reading it.
    std::mutex m_mutex;
    QList<RpcPeer> m_peers;
    // Counts calls of the disconnect hook. Atomic because the hook adds to it while the test
    // thread polls.
    std::atomic<int> m_disconnects = 0;
    // Handlers currently inside Sleep or Block. Tests wait on it to know that a call has really
    // reached the server before they abort it or stop the server.
    std::atomic<int> m_running = 0;
    std::mutex m_gateMutex;
    std::condition_variable m_gate;
    // Read and written under m_gateMutex. Once open it stays open until the next init(), so later
    // Block calls in the same test return at once.
    bool m_gateOpen = false;

    // Small enough for tests to step over. 4 << 20 is 4194304 bytes, so the "oversized frame" row
    // announces one byte more, and a 64 MB bomb inflates to eight times the body limit. The 500 ms
    // handshake timeout keeps the silent peer cases short.
    RpcLimits testLimits() const
    {
        RpcLimits limits;
        limits.maxFrameBytes = 4 << 20;
        limits.maxBodyBytes = 8 << 20;
        limits.handshakeTimeoutMs = 500;
        return limits;
    }

    // Has to run before start(), because addMethod() and setPassword() are refused on a running
    // server. The lambdas capture the fixture or the server by reference, so both must outlive the
    // calls in progress.
    void setUpServer(RpcServer &server, const RpcLimits &limits)
    {
        server.setPassword(kPassword);
        server.setLimits(limits);
        // After the name come the exact number of parameters and the indexes, counted from 0, of
        // those that are var parameters and travel back to the caller.
        server.addMethod(kEcho, 1, {},
                         [](RpcServer::Params &p) { return OleVariant(p[0].toString()); });
        // What the requests hold while this one runs.
        server.addMethod(
            QStringLiteral("TServerMethods1.Held"), 1, {},
            [&server](RpcServer::Params &) { return OleVariant(server.requestBytesInUse()); });
        // The value does not fit in 32 bits, so a narrowing anywhere between handler and client
        // would change it.
        server.addMethod(QStringLiteral("TServerMethods1.smGetV"), 0, {},
                         [](RpcServer::Params &) { return OleVariant(qint64(1610010000000LL)); });
        // VarIn is read, VarOut comes back changed, the result is Boolean.
        server.addMethod(
            QStringLiteral("TServerMethods1.smTest"), 2, {1}, [](RpcServer::Params &p) {
                // Built before p[0] is overwritten below; in the other order the new text would
                // end up in the result. With "in" and "out" this gives "in|out".
                p[1] = OleVariant(p[0].toString() + QStringLiteral("|") + p[1].toString());
                // Index 0 is not in the var set {1}, so this change must stay on the server. The
                // caller checks that its own first parameter still reads "in".
                p[0] = OleVariant(QStringLiteral("changed, but not a var parameter"));
                return OleVariant(true);
            });
        server.addMethod(
            QStringLiteral("TServerMethods1.Fail"), 0, {},
            [](RpcServer::Params &) -> OleVariant { throw std::runtime_error("数据库连接失败"); });
        server.addMethod(QStringLiteral("TServerMethods1.Sleep"), 1, {},
                         [this](RpcServer::Params &p) {
                             // Converted before the guard is made, so a text that is not a number
                             // ends the call with an error before m_running rises.
                             const int ms = p[0].toInt();
                             Running running(m_running);
                             std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                             return OleVariant(true);
                         });
        // Keeps a call pending until openGate(). The wait tests the flag first, so an open gate
        // lets it through immediately, and after 20 s it returns true just the same, which bounds
        // how long a forgotten gate can hold a call.
        server.addMethod(
            QStringLiteral("TServerMethods1.Block"), 0, {}, [this](RpcServer::Params &) {
                Running running(m_running);
                std::unique_lock lock(m_gateMutex);
                m_gate.wait_for(lock, std::chrono::seconds(20), [this] { return m_gateOpen; });
                return OleVariant(true);
            });
        server.addStreamMethod(QStringLiteral("TServerMethods1.Stream"), 1, {},
                               [](RpcServer::Params &p) -> std::unique_ptr<QIODevice> {
                                   auto b = std::make_unique<QBuffer>();
                                   // Set before open(), since QBuffer ignores setData() once it is
                                   // open.
                                   b->setData(pattern(p[0].toInt()));
                                   b->open(QIODevice::ReadOnly);
                                   return b;
                               });
        server.addStreamMethod(QStringLiteral("TServerMethods1.StreamFail"), 0, {},
                               [](RpcServer::Params &) -> std::unique_ptr<QIODevice> {
                                   return std::make_unique<FailingDevice>();
                               });
        // The lock pairs with the one in peers(). Clients with a wrong password must not show up
        // here: refusedPasswords() counts on finding just the one good peer.
        server.setConnectHook([this](const RpcPeer &peer) {
            std::lock_guard lock(m_mutex);
            m_peers.append(peer);
        });
        server.setDisconnectHook([this](const RpcPeer &) { ++m_disconnects; });
    }

    // Returns a client that is configured but not opened, aimed at the port the server has now. A
    // null password leaves the property out altogether, which is a different case from setting it
    // to an empty text.
    std::unique_ptr<RpcClient> client(const QString *password = &kPassword) const
    {
        auto c = std::make_unique<RpcClient>();
        c->setProperty(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        c->setProperty(QStringLiteral("Port"), QString::number(m_server->port()));
        c->setProperty(QStringLiteral("DatasnapContext"), QStringLiteral("datasnap/"));
        if (password)
            c->setProperty(QStringLiteral("Password"), *password);
        return c;
    }

    // Hands out a copy taken under the lock, so the caller can loop over it without holding the
    // mutex against the hook.
    QList<RpcPeer> peers()
    {
        std::lock_guard lock(m_mutex);
        return m_peers;
    }

    // The flag changes under the mutex the handler waits with. Otherwise a handler that had just
    // found the gate closed, but was not yet asleep, could miss the notification and sit out its
    // 20 s.
    void openGate()
    {
        std::lock_guard lock(m_gateMutex);
        m_gateOpen = true;
        m_gate.notify_all();
    }

    // A full round trip whose answer must match, so it also notices bytes left over from an
    // earlier call. An RpcError turns into false, which lets the check stand inside QVERIFY.
    static bool echoWorks(RpcClient &c)
    {
        try {
            return c.call(kEcho, {OleVariant(QStringLiteral("ping"))}).toString() ==
                   QStringLiteral("ping");
        } catch (const RpcError &) {
            return false;
        }
    }

private slots:
    void init()
    {
        m_server = new RpcServer;
        setUpServer(*m_server, testLimits());
        QString error;
        // Port 0 lets the system pick a free one, so runs side by side do not collide; the chosen
        // number is read back through port().
        QVERIFY2(m_server->start(0, &error, QStringLiteral("127.0.0.1")), qPrintable(error));
        QVERIFY(m_server->port() != 0);
        m_peers.clear();
        m_disconnects = 0;
        m_running = 0;
        m_gateOpen = false;
    }
    // The gate opens before the server is deleted, because a handler still waiting in Block could
    // otherwise hold up the shutdown for the rest of its 20 s. Qt Test calls this after a failed
    // test too.
    void cleanup()
    {
        openGate();
        delete m_server;
        m_server = nullptr;
    }

    void results_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<OleVariant>("param");
        QTest::addColumn<OleVariant>("expected");
        QTest::newRow("empty text") << kEcho << OleVariant(QString()) << OleVariant(QString());
        QTest::newRow("chinese") << kEcho << OleVariant(QStringLiteral("送货单：张三"))
                                 << OleVariant(QStringLiteral("送货单：张三"));
        // 3000 bytes become 4000 characters of Base64, three bytes to four characters.
        const QString big = QString::fromLatin1(pattern(3000).toBase64());
        QTest::newRow("compressed both ways") << kEcho << OleVariant(big) << OleVariant(big);
        // The character takes three bytes in UTF-8, so 1048576 of them make 3145728 bytes on the
        // wire, still under the 4194304 of maxFrameBytes.
        const QString huge = QStringLiteral("行").repeated(1 << 20);
        QTest::newRow("3 MB of UTF-8") << kEcho << OleVariant(huge) << OleVariant(huge);
    }
    void results()
    {
        QFETCH(QString, method);
        QFETCH(OleVariant, param);
        QFETCH(OleVariant, expected);
        auto c = client();
        QString error;
        QVERIFY2(c->open(&error), qPrintable(error));
        QVERIFY(c->call(method, {param}) == expected);
    }

    void int64ResultAndVarParameters()
    {
        auto c = client();
        QVERIFY(c->open());
        QCOMPARE(c->call(QStringLiteral("TServerMethods1.smGetV")).toInt64(), 1610010000000LL);
        // Kept in a named list because call() writes the returned var parameters back into it.
        QList<OleVariant> params = {OleVariant(QStringLiteral("in")),
                                    OleVariant(QStringLiteral("out"))};
        const OleVariant result = c->call(QStringLiteral("TServerMethods1.smTest"), params);
        QCOMPARE(result.type(), VariantType::Bool);
        QVERIFY(result.toBool());
        QCOMPARE(params.at(1).toString(), QStringLiteral("in|out"));
        QCOMPARE(params.at(0).toString(), QStringLiteral("in")); // not a var parameter
    }

    // The text column holds a fragment expected in the message. For wrong counts it names what the
    // method takes: smTest takes 2 and gets 1, smGetV takes 0 and gets 3.
    void remoteErrorsKeepTheLink_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("paramCount");
        QTest::addColumn<QString>("text");
        QTest::newRow("handler throws") << "TServerMethods1.Fail" << 0 << "数据库连接失败";
        QTest::newRow("unknown method")
            << "TServerMethods1.smNope" << 0 << "TServerMethods1.smNope";
        QTest::newRow("too few parameters") << "TServerMethods1.smTest" << 1 << "takes 2";
        QTest::newRow("too many parameters") << "TServerMethods1.smGetV" << 3 << "takes 0";
        QTest::newRow("bad conversion in the handler") << "TServerMethods1.Sleep" << 1 << "";
    }
    // Separates the two kinds of error: a remote one means the server answered and the connection
    // goes on, a link one means the connection is gone.
    void remoteErrorsKeepTheLink()
    {
        QFETCH(QString, method);
        QFETCH(int, paramCount);
        QFETCH(QString, text);
        auto c = client();
        QVERIFY(c->open());
        QList<OleVariant> params;
        for (int i = 0; i < paramCount; ++i)
            params.append(OleVariant(QStringLiteral("not a number")));
        try {
            c->call(method, params);
            QFAIL("no error");
        } catch (const RpcRemoteError &e) {
            QVERIFY2(e.message().contains(text), qPrintable(e.message()));
        } catch (const RpcLinkError &e) {
            QFAIL(qPrintable(QStringLiteral("link error instead: ") + e.message()));
        }
        QVERIFY(c->isOpen());
        // isOpen() alone would not show a reply left half read; a matching echo shows that both
        // ends still agree where the next message starts.
        QVERIFY(echoWorks(*c));
    }

    void streams_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("0") << 0;
        QTest::newRow("1") << 1;
        QTest::newRow("1024") << 1024;
        QTest::newRow("1025") << 1025;
        // Two full chunks and a short third one, so the end of the stream does not fall on a chunk
        // boundary. The 5 MB row is 5242880 bytes, more than the server's maxFrameBytes.
        QTest::newRow("two chunks and 3") << int(2 * kStreamChunkBytes + 3);
        QTest::newRow("5 MB") << (5 << 20);
    }
    void streams()
    {
        QFETCH(int, size);
        auto c = client();
        QVERIFY(c->open());
        const QByteArray got =
            c->callStream(QStringLiteral("TServerMethods1.Stream"), {OleVariant(size)});
        // Lengths are compared first, so a short or long stream fails with both numbers. The
        // contents are then checked against a pattern computed here, where a lost, doubled or
        // swapped chunk would show.
        QCOMPARE(got.size(), size);
        QVERIFY(got == pattern(size));
        QVERIFY(echoWorks(*c));
    }

    // FailingDevice delivers data before it fails, so the error arrives in the middle of a stream.
    // The echo afterwards shows that the client consumed the stream up to its end and no further.
    void streamFailureIsRemoteAndKeepsTheLink()
    {
        auto c = client();
        QVERIFY(c->open());
        QVERIFY_THROWS_EXCEPTION(RpcRemoteError,
                                 c->callStream(QStringLiteral("TServerMethods1.StreamFail")));
        QVERIFY(echoWorks(*c));
        // A stream method called as a plain one, and the reverse, break the link: the
        // replies cannot be read as asked.
        QVERIFY_THROWS_EXCEPTION(RpcLinkError,
                                 c->callStream(kEcho, {OleVariant(QStringLiteral("x"))}));
        QVERIFY(!c->isOpen());
    }

    // The prefix and the longer password would pass a comparison that stopped at the end of the
    // shorter text.
    void refusedPasswords_data()
    {
        QTest::addColumn<bool>("hasPassword");
        QTest::addColumn<QString>("password");
        QTest::newRow("no password") << false << QString();
        QTest::newRow("empty password") << true << QString();
        QTest::newRow("wrong password") << true << QStringLiteral("20161001123457");
        QTest::newRow("prefix of the password") << true << kPassword.left(13);
        QTest::newRow("password plus one") << true << kPassword + QLatin1Char('0');
    }
    void refusedPasswords()
    {
        QFETCH(bool, hasPassword);
        QFETCH(QString, password);
        auto good = client();
        QVERIFY(good->open());
        auto bad = client(hasPassword ? &password : nullptr);
        QString error;
        QVERIFY(!bad->open(&error));
        QVERIFY2(error.contains(QStringLiteral("authentication failed")), qPrintable(error));
        QVERIFY(!bad->isOpen());
        // After a refused open() a call must fail with a link error; it must not connect on its
        // own.
        QVERIFY_THROWS_EXCEPTION(RpcLinkError, bad->call(kEcho, {OleVariant(QStringLiteral("x"))}));
        // Just the good client reached the connect hook. Checked before the later client opens,
        // which would make it two.
        QCOMPARE(peers().size(), 1);
        QVERIFY(echoWorks(*good));
        auto later = client();
        QVERIFY(later->open());
        QVERIFY(echoWorks(*later));
    }

    // The server is stopped first because the password cannot be changed while it runs. The two
    // passwords differ in the case of a single letter.
    void passwordComparesCase()
    {
        m_server->stop();
        m_server->setPassword(QStringLiteral("Secret"));
        QVERIFY(m_server->start(0, nullptr, QStringLiteral("127.0.0.1")));
        const QString lower = QStringLiteral("secret");
        const QString exact = QStringLiteral("Secret");
        QVERIFY(!client(&lower)->open());
        QVERIFY(client(&exact)->open());
    }

    // Rows with authenticateFirst set to false send their bytes in place of the handshake, the
    // others after a completed one. In either state the server has to close the connection.
    void hostilePeers_data()
    {
        QTest::addColumn<bool>("authenticateFirst");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray bomb = deflateBytes(QByteArray(64 << 20, '\0')); // 64 MB from ~64 KB
        // A frame header starts with a big-endian length, so "GET " is read as 0x47455420, about
        // 1.2 billion bytes and far over the limit.
        QTest::newRow("HTTP request instead of a handshake")
            << false << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
        QTest::newRow("short garbage frame") << false << frameWithHeader(6, 0, "\xff\xfe\x00garb");
        QTest::newRow("unknown flags") << false << frameWithHeader(1, 0x04, "x");
        QTest::newRow("call before the handshake")
            << false << finishFrame(encodeCall(1, kEcho, {OleVariant(QStringLiteral("x"))}));
        QTest::newRow("oversized frame before the handshake")
            << false << frameWithHeader(1 << 20, 0, {});
        QTest::newRow("zlib bomb before the handshake")
            << false << frameWithHeader(quint32(bomb.size()), kFrameFlagZlib, bomb);
        QTest::newRow("silent peer") << false << QByteArray();
        QTest::newRow("oversized frame") << true << frameWithHeader((4 << 20) + 1, 0, {});
        // The largest length the four header bytes can hold; taken as a signed 32-bit number it
        // would be -1 and slip under a plain upper bound.
        QTest::newRow("4 GB frame") << true << frameWithHeader(0xffffffffu, 0, {});
        QTest::newRow("zlib bomb")
            << true << frameWithHeader(quint32(bomb.size()), kFrameFlagZlib, bomb);
        QTest::newRow("garbage body") << true << encodeFrame("\x9f\x9f\x9f\x9f");
        // 32 bytes is the length of a SHA-256 code, so the message is well formed and the fault
        // lies in its coming a second time.
        QTest::newRow("second handshake")
            << true << finishFrame(encodeConnect({}, QByteArray(32, 'x')));
    }
    // One client is connected before the bad peer and another after it. Both must work, so a bad
    // peer costs neither the existing connections nor the ability to accept new ones.
    void hostilePeers()
    {
        QFETCH(bool, authenticateFirst);
        QFETCH(QByteArray, bytes);
        auto good = client();
        QVERIFY(good->open());
        RawConnection raw = RawConnection::connectTo(m_server->port());
        QVERIFY(raw.isConnected());
        if (authenticateFirst)
            QVERIFY(raw.authenticate(kPassword));
        // The silent peer has no bytes to send, so nothing but the handshake timeout can end that
        // row.
        if (!bytes.isEmpty())
            raw.send(bytes);
        // The handshake timeout is 500 ms here; every case ends well before 5 s.
        QVERIFY(raw.closedWithin(5000));
        QVERIFY(echoWorks(*good));
        auto later = client();
        QVERIFY(later->open());
        QVERIFY(echoWorks(*later));
        // The good and the later client remain. Polled, because the bad peer may be closed on the
        // wire a moment before the server stops counting it.
        QVERIFY(waitFor([&] { return m_server->connectionCount() == 2; }));
    }

    void clientRefusesABombFromTheServer()
    {
        auto c = client();
        RpcLimits limits;
        // Limits the client alone. The server takes the 20000 characters, well within its own body
        // limit, and the answer comes back as a small compressed frame that grows past 1000 bytes
        // only while the client inflates it.
        limits.maxBodyBytes = 1000;
        // Loopback sends bodies as they are unless an end insists.
        limits.compression.mode = RpcCompression::Mode::Always;
        c->setLimits(limits);
        QVERIFY(c->open());
        try {
            c->call(kEcho, {OleVariant(QString(20000, QLatin1Char('a')))});
            QFAIL("no error");
        } catch (const RpcLinkError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("inflates past")),
                     qPrintable(e.message()));
        }
        QVERIFY(!c->isOpen());
        // The server is not harmed by the client giving up.
        QVERIFY(client()->open());
    }

    // Also covers clone(): the copy opens a connection of its own with its own id, so the server
    // sees two peers and closing one leaves the other counted.
    void propertiesReachTheServerWithoutThePassword()
    {
        auto c = client();
        QVERIFY(c->open());
        std::unique_ptr<RpcClient> copy = c->clone();
        QVERIFY(copy);
        QVERIFY(copy->isOpen());
        QVERIFY(copy->connectionId() != c->connectionId());
        QVERIFY(echoWorks(*copy));
        QVERIFY(echoWorks(*c));
        QCOMPARE(peers().size(), 2);
        for (const RpcPeer &peer : peers()) {
            QCOMPARE(peer.address, QStringLiteral("127.0.0.1"));
            bool context = false;
            for (const auto &[name, value] : peer.properties) {
                // Looks for the name in whatever case, and the next check looks for the password
                // inside the values, in case it travelled under another name.
                QVERIFY(name.compare(QStringLiteral("Password"), Qt::CaseInsensitive) != 0);
                QVERIFY(!value.contains(kPassword));
                // The comparison is evaluated first and then or-ed in, so the flag stays true once
                // the property has been found, whatever follows it.
                context |= name == QStringLiteral("DatasnapContext") &&
                           value == QStringLiteral("datasnap/");
            }
            QVERIFY(context);
        }
        QCOMPARE(m_server->connectionCount(), 2);
        copy.reset();
        QVERIFY(waitFor([&] { return m_server->connectionCount() == 1; }));
        QVERIFY(waitFor([&] { return m_disconnects.load() == 1; }));

        // With its source closed, clone() returns null and gives a reason.
        c->close();
        QString error;
        QVERIFY(!c->clone(&error));
        QVERIFY(!error.isEmpty());
    }

    // Usable ports run from 1 to 65535, so 0 and 65536 lie just outside on either side. Names
    // under .invalid are reserved and do not resolve.
    void badConnectionSettings_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::newRow("empty host") << QString() << QStringLiteral("1687");
        QTest::newRow("port 0") << QStringLiteral("127.0.0.1") << QStringLiteral("0");
        QTest::newRow("port 65536") << QStringLiteral("127.0.0.1") << QStringLiteral("65536");
        QTest::newRow("port letters") << QStringLiteral("127.0.0.1") << QStringLiteral("abc");
        QTest::newRow("host that does not resolve")
            << QStringLiteral("no-such-host.invalid") << QStringLiteral("1687");
        QTest::newRow("nobody listening") << QStringLiteral("127.0.0.1") << QString();
    }
    // Builds its client by hand because client() would fill in the working host and port. In each
    // row open() has to return false with a reason and leave the client closed.
    void badConnectionSettings()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        if (port.isEmpty()) {
            // A port that was just free: the server's, after it stopped.
            port = QString::number(m_server->port());
            m_server->stop();
        }
        RpcClient c;
        c.setProperty(QStringLiteral("HostName"), host);
        c.setProperty(QStringLiteral("Port"), port);
        c.setProperty(QStringLiteral("Password"), kPassword);
        QString error;
        QVERIFY(!c.open(&error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!c.isOpen());
    }

    void portInUseIsReported()
    {
        // Needs no methods or password: starting fails because the first server already listens on
        // the same address and port. The message has to name the port, so that whoever reads it
        // knows which one is taken.
        RpcServer second;
        QString error;
        QVERIFY(!second.start(m_server->port(), &error, QStringLiteral("127.0.0.1")));
        QVERIFY2(error.contains(QString::number(m_server->port())), qPrintable(error));
        QVERIFY(!second.isRunning());
    }

    void readTimeoutBreaksTheLink()
    {
        auto c = client();
        // 200 ms against a handler that waits up to 20 s, so it is the client that gives up.
        c->setReadTimeout(200);
        QVERIFY(c->open());
        QVERIFY_THROWS_EXCEPTION(RpcLinkError, c->call(QStringLiteral("TServerMethods1.Block")));
        QVERIFY(!c->isOpen());
        // Releases the handler the timed-out call left behind. The same client object can then be
        // opened again, on a new connection.
        openGate();
        QVERIFY(c->open());
        QVERIFY(echoWorks(*c));
    }

    void abortEndsABlockedCall()
    {
        auto c = client();
        QVERIFY(c->open());
        // abort() comes from another thread, since this one is stuck inside call(). Waiting for
        // m_running to reach 1 makes it strike while the server holds the call and not before it
        // was sent.
        std::jthread stopper([&] {
            waitFor([&] { return m_running.load() == 1; });
            c->abort();
        });
        QElapsedTimer t;
        t.start();
        // Stays empty if the call returns without a link error, and then the check for "aborted"
        // fails.
        QString message;
        try {
            c->call(QStringLiteral("TServerMethods1.Block"));
        } catch (const RpcLinkError &e) {
            message = e.message();
        }
        // Joined before the client is opened again, as a late abort() would hit the new
        // connection.
        stopper.join();
        QVERIFY2(message.contains(QStringLiteral("aborted")), qPrintable(message));
        // The server would hold the call for 20 s; the abort must not wait for it.
        QVERIFY(t.elapsed() < 10'000);
        QVERIFY(!c->isOpen());
        openGate();
        QVERIFY(c->open());
        QVERIFY(echoWorks(*c));
    }

    // An abort() between calls is not lost: the next call fails even though nothing was waiting
    // when it came.
    void abortBeforeACallFailsIt()
    {
        auto c = client();
        QVERIFY(c->open());
        c->abort();
        QVERIFY_THROWS_EXCEPTION(RpcLinkError, c->call(kEcho, {OleVariant(QStringLiteral("x"))}));
    }

    // Failures are counted in an atomic and judged after the joins, because a QVERIFY inside a
    // thread's lambda would return from that lambda alone.
    void concurrentClients()
    {
        constexpr int kClients = 8;
        constexpr int kCalls = 200;
        std::atomic<int> wrong = 0;
        std::vector<std::jthread> threads;
        for (int i = 0; i < kClients; ++i) {
            threads.emplace_back([&, i] {
                auto c = client();
                if (!c->open()) {
                    // A client that cannot open counts as 200 wrong calls, so its early return
                    // cannot pass unnoticed.
                    wrong += kCalls;
                    return;
                }
                for (int n = 0; n < kCalls; ++n) {
                    // The text carries client and call number, so an answer delivered to the wrong
                    // caller does not match. Every seventh call is longer: "7-196-" repeated 200
                    // times is 1200 characters, next to six for a short one.
                    const QString text =
                        QStringLiteral("%1-%2-").arg(i).arg(n).repeated(n % 7 == 0 ? 200 : 1);
                    try {
                        if (c->call(kEcho, {OleVariant(text)}).toString() != text)
                            ++wrong;
                    } catch (const RpcError &) {
                        ++wrong;
                    }
                }
            });
        }
        for (auto &t : threads)
            t.join();
        QCOMPARE(wrong.load(), 0);
        // The clients were destroyed inside their threads, so the connections drain to 0 and the
        // disconnect hook must have run once per client, 8 times.
        QVERIFY(waitFor([&] { return m_server->connectionCount() == 0; }));
        QVERIFY(waitFor([&] { return m_disconnects.load() == kClients; }));
    }

    void connectionLimit()
    {
        m_server->stop();
        RpcLimits limits = testLimits();
        limits.maxConnections = 2;
        m_server->setLimits(limits);
        QVERIFY(m_server->start(0, nullptr, QStringLiteral("127.0.0.1")));
        auto a = client();
        auto b = client();
        QVERIFY(a->open());
        QVERIFY(b->open());
        QString error;
        // The third client is turned away within open() and told why, so a full server can be told
        // from a wrong password.
        QVERIFY(!client()->open(&error));
        QVERIFY2(error.contains(QStringLiteral("too many connections")), qPrintable(error));
        a.reset();
        // The server frees the place when it sees the close; until then it may refuse.
        QVERIFY(waitFor([this] { return client()->open(); }));
        QVERIFY(echoWorks(*b));
    }

    // What the handshake settles is what travels: a compressible 64 KB answer comes back
    // small exactly when compression was settled.
    void compressionIsSettledInTheHandshake_data()
    {
        QTest::addColumn<int>("clientMode");
        QTest::addColumn<QString>("property"); // set by hand instead of the limits' offer
        // Body size above which this connection compresses, or kNeverCompress.
        QTest::addColumn<qint64>("settled");
        const int a = int(RpcCompression::Mode::Auto);
        const int y = int(RpcCompression::Mode::Always);
        const int n = int(RpcCompression::Mode::Never);
        QTest::newRow("auto on loopback") << a << QString() << kNeverCompress;
        QTest::newRow("client insists") << y << QString() << qint64(8192);
        QTest::newRow("client refuses") << n << QString() << kNeverCompress;
        // Asking for 100 still settles at 8192, the same as when the client insists through its
        // limits, so the offered number is not simply taken over.
        QTest::newRow("offer set by hand") << a << "always 100" << qint64(8192);
        QTest::newRow("unreadable offer: first form") << a << "often" << qint64(kCompressAbove);
    }
    void compressionIsSettledInTheHandshake()
    {
        QFETCH(int, clientMode);
        QFETCH(QString, property);
        QFETCH(qint64, settled);
        auto c = client();
        RpcLimits limits;
        limits.compression.mode = RpcCompression::Mode(clientMode);
        c->setLimits(limits);
        if (!property.isEmpty())
            c->setProperty(QStringLiteral("Compression"), property);
        QVERIFY(c->open());
        QCOMPARE(c->compressAbove(), settled);
        // One row is 28 characters or 32 bytes of UTF-8, as the two Chinese characters take three
        // bytes each. 2500 rows make 80000 bytes, above the thresholds in the table.
        const QString text = QStringLiteral("<ROW spmc=\"螺丝\" dj=\"1.5000\"/>").repeated(2500);
        // The counter runs for the life of the connection, so the handshake is subtracted to leave
        // this one answer.
        const qint64 before = c->wireBytesReceived();
        QCOMPARE(c->call(kEcho, {OleVariant(text)}).toString(), text);
        const qint64 received = c->wireBytesReceived() - before;
        const qint64 plain = text.toUtf8().size();
        // Uncompressed, the answer is larger than its 80000 bytes of text because framing comes on
        // top; compressed, it must stay under a quarter, 20000. The gap between the two bounds
        // keeps the test independent of the exact compression ratio.
        if (settled == kNeverCompress)
            QVERIFY2(received > plain, qPrintable(QString::number(received)));
        else
            QVERIFY2(received < plain / 4, qPrintable(QString::number(received)));
    }

    // A client of the first form offers nothing: its Welcome has two elements and the
    // server keeps compressing bodies over 1024 bytes.
    void clientOfTheFirstFormKeepsItsRule()
    {
        auto c = RawConnection::connectTo(m_server->port());
        // The handshake by hand: the server speaks first with a challenge, the client answers with
        // an HMAC-SHA256 of it keyed by the password, and the server confirms with Welcome. The
        // password itself is not sent.
        RpcMessage hello;
        QVERIFY(c.readMessage(&hello));
        const QByteArray mac = QMessageAuthenticationCode::hash(hello.bytes, kPassword.toUtf8(),
                                                                QCryptographicHash::Sha256);
        QVERIFY(c.send(finishFrame(encodeConnect({}, mac))));
        RpcMessage welcome;
        QVERIFY(c.readMessage(&welcome));
        QCOMPARE(welcome.kind, MessageKind::Welcome);
        // -1 stands for the threshold that this shorter Welcome does not carry.
        QCOMPARE(welcome.size, qint64(-1));
        const QString text(3000, QLatin1Char('x'));
        QVERIFY(c.send(finishFrame(encodeCall(1, kEcho, {OleVariant(text)}))));
        // The raw header is read instead of a decoded message, because decoding would hide whether
        // the body came compressed. Four bytes of big-endian length come first, the flags are at
        // index 4.
        char head[kFrameHeaderBytes];
        QVERIFY(c.readExact(head, kFrameHeaderBytes, 5000));
        QVERIFY(head[4] & kFrameFlagZlib);
        // The answer holds 3000 equal characters, so a frame under 1024 bytes is possible only
        // with compression.
        QVERIFY(qFromBigEndian<quint32>(head) < 1024);
    }

    // Silent sockets from one address never keep out a client that knows the password: each
    // new connection past the limits pushes out the oldest one still in its handshake.
    void silentSocketsNeverLockOutAClient()
    {
        m_server->stop();
        RpcLimits limits = testLimits();
        limits.handshakeTimeoutMs = 30'000; // so that only the limits make room
        limits.maxPendingHandshakes = 32;
        // All sockets here come from one address, so this limit of 8 bites before the overall 32.
        limits.maxPendingPerAddress = 8;
        m_server->setLimits(limits);
        QVERIFY(m_server->start(0, nullptr, QStringLiteral("127.0.0.1")));
        auto settled = client();
        QVERIFY(settled->open());
        // Holds the sockets open on this side, so a close that closedNow() reports comes from the
        // server.
        std::vector<RawConnection> silent;
        for (int i = 0; i < 520; ++i) {
            silent.push_back(RawConnection::connectTo(m_server->port()));
            QVERIFY(silent.back().isConnected());
        }
        // Once the server has taken them all in, all but the newest 8 have been pushed out.
        QVERIFY(waitFor([&] {
            int closed = 0;
            for (RawConnection &r : silent)
                closed += r.closedNow() ? 1 : 0;
            return closed == 520 - 8;
        }));
        QCOMPARE(m_server->pendingCount(), 8);
        // By that rule the first client makes nine and costs the oldest silent socket its place.
        // Once past the handshake it is no longer pending, so seven remain and the following
        // clients fit without pushing out another.
        for (int attempt = 0; attempt < 3; ++attempt) {
            auto c = client();
            // Far below the 30 s handshake timeout, so a successful open() cannot be owed to
            // silent sockets timing out.
            c->setConnectTimeout(1000);
            QString error;
            QVERIFY2(c->open(&error), qPrintable(error));
            QVERIFY(echoWorks(*c));
        }
        // The newest ones still wait.
        QVERIFY(!silent.back().closedNow());
        QVERIFY(m_server->pendingCount() <= 8);
        QVERIFY(echoWorks(*settled));
    }

    void silentSocketsAreClosedAfterTheHandshakeTimeout()
    {
        auto c = RawConnection::connectTo(m_server->port());
        QVERIFY(c.isConnected());
        // Seen at 1 first, so that the 0 at the end means the socket was counted and then removed.
        QVERIFY(waitFor([&] { return m_server->pendingCount() == 1; }));
        // testLimits: 500 ms.
        QVERIFY(c.closedWithin(5000));
        QVERIFY(waitFor([&] { return m_server->pendingCount() == 0; }));
    }

    // Requests share one budget: what a slow sender holds is missing for the others, who
    // wait for it a while and are then dropped; once it is given back calls work again.
    void requestsShareOneBudget()
    {
        m_server->stop();
        RpcLimits limits = testLimits();
        limits.maxFrameBytes = 8 << 20;
        limits.requestBudgetBytes = 4 << 20;
        limits.requestBudgetWaitMs = 300;
        m_server->setLimits(limits);
        QVERIFY(m_server->start(0, nullptr, QStringLiteral("127.0.0.1")));

        auto slow = std::make_unique<RawConnection>(RawConnection::connectTo(m_server->port()));
        QVERIFY(slow->authenticate(kPassword));
        // 4194304 less 102400 is 4091904 bytes announced, of which 3145728 are sent. The server
        // goes on waiting for the rest and keeps the share reserved.
        const qint64 announced = (4 << 20) - (100 << 10);
        QVERIFY(slow->send(frameWithHeader(quint32(announced), 0, QByteArray(3 << 20, 'x'))));
        // Compared with the announced length, not the bytes sent: the budget is charged for the
        // whole frame before it has arrived.
        QVERIFY(waitFor([&] { return m_server->requestBytesInUse() >= announced; }));

        auto starved = client();
        QVERIFY(starved->open());
        try {
            // 300000 bytes do not fit in the roughly 100 KB left. The request waits its 300 ms and
            // the server then drops the connection, hence a link error and not a remote one.
            starved->call(kEcho, {OleVariant(QString(300'000, QLatin1Char('a')))});
            QFAIL("the call found room");
        } catch (const RpcLinkError &) {
        }
        // Small calls still fit beside it.
        auto small = client();
        QVERIFY(small->open());
        QVERIFY(echoWorks(*small));

        // Closing the socket abandons the unfinished frame, and its whole share must return to the
        // budget.
        slow.reset();
        QVERIFY(waitFor([&] { return m_server->requestBytesInUse() == 0; }));
        const QString text(300'000, QLatin1Char('b'));
        // The size that was refused before now passes, on a connection that was open throughout.
        QCOMPARE(small->call(kEcho, {OleVariant(text)}).toString(), text);
        // Given back once the answer is out.
        QVERIFY(waitFor([&] { return m_server->requestBytesInUse() == 0; }));
    }

    // While its method runs a request holds, besides the bytes that came, what decoding made
    // of them: a text decodes to two bytes a character.
    void decodedParametersCountAgainstTheBudget_data()
    {
        // The text is ASCII, one byte a character on the wire, so even 3 << 20 characters stay
        // below the 4 MiB frame limit.
        QTest::addColumn<int>("characters");
        QTest::newRow("kept for the answer") << (1 << 20);
        QTest::newRow("dropped before the method") << (3 << 20);
    }

    void decodedParametersCountAgainstTheBudget()
    {
        QFETCH(int, characters);
        auto c = client();
        QVERIFY(c->open());
        const QString text(characters, QLatin1Char('x'));
        // The Held method reports the budget in use from inside its own call, which is the moment
        // this test is about.
        const qint64 held =
            c->call(QStringLiteral("TServerMethods1.Held"), {OleVariant(text)}).toInt64();
        // A lower bound, since the received bytes may be counted as well. For 1 << 20 characters
        // it is 2097152, for 3 << 20 it is 6291456.
        QVERIFY2(held >= 2 * qint64(characters), qPrintable(QString::number(held)));
        QVERIFY(waitFor([&] { return m_server->requestBytesInUse() == 0; }));
    }

    // Bombs inflate only as far as the budget lets them: each is dropped and nothing stays
    // held.
    void bombsAreBoundByTheBudget()
    {
        m_server->stop();
        RpcLimits limits = testLimits();
        // Set above the 48 MiB the bomb inflates to, so the body limit would let it through and
        // the 8 MiB budget has to stop it.
        limits.maxBodyBytes = 64 << 20;
        limits.requestBudgetBytes = 8 << 20;
        limits.requestBudgetWaitMs = 200;
        m_server->setLimits(limits);
        QVERIFY(m_server->start(0, nullptr, QStringLiteral("127.0.0.1")));
        const QByteArray bomb = deflateBytes(QByteArray(48 << 20, '\0'));
        // Plain std::thread ends the program if destroyed unjoined, so no check that can return
        // may stand between here and the joins.
        std::vector<std::thread> senders;
        std::atomic<int> dropped = 0;
        for (int i = 0; i < 6; ++i) {
            senders.emplace_back([&] {
                auto c = RawConnection::connectTo(m_server->port());
                // Counts a sender only if it authenticated, sent the whole bomb and was then
                // closed, so one that never got that far shows up as missing from the six.
                if (c.authenticate(kPassword) &&
                    c.send(frameWithHeader(quint32(bomb.size()), kFrameFlagZlib, bomb)) &&
                    c.closedWithin(5000))
                    ++dropped;
            });
        }
        for (auto &t : senders)
            t.join();
        QCOMPARE(dropped.load(), 6);
        QVERIFY(waitFor([&] { return m_server->requestBytesInUse() == 0; }));
        // The temporary client lives until the whole check is done. The result of open() may be
        // ignored, because a call on a closed client throws and echoWorks() turns that into false.
        QVERIFY(echoWorks(*[this] {
            auto c = client();
            c->open();
            return c;
        }()));
    }

    // An answer past the server's limit is an error the client can show; the link stays.
    void answerPastTheLimitIsARemoteError()
    {
        m_server->stop();
        RpcLimits limits = testLimits();
        // The request of 20000 characters is accepted; the same text is too large only as an
        // answer. The client therefore gets a readable message instead of a broken connection.
        limits.maxAnswerBytes = 10'000;
        m_server->setLimits(limits);
        QVERIFY(m_server->start(0, nullptr, QStringLiteral("127.0.0.1")));
        auto c = client();
        QVERIFY(c->open());
        try {
            c->call(kEcho, {OleVariant(QString(20'000, QLatin1Char('a')))});
            QFAIL("no error");
        } catch (const RpcRemoteError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("查询结果过大")),
                     qPrintable(e.message()));
        }
        QVERIFY(c->isOpen());
        QVERIFY(echoWorks(*c));
    }

    void stopWhileCallsRunLeavesNoThread()
    {
        m_server->stop();
        // Taken while the server is stopped and before the callers start, so it contains neither
        // the server's threads nor theirs.
        const int baseline = threadCount();
        QVERIFY(m_server->start(0, nullptr, QStringLiteral("127.0.0.1")));
        constexpr int kCallers = 4;
        std::atomic<int> linkErrors = 0;
        std::vector<std::jthread> callers;
        for (int i = 0; i < kCallers; ++i) {
            callers.emplace_back([&] {
                auto c = client();
                if (!c->open())
                    return;
                try {
                    // Bounded, so that a failed check cannot leave the test hanging.
                    for (int n = 0; n < 400; ++n)
                        c->call(QStringLiteral("TServerMethods1.Sleep"), {OleVariant(50)});
                } catch (const RpcLinkError &) {
                    // A caller leaves its loop here once the server stops under it. Other errors
                    // are swallowed uncounted, so the comparison with kCallers later exposes them.
                    ++linkErrors;
                } catch (const RpcError &) {
                }
            });
        }
        // On a failed check the server must stop before the callers are joined.
        const auto stopFirst = qScopeGuard([this] { m_server->stop(); });
        // Idle peers too: one past the handshake, one that never starts it.
        auto idle = client();
        QVERIFY(idle->open());
        RawConnection silent = RawConnection::connectTo(m_server->port());
        // Waits until the four handlers sleep at the same moment, so stop() meets calls in
        // progress and not just idle connections.
        QVERIFY(waitFor([&] { return m_running.load() == kCallers; }));
        m_server->stop();
        // Not polled, as stop() must have finished with its connections when it returns.
        QCOMPARE(m_server->connectionCount(), 0);
        // Four callers and the idle client make five. The silent socket did not complete the
        // handshake, so no disconnect is reported for it.
        QCOMPARE(m_disconnects.load(), kCallers + 1);
        for (auto &t : callers)
            t.join();
        QCOMPARE(linkErrors.load(), kCallers);
        QVERIFY_THROWS_EXCEPTION(RpcLinkError,
                                 idle->call(kEcho, {OleVariant(QStringLiteral("x"))}));
        // Compared after the callers are joined, so a surplus can come only from threads the
        // server left running.
        QCOMPARE(threadCount(), baseline);
        // And it starts again.
        QVERIFY(m_server->start(0, nullptr, QStringLiteral("127.0.0.1")));
        auto again = client();
        QVERIFY(again->open());
        QVERIFY(echoWorks(*again));
    }

    // A peer that asks for a large stream and never reads it blocks the server's writes.
    void peerThatStopsReading_data()
    {
        QTest::addColumn<bool>("stopServer");
        QTest::newRow("stop wakes the blocked write") << true;
        QTest::newRow("the write timeout drops the peer") << false;
    }
    // The stream of 64 << 20 bytes is far more than the socket buffers take, so the server's write
    // blocks once they are full.
    void peerThatStopsReading()
    {
        QFETCH(bool, stopServer);
        m_server->stop();
        RpcLimits limits = testLimits();
        // 60 s in the first row, so that only stop() can end the write within the time allowed;
        // 300 ms in the second, where the timeout itself is tested.
        limits.writeTimeoutMs = stopServer ? 60'000 : 300;
        m_server->setLimits(limits);
        QVERIFY(m_server->start(0, nullptr, QStringLiteral("127.0.0.1")));
        RawConnection raw = RawConnection::connectTo(m_server->port());
        QVERIFY(raw.authenticate(kPassword));
        QVERIFY(raw.send(finishFrame(
            encodeCall(1, QStringLiteral("TServerMethods1.Stream"), {OleVariant(64 << 20)}))));
        QCOMPARE(m_server->connectionCount(), 1);
        auto other = client();
        QVERIFY(other->open());
        // A write stuck on one peer must not hold up the others.
        QVERIFY(echoWorks(*other));
        QElapsedTimer t;
        t.start();
        if (stopServer) {
            m_server->stop();
            QCOMPARE(m_server->connectionCount(), 0);
        } else {
            // Two connections were open, so 1 means that the peer that does not read was dropped
            // and the other kept.
            QVERIFY(waitFor([&] { return m_server->connectionCount() == 1; }));
            QVERIFY(echoWorks(*other));
        }
        // Either way well before the 60 s a blocked write could otherwise last.
        QVERIFY(t.elapsed() < 20'000);
    }

    void registrationIsFixedWhileRunning()
    {
        QVERIFY(!m_server->addMethod(QStringLiteral("TServerMethods1.Late"), 0, {},
                                     [](RpcServer::Params &) { return OleVariant(); }));
        QVERIFY(!m_server->setPassword(QString()));
        RpcServer stopped;
        // With one parameter the only valid index is 0, so naming index 1 as var is refused. The
        // same set is accepted once the method takes two.
        QVERIFY(!stopped.addMethod(QStringLiteral("m"), 1, {1},
                                   [](RpcServer::Params &) { return OleVariant(); }));
        QVERIFY(stopped.addMethod(QStringLiteral("m"), 2, {1},
                                  [](RpcServer::Params &) { return OleVariant(); }));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRpcTransport)
#include "tst_rpctransport.moc"
