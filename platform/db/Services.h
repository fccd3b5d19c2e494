#pragma once

#include "platform/db/Database.h"

#include <QString>

#include <functional>

namespace platform::db {

// One line of the engine's verbose output while a service runs.
using ServiceOutput = std::function<void(const QString &line)>;

// Backup and restore through the engine's services (in this process for a local
// database, on the server for "host/port:path").  The backup file is the engine's own
// backup format.
bool backupDatabase(const QString &databaseLocation, const QString &backupFile,
                    const ConnectOptions &options, const ServiceOutput &output, QString *error);

// Restores backupFile into databaseLocation (page size 16384).  With replace an existing
// database there is overwritten; it must not be attached by anyone.
bool restoreDatabase(const QString &backupFile, const QString &databaseLocation,
                     const ConnectOptions &options, bool replace, const ServiceOutput &output,
                     QString *error);

} // namespace platform::db
