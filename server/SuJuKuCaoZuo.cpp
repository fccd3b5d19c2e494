#include "server/SuJuKuCaoZuo.h"

#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "shared/BianHaoGuiZe.h"
#include "shared/ErrLog.h"

#include <QHash>
#include <QRegularExpression>

#include <mutex>

using platform::OleVariant;
using platform::db::DataPacket;
using platform::db::DbError;
using platform::db::Statement;
using platform::db::Transaction;

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString cellText(const DataPacket &packet, int row, QStringView field)
{
    const int column = packet.fieldIndex(field);
    return column < 0 ? QString() : packet.value(row, column).displayText();
}

// The serial part of a stored number: digits only, anything else counts as 0.
qint64 serialOf(const QString &stored, const QString &head)
{
    if (!stored.startsWith(head, Qt::CaseInsensitive))
        return 0;
    const QStringView rest = QStringView(stored).mid(head.size());
    if (rest.isEmpty() || rest.size() > 18)
        return 0;
    for (const QChar c : rest) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    return rest.toLongLong();
}

// The highest number each numbering search found last, by database, relation, head and width.
class HighestHints final
{
public:
    QString get(const QString &key) const
    {
        std::lock_guard lock(m_lock);
        return m_hints.value(key);
    }
    void set(const QString &key, const QString &number)
    {
        std::lock_guard lock(m_lock);
        m_hints.insert(key, number);
    }

private:
    mutable std::mutex m_lock;
    QHash<QString, QString> m_hints;
};

HighestHints &highestHints()
{
    static HighestHints hints;
    return hints;
}

// How far the serials of each numbering are known to be stored: every serial in [from, to) of
// a key (database, relation, head and width) was counted as a committed row.  A later search
// that starts inside that run goes on from `to` at once and counts only the numbers saved since.
// That holds while no number below `to` goes away: whatever may delete a note or change its
// number forgets the boundaries of its database after its transaction has ended, and a
// boundary found by a count that began before that is not kept.
class StoredRuns final
{
public:
    struct Run
    {
        qint64 from = 0;
        qint64 to = 0;
        quint64 epoch = 0;
    };

    quint64 epochOf(const QString &database) const
    {
        std::lock_guard lock(m_lock);
        return epochLocked(database);
    }
    // Where a search from n may go on: n itself unless n lies inside a remembered run.
    qint64 resumeAt(const QString &database, const QString &key, qint64 n) const
    {
        std::lock_guard lock(m_lock);
        const auto it = m_runs.constFind(key);
        if (it == m_runs.cend() || it->epoch != epochLocked(database) || n < it->from ||
            n > it->to)
            return n;
        return it->to;
    }
    // A count begun at `epoch` found every serial of [from, to) stored.
    void proved(const QString &database, const QString &key, qint64 from, qint64 to,
                quint64 epoch)
    {
        std::lock_guard lock(m_lock);
        if (epoch != epochLocked(database))
            return;
        const auto it = m_runs.constFind(key);
        if (it != m_runs.cend() && it->epoch == epoch) {
            if (it->from <= from && from <= it->to)
                from = it->from; // the same run, grown
            else if (from > it->to)
                return; // searches start at the run's beginning: keep the lower run
        }
        if (to > from)
            m_runs.insert(key, Run{from, to, epoch});
    }
    void forget(const QString &database)
    {
        std::lock_guard lock(m_lock);
        m_epochs.insert(database, ++m_next);
    }
    void forgetAll()
    {
        std::lock_guard lock(m_lock);
        m_epochs.clear();
        m_runs.clear();
        m_base = ++m_next;
    }

private:
    // Every epoch handed out is new, so a forgotten database never gets an old one back.
    quint64 epochLocked(const QString &database) const { return m_epochs.value(database, m_base); }

    mutable std::mutex m_lock;
    QHash<QString, Run> m_runs;
    QHash<QString, quint64> m_epochs;
    quint64 m_base = 0;
    quint64 m_next = 0;
};

StoredRuns &storedRuns()
{
    static StoredRuns runs;
    return runs;
}

