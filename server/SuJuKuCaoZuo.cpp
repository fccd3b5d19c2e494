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

} // namespace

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
    QString number = BianHaoWithSerial(head, width, n);
    try {
        Statement taken(tr, takenSql);
        for (;;) {
            // The reservation first: a save lets its number go only after its commit, so a
            // number no longer reserved is already visible to the lookup below.  The other
            // order misses a save that commits between the two checks.
            if (!(reserved && reserved(number))) {
                taken.execute({OleVariant(number)});
                const bool exists = taken.next();
                taken.close();
                if (!exists)
                    return number;
            }
            number = BianHaoWithSerial(head, width, ++n);
        }
    } catch (const DbError &e) {
        LogDbFailure(logFile,
                     e.text() + QStringLiteral(" sql:") + takenSql + QStringLiteral(" [") + number +
                         u']',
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
