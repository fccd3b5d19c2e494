#pragma once

#include "shared/BianHaoGuiZe.h"
#include "shared/VmClasses.h"

#include <QDate>
#include <QString>

#include <functional>

namespace platform::db {
class Database;
class Transaction;
} // namespace platform::db

// Numbering of documents and the name checks every statement built around a client's table or
// view name goes through.  All routines run inside a transaction the caller holds.

// A table or view of the account set, as the database spells it.
struct TRelationInfo
{
    QString Name;        // the stored name (upper case for the unquoted names of our schema)
    bool IsView = false; // a view cannot be locked row by row

    // The name ready to stand in SQL text.
    QString Sql() const;
};

// True when `name` is a plain identifier naming a table or view of the account set (system
// tables are refused).  Nothing is built from `name` before this answers.  A database failure
// is thrown as platform::db::DbError; a name that is no relation gives false and a reason.
bool FindRelation(platform::db::Transaction &tr, const QString &name, TRelationInfo *info,
                  QString *error);

// Reads the rule named `StName` from bhgz; no row, or more than one, gives the built-in rule
// "No." with a nine-digit serial.  False when the query fails or a bhw character is no digit;
// the reason is logged (number 201003162138) and given in `error`.
bool GetBianHaoGuiZe(platform::db::Transaction &tr, const QString &StName, TBianHaoGuiZeInfo &Rule,
                     const QString &logFile, QString *error = nullptr);

// The next free number of `Rule` in the djbh column of `StName` on `today`; empty when the
// name is refused or a query failed (logged with the numbers 20100316 and 201312071423).
QString GetNewBianHao(platform::db::Transaction &tr, const TBianHaoGuiZeInfo &Rule,
                      const QString &StName, const QDate &today, const QString &logFile,
                      QString *error = nullptr);

// The same on a name already checked with FindRelation; a candidate for which `reserved`
// answers true is passed over like a stored one.
QString GetNewBianHao(platform::db::Transaction &tr, const TBianHaoGuiZeInfo &Rule,
                      const TRelationInfo &relation, const QDate &today, const QString &logFile,
                      const std::function<bool(const QString &)> &reserved,
                      QString *error = nullptr);

// Past the end of its width the numbering remembers, per database, up to where the serials are
// known to be stored, and counts only the numbers saved since.  Whatever may delete a note or
// change its number tells it once its transaction has ended (committed or not); a number
// removed behind the server's back is given again only after the next of these.
void ForgetStoredNumbers(const platform::db::Database &db);
// The same for every database: the service starts or stops, a set is created, deleted or
// restored.
void ForgetAllStoredNumbers();

// Forgets the stored numbers of `db` when it leaves its scope; declared before a write's
// transaction, it runs after the transaction has ended.
class TNumberingWrite final
{
public:
    explicit TNumberingWrite(const platform::db::Database &db, bool forget = true)
        : m_db(db), m_forget(forget)
    {}
    ~TNumberingWrite()
    {
        if (m_forget)
            ForgetStoredNumbers(m_db);
    }
    TNumberingWrite(const TNumberingWrite &) = delete;
    TNumberingWrite &operator=(const TNumberingWrite &) = delete;

private:
    const platform::db::Database &m_db;
    bool m_forget;
};

// `text` with "\", "%" and "_" escaped for LIKE ... ESCAPE '\'.
QString EscapeLike(const QString &text);

// Writes to the error log unless no log file is configured.
void LogDbFailure(const QString &logFile, const QString &text, qint64 errNo);
