#include "shared/ClockKeys.h"

#include <QTimeZone>

#include <algorithm>

namespace {

// Milliseconds count as wall-clock readings kept in UTC, so that stepping on by one never
// meets a daylight-saving gap and the text is what the local clock showed.
QDateTime wallTime(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

QString format(qint64 ms, const QString &pattern)
{
    return wallTime(ms).toString(pattern);
}

} // namespace

ClockKeys::ClockKeys(Clock clock) : m_clock(std::move(clock)) {}

qint64 ClockKeys::now() const
{
    QDateTime local = m_clock ? m_clock() : QDateTime::currentDateTime();
    if (!local.isValid())
        local = QDateTime::currentDateTime();
    return QDateTime(local.date(), local.time(), QTimeZone::utc()).toMSecsSinceEpoch();
}

qint64 ClockKeys::reserve(qint64 earliest, qint64 count)
{
    const qint64 first = m_last ? std::max(earliest, *m_last + 1) : earliest;
    m_last = first + count - 1;
    return first;
}

QString ClockKeys::yyyymmddhhnnsszzz()
{
    std::lock_guard lock(m_lock);
    return format(reserve(now(), 1), QStringLiteral("yyyyMMddHHmmsszzz"));
}

QString ClockKeys::yymmddhhnnsszzz()
{
    std::lock_guard lock(m_lock);
    return format(reserve(now(), 1), QStringLiteral("yyMMddHHmmsszzz"));
}

QStringList ClockKeys::secondSerials(int count)
{
    if (count <= 0)
        return {};
    std::lock_guard lock(m_lock);
    const qint64 ms = now();
    const qint64 second = ms - ((ms % 1000) + 1000) % 1000;
    const qint64 first = reserve(second, count);
    QStringList keys;
    keys.reserve(count);
    // The counter is the millisecond field, so "999" + 1 carries into the next second.
    for (qint64 i = 0; i < count; ++i)
        keys << format(first + i, QStringLiteral("yyyyMMddHHmmsszzz"));
    return keys;
}

QStringList ClockKeys::dateCounters(int count)
{
    if (count <= 0)
        return {};
    std::lock_guard lock(m_lock);
    // From the 10th hour on, date + counter has the 17-digit shape of the millisecond keys;
    // the counter grows by at least one per millisecond of the time it was read from, so
    // holding the next `count` milliseconds keeps both shapes apart and later counters higher.
    const qint64 first = reserve(now(), qint64(count) + 1);
    const QDateTime start = wallTime(first);
    const QString date = start.toString(QStringLiteral("yyyyMMdd"));
    const qint64 counter = start.toString(QStringLiteral("HHmmsszzz")).toLongLong();
    QStringList keys;
    keys.reserve(count);
    for (qint64 i = 1; i <= count; ++i)
        keys << date + QString::number(counter + i);
    return keys;
}

ClockKeys &ClockKeys::process()
{
    static ClockKeys keys;
    return keys;
}
