/*
 * Turns the [Server] settings into a TDbServer, tests the server and the account sets' databases
 * with it, and words what the user must change when a test fails. ReadDbServer settles host, login
 * and data path; CheckDbServer and CheckAccountSets work on copies of its options, so the timeout
 * they fill in does not stick to the settings. The folder functions look up the server account's
 * group on each call and have nothing to do where it does not exist.
 */
#include "server/DbServer.h"

#include "platform/db/Services.h"
#include "shared/IniUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <vector>

#include <grp.h>
#include <ibase.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSection = QStringLiteral("Server");

// Quoted for a POSIX shell.
QString shellQuoted(const QString &text)
{
    // Within single quotes only the closing quote means anything to the shell, so it alone is
    // rewritten: it's becomes 'it'\''s'.
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return u'\'' + out + u'\'';
}

// Finds the group that bears the account's name, which need not be the account's primary group.
std::optional<gid_t> accountGroup()
{
    const QByteArray name = DbServerAccount.toLocal8Bit();
    if (const group *g = getgrnam(name.constData()))
        return g->gr_gid;
    return std::nullopt;
}

std::optional<uid_t> accountUser()
{
    const QByteArray name = DbServerAccount.toLocal8Bit();
    if (const passwd *p = getpwnam(name.constData()))
        return p->pw_uid;
    return std::nullopt;
}

// Whether this program may give a folder the account's group: root, or a member of it.
bool inAccountGroup(gid_t gid)
{
    if (geteuid() == 0 || getegid() == gid)
        return true;
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // A failing call answers -1; the searched range is then empty and the group counts as not
    // held.
    const int got = getgroups(count, groups.data());
    return std::find(groups.begin(), groups.begin() + std::max(got, 0), gid) !=
           groups.begin() + std::max(got, 0);
}

QString currentUser()
{
    if (const passwd *p = getpwuid(geteuid()))
        return QString::fromLocal8Bit(p->pw_name);
    return QString::number(geteuid());
}

QString shareCommand(const QString &folder)
{
    // The group changes first, since mode 2770 would otherwise open the folder to its former
    // group. The two-argument arg fills both places in one pass, so a "%1" in a folder name stays
    // as it is.
    return QStringLiteral("sudo chgrp %1 %2 && sudo chmod 2770 %2")
        .arg(DbServerAccount, shellQuoted(folder));
}

} // namespace

QString TDbServer::Location(const QString &folder, const QString &file) const
{
    QString path = DataPath;
    // With Host "pc/3051", DataPath "/srv/sets/" and folder "a1" the result is
    // "pc/3051:/srv/sets/a1/data.mdb".
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    path += u'/' + folder + u'/' + file;
    return IsServer() ? Host + u':' + path : path;
}

TDbServer ReadDbServer(const QString &iniFile, const QString &ownDataPath)
{
    TDbServer server;
    // Cleaned like DbDataPath in the comparison below, so a trailing slash does not make one
    // folder look like two; symbolic links are not resolved.
    const QString own = QDir::cleanPath(QDir(ownDataPath).absolutePath());
    server.Host = IniReadString(QStringLiteral("DbHost"), kSection, iniFile, QString()).trimmed();
    server.Options.password =
        IniReadString(QStringLiteral("DbPassword"), kSection, iniFile, QString());
    server.DataPath = own;
    server.SamePc = true;
    if (!server.IsServer())
        return server;
    const QString user =
        IniReadString(QStringLiteral("DbUser"), kSection, iniFile, QString()).trimmed();
    if (!user.isEmpty())
        server.Options.user = user;
    const QString path =
        IniReadString(QStringLiteral("DbDataPath"), kSection, iniFile, QString()).trimmed();
    if (!path.isEmpty()) {
        server.DataPath = path;
        server.SamePc = QDir::cleanPath(path) == own;
    }
    return server;
}

bool CheckDbServer(const TDbServer &server, QString *message)
{
    if (!server.IsServer())
        return true;
    platform::db::ConnectOptions options = server.Options;
    if (options.connectTimeoutSeconds <= 0)
        options.connectTimeoutSeconds = DbServerCheckTimeout;
    // With a timeout of 10 seconds, a failure after 9500 ms or more is reported as a timeout. A
    // timeout of zero would make that limit -500 and every failure look late, which is why it was
    // replaced above.
    QElapsedTimer clock;
    clock.start();
    QString why;
    if (platform::db::checkServiceManager(server.Host, options, &why))
        return true;
    if (!message)
        return false;
    // A listener that never speaks ends in the engine's connect timeout, which it reports as
    // a rejection; the time it took tells the two apart.
    const bool timedOut = clock.elapsed() >= options.connectTimeoutSeconds * 1000 - 500;
    if (timedOut) {
        *message = QStringLiteral("数据库服务器 %1 在 %2 秒内没有应答（连接超时）。")
                       .arg(server.Host)
                       .arg(options.connectTimeoutSeconds);
    } else {
        *message =
            QStringLiteral("数据库服务器 %1 没有接受连接。数据库服务器的回答：").arg(server.Host) +
            u'\n' + why.trimmed();
    }
    // "host:port" is read by the engine as a host and a database path.
    static const QRegularExpression colonPort(QStringLiteral("^[^\\[\\]:/]+:[0-9]+$"));
    // "db1:3050" matches and is answered with "db1/3050"; a bracketed address such as "[::1]:3050"
    // does not match.
    if (colonPort.match(server.Host).hasMatch())
        *message +=
            u'\n' + QStringLiteral("DbHost 的写法是“主机/端口”（例如 %1），不是“主机:端口”。")
                        .arg(QString(server.Host).replace(u':', u'/'));
    return false;
}