// Finds the first serial from n on whose number is not stored, a range of serials per query
// instead of one lookup per number: past the end of its width a serial gets longer, and every
// search of the month starts again at the first longer serial and must step past all those
// already given.  Within one length, numbers sort as their serials do.  A range is first
// counted; only a range with a gap is read serial by serial.  The range starts as long as the
// run found last time, so a month's search is usually one query.
class FreeSerialSearch final
{
public:
    FreeSerialSearch(Transaction &tr, const TRelationInfo &relation, const QString &head, int width,
                     const QString &hintKey)
        : m_tr(tr), m_database(tr.database().location()), m_head(head), m_width(width),
          m_hintKey(hintKey)
    {
        const int from = int(head.toUcs4().size()) + 1;
        // Stored numbers of one length in [lo, hi] whose serial is plain digits (the binary
        // collation keeps other digit forms out of the cast).
        const QString range =
            QStringLiteral("from %1 where djbh >= ? and djbh <= ? and char_length(djbh) = ? "
                           "and substring(djbh from %2) collate UTF8 similar to '[0-9]+'")
                .arg(relation.Sql())
                .arg(from);
        const QString serial = QStringLiteral("cast(substring(djbh from %1) as bigint)").arg(from);
        m_countSql = QStringLiteral("select count(distinct %1), max(%1) ").arg(serial) + range;
        // Below the range's serials n - 1, so that n itself is found when it is free; the
        // answer is the first serial not followed by its successor.
        m_gapSql = QStringLiteral("select first 1 s + 1 from (select s, lead(s) over (order by s) "
                                  "nx from (select cast(? as bigint) - 1 s from rdb$database "
                                  "union select %1 ")
                       .arg(serial) +
                   range + QStringLiteral(")) where nx is null or nx <> s + 1 order by s");
    }

    // The statement that ran last, for the log.
    const QString &sql() const { return *m_last; }

    // The search runs before the transaction writes anything of its own, so what it counts
    // is committed.
    qint64 firstFrom(qint64 n)
    {
        const quint64 epoch = storedRuns().epochOf(m_database);
        const qint64 from = n;
        n = storedRuns().resumeAt(m_database, m_hintKey, n);
        const qint64 free = searchFrom(n);
        storedRuns().proved(m_database, m_hintKey, from, free, epoch);
        return free;
    }

private:
    qint64 searchFrom(qint64 n)
    {
        const qint64 hinted = hints().value(m_hintKey, 0);
        qint64 span = qMax<qint64>(1024, hinted - n + 64);
        for (;;) {
            // Serials of one length: the padded ones up to the width, then one per digit count.
            const int digits = int(QString::number(n).size());
            const qint64 last = digits <= m_width ? pow10(m_width) - 1
                                : digits >= 18    ? maxSerial
                                                  : pow10(digits) - 1;
            const qint64 end = last - n < span ? last : n + span - 1;
            const QString lo = BianHaoWithSerial(m_head, m_width, n);
            const QString hi = BianHaoWithSerial(m_head, m_width, end);
            const QList<OleVariant> range{OleVariant(lo), OleVariant(hi),
                                          OleVariant(qint64(hi.toUcs4().size()))};
            m_last = &m_countSql;
            const DataPacket counted = m_tr.query(m_countSql, range);
            const qint64 count = counted.value(0, 0).toInt64();
            qint64 free = n;
            if (count > 0) {
                const qint64 highest = counted.value(0, 1).toInt64();
                if (highest - n + 1 == count) {
                    free = highest + 1; // every serial from n to the highest is stored
                } else {
                    m_last = &m_gapSql;
                    const DataPacket gap =
                        m_tr.query(m_gapSql, QList<OleVariant>{OleVariant(n)} << range);
                    free = gap.rowCount() > 0 ? gap.value(0, 0).toInt64() : n;
                }
            }
            if (free <= end || end == maxSerial) {
                hints().set(m_hintKey, free);
                return free;
            }
            n = end + 1;
            if (span < (qint64(1) << 40))
                span *= 2;
        }
    }

    static constexpr qint64 maxSerial = 999999999999999999LL;

