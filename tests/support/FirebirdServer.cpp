/*
 * Sets up and runs a private Firebird server whose files all lie in one temporary folder. The
 * constructor checks that the programs are installed, writes the configuration and security
 * database, and then starts the server. Every process it launches gets the FIREBIRD variable set
 * to that folder, which makes it use these files and not the system's. The server can be stopped
 * in order or killed, and start() brings it up again on the same port and data.
 */
#include "tests/support/FirebirdServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace testsupport {
namespace {

const QString kServerProgram = QStringLiteral("/usr/sbin/firebird");
const QString kSecuritySql = QStringLiteral("/usr/share/firebird/3.0/security.sql");

// Asks the system for an unused port by listening on port 0. The probe gives the port up on
// return, so that the server can bind it; 0 means that none could be had.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

} // namespace

// Two kinds of failure are kept apart: a missing package leaves m_available false with the reason
// in m_why, while a set-up that goes wrong on a machine that has the package leaves it true and
// fills m_error.
FirebirdServer::FirebirdServer()
{
    if (!QFileInfo(kServerProgram).isExecutable() || !QFileInfo::exists(kSecuritySql)) {
        m_why = QStringLiteral("no Firebird server here (install firebird3.0-server)");
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty()) {
        m_why = QStringLiteral("isql-fb is missing (install firebird3.0-utils)");
        return;
    }
    m_available = true;
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    if (prepare())
        start(&m_error);
}

FirebirdServer::~FirebirdServer()
{
    stop();
}

QString FirebirdServer::host() const
{
    return QStringLiteral("127.0.0.1/%1").arg(m_port);
}

QString FirebirdServer::dataFolder() const
{
    return QDir(m_folder.path()).filePath(QStringLiteral("data"));
}

QString FirebirdServer::logText() const
{
    QFile file(QDir(m_folder.path()).filePath(QStringLiteral("firebird.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Runs isql-fb once with `input` as its standard input. `output` is filled only when the program
// has run to its end, and it holds the error messages as well, since the channels are merged.
bool FirebirdServer::isql(const QStringList &args, const QByteArray &input, QString *output)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_folder.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"),
               QDir(m_folder.path()).filePath(QStringLiteral("lock")));
    // Credentials from the developer's own environment would otherwise be used as the login.
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("isql-fb"), args);
    if (!p.waitForStarted(10000))
        return false;
    p.write(input);
    // The end of input is what makes isql-fb finish when it reads its statements from the pipe.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    *output = QString::fromLocal8Bit(p.readAll());
    // isql-fb says "Statement failed" and goes on; any such line is a failure here.
    return p.exitCode() == 0 && !output->contains(QLatin1String("Statement failed"));
}

// Must run before the first start(): it picks the port and writes the files that the server reads
// as it comes up.
bool FirebirdServer::prepare()
{
    const QString root = m_folder.path();
    QDir(root).mkpath(QStringLiteral("lock"));
    QDir(root).mkpath(QStringLiteral("data"));
    m_port = freePort();
    if (m_port == 0) {
        m_error = QStringLiteral("no free port");
        return false;
    }
    const QString security = QDir(root).filePath(QStringLiteral("security3.fdb"));
    QFile conf(QDir(root).filePath(QStringLiteral("firebird.conf")));
    if (!conf.open(QIODevice::WriteOnly)) {
        m_error = conf.errorString();
        return false;
    }
    // Written and closed before isql-fb runs, since that program reads the same configuration
    // through FIREBIRD.
    conf.write(QStringLiteral("RemoteServicePort = %1\n"
                              "RemoteBindAddress = 127.0.0.1\n"
                              "SecurityDatabase = %2\n"
                              "ServerMode = Super\n")
                   .arg(m_port)
                   .arg(security)
                   .toUtf8());
    conf.close();

    // The security database as the package's own set-up makes it, with the users set before
    // the server runs (it keeps the file open afterwards).
    QString out;
    // Three runs, each needing the one before: create the empty database, load the package's
    // security script into it, then add the users. The first failure skips the rest, and `out`
    // holds the text of the last run that finished.
    if (!isql({QStringLiteral("-q")},
              QStringLiteral("create database '%1';\n").arg(security).toUtf8(), &out) ||
        !isql({QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-i"),
               kSecuritySql, security},
              {}, &out) ||
        !isql({QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), security},
              QStringLiteral("create or alter user SYSDBA password '%1' using plugin Srp;\n"
                             "create user %2 password '%3' using plugin Srp;\n"
                             "grant create database to user %2;\n"
                             "commit;\n")
                  .arg(sysdbaPassword(), user(), password())
                  .toUtf8(),
              &out)) {
        m_error = QStringLiteral("cannot make the security database: ") + out;
        return false;
    }
    return true;
}

// Starting a running server is a success that changes nothing. When the package is missing it
// returns false and leaves `error` alone, as whyUnavailable() has the reason.
bool FirebirdServer::start(QString *error)
{
    if (!m_available)
        return false;
    // After kill() the old QProcess may not have noticed the end yet. It is waited for and dropped
    // here, and the flag is cleared in the same step, so that isRunning() speaks of the new
    // process.
    if (m_killed.exchange(false) && m_process) {
        m_process->waitForFinished(10000);
        m_process.reset();
    }
    if (isRunning())
        return true;
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_folder.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"),
               QDir(m_folder.path()).filePath(QStringLiteral("lock")));
    m_process->setProcessEnvironment(env);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // Appending keeps the output of earlier runs when a test restarts the server.
    m_process->setStandardOutputFile(QDir(m_folder.path()).filePath(QStringLiteral("server.out")),
                                     QIODevice::Append);
    // The server ends with the test, also when the test is killed.
    m_process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start(kServerProgram, {});
    if (!m_process->waitForStarted(10000)) {
        if (error)
            *error =
                QStringLiteral("the server program does not start: ") + m_process->errorString();
        m_process.reset();
        return false;
    }
    // Published only once the process has started, so kill() cannot act on a process that is not
    // there.
    m_pid = m_process->processId();
    // Ready once the port takes connections.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (m_process->state() != QProcess::Running) {
            if (error)
                *error = QStringLiteral("the server ended: ") + logText();
            m_process.reset();
            return false;
        }
        QTcpSocket probe;
        // A started process is not yet a listening one, so a plain TCP connection is tried until
        // it succeeds. A refused attempt returns quickly, and the sleep below paces the loop.
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(500)) {
            probe.disconnectFromHost();
            return true;
        }
        QThread::msleep(100);
    }
    if (error)
        *error = QStringLiteral("the server does not listen on port %1").arg(m_port);
    // A server that never listened is ended as well, so that a false result leaves no process
    // behind.
    stop();
    return false;
}

void FirebirdServer::stop()
{
    // Cleared first: once the process has ended, the system may give its number to another one,
    // and a later kill() must not hit that.
    m_pid = 0;
    m_killed = false;
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        // Gives the server 15 seconds to close its databases after SIGTERM, and forces the end
        // only after that.
        if (!m_process->waitForFinished(15000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

void FirebirdServer::kill()
{
    // Touches only the atomics and never m_process, because a QProcess may be used from its own
    // thread only. Taking the number out by exchange makes a second call do nothing.
    const qint64 pid = m_pid.exchange(0);
    if (pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0)
        m_killed = true;
}

bool FirebirdServer::isRunning() const
{
    // QProcess learns of the end later, so the flag answers for it until start() or stop() clears
    // it.
    if (m_killed)
        return false;
    return m_process && m_process->state() == QProcess::Running;
}

} // namespace testsupport
