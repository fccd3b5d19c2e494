#include "client/shell/ZangTaoXuanZe.h"

#include "shared/FolderUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

bool IsSafeZtDir(const QString &dirName)
{
    if (dirName.isEmpty() || dirName.size() > 64)
        return false;
    for (QChar c : dirName) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        if (!ok)
            return false;
    }
    return true;
}

void PruneLocalZtFolders(const QString &dataPath, const QStringList &serverDirs,
                         QStringList *deleted)
{
    QStringList folders;
    GetSubFolders(dataPath, &folders);
    for (const QString &folder : std::as_const(folders)) {
        const QString name = QFileInfo(folder).fileName();
        if (serverDirs.contains(name, Qt::CaseInsensitive))
            continue;
        // DeleteFolder refuses links and anything outside the data folder.
        if (DeleteFolder(dataPath, folder) && deleted)
            *deleted << name;
    }
}

namespace {

bool copyTree(const QDir &from, const QDir &to, QString *error)
{
    if (!to.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot make ") + to.path();
        return false;
    }
    const QFileInfoList entries =
        from.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo &e : entries) {
        if (e.isSymLink())
            continue;
        const QString dest = to.filePath(e.fileName());
        if (e.isDir()) {
            if (!copyTree(QDir(e.filePath()), QDir(dest), error))
                return false;
        } else if (!QFile::copy(e.filePath(), dest)) {
            *error = QStringLiteral("cannot copy ") + e.filePath();
            return false;
        } else {
            QFile::setPermissions(dest, QFile::permissions(dest) | QFile::WriteOwner);
        }
    }
    return true;
}

} // namespace

bool CopyTemplateFolder(const QString &source, const QString &target, QString *error)
{
    QString why;
    const QFileInfo src(source);
    if (!src.isDir() || src.isSymLink()) {
        why = QStringLiteral("no template folder ") + source;
    } else if (QFileInfo::exists(target)) {
        why = QStringLiteral("the target exists already");
    } else if (copyTree(QDir(source), QDir(target), &why)) {
        return true;
    } else {
        QDir(target).removeRecursively();
    }
    if (error)
        *error = why;
    return false;
}

bool EnterZt(const QString &dataPath, const QString &appPath, const QString &ztm,
             const QString &ztDir, TZtInfo *zt, QString *error)
{
    const QString failText = QStringLiteral("写入文件失败，请查看软件是否具有当前目录读写权限！");
    if (!IsSafeZtDir(ztDir)) {
        if (error)
            *error = QStringLiteral("账套文件夹名称不合规范：") + ztDir;
        return false;
    }
    const QString path = dataPath + ztDir + u'/';
    if (!QFileInfo(path).isDir()) {
        QString why;
        if (!CopyTemplateFolder(appPath + QStringLiteral("defzt"), path, &why)) {
            if (error)
                *error = failText;
            return false;
        }
    }
    zt->Name = ztm;
    zt->DirName = ztDir;
    zt->Path = path;
    zt->IniFile = path + QStringLiteral("Set.Ini");
    return true;
}
