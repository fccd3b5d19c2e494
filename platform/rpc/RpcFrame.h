#pragma once

#include "platform/rpc/RpcSocket.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform::rpc {

// A frame: u32 length of what follows the flags (big-endian), u8 flags, body.
constexpr int kFrameHeaderBytes = 5;
constexpr quint8 kFrameFlagZlib = 0x01;
// Bodies longer than this travel zlib-compressed.
constexpr qsizetype kCompressAbove = 1024;

struct FrameCaps
{
    qint64 maxFrameBytes = 0; // the body as it travels
    qint64 maxBodyBytes = 0;  // the body after inflating
};

// Frame bytes for `body`; compressed when it is longer than kCompressAbove.
QByteArray encodeFrame(QByteArrayView body);
// The same, for a body written after kFrameHeaderBytes of room at the front of `buffer`:
// fills in the header in place (or compresses into a new buffer) and returns the frame.
QByteArray finishFrame(QByteArray buffer);

// Checks a header against the caps; gives the length of the body that follows and its flags.
bool parseFrameHeader(const char *header, const FrameCaps &caps, qint64 *length, quint8 *flags,
                      QString *error);
// Turns a body as it travelled into the plain body.
bool decodeFrameBody(quint8 flags, QByteArray wire, const FrameCaps &caps, QByteArray *body,
                     QString *error);

// zlib (RFC 1950) helpers.  inflateCapped fails once more than `cap` bytes would come out,
// and when the stream is cut short or followed by other bytes.
QByteArray deflateBytes(QByteArrayView plain);
bool inflateCapped(QByteArrayView compressed, qint64 cap, QByteArray *plain, QString *error);

// Reads one frame; a status other than Ok with `error` set on every failure (a fault in the
// frame itself is Failed).
IoStatus readFrame(RpcSocket &socket, const FrameCaps &caps, Deadline deadline, QByteArray *body,
                   QString *error);
IoStatus writeFrame(RpcSocket &socket, QByteArrayView body, Deadline deadline, QString *error);

} // namespace platform::rpc
