#pragma once

// What both transport targets demand of a message body the decoder took.
#include "fuzz/FuzzSupport.h"
#include "platform/rpc/RpcFrame.h"
#include "platform/rpc/RpcMessage.h"

namespace fuzz {

inline bool sameMessage(const platform::rpc::RpcMessage &a, const platform::rpc::RpcMessage &b)
{
    return a.kind == b.kind && a.id == b.id && a.size == b.size && a.version == b.version &&
           a.text == b.text && a.bytes == b.bytes && a.properties == b.properties &&
           a.params == b.params && a.result == b.result && a.varParams == b.varParams;
}

// The body our own encoder writes for `m` (with the frame header's room at the front).
inline QByteArray reencode(const platform::rpc::RpcMessage &m)
{
    using namespace platform::rpc;
    switch (m.kind) {
    case MessageKind::Hello:
        return encodeHello(m.bytes);
    case MessageKind::Connect:
        return encodeConnect(m.properties, m.bytes);
    case MessageKind::Welcome:
        return encodeWelcome(m.id, m.size);
    case MessageKind::Refused:
        return encodeRefused(m.text);
    case MessageKind::Call:
        return encodeCall(m.id, m.text, m.params);
    case MessageKind::Result:
        return encodeResult(m.id, m.result, m.varParams);
    case MessageKind::Error:
        return encodeError(m.id, m.text);
    case MessageKind::StreamStart:
        return encodeStreamStart(m.id, m.size, m.varParams);
    case MessageKind::StreamChunk:
        return encodeStreamChunk(m.id, m.bytes);
    case MessageKind::StreamEnd:
        return encodeStreamEnd(m.id);
    }
    broken("decoder gave a kind it does not know");
}

// Decodes `body`; what it takes must come back unchanged through our encoder and the
// decoder, and what it refuses must say why.
inline void checkMessage(QByteArrayView body)
{
    using namespace platform::rpc;
    RpcMessage m;
    QString error;
    if (!decodeMessage(body, cborLimits(), &m, &error)) {
        check(!error.isEmpty(), "a refused message gave no reason");
        return;
    }
    // A client's compression offer: what it reads as writes back to the same offer, and the
    // threshold it settles on is one both ends can use.
    for (const auto &[name, value] : m.properties) {
        if (name != QLatin1String(kCompressionProperty))
            continue;
        const auto offer = parseCompressionOffer(value);
        if (!offer)
            continue;
        const auto again = parseCompressionOffer(compressionOffer(*offer));
        check(again && again->mode == offer->mode && again->above == offer->above,
              "compression offer changed over writing and reading");
        for (const bool loopback : {false, true})
            check(settleCompression(RpcCompression(), *offer, loopback) >= 0,
                  "a negative compression threshold");
    }
    if (m.kind == MessageKind::Hello) {
        // The encoder writes our own name and version; the rest must survive.
        m.text = QString::fromLatin1(kProtocolName);
        m.version = kProtocolVersion;
    }
    const QByteArray again = reencode(m);
    RpcMessage back;
    if (!decodeMessage(QByteArrayView(again).sliced(kFrameHeaderBytes), cborLimits(), &back,
                       &error))
        broken("our own encoding of a decoded message was refused");
    check(sameMessage(m, back), "message changed over a round trip");
}

} // namespace fuzz
