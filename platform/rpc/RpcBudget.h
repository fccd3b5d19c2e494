#pragma once

#include "platform/rpc/RpcSocket.h"

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

namespace platform::rpc {

// A count of bytes shared by every connection of a server: what requests hold in memory at
// once.  Taking room waits until other holders give some back or the deadline passes.
class ByteBudget final
{
public:
    explicit ByteBudget(qint64 total) : m_total(total) {}
    ByteBudget(const ByteBudget &) = delete;
    ByteBudget &operator=(const ByteBudget &) = delete;

    bool acquire(qint64 bytes, Deadline deadline);
    void release(qint64 bytes);
    // Every wait ends at once and every later acquire fails (the server is stopping).
    void cancel();
    qint64 inUse() const;
    qint64 total() const { return m_total; }

private:
    const qint64 m_total;
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    qint64 m_used = 0;
    bool m_cancelled = false;
};

// The part of a budget one request holds; given back when the holder ends.
class BudgetHold final
{
public:
    BudgetHold(ByteBudget &budget, int waitMs) : m_budget(budget), m_waitMs(waitMs) {}
    ~BudgetHold() { release(); }
    BudgetHold(const BudgetHold &) = delete;
    BudgetHold &operator=(const BudgetHold &) = delete;

    // Holds at least `bytes` in all; false when the budget had no room in time.
    bool growTo(qint64 bytes) { return growTo(bytes, m_waitMs); }
    // The same, waiting at most `waitMs` for room.
    bool growTo(qint64 bytes, int waitMs);
    // Holds exactly `bytes` (no more than now).
    void shrinkTo(qint64 bytes);
    void release() { shrinkTo(0); }
    qint64 held() const { return m_held; }

private:
    ByteBudget &m_budget;
    int m_waitMs = 0;
    qint64 m_held = 0;
};

} // namespace platform::rpc
