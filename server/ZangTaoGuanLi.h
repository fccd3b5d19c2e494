#pragma once

#include "platform/db/DataPacket.h"
#include "platform/db/Database.h"
#include "server/DbServer.h"

#include <QString>
#include <QStringList>

#include <optional>

class TListDb;

// The administration password as ZTGLMM stores it: libsodium's Argon2id text form, each value
// with a salt of its own.  A stored value of another form is the clear text an earlier
// installation kept; it is compared as it stands until the next change stores a hash.
namespace AdminPassword {
bool IsHashed(const QString &stored);
// Empty (and the reason in `error`) when hashing fails.
QString Hash(const QString &password, QString *error = nullptr);
// The input is taken as typed, blanks included.
bool Verify(const QString &stored, const QString &input);
} // namespace AdminPassword

// Why an account-set operation failed: the text of its box and, for error boxes, the number
// and the text that go to the error log.
struct TAdminFailure
{
    QString Box;
    qint64 ErrNo = 0; // 0: an information box, nothing logged
    QString Log;
};

// The operations behind the page "账套管理": they change the list database (through the
// shared list connection, under its lock) and the account-set folders of the data folder.
// With a database server the account-set databases are made, backed up, restored and dropped
// by that server through its service manager, so it may run on another host; the list stays
// this program's own embedded main.mdb.  No dialogs here; the window asks and shows.
class TZangTaoGuanLi final
{
public:
    static constexpr qint64 ErrNoCheckPassword = 201011111719;
    static constexpr qint64 ErrNoOpenNewDb = 201102231628;
    static constexpr qint64 ErrNoInitNewDb = 201102231629;
    static constexpr qint64 ErrNoDeleteRow = 201011111812;
    static constexpr qint64 ErrNoBackup = 201110280827;
    static constexpr qint64 ErrNoRestore = 201110280852;
    static constexpr qint64 ErrNoChangePassword = 201011120109;

    // dataPath: the data folder holding main.mdb, the template data.mdb and one folder per set.
    TZangTaoGuanLi(TListDb &listDb, QString dataPath, platform::db::ConnectOptions dbOptions);

    const QString &DataPath() const { return m_dataPath; }
    QString ListDbFile() const;
    QString TemplateFile() const;
    // The backup of the template beside it, from which a database server makes a new set.
    QString TemplateBackupFile() const;

    // Where the account-set databases live (default: the embedded engine, this data folder).
    void SetDbServer(const TDbServer &server) { m_server = server; }
    const TDbServer &DbServer() const { return m_server; }
    // <data folder>/<folder>/data.mdb
    QString DbFile(const QString &folder) const;

    // Attaches the shared list connection to main.mdb.
    bool ConToZangTaoLieBiao(QString *error);

    // Folder names become paths: ASCII letters and digits only, not empty.
    static bool IsValidFolderName(const QString &folder);

    // The list query as the grid shows it ("<select part> from ztlb order by ztm asc").
    std::optional<platform::db::DataPacket> List(const QString &selectPart, QString *error);

    enum class PasswordCheck { Match, Wrong, Failed, NoSingleRow };
    // Checks the typed password against the one ZTGLMM row.  Failed: the query failed (the
    // engine's text in `error`); NoSingleRow: the table holds no row or several.
    PasswordCheck CheckPassword(const QString &input, QString *error);
    // Stores the hash of the new password (an empty one is allowed).
    bool ChangePassword(const QString &newPassword, TAdminFailure *failure);

    // A new account set from the template: folder, copy of the template, starting contents,
    // list row.  A failure after the folder or the copy was made removes what this call made.
    // The folder is lower-cased; name, folder and remark are trimmed first.
    bool Create(const QString &name, const QString &folder, const QString &remark,
                TAdminFailure *failure);
    // Brings the database at `location` (a file, or a database server's "host:path") to the
    // starting contents of a new account set.
    bool CreateZangTaoDb(const QString &location, TAdminFailure *failure);

    // Removes the row of the set called `name` and its folder; the row stays when the folder
    // cannot be removed.  Only a plain folder name directly under the data folder is touched.
    bool Delete(const QString &name, const QString &folder, TAdminFailure *failure);

    // Backs the set's database up into `backupFile` (written beside it under another name
    // first, so a failed run leaves an earlier file of that name as it was).  Works while
    // clients use the database.
    bool BackupZangTao(const QString &folder, const QString &backupFile, TAdminFailure *failure);
    // Replaces the set's database by the restored backup.  The backup is restored into a
    // database of its own first, which must come out of a service that ended without an error
    // and hold everything the template holds; only then is the old database replaced, and it
    // stays as it was when anything before fails.  On a database server the replacing step
    // writes over the set's database: when that fails, the set is put back from the checked
    // copy at once (`notice` then says so), or else at the next service start
    // (FinishInterruptedRestores).  No one may be attached to the set's database meanwhile.
    bool RestoreZangTao(const QString &folder, const QString &backupFile, TAdminFailure *failure,
                        QString *notice = nullptr);
    // For every restore on a database server that was cut off while it replaced a set's
    // database: puts the checked copy in place.  Each outcome goes into the error log and is
    // returned; nothing is done for the embedded engine, whose restores replace by a rename.
    static QStringList FinishInterruptedRestores(const QString &dataPath, const TDbServer &server,
                                                 const QString &logFile);

private:
    bool createOnServer(const QString &ztm, const QString &ztdir, const QString &bz,
                        TAdminFailure *failure);
    bool deleteOnServer(const QString &name, const QString &ztdir, TAdminFailure *failure);
    bool backupOnServer(const QString &folder, const QString &partial, QString *why);
    bool restoreOnServer(const QString &folder, const QString &backupFile, TAdminFailure *failure,
                         QString *notice);
    // The server's message, and for a server on this PC the commands that would give it
    // access to the set's folder.
    QString serverText(const QString &message, const QString &folder,
                       bool folderStays = true) const;
    const platform::db::ConnectOptions &setOptions() const;

    TListDb &m_listDb;
    QString m_dataPath;
    platform::db::ConnectOptions m_dbOptions;
    TDbServer m_server;
};
