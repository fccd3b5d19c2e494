// libFuzzer target for the binary data packet reader (smGetSj1 results, template records).
#include "fuzz/PacketCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QString error;
    const auto packet =
        platform::db::DataPacket::fromBinary(QByteArrayView(data, qsizetype(size)), &error);
    if (!packet) {
        fuzz::check(!error.isEmpty(), "a refused packet gave no reason");
        return 0;
    }
    fuzz::checkPacket(*packet);
    return 0;
}
