/*
 * Prepares one SQL statement with Firebird and moves values between its raw message buffers and
 * OleVariant. The constructor reads the layout of the columns and the type of each parameter.
 * execute closes an earlier result, binds the parameters and then either opens a cursor or runs
 * the statement at once. next brings one row into m_output, value decodes single columns out of
 * that buffer, and fetchAll repeats both until the rows end. Blobs travel outside the buffer,
 * which holds just their ids, so reading and writing them needs the transaction that the statement
 * belongs to.
 */
#include "platform/db/Statement.h"

#include "platform/db/Database.h"
#include "platform/db/FbApi.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstring>
#include <utility>

namespace platform::db {

// Where a column lies in the output message and how to decode it. The constructor fills it from
// the engine's metadata, and value relies on it for each row.
struct Statement::Column
{
    unsigned type = 0;
    // Power of ten that the stored integer is multiplied by: -2 means two decimals.
    int scale = 0;
    unsigned length = 0;
    unsigned offset = 0;
    // Position of a short in the row buffer; any value but 0 there means the column is null.
    unsigned nullOffset = 0;
    int subType = 0;
    // Taken from fieldFor, so that value decodes a column as the same kind that the field list
    // announces.
    FieldType fieldType = FieldType::String;
};

namespace {

// The engine counts days from 1858-11-17 and time in units of 1/10000 second.
constexpr qint64 EngineEpochJulianDay = 2400001;
// Counts the bytes of the text alone; the two-byte length in front of them comes on top.
constexpr unsigned MaxVarcharBytes = 32765;
constexpr unsigned CharsetOctets = 1;
constexpr unsigned CharsetUnicodeFss = 3;
constexpr unsigned CharsetUtf8 = 4;

// The day given to a TIME value, because a variant carries date and time together. It is day zero
// of OLE dates, so the value is a pure fraction of a day there.
const QDate &timeOnlyDate()
{
    static const QDate date(1899, 12, 30);
    return date;
}

QDate fromEngineDate(ISC_DATE date)
{
    return QDate::fromJulianDay(qint64(date) + EngineEpochJulianDay);
}

// Ten engine units make one millisecond; the rest is cut off, so 12345 units become 1234 ms.
QTime fromEngineTime(ISC_TIME time)
{
    return QTime::fromMSecsSinceStartOfDay(int(time / 10));
}

// The reverse of fromEngineDate: 1970-01-01 has Julian day 2440588 and becomes 40587.
ISC_DATE toEngineDate(const QDate &date)
{
    return ISC_DATE(date.toJulianDay() - EngineEpochJulianDay);
}

ISC_TIME toEngineTime(const QTime &time)
{
    return ISC_TIME(time.msecsSinceStartOfDay()) * 10;
}

// Exact up to exponent 18, the largest power of ten that fits into qint64; callers check that
// bound first. An exponent of 0 gives 1.
qint64 power10(int exponent)
{
    qint64 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

// A scaled integer of the engine (value * 10^scale) as Currency (four decimals);
// finer scales are rounded half away from zero.
Currency scaledToCurrency(qint64 value, int scale)
{
    // With scale -2 the shift is 2, so 1234 (12.34) becomes raw 123400. With scale -6 it is -2,
    // and two digits have to go.
    const int shift = Currency::Decimals + scale; // digits to add (> 0) or drop (< 0)
    if (shift >= 0) {
        qint64 raw = 0;
        // The bound on shift is tested first because power10 itself would overflow beyond it; the
        // builtin then catches a product that does not fit.
        if (shift > 18 || __builtin_mul_overflow(value, power10(shift), &raw))
            throw DbError(QStringLiteral("a numeric value is too large for a money value"));
        return Currency::fromRaw(raw);
    }
    if (-shift > 18)
        return Currency();
    const qint64 divisor = power10(-shift);
    qint64 quotient = value / divisor;
    const qint64 remainder = value % divisor;
    // The remainder has the sign of the value, so its size is compared. For 12345678 at scale -6
    // the quotient is 123456 and the remainder 78, which rounds up to 123457. The direction comes
    // from value and not from quotient, since -50 divided by 100 leaves quotient 0 and must still
    // become -1.
    if (remainder != 0 && (remainder > 0 ? remainder : -remainder) * 2 >= divisor)
        quotient += value < 0 ? -1 : 1;
    return Currency::fromRaw(quotient);
}

// Translates the engine's description of a column into the FieldDef that users of the result see.
// The type chosen here also steers value, so a new case here needs a matching one there.
FieldDef fieldFor(const Statement::Column &c, const QString &name, unsigned charset)
{
    FieldDef f;
    f.name = name;
    switch (c.type) {
    case SQL_TEXT:
    case SQL_VARYING: {
        // Character data in this set is plain bytes and must not pass through a text decoder;
        // value returns it as a QByteArray.
        if (charset == CharsetOctets) {
            f.type = FieldType::Blob;
            f.size = int(c.length);
            break;
        }
        // The engine gives the length in bytes, at the widest character of the set: a VARCHAR(20)
        // in UTF-8 reports 80, and 80 / 4 gives the 20 characters back.
        const unsigned perChar = charset == CharsetUtf8 ? 4 : charset == CharsetUnicodeFss ? 3 : 1;
        f.type = FieldType::String;
        f.size = int(c.length / perChar);
        break;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Sub-type 1 and 2 mark NUMERIC and DECIMAL, also those without decimals.
        if (c.scale != 0 || c.subType == 1 || c.subType == 2) {
            f.type = FieldType::Numeric;
            // The number of decimal digits that surely fit into 2, 4 and 8 bytes.
            f.size = c.type == SQL_SHORT ? 4 : c.type == SQL_LONG ? 9 : 18;
            f.scale = c.scale < 0 ? -c.scale : 0;
        } else {
            f.type = c.type == SQL_SHORT  ? FieldType::SmallInt
                     : c.type == SQL_LONG ? FieldType::Integer
                                          : FieldType::BigInt;
        }
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        f.type = FieldType::Double;
        break;
    case SQL_TYPE_DATE:
        f.type = FieldType::Date;
        break;
    case SQL_TYPE_TIME:
        f.type = FieldType::Time;
        break;
    case SQL_TIMESTAMP:
        f.type = FieldType::Timestamp;
        break;
    case SQL_BOOLEAN:
        f.type = FieldType::Boolean;
        break;
    case SQL_BLOB:
        f.type = c.subType == 1 ? FieldType::Text : FieldType::Blob;
        break;
    // A column without a type of its own; value has no branch for it and returns null.
    case SQL_NULL:
        f.type = FieldType::String;
        break;
    default:
        // Thrown while the constructor runs, so an unreadable column is reported before the
        // statement is executed.
        throw DbError(QStringLiteral("column %1 has a data type this program cannot read (%2)")
                          .arg(name)
                          .arg(c.type));
    }
    return f;
}

// Fetches the whole blob into memory. An empty blob gives an empty array.
QByteArray readBlob(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                    ISC_QUAD id)
{
    detail::Status statusHolder;
    auto *status = statusHolder.get();
    return detail::guarded([&] {
        Firebird::IBlob *blob = attachment->openBlob(status, transaction, &id, 0, nullptr);
        QByteArray data;
        try {
            char chunk[32 * 1024];
            for (;;) {
                unsigned got = 0;
                // Segments may be longer than the chunk. Such a segment arrives in pieces with a
                // result code of its own, and these are appended like whole segments; just
                // RESULT_NO_DATA ends the loop.
                const int rc = blob->getSegment(status, sizeof chunk, chunk, &got);
                if (rc == Firebird::IStatus::RESULT_NO_DATA)
                    break;
                data.append(chunk, qsizetype(got));
            }
            // A successful close also gives up the interface, so release belongs to the failure
            // path alone.
            blob->close(status);
        } catch (...) {
            blob->release();
            throw;
        }
        return data;
    });
}

// Stores data as a new blob and returns the id that bind puts into the message. The blob belongs
// to the given transaction.
ISC_QUAD writeBlob(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction,
                   const QByteArray &data)
{
    detail::Status statusHolder;
    auto *status = statusHolder.get();
    return detail::guarded([&] {
        ISC_QUAD id{};
        Firebird::IBlob *blob = attachment->createBlob(status, transaction, &id, 0, nullptr);
        try {
            constexpr qsizetype Segment = 32 * 1024;
            // 70000 bytes go out as 32768, 32768 and 4464. Empty data writes no segment but still
            // creates a blob, so the value is empty and not null.
            for (qsizetype at = 0; at < data.size(); at += Segment) {
                const qsizetype n = qMin(Segment, data.size() - at);
                blob->putSegment(status, unsigned(n), data.constData() + at);
            }
            blob->close(status);
        } catch (...) {
            blob->release();
            throw;
        }
        return id;
    });
}

// Copies instead of casting the pointer, because a typed read straight from a byte buffer would
// break the aliasing rules and could be misaligned.
template <typename T> T load(const unsigned char *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename T> void store(unsigned char *at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

} // namespace

// A savepoint counts too, although it does not end the transaction. Types not listed give false.
bool controlsTransaction(StatementType type)
{
    switch (type) {
    case StatementType::StartTransaction:
    case StatementType::Commit:
    case StatementType::Rollback:
    case StatementType::Savepoint:
        return true;
    default:
        return false;
    }
}

// The transaction is kept by reference and must outlive the statement. Its handle is needed here
// already, since preparing happens inside the transaction.
Statement::Statement(Transaction &transaction, const QString &sql) : m_transaction(transaction)
{
    Firebird::IAttachment *attachment = transaction.database().attachment();
    Firebird::ITransaction *handle = transaction.handle();
    detail::Status statusHolder;
    auto *status = statusHolder.get();
    detail::guarded([&] {
        const QByteArray text = sql.toUtf8();
        m_statement =
            attachment->prepare(status, handle, unsigned(text.size()), text.constData(),
                                Database::Dialect, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        try {
            // Decides the path in execute: a cursor that is fetched row by row, or a single run
            // with at most one output row.
            m_hasCursor = m_statement->getFlags(status) & Firebird::IStatement::FLAG_HAS_CURSOR;
            m_type = StatementType(m_statement->getType(status));
            m_inputMeta = m_statement->getInputMetadata(status);
            m_parameterCount = int(m_inputMeta->getCount(status));
            m_outputMeta = m_statement->getOutputMetadata(status);
            const unsigned count = m_outputMeta->getCount(status);
            m_columns.reserve(count);
            m_fields.reserve(count);
            for (unsigned i = 0; i < count; ++i) {
                Column c;
                c.type = m_outputMeta->getType(status, i);
                c.scale = m_outputMeta->getScale(status, i);
                c.length = m_outputMeta->getLength(status, i);
                c.offset = m_outputMeta->getOffset(status, i);
                c.nullOffset = m_outputMeta->getNullOffset(status, i);
                c.subType = m_outputMeta->getSubType(status, i);
                // The Charset constants are compared with the low byte alone.
                const unsigned charset = m_outputMeta->getCharSet(status, i) & 0xFF;
                const char *alias = m_outputMeta->getAlias(status, i);
                FieldDef f = fieldFor(c, QString::fromUtf8(alias), charset);
                c.fieldType = f.type;
                m_columns.push_back(c);
                m_fields.append(std::move(f));
            }
            // One buffer serves all rows, so each fetch overwrites the row before. A statement
            // without columns still gets one byte.
            m_output.reset(new unsigned char[qMax(1u, m_outputMeta->getMessageLength(status))]);
        } catch (...) {
            // The destructor does not run for an object whose constructor threw, so what was
            // obtained so far is given back here. The metadata pointers are tested because the
            // failure may have come before either was set.
            releaseInput();
            if (m_outputMeta)
                m_outputMeta->release();
            if (m_inputMeta)
                m_inputMeta->release();
            m_statement->release();
            throw;
        }
    });
}

// The cursor goes before the statement it came from. Engine errors are swallowed, since a
// destructor must not throw; the interface is then released instead, because a failed close or
// free has not given it up.
Statement::~Statement()
{
    detail::Status statusHolder;
    auto *status = statusHolder.get();
    if (m_cursor) {
        try {
            m_cursor->close(status);
        } catch (const Firebird::FbException &) {
            m_cursor->release();
        }
    }
    releaseInput();
    m_outputMeta->release();
    m_inputMeta->release();
    try {
        m_statement->free(status);
    } catch (const Firebird::FbException &) {
        m_statement->release();
    }
}

// Setting the pointer to null makes repeated calls harmless; bind, the destructor and the
// constructor's failure path all come through here.
void Statement::releaseInput()
{
    if (m_boundMeta) {
        m_boundMeta->release();
        m_boundMeta = nullptr;
    }
}

// Works in two passes. The first describes a message whose types follow the given values, the
// second fills a buffer in the layout the engine computed for that description.
void Statement::bind(const QList<OleVariant> &params)
{
    if (params.size() != m_parameterCount)
        throw DbError(QStringLiteral("the statement takes %1 parameters, %2 were given")
                          .arg(m_parameterCount)
                          .arg(params.size()));
    // Without parameters m_boundMeta stays null after this, and execute passes it on like that.
    releaseInput();
    if (m_parameterCount == 0)
        return;
    Firebird::IAttachment *attachment = m_transaction.database().attachment();
    Firebird::ITransaction *transaction = m_transaction.handle();
    detail::Status statusHolder;
    auto *status = statusHolder.get();
    detail::guarded([&] {
        // Each value travels in its own kind; the engine converts it to the declared
        // type of the parameter and refuses what does not fit.
        QList<QByteArray> texts(params.size());
        // The builder starts from the declared parameters, so whatever is not set below keeps its
        // declared type.
        Firebird::IMetadataBuilder *builder = m_inputMeta->getBuilder(status);
        try {
            for (unsigned i = 0; i < unsigned(params.size()); ++i) {
                const OleVariant &v = params[int(i)];
                const unsigned declared = m_inputMeta->getType(status, i);
                auto setFixed = [&](unsigned type, unsigned length, int scale) {
                    builder->setType(status, i, type);
                    builder->setLength(status, i, length);
                    builder->setScale(status, i, scale);
                };
                auto setVarying = [&](const QByteArray &bytes, unsigned charset) {
                    if (unsigned(bytes.size()) > MaxVarcharBytes)
                        throw DbError(QStringLiteral("parameter %1 is too long").arg(i + 1));
                    // The length is at least 1 even for an empty string; the count stored in front
                    // of the data later says 0.
                    setFixed(SQL_VARYING, qMax(1u, unsigned(bytes.size())), 0);
                    builder->setCharSet(status, i, charset);
                };
                switch (v.type()) {
                case VariantType::Empty:
                case VariantType::Null:
                    break; // the declared type, flagged null
                case VariantType::Bool:
                    // For any other declared type a bool travels as the number 1 or 0.
                    if (declared == SQL_BOOLEAN)
                        setFixed(SQL_BOOLEAN, sizeof(FB_BOOLEAN), 0);
                    else
                        setFixed(SQL_SHORT, sizeof(short), 0);
                    break;
                case VariantType::Int64:
                    setFixed(SQL_INT64, sizeof(ISC_INT64), 0);
                    break;
                case VariantType::Currency:
                    // The raw value already counts ten-thousandths, so 12.34 travels as 123400
                    // with scale -4 and loses nothing on the way.
                    setFixed(SQL_INT64, sizeof(ISC_INT64), -Currency::Decimals);
                    break;
                case VariantType::Double:
                    setFixed(SQL_DOUBLE, sizeof(double), 0);
                    break;
                case VariantType::DateTime:
                    // The declared type decides which part is sent: a DATE drops the clock time, a
                    // TIME drops the day.
                    if (declared == SQL_TYPE_DATE)
                        setFixed(SQL_TYPE_DATE, sizeof(ISC_DATE), 0);
                    else if (declared == SQL_TYPE_TIME)
                        setFixed(SQL_TYPE_TIME, sizeof(ISC_TIME), 0);
                    else
                        setFixed(SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP), 0);
                    break;
                case VariantType::String:
                    // The encoded bytes are kept for the second pass, so the length described here
                    // and the data copied there agree.
                    texts[int(i)] = v.toString().toUtf8();
                    if (declared == SQL_BLOB) {
                        setFixed(SQL_BLOB, sizeof(ISC_QUAD), 0);
                        builder->setSubType(status, i, 1);
                        builder->setCharSet(status, i, CharsetUtf8);
                    } else {
                        setVarying(texts[int(i)], CharsetUtf8);
                    }
                    break;
                case VariantType::Bytes:
                    texts[int(i)] = v.toBytes();
                    if (declared == SQL_BLOB) {
                        setFixed(SQL_BLOB, sizeof(ISC_QUAD), 0);
                        builder->setSubType(status, i, 0);
                    } else {
                        setVarying(texts[int(i)], CharsetOctets);
                    }
                    break;
                case VariantType::Array:
                    throw DbError(QStringLiteral("parameter %1 is an array, which cannot be bound")
                                      .arg(i + 1));
                }
            }
            m_boundMeta = builder->getMetadata(status);
        } catch (...) {
            builder->release();
            throw;
        }
        builder->release();

        // Length and offsets must come from the finished metadata, since changed types move the
        // fields away from where m_inputMeta has them.
        const unsigned length = m_boundMeta->getMessageLength(status);
        m_input.reset(new unsigned char[qMax(1u, length)]);
        // Gives null parameters and padding defined contents.
        std::memset(m_input.get(), 0, qMax(1u, length));
        for (unsigned i = 0; i < unsigned(params.size()); ++i) {
            const OleVariant &v = params[int(i)];
            unsigned char *at = m_input.get() + m_boundMeta->getOffset(status, i);
            // The engine takes -1 as null. The flag is written for present values as well, and the
            // data of a null is skipped.
            const short isNull = v.isEmpty() || v.isNull() ? -1 : 0;
            store<short>(m_input.get() + m_boundMeta->getNullOffset(status, i), isNull);
            if (isNull)
                continue;
            const unsigned type = m_boundMeta->getType(status, i);
            switch (v.type()) {
            case VariantType::Bool:
                if (type == SQL_BOOLEAN)
                    store<FB_BOOLEAN>(at, v.toBool() ? FB_TRUE : FB_FALSE);
                else
                    store<short>(at, v.toBool() ? 1 : 0);
                break;
            case VariantType::Int64:
                store<qint64>(at, v.toInt64());
                break;
            case VariantType::Currency:
                store<qint64>(at, v.toCurrency().raw());
                break;
            case VariantType::Double:
                store<double>(at, v.toDouble());
                break;
            case VariantType::DateTime: {
                const QDateTime dt = v.toDateTime();
                if (type == SQL_TYPE_DATE) {
                    store<ISC_DATE>(at, toEngineDate(dt.date()));
                } else if (type == SQL_TYPE_TIME) {
                    store<ISC_TIME>(at, toEngineTime(dt.time()));
                } else {
                    // A timestamp is the day followed directly by the time, the same order in
                    // which value reads it.
                    store<ISC_DATE>(at, toEngineDate(dt.date()));
                    store<ISC_TIME>(at + sizeof(ISC_DATE), toEngineTime(dt.time()));
                }
                break;
            }
            case VariantType::String:
            case VariantType::Bytes: {
                const QByteArray &bytes = texts[int(i)];
                if (type == SQL_BLOB) {
                    // The blob is written right away and the message carries its id, so the
                    // statement has to run in this same transaction.
                    store<ISC_QUAD>(at, writeBlob(attachment, transaction, bytes));
                } else {
                    // A varying value starts with its byte count: "abc" is stored as 3 followed by
                    // three bytes. setVarying has already limited the size, so the count fits.
                    store<unsigned short>(at, (unsigned short)bytes.size());
                    std::memcpy(at + sizeof(unsigned short), bytes.constData(),
                                size_t(bytes.size()));
                }
                break;
            }
            // Null values were skipped above and an array was refused in the first pass.
            default:
                break;
            }
        }
    });
}

// May be called repeatedly on one prepared statement; rows of the previous run are gone as soon as
// it starts.
void Statement::execute(const QList<OleVariant> &params)
{
    close();
    bind(params);
    Firebird::ITransaction *transaction = m_transaction.handle();
    detail::Status statusHolder;
    auto *status = statusHolder.get();
    detail::guarded([&] {
        if (m_hasCursor) {
            // Nothing is fetched yet; the first call of next does that.
            m_cursor = m_statement->openCursor(status, transaction, m_boundMeta, m_input.get(),
                                               m_outputMeta, 0);
            return;
        }
        const bool hasOutput = !m_columns.empty();
        Firebird::ITransaction *after = m_statement->execute(
            status, transaction, m_boundMeta, m_input.get(), hasOutput ? m_outputMeta : nullptr,
            hasOutput ? m_output.get() : nullptr);
        // COMMIT and ROLLBACK hand back no transaction, SET TRANSACTION a new one; either way
        // the engine has already let go of the one it was given.
        if (after != transaction)
            m_transaction.replacedByEngine(after);
        // The run has already filled m_output with its single row, which next still has to
        // announce.
        m_rowPending = hasOutput;
    });
}

// Moves to the next row and returns false when there is none. It must be called once before value,
// also for a statement that yields a single row.
bool Statement::next()
{
    if (!m_cursor) {
        // The single output row of EXECUTE PROCEDURE / RETURNING is read once.
        m_hasRow = std::exchange(m_rowPending, false);
        return m_hasRow;
    }
    detail::Status statusHolder;
    auto *status = statusHolder.get();
    m_hasRow = detail::guarded([&] {
        return m_cursor->fetchNext(status, m_output.get()) == Firebird::IStatus::RESULT_OK;
    });
    return m_hasRow;
}

// Drops the current row and the cursor; without a cursor it just resets the flags, so calling it
// again does no harm.
void Statement::close()
{
    m_hasRow = false;
    m_rowPending = false;
    if (!m_cursor)
        return;
    Firebird::IResultSet *cursor = m_cursor;
    // Cleared before the engine is called, so that a failing close cannot lead the destructor to
    // the same cursor again.
    m_cursor = nullptr;
    detail::endOrRelease(cursor, [cursor](auto *status) { cursor->close(status); });
}

// Decodes from the current row each time it is called. Text and numbers need no engine call, while
// a blob is read anew on each call and needs the transaction to be alive.
OleVariant Statement::value(int column) const
{
    if (column < 0 || column >= columnCount())
        throw DbError(QStringLiteral("there is no column %1").arg(column));
    if (!m_hasRow)
        throw DbError(QStringLiteral("there is no current row"));
    const Column &c = m_columns[size_t(column)];
    const unsigned char *row = m_output.get();
    if (load<short>(row + c.nullOffset) != 0)
        return OleVariant::null();
    const unsigned char *at = row + c.offset;
    switch (c.type) {
    case SQL_TEXT: {
        if (c.fieldType == FieldType::Blob)
            return QByteArray(reinterpret_cast<const char *>(at), qsizetype(c.length));
        // Fixed-length text comes padded with blanks to its byte length.
        qsizetype n = qsizetype(c.length);
        // "AB" in a CHAR(5) column of UTF-8 fills 20 bytes, of which 18 blanks are cut. Blanks
        // that were stored at the end on purpose go as well; byte columns returned above keep
        // their full length.
        while (n > 0 && at[n - 1] == ' ')
            --n;
        return QString::fromUtf8(reinterpret_cast<const char *>(at), n);
    }
    case SQL_VARYING: {
        const auto n = load<unsigned short>(at);
        const char *data = reinterpret_cast<const char *>(at + sizeof(unsigned short));
        if (c.fieldType == FieldType::Blob)
            return QByteArray(data, n);
        return QString::fromUtf8(data, n);
    }
    case SQL_SHORT:
        // A stored 1999 with scale -2 becomes the money value 19.99. Integers without decimals
        // stay qint64.
        return c.fieldType == FieldType::Numeric
                   ? OleVariant(scaledToCurrency(load<short>(at), c.scale))
                   : OleVariant(qint64(load<short>(at)));
    case SQL_LONG:
        return c.fieldType == FieldType::Numeric
                   ? OleVariant(scaledToCurrency(load<ISC_LONG>(at), c.scale))
                   : OleVariant(qint64(load<ISC_LONG>(at)));
    case SQL_INT64:
        return c.fieldType == FieldType::Numeric
                   ? OleVariant(scaledToCurrency(load<ISC_INT64>(at), c.scale))
                   : OleVariant(qint64(load<ISC_INT64>(at)));
    case SQL_FLOAT:
        return double(load<float>(at));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return load<double>(at);
    case SQL_TYPE_DATE:
        // The engine's value has no time zone. UTC keeps the clock time as stored, with no gap or
        // shift from daylight saving.
        return QDateTime(fromEngineDate(load<ISC_DATE>(at)), QTime(0, 0), Qt::UTC);
    case SQL_TYPE_TIME:
        return QDateTime(timeOnlyDate(), fromEngineTime(load<ISC_TIME>(at)), Qt::UTC);
    case SQL_TIMESTAMP:
        return QDateTime(fromEngineDate(load<ISC_DATE>(at)),
                         fromEngineTime(load<ISC_TIME>(at + sizeof(ISC_DATE))), Qt::UTC);
    case SQL_BOOLEAN:
        return load<FB_BOOLEAN>(at) != FB_FALSE;
    case SQL_BLOB: {
        const QByteArray data = readBlob(m_transaction.database().attachment(),
                                         m_transaction.handle(), load<ISC_QUAD>(at));
        if (c.fieldType == FieldType::Text)
            return QString::fromUtf8(data);
        return data;
    }
    default:
        return OleVariant::null();
    }
}

// Asks the engine about the statement's execution, so it makes sense after execute.
qint64 Statement::affectedRows() const
{
    detail::Status statusHolder;
    auto *status = statusHolder.get();
    return detail::guarded([&] { return qint64(m_statement->getAffectedRecords(status)); });
}

// Collects the rows still to come, so execute must have run before. A negative maxBytes means no
// limit.
DataPacket Statement::fetchAll(qint64 maxBytes)
{
    DataPacket packet;
    packet.fields = m_fields;
    const int count = columnCount();
    qint64 bytes = 0;
    auto take = [&] {
        QList<OleVariant> row;
        row.reserve(count);
        for (int i = 0; i < count; ++i)
            row.append(value(i));
        if (maxBytes >= 0) {
            bytes += DataPacket::estimatedBytes(m_fields, row);
            // The row that crosses the limit is not kept. With a limit of 100 and rows of 40
            // bytes, the third brings the sum to 120 and the error reports 2 rows. The cursor is
            // closed first, so the engine does not hold the rest of the result.
            if (bytes > maxBytes) {
                const int rows = packet.rowCount();
                close();
                throw ResultTooLarge(maxBytes, rows);
            }
        }
        packet.rows.append(std::move(row));
    };
    while (next())
        take();
    // Lets go of the cursor as soon as the rows are read; the packet holds its own values and does
    // not need it.
    close();
    return packet;
}

} // namespace platform::db
