#include "server/ZangTaoGuanLi.h"

#include "platform/db/Services.h"
#include "platform/db/Transaction.h"
#include "server/ListDb.h"
#include "server/PassHash.h"
#include "server/SuJuKuCaoZuo.h"
#include "shared/DbUpgrade.h"
#include "shared/EmptyDb.h"
#include "shared/ErrLog.h"
#include "shared/FolderUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>

using platform::OleVariant;
using platform::db::DataPacket;
using platform::db::DbError;
using platform::db::Transaction;

namespace {

bool fail(TAdminFailure *failure, const QString &box, qint64 errNo = 0,
          const QString &log = QString())
{
    if (failure)
        *failure = {box, errNo, log};
    return false;
}

// Removes what a failed creation made, newest first.
class CreationUndo final
{
public:
    ~CreationUndo()
    {
        if (m_done)
            return;
        if (!m_file.isEmpty())
            QFile::remove(m_file);
        if (!m_folder.isEmpty())
            QDir().rmdir(m_folder);
    }
    void madeFolder(const QString &folder) { m_folder = folder; }
    void madeFile(const QString &file) { m_file = file; }
    void keep() { m_done = true; }
    bool madeAny() const { return !m_folder.isEmpty() || !m_file.isEmpty(); }

private:
    QString m_folder;
    QString m_file;
    bool m_done = false;
};

// Drops a database a failed creation made on the database server.
void dropQuietly(const QString &location, const platform::db::ConnectOptions &options)
{
    platform::db::Database db;
    if (db.attach(location, options, nullptr))
        db.drop();
}

const QString kRestoreBox = QStringLiteral("账套数据恢复失败！");
const QString kOldKept = QStringLiteral("账套原有的数据没有改动。");

// What an account set is made of, by name: tables and views, procedures, exceptions, and the
// triggers and indexes that are active.  A restore that stopped early lacks some of them.
std::optional<QSet<QString>> catalogue(const QString &location,
                                       const platform::db::ConnectOptions &options, QString *why)
{
    platform::db::Database db;
    if (!db.attach(location, options, why))
        return std::nullopt;
    const auto rows = db.query(
        QStringLiteral(
            "select 'table ' || trim(rdb$relation_name) from rdb$relations "
            "where coalesce(rdb$system_flag, 0) = 0 "
            "union all select 'procedure ' || trim(rdb$procedure_name) from rdb$procedures "
            "where coalesce(rdb$system_flag, 0) = 0 "
            "union all select 'exception ' || trim(rdb$exception_name) from rdb$exceptions "
            "where coalesce(rdb$system_flag, 0) = 0 "
            "union all select 'trigger ' || trim(rdb$trigger_name) from rdb$triggers "
            "where coalesce(rdb$system_flag, 0) = 0 and coalesce(rdb$trigger_inactive, 0) = 0 "
            "union all select 'index ' || trim(rdb$index_name) from rdb$indices "
            "where coalesce(rdb$system_flag, 0) = 0 and coalesce(rdb$index_inactive, 0) = 0"),
        {}, why);
    db.detach();
    if (!rows)
        return std::nullopt;
    QSet<QString> names;
    for (int row = 0; row < rows->rowCount(); ++row)
        names.insert(rows->value(row, 0).displayText().trimmed());
    return names;
}

// What the client's upgrade of an account set from before the barcode column adds at its
// first login: a backup of such a set is whole without it.
QSet<QString> addedByUpgrade()
{
    static const QRegularExpression constraint(QStringLiteral("add\\s+constraint\\s+(\\w+)"),
                                               QRegularExpression::CaseInsensitiveOption);
    QSet<QString> names;
    for (const QString &sql : DbStructUpgradeSqls()) {
        const QRegularExpressionMatch match = constraint.match(sql);
        if (match.hasMatch())
            names.insert(QStringLiteral("index ") + match.captured(1).toUpper());
    }
    return names;
}

// Empty when the database at `location` opens and holds everything the template holds
// (but what the client's upgrade adds); otherwise what is wrong.
QString schemaProblem(const QString &location, const platform::db::ConnectOptions &options,
                      const QString &templateFile)
{
    QString why;
    const auto wanted = catalogue(templateFile, {}, &why);
    if (!wanted)
        return QStringLiteral("cannot read the template %1: %2").arg(templateFile, why);
    const auto held = catalogue(location, options, &why);
    if (!held)
        return QStringLiteral("the restored database does not open: ") + why;
    static const QSet<QString> upgrade = addedByUpgrade();
    QStringList missing;
    for (const QString &name : *wanted) {
        if (!held->contains(name) && !upgrade.contains(name))
            missing << name;
    }
    if (missing.isEmpty())
        return {};
    missing.sort();
    return QStringLiteral("the restored database is no account set: it lacks %1 of the %2 "
                          "tables, views, procedures, exceptions, active triggers and indexes "
                          "an account set has (%3)")
        .arg(missing.size())
        .arg(wanted->size())
        .arg(missing.mid(0, 8).join(QStringLiteral(", ")));
}

// A failed restore: the box names the failure in Chinese, then the reason as the engine gave
// it; the log keeps the reason.
bool failRestore(TAdminFailure *failure, const QString &what, const QString &why)
{
    return fail(failure, kRestoreBox + u'\n' + what + u'\n' + why, TZangTaoGuanLi::ErrNoRestore,
                what + u' ' + why);
}

// Restoring over a set's database on a database server, which cannot rename its files: the
// backup goes into a trial database beside the set's first.  From the moment the set's
// database is about to be overwritten until it holds the restored data again, a marker file
// in this program's data folder names that trial copy, so the data survive a failure there
// (a server killed, a link lost) and the next service start puts them in place.
class ServerRestore final
{
public:
    ServerRestore(const QString &dataPath, const TDbServer &server, const QString &folder)
        : m_dataPath(dataPath), m_server(server), m_folder(folder)
    {}