    static qint64 pow10(int digits)
    {
        qint64 p = 1;
        for (int i = 0; i < digits; ++i)
            p *= 10;
        return p;
    }

    // The first free serial each search found last, by database, relation, head and width.
    class Hints final
    {
    public:
        qint64 value(const QString &key, qint64 fallback) const
        {
            std::lock_guard lock(m_lock);
            return m_free.value(key, fallback);
        }
        void set(const QString &key, qint64 serial)
        {
            std::lock_guard lock(m_lock);
            m_free.insert(key, serial);
        }

    private:
        mutable std::mutex m_lock;
        QHash<QString, qint64> m_free;
    };
    static Hints &hints()
    {
        static Hints h;
        return h;
    }

    Transaction &m_tr;
    QString m_database;
    QString m_head;
    int m_width;
    QString m_hintKey;
    QString m_countSql;
    QString m_gapSql;
    const QString *m_last = &m_countSql;
};

} // namespace

void ForgetStoredNumbers(const platform::db::Database &db)
{
    storedRuns().forget(db.location());
}

void ForgetAllStoredNumbers()
{
    storedRuns().forgetAll();
}

QString TRelationInfo::Sql() const
{
    QString quoted = Name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

bool FindRelation(Transaction &tr, const QString &name, TRelationInfo *info, QString *error)
{
    // Unquoted identifiers only: the schema uses no others, and the stored form of such a name
    // is its upper-case spelling.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    if (!plain.match(name).hasMatch()) {
        setError(error, QStringLiteral("not a table or view name: ") + name.left(64));
        return false;
    }
    // Names found once are remembered per database: a relation dropped later only makes the
    // statement built on it fail, which is safe.
    static std::mutex cacheLock;
    static QHash<QString, TRelationInfo> cache;
    const QString key = tr.database().location() + u'\x1f' + name.toUpper();
    {
        std::lock_guard lock(cacheLock);
        const auto it = cache.constFind(key);
        if (it != cache.cend()) {
            if (info)
                *info = *it;
            return true;
        }
    }
    const DataPacket found =
        tr.query(QStringLiteral("select trim(rdb$relation_name), iif(rdb$view_blr is null, 0, 1) "
                                "from rdb$relations where rdb$relation_name = ? "
                                "and coalesce(rdb$system_flag, 0) = 0"),
                 {OleVariant(name.toUpper())});
    if (found.rowCount() != 1) {
        setError(error, QStringLiteral("no table or view of that name: ") + name);
        return false;
    }
    TRelationInfo relation;
    relation.Name = found.value(0, 0).toString();
    relation.IsView = found.value(0, 1).toInt64() != 0;
    {
        std::lock_guard lock(cacheLock);
        cache.insert(key, relation);
    }
    if (info)
        *info = relation;
    return true;
}

void LogDbFailure(const QString &logFile, const QString &text, qint64 errNo)
{
    if (!logFile.isEmpty())
        WriteErrLog(text, logFile, errNo);
}

bool GetBianHaoGuiZe(Transaction &tr, const QString &StName, TBianHaoGuiZeInfo &Rule,
                     const QString &logFile, QString *error)
{
    const QString sql = QStringLiteral("select * from bhgz where stm = ?");
    DataPacket rows;
    try {
        rows = tr.query(sql, {OleVariant(StName)});
    } catch (const DbError &e) {
        LogDbFailure(logFile, e.text(), 201003162138);
        setError(error, e.text());
        return false;
    }
    if (rows.rowCount() != 1) {
        Rule = BuiltInBianHaoGuiZe(StName);
        return true;
    }
    QString why;
    if (!BianHaoGuiZeFromRow(cellText(rows, 0, u"stm"), cellText(rows, 0, u"qz"),
                             cellText(rows, 0, u"bhw"), Rule, &why)) {
        LogDbFailure(logFile, why, 201003162138);
        setError(error, why);
        return false;
    }
    return true;
}

