#include "platform/rpc/RpcMemory.h"

#include <atomic>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform::rpc {

namespace {

constexpr qint64 kValueOverhead = 32;

} // namespace

void TuneAllocator()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        // A fixed threshold also ends glibc's raising it to the size of the last large free.
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        // Fixing it also fixes the trim threshold at 128 KiB, and trimming the top of a heap
        // at every such free costs page faults on the next call: heavy calls trim instead.
        mallopt(M_TRIM_THRESHOLD, 32 << 20);
    });
#endif
}

void GiveBackFreeMemory(qint64 freeBytes)
{
#if defined(__GLIBC__)
    static std::atomic<bool> busy = false;
    if (busy.exchange(true))
        return;
    const struct mallinfo2 info = mallinfo2();
    if (qint64(info.fordblks) > freeBytes)
        malloc_trim(0);
    busy = false;
#else
    Q_UNUSED(freeBytes);
#endif
}

qint64 HeldBytes(const OleVariant &value)
{
    switch (value.type()) {
    case VariantType::String:
        return kValueOverhead + 2 * qint64(value.toString().size());
    case VariantType::Bytes:
        return kValueOverhead + qint64(value.toBytes().size());
    case VariantType::Array: {
        qint64 bytes = kValueOverhead;
        for (const OleVariant &element : value.elements())
            bytes += HeldBytes(element);
        return bytes;
    }
    default:
        return kValueOverhead;
    }
}

qint64 EncodedBytesAtLeast(const OleVariant &value)
{
    switch (value.type()) {
    case VariantType::String:
        return qint64(value.toString().size());
    case VariantType::Bytes:
        return qint64(value.toBytes().size());
    case VariantType::Array: {
        qint64 bytes = 1;
        for (const OleVariant &element : value.elements())
            bytes += EncodedBytesAtLeast(element);
        return bytes;
    }
    default:
        return 1;
    }
}

} // namespace platform::rpc