    QString setLocation() const { return m_server.Location(m_folder); }
    QString trialLocation() const
    {
        return m_server.Location(m_folder, QStringLiteral("data.restoring"));
    }
    QString markerFile() const
    {
        return QDir(m_dataPath).filePath(m_folder + QStringLiteral(".restoring"));
    }
    bool interrupted() const { return QFileInfo::exists(markerFile()); }

    bool mark(QString *why) const
    {
        QSaveFile file(markerFile());
        if (file.open(QIODevice::WriteOnly) && file.write(trialLocation().toUtf8()) >= 0 &&
            file.commit())
            return true;
        *why = markerFile() + u' ' + file.errorString();
        return false;
    }

    // The trial copy goes; a restore that failed half way leaves a file that is no database,
    // which only a server on this PC lets this program remove.
    void dropTrial() const
    {
        dropQuietly(trialLocation(), m_server.Options);
        if (m_server.SamePc)
            QFile::remove(QDir(m_dataPath).filePath(m_folder + QStringLiteral("/data.restoring")));
    }

    // The trial copy is in place as the set's database, or the set is gone: marker and copy
    // go.
    void discard() const
    {
        QFile::remove(markerFile());
        dropTrial();
    }

    // Puts the trial copy in place as the set's database (its backup streamed through a
    // temporary file of this program); true once the set holds it and the marker is gone.
    bool finish(QString *why) const
    {
        const QString problem = schemaProblem(trialLocation(), m_server.Options, templateFile());
        if (!problem.isEmpty()) {
            *why = QStringLiteral("the trial copy %1: %2").arg(trialLocation(), problem);
            return false;
        }
        // The copy's backup passes through a file beside the marker, removed when done.
        QFile stream(markerFile() + QStringLiteral(".stream"));
        if (!stream.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
            *why = stream.fileName() + u' ' + stream.errorString();
            return false;
        }
        const bool placedCopy =
            platform::db::backupToDevice(trialLocation(), stream, m_server.Options, why) &&
            stream.flush() && stream.seek(0) &&
            platform::db::restoreFromDevice(stream, setLocation(), m_server.Options, true, why);
        stream.remove();
        if (!placedCopy)
            return false;
        const QString placed = schemaProblem(setLocation(), m_server.Options, templateFile());
        if (!placed.isEmpty()) {
            *why = placed;
            return false;
        }
        discard();
        return true;
    }

    // What the administrator reads when the set could not be put back: where the data are.
    QString whereTheDataAre() const
    {
        return QStringLiteral(
                   "账套的数据完整地保存在数据库服务器的 %1 中；下次开启服务时本程序会再次"
                   "用它恢复账套（标记文件 %2）。")
            .arg(trialLocation(), markerFile());
    }

private:
    QString templateFile() const { return QDir(m_dataPath).filePath(QStringLiteral("data.mdb")); }

