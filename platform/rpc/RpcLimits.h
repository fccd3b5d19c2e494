#pragma once

#include "platform/variant/VariantCbor.h"

#include <QtGlobal>

namespace platform::rpc {

// Caps applied to what a peer sends; both ends use the same structure.
struct RpcLimits
{
    qint64 maxFrameBytes = 64LL << 20;     // one frame's body as it travels
    qint64 maxBodyBytes = 256LL << 20;     // one body after inflating
    qint64 maxHandshakeBytes = 64LL << 10; // frames before the password is proven
    qint64 maxStreamBytes = 1LL << 30;     // all chunks of one stream result
    int handshakeTimeoutMs = 10'000;       // server: the client must prove itself by then
    int writeTimeoutMs = 60'000;           // server: a peer that stops reading is dropped
    int maxConnections = 512;              // server: more are closed at once
    CborLimits cbor;                       // parameters and results
};

} // namespace platform::rpc
