/*
 * Checks the message layer from both sides: messages are encoded and decoded again, their bytes
 * are compared with what Qt's CBOR writer gives, and malformed bodies are handed to the decoder.
 * The encode functions leave room in front for the frame header, so bodyOf takes that off before
 * anything is decoded. Bodies from the cbor helper have no such room and are used as they are. The
 * compression offer, a text property of the handshake, is tested here together with the rule that
 * settles it between the two ends.
 */
#include "platform/rpc/RpcFrame.h"
#include "platform/rpc/RpcMessage.h"

#include <QCborStreamWriter>
#include <QDateTime>
#include <QTest>

#include <functional>

using namespace platform;
using namespace platform::rpc;

namespace {

// Encoders leave room for the frame header; decoders see the body alone.
QByteArray bodyOf(const QByteArray &encoded)
{
    return encoded.mid(kFrameHeaderBytes);
}

// A failed decode only prints a warning; the test itself fails in the comparisons that follow, so
// callers must check the fields they rely on. The empty braces stand for the default limits.
RpcMessage decodeOk(const QByteArray &encoded)
{
    RpcMessage m;
    QString error;
    if (!decodeMessage(bodyOf(encoded), {}, &m, &error))
        qWarning("decode failed: %s", qPrintable(error));
    return m;
}

// `write` must close what it opens, since nothing is added after it. A count given to startArray
// or startMap goes into the bytes at once, so it has to match the items written.
template <typename Fn> QByteArray cbor(Fn write)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    write(w);
    return out;
}

} // namespace

class TestRpcMessage final : public QObject
{
    Q_OBJECT

private slots:
    void callCarriesEveryKindOfParameter()
    {
        // Null and empty are separate values here and must not be mixed up on the way. The byte
        // string names its length because it starts with a zero byte, where a plain C string would
        // end.
        const QList<OleVariant> params = {
            OleVariant(QStringLiteral("账套01")),
            OleVariant::array(
                {OleVariant(1), OleVariant::null(), OleVariant(Currency::fromRaw(12345))}, 3),
            OleVariant(),
            OleVariant(true),
            OleVariant(QByteArray("\x00\x01\xff", 3)),
        };
        const RpcMessage m =
            decodeOk(encodeCall(7, QStringLiteral("TServerMethods1.smGetSj2"), params));
        QCOMPARE(m.kind, MessageKind::Call);
        QCOMPARE(m.id, quint64(7));
        QCOMPARE(m.text, QStringLiteral("TServerMethods1.smGetSj2"));
        QCOMPARE(m.params.size(), params.size());
        for (qsizetype i = 0; i < params.size(); ++i)
            QVERIFY2(m.params.at(i) == params.at(i), qPrintable(QString::number(i)));
        // The low bound is asked for by itself, so losing it is noticed whatever the comparison
        // above covers.
        QCOMPARE(m.params.at(1).lowBound(), 3);
    }

    void resultAndStreamStartCarryVarParameters()
    {
        // Index 2 is left out on purpose: each value travels with its own index, so its place in
        // the list must not be taken for the index.
        const QList<IndexedValue> vars = {{1, OleVariant(QStringLiteral("out"))},
                                          {3, OleVariant(qint64(-5))}};
        RpcMessage m = decodeOk(encodeResult(9, OleVariant(true), vars));
        QCOMPARE(m.kind, MessageKind::Result);
        QCOMPARE(m.id, quint64(9));
        QVERIFY(m.result == OleVariant(true));
        QCOMPARE(m.varParams.size(), 2);
        QCOMPARE(m.varParams.at(1).first, 3);
        QVERIFY(m.varParams.at(1).second == OleVariant(qint64(-5)));

        // The size is signed, and -1 has to arrive as -1.
        m = decodeOk(encodeStreamStart(4, -1, vars));
        QCOMPARE(m.kind, MessageKind::StreamStart);
        QCOMPARE(m.size, qint64(-1));
        QCOMPARE(m.varParams.size(), 2);
    }

