/*
 * Starts a Firebird transaction in the constructor and keeps its handle until commit(), rollback()
 * or the destructor ends it. A null m_transaction marks the ended state, and handle() turns that
 * state into a DbError. execute() and query() share one path: prepare a Statement, refuse
 * transaction control, run it, then collect the result.
 */
#include "platform/db/Transaction.h"

#include "platform/db/Database.h"
#include "platform/db/FbApi.h"
#include "platform/db/Statement.h"

namespace platform::db {

Transaction::Transaction(Database &database, TransactionMode mode, int lockTimeoutSeconds)
    : m_database(database), m_mode(mode)
{
    if (!database.isAttached())
        throw DbError(QStringLiteral("no database is attached"));
    detail::Status statusHolder;
    auto *status = statusHolder.get();
    m_transaction = detail::guarded([&] {
        detail::Xpb tpb(status, Firebird::IXpbBuilder::TPB);
        tpb.tag(isc_tpb_read_committed);
        tpb.tag(isc_tpb_rec_version);
        // A reader asks for no lock wait, so lockTimeoutSeconds has no effect in this mode. A
        // writer given 10 waits up to 10 seconds, while 0 or a negative number takes the nowait
        // branch.
        if (mode == TransactionMode::ReadOnly) {
            tpb.tag(isc_tpb_read);
            tpb.tag(isc_tpb_nowait);
        } else {
            tpb.tag(isc_tpb_write);
            if (lockTimeoutSeconds > 0) {
                tpb.tag(isc_tpb_wait);
                tpb.integer(isc_tpb_lock_timeout, lockTimeoutSeconds);
            } else {
                tpb.tag(isc_tpb_nowait);
            }
        }
        return database.attachment()->startTransaction(status, tpb.length(), tpb.buffer());
    });
}

Transaction::~Transaction()
{
    // The pointer is null after a commit, a rollback, or a statement that ended the transaction
    // itself. Without this test, handle() would throw inside the destructor.
    if (!m_transaction)
        return;
    try {
        rollback();
    } catch (const DbError &) {
        // rollback() has already let the handle go; nothing more can be done here.
    }
}

Firebird::ITransaction *Transaction::handle() const
{
    if (!m_transaction)
        throw DbError(QStringLiteral("the transaction has already ended"));
    return m_transaction;
}

void Transaction::commit()
{
    Firebird::ITransaction *transaction = handle();
    detail::Status statusHolder;
    auto *status = statusHolder.get();
    // A failed commit leaves the transaction open; the destructor then rolls it back.
    detail::guarded([&] { transaction->commit(status); });
    m_transaction = nullptr;
}

void Transaction::rollback()
{
    Firebird::ITransaction *transaction = handle();
    // Cleared before the engine call, so even a failed rollback leaves this object ended and the
    // destructor does not try again.
    m_transaction = nullptr;
    detail::endOrRelease(transaction,
                         [transaction](auto *status) { transaction->rollback(status); });
}

namespace {

void refuseTransactionControl(const Statement &statement, const QString &sql)
{
    if (controlsTransaction(statement.type()))
        throw TransactionControlError(sql);
}

} // namespace

qint64 Transaction::execute(const QString &sql, const QList<OleVariant> &params)
{
    Statement statement(*this, sql);
    // The type is known once the constructor has prepared the statement, so the refusal comes
    // after preparing and before running.
    refuseTransactionControl(statement, sql);
    statement.execute(params);
    return statement.affectedRows();
}

DataPacket Transaction::query(const QString &sql, const QList<OleVariant> &params, qint64 maxBytes)
{
    Statement statement(*this, sql);
    refuseTransactionControl(statement, sql);
    statement.execute(params);
    return statement.fetchAll(maxBytes);
}

} // namespace platform::db
