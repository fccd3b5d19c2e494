#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

namespace testsupport {

// A Firebird 3 server of a test's own: the server program of Debian's firebird3.0-server on a
// free loopback port, with its own configuration, security database and lock folder in a
// temporary folder, so that neither a system service nor another test is in the way.  It knows
// SYSDBA and one ordinary user (user()/password()) who may create databases, as
// docs/running.md sets one up.  When the package is not installed, isAvailable() is false and
// whyUnavailable() says what is missing (tests skip with that text).
class FirebirdServer final
{
public:
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer &) = delete;
    FirebirdServer &operator=(const FirebirdServer &) = delete;

    bool isAvailable() const { return m_available; }
    const QString &whyUnavailable() const { return m_why; }
    // Available and running.
    bool isValid() const { return m_available && isRunning(); }
    const QString &error() const { return m_error; }

    bool start(QString *error = nullptr);
    void stop();
    // Ends the server at once (SIGKILL), as a crash or a power cut would; safe from any
    // thread.  start() runs it again on the same files.
    void kill();
    bool isRunning() const;

    quint16 port() const { return m_port; }
    // "127.0.0.1/<port>", as DbHost names it.
    QString host() const;
    QString user() const { return QStringLiteral("TALLYVAN"); }
    QString password() const { return QStringLiteral("tv-5e1f0c"); }
    QString sysdbaPassword() const { return QStringLiteral("sys-9d27a4"); }
    // A folder the server may create databases in.
    QString dataFolder() const;
    // The server's own log.
    QString logText() const;

private:
    bool prepare();
    bool isql(const QStringList &args, const QByteArray &input, QString *output);

    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_process;
    std::atomic<qint64> m_pid{0};
    std::atomic<bool> m_killed{false};
    quint16 m_port = 0;
    bool m_available = false;
    QString m_why;
    QString m_error;
};

} // namespace testsupport