    // One RpcMessage type serves all kinds and its fields change meaning with the kind: `text` is
    // the protocol name or the refusal, `bytes` the nonce or the proof, `id` the connection in a
    // Welcome, and `size` the threshold there. `kind` must therefore be looked at before the
    // others.
    void handshakeMessages()
    {
        const QByteArray nonce(kNonceBytes, 'n');
        RpcMessage m = decodeOk(encodeHello(nonce));
        QCOMPARE(m.kind, MessageKind::Hello);
        QCOMPARE(m.text, QLatin1StringView(kProtocolName));
        QCOMPARE(m.version, kProtocolVersion);
        QCOMPARE(m.bytes, nonce);

        const QList<Property> props = {
            {QStringLiteral("HostName"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("DatasnapContext"), QStringLiteral("datasnap/")}};
        m = decodeOk(encodeConnect(props, QByteArray(kMacBytes, 'm')));
        QCOMPARE(m.kind, MessageKind::Connect);
        QCOMPARE(m.properties, props);
        QCOMPARE(m.bytes, QByteArray(kMacBytes, 'm'));

        m = decodeOk(encodeRefused(QStringLiteral("authentication failed")));
        QCOMPARE(m.kind, MessageKind::Refused);
        QCOMPARE(m.text, QStringLiteral("authentication failed"));

        // A Welcome names the settled threshold only for a client that offered to settle it.
        m = decodeOk(encodeWelcome(9));
        QCOMPARE(m.kind, MessageKind::Welcome);
        QCOMPARE(m.id, quint64(9));
        QCOMPARE(m.size, qint64(-1));
        m = decodeOk(encodeWelcome(9, 8192));
        QCOMPARE(m.size, qint64(8192));
        // "Never compress" is read back as 0, which keeps it apart from the -1 of a Welcome that
        // names no threshold.
        m = decodeOk(encodeWelcome(9, kNeverCompress));
        QCOMPARE(m.size, qint64(0));
    }

    void compressionOffers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("above");
        using Mode = RpcCompression::Mode;
        QTest::newRow("auto") << "auto 8192" << true << int(Mode::Auto) << qint64(8192);
        // Letter case and extra spaces do not matter, and 1 is the smallest threshold accepted;
        // the rows below refuse 0 and -5.
        QTest::newRow("always, other case")
            << " Always  1 " << true << int(Mode::Always) << qint64(1);
        // The only mode that stands without a number.
        QTest::newRow("never") << "never" << true << int(Mode::Never) << qint64(0);
        // In the invalid rows the mode and threshold are fillers, because the test returns once it
        // has seen that there is no offer.
        QTest::newRow("no number") << "auto" << false << 0 << qint64(0);
        QTest::newRow("zero") << "always 0" << false << 0 << qint64(0);
        QTest::newRow("negative") << "auto -5" << false << 0 << qint64(0);
        QTest::newRow("unknown word") << "sometimes 100" << false << 0 << qint64(0);
        QTest::newRow("empty") << "" << false << 0 << qint64(0);
    }
    void compressionOffers()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, mode);
        QFETCH(qint64, above);
        const auto offer = parseCompressionOffer(text);
        QCOMPARE(offer.has_value(), valid);
        if (!valid)
            return;
        QCOMPARE(int(offer->mode), mode);
        // For Never the threshold has no use, so it is not compared.
        if (offer->mode != RpcCompression::Mode::Never)
            QCOMPARE(offer->above, above);
        // What a client writes reads back the same.
        const auto again = parseCompressionOffer(compressionOffer(*offer));
        QVERIFY(again);
        // The meaning is compared and not the text, as " Always  1 " need not be written back with
        // the same case and spaces.
        QCOMPARE(int(again->mode), mode);
    }

    // The rows pin the order of the rules. Never on either side wins, even over Always. Without
    // it, Always on either side compresses on loopback as well. Only when both sides say Auto does
    // loopback turn compression off.
    void settlingCompression_data()
    {
        QTest::addColumn<int>("server");
        QTest::addColumn<int>("client");
        QTest::addColumn<bool>("loopback");
        QTest::addColumn<qint64>("settled");
        const int a = int(RpcCompression::Mode::Auto);
        const int y = int(RpcCompression::Mode::Always);
        const int n = int(RpcCompression::Mode::Never);
        // Thresholds: the server 8192, the client 4096; the larger one holds.
        QTest::newRow("auto, LAN") << a << a << false << qint64(8192);
        QTest::newRow("auto, loopback") << a << a << true << kNeverCompress;
        QTest::newRow("client insists on loopback") << a << y << true << qint64(8192);
        QTest::newRow("server insists on loopback") << y << a << true << qint64(8192);
        QTest::newRow("client refuses") << y << n << false << kNeverCompress;
        QTest::newRow("server refuses") << n << y << false << kNeverCompress;
    }
    void settlingCompression()
    {
        QFETCH(int, server);
        QFETCH(int, client);
        QFETCH(bool, loopback);
        QFETCH(qint64, settled);
        // The server's wish comes first in settleCompression, the client's second. 8192 and 4096
        // differ so that taking the smaller one, or always the client's, would fail.
        const RpcCompression s{RpcCompression::Mode(server), 8192};
        const RpcCompression c{RpcCompression::Mode(client), 4096};
        QCOMPARE(settleCompression(s, c, loopback), settled);
    }

    // Peers of other builds read these bytes: every message is what the plain CBOR writer
    // gives for the same items.
    void bodiesAreTheStandardCborBytes_data()
    {
        // The first item of each message is its kind: 1 Hello, 2 Connect, 3 Welcome, 4 Refused, 16
        // Call, 17 Result, 18 Error, 19 StreamStart, 20 chunk, 21 end. The expected side writes
        // these as plain numbers, so renumbering the enum makes the test fail.
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QByteArray>("expected");
        // Puts half pairs at units 1, 12 and 34 of 35: a low half with no high half before it, a
        // high half followed by an ordinary character, and a high half at the very end. The filler
        // between them moves them to different places within a block of eight units.
        QString lone = QStringLiteral("a");
        lone.append(QChar(0xdc00));
        lone.append(QStringLiteral("b") + QString(9, u'c'));
        lone.append(QChar(0xd800));
        lone.append(QStringLiteral("文") + QString(20, u'x'));
        lone.append(QChar(0xdbff));
        // The sizes matter as much as the types, because CBOR writes a number or length in the
        // shortest of several forms. 300 bytes need a two-byte length, the long text (30 bytes
        // times 9000 is 270,000) a four-byte one, and 1 << 40 an eight-byte number. The tests
        // below pick values by position, so new ones belong at the end.
        const QList<OleVariant> params = {
            OleVariant(QStringLiteral("账套01 <ROW spmc=\"商品\"/> \U0001F600 ") +
                       QString(40, u'x')),
            OleVariant(QString()),
            // Long enough for the counts kept eight units at a time to be carried over.
            OleVariant(QStringLiteral("Grüße, мир, 商品 <ROW/>").repeated(9000)),
            OleVariant(qint64(-1)),
            OleVariant(qint64(1) << 40),
            OleVariant(2.5),
            OleVariant(Currency::fromRaw(-123456789)),
            OleVariant(QDateTime(QDate(2016, 10, 1), QTime(8, 30, 1, 250))),
            OleVariant(QByteArray(300, '\x7f')),
            OleVariant::array({OleVariant(1), OleVariant::null(), OleVariant()}, -2),
            OleVariant::array({OleVariant::array({OleVariant(false)})}),
        };
        // The encoded side loses its header room here; the expected side comes from the plain
        // writer and has none, so the two can be compared byte by byte.
        const auto row = [](const char *name, const QByteArray &encoded,
                            const std::function<void(QCborStreamWriter &)> &write) {
            QTest::newRow(name) << encoded.mid(kFrameHeaderBytes) << cbor(write);
        };
        row("call", encodeCall(300, QStringLiteral("TServerMethods1.EchoString"), params),
            [&](QCborStreamWriter &w) {
                w.startArray(4);
                w.append(16);
                w.append(300);
                w.append(QStringLiteral("TServerMethods1.EchoString"));
                w.startArray(quint64(params.size()));
                // The values are written by encodeCbor on the plain writer. The row thus holds the
                // call encoder to the same bytes as that function, while the array around the
                // values is spelled out here.
                for (const OleVariant &p : params)
                    encodeCbor(w, p);
                w.endArray();
                w.endArray();
            });
        // 70000 does not fit two bytes, and params.at(9) is the array with low bound -2, so both a
        // wide index and a bound travel inside the map.
        const QList<IndexedValue> vars = {{1, OleVariant(QStringLiteral("出"))},
                                          {70000, params.at(9)}};
        // The id 1 << 33 is past 32 bits, so an id cut down to 32 bits would show as 0.
        row("result", encodeResult(quint64(1) << 33, params.at(0), vars),
            [&](QCborStreamWriter &w) {
                w.startArray(4);
                w.append(17);
                w.append(quint64(1) << 33);
                encodeCbor(w, params.at(0));
                w.startMap(2);
                w.append(1);
                encodeCbor(w, vars.at(0).second);
                w.append(70000);
                encodeCbor(w, vars.at(1).second);
                w.endMap();
                w.endArray();
            });
        // Lengths count UTF-8 bytes, not characters: these 8 characters take 3 bytes each, 24 in
        // all, and 24 is the first length that needs a byte of its own after the type byte.
        row("error", encodeError(2, QStringLiteral("数据库查询失败！")), [](QCborStreamWriter &w) {
            w.startArray(3);
            w.append(18);
            w.append(2);
            w.append(QStringLiteral("数据库查询失败！"));
            w.endArray();
        });
        row("stream start", encodeStreamStart(3, -1, {}), [](QCborStreamWriter &w) {
            w.startArray(4);
            w.append(19);
            w.append(3);
            w.append(-1);
            // The map is written even when there are no var parameters, so the message has four
            // items in every case shown here.
            w.startMap(0);
            w.endMap();
            w.endArray();
        });
        // 70,000 bytes are more than 65,535, so the length takes the four-byte form.
        row("stream chunk", encodeStreamChunk(3, QByteArray(70000, 'c')), [](QCborStreamWriter &w) {
            w.startArray(3);
            w.append(20);
            w.append(3);
            w.append(QByteArray(70000, 'c'));
            w.endArray();
        });
        row("stream end", encodeStreamEnd(3), [](QCborStreamWriter &w) {
            w.startArray(2);
            w.append(21);
            w.append(3);
            w.endArray();
        });
        // 0x90 is not valid UTF-8 on its own, so the nonce has to go out as a byte string with its
        // bytes untouched.
        const QByteArray nonce(kNonceBytes, '\x90');
        row("hello", encodeHello(nonce), [&](QCborStreamWriter &w) {
            w.startArray(4);
            w.append(1);
            w.append(QLatin1StringView(kProtocolName));
            w.append(kProtocolVersion);
            w.append(nonce);
            w.endArray();
        });
        const QList<Property> props = {
            {QStringLiteral("HostName"), QStringLiteral("服务器")},
            {QStringLiteral("Compression"), QStringLiteral("auto 8192")}};
        row("connect", encodeConnect(props, QByteArray(kMacBytes, 'm')), [&](QCborStreamWriter &w) {
            w.startArray(3);
            w.append(2);
            // The count is in pairs, not items. The pairs keep the order of the list, which a
            // client relies on when its properties are sent in the order they were set.
            w.startMap(2);
            for (const auto &[name, value] : props) {
                w.append(name);
                w.append(value);
            }
            w.endMap();
            w.append(QByteArray(kMacBytes, 'm'));
            w.endArray();
        });
        // With a threshold the Welcome has three items, the connection id before the threshold.
        row("welcome", encodeWelcome(5, 8192), [](QCborStreamWriter &w) {
            w.startArray(3);
            w.append(3);
            w.append(5);
            w.append(8192);
            w.endArray();
        });
        row("refused", encodeRefused(QStringLiteral("too many connections")),
            [](QCborStreamWriter &w) {
                w.startArray(2);
                w.append(4);
                w.append(QStringLiteral("too many connections"));
                w.endArray();
            });
        // Half a surrogate pair, within a text and at its end, goes as the plain writer has it.
        row("lone surrogate", encodeError(1, lone), [&](QCborStreamWriter &w) {
            w.startArray(3);
            w.append(18);
            w.append(1);
            w.append(lone);
            w.endArray();
        });
    }
    void bodiesAreTheStandardCborBytes()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QByteArray, expected);
        // Compared as spaced hex, so a mismatch is reported in bytes and not in half-readable
        // text.
        QCOMPARE(encoded.toHex(' '), expected.toHex(' '));
    }

    void malformedBodiesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        // The number is the kind of a Call, but a kind without the array around it is no message.
        QTest::newRow("not an array") << cbor([](QCborStreamWriter &w) { w.append(16); });
        QTest::newRow("empty array") << cbor([](QCborStreamWriter &w) {
            w.startArray(0);
            w.endArray();
        });
        QTest::newRow("unknown kind") << cbor([](QCborStreamWriter &w) {
            w.startArray(2);
            w.append(99);
            w.append(1);
            w.endArray();
        });
        // Valid CBOR with a matching count of three, so only the decoder's own rule that a Call
        // has four items can refuse it.
        QTest::newRow("call missing params") << cbor([](QCborStreamWriter &w) {
            w.startArray(3);
            w.append(16);
            w.append(1);
            w.append(QStringLiteral("m"));
            w.endArray();
        });
        // The four items of a Call are all right; the fifth must be refused and not skipped.
        QTest::newRow("call with extra element") << cbor([](QCborStreamWriter &w) {
            w.startArray(5);
            w.append(16);
            w.append(1);
            w.append(QStringLiteral("m"));
            w.startArray(0);
            w.endArray();
            w.append(0);
            w.endArray();
        });
        // Ids are unsigned. Converted without a check, -1 would become the largest 64-bit id.
        QTest::newRow("negative call id") << cbor([](QCborStreamWriter &w) {
            w.startArray(4);
            w.append(16);
            w.append(-1);
            w.append(QStringLiteral("m"));
            w.startArray(0);
            w.endArray();
            w.endArray();
        });
        // Text and byte strings are different CBOR types, and one is not accepted for the other
        // even when the bytes are the same.
        QTest::newRow("method as bytes") << cbor([](QCborStreamWriter &w) {
            w.startArray(4);
            w.append(16);
            w.append(1);
            w.append(QByteArray("m"));
            w.startArray(0);
            w.endArray();
            w.endArray();
        });
        QTest::newRow("params as a map") << cbor([](QCborStreamWriter &w) {
            w.startArray(4);
            w.append(16);
            w.append(1);
            w.append(QStringLiteral("m"));
            w.startMap(0);
            w.endMap();
            w.endArray();
        });
        // startArray() without a count writes an array of unknown length that ends with a break
        // code. That is valid CBOR, but the decoder wants the count up front.
        QTest::newRow("indefinite params") << cbor([](QCborStreamWriter &w) {
            w.startArray(4);
            w.append(16);
            w.append(1);
            w.append(QStringLiteral("m"));
            w.startArray();
            w.endArray();
            w.endArray();
        });
        // The parameter list is in order here; the map is an item inside it, where no map is
        // allowed.
        QTest::newRow("parameter is a map") << cbor([](QCborStreamWriter &w) {
            w.startArray(4);
            w.append(16);
            w.append(1);
            w.append(QStringLiteral("m"));
            w.startArray(1);
            w.startMap(0);
            w.endMap();
            w.endArray();
            w.endArray();
        });
        // Property values are text, the port included, so a number is refused and not converted.
        QTest::newRow("property value not text") << cbor([](QCborStreamWriter &w) {
            w.startArray(3);
            w.append(2);
            w.startMap(1);
            w.append(QStringLiteral("Port"));
            w.append(211);
            w.endMap();
            w.append(QByteArray(32, 'm'));
            w.endArray();
        });
        // The index is used to find a parameter of the call, so a negative one must not get past
        // the decoder.
        QTest::newRow("var index negative") << cbor([](QCborStreamWriter &w) {
            w.startArray(4);
            w.append(17);
            w.append(1);
            w.append(true);
            w.startMap(1);
            w.append(-1);
            w.append(true);
            w.endMap();
            w.endArray();
        });
        // A zero byte is a complete CBOR number by itself, so nothing in it looks broken. It is
        // caught only because the decoder checks that the body ends with the message.
        QTest::newRow("bytes after the message")
            << bodyOf(encodeStreamEnd(1)) + QByteArray(1, '\0');
        // The last three bytes are gone, so the lengths already read promise more than is left.
        QTest::newRow("truncated")
            << bodyOf(encodeCall(1, QStringLiteral("m"), {OleVariant(QStringLiteral("abcdef"))}))
                   .chopped(3);
        QTest::newRow("claims a billion params") << QByteArray::fromHex("84101001616d9a3b9aca00");
    }
    void malformedBodiesAreRefused()
    {
        QFETCH(QByteArray, body);
        RpcMessage m;
        QString error;
        // The wording is not fixed here; it is enough that the refusal gives some reason.
        QVERIFY(!decodeMessage(body, {}, &m, &error));
        QVERIFY(!error.isEmpty());
    }

    // Limits given to decodeMessage have to reach the values inside a call. `deep` is three
    // arrays, one in the other, and the limit allows two.
    void parameterLimitsApply()
    {
        CborLimits tight;
        tight.maxDepth = 2;
        const OleVariant deep =
            OleVariant::array({OleVariant::array({OleVariant::array({OleVariant(1)})})});
        RpcMessage m;
        QString error;
        QVERIFY(
            !decodeMessage(bodyOf(encodeCall(1, QStringLiteral("m"), {deep})), tight, &m, &error));
        // The same bytes pass with the default limits, so the refusal above came from maxDepth and
        // not from the message.
        QVERIFY(decodeMessage(bodyOf(encodeCall(1, QStringLiteral("m"), {deep})), {}, &m, &error));
    }
};

// Runs the slots in the order they are declared, each one once per row of its _data function where
// it has one.
QTEST_GUILESS_MAIN(TestRpcMessage)
#include "tst_rpcmessage.moc"
