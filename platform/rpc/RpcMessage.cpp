/*
 * Turns protocol messages into byte buffers and back, and works out the compression threshold that
 * two ends share. Every encoder writes a CBOR array, message kind first, behind room for the frame
 * header, so its result must pass through finishFrame() before it is sent. decodeMessage() goes
 * the other way but takes a body without that room, so an encoder's output cannot be handed to it
 * directly. It reads elements in the order the encoders write them, which means a change to one
 * side needs the same change on the other. Nothing is remembered between calls: matching call ids
 * and the order of stream messages are left to the callers.
 */
#include "platform/rpc/RpcMessage.h"

#include "platform/rpc/RpcFrame.h"

#include <limits>

namespace platform::rpc {

namespace {

// Writes a body after room for the frame header, which finishFrame() fills in.  Texts go as
// the first builds wrote them with QCborStreamWriter, half surrogate pairs included.
class BodyWriter final
{
public:
    explicit BodyWriter(QByteArray buffer = {})
        : m_writer(kFrameHeaderBytes, CborBufferWriter::LoneSurrogate::QuestionMark,
                   std::move(buffer))
    {}
    CborBufferWriter &operator*() { return m_writer; }
    QByteArray take() { return m_writer.take(); }

private:
    CborBufferWriter m_writer;
};

// Indexes must not be negative: -1 would go out as 2^64-1, and readVars() refuses whatever lies
// above the largest int.
void writeVars(CborBufferWriter &w, const QList<IndexedValue> &vars)
{
    w.map(quint64(vars.size()));
    for (const auto &[index, value] : vars) {
        w.unsignedInt(quint64(index));
        w.value(value);
    }
}

// Carries a refusal from deep inside the parsing up to decodeMessage(), which turns it into a
// false return, so it never reaches a caller.
struct ParseFailure
{
    QString reason;
};

[[noreturn]] void fail(const QString &reason)
{
    throw ParseFailure{reason};
}

// Reads the fixed envelope of a body; any deviation throws ParseFailure or CborDecodeError.
class Parser final
{
public:
    Parser(QByteArrayView body, const CborLimits &limits) : m_reader(body, limits) {}

    qsizetype enterArray() { return m_reader.readArray(); }
    qsizetype enterMap() { return m_reader.readMap(); }
    quint64 readUInt() { return m_reader.readUInt(); }
    qint64 readInt() { return m_reader.readInt(); }
    QString readText() { return m_reader.readText(); }
    QByteArray readBytes() { return m_reader.readBytes(); }
    OleVariant readValue() { return m_reader.readValue(); }

    // Reads as many index and value pairs as the map announces. They stay a list in the order they
    // arrived, and a repeated index is not merged here.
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
        return vars;
    }

    // Must come after the last field has been read; called earlier, it would take the fields still
    // unread for surplus bytes.
    void finish()
    {
        if (!m_reader.atEnd())
            fail(QStringLiteral("bytes after the message"));
    }

private:
    CborBufferReader m_reader;
};

} // namespace

// Gives the text that parseCompressionOffer() reads back: the default settings become "auto 8192",
// while Never carries no number.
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
    // Case and extra blanks do not matter: "  Always   4096 " becomes "always" and "4096". An
    // empty text gives one empty part and ends as no offer, and so does "never 5", because "never"
    // must stand alone.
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
    // Zero is refused because as a threshold it would mean kNeverCompress; switching compression
    // off has to be said with "never".
    if (!ok || c.above < 1)
        return std::nullopt;
    return c;
}

qint64 settleCompression(const RpcCompression &server, const RpcCompression &client, bool loopback)
{
    using Mode = RpcCompression::Mode;
    // One end's Never outweighs the other's Always, so this test has to come before the loopback
    // one.
    if (server.mode == Mode::Never || client.mode == Mode::Never)
        return kNeverCompress;
    // On loopback deflating costs more time than the bytes it saves; either end may still
    // insist (to measure it, for instance).
    if (loopback && server.mode != Mode::Always && client.mode != Mode::Always)
        return kNeverCompress;
    // The larger wish wins: 8192 and 1024 settle on 8192. The floor of 1 keeps two configured
    // zeros from turning into kNeverCompress.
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
    CborBufferWriter &w = *body;
    // The count must equal the number of items written after it, here and in the other encoders,
    // since decodeMessage() compares it with what the kind requires before it reads them.
    w.array(4);
    w.unsignedInt(quint64(MessageKind::Hello));
    w.text(QString::fromLatin1(kProtocolName));
    w.unsignedInt(quint64(kProtocolVersion));
    w.bytes(nonce.constData(), nonce.size());
    return body.take();
}

QByteArray encodeConnect(const QList<Property> &properties, const QByteArray &mac)
{
    BodyWriter body;
    CborBufferWriter &w = *body;
    w.array(3);
    w.unsignedInt(quint64(MessageKind::Connect));
    w.map(quint64(properties.size()));
    for (const auto &[name, value] : properties) {
        w.text(name);
        w.text(value);
    }
    w.bytes(mac.constData(), mac.size());
    return body.take();
}

