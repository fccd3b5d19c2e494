#pragma once

#include "platform/db/Database.h"

#include <QIODevice>
#include <QString>

#include <functional>

namespace platform::db {

// One line of the engine's verbose output while a service runs.
using ServiceOutput = std::function<void(const QString &line)>;

// Backup and restore through the engine's services (in this process for a local
// database, on the server for "host/port:path").  The backup file is the engine's own
// backup format.  A run succeeds only when the service ended without an error: the engine's
// failure, an error or a warning in its output (a restore that skipped what it could not
// read) and a request for another volume (a backup file that ends too early) are failures,
// with the text in `error`.
bool backupDatabase(const QString &databaseLocation, const QString &backupFile,
                    const ConnectOptions &options, const ServiceOutput &output, QString *error);

// Restores backupFile, a file of this PC, into databaseLocation (page size 16384).  The file
// is sent as the service's input, so its end is the end of the backup and the engine never
// waits for another volume.  With replace an existing database there is overwritten; it must
// not be attached by anyone.  A failed run may leave a part of the database behind.
bool restoreDatabase(const QString &backupFile, const QString &databaseLocation,
                     const ConnectOptions &options, bool replace, const ServiceOutput &output,
                     QString *error);

// The same on a server ("host" or "host/port" and the database path as the server sees it),
// with the backup streamed over the service connection: backupToDevice writes it into `out`
// as the server makes it, restoreFromDevice sends `in` to the server, so the backup file
// lives with this program and not on the server.  Both work while others use the database
// (a restore only into a database that no one uses).
bool backupToDevice(const QString &databaseLocation, QIODevice &out, const ConnectOptions &options,
                    QString *error);
bool restoreFromDevice(QIODevice &in, const QString &databaseLocation,
                       const ConnectOptions &options, bool replace, QString *error);

// Attaches a server's service manager and lets go again: proves that the server answers and
// knows the user and password.  `server` is "host" or "host/port".
bool checkServiceManager(const QString &server, const ConnectOptions &options, QString *error);

// Ends the engine's work in this process (its threads, a finished service's among them), for a
// program that is about to end.  No database may be used afterwards.
void shutdownEngine();

} // namespace platform::db