QString GetNewBianHao(Transaction &tr, const TBianHaoGuiZeInfo &Rule, const QString &StName,
                      const QDate &today, const QString &logFile, QString *error)
{
    TRelationInfo relation;
    QString why;
    try {
        if (!FindRelation(tr, StName, &relation, &why)) {
            LogDbFailure(logFile, why, 20100316);
            setError(error, why);
            return {};
        }
    } catch (const DbError &e) {
        LogDbFailure(logFile, e.text(), 20100316);
        setError(error, e.text());
        return {};
    }
    return GetNewBianHao(tr, Rule, relation, today, logFile, {}, error);
}

QString GetNewBianHao(Transaction &tr, const TBianHaoGuiZeInfo &Rule, const TRelationInfo &relation,
                      const QDate &today, const QString &logFile,
                      const std::function<bool(const QString &)> &reserved, QString *error)
{
    const QString head = BianHaoTou(Rule, today);
    const int width = qBound(0, Rule.Sun, 9);
    const QString pattern = EscapeLike(head) + u'%';
    const int length = int(head.toUcs4().size()) + width;
    const QString filter = QStringLiteral("select djbh from %1 where djbh starting with ? "
                                          "and djbh like ? escape '\\' and char_length(djbh) = ?")
                               .arg(relation.Sql());
    const QString order = QStringLiteral(" order by djbh desc rows 1 to 1");
    const QString hintKey = tr.database().location() + u'\x1f' + relation.Name + u'\x1f' + head +
                            u'\x1f' + QString::number(width);
    // STARTING WITH lets the engine search the number's index (LIKE cannot with a bound
    // pattern).  Sorting every number of the head on each save would grow with the month, so
    // the search starts at the highest number found last time: when any number at or above it
    // remains, the highest of those is the highest of all; only when none does is the whole
    // head searched again.
    qint64 n = 1;
    QString sql;
    try {
        const QList<OleVariant> params{OleVariant(head), OleVariant(pattern), OleVariant(length)};
        DataPacket highest;
        const QString hint = highestHints().get(hintKey);
        if (!hint.isEmpty()) {
            sql = filter + QStringLiteral(" and djbh >= ?") + order;
            highest = tr.query(sql, QList<OleVariant>(params) << OleVariant(hint));
        }
        if (highest.rowCount() == 0) {
            sql = filter + order;
            highest = tr.query(sql, params);
        }
        if (highest.rowCount() > 0) {
            const QString stored = highest.value(0, 0).displayText();
            highestHints().set(hintKey, stored);
            n = serialOf(stored, head) + 1;
        }
    } catch (const DbError &e) {
        LogDbFailure(logFile,
                     e.text() + QStringLiteral(" sql:") + sql + QStringLiteral(" [") + pattern +
                         u']',
                     20100316);
        setError(error, e.text());
        return {};
    }

    const QString takenSql =
        QStringLiteral("select djbh from %1 where djbh = ?").arg(relation.Sql());
    QString number;
    FreeSerialSearch search(tr, relation, head, width, hintKey);
    try {
        Statement taken(tr, takenSql);
        for (;;) {
            // The reservation first: a save lets its number go only after its commit, so a
            // number no longer reserved is already visible to the lookup below.  The other
            // order misses a save that commits between the two checks.
            while (reserved && reserved(BianHaoWithSerial(head, width, n)))
                ++n;
            sql.clear(); // the search's own statement
            const qint64 free = search.firstFrom(n);
            if (free != n) {
                n = free; // stored up to here
                if (reserved && reserved(BianHaoWithSerial(head, width, n))) {
                    ++n;
                    continue;
                }
            }
            // The search reads plain digits only; the number's own lookup also finds a stored
            // number that the column's collation takes for it (other digit forms, case).
            number = BianHaoWithSerial(head, width, n);
            sql = takenSql;
            taken.execute({OleVariant(number)});
            const bool exists = taken.next();
            taken.close();
            if (!exists)
                return number;
            ++n;
        }
    } catch (const DbError &e) {
        LogDbFailure(logFile,
                     e.text() + QStringLiteral(" sql:") + (sql.isEmpty() ? search.sql() : sql) +
                         QStringLiteral(" [") + number + u']',
                     201312071423);
        setError(error, e.text());
        return {};
    }
}

QString EscapeLike(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}
