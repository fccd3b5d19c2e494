// The client end against servers that misbehave: each must end in a clean failure, never a
// hang, a crash or a wrong answer taken as right.
#include "platform/rpc/RpcClient.h"
#include "platform/rpc/RpcFrame.h"
#include "tests/platform/rpc/RawWire.h"

#include <QCborStreamWriter>
#include <QElapsedTimer>
#include <QTest>

#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace platform;
using namespace platform::rpc;
using rawwire::FakeServer;
using rawwire::frameWithHeader;
using rawwire::RawConnection;

// Lets the enum be a column of the data tables. The macro specialises a Qt template, so it has to
// stand outside any namespace and use the full name.
Q_DECLARE_METATYPE(platform::rpc::OpenFailure)

namespace {

// The last test searches the property values sent for this text, so it must not be part of a host
// name, port or other value set there.
const QString kPassword = QStringLiteral("20161001123456");

// Written item by item because encodeHello takes only the nonce, while the rows need other names,
// versions and nonce lengths. This body has no room for a header in front, so it goes through
// encodeFrame; messages from the encode functions go through finishFrame.
QByteArray helloWith(const QString &name, int version, int nonceBytes)
{
    QByteArray body;
    QCborStreamWriter w(&body);
    w.startArray(4);
    w.append(1);
    w.append(name);
    w.append(version);
    w.append(QByteArray(nonceBytes, 'n'));
    w.endArray();
    return encodeFrame(body);
}

QByteArray goodHello()
{
    return helloWith(QStringLiteral("tallyvan-rpc"), 1, kNonceBytes);
}

// The result value is true in each case; callers vary only the call id and the var parameters.
QByteArray resultFrame(quint64 id, const QList<IndexedValue> &vars = {})
{
    return finishFrame(encodeResult(id, OleVariant(true), vars));
}

// A loopback port that was free a moment ago and has no listener now.
quint16 unusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    quint16 port = 0;
    // sin_port is 0, so bind takes a free port and getsockname tells which. Nothing calls listen,
    // so a later connect to it is refused. If either call fails the result is 0.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// Fills in the caller's client and returns the same pointer; nothing is allocated and the caller
// keeps ownership. Tests that need other timeouts set them after this call.
RpcClient *newClient(quint16 port, RpcClient *c)
{
    c->setProperty(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    c->setProperty(QStringLiteral("Port"), QString::number(port));
    c->setProperty(QStringLiteral("Password"), kPassword);
    c->setConnectTimeout(2000);
    c->setReadTimeout(2000);
    RpcLimits limits;
    // 4 MiB, well below the 32 MiB that the zlib bomb row inflates to.
    limits.maxBodyBytes = 4 << 20;
    c->setLimits(limits);
    return c;
}

} // namespace

// Runs a real RpcClient against a FakeServer script, or against no server at all, and checks three
// things: that the operation fails, which reason it reports, and that the client is no longer
// open. The scripts run on the server's thread and capture test locals by reference, so those
// locals are declared before the server, whose destructor joins the thread.
class TestRpcClient final : public QObject
{
    Q_OBJECT

private slots:
    void refusedHandshakes_data()
    {
        QTest::addColumn<QByteArray>("hello");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<OpenFailure>("failure"); // what the user is told
        // Read as a header, "HTTP" is the length 0x48545450 and "/" the flags 0x2f, so the client
        // can refuse it without waiting for a body.
        QTest::newRow("an HTTP server") << QByteArray("HTTP/1.1 400 Bad Request\r\n\r\n")
                                        << QByteArray() << "frame" << OpenFailure::Protocol;
        QTest::newRow("another protocol") << helloWith(QStringLiteral("other"), 1, kNonceBytes)
                                          << QByteArray() << "speak" << OpenFailure::Protocol;
        QTest::newRow("a later version")
            << helloWith(QStringLiteral("tallyvan-rpc"), 2, kNonceBytes) << QByteArray()
            << "version 2" << OpenFailure::Protocol;
        // The nonce has 8 bytes where kNonceBytes are due; name and version are right, so the
        // length alone is at fault.
        QTest::newRow("short nonce") << helloWith(QStringLiteral("tallyvan-rpc"), 1, 8)
                                     << QByteArray() << "nonce" << OpenFailure::Protocol;
        // Nothing is sent and the connection stays open, so only the connect timeout can end this
        // open().
        QTest::newRow("silent server")
            << QByteArray() << QByteArray() << "timed out" << OpenFailure::NoAnswer;
        QTest::newRow("refused at the hello")
            << finishFrame(encodeRefused(QStringLiteral("too many connections"))) << QByteArray()
            << "too many connections" << OpenFailure::Refused;
        // This row and the next are refused at the same point, after the proof. Only the text
        // differs, and kAuthenticationFailed is what makes it PasswordRefused, not Refused.
        QTest::newRow("wrong password")
            << goodHello() << finishFrame(encodeRefused(QString::fromLatin1(kAuthenticationFailed)))
            << "refused the connection: authentication failed" << OpenFailure::PasswordRefused;
        QTest::newRow("refused after the proof for another reason")
            << goodHello() << finishFrame(encodeRefused(QStringLiteral("service stopping")))
            << "service stopping" << OpenFailure::Refused;
        QTest::newRow("closed after hello")
            << goodHello() << QByteArray("x") << "closed" << OpenFailure::Refused;
        // The frame and the message are well formed, but a Result is no answer to a Connect.
        QTest::newRow("result in place of welcome")
            << goodHello() << resultFrame(0) << "unexpected reply" << OpenFailure::Protocol;
    }
    void refusedHandshakes()
    {
        QFETCH(QByteArray, hello);
        QFETCH(QByteArray, answer);
        QFETCH(QString, reason);
        QFETCH(OpenFailure, failure);
        FakeServer server([&](RawConnection &c) {
            if (!hello.isEmpty())
                c.send(hello);
            // The answer goes out only after the client's Connect has been read, so the client has
            // already taken the Hello as good.
            RpcMessage connect;
            if (!answer.isEmpty() && c.readMessage(&connect)) {
                // "x" stands for closing without an answer.
                if (answer != "x")
                    c.send(answer);
                return;
            }
            // Rows without an answer hold the connection open until the client leaves. The
            // client's error then comes from what it read or from its timeout, not from a close by
            // the server.
            c.closedWithin(5000);
        });
        // Declared after the server, so it is destroyed first. That closes the connection, the
        // script returns, and the join in ~FakeServer does not have to wait for the script's 5 s
        // to pass.
        RpcClient client;
        newClient(server.port(), &client);
        // Replaces the 2000 ms from newClient, so the silent server row takes about half a second.
        client.setConnectTimeout(500);
        QString error;
        QVERIFY(!client.open(&error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!client.isOpen());
        QCOMPARE(client.openFailure(), failure);
    }

    void failuresBeforeAnyHandshake_data()
    {
        QTest::addColumn<QString>("host");
        // A text column, because the client takes its port as a text property.
        QTest::addColumn<QString>("port"); // "free": a loopback port nobody listens on
        QTest::addColumn<OpenFailure>("failure");
        QTest::newRow("no address") << ""
                                    << "1687" << OpenFailure::Settings;
        QTest::newRow("port 0") << "127.0.0.1"
                                << "0" << OpenFailure::Settings;
        QTest::newRow("nobody listens") << "127.0.0.1"
                                        << "free" << OpenFailure::Unreachable;
    }
    void failuresBeforeAnyHandshake()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(OpenFailure, failure);
        // The table holds only a marker; the port is looked up here, shortly before open() uses
        // it.
        if (port == u"free")
            port = QString::number(unusedPort());
        RpcClient client;
        client.setProperty(QStringLiteral("HostName"), host);
        client.setProperty(QStringLiteral("Port"), port);
        client.setProperty(QStringLiteral("Password"), kPassword);
        QVERIFY(!client.open());
        QCOMPARE(client.openFailure(), failure);
    }

