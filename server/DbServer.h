#pragma once

#include "platform/db/Database.h"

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

// Proves that the server answers and accepts user and password (its service manager), and,
// when a folder is given, that the account set's database opens.  False with the server's
// own message.
bool CheckDbServer(const TDbServer &server, const std::optional<QString> &folder, QString *message);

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