    QString m_dataPath;
    TDbServer m_server;
    QString m_folder;
};

} // namespace

namespace AdminPassword {

bool IsHashed(const QString &stored)
{
    return PassHash::IsHashed(stored);
}

QString Hash(const QString &password, QString *error)
{
    return PassHash::Hash(password.toUtf8(), error);
}

bool Verify(const QString &stored, const QString &input)
{
    if (!IsHashed(stored))
        return stored == input;
    return PassHash::Verify(stored, input.toUtf8());
}

} // namespace AdminPassword

TZangTaoGuanLi::TZangTaoGuanLi(TListDb &listDb, QString dataPath,
                               platform::db::ConnectOptions dbOptions)
    : m_listDb(listDb), m_dataPath(QDir(dataPath).absolutePath()), m_dbOptions(std::move(dbOptions))
{
    m_server.DataPath = m_dataPath;
    m_server.Options = m_dbOptions;
    m_server.SamePc = true;
}

QString TZangTaoGuanLi::TemplateBackupFile() const
{
    return QDir(m_dataPath).filePath(QStringLiteral("data.VmBak"));
}

const platform::db::ConnectOptions &TZangTaoGuanLi::setOptions() const
{
    return m_server.IsServer() ? m_server.Options : m_dbOptions;
}

QString TZangTaoGuanLi::serverText(const QString &message, const QString &folder,
                                   bool folderStays) const
{
    QString text = message;
    if (m_server.SamePc) {
        const QString hint = DbServerAccessHint(QDir(m_dataPath).filePath(folder), folderStays);
        if (!hint.isEmpty())
            text += u'\n' + hint;
    }
    return text;
}

QString TZangTaoGuanLi::ListDbFile() const
{
    return QDir(m_dataPath).filePath(QStringLiteral("main.mdb"));
}

QString TZangTaoGuanLi::TemplateFile() const
{
    return QDir(m_dataPath).filePath(QStringLiteral("data.mdb"));
}

QString TZangTaoGuanLi::DbFile(const QString &folder) const
{
    return QDir(m_dataPath).filePath(folder + QStringLiteral("/data.mdb"));
}

bool TZangTaoGuanLi::ConToZangTaoLieBiao(QString *error)
{
    return m_listDb.Open(ListDbFile(), m_dbOptions, error);
}

bool TZangTaoGuanLi::IsValidFolderName(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    for (const QChar c : folder) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (!ok)
            return false;
    }
    return true;
}

std::optional<DataPacket> TZangTaoGuanLi::List(const QString &selectPart, QString *error)
{
    auto lock = m_listDb.Lock();
    if (!m_listDb.Con().isAttached()) {
        if (error)
            *error = QStringLiteral("the account-set list is not open");
        return std::nullopt;
    }
    return m_listDb.Con().query(selectPart + QStringLiteral(" from ztlb order by ztm asc"), {},
                                error);
}

TZangTaoGuanLi::PasswordCheck TZangTaoGuanLi::CheckPassword(const QString &input, QString *error)
{
    std::optional<DataPacket> rows;
    {
        auto lock = m_listDb.Lock();
        if (!m_listDb.Con().isAttached()) {
            if (error)
                *error = QStringLiteral("the account-set list is not open");
            return PasswordCheck::Failed;
        }
        rows = m_listDb.Con().query(QStringLiteral("select * from ZTGLMM"), {}, error);
    }
    if (!rows)
        return PasswordCheck::Failed;
    if (rows->rowCount() != 1) {
        if (error)
            *error = QStringLiteral("ZTGLMM holds %1 rows instead of one").arg(rows->rowCount());
        return PasswordCheck::NoSingleRow;
    }
    const int mm = rows->fieldIndex(u"MM");
    const OleVariant &value = rows->value(0, mm);
    const QString stored = value.isNull() ? QString() : value.displayText();
    return AdminPassword::Verify(stored, input) ? PasswordCheck::Match : PasswordCheck::Wrong;
}

