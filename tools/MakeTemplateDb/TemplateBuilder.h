#pragma once

#include <QString>

namespace platform::db {
class Database;
}

namespace tools {

// Runs every statement of an isql-style script file (UTF-8) on the attached database, each
// in its own committed transaction.  Stops at the first failure; the message names the file,
// the line and the engine's own text.
bool runSqlScriptFile(platform::db::Database &database, const QString &scriptPath, QString *error);

// The administration password in libsodium's Argon2id text form ("$argon2id$..."), with a
// random salt of its own.  Empty on failure (library not usable, out of memory).
QString hashAdminPassword(const QString &password, QString *error);

// Template databases.  Each creates `target` (which must not exist) with the embedded
// engine, runs the schema script and fills the starting contents; on failure the half-built
// file is removed.
// The account-set template: the schema plus the default contents of a new account set, and
// one print template per template type from templatesDir (<type>.fr3, each checked to load),
// named by its printout.  An empty templatesDir leaves dymb empty (schema tests).
bool buildAccountTemplate(const QString &target, const QString &schemaPath,
                          const QString &templatesDir, QString *error);
// Adds the default print templates to an attached account-set database.
bool insertDefaultTemplates(platform::db::Database &database, const QString &templatesDir,
                            QString *error);
// The account-set list: the schema and one ZTGLMM row holding the hashed password.
bool buildListTemplate(const QString &target, const QString &schemaPath,
                       const QString &adminPassword, QString *error);
// The client's local template store: the schema alone.
bool buildTemplateStore(const QString &target, const QString &schemaPath, QString *error);

} // namespace tools
