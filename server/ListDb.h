#pragma once

#include "platform/db/Database.h"

#include <QHash>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>

// One row of the account-set list: its name and its folder as the list spells them.
struct TListedSet
{
    QString Name;
    QString Folder;
};

// The server's one connection to the account-set list database (main.mdb).  The main window
// and the transport threads (smGetZtLst, the account-set check of every request) share it,
// so every use of Con() happens while Lock() is held.
class TListDb final
{
public:
    TListDb() = default;
    ~TListDb();
    TListDb(const TListDb &) = delete;
    TListDb &operator=(const TListDb &) = delete;

    // Attaches to the list database (closing any earlier attachment).
    bool Open(const QString &location, const platform::db::ConnectOptions &options, QString *error);
    void Close();
    bool IsOpen() const;

    std::unique_lock<std::mutex> Lock() const { return std::unique_lock<std::mutex>(m_lock); }
    // Only while Lock() is held.
    platform::db::Database &Con() { return m_con; }

    // The folder of the account set whose ZTDIR equals `dbDir` without regard to case, as the
    // list spells it; nothing for a name that is not plain letters and digits or not listed.
    // Served from a copy of the list that is read again when a name is missing from it.
    std::optional<QString> FindFolder(const QString &dbDir);
    // The account sets of the list, oldest first, those whose folder is plain letters and
    // digits; read from `listFile` through an attachment of its own while the list is not
    // open.  Empty when the list holds none or cannot be read.
    QList<TListedSet> AccountSets(const QString &listFile);
    // Drops the copy; the main window calls it after it added, renamed or removed a set.
    void FoldersChanged();

private:
    bool loadFolders(); // with m_lock held

    mutable std::mutex m_lock;
    platform::db::Database m_con;
    QHash<QString, QString> m_spelling; // lower-cased folder -> as the list spells it
    bool m_loaded = false;
};
