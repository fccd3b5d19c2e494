#pragma once

#include "platform/variant/OleVariant.h"

#include <QtGlobal>

namespace platform::rpc {

// What the server's memory allocator keeps once requests are over.  glibc keeps freed memory
// in its arenas (one per thread that allocated, and connections are threads) and raises its
// mmap threshold after large frees, so a load that has passed leaves the process at its peak.

// Large blocks always from mmap, so they go back to the system when freed.  Once per process.
void TuneAllocator();
// After a call that may have used much memory: gives free arena pages back to the system
// when the allocator holds more than `freeBytes` unused.  One thread at a time; the others
// skip it.
void GiveBackFreeMemory(qint64 freeBytes = 32LL << 20);

// What a decoded value holds in memory, roughly: texts as UTF-16, bytes as they are.
qint64 HeldBytes(const OleVariant &value);
// The fewest bytes a value takes when encoded: one per character of a text.
qint64 EncodedBytesAtLeast(const OleVariant &value);

} // namespace platform::rpc