    // The rows assume that the client numbers its first call 1. The row with id 2 is refused for
    // that id, and the other rows that carry an id use 1, so they reach the check they are meant
    // for.
    void badReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("closeAfter");
        QTest::addColumn<QString>("reason");
        QTest::newRow("reply to another call") << resultFrame(2) << false << "reply to call 2";
        // 0xff is the CBOR break code, which cannot begin an item.
        QTest::newRow("garbage body") << encodeFrame("\xff\xff\xff") << false << "protocol error";
        QTest::newRow("unknown flags") << frameWithHeader(1, 0x02, "x") << false << "flags";
        // Claims 2,147,483,647 bytes and sends none. The client has to refuse on the header alone,
        // or it would wait for the body and report a timeout.
        QTest::newRow("frame over the limit")
            << frameWithHeader(0x7fffffff, 0, {}) << false << "exceeds";
        // Spaces deflate to a tiny part of 32 MiB, so the length on the wire is within the limit
        // and only the inflated size breaks it.
        const QByteArray bomb = deflateBytes(QByteArray(32 << 20, ' '));
        QTest::newRow("zlib bomb") << frameWithHeader(quint32(bomb.size()), kFrameFlagZlib, bomb)
                                   << false << "inflates past";
        // The call below passes two parameters, so index 5 names none of them.
        QTest::newRow("var parameter out of range")
            << resultFrame(1, {{5, OleVariant(1)}}) << false << "out of range";
        QTest::newRow("half a frame, then close") << resultFrame(1).left(7) << true << "closed";
        QTest::newRow("no reply") << QByteArray() << false << "no reply within";
        // The id is the right one; the kind of message is what a plain call cannot accept.
        QTest::newRow("a stream for a plain call")
            << finishFrame(encodeStreamStart(1, 0, {})) << false << "did not answer with a result";
    }
    void badReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, closeAfter);
        QFETCH(QString, reason);
        FakeServer server([&](RawConnection &c) {
            c.send(goodHello());
            RpcMessage m;
            // Reads the Connect, sends the Welcome, then reads the Call into the same `m`. The
            // reply must not go out before the Call has arrived, or the client would get it with
            // no call waiting.
            if (!c.readMessage(&m) || !c.send(finishFrame(encodeWelcome(1))) || !c.readMessage(&m))
                return;
            if (!reply.isEmpty())
                c.send(reply);
            if (!closeAfter)
                c.closedWithin(5000);
        });
        RpcClient client;
        newClient(server.port(), &client);
        // Set before open() and short, because the "no reply" row waits this long.
        client.setReadTimeout(300);
        QString error;
        QVERIFY2(client.open(&error), qPrintable(error));
        // The second parameter starts empty, so anything a refused reply wrote into it would show
        // in the last check.
        QList<OleVariant> params = {OleVariant(QStringLiteral("in")), OleVariant()};
        try {
            client.call(QStringLiteral("TServerMethods1.smTest"), params);
            QFAIL("the call succeeded");
        } catch (const RpcLinkError &e) {
            // A reply that breaks the protocol has to surface as a link error. RpcRemoteError
            // would mean the client took it for an error reported by the server.
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        } catch (const RpcRemoteError &e) {
            QFAIL(qPrintable(QStringLiteral("remote error instead: ") + e.message()));
        }
        QVERIFY(!client.isOpen());
        // Nothing of a refused reply reaches the caller's parameters.
        QVERIFY(params.at(1).isEmpty());
    }

    void abortEndsAnOpenThatWaits()
    {
        FakeServer server([](RawConnection &c) { c.closedWithin(10'000); });
        RpcClient client;
        newClient(server.port(), &client);
        client.setConnectTimeout(20'000);
        // Declared after the client, so it is joined before the client is destroyed, also when a
        // check below returns early. The 200 ms give open() time to start waiting.
        std::jthread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            client.abort();
        });
        QElapsedTimer t;
        t.start();
        QString error;
        QVERIFY(!client.open(&error));
        QVERIFY2(error.contains(QStringLiteral("aborted")), qPrintable(error));
        // The server would keep silent for 10 s and the timeout is 20 s.
        QVERIFY(t.elapsed() < 8000);
    }

    void propertiesAreCaseInsensitiveAndThePasswordStaysHome()
    {
        // Written by the server's thread and read only after the inner block, when the join has
        // ended that thread. No lock is needed as long as the checks stay outside the block.
        QList<Property> seen;
        {
            FakeServer server([&](RawConnection &c) {
                c.send(goodHello());
                RpcMessage m;
                if (c.readMessage(&m))
                    seen = m.properties;
                c.send(finishFrame(encodeWelcome(7)));
                c.closedWithin(5000);
            });
            RpcClient client;
            newClient(server.port(), &client);
            // Differs from newClient's "HostName" only in case. It must replace that entry and not
            // add a second one: the list sent still starts with "HostName" and holds four entries.
            client.setProperty(QStringLiteral("hostname"), QStringLiteral("127.0.0.1"));
            client.setProperty(QStringLiteral("DatasnapContext"), QStringLiteral("datasnap/"));
            QCOMPARE(client.property(QStringLiteral("HOSTNAME")), QStringLiteral("127.0.0.1"));
            QVERIFY(client.open());
            QCOMPARE(client.connectionId(), quint64(7));
            // A server of the first form settles nothing: its rule holds for this client too.
            QCOMPARE(client.compressAbove(), qint64(kCompressAbove));
        } // the client closes, the script ends and the server joins it
        // Port and the other properties in their order, then the compression offer.
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen.at(0).first, QStringLiteral("HostName"));
        QCOMPARE(seen.at(2),
                 Property(QStringLiteral("DatasnapContext"), QStringLiteral("datasnap/")));
        QCOMPARE(seen.at(3), Property(QStringLiteral("Compression"), QStringLiteral("auto 8192")));
        for (const auto &[name, value] : seen) {
            QVERIFY(name.compare(QStringLiteral("Password"), Qt::CaseInsensitive) != 0);
            // Looks at values as well as names, so a password sent under another property name is
            // found too.
            QVERIFY(!value.contains(kPassword));
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it; without that the program would not link.
QTEST_GUILESS_MAIN(TestRpcClient)
#include "tst_rpcclient.moc"
