#include "platform/rpc/RpcFrame.h"

#include "platform/rpc/RpcBudget.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace platform::rpc {

namespace {

void putHeader(char *at, quint32 length, quint8 flags)
{
    qToBigEndian(length, at);
    at[4] = char(flags);
}

} // namespace

QByteArray deflateBytes(QByteArrayView plain)
{
    z_stream z{};
    // Level 1: calls are latency-bound and most bodies are text that shrinks well anyway.
    // Window and hash sized to the body: a small body need not pay for clearing zlib's
    // full-size tables.
    int windowBits = 9;
    while (windowBits < 15 && (qsizetype(1) << windowBits) < plain.size())
        ++windowBits;
    const int memLevel = std::clamp(windowBits - 7, 1, 8);
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, windowBits, memLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        throw std::bad_alloc();
    QByteArray out(qsizetype(deflateBound(&z, uLong(plain.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.data()));
    z.avail_in = uInt(plain.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

bool inflateCapped(QByteArrayView compressed, qint64 cap, QByteArray *plain, QString *error,
                   const RoomCheck &room)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        *error = QStringLiteral("zlib cannot start");
        return false;
    }
    QByteArray out;
    // Start from a guess and grow; never allocate past the cap (plus one byte to see it passed).
    qint64 size = std::min<qint64>(std::max<qint64>(compressed.size() * 4, 4096), cap + 1);
    const auto noRoom = [&] {
        inflateEnd(&z);
        *error = QStringLiteral("no memory left for requests: the server is busy");
        return false;
    };
    if (room && !room(size))
        return noRoom();
    out.resize(qsizetype(size));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.data()));
    z.avail_in = uInt(compressed.size());
    int rc = Z_OK;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef *>(out.data() + z.total_out);
        z.avail_out = uInt(out.size() - qsizetype(z.total_out));
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END)
            break;
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            inflateEnd(&z);
            *error =
                QStringLiteral("bad compressed body: %1").arg(QLatin1String(z.msg ? z.msg : "?"));
            return false;
        }
        if (qint64(z.total_out) > cap) {
            inflateEnd(&z);
            *error = QStringLiteral("compressed body inflates past %1 bytes").arg(cap);
            return false;
        }
        if (z.avail_out == 0) {
            size = std::min<qint64>(size * 2, cap + 1);
            if (room && !room(size))
                return noRoom();
            out.resize(qsizetype(size));
            continue;
        }
        // Output room left but no progress: the input ended before the stream did.
        inflateEnd(&z);
        *error = QStringLiteral("compressed body is cut short");
        return false;
    }
    const bool trailing = z.avail_in != 0;
    const qint64 total = qint64(z.total_out);
    inflateEnd(&z);
    if (total > cap) {
        *error = QStringLiteral("compressed body inflates past %1 bytes").arg(cap);
        return false;
    }
    if (trailing) {
        *error = QStringLiteral("bytes after the compressed body");
        return false;
    }
    out.resize(qsizetype(total));
    *plain = std::move(out);
    return true;
}

QByteArray finishFrame(QByteArray buffer, qint64 compressAbove)
{
    const qsizetype bodySize = buffer.size() - kFrameHeaderBytes;
    if (compressAbove == kNeverCompress || bodySize <= compressAbove) {
        putHeader(buffer.data(), quint32(bodySize), 0);
        return buffer;
    }
    const QByteArray packed =
        deflateBytes(QByteArrayView(buffer.constData() + kFrameHeaderBytes, bodySize));
    if (packed.size() >= bodySize) {
        // Nothing gained (random bytes, data already packed): the body goes as it is.
        putHeader(buffer.data(), quint32(bodySize), 0);
        return buffer;
    }
    QByteArray frame(kFrameHeaderBytes + packed.size(), Qt::Uninitialized);
    putHeader(frame.data(), quint32(packed.size()), kFrameFlagZlib);
    std::memcpy(frame.data() + kFrameHeaderBytes, packed.constData(), size_t(packed.size()));
    return frame;
}

QByteArray encodeFrame(QByteArrayView body, qint64 compressAbove)
{
    QByteArray buffer(kFrameHeaderBytes, '\0');
    buffer.append(body);
    return finishFrame(std::move(buffer), compressAbove);
}

