#pragma once

#include "platform/db/DataPacket.h"
#include "platform/db/DbError.h"
#include "platform/variant/OleVariant.h"

#include <QDateTime>
#include <QFlags>
#include <QString>
#include <QStringView>

namespace platform::db {
class Database;
class Transaction;
} // namespace platform::db

enum class TLocateOption {
    loCaseInsensitive = 0x1, // text keys compared without regard to case
    loPartialKey = 0x2,      // a text key matches the start of the value
};
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateOptions)

class TMyDataSet;

// One field of a dataset, read at the dataset's current record.  With no current record
// (an empty result) every field reads as NULL.
class TMyField final
{
public:
    TMyField(const TMyDataSet *dataSet, int index) : m_dataSet(dataSet), m_index(index) {}

    QString FieldName() const;
    platform::db::FieldType DataType() const;
    int Index() const { return m_index; }

    const platform::OleVariant &Value() const;
    bool IsNull() const;
    // NULL reads as "", 0, 0.0, an invalid date-time or false.
    QString AsString() const;
    qint64 AsInteger() const;
    double AsFloat() const;
    platform::Currency AsCurrency() const;
    QDateTime AsDateTime() const;
    bool AsBoolean() const;

private:
    const TMyDataSet *m_dataSet = nullptr;
    int m_index = 0;
};

// A query run into an in-memory result, the way every query of the server (and the
// client's local template queries) is run: set CommandText, Open, read RecordCount,
// fields or XmlData; Close before running another text.
class TMyDataSet final
{
public:
    // Each Open runs in a read-only transaction of its own.
    explicit TMyDataSet(platform::db::Database *con);
    // Each Open runs inside the caller's transaction.
    explicit TMyDataSet(platform::db::Transaction *transaction);

    QString CommandText() const { return m_commandText; }
    void SetCommandText(const QString &text) { m_commandText = text; }
    // Open throws platform::db::ResultTooLarge once the result passes this many bytes of
    // its XML form (about; see DataPacket::estimatedBytes); < 0: no limit (the default).
    void SetMaxBytes(qint64 bytes) { m_maxBytes = bytes; }

    // Runs CommandText and keeps all rows; does nothing when already open.  Throws
    // platform::db::DbError with the database's message; the dataset then stays closed.
    void Open();
    void Close();
    bool Active() const { return m_active; }

    int RecordCount() const { return m_active ? m_packet.rowCount() : 0; }
    // The result as an XML data packet; "" while closed.
    QString XmlData() const;
    // Loads an XML data packet and opens on it; throws DbError when it is not one.
    void SetXmlData(const QString &xml);
    const platform::db::DataPacket &Cds() const { return m_packet; }

    void First() { m_recNo = 0; }
    void Next();
    bool Eof() const { return m_recNo >= RecordCount(); }
    // The current record counted from 0; RecordCount() when past the end.
    int RecNo() const { return m_recNo; }

    // Throws DbError for a field the result does not have.
    TMyField FieldByName(QStringView fieldName) const;
    // Moves to the first record whose fields (names separated by ';') hold keyValues (one
    // value, or an array of one value per field); false, position unchanged, when none does.
    bool Locate(const QString &keyFields, const platform::OleVariant &keyValues,
                TLocateOptions options = {});

private:
    friend class TMyField;

    platform::db::Database *m_database = nullptr;
    platform::db::Transaction *m_transaction = nullptr;
    QString m_commandText;
    qint64 m_maxBytes = -1;
    platform::db::DataPacket m_packet;
    bool m_active = false;
    int m_recNo = 0;
};
