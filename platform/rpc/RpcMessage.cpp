#include "platform/rpc/RpcMessage.h"

#include "platform/rpc/RpcFrame.h"

#include <QBuffer>
#include <QCborStreamReader>
#include <QCborStreamWriter>

namespace platform::rpc {

namespace {

// Writes a body after room for the frame header, which finishFrame() fills in.  The device
// appends: a writer on the array itself would start at offset 0.
class BodyWriter final
{
public:
    BodyWriter() : m_buffer(kFrameHeaderBytes, '\0'), m_device(&m_buffer), m_writer(&m_device)
    {
        m_device.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    QCborStreamWriter &operator*() { return m_writer; }
    QByteArray take()
    {
        m_device.close();
        return std::move(m_buffer);
    }

private:
    QByteArray m_buffer;
    QBuffer m_device;
    QCborStreamWriter m_writer;
};

void writeVars(QCborStreamWriter &w, const QList<IndexedValue> &vars)
{
    w.startMap(quint64(vars.size()));
    for (const auto &[index, value] : vars) {
        w.append(quint64(index));
        encodeCbor(w, value);
    }
    w.endMap();
}

struct ParseFailure
{
    QString reason;
};

[[noreturn]] void fail(const QString &reason)
{
    throw ParseFailure{reason};
}

// Reads the fixed envelope of a body; any deviation throws ParseFailure.
class Parser final
{
public:
    Parser(QByteArrayView body, const CborLimits &limits)
        : m_reader(body.data(), body.size()), m_size(body.size()), m_limits(limits)
    {}

    void check()
    {
        if (m_reader.lastError() != QCborError::NoError)
            fail(QStringLiteral("bad CBOR: %1").arg(m_reader.lastError().toString()));
    }

    qsizetype enterArray()
    {
        check();
        if (!m_reader.isArray() || !m_reader.isLengthKnown())
            fail(QStringLiteral("expected an array of known length"));
        const quint64 n = m_reader.length();
        if (n > quint64(m_limits.maxElements))
            fail(QStringLiteral("too many elements"));
        m_reader.enterContainer();
        check();
        return qsizetype(n);
    }

    qsizetype enterMap()
    {
        check();
        if (!m_reader.isMap() || !m_reader.isLengthKnown())
            fail(QStringLiteral("expected a map of known length"));
        const quint64 n = m_reader.length();
        if (n > quint64(m_limits.maxElements))
            fail(QStringLiteral("too many elements"));
        m_reader.enterContainer();
        check();
        return qsizetype(n);
    }

    void leave()
    {
        if (m_reader.hasNext())
            fail(QStringLiteral("unexpected extra element"));
        check();
        m_reader.leaveContainer();
        check();
    }

    bool atEnd() { return !m_reader.hasNext(); }

    quint64 readUInt()
    {
        check();
        if (!m_reader.isUnsignedInteger())
            fail(QStringLiteral("expected an unsigned integer"));
        const quint64 v = m_reader.toUnsignedInteger();
        m_reader.next();
        return v;
    }

    qint64 readInt()
    {
        check();
        if (m_reader.isUnsignedInteger()) {
            const quint64 v = m_reader.toUnsignedInteger();
            if (v > quint64(std::numeric_limits<qint64>::max()))
                fail(QStringLiteral("integer out of range"));
            m_reader.next();
            return qint64(v);
        }
        if (m_reader.isNegativeInteger()) {
            // Qt gives the magnitude: 1 for -1, 0 for -2^64.
            const quint64 n = quint64(m_reader.toNegativeInteger());
            if (n == 0 || n > quint64(std::numeric_limits<qint64>::max()) + 1)
                fail(QStringLiteral("integer out of range"));
            m_reader.next();
            return qint64(0 - n);
        }
        fail(QStringLiteral("expected an integer"));
    }

    QString readText()
    {
        check();
        if (!m_reader.isString())
            fail(QStringLiteral("expected a text string"));
        QString text;
        if (!readCborText(m_reader, &text))
            fail(QStringLiteral("bad text string"));
        return text;
    }

    QByteArray readBytes()
    {
        check();
        if (!m_reader.isByteArray())
            fail(QStringLiteral("expected a byte string"));
        QByteArray bytes;
        if (!readCborBytes(m_reader, &bytes))
            fail(QStringLiteral("bad byte string"));
        return bytes;
    }

    OleVariant readValue()
    {
        check();
        return decodeCbor(m_reader, m_limits);
    }