bool IsDbServerUnreachable(long engineCode)
{
    // isc_login is not in the list: a server that turns down a password has been reached.
    switch (engineCode) {
    case isc_network_error:
    case isc_net_connect_err:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_net_lookup_err:
    case isc_connect_reject:
    case isc_conn_lost:
    case isc_net_server_shutdown:
        return true;
    default:
        return false;
    }
}

QList<TUnopenedSet> CheckAccountSets(const TDbServer &server, const QList<TListedSet> &sets)
{
    platform::db::ConnectOptions options = server.Options;
    if (options.connectTimeoutSeconds <= 0)
        options.connectTimeoutSeconds = DbServerCheckTimeout;
    QList<TUnopenedSet> unopened;
    for (const TListedSet &set : sets) {
        platform::db::Database db;
        QString why;
        if (db.attach(server.Location(set.Folder), options, &why)) {
            db.detach();
            continue;
        }
        // SamePc alone would not do, because ReadDbServer sets it for the embedded engine too.
        if (server.IsServer() && server.SamePc) {
            const QString hint = DbServerAccessHint(QDir(server.DataPath).filePath(set.Folder));
            if (!hint.isEmpty())
                why += u'\n' + hint;
        }
        unopened.append({set, why.trimmed()});
    }
    return unopened;
}

bool ShareFolderWithDbServer(const QString &folder, QString *hint)
{
    const std::optional<gid_t> gid = accountGroup();
    if (!gid)
        return true;
    const QByteArray path = QFile::encodeName(folder);
    // The owner id -1 leaves the owner unchanged. If chmod fails after chown, the folder keeps its
    // new group and the hint names both steps again.
    if (chown(path.constData(), uid_t(-1), *gid) != 0 || chmod(path.constData(), 02770) != 0) {
        if (hint)
            *hint = shareCommand(folder);
        return false;
    }
    return true;
}

QString DbServerAccessHint(const QString &folder, bool folderStays)
{
    const std::optional<gid_t> gid = accountGroup();
    if (!gid)
        return {};
    const std::optional<uid_t> uid = accountUser();
    QStringList commands;
    // Every folder above needs passage for the account: as its owner, through its group, or
    // for everyone.
    QString above = QFileInfo(QDir::cleanPath(folder)).absolutePath();
    QStringList parents;
    // For "/srv/sets/a1" this gathers "/", "/srv" and "/srv/sets"; the root is its own parent,
    // which ends the loop.
    while (!above.isEmpty()) {
        parents.prepend(above);
        const QString up = QFileInfo(above).absolutePath();
        if (up == above)
            break;
        above = up;
    }
    for (const QString &dir : parents) {
        struct stat st = {};
        if (stat(QFile::encodeName(dir).constData(), &st) != 0)
            continue;
        const bool passes = (st.st_mode & S_IXOTH) || (uid && st.st_uid == *uid) ||
                            (st.st_gid == *gid && (st.st_mode & S_IXGRP));
        if (!passes)
            commands << QStringLiteral("sudo chmod o+x %1").arg(shellQuoted(dir));
    }
    struct stat st = {};
    if (stat(QFile::encodeName(folder).constData(), &st) == 0) {
        // All three bits must be there for the owner or for the group: with the account's group,
        // mode 2770 is enough and 2750 is not, as it lacks writing.
        const bool owned = uid && st.st_uid == *uid && (st.st_mode & S_IRWXU) == S_IRWXU;
        const bool grouped = st.st_gid == *gid && (st.st_mode & S_IRWXG) == S_IRWXG;
        if (!owned && !grouped) {
            // The test looks at the groups of the running process, so a user added just now is
            // still told to join until the program runs under a new login.
            if (!inAccountGroup(*gid))
                commands << QStringLiteral("sudo usermod -aG %1 %2  (%3)")
                                .arg(DbServerAccount, currentUser(),
                                     QStringLiteral("然后重新登录"));
            if (folderStays)
                commands << shareCommand(folder);
        }
    }
    if (commands.isEmpty())
        return {};
    return QStringLiteral("数据库服务器的账户 %1 无法访问文件夹，请执行：").arg(DbServerAccount) +
           u'\n' + commands.join(u'\n');
}
