/*
 * Checks that frames survive a round trip and that each decoding step refuses bad input within its
 * caps. Round trips go through decodeWhole, which takes the steps in a reader's order: the header,
 * then the exact body length, then the body. The table-driven refusal tests call a single step and
 * look for words in its error, so a change of wording there makes them fail. No socket is
 * involved.
 */
#include "platform/rpc/RpcFrame.h"

#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

using namespace platform::rpc;

namespace {

// The first number caps the length on the wire at 1 MiB, the second the inflated body at 4 MiB. A
// body between the two gets through only when compressed.
const FrameCaps kCaps{1 << 20, 4 << 20};

QByteArray header(quint32 length, quint8 flags)
{
    QByteArray h(kFrameHeaderBytes, '\0');
    qToBigEndian(length, h.data());
    h[4] = char(flags);
    return h;
}

QByteArray randomBytes(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    // The fixed seed gives the same bytes in each run, so whether they shrink does not change from
    // run to run.
    QRandomGenerator rng(42);
    for (char &c : b)
        c = char(rng.bounded(256));
    return b;
}

// Splits frame bytes the way a reader sees them and decodes the body.
bool decodeWhole(const QByteArray &frame, const FrameCaps &caps, QByteArray *body, QString *error)
{
    // parseFrameHeader gets a bare pointer and cannot see how many bytes follow it, so the size is
    // checked first.
    if (frame.size() < kFrameHeaderBytes) {
        *error = QStringLiteral("short");
        return false;
    }
    qint64 length = 0;
    quint8 flags = 0;
    if (!parseFrameHeader(frame.constData(), caps, &length, &flags, error))
        return false;
    if (frame.size() - kFrameHeaderBytes != length) {
        *error = QStringLiteral("length mismatch");
        return false;
    }
    return decodeFrameBody(flags, frame.mid(kFrameHeaderBytes), caps, body, error);
}

} // namespace

