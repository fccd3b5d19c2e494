#include "platform/rpc/RpcFrame.h"
#include "platform/rpc/RpcMessage.h"

#include <QCborStreamWriter>
#include <QTest>

using namespace platform;
using namespace platform::rpc;

namespace {

// Encoders leave room for the frame header; decoders see the body alone.
QByteArray bodyOf(const QByteArray &encoded)
{
    return encoded.mid(kFrameHeaderBytes);
}

RpcMessage decodeOk(const QByteArray &encoded)
{
    RpcMessage m;
    QString error;
    if (!decodeMessage(bodyOf(encoded), {}, &m, &error))
        qWarning("decode failed: %s", qPrintable(error));
    return m;
}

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
        QCOMPARE(m.params.at(1).lowBound(), 3);
    }

    void resultAndStreamStartCarryVarParameters()
    {
        const QList<IndexedValue> vars = {{1, OleVariant(QStringLiteral("out"))},
                                          {3, OleVariant(qint64(-5))}};
        RpcMessage m = decodeOk(encodeResult(9, OleVariant(true), vars));
        QCOMPARE(m.kind, MessageKind::Result);
        QCOMPARE(m.id, quint64(9));
        QVERIFY(m.result == OleVariant(true));
        QCOMPARE(m.varParams.size(), 2);
        QCOMPARE(m.varParams.at(1).first, 3);
        QVERIFY(m.varParams.at(1).second == OleVariant(qint64(-5)));

        m = decodeOk(encodeStreamStart(4, -1, vars));
        QCOMPARE(m.kind, MessageKind::StreamStart);
        QCOMPARE(m.size, qint64(-1));
        QCOMPARE(m.varParams.size(), 2);
    }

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
    }

    void malformedBodiesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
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
        QTest::newRow("call missing params") << cbor([](QCborStreamWriter &w) {
            w.startArray(3);
            w.append(16);
            w.append(1);
            w.append(QStringLiteral("m"));
            w.endArray();
        });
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
        QTest::newRow("negative call id") << cbor([](QCborStreamWriter &w) {
            w.startArray(4);
            w.append(16);
            w.append(-1);
            w.append(QStringLiteral("m"));
            w.startArray(0);
            w.endArray();
            w.endArray();
        });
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
        QTest::newRow("indefinite params") << cbor([](QCborStreamWriter &w) {
            w.startArray(4);
            w.append(16);
            w.append(1);
            w.append(QStringLiteral("m"));
            w.startArray();
            w.endArray();
            w.endArray();
        });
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
        QTest::newRow("bytes after the message")
            << bodyOf(encodeStreamEnd(1)) + QByteArray(1, '\0');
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
        QVERIFY(!decodeMessage(body, {}, &m, &error));
        QVERIFY(!error.isEmpty());
    }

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
        QVERIFY(decodeMessage(bodyOf(encodeCall(1, QStringLiteral("m"), {deep})), {}, &m, &error));
    }
};

QTEST_GUILESS_MAIN(TestRpcMessage)
#include "tst_rpcmessage.moc"
