#pragma once

#include "platform/variant/OleVariant.h"
#include "shared/ClockKeys.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

namespace platform::db {
class Database;
class DbError;
class Transaction;
} // namespace platform::db

// The placeholders a client writes into the statements of a new document.
inline constexpr QLatin1String DjbhPlaceholder("||D|J|B|H||");
inline constexpr QLatin1String LshPlaceholder("||L|S|H||");

// Mutexes by name, made when first asked for and dropped when nobody holds or waits for them.
class TKeyedLocks final
{
    struct Entry
    {
        std::mutex Mutex;
        int Users = 0;
    };

public:
    // Holds one key's mutex until it leaves the scope.
    class Guard final
    {
    public:
        Guard() = default;
        ~Guard() { Release(); }
        Guard(Guard &&other) noexcept { *this = std::move(other); }
        Guard &operator=(Guard &&other) noexcept;
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;

        explicit operator bool() const { return m_entry != nullptr; }
        void Release();

    private:
        friend class TKeyedLocks;
        TKeyedLocks *m_owner = nullptr;
        QString m_key;
        Entry *m_entry = nullptr;
    };

    TKeyedLocks() = default;
    TKeyedLocks(const TKeyedLocks &) = delete;
    TKeyedLocks &operator=(const TKeyedLocks &) = delete;

    Guard Lock(const QString &key);
    // Keys held or waited for right now.
    int KeyCount() const;

    static TKeyedLocks &Shared();

private:
    void Unlock(const QString &key, Entry *entry);

    mutable std::mutex m_lock;
    QHash<QString, std::shared_ptr<Entry>> m_entries;
};

// Numbers given to saves that have not ended yet, by account set and rule.  A save keeps its
// number until its transaction has been committed or rolled back, so the next allocation
// passes over it without waiting for the save to end.
class TNumberReservations final
{
public:
    // Gives the number back when it leaves the scope.
    class Hold final
    {
    public:
        Hold() = default;
        ~Hold() { Release(); }
        Hold(Hold &&other) noexcept { *this = std::move(other); }
        Hold &operator=(Hold &&other) noexcept;
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

        void Release();

    private:
        friend class TNumberReservations;
        TNumberReservations *m_owner = nullptr;
        QString m_key;
        QString m_number;
    };

    TNumberReservations() = default;
    TNumberReservations(const TNumberReservations &) = delete;
    TNumberReservations &operator=(const TNumberReservations &) = delete;

    // Numbers compare without regard to case, as the number column does.
    bool IsReserved(const QString &key, const QString &number) const;
    Hold Reserve(const QString &key, const QString &number);
    int Count() const;

    static TNumberReservations &Shared();

private:
    void Drop(const QString &key, const QString &number);

    mutable std::mutex m_lock;
    QHash<QString, QSet<QString>> m_numbers;
};

// What the document operations need beside the leased connection.
struct TDjEnv
{
    QString LogFile;                             // error log; empty: none
    ClockKeys *Serials = nullptr;                // null: ClockKeys::process()
    TKeyedLocks *Locks = nullptr;                // null: TKeyedLocks::Shared()
    TNumberReservations *Reservations = nullptr; // null: TNumberReservations::Shared()
    std::function<QDate()> Today;                // the date numbers carry; empty: today
    // Told of every database failure, so that a broken attachment is not lent again.
    std::function<void(const platform::db::DbError &)> NoteFailure;
    // Asked before each statement a client sent runs, in the statement's transaction, with
    // the serial and number of the call's document (the new one of a save, the checked one of
    // an edit; empty in a batch); gives the text to run, or throws WriteRefused
    // (server/WritePolicy.h) to refuse it.  Empty: every statement runs as sent.
    std::function<QString(platform::db::Transaction &, const QString &sql, const QString &lsh,
                          const QString &number)>
        Admit;
};

// The work of the statement-batch, document and template methods, each in one transaction of
// its own on `db`: committed when the result is true, rolled back otherwise, with the text for
// the user in ReStr.  Table and view names are checked against the schema before any SQL is
// built from them; serials, operator names and template names are bound as parameters.  A
// document's state check and change run under the document's lock and, for a table, with its
// row locked, so no other change of the same document comes between them.
namespace djbatch {

// Runs the statements as sent, in order.
bool ExeSql(platform::db::Database &db, const TDjEnv &env, const QStringList &ExeSql,
            QString *ReStr);

// Saves a new document: allocates the next number of the rule StName and a serial, puts them
// in place of the placeholders and runs the statements.  Allocations of one rule of one account
// set run one at a time and pass over the numbers of saves still running, so concurrent saves
// get distinct numbers without waiting for each other's statements and commits.
bool DjbcA(platform::db::Database &db, const TDjEnv &env, const QString &StName,
           const QStringList &ExeSql, QString *Lsh, QString *ReStr, QString *Number = nullptr);

// Saves an edited document that is valid and not approved.
bool DjbcU(platform::db::Database &db, const TDjEnv &env, const QString &StName, const QString &Lsh,
           const QStringList &ExeSql, QString *ReStr);

// Approves (IsSenHe) or withdraws the approval; the approver is the checked operator.
bool DjSh(platform::db::Database &db, const TDjEnv &env, const QString &Tbname, const QString &Lsh,
          bool IsSenHe, const QString &operatorName, QString *ReStr);

// Restores (YouXiao) or voids a document.
bool DjZfHf(platform::db::Database &db, const TDjEnv &env, const QString &Tbname,
            const QString &Lsh, bool YouXiao, QString *ReStr);

// Deletes a document that is not approved; one already gone counts as deleted.
bool DjSc(platform::db::Database &db, const TDjEnv &env, const QString &Tbname, const QString &Lsh,
          QString *ReStr);

// Adds (Add) or replaces a print template; Mb is the template file (Bytes, or Null).
bool MbBaoCun(platform::db::Database &db, const TDjEnv &env, bool Add, const QString &MbLx,
              const QString &Mbm, const platform::OleVariant &Mb, QString *ReStr);

// The follow-up queries of a new document with its serial in place of LshPlaceholder; a value
// that is no array is given back as it is.
platform::OleVariant WithLsh(const platform::OleVariant &OpenSql, const QString &Lsh);

} // namespace djbatch
