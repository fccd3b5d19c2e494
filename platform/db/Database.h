#pragma once

#include "platform/db/DataPacket.h"
#include "platform/variant/OleVariant.h"

#include <QList>
#include <QString>

#include <optional>

namespace Firebird {
class IAttachment;
}

namespace platform::db {

struct ConnectOptions
{
    QString user = QStringLiteral("SYSDBA");
    QString password; // ignored by the embedded engine, required by a server
    QString charset = QStringLiteral("UTF8");
    int connectTimeoutSeconds = 0; // a server's connect timeout; 0: the engine's own
};

// One attachment to a Firebird database.  A location is a file path (the embedded
// engine opens it in this process) or "host:path" / "host/port:path" (a server).
// Any thread may use an attachment, one thread at a time; the caller serialises.
class Database final
{
public:
    static constexpr int PageSize = 16384;
    static constexpr int Dialect = 3;

    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Creates a new database (UTF8, page size 16384, dialect 3) and stays attached to it.
    bool create(const QString &location, const ConnectOptions &options, QString *error);
    bool attach(const QString &location, const ConnectOptions &options, QString *error);
    // Detaches.  With a transaction still open the engine refuses and this reports it,
    // but the attachment is let go all the same and the engine rolls the transaction back;
    // end every Transaction first.
    bool detach(QString *error = nullptr);
    // Deletes the attached database file; detached afterwards even on failure.
    bool drop(QString *error = nullptr);

    bool isAttached() const { return m_attachment != nullptr; }
    // The engine's first error code of the last failed create or attach (0: none or not the
    // engine's).
    long lastErrorCode() const { return m_lastErrorCode; }
    const QString &location() const { return m_location; }
    const ConnectOptions &options() const { return m_options; }

    // One statement in its own read-write transaction, committed on success.
    bool execute(const QString &sql, const QList<OleVariant> &params, QString *error);
    // One query in its own read-only transaction.
    std::optional<DataPacket> query(const QString &sql, const QList<OleVariant> &params,
                                    QString *error);

    // For the classes of this layer.
    Firebird::IAttachment *attachment() const { return m_attachment; }

    // "host/port:path" -> {"host/port", "path"}; a plain file path -> {"", absolute path}.
    static std::pair<QString, QString> splitLocation(const QString &location);

private:
    bool open(const QString &location, const ConnectOptions &options, bool create, QString *error);
    void forget();

    Firebird::IAttachment *m_attachment = nullptr;
    QString m_location;
    ConnectOptions m_options;
    long m_lastErrorCode = 0;
};

} // namespace platform::db
