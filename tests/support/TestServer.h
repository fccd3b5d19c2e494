#pragma once

#include "platform/rpc/RpcClient.h"
#include "platform/variant/OleVariant.h"
#include "server/ListDb.h"
#include "server/ServerClass.h"
#include "server/ServerContainerUnit1.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// A running service on a free loopback port over a temporary root folder:
//   <root>/data/main.mdb           the account-set list, one ZTLB row per account set
//   <root>/data/<folder>/data.mdb  copies of the built template (one operator "默认员工"
//                                  with every right and an empty password)
//   <root>/set/                    settings folder; Log.txt is the error log
// Check isValid() (or QVERIFY2(server.isValid(), qPrintable(server.error()))) first.
class TestServer final
{
public:
    struct Options
    {
        QStringList accountSets{QStringLiteral("zt001")};
        QString password = QStringLiteral("73052916480213");
        bool start = true;
        platform::rpc::RpcLimits limits;
    };

    TestServer();
    explicit TestServer(Options options);
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    bool isValid() const { return m_valid; }
    const QString &error() const { return m_error; }

    bool start(QString *error = nullptr);
    void stop();

    quint16 port() const { return m_container ? m_container->Port() : 0; }
    const QString &password() const { return m_options.password; }
    QString root() const { return m_root.path(); }
    QString dataPath() const;
    QString setPath() const;
    QString logFile() const;
    // The error log as it stands ("" when nothing was logged).
    QString logText() const;
    QString databasePath(const QString &folder) const;

    TMinuteTick &tick() { return m_tick; }
    TServerClasses &sessions() { return *m_sessions; }
    TListDb &listDb() { return m_listDb; }
    TServerContainer1 &container() { return *m_container; }

    // A client with "HostName", "Port" and "Password" set, not yet open.
    std::unique_ptr<platform::rpc::RpcClient> client() const;
    // The same, opened; null with the reason when it could not connect.
    std::unique_ptr<platform::rpc::RpcClient> connect(QString *error = nullptr) const;

    // Runs statements on an account set's database through an attachment of its own, each
    // committed; stops at the first failure.
    bool runSql(const QString &folder, const QStringList &statements, QString *error = nullptr);
    // Adds an operator who may log in (kdl = 1), stored as the server stores one (the
    // verifier of the password's digest; null for a null password); rights is the permission
    // string.
    bool addOperator(const QString &folder, const QString &id, const QString &name,
                     const QString &password, const QString &rights, QString *error = nullptr);
    // A permission string holding every right, or every right but the listed ones.
    static QString allRights(const QList<int> &except = {});

    // Calls a (VarIn, var VarOut) method; VarOut is replaced by what the server sent back.
    static bool callVar(platform::rpc::RpcClient &client, const QString &method,
                        const platform::OleVariant &varIn, platform::OleVariant &varOut);

private:
    bool prepare();

    Options m_options;
    QTemporaryDir m_root;
    TMinuteTick m_tick;
    std::unique_ptr<TServerClasses> m_sessions;
    TListDb m_listDb;
    std::unique_ptr<TServerContainer1> m_container;
    QString m_error;
    bool m_valid = false;
};

} // namespace testsupport
