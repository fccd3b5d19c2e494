#pragma once

#include "platform/rpc/RpcSocket.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace platform::rpc {

// A frame: u32 length of what follows the flags (big-endian), u8 flags, body.
constexpr int kFrameHeaderBytes = 5;
constexpr quint8 kFrameFlagZlib = 0x01;
// Bodies longer than this travel zlib-compressed between ends that did not settle anything
// else in the handshake (the first form of the protocol).
constexpr qsizetype kCompressAbove = 1024;
// A compression threshold that sends every body as it is.
constexpr qint64 kNeverCompress = 0;

class BudgetHold;

struct FrameCaps
{
    qint64 maxFrameBytes = 0; // the body as it travels
    qint64 maxBodyBytes = 0;  // the body after inflating
};

// Frame bytes for `body`; compressed when it is longer than `compressAbove` bytes (never
// with kNeverCompress) and compressing makes it shorter.
QByteArray encodeFrame(QByteArrayView body, qint64 compressAbove = kCompressAbove);
// The same, for a body written after kFrameHeaderBytes of room at the front of `buffer`:
// fills in the header in place (or compresses into a new buffer) and returns the frame.
QByteArray finishFrame(QByteArray buffer, qint64 compressAbove = kCompressAbove);

// Checks a header against the caps; gives the length of the body that follows and its flags.
bool parseFrameHeader(const char *header, const FrameCaps &caps, qint64 *length, quint8 *flags,
                      QString *error);
// Turns a body as it travelled into the plain body.
bool decodeFrameBody(quint8 flags, QByteArray wire, const FrameCaps &caps, QByteArray *body,
                     QString *error);

// zlib (RFC 1950) helpers.  inflateCapped fails once more than `cap` bytes would come out,
// and when the stream is cut short or followed by other bytes; before it makes its output
// buffer bigger it asks `room` (when given) for the new size, and fails when refused.
QByteArray deflateBytes(QByteArrayView plain);
using RoomCheck = std::function<bool(qint64 bytes)>;
bool inflateCapped(QByteArrayView compressed, qint64 cap, QByteArray *plain, QString *error,
                   const RoomCheck &room = {});

// Reads one frame; a status other than Ok with `error` set on every failure (a fault in the
// frame itself is Failed).  With `hold`, every byte kept in memory (as read, then as
// inflated) of a compressed frame or of one over 16 KiB is taken from its budget first;
// afterwards it holds the body's size.  A plain frame of that size or less is read into the
// memory `body` has when that is enough.
IoStatus readFrame(RpcSocket &socket, const FrameCaps &caps, Deadline deadline, QByteArray *body,
                   QString *error, BudgetHold *hold = nullptr);
IoStatus writeFrame(RpcSocket &socket, QByteArrayView body, Deadline deadline, QString *error);

} // namespace platform::rpc