class TestRpcFrame final : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("compressed");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("one byte") << QByteArray("x") << false;
        // The limit is exclusive: 1024 bytes stay plain and one more byte turns compression on.
        QTest::newRow("1024 bytes stays plain") << QByteArray(1024, 'a') << false;
        QTest::newRow("1025 bytes is compressed") << QByteArray(1025, 'a') << true;
        // Well over the threshold, yet sent plain because deflating random bytes does not make
        // them smaller.
        QTest::newRow("incompressible 4 KB stays plain") << randomBytes(4096) << false;
        // 19 bytes repeated 60,000 times make 1,140,000, more than the 1,048,576 the wire cap
        // allows, so this row also fails if compression is lost.
        QTest::newRow("1 MB text") << QByteArray("送货单 delivery ").repeated(60000) << true;
    }
    void roundTrip()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, compressed);
        const QByteArray frame = encodeFrame(body);
        QCOMPARE(bool(frame.at(4) & kFrameFlagZlib), compressed);
        QCOMPARE(qFromBigEndian<quint32>(frame.constData()),
                 quint32(frame.size() - kFrameHeaderBytes));
        QByteArray decoded;
        QString error;
        QVERIFY2(decodeWhole(frame, kCaps, &decoded, &error), qPrintable(error));
        QCOMPARE(decoded, body);
    }

    void headerRefusals_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown flag") << header(10, 0x02) << "flags";
        // 0x81 holds the known zlib bit and an unknown one; the known bit must not excuse the
        // other.
        QTest::newRow("high flag") << header(10, 0x81) << "flags";
        QTest::newRow("one past the limit") << header((1 << 20) + 1, 0) << "exceeds";
        // Held in a signed 32-bit number this length would be -1 and slip under the cap.
        QTest::newRow("4 GB claimed") << header(0xffffffffu, kFrameFlagZlib) << "exceeds";
    }
    void headerRefusals()
    {
        QFETCH(QByteArray, head);
        QFETCH(QString, reason);
        qint64 length = 0;
        quint8 flags = 0;
        QString error;
        QVERIFY(!parseFrameHeader(head.constData(), kCaps, &length, &flags, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    void headerAtLimitAccepted()
    {
        qint64 length = 0;
        quint8 flags = 0;
        QString error;
        // The cap itself is still allowed; headerRefusals covers one byte more.
        QVERIFY(parseFrameHeader(header(1 << 20, 1).constData(), kCaps, &length, &flags, &error));
        QCOMPARE(length, qint64(1 << 20));
        QCOMPARE(flags, kFrameFlagZlib);
    }

    void inflateRefusals_data()
    {
        QTest::addColumn<QByteArray>("compressed");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<QString>("reason");
        const QByteArray bomb = deflateBytes(QByteArray(64 << 20, '\0'));
        const QByteArray good = deflateBytes(QByteArray("hello, hello, hello").repeated(100));
        QTest::newRow("zlib bomb 64 MB > 4 MB cap") << bomb << qint64(4 << 20) << "inflates past";
        // The text has 19 bytes and is repeated 100 times, 1900 in all, so a cap of 1899 is one
        // too few.
        QTest::newRow("one byte over the cap") << good << qint64(1899) << "inflates past";
        QTest::newRow("cut short") << good.left(good.size() / 2) << qint64(1 << 20) << "cut short";
        // The stream before these three bytes is complete, so the decoder has to check that it
        // used up its input.
        QTest::newRow("trailing bytes") << good + "xyz" << qint64(1 << 20) << "after";
        QTest::newRow("not zlib") << QByteArray("plain text, no zlib header") << qint64(1 << 20)
                                  << "bad compressed";
        // No input at all counts as a stream that never reached its end, not as an empty body.
        QTest::newRow("empty") << QByteArray() << qint64(1 << 20) << "cut short";
    }
    void inflateRefusals()
    {
        QFETCH(QByteArray, compressed);
        QFETCH(qint64, cap);
        QFETCH(QString, reason);
        QByteArray plain;
        QString error;
        QVERIFY(!inflateCapped(compressed, cap, &plain, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    void inflateExactlyAtCap()
    {
        const QByteArray body = QByteArray("hello, hello, hello").repeated(100);
        QByteArray plain;
        QString error;
        QVERIFY2(inflateCapped(deflateBytes(body), body.size(), &plain, &error), qPrintable(error));
        QCOMPARE(plain, body);
    }

    void compressionThreshold_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("above");
        QTest::addColumn<bool>("compressed");
        QTest::newRow("first form's rule, over") << 2000 << qint64(kCompressAbove) << true;
        QTest::newRow("under a settled 8 KiB") << 8192 << qint64(8192) << false;
        QTest::newRow("over a settled 8 KiB") << 8193 << qint64(8192) << true;
        // 1 MiB is also exactly the wire cap in kCaps, so the plain frame is still accepted on the
        // way back.
        QTest::newRow("never, 1 MB") << (1 << 20) << kNeverCompress << false;
    }
    void compressionThreshold()
    {
        QFETCH(int, size);
        QFETCH(qint64, above);
        QFETCH(bool, compressed);
        // The pattern has 20 bytes in UTF-8, so size / 20 + 1 copies reach past `size` and left()
        // cuts to it. For 8193 that is 410 copies, 8200 bytes.
        const QByteArray body =
            QByteArray("<ROW spmc=\"螺丝\"/>").repeated(size / 20 + 1).left(size);
        const QByteArray frame = encodeFrame(body, above);
        QCOMPARE(bool(frame.at(4) & kFrameFlagZlib), compressed);
        QByteArray decoded;
        QString error;
        QVERIFY2(decodeWhole(frame, kCaps, &decoded, &error), qPrintable(error));
        QCOMPARE(decoded, body);
    }

    // The output buffer only grows with the budget's leave; a refusal ends the inflation.
    void inflateAsksForRoom()
    {
        const QByteArray body(1 << 20, 'z');
        const QByteArray packed = deflateBytes(body);
        QByteArray plain;
        QString error;
        qint64 asked = 0;
        // The cap of 8 MiB is far above the 1 MiB body, so only this callback can refuse. It
        // allows 256 KiB, and `asked` keeps the last request made.
        QVERIFY(!inflateCapped(packed, 8 << 20, &plain, &error, [&](qint64 bytes) {
            asked = bytes;
            return bytes <= (256 << 10);
        }));
        QVERIFY(asked > (256 << 10));
        QVERIFY2(error.contains(QStringLiteral("no memory left")), qPrintable(error));
        // What was inflated before the refusal must not be handed out.
        QVERIFY(plain.isEmpty());
        // The same input passes once the budget allows 2 MiB, which shows the refusal came from
        // the callback and not from the data.
        QVERIFY(inflateCapped(packed, 8 << 20, &plain, &error,
                              [&](qint64 bytes) { return bytes <= (2 << 20); }));
        QCOMPARE(plain, body);
    }

    void plainBodyOverBodyCap()
    {
        // 51 bytes fit the wire cap of 100 but not the body cap of 50, so the body cap has to hold
        // for uncompressed frames too.
        const FrameCaps caps{100, 50};
        QByteArray body;
        QString error;
        QVERIFY(!decodeFrameBody(0, QByteArray(51, 'x'), caps, &body, &error));
    }
};

// Starts a QCoreApplication only, so the tests need no display.
QTEST_GUILESS_MAIN(TestRpcFrame)
#include "tst_rpcframe.moc"