bool parseFrameHeader(const char *header, const FrameCaps &caps, qint64 *length, quint8 *flags,
                      QString *error)
{
    *length = qFromBigEndian<quint32>(header);
    *flags = quint8(header[4]);
    if (*flags & ~kFrameFlagZlib) {
        *error = QStringLiteral("unknown frame flags 0x%1").arg(*flags, 2, 16, QLatin1Char('0'));
        return false;
    }
    if (*length > caps.maxFrameBytes) {
        *error = QStringLiteral("frame of %1 bytes exceeds the limit of %2")
                     .arg(*length)
                     .arg(caps.maxFrameBytes);
        return false;
    }
    return true;
}

bool decodeFrameBody(quint8 flags, QByteArray wire, const FrameCaps &caps, QByteArray *body,
                     QString *error)
{
    if (!(flags & kFrameFlagZlib)) {
        if (wire.size() > caps.maxBodyBytes) {
            *error = QStringLiteral("body exceeds the limit of %1 bytes").arg(caps.maxBodyBytes);
            return false;
        }
        *body = std::move(wire);
        return true;
    }
    return inflateCapped(wire, caps.maxBodyBytes, body, error);
}

IoStatus readFrame(RpcSocket &socket, const FrameCaps &caps, Deadline deadline, QByteArray *body,
                   QString *error, BudgetHold *hold)
{
    char header[kFrameHeaderBytes];
    IoStatus status = socket.read(header, kFrameHeaderBytes, deadline, error);
    if (status != IoStatus::Ok)
        return status;
    qint64 length = 0;
    quint8 flags = 0;
    if (!parseFrameHeader(header, caps, &length, &flags, error))
        return IoStatus::Failed;
    // The buffer's pages only become resident as bytes arrive, so the budget is taken piece by
    // piece: a peer that announces a large frame and sends it slowly holds only what it sent.
    // Small plain frames (polls, most calls) take nothing: at most one per connection is in
    // memory, which the connection limit bounds, and the shared count costs a lock each time.
    constexpr qint64 kPiece = 1 << 20;
    constexpr qint64 kFreeFrameBytes = 16 << 10;
    if (!hold || (!(flags & kFrameFlagZlib) && length <= kFreeFrameBytes)) {
        // Into the memory `body` still has, when it is enough: no fresh pages to fault in.
        QByteArray wire = std::move(*body);
        if (wire.capacity() >= length && wire.isDetached())
            wire.resize(qsizetype(length));
        else
            wire = QByteArray(qsizetype(length), Qt::Uninitialized);
        status = socket.read(wire.data(), length, deadline, error);
        if (status != IoStatus::Ok)
            return status;
        return decodeFrameBody(flags, std::move(wire), caps, body, error) ? IoStatus::Ok
                                                                          : IoStatus::Failed;
    }
    const auto noRoom = [&] {
        *error = QStringLiteral("no memory left for requests: the server is busy");
        return IoStatus::Failed;
    };
    QByteArray wire(qsizetype(length), Qt::Uninitialized);
    for (qint64 done = 0; done < length;) {
        const qint64 piece = std::min(kPiece, length - done);
        if (!hold->growTo(done + piece))
            return noRoom();
        status = socket.read(wire.data() + done, piece, deadline, error);
        if (status != IoStatus::Ok)
            return status;
        done += piece;
    }
    if (!(flags & kFrameFlagZlib)) {
        if (!decodeFrameBody(flags, std::move(wire), caps, body, error))
            return IoStatus::Failed;
        return IoStatus::Ok;
    }
    QByteArray plain;
    const bool inflated = inflateCapped(wire, caps.maxBodyBytes, &plain, error,
                                        [&](qint64 bytes) { return hold->growTo(length + bytes); });
    wire = QByteArray();
    if (!inflated)
        return IoStatus::Failed;
    hold->shrinkTo(plain.size());
    *body = std::move(plain);
    return IoStatus::Ok;
}

IoStatus writeFrame(RpcSocket &socket, QByteArrayView body, Deadline deadline, QString *error)
{
    return socket.write(encodeFrame(body), deadline, error);
}

} // namespace platform::rpc
