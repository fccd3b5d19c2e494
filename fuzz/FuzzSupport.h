#pragma once

// Small helpers every fuzz target uses.
#include "platform/variant/VariantCbor.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// A property of the code under test did not hold: libFuzzer keeps the input.
[[noreturn]] inline void broken(const char *what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char *what)
{
    if (!ok)
        broken(what);
}

// The input without a copy; valid for the call only.
inline QByteArray view(const std::uint8_t *data, std::size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Tighter than the defaults so that the sanitizers stay within memory.
inline platform::CborLimits cborLimits()
{
    platform::CborLimits limits;
    limits.maxElements = 200'000;
    limits.maxStringBytes = 1 << 20;
    limits.maxTotalBytes = 1 << 22;
    return limits;
}

} // namespace fuzz