bool TZangTaoGuanLi::ChangePassword(const QString &newPassword, TAdminFailure *failure)
{
    const QString box = QStringLiteral("密码修改失败！");
    QString why;
    const QString hashed = AdminPassword::Hash(newPassword, &why);
    if (hashed.isEmpty())
        return fail(failure, box, ErrNoChangePassword, why);
    auto lock = m_listDb.Lock();
    try {
        Transaction tr(m_listDb.Con());
        const qint64 changed =
            tr.execute(QStringLiteral("update ZTGLMM set MM = ?"), {OleVariant(hashed)});
        if (changed != 1)
            return fail(failure, box, ErrNoChangePassword,
                        QStringLiteral("ZTGLMM holds %1 rows instead of one").arg(changed));
        tr.commit();
    } catch (const DbError &e) {
        return fail(failure, box, ErrNoChangePassword, e.text());
    }
    return true;
}

bool TZangTaoGuanLi::Create(const QString &name, const QString &folder, const QString &remark,
                            TAdminFailure *failure)
{
    // A set that comes or goes by this name or folder may hold other numbers.
    const auto forget = qScopeGuard(ForgetAllStoredNumbers);
    const QString ztm = name.trimmed();
    const QString ztdir = folder.trimmed().toLower();
    const QString bz = remark.trimmed();
    if (ztm.isEmpty())
        return fail(failure, QStringLiteral("账套名不能为空！"));
    if (ztdir.isEmpty())
        return fail(failure, QStringLiteral("账套文件夹不能为空！"));
    if (!IsValidFolderName(ztdir))
        return fail(failure,
                    QStringLiteral("账套文件夹只能使用a-z字母加0-9数字组成，大小写不限！"));

    {
        auto lock = m_listDb.Lock();
        QString why;
        const auto rows =
            m_listDb.Con().query(QStringLiteral("select ztm, ztdir from ztlb"), {}, &why);
        if (!rows)
            return fail(failure, QStringLiteral("创建失败！"), 0, why);
        for (const auto &row : rows->rows) {
            if (row.value(0).displayText().trimmed().compare(ztm, Qt::CaseInsensitive) == 0)
                return fail(failure,
                            QStringLiteral("已存在名为：") + ztm + QStringLiteral(" 的账套！"));
            if (row.value(1).displayText().trimmed().compare(ztdir, Qt::CaseInsensitive) == 0)
                return fail(failure, QStringLiteral("文件夹：") + ztdir +
                                         QStringLiteral(" 已被其他账套占用！"));
        }
    }

    if (m_server.IsServer())
        return createOnServer(ztm, ztdir, bz, failure);

    CreationUndo undo;
    const QString dir = QDir(m_dataPath).filePath(ztdir);
    if (!QFileInfo(dir).isDir()) {
        if (!QDir().mkdir(dir))
            return fail(failure, QStringLiteral("创建账套文件夹失败！"));
        undo.madeFolder(dir);
    }
    const QString db = DbFile(ztdir);
    if (QFileInfo::exists(db) || !QFile::copy(TemplateFile(), db))
        return fail(failure, QStringLiteral("创建账套数据库失败！"));
    undo.madeFile(db);
    // The copy keeps the template's read-only bit when the template is installed read-only.
    QFile::setPermissions(db, QFile::permissions(db) | QFileDevice::WriteOwner);

    if (!CreateZangTaoDb(db, failure))
        return false;

    {
        auto lock = m_listDb.Lock();
        QString why;
        if (!m_listDb.Con().execute(QStringLiteral("insert into ztlb(ztm, ztdir, bz, jlrq) "
                                                   "values (?, ?, ?, current_timestamp)"),
                                    {OleVariant(ztm), OleVariant(ztdir), OleVariant(bz)}, &why))
            return fail(failure, QStringLiteral("创建失败！"), 0, why);
    }
    m_listDb.FoldersChanged();
    undo.keep();
    return true;
}

bool TZangTaoGuanLi::CreateZangTaoDb(const QString &location, TAdminFailure *failure)
{
    platform::db::Database con;
    QString why;
    if (!con.attach(location, setOptions(), &why))
        return fail(failure, QStringLiteral("创建数据库时失败002"), ErrNoOpenNewDb, why);
    const QStringList statements = GetEmptyDbSqls();
    for (const QString &sql : statements) {
        if (!con.execute(sql, {}, &why)) {
            con.detach();
            return fail(failure, QStringLiteral("初始数据库时失败002"), ErrNoInitNewDb,
                        why + QStringLiteral(" sql:") + sql);
        }
    }
    con.detach();
    return true;
}

