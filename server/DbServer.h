#pragma once

#include "platform/db/Database.h"
#include "server/ListDb.h"

#include <QList>
#include <QString>

#include <optional>

// Where the account sets' databases live: the embedded engine of this process (no host), or
// a Firebird server on this PC or another, which sees the folder of the account sets as
// DataPath.  The list database main.mdb is always this program's own embedded file.
struct TDbServer
{
    QString Host;     // "host" or "host/port"; empty: the embedded engine
    QString DataPath; // the folder of the account sets as the database server sees it
    platform::db::ConnectOptions Options;
    bool SamePc = false; // DataPath is this program's own data folder

    bool IsServer() const { return !Host.isEmpty(); }
    // "host:DataPath/folder/file" for the server; DataPath/folder/file for the embedded engine.
    QString Location(const QString &folder, const QString &file = QStringLiteral("data.mdb")) const;
};

// Keys of section [Server]: DbHost, DbUser (default SYSDBA), DbPassword, DbDataPath (default:
// ownDataPath).  Without DbHost everything is as the embedded engine always had it: SYSDBA,
// this program's data folder; DbUser and DbDataPath are not used then.
TDbServer ReadDbServer(const QString &iniFile, const QString &ownDataPath);

// Seconds a check waits for a server that does not answer.
inline constexpr int DbServerCheckTimeout = 10;

// Proves that the server answers and accepts user and password (its service manager); true
// at once for the embedded engine.  False with what went wrong in `message`: a sentence in
// Chinese first, then the server's own text (or that it did not answer in time), and what
// to change where the setting has a known wrong form.
bool CheckDbServer(const TDbServer &server, QString *message);

// Whether an engine error code of a failed attach says that the database server could not be
// reached at all (not running, no route, no answer), rather than refusing this database.
bool IsDbServerUnreachable(long engineCode);

// An account set whose database did not open when the service started.
struct TUnopenedSet
{
    TListedSet Set;
    QString Why; // the engine's message, with the access hint for a server on this PC
};

// Opens the database of every account set once and lets go again; the ones that did not open.
QList<TUnopenedSet> CheckAccountSets(const TDbServer &server, const QList<TListedSet> &sets);

// The account a Firebird server installed from Debian's packages runs as.
inline const QString DbServerAccount = QStringLiteral("firebird");

// A folder this program made for a database server on this PC: given the server account's
// group, writable by it, with new files inheriting the group (mode 2770).  False, with the
// commands that would do it in `hint`, when this program may not; true and nothing done when
// this PC has no such account.
bool ShareFolderWithDbServer(const QString &folder, QString *hint);

// The commands that give the database server's account what it needs to work in `folder`
// (passage through every folder above it, the folder's group and mode, and this program's
// user in the account's group, so that it can give later folders the group itself); empty
// when nothing is missing or this PC has no such account.  `folderStays` false: the folder is
// about to be removed again, so no command names it.
QString DbServerAccessHint(const QString &folder, bool folderStays = true);
