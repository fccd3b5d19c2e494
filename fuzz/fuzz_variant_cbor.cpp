// libFuzzer target for the variant decoder.  Any input must give a value or a
// CborDecodeError; both decoders (buffer and stream) must agree, and a decoded value
// must survive encoding and decoding again unchanged.
#include "fuzz/FuzzSupport.h"

using platform::CborDecodeError;
using platform::CborLimits;
using platform::OleVariant;

using fuzz::broken;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const CborLimits limits = fuzz::cborLimits();
    const QByteArray bytes = fuzz::view(data, size);

    OleVariant fromBuffer;
    bool bufferOk = true;
    try {
        fromBuffer = platform::decodeCbor(QByteArrayView(bytes), limits);
    } catch (const CborDecodeError &) {
        bufferOk = false;
    }

    OleVariant fromStream;
    bool streamOk = true;
    bool whole = false;
    {
        QCborStreamReader reader(bytes);
        try {
            fromStream = platform::decodeCbor(reader, limits);
            whole = reader.currentOffset() == bytes.size();
        } catch (const CborDecodeError &) {
            streamOk = false;
        }
    }

    if (bufferOk) {
        if (!streamOk || !whole)
            broken("stream decoder refused what the buffer decoder took");
        if (!(fromStream == fromBuffer))
            broken("decoders gave different values");
        const QByteArray again = platform::encodeCbor(fromBuffer);
        QByteArray viaWriter;
        {
            QCborStreamWriter writer(&viaWriter);
            platform::encodeCbor(writer, fromBuffer);
        }
        if (again != viaWriter)
            broken("the two encoders differ");
        if (!(platform::decodeCbor(again) == fromBuffer))
            broken("value changed over a round trip");
    } else if (streamOk && whole) {
        broken("stream decoder took what the buffer decoder refused");
    }
    return 0;
}
