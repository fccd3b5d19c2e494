#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <optional>

// Keys and serials made from the local wall clock, in the shapes the records use.  Every
// key one generator gives is later than every key it gave before, in all shapes together:
// within one millisecond, and when the clock is set back (or a daylight-saving hour
// repeats), the keys step on from the last one by a millisecond until the clock catches
// up.  Thread-safe.  One process-wide generator serves the program (process()); a test
// makes its own with a clock it controls.
//
// Within one process no two keys are equal, whatever the shape: the shapes that can look
// alike ("yyyymmddhhnnsszzz", "yyyymmddhhnnss" + "000", "yyyymmdd" + counter) take their
// places on the same millisecond line.
class ClockKeys final
{
public:
    using Clock = std::function<QDateTime()>; // local time; empty: the system clock

    explicit ClockKeys(Clock clock = {});
    ClockKeys(const ClockKeys &) = delete;
    ClockKeys &operator=(const ClockKeys &) = delete;

    // "yyyymmddhhnnsszzz" (17 digits): classification and record keys, document serials.
    QString yyyymmddhhnnsszzz();
    // "yymmddhhnnsszzz" (15 digits): customers and employees added by the entry window.
    QString yymmddhhnnsszzz();
    // `count` keys "yyyymmddhhnnss" + "000", "001", ... for the lines of one save.  The
    // stamp is this second's; when keys of this second were given already, the counter
    // goes on after them (and on into the next second past "999").
    QStringList secondSerials(int count);
    // `count` keys "yyyymmdd" + counter for one import: the counter starts at the time
    // "hhnnsszzz" read as a number (no leading zeros) and each key adds one before use.
    QStringList dateCounters(int count);

    static ClockKeys &process();

private:
    // Reserves `count` milliseconds from `earliest` on (moved past the last reserved one)
    // and answers the first.  Called with the lock held.
    qint64 reserve(qint64 earliest, qint64 count);
    qint64 now() const; // wall-clock milliseconds, zone left out

    std::mutex m_lock;
    Clock m_clock;
    std::optional<qint64> m_last;
};