    QList<IndexedValue> readVars()
    {
        const qsizetype n = enterMap();
        QList<IndexedValue> vars;
        vars.reserve(n);
        for (qsizetype i = 0; i < n; ++i) {
            const quint64 index = readUInt();
            if (index > quint64(std::numeric_limits<int>::max()))
                fail(QStringLiteral("parameter index out of range"));
            vars.append({int(index), readValue()});
        }
        leave();
        return vars;
    }

    void finish()
    {
        check();
        if (m_reader.currentOffset() != m_size)
            fail(QStringLiteral("bytes after the message"));
    }

private:
    QCborStreamReader m_reader;
    qint64 m_size = 0;
    CborLimits m_limits;
};

} // namespace

QString compressionOffer(const RpcCompression &compression)
{
    switch (compression.mode) {
    case RpcCompression::Mode::Never:
        return QStringLiteral("never");
    case RpcCompression::Mode::Always:
        return QStringLiteral("always %1").arg(compression.above);
    case RpcCompression::Mode::Auto:
        break;
    }
    return QStringLiteral("auto %1").arg(compression.above);
}

std::optional<RpcCompression> parseCompressionOffer(const QString &text)
{
    const QStringList parts = text.simplified().toLower().split(u' ');
    RpcCompression c;
    if (parts.size() == 1 && parts[0] == QLatin1String("never")) {
        c.mode = RpcCompression::Mode::Never;
        return c;
    }
    if (parts.size() != 2)
        return std::nullopt;
    if (parts[0] == QLatin1String("auto"))
        c.mode = RpcCompression::Mode::Auto;
    else if (parts[0] == QLatin1String("always"))
        c.mode = RpcCompression::Mode::Always;
    else
        return std::nullopt;
    bool ok = false;
    c.above = parts[1].toLongLong(&ok);
    if (!ok || c.above < 1)
        return std::nullopt;
    return c;
}

qint64 settleCompression(const RpcCompression &server, const RpcCompression &client, bool loopback)
{
    using Mode = RpcCompression::Mode;
    if (server.mode == Mode::Never || client.mode == Mode::Never)
        return kNeverCompress;
    // On loopback deflating costs more time than the bytes it saves; either end may still
    // insist (to measure it, for instance).
    if (loopback && server.mode != Mode::Always && client.mode != Mode::Always)
        return kNeverCompress;
    return std::max<qint64>({server.above, client.above, 1});
}

QString answerTooLargeText(qint64 size, qint64 limit)
{
    return QStringLiteral("查询结果过大：回答有 %1 字节，超过服务器的上限 %2 字节，请缩小查询范围")
        .arg(size)
        .arg(limit);
}

QByteArray encodeHello(const QByteArray &nonce)
{
    BodyWriter body;
    QCborStreamWriter &w = *body;
    w.startArray(4);
    w.append(quint64(MessageKind::Hello));
    w.append(QLatin1StringView(kProtocolName));
    w.append(quint64(kProtocolVersion));
    w.append(nonce);
    w.endArray();
    return body.take();
}

QByteArray encodeConnect(const QList<Property> &properties, const QByteArray &mac)
{
    BodyWriter body;
    QCborStreamWriter &w = *body;
    w.startArray(3);
    w.append(quint64(MessageKind::Connect));
    w.startMap(quint64(properties.size()));
    for (const auto &[name, value] : properties) {
        w.append(name);
        w.append(value);
    }
    w.endMap();
    w.append(mac);
    w.endArray();
    return body.take();
}

QByteArray encodeWelcome(quint64 connectionId, qint64 compressAbove)
{
    BodyWriter body;
    QCborStreamWriter &w = *body;
    w.startArray(compressAbove < 0 ? 2 : 3);
    w.append(quint64(MessageKind::Welcome));
    w.append(connectionId);
    if (compressAbove >= 0)
        w.append(quint64(compressAbove));
    w.endArray();
    return body.take();
}

QByteArray encodeRefused(const QString &reason)
{
    BodyWriter body;
    QCborStreamWriter &w = *body;
    w.startArray(2);
    w.append(quint64(MessageKind::Refused));
    w.append(reason);
    w.endArray();
    return body.take();
}

QByteArray encodeCall(quint64 id, const QString &method, const QList<OleVariant> &params)
{
    BodyWriter body;
    QCborStreamWriter &w = *body;
    w.startArray(4);
    w.append(quint64(MessageKind::Call));
    w.append(id);
    w.append(method);
    w.startArray(quint64(params.size()));
    for (const OleVariant &p : params)
        encodeCbor(w, p);
    w.endArray();
    w.endArray();
    return body.take();
}

QByteArray encodeResult(quint64 id, const OleVariant &result, const QList<IndexedValue> &vars)
{
    BodyWriter body;
    QCborStreamWriter &w = *body;
    w.startArray(4);
    w.append(quint64(MessageKind::Result));
    w.append(id);
    encodeCbor(w, result);
    writeVars(w, vars);
    w.endArray();
    return body.take();
}

QByteArray encodeError(quint64 id, const QString &text)
{
    BodyWriter body;
    QCborStreamWriter &w = *body;
    w.startArray(3);
    w.append(quint64(MessageKind::Error));
    w.append(id);
    w.append(text);
    w.endArray();
    return body.take();
}

QByteArray encodeStreamStart(quint64 id, qint64 size, const QList<IndexedValue> &vars)
{
    BodyWriter body;
    QCborStreamWriter &w = *body;
    w.startArray(4);
    w.append(quint64(MessageKind::StreamStart));
    w.append(id);
    w.append(size);
    writeVars(w, vars);
    w.endArray();
    return body.take();
}

QByteArray encodeStreamChunk(quint64 id, QByteArrayView bytes)
{
    BodyWriter body;
    QCborStreamWriter &w = *body;
    w.startArray(3);
    w.append(quint64(MessageKind::StreamChunk));
    w.append(id);
    w.appendByteString(bytes.data(), bytes.size());
    w.endArray();
    return body.take();
}

QByteArray encodeStreamEnd(quint64 id)
{
    BodyWriter body;
    QCborStreamWriter &w = *body;
    w.startArray(2);
    w.append(quint64(MessageKind::StreamEnd));
    w.append(id);
    w.endArray();
    return body.take();
}

bool decodeMessage(QByteArrayView body, const CborLimits &limits, RpcMessage *message,
                   QString *error)
{
    RpcMessage m;
    try {
        Parser p(body, limits);
        const qsizetype n = p.enterArray();
        if (n < 1)
            fail(QStringLiteral("empty message"));
        const quint64 kind = p.readUInt();
        auto expect = [&](qsizetype count) {
            if (n != count)
                fail(QStringLiteral("message of kind %1 needs %2 elements").arg(kind).arg(count));
        };
        switch (MessageKind(kind)) {
        case MessageKind::Hello:
            expect(4);
            m.text = p.readText();
            m.version = int(std::min<quint64>(p.readUInt(), quint64(INT_MAX)));
            m.bytes = p.readBytes();
            break;
        case MessageKind::Connect: {
            expect(3);
            const qsizetype count = p.enterMap();
            m.properties.reserve(count);
            for (qsizetype i = 0; i < count; ++i) {
                QString name = p.readText();
                m.properties.append({std::move(name), p.readText()});
            }
            p.leave();
            m.bytes = p.readBytes();
            break;
        }
        case MessageKind::Welcome:
            if (n != 2 && n != 3)
                fail(QStringLiteral("message of kind 3 needs 2 or 3 elements"));
            m.id = p.readUInt();
            if (n == 3)
                m.size = qint64(std::min<quint64>(p.readUInt(), quint64(INT64_MAX)));
            break;
        case MessageKind::Refused:
            expect(2);
            m.text = p.readText();
            break;
        case MessageKind::Call: {
            expect(4);
            m.id = p.readUInt();
            m.text = p.readText();
            const qsizetype count = p.enterArray();
            m.params.reserve(count);
            for (qsizetype i = 0; i < count; ++i)
                m.params.append(p.readValue());
            p.leave();
            break;
        }
        case MessageKind::Result:
            expect(4);
            m.id = p.readUInt();
            m.result = p.readValue();
            m.varParams = p.readVars();
            break;
        case MessageKind::Error:
            expect(3);
            m.id = p.readUInt();
            m.text = p.readText();
            break;
        case MessageKind::StreamStart:
            expect(4);
            m.id = p.readUInt();
            m.size = p.readInt();
            m.varParams = p.readVars();
            break;
        case MessageKind::StreamChunk:
            expect(3);
            m.id = p.readUInt();
            m.bytes = p.readBytes();
            break;
        case MessageKind::StreamEnd:
            expect(2);
            m.id = p.readUInt();
            break;
        default:
            fail(QStringLiteral("unknown message kind %1").arg(kind));
        }
        m.kind = MessageKind(kind);
        p.leave();
        p.finish();
    } catch (const ParseFailure &f) {
        *error = f.reason;
        return false;
    } catch (const CborDecodeError &e) {
        *error = QString::fromUtf8(e.what());
        return false;
    } catch (const VariantError &e) {
        *error = QString::fromUtf8(e.what());
        return false;
    }
    *message = std::move(m);
    return true;
}

} // namespace platform::rpc
