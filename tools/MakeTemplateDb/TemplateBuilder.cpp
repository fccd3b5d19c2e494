/*
 * Builds three kinds of database file from SQL schema scripts: an account template, an account-set
 * list and a template store. The public build functions differ in the fill step they hand to
 * buildDatabase(), which creates the file, runs the step and detaches, and deletes the file when
 * the step or the detaching fails. A fill step runs the schema script before it adds rows. Each
 * statement is committed in a transaction of its own, so a failed build is undone by deleting the
 * file, not by a rollback.
 */
#include "tools/MakeTemplateDb/TemplateBuilder.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/ReportTemplate.h"
#include "shared/EmptyDb.h"
#include "tools/sqlscript/SqlScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <functional>

namespace tools {
namespace {

// `error` may be null when the caller does not want the reason.
void setError(QString *error, const QString &text)
{
    if (error) {
        *error = text;
    }
}

// Binds `params` to the question marks in order. A DbError from the statement or from the commit
// becomes false and its text, so callers work with return values; exceptions of other types pass
// through.
bool executeCommitted(platform::db::Database &database, const QString &sql,
                      const QList<platform::OleVariant> &params, QString *error)
{
    try {
        platform::db::Transaction transaction(database);
        transaction.execute(sql, params);
        transaction.commit();
        return true;
    } catch (const platform::db::DbError &e) {
        setError(error, e.text());
        return false;
    }
}

// Creates the database, lets `fill` build it, detaches; removes the file on any failure.
bool buildDatabase(const QString &target,
                   const std::function<bool(platform::db::Database &, QString *)> &fill,
                   QString *error)
{
    // Refused before anything is created, so that the removal at the end does not hit a database
    // that was there before the call.
    if (QFileInfo::exists(target)) {
        setError(error, QStringLiteral("%1 exists already").arg(target));
        return false;
    }
    bool ok = false;
    {
        // The inner scope destroys the database object before the file is removed.
        platform::db::Database database;
        QString why;
        if (!database.create(target, platform::db::ConnectOptions{}, &why)) {
            setError(error, QStringLiteral("cannot create %1: %2").arg(target, why));
            return false;
        }
        ok = fill(database, error);
        QString detachError;
        // Detaches after a failed fill too, but reports a detach error only when the fill
        // succeeded, so that the first cause is not overwritten.
        if (!database.detach(&detachError) && ok) {
            setError(error, QStringLiteral("cannot close %1: %2").arg(target, detachError));
            ok = false;
        }
    }
    if (!ok) {
        QFile::remove(target);
    }
    return ok;
}

} // namespace

// Stops at the first statement that fails; those before it stay committed, so the caller has to
// discard the database, as buildDatabase() does.
bool runSqlScriptFile(platform::db::Database &database, const QString &scriptPath, QString *error)
{
    QFile file(scriptPath);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(scriptPath, file.errorString()));
        return false;
    }
    QList<ScriptStatement> statements;
    QString why;
    // The whole script is split before its first statement runs, so one that cannot be split
    // changes nothing.
    if (!splitSqlScript(QString::fromUtf8(file.readAll()), &statements, &why)) {
        setError(error, scriptPath + QStringLiteral(": ") + why);
        return false;
    }
    for (const ScriptStatement &statement : statements) {
        if (!executeCommitted(database, statement.sql, {}, &why)) {
            // Reads like "schema.sql:12: reason", with the line the splitter recorded for the
            // statement.
            setError(error,
                     QStringLiteral("%1:%2: %3").arg(scriptPath).arg(statement.line).arg(why));
            return false;
        }
    }
    return true;
}

// An empty result means failure, as a finished hash is not empty even for an empty password.
QString hashAdminPassword(const QString &password, QString *error)
{
    // Only a negative result is an error: sodium_init() returns 1 when the library was initialised
    // before.
    if (sodium_init() < 0) {
        setError(error, QStringLiteral("libsodium cannot be initialised"));
        return {};
    }
    const QByteArray clear = password.toUtf8();
    char hashed[crypto_pwhash_STRBYTES] = {};
    // Writes a zero-terminated ASCII string that holds the salt and cost settings along with the
    // hash, so this one text is enough to verify a password later. The salt is random: the same
    // password gives a different string each time.
    if (crypto_pwhash_str(hashed, clear.constData(), quint64(clear.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        setError(error, QStringLiteral("the password cannot be hashed (out of memory)"));
        return {};
    }
    return QString::fromLatin1(hashed);
}

bool insertDefaultTemplates(platform::db::Database &database, const QString &templatesDir,
                            QString *error)
{
    namespace defaults = platform::report::defaults;
    // Expects one file per type, named after it with ".fr3" added; a single missing or unreadable
    // file fails the whole step.
    for (const QString &type : defaults::templateTypes()) {
        const QString path = QDir(templatesDir).filePath(type + QStringLiteral(".fr3"));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            setError(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
            return false;
        }
        const QByteArray bytes = file.readAll();
        // A file the print window could not load would only fail at the first print.
        platform::report::ReportTemplate check;
        QString why;
        if (!check.fromXml(bytes, &why)) {
            setError(error, QStringLiteral("%1 is not a print template: %2").arg(path, why));
            return false;
        }
        // Stores the bytes as read from the file; the parsed template serves only as a check.
        if (!executeCommitted(
                database, QStringLiteral("insert into dymb(mblx, mbm, mb) values (?, ?, ?)"),
                {platform::OleVariant(type), platform::OleVariant(defaults::printoutName(type)),
                 platform::OleVariant(bytes)},
                &why)) {
            setError(error, QStringLiteral("%1: %2").arg(path, why));
            return false;
        }
    }
    return true;
}

bool buildAccountTemplate(const QString &target, const QString &schemaPath,
                          const QString &templatesDir, QString *error)
{
    return buildDatabase(
        target,
        [&schemaPath, &templatesDir](platform::db::Database &database, QString *why) {
            if (!runSqlScriptFile(database, schemaPath, why)) {
                return false;
            }
            // Run in list order, after the schema; the first failure ends the build with the
            // engine's message and the statement.
            for (const QString &sql : GetEmptyDbSqls()) {
                QString engine;
                if (!executeCommitted(database, sql, {}, &engine)) {
                    setError(why, engine + QStringLiteral(" sql:") + sql);
                    return false;
                }
            }
            // An empty templatesDir skips the print templates and still counts as success.
            return templatesDir.isEmpty() || insertDefaultTemplates(database, templatesDir, why);
        },
        error);
}

bool buildListTemplate(const QString &target, const QString &schemaPath,
                       const QString &adminPassword, QString *error)
{
    QString why;
    // Hashed before the database is created, so a failure here leaves no file behind.
    const QString hashed = hashAdminPassword(adminPassword, &why);
    if (hashed.isEmpty()) {
        setError(error, why);
        return false;
    }
    return buildDatabase(
        target,
        [&schemaPath, &hashed](platform::db::Database &database, QString *failure) {
            // The insert runs only when the script succeeded. The row with ID 1 gets the hash, not
            // the password itself.
            return runSqlScriptFile(database, schemaPath, failure) &&
                   executeCommitted(database,
                                    QStringLiteral("insert into ZTGLMM (ID, MM) values (1, ?)"),
                                    {platform::OleVariant(hashed)}, failure);
        },
        error);
}

// Holds just what the schema script creates; no rows are added here.
bool buildTemplateStore(const QString &target, const QString &schemaPath, QString *error)
{
    return buildDatabase(
        target,
        [&schemaPath](platform::db::Database &database, QString *why) {
            return runSqlScriptFile(database, schemaPath, why);
        },
        error);
}

} // namespace tools
