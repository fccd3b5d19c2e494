/*
 * Opens, holds and ends one Firebird attachment and runs single statements on it. Creating and
 * attaching share open, which turns the location into an engine target, builds the parameter block
 * and stores the attachment; detach and drop end it, and forget then clears the pointer and the
 * location. A non-null m_attachment is the one sign of being attached. Engine failures arrive as
 * DbError and leave as false or nullopt, with the text in the optional error argument.
 */
#include "platform/db/Database.h"

#include "platform/db/FbApi.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>

namespace platform::db {
namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

Database::~Database()
{
    // The result is ignored: detach lets the attachment go even when the engine refuses.
    detach();
}

std::pair<QString, QString> Database::splitLocation(const QString &location)
{
    // A server location has a host part before the first ':'; a local path starts with
    // '/' or '.', or has no ':' at all.
    const int colon = location.indexOf(QLatin1Char(':'));
    // colon <= 0 covers both no colon (-1) and a leading one. "localhost/3050:/data/a.fdb" has its
    // colon at 14 and splits there, while "./a:b.fdb" stays local because of its first character.
    const bool local = colon <= 0 || location.startsWith(QLatin1Char('/')) ||
                       location.startsWith(QLatin1Char('.'));
    if (local)
        return {QString(), QFileInfo(location).absoluteFilePath()};
    return {location.left(colon), location.mid(colon + 1)};
}

bool Database::create(const QString &location, const ConnectOptions &options, QString *error)
{
    return open(location, options, true, error);
}

bool Database::attach(const QString &location, const ConnectOptions &options, QString *error)
{
    return open(location, options, false, error);
}

bool Database::open(const QString &location, const ConnectOptions &options, bool create,
                    QString *error)
{
    // Refused before anything changes, so the current attachment, its location and m_lastErrorCode
    // stay as they were.
    if (m_attachment) {
        setError(error, QStringLiteral("the database object is already attached"));
        return false;
    }
    const auto [server, path] = splitLocation(location);
    const QString target = server.isEmpty() ? path : server + QLatin1Char(':') + path;
    try {
        detail::Status statusHolder;
        auto *status = statusHolder.get();
        // Lives until the try block ends, so the program's handlers are put back after the engine
        // call whether it succeeds or throws.
        const detail::KeepProgramSignalHandlers keep;
        m_attachment = detail::guarded([&] {
            detail::Xpb dpb(status, Firebird::IXpbBuilder::DPB);
            // Declares the strings of the block and the file name to be UTF-8, matching toUtf8
            // below and in Xpb::string.
            dpb.tag(isc_dpb_utf8_filename);
            dpb.string(isc_dpb_user_name, options.user);
            if (!options.password.isEmpty())
                dpb.string(isc_dpb_password, options.password);
            dpb.string(isc_dpb_lc_ctype, options.charset);
            if (options.connectTimeoutSeconds > 0)
                dpb.integer(isc_dpb_connect_timeout, options.connectTimeoutSeconds);
            const QByteArray file = target.toUtf8();
            if (create) {
                dpb.integer(isc_dpb_page_size, PageSize);
                dpb.integer(isc_dpb_sql_dialect, Dialect);
                dpb.string(isc_dpb_set_db_charset, options.charset);
                return detail::provider()->createDatabase(status, file.constData(), dpb.length(),
                                                          dpb.buffer());
            }
            return detail::provider()->attachDatabase(status, file.constData(), dpb.length(),
                                                      dpb.buffer());
        });
    } catch (const DbError &e) {
        m_attachment = nullptr;
        m_lastErrorCode = e.code();
        setError(error, e.text());
        return false;
    }
    m_lastErrorCode = 0;
    // Keeps the caller's spelling, not the absolute path that was sent to the engine.
    m_location = location;
    m_options = options;
    return true;
}

// Only clears the pointer, so the attachment must already be detached, dropped or released. The
// options and last error code survive.
void Database::forget()
{
    m_attachment = nullptr;
    m_location.clear();
}

bool Database::detach(QString *error)
{
    if (!m_attachment)
        return true;
    try {
        detail::Status statusHolder;
        auto *status = statusHolder.get();
        detail::guarded([&] { m_attachment->detach(status); });
    } catch (const DbError &e) {
        // A successful detach gives up the interface itself; after a failure it is still held and
        // must be released before forget loses the pointer.
        m_attachment->release();
        forget();
        setError(error, e.text());
        return false;
    }
    forget();
    return true;
}

bool Database::drop(QString *error)
{
    if (!m_attachment) {
        setError(error, QStringLiteral("no database is attached"));
        return false;
    }
    try {
        detail::Status statusHolder;
        auto *status = statusHolder.get();
        detail::guarded([&] { m_attachment->dropDatabase(status); });
    } catch (const DbError &e) {
        // The attachment stays valid after a failed drop; let it go.
        detach();
        // Reports why the drop failed; the detach above gets no error argument, so a second
        // failure cannot replace this text.
        setError(error, e.text());
        return false;
    }
    forget();
    return true;
}

bool Database::execute(const QString &sql, const QList<OleVariant> &params, QString *error)
{
    try {
        // Built inside the try, so a failure to start, run or commit ends in the same catch.
        // m_lastErrorCode is not touched here.
        Transaction transaction(*this, TransactionMode::ReadWrite);
        transaction.execute(sql, params);
        transaction.commit();
        return true;
    } catch (const DbError &e) {
        setError(error, e.text());
        return false;
    }
}

std::optional<DataPacket> Database::query(const QString &sql, const QList<OleVariant> &params,
                                          QString *error)
{
    try {
        Transaction transaction(*this, TransactionMode::ReadOnly);
        DataPacket packet = transaction.query(sql, params);
        // The packet is already in memory, so it outlives the transaction; if the commit throws,
        // it is discarded and the caller gets nullopt.
        transaction.commit();
        return packet;
    } catch (const DbError &e) {
        setError(error, e.text());
        return std::nullopt;
    }
}

} // namespace platform::db
