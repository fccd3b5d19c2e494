// libFuzzer target for what a connection reads: a run of frames (header, plain or zlib
// body) whose bodies go on to the message decoder, as the reading loop does.
#include "fuzz/RpcCheck.h"

using namespace platform::rpc;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FrameCaps caps;
    caps.maxFrameBytes = 1 << 20;
    caps.maxBodyBytes = 1 << 22;
    const char *at = reinterpret_cast<const char *>(data);
    qsizetype left = qsizetype(size);
    while (left >= kFrameHeaderBytes) {
        qint64 length = 0;
        quint8 flags = 0;
        QString error;
        if (!parseFrameHeader(at, caps, &length, &flags, &error)) {
            fuzz::check(!error.isEmpty(), "a refused header gave no reason");
            return 0;
        }
        fuzz::check(length >= 0 && length <= caps.maxFrameBytes, "header passed a length "
                                                                 "beyond the cap");
        at += kFrameHeaderBytes;
        left -= kFrameHeaderBytes;
        if (length > left)
            return 0; // the connection would wait for the rest
        const QByteArray wire(at, qsizetype(length));
        at += length;
        left -= qsizetype(length);
        QByteArray body;
        if (!decodeFrameBody(flags, wire, caps, &body, &error)) {
            fuzz::check(!error.isEmpty(), "a refused body gave no reason");
            return 0;
        }
        fuzz::check(body.size() <= caps.maxBodyBytes, "body passed the inflate cap");
        if (flags & kFrameFlagZlib) {
            QByteArray again;
            fuzz::check(inflateCapped(deflateBytes(body), caps.maxBodyBytes, &again, &error) &&
                            again == body,
                        "body changed over deflate and inflate");
        }
        // Our own frame of the body reads back as the same body.
        const QByteArray frame = encodeFrame(body);
        qint64 l2 = 0;
        quint8 f2 = 0;
        QByteArray b2;
        fuzz::check(parseFrameHeader(frame.constData(), caps, &l2, &f2, &error) &&
                        l2 == frame.size() - kFrameHeaderBytes &&
                        decodeFrameBody(f2, frame.sliced(kFrameHeaderBytes), caps, &b2, &error) &&
                        b2 == body,
                    "body changed over our own frame");
        fuzz::checkMessage(body);
    }
    return 0;
}
