#pragma once

#include "platform/db/DataPacket.h"
#include "platform/db/DbError.h"
#include "platform/variant/OleVariant.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace Firebird {
class IMessageMetadata;
class IResultSet;
class IStatement;
} // namespace Firebird

namespace platform::db {

class Transaction;

// What the engine says a prepared statement does (its isc_info_sql_stmt_... number).
enum class StatementType {
    Unknown = 0,
    Select = 1,
    Insert = 2,
    Update = 3,
    Delete = 4,
    Ddl = 5,
    GetSegment = 6,
    PutSegment = 7,
    ExecProcedure = 8,
    StartTransaction = 9,
    Commit = 10,
    Rollback = 11,
    SelectForUpdate = 12,
    SetGenerator = 13,
    Savepoint = 14,
};

// True for the statements that start or end a transaction or one of its savepoints.
bool controlsTransaction(StatementType type);

// One prepared statement inside a transaction.  Parameters are '?' placeholders bound
// from OleVariants in order; a query opens a cursor read with next(); other statements
// run at once, and the outputs of EXECUTE PROCEDURE or RETURNING form one row, also
// read with next().
// A statement that ends its transaction (COMMIT, ROLLBACK) or starts another (SET TRANSACTION)
// is followed: the Transaction then holds what the engine handed back, and never touches the
// handle the engine let go.  Transaction::execute and query refuse such statements outright.
// Every operation throws DbError with the engine's text.
class Statement final
{
public:
    Statement(Transaction &transaction, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    int parameterCount() const { return m_parameterCount; }
    bool isQuery() const { return m_hasCursor; }
    StatementType type() const { return m_type; }

    void execute(const QList<OleVariant> &params = {});
    // Moves to the next row of the open cursor; false at the end.
    bool next();
    // Closes the cursor early; execute() may run again.
    void close();

    int columnCount() const { return int(m_fields.size()); }
    const QList<FieldDef> &columns() const { return m_fields; }
    // A value of the current row.
    OleVariant value(int column) const;
    qint64 affectedRows() const;

    // Reads every remaining row of the cursor (or the single output row) into a packet.
    // With maxBytes >= 0 it throws ResultTooLarge as soon as the packet's size (as
    // estimatedBytes() counts it) passes maxBytes, before the next row is read.
    DataPacket fetchAll(qint64 maxBytes = -1);

    struct Column;

private:
    void bind(const QList<OleVariant> &params);
    void releaseInput();

    Transaction &m_transaction;
    Firebird::IStatement *m_statement = nullptr;
    Firebird::IResultSet *m_cursor = nullptr;
    Firebird::IMessageMetadata *m_inputMeta = nullptr; // as prepared
    Firebird::IMessageMetadata *m_boundMeta = nullptr; // as bound for the last execute
    Firebird::IMessageMetadata *m_outputMeta = nullptr;
    std::unique_ptr<unsigned char[]> m_input;
    std::unique_ptr<unsigned char[]> m_output;
    std::vector<Column> m_columns;
    QList<FieldDef> m_fields;
    int m_parameterCount = 0;
    StatementType m_type = StatementType::Unknown;
    bool m_hasCursor = false;
    bool m_hasRow = false;
    bool m_rowPending = false;
};

} // namespace platform::db
