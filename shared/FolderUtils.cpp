/*
 * Deletes a folder tree inside a permitted root, lists sub-folders and resolves host names to IPv4
 * text. DeleteFolder checks the name and the resolved paths, opens the target and hands the
 * descriptor to removeContents, which recurses depth first; a level removes the child folders it
 * has emptied, and DeleteFolder removes the top one. Reasons for a failure travel up in a string
 * and leave through fail(). Nothing is rolled back, so after a failure part of the tree may
 * already be gone.
 */
#include "shared/FolderUtils.h"

#include <QDir>
#include <QFileInfo>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDeleteFailed = QStringLiteral("文件夹删除失败！");

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = kDeleteFailed + u' ' + reason;
    return false;
}

QString entryFailure(const QByteArray &name, int code)
{
    return QString::fromLocal8Bit(name) + QStringLiteral(": ") +
           QString::fromLocal8Bit(std::strerror(code));
}

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Removes everything inside the open folder `dirFd` (which it closes), never following a
// symbolic link: every entry is opened relative to its parent with O_NOFOLLOW, so a link
// swapped in while we work is removed as a link, not entered.
bool removeContents(int dirFd, QString *reason)
{
    DIR *dir = fdopendir(dirFd);
    if (!dir) {
        *reason = errnoText(errno);
        // fdopendir takes over the descriptor only when it succeeds, so it is closed here; the
        // errno text is taken first because close may change errno.
        close(dirFd);
        return false;
    }
    bool ok = true;
    // Names are gathered before anything is deleted, because removing entries while readdir runs
    // can affect which ones it still returns.
    QList<QByteArray> names;
    errno = 0;
    while (dirent *e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names << QByteArray(e->d_name);
    }
    const int fd = dirfd(dir);
    for (const QByteArray &name : std::as_const(names)) {
        struct stat st
        {
        };
        // A link to a folder reports itself as a link here and so goes to the plain unlinkat
        // branch. An entry that has vanished meanwhile counts as removed.
        if (fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            *reason = entryFailure(name, errno);
            ok = false;
            // The loop goes on after a failure to remove as much as it can; the reason kept is the
            // last one.
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int child =
                openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // The recursive call closes child on every path, so it is not closed here.
            if (child < 0 || !removeContents(child, reason)) {
                if (child < 0)
                    *reason = entryFailure(name, errno);
                ok = false;
                continue;
            }
            if (unlinkat(fd, name.constData(), AT_REMOVEDIR) != 0) {
                *reason = entryFailure(name, errno);
                ok = false;
            }
        } else if (unlinkat(fd, name.constData(), 0) != 0 && errno != ENOENT) {
            *reason = entryFailure(name, errno);
            ok = false;
        }
    }
    closedir(dir);
    return ok;
}

} // namespace

bool DeleteFolder(const QString &root, const QString &folderName, QString *error)
{
    QString folder = folderName;
    // QFileInfo gives an empty file name for "logs/", which would be refused below; a lone "/" is
    // kept and refused for that very reason.
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    const QString name = QFileInfo(folder).fileName();
    if (folder.trimmed().isEmpty() || name.isEmpty() || name == u"." || name == u".." ||
        folder.split(u'/').contains(QStringLiteral("..")))
        return fail(error, QStringLiteral("(invalid folder name)"));
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    if (root.trimmed().isEmpty() || realRoot.isEmpty())
        return fail(error, QStringLiteral("(root folder missing)"));

    const QFileInfo target(QDir(root).absoluteFilePath(folder));
    // Asked before exists() and isDir(), since both look through a link at its target.
    if (target.isSymLink())
        return fail(error, QStringLiteral("(a symbolic link is no folder)"));
    if (!target.exists() || !target.isDir())
        return fail(error, QStringLiteral("(no such folder)"));
    // The parent resolved through every link must lie inside the root (or be it).
    const QString realParent = QFileInfo(target.absolutePath()).canonicalFilePath();
    // The added slash keeps siblings out: with root "/data/app", the parent "/data/app2" does not
    // start with "/data/app/".
    if (realParent.isEmpty() ||
        (realParent != realRoot && !realParent.startsWith(realRoot + u'/')))
        return fail(error, QStringLiteral("(outside the permitted folder)"));

    // With the parent already resolved, only the last component can still be a link, and
    // O_NOFOLLOW makes open refuse that one.
    const QByteArray path = QFile::encodeName(realParent + u'/' + target.fileName());
    const int fd = open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return fail(error, errnoText(errno));
    QString reason;
    if (!removeContents(fd, &reason))
        return fail(error, reason);
    if (rmdir(path.constData()) != 0)
        return fail(error, errnoText(errno));
    return true;
}

void GetSubFolders(const QString &folder, QStringList *list)
{
    if (!list || folder.isEmpty())
        return;
    QString base = folder;
    while (base.size() > 1 && (base.endsWith(u'/') || base.endsWith(u'\\')))
        base.chop(1);
    const QDir dir(base);
    if (!dir.exists())
        return;
    const QStringList names =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString &name : names)
        list->append(base + u'/' + name);
}

QString GetHostIp(const QString &hostName)
{
    const QByteArray name = hostName.toUtf8();
    if (name.isEmpty() || name.size() > 255)
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Fixing the socket type keeps the resolver from listing the same address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    if (getaddrinfo(name.constData(), nullptr, &hints, &result) != 0 || !result)
        return {};
    QString ip;
    for (const addrinfo *a = result; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr)
            continue;
        const auto *in = reinterpret_cast<const sockaddr_in *>(a->ai_addr);
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            ip = QString::fromLatin1(text);
        break;
    }
    freeaddrinfo(result);
    return ip;
}