bool TZangTaoGuanLi::Delete(const QString &name, const QString &folder, TAdminFailure *failure)
{
    const auto forget = qScopeGuard(ForgetAllStoredNumbers);
    const QString box = QStringLiteral("删除账套失败！");
    const QString folderBox =
        QStringLiteral("删除账套文件夹失败！请查看是否该文件夹被其他程序占用！");
    // The list names the folder; it must still be a plain name, so the path it gives is a
    // direct child of the data folder and nothing else.
    const QString ztdir = folder.trimmed();
    if (!IsValidFolderName(ztdir))
        return fail(failure, folderBox, 0, QStringLiteral("not a plain folder name: ") + ztdir);
    if (m_server.IsServer())
        return deleteOnServer(name, ztdir, failure);

    auto lock = m_listDb.Lock();
    try {
        Transaction tr(m_listDb.Con());
        tr.execute(QStringLiteral("delete from ztlb where ztm = ?"), {OleVariant(name)});
        const QString dir = QDir(m_dataPath).filePath(ztdir);
        if (QFileInfo(dir).exists() || QFileInfo(dir).isSymLink()) {
            QString why;
            if (!DeleteFolder(m_dataPath, dir, &why))
                return fail(failure, folderBox, 0, why); // the row stays: rolled back
        }
        tr.commit();
    } catch (const DbError &e) {
        return fail(failure, box, ErrNoDeleteRow, e.text());
    }
    lock.unlock();
    m_listDb.FoldersChanged();
    return true;
}

bool TZangTaoGuanLi::BackupZangTao(const QString &folder, const QString &backupFile,
                                   TAdminFailure *failure)
{
    const QString box = QStringLiteral("账套数据备份失败！");
    if (!IsValidFolderName(folder))
        return fail(failure, box, ErrNoBackup, QStringLiteral("not a plain folder name"));
    const QString target = QFileInfo(backupFile).absoluteFilePath();
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    QString why;
    const bool done = m_server.IsServer() ? backupOnServer(folder, partial, &why)
                                          : platform::db::backupDatabase(DbFile(folder), partial,
                                                                         m_dbOptions, {}, &why);
    if (!done) {
        QFile::remove(partial);
        return fail(failure, box, ErrNoBackup, why);
    }
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(partial);
        return fail(failure, QStringLiteral("目标文件被其他程序访问，不能被覆盖！"));
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return fail(failure, box, ErrNoBackup, QStringLiteral("cannot rename ") + partial);
    }
    return true;
}

bool TZangTaoGuanLi::RestoreZangTao(const QString &folder, const QString &backupFile,
                                    TAdminFailure *failure, QString *notice)
{
    const auto forget = qScopeGuard(ForgetAllStoredNumbers);
    if (!IsValidFolderName(folder))
        return fail(failure, kRestoreBox, ErrNoRestore, QStringLiteral("not a plain folder name"));
    if (!QFileInfo(backupFile).isFile())
        return fail(failure, QStringLiteral("备份文件不存在！"));
    if (m_server.IsServer())
        return restoreOnServer(folder, backupFile, failure, notice);
    const QString db = DbFile(folder);
    const QString restored = db + QStringLiteral(".restoring");
    QFile::remove(restored);
    QString why;
    if (!platform::db::restoreDatabase(QFileInfo(backupFile).absoluteFilePath(), restored,
                                       m_dbOptions, true, {}, &why)) {
        QFile::remove(restored);
        return failRestore(failure, QStringLiteral("备份文件不完整或已损坏。") + kOldKept, why);
    }
    why = schemaProblem(restored, m_dbOptions, TemplateFile());
    if (!why.isEmpty()) {
        QFile::remove(restored);
        return failRestore(failure, QStringLiteral("备份文件不是完整的账套备份。") + kOldKept, why);
    }
    // One rename puts the new database in the old one's place: at every moment the folder
    // holds the one or the other under the set's name.
    if (std::rename(QFile::encodeName(restored).constData(), QFile::encodeName(db).constData()) !=
        0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(restored);
        return failRestore(failure, QStringLiteral("不能替换账套数据库。") + kOldKept,
                           QStringLiteral("cannot move %1 over %2: %3").arg(restored, db, why));
    }
    return true;
}