QByteArray encodeWelcome(quint64 connectionId, qint64 compressAbove)
{
    BodyWriter body;
    CborBufferWriter &w = *body;
    // Only a negative value drops the third element. kNeverCompress is 0 and is sent, so a client
    // can tell "settled: never" from "not settled".
    w.array(compressAbove < 0 ? 2 : 3);
    w.unsignedInt(quint64(MessageKind::Welcome));
    w.unsignedInt(connectionId);
    if (compressAbove >= 0)
        w.unsignedInt(quint64(compressAbove));
    return body.take();
}

QByteArray encodeRefused(const QString &reason)
{
    BodyWriter body;
    CborBufferWriter &w = *body;
    w.array(2);
    w.unsignedInt(quint64(MessageKind::Refused));
    w.text(reason);
    return body.take();
}

QByteArray encodeCall(quint64 id, const QString &method, const QList<OleVariant> &params,
                      QByteArray buffer)
{
    BodyWriter body(std::move(buffer));
    CborBufferWriter &w = *body;
    w.array(4);
    w.unsignedInt(quint64(MessageKind::Call));
    w.unsignedInt(id);
    w.text(method);
    w.array(quint64(params.size()));
    for (const OleVariant &p : params)
        w.value(p);
    return body.take();
}

QByteArray encodeResult(quint64 id, const OleVariant &result, const QList<IndexedValue> &vars,
                        QByteArray buffer)
{
    BodyWriter body(std::move(buffer));
    CborBufferWriter &w = *body;
    w.array(4);
    w.unsignedInt(quint64(MessageKind::Result));
    w.unsignedInt(id);
    w.value(result);
    writeVars(w, vars);
    return body.take();
}

QByteArray encodeError(quint64 id, const QString &text)
{
    BodyWriter body;
    CborBufferWriter &w = *body;
    w.array(3);
    w.unsignedInt(quint64(MessageKind::Error));
    w.unsignedInt(id);
    w.text(text);
    return body.take();
}

QByteArray encodeStreamStart(quint64 id, qint64 size, const QList<IndexedValue> &vars)
{
    BodyWriter body;
    CborBufferWriter &w = *body;
    w.array(4);
    w.unsignedInt(quint64(MessageKind::StreamStart));
    w.unsignedInt(id);
    // Signed, unlike the id, because -1 stands for a size that is not known; the decoder reads it
    // with readInt() to match.
    w.integer(size);
    writeVars(w, vars);
    return body.take();
}

// Writes a single chunk message however long `bytes` is; splitting a stream into pieces is up to
// the caller.
QByteArray encodeStreamChunk(quint64 id, QByteArrayView bytes)
{
    BodyWriter body;
    CborBufferWriter &w = *body;
    w.array(3);
    w.unsignedInt(quint64(MessageKind::StreamChunk));
    w.unsignedInt(id);
    w.bytes(bytes.data(), bytes.size());
    return body.take();
}

QByteArray encodeStreamEnd(quint64 id)
{
    BodyWriter body;
    CborBufferWriter &w = *body;
    w.array(2);
    w.unsignedInt(quint64(MessageKind::StreamEnd));
    w.unsignedInt(id);
    return body.take();
}

bool decodeMessage(QByteArrayView body, const CborLimits &limits, RpcMessage *message,
                   QString *error)
{
    // Filled in locally and moved out only at the end, so a body that fails halfway leaves the
    // caller's message untouched.
    RpcMessage m;
    try {
        Parser p(body, limits);
        const qsizetype n = p.enterArray();
        if (n < 1)
            fail(QStringLiteral("empty message"));
        const quint64 kind = p.readUInt();
        // Checks the shape before any field is read, so a Result with three elements is reported
        // as "message of kind 17 needs 4 elements" and not as some later read error.
        auto expect = [&](qsizetype count) {
            if (n != count)
                fail(QStringLiteral("message of kind %1 needs %2 elements").arg(kind).arg(count));
        };
        switch (MessageKind(kind)) {
        case MessageKind::Hello:
            expect(4);
            m.text = p.readText();
            // Clamped and not just cast: version 4294967297 (2^32+1) would otherwise shrink to 1
            // and look like the supported version.
            m.version = int(std::min<quint64>(p.readUInt(), quint64(INT_MAX)));
            m.bytes = p.readBytes();
            break;
        case MessageKind::Connect: {
            expect(3);
            const qsizetype count = p.enterMap();
            m.properties.reserve(count);
            for (qsizetype i = 0; i < count; ++i) {
                QString name = p.readText();
                // The name is read in a statement of its own, before its value, as the two follow
                // each other on the wire.
                m.properties.append({std::move(name), p.readText()});
            }
            m.bytes = p.readBytes();
            break;
        }
        case MessageKind::Welcome:
            if (n != 2 && n != 3)
                fail(QStringLiteral("message of kind 3 needs 2 or 3 elements"));
            m.id = p.readUInt();
            // Without the third element `size` keeps its default of -1, meaning not settled. The
            // clamp keeps a huge threshold from turning negative and being mistaken for that:
            // 2^64-1 would become -1.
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
        // Runs for all kinds once their fields are read, so a complete message followed by even
        // one more byte is refused.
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
