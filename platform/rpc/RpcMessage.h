#pragma once

#include "platform/rpc/RpcLimits.h"
#include "platform/variant/OleVariant.h"
#include "platform/variant/VariantCbor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace platform::rpc {

constexpr auto kProtocolName = "tallyvan-rpc";
constexpr int kProtocolVersion = 1;
constexpr int kNonceBytes = 32;
constexpr int kMacBytes = 32;
constexpr qsizetype kStreamChunkBytes = 64 * 1024;
// The refusal text of a connection whose password proof did not match.
constexpr auto kAuthenticationFailed = "authentication failed";

// The first element of every body (a CBOR array) says what it is.
enum class MessageKind : quint8 {
    Hello = 1,        // server: [1, protocol name, version, nonce]
    Connect = 2,      // client: [2, {property: value}, HMAC-SHA256(password, nonce)]
    Welcome = 3,      // server: [3, connection id] or [3, connection id, compress above]
    Refused = 4,      // server: [4, reason]; the server closes the connection
    Call = 16,        // client: [16, call id, method, [parameters]]
    Result = 17,      // server: [17, call id, result, {index: var parameter}]
    Error = 18,       // server: [18, call id, text]
    StreamStart = 19, // server: [19, call id, size or -1, {index: var parameter}]
    StreamChunk = 20, // server: [20, call id, bytes]
    StreamEnd = 21,   // server: [21, call id]
};

using Property = std::pair<QString, QString>;
using IndexedValue = std::pair<int, OleVariant>;

// One decoded body; the fields its kind does not use stay default.
struct RpcMessage
{
    MessageKind kind = MessageKind::Hello;
    quint64 id = 0;   // call id; connection id in Welcome
    qint64 size = -1; // StreamStart; in Welcome the compression threshold (-1: not settled)
    int version = 0;  // Hello
    QString text;     // protocol name, method, reason or error text
    QByteArray bytes; // nonce, MAC or chunk
    QList<Property> properties;
    QList<OleVariant> params;
    OleVariant result;
    QList<IndexedValue> varParams;
};

// The connection property by which a client offers to settle compression: "auto N",
// "always N" or "never" (N: the smallest body in bytes worth compressing).
constexpr auto kCompressionProperty = "Compression";
QString compressionOffer(const RpcCompression &compression);
std::optional<RpcCompression> parseCompressionOffer(const QString &text);
// The threshold both ends use from then on; kNeverCompress (0) sends every body as it is.
qint64 settleCompression(const RpcCompression &server, const RpcCompression &client, bool loopback);
// The error text of an answer that passed the server's limit.
QString answerTooLargeText(qint64 size, qint64 limit);

// Encoders write the body after kFrameHeaderBytes of room, ready for finishFrame(); the
// large ones may write into the memory of a `buffer` done with.
QByteArray encodeHello(const QByteArray &nonce);
QByteArray encodeConnect(const QList<Property> &properties, const QByteArray &mac);
// `compressAbove` < 0 leaves the threshold out, for a client that did not ask to settle it.
QByteArray encodeWelcome(quint64 connectionId, qint64 compressAbove = -1);
QByteArray encodeRefused(const QString &reason);
QByteArray encodeCall(quint64 id, const QString &method, const QList<OleVariant> &params,
                      QByteArray buffer = {});
QByteArray encodeResult(quint64 id, const OleVariant &result, const QList<IndexedValue> &vars,
                        QByteArray buffer = {});
QByteArray encodeError(quint64 id, const QString &text);
QByteArray encodeStreamStart(quint64 id, qint64 size, const QList<IndexedValue> &vars);
QByteArray encodeStreamChunk(quint64 id, QByteArrayView bytes);
QByteArray encodeStreamEnd(quint64 id);

// Decodes one whole body; false with a reason for anything malformed or beyond the limits.
bool decodeMessage(QByteArrayView body, const CborLimits &limits, RpcMessage *message,
                   QString *error);

} // namespace platform::rpc
