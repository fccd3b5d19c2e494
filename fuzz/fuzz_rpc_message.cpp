// libFuzzer target for the transport's message decoder: one frame body as it arrives after
// inflating (hello, connect, calls, results, errors, stream parts).
#include "fuzz/RpcCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::checkMessage(QByteArrayView(data, qsizetype(size)));
    return 0;
}
