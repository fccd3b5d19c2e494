#pragma once

#include <QString>

#include <stdexcept>

namespace platform::db {

// A failure reported by the database (its own formatted message) or by this layer.
// Callers test words of text() ("FOREIGN KEY", constraint names), so it is kept whole.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &text, long code = 0)
        : std::runtime_error(text.toStdString()), m_text(text), m_code(code)
    {}

    const QString &text() const { return m_text; }
    // The engine's first error code (an isc_... number); 0 for errors of this layer.
    long code() const { return m_code; }

private:
    QString m_text;
    long m_code = 0;
};

// The engine's code of a failed file operation (isc_io_error): a missing database file, say.
inline constexpr long IoErrorCode = 335544344L;

// A statement refused before it ran because it would start or end a transaction (or a
// savepoint) that its Transaction object owns.
class TransactionControlError final : public DbError
{
public:
    explicit TransactionControlError(const QString &sql)
        : DbError(
              QStringLiteral("a statement that starts or ends a transaction is not accepted: ") +
              sql)
    {}
};

// A result that grew past the size its reader allowed; the rows read so far are dropped.
class ResultTooLarge final : public DbError
{
public:
    ResultTooLarge(qint64 limit, int rows)
        : DbError(QStringLiteral("the result passed %1 bytes after %2 rows").arg(limit).arg(rows)),
          m_limit(limit)
    {}
    qint64 limit() const { return m_limit; }

private:
    qint64 m_limit = 0;
};

} // namespace platform::db
