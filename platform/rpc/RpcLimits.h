#pragma once

#include "platform/variant/VariantCbor.h"

#include <QtGlobal>

namespace platform::rpc {

// When bodies travel compressed.  The server settles it for each connection in the handshake
// from both ends' wishes (docs/protocol.md, "Compression").
struct RpcCompression
{
    enum class Mode {
        Auto,   // compress bodies of `above` bytes or more unless the link is loopback
        Always, // compress bodies of `above` bytes or more, loopback too
        Never,  // send every body as it is
    };
    Mode mode = Mode::Auto;
    // Smaller bodies gain too little on a LAN to pay for deflating and inflating them.
    qint64 above = 8 * 1024;
};

// Caps applied to what a peer sends; both ends use the same structure.
struct RpcLimits
{
    qint64 maxFrameBytes = 64LL << 20;     // one frame's body as it travels
    qint64 maxBodyBytes = 64LL << 20;      // one body after inflating (a stored template fits)
    qint64 maxHandshakeBytes = 64LL << 10; // frames before the password is proven
    qint64 maxStreamBytes = 1LL << 30;     // all chunks of one stream result
    // Server: request bytes held in memory by all connections together (as read and as
    // inflated); a request waits up to requestBudgetWaitMs for room, then its link is closed.
    qint64 requestBudgetBytes = 512LL << 20;
    int requestBudgetWaitMs = 5'000;
    // Server: an answer body larger than this is not sent; the call fails with an error
    // instead.  Query results are cut off at the same size while they are built.
    qint64 maxAnswerBytes = 48LL << 20;
    int handshakeTimeoutMs = 5'000; // server: the client must prove itself by then
    int writeTimeoutMs = 60'000;    // server: a peer that stops reading is dropped
    int maxConnections = 512;       // server: more are closed at once
    // Server: connections that have not proven the password yet, in all and from one address.
    // A new one past either count pushes out the oldest such connection (of that address),
    // so silent sockets cannot keep a client that knows the password out.
    int maxPendingHandshakes = 128;
    int maxPendingPerAddress = 32;
    RpcCompression compression;
    CborLimits cbor; // parameters and results
};

} // namespace platform::rpc
