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

// One prepared statement inside a transaction.  Parameters are '?' placeholders bound
// from OleVariants in order; a query opens a cursor read with next(); other statements
// run at once, and the outputs of EXECUTE PROCEDURE or RETURNING form one row, also
// read with next().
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
    DataPacket fetchAll();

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
    bool m_hasCursor = false;
    bool m_hasRow = false;
    bool m_rowPending = false;
};

} // namespace platform::db
