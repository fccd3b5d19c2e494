#pragma once

#include "platform/db/DataPacket.h"
#include "platform/db/DbError.h"
#include "platform/variant/OleVariant.h"

#include <QList>
#include <QString>

namespace Firebird {
class ITransaction;
}

namespace platform::db {

class Database;

enum class TransactionMode {
    ReadWrite, // read committed, waits for locks at most the lock timeout
    ReadOnly,  // read committed, refuses every write
};

// A transaction that rolls back when it leaves the scope without commit().
// Every operation throws DbError with the engine's text.
class Transaction final
{
public:
    static constexpr int DefaultLockTimeoutSeconds = 10;

    // lockTimeoutSeconds 0 means "do not wait": a conflicting lock fails at once.
    explicit Transaction(Database &database, TransactionMode mode = TransactionMode::ReadWrite,
                         int lockTimeoutSeconds = DefaultLockTimeoutSeconds);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();
    bool isActive() const { return m_transaction != nullptr; }
    TransactionMode mode() const { return m_mode; }
    Database &database() const { return m_database; }

    // Runs one statement; gives the number of rows it inserted, changed or deleted.
    // Both refuse, before it runs, a statement that starts or ends a transaction or a savepoint
    // (TransactionControlError): this object alone begins and ends its transaction.
    qint64 execute(const QString &sql, const QList<OleVariant> &params = {});
    // Runs one query and returns all its rows; past maxBytes (>= 0) it throws ResultTooLarge
    // (see Statement::fetchAll).
    DataPacket query(const QString &sql, const QList<OleVariant> &params = {},
                     qint64 maxBytes = -1);

    // For the classes of this layer; throws when the transaction has ended.
    Firebird::ITransaction *handle() const;

private:
    friend class Statement;
    // A statement ended the transaction (next null) or started another in its place; the
    // old handle is the engine's to free and is never used again.
    void replacedByEngine(Firebird::ITransaction *next) { m_transaction = next; }

    Database &m_database;
    TransactionMode m_mode = TransactionMode::ReadWrite;
    Firebird::ITransaction *m_transaction = nullptr;
};

} // namespace platform::db