QStringList TZangTaoGuanLi::FinishInterruptedRestores(const QString &dataPath,
                                                      const TDbServer &server,
                                                      const QString &logFile)
{
    const auto forget = qScopeGuard(ForgetAllStoredNumbers);
    QStringList said;
    if (!server.IsServer())
        return said;
    const QStringList markers =
        QDir(dataPath).entryList({QStringLiteral("*.restoring")}, QDir::Files, QDir::Name);
    for (const QString &marker : markers) {
        const QString folder = QFileInfo(marker).completeBaseName();
        if (!IsValidFolderName(folder))
            continue;
        const ServerRestore restore(QDir(dataPath).absolutePath(), server, folder);
        QString why;
        QString text;
        if (restore.finish(&why)) {
            text = QStringLiteral("账套文件夹 %1 的恢复上次在替换数据库时中断，现已用数据库服务器上"
                                  "检查过的副本完成恢复。")
                       .arg(folder);
        } else {
            text = QStringLiteral("账套文件夹 %1 的恢复上次在替换数据库时中断，用副本完成恢复又失败"
                                  "了：%2\n%3")
                       .arg(folder, why, restore.whereTheDataAre());
        }
        WriteErrLog(text, logFile, ErrNoRestore);
        said << text;
    }
    return said;
}

// ---------------------------------------------------------------------------------------------
// With a database server

bool TZangTaoGuanLi::createOnServer(const QString &ztm, const QString &ztdir, const QString &bz,
                                    TAdminFailure *failure)
{
    CreationUndo undo;
    // On this PC the set's folder is ours to make, for the server's account; another host's
    // server needs it made there (docs/running.md).
    if (m_server.SamePc) {
        const QString dir = QDir(m_dataPath).filePath(ztdir);
        if (!QFileInfo(dir).isDir()) {
            if (!QDir().mkdir(dir))
                return fail(failure, QStringLiteral("创建账套文件夹失败！"));
            undo.madeFolder(dir);
        }
        // When this program may not, the server's refusal below carries the commands.
        ShareFolderWithDbServer(dir, nullptr);
    }
    const QString box = QStringLiteral("创建账套数据库失败！");
    QFile backup(TemplateBackupFile());
    if (!backup.open(QIODevice::ReadOnly))
        return fail(failure, box + u'\n' + backup.fileName() + u' ' + backup.errorString());
    const QString location = m_server.Location(ztdir);
    QString why;
    // Never over an existing database: the restore only creates.
    // A folder made here goes again when the creation fails, so the hint does not name it.
    if (!platform::db::restoreFromDevice(backup, location, m_server.Options, false, &why))
        return fail(failure, box + u'\n' + serverText(why, ztdir, !undo.madeAny()));
    backup.close();

    TAdminFailure initFailure;
    bool made = CreateZangTaoDb(location, &initFailure);
    if (made) {
        auto lock = m_listDb.Lock();
        if (!m_listDb.Con().execute(QStringLiteral("insert into ztlb(ztm, ztdir, bz, jlrq) "
                                                   "values (?, ?, ?, current_timestamp)"),
                                    {OleVariant(ztm), OleVariant(ztdir), OleVariant(bz)}, &why)) {
            initFailure = {QStringLiteral("创建失败！"), 0, why};
            made = false;
        }
    }
    if (!made) {
        dropQuietly(location, m_server.Options);
        if (failure)
            *failure = initFailure;
        return false;
    }
    m_listDb.FoldersChanged();
    undo.keep();
    return true;
}

