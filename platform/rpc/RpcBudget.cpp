/*
 * Keeps a mutex-guarded byte count that callers reserve from and give back to, sleeping on a
 * condition variable while there is no room; BudgetHold tracks one holder's share and moves only
 * the difference.
 */
#include "platform/rpc/RpcBudget.h"

#include <chrono>

namespace platform::rpc {

bool ByteBudget::acquire(qint64 bytes, Deadline deadline)
{
    if (bytes <= 0)
        return true;
    std::unique_lock lock(m_mutex);
    const auto fits = [&] { return m_cancelled || m_used + bytes <= m_total; };
    // A request above the total could never fit, so it fails here instead of waiting.
    if (bytes > m_total)
        return false;
    if (deadline.isNever())
        m_freed.wait(lock, fits);
    else if (!m_freed.wait_for(lock, std::chrono::milliseconds(deadline.remainingMs()), fits))
        return false;
    if (m_cancelled)
        return false;
    m_used += bytes;
    return true;
}

void ByteBudget::release(qint64 bytes)
{
    if (bytes <= 0)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_used -= bytes;
    }
    // Waiters want different amounts, so all are woken to test their own.
    m_freed.notify_all();
}

void ByteBudget::cancel()
{
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_freed.notify_all();
}

qint64 ByteBudget::inUse() const
{
    std::lock_guard lock(m_mutex);
    return m_used;
}

bool BudgetHold::growTo(qint64 bytes, int waitMs)
{
    if (bytes <= m_held)
        return true;
    // Holding 30 and growing to 100 acquires 70; on failure the 30 stay held.
    if (!m_budget.acquire(bytes - m_held, Deadline::after(waitMs)))
        return false;
    m_held = bytes;
    return true;
}

void BudgetHold::shrinkTo(qint64 bytes)
{
    if (bytes >= m_held)
        return;
    m_budget.release(m_held - bytes);
    m_held = bytes;
}

} // namespace platform::rpc