bool TZangTaoGuanLi::deleteOnServer(const QString &name, const QString &ztdir,
                                    TAdminFailure *failure)
{
    const QString folderBox =
        QStringLiteral("删除账套文件夹失败！请查看是否该文件夹被其他程序占用！");
    auto lock = m_listDb.Lock();
    try {
        Transaction tr(m_listDb.Con());
        tr.execute(QStringLiteral("delete from ztlb where ztm = ?"), {OleVariant(name)});
        platform::db::Database db;
        QString why;
        if (db.attach(m_server.Location(ztdir), m_server.Options, &why)) {
            if (!db.drop(&why))
                return fail(failure, folderBox + u'\n' + why, 0, why); // the row stays
        } else if (!(db.lastErrorCode() == platform::db::IoErrorCode &&
                     why.contains(QLatin1String("No such file or directory")))) {
            // Only a database that is not there any more lets the row go without a drop.
            return fail(failure, folderBox + u'\n' + serverText(why, ztdir), 0, why);
        }
        // Nor may an interrupted restore bring the set back at the next start.
        ServerRestore(m_dataPath, m_server, ztdir).discard();
        if (m_server.SamePc) {
            const QString dir = QDir(m_dataPath).filePath(ztdir);
            if (QFileInfo(dir).exists() || QFileInfo(dir).isSymLink()) {
                if (!DeleteFolder(m_dataPath, dir, &why))
                    return fail(failure, folderBox, 0, why);
            }
        }
        tr.commit();
    } catch (const DbError &e) {
        return fail(failure, QStringLiteral("删除账套失败！"), ErrNoDeleteRow, e.text());
    }
    lock.unlock();
    m_listDb.FoldersChanged();
    return true;
}

bool TZangTaoGuanLi::backupOnServer(const QString &folder, const QString &partial, QString *why)
{
    QFile out(partial);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *why = partial + u' ' + out.errorString();
        return false;
    }
    if (!platform::db::backupToDevice(m_server.Location(folder), out, m_server.Options, why))
        return false;
    if (!out.flush() || (out.close(), out.error() != QFileDevice::NoError)) {
        *why = partial + u' ' + out.errorString();
        return false;
    }
    return true;
}

bool TZangTaoGuanLi::restoreOnServer(const QString &folder, const QString &backupFile,
                                     TAdminFailure *failure, QString *notice)
{
    QFile in(backupFile);
    if (!in.open(QIODevice::ReadOnly))
        return fail(failure, kRestoreBox, ErrNoRestore, backupFile + u' ' + in.errorString());
    const ServerRestore restore(m_dataPath, m_server, folder);
    QString why;
    // An earlier restore that was cut off while replacing holds the set's data in its trial
    // copy, which this one would overwrite: put it in place first.
    if (restore.interrupted() && !restore.finish(&why))
        return failRestore(failure,
                           QStringLiteral("上次中断的恢复还没有完成，不能开始新的恢复。") +
                               restore.whereTheDataAre(),
                           why);
    if (m_server.SamePc) {
        // A set moved over from the embedded engine may have lost its folder.
        const QString dir = QDir(m_dataPath).filePath(folder);
        if (!QFileInfo(dir).isDir() && QDir().mkdir(dir))
            ShareFolderWithDbServer(dir, nullptr);
    }
    // The server cannot rename its files: the backup is first restored into a database of
    // its own, which proves it whole; only then is the set's database replaced from it.
    const QString trial = restore.trialLocation();
    if (!platform::db::restoreFromDevice(in, trial, m_server.Options, true, &why)) {
        restore.dropTrial();
        return failRestore(failure, QStringLiteral("备份文件不完整或已损坏。") + kOldKept,
                           serverText(why, folder));
    }
    why = schemaProblem(trial, m_server.Options, TemplateFile());
    if (!why.isEmpty()) {
        restore.dropTrial();
        return failRestore(failure, QStringLiteral("备份文件不是完整的账套备份。") + kOldKept, why);
    }
    if (!restore.mark(&why)) {
        restore.dropTrial();
        return failRestore(failure, kOldKept, why);
    }
    if (in.seek(0) &&
        platform::db::restoreFromDevice(in, restore.setLocation(), m_server.Options, true, &why)) {
        why = schemaProblem(restore.setLocation(), m_server.Options, TemplateFile());
        if (why.isEmpty()) {
            restore.discard();
            return true;
        }
    }
    // The set's database may be half written now; the trial copy holds the data.
    const QString first = why;
    if (restore.finish(&why)) {
        if (notice)
            *notice = QStringLiteral("替换账套数据库时出错（%1），已改用数据库服务器上检查过的"
                                     "副本完成恢复。")
                          .arg(first);
        return true;
    }
    return failRestore(failure,
                       QStringLiteral("替换账套数据库时出错，用检查过的副本恢复也失败了。") +
                           restore.whereTheDataAre(),
                       first + QStringLiteral("; then: ") + why);
}
