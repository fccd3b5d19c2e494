/*
 * Runs a server inside the test process on files of its own. prepare() copies the built template
 * databases into a temporary folder, enters the account sets in the list database and creates the
 * container; start() then starts it, and client() and connect() supply RPC clients for its port.
 * runSql and addOperator bypass the server and attach to an account set's file directly.
 */
#include "tests/support/TestServer.h"

#include "platform/db/Database.h"
#include "server/PassHash.h"
#include "shared/MD5.h"
#include "shared/VmClasses.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>

using platform::OleVariant;

namespace testsupport {

TestServer::TestServer() : TestServer(Options{}) {}

TestServer::TestServer(Options options) : m_options(std::move(options))
{
    // Must come before prepare(), which hands the sessions to the container.
    m_sessions = std::make_unique<TServerClasses>(m_tick);
    m_valid = prepare();
    // Without the start option the object is valid but not running, and the test calls start()
    // itself.
    if (m_valid && m_options.start)
        m_valid = start(&m_error);
}

TestServer::~TestServer()
{
    if (m_container)
        m_container->StopServer();
    // The container was built on m_listDb, so it goes before that database is closed.
    m_container.reset();
    m_listDb.Close();
}

QString TestServer::dataPath() const
{
    return QDir(m_root.path()).filePath(QStringLiteral("data"));
}

QString TestServer::setPath() const
{
    return QDir(m_root.path()).filePath(QStringLiteral("set"));
}

QString TestServer::logFile() const
{
    return QDir(setPath()).filePath(QStringLiteral("Log.txt"));
}

QString TestServer::logText() const
{
    QFile file(logFile());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Each account set has a folder of its own: "a" gives data/a/data.mdb under the temporary root.
QString TestServer::databasePath(const QString &folder) const
{
    return QDir(dataPath()).filePath(folder + QStringLiteral("/data.mdb"));
}

bool TestServer::prepare()
{
    if (!m_root.isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_root.errorString();
        return false;
    }
    const QString templates = QDir(binaryDir()).filePath(QStringLiteral("data"));
    const QString accountTemplate = QDir(templates).filePath(QStringLiteral("data.mdb"));
    const QString listTemplate = QDir(templates).filePath(QStringLiteral("main.mdb"));
    if (!QFile::exists(accountTemplate) || !QFile::exists(listTemplate)) {
        m_error = QStringLiteral("the built template databases are missing in ") + templates;
        return false;
    }
    QDir().mkpath(dataPath());
    QDir().mkpath(setPath());
    auto copy = [&](const QString &from, const QString &to) {
        // QFile::copy creates no folders and does not overwrite, so a folder named twice in
        // accountSets makes the second copy fail.
        QDir().mkpath(QFileInfo(to).path());
        if (!QFile::copy(from, to)) {
            m_error = QStringLiteral("cannot copy %1 to %2").arg(from, to);
            return false;
        }
        // The copy takes over the template's permissions; a read-only template would otherwise
        // give a database that cannot be written.
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        return true;
    };
    const QString listPath = QDir(dataPath()).filePath(QStringLiteral("main.mdb"));
    if (!copy(listTemplate, listPath))
        return false;
    {
        // This connection only adds the rows and is detached before m_listDb opens the same file.
        platform::db::Database list;
        if (!list.attach(listPath, {}, &m_error))
            return false;
        // Counts the seconds added: three sets get 12:00:00, 12:00:01 and 12:00:02.
        int n = 0;
        for (const QString &folder : m_options.accountSets) {
            if (!copy(accountTemplate, databasePath(folder)))
                return false;
            // One second apart, so the list's order by creation time is the given order.
            if (!list.execute(QStringLiteral("insert into ZTLB (ZTM, ZTDIR, BZ, JLRQ) values "
                                             "(?, ?, ?, dateadd(? second to timestamp "
                                             "'2016-10-01 12:00:00'))"),
                              {OleVariant(QStringLiteral("账套 ") + folder), OleVariant(folder),
                               OleVariant(QString()), OleVariant(n++)},
                              &m_error))
                return false;
        }
        list.detach();
    }
    if (!m_listDb.Open(listPath, {}, &m_error))
        return false;

    TServerSettings settings;
    settings.DataPath = dataPath();
    settings.SetPath = setPath();
    settings.ConnectionPassword = m_options.password;
    // By the usual TCP convention 0 asks for any free port, so client() takes the number from
    // port().
    settings.Port = 0;
    settings.ListenAddress = QStringLiteral("127.0.0.1");
    settings.Limits = m_options.limits;
    m_container = std::make_unique<TServerContainer1>(*m_sessions, m_listDb, settings);
    return true;
}

bool TestServer::start(QString *error)
{
    // No container means prepare() failed; `error` stays untouched here, and the cause is in
    // m_error.
    if (!m_container)
        return false;
    return m_container->StartServer(error);
}

void TestServer::stop()
{
    if (m_container)
        m_container->StopServer();
}

// The client is set up but not opened, so a test can still change a property such as the password.
// connect() returns one already opened.
std::unique_ptr<platform::rpc::RpcClient> TestServer::client() const
{
    auto c = std::make_unique<platform::rpc::RpcClient>();
    c->setProperty(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    c->setProperty(QStringLiteral("Port"), QString::number(port()));
    c->setProperty(QStringLiteral("Password"), m_options.password);
    c->setProperty(QStringLiteral("DatasnapContext"), QStringLiteral("datasnap/"));
    c->setConnectTimeout(5000);
    c->setReadTimeout(60000);
    return c;
}

std::unique_ptr<platform::rpc::RpcClient> TestServer::connect(QString *error) const
{
    auto c = client();
    if (!c->open(error))
        return nullptr;
    return c;
}

bool TestServer::runSql(const QString &folder, const QStringList &statements, QString *error)
{
    platform::db::Database db;
    if (!db.attach(databasePath(folder), {}, error))
        return false;
    // Stops at the first failing statement, whose text goes into `error`; nothing here undoes the
    // ones before it.
    for (const QString &sql : statements) {
        QString why;
        if (!db.execute(sql, {}, &why)) {
            if (error)
                *error = sql + QStringLiteral(": ") + why;
            return false;
        }
    }
    // A failing detach counts as a failure of the whole call.
    return db.detach(error);
}

bool TestServer::addOperator(const QString &folder, const QString &id, const QString &name,
                             const QString &password, const QString &rights, QString *error)
{
    platform::db::Database db;
    if (!db.attach(databasePath(folder), {}, error))
        return false;
    // A null password stores SQL null, while an empty but non-null one stores a verifier like any
    // other. The verifier is made from the password's MD5 hex text, not from the password itself.
    const bool ok = db.execute(
        QStringLiteral("insert into ygzl (id, ygxm, kdl, mm, qx) values (?, ?, 1, ?, ?)"),
        {OleVariant(id), OleVariant(name),
         password.isNull() ? OleVariant::null()
                           : OleVariant(OperatorPass::Verifier(MD5StringHex(password))),
         OleVariant(rights)},
        error);
    // Called without `error`, so the message of a failed insert is kept.
    db.detach();
    return ok;
}

QString TestServer::allRights(const QList<int> &except)
{
    // One character per right, "1" for granted. The indexes in `except` count from 1: {1, 3} turns
    // the first and third characters to "0", and an index out of range is ignored.
    QString rights(QuanXianCount, QChar(u'1'));
    for (int index : except) {
        if (index >= 1 && index <= QuanXianCount)
            rights[index - 1] = u'0';
    }
    return rights;
}

bool TestServer::callVar(platform::rpc::RpcClient &client, const QString &method,
                         const OleVariant &varIn, OleVariant &varOut)
{
    // varOut goes both ways: its value is sent as the second parameter and then replaced by what
    // the call left there, whether the result is true or false.
    QList<OleVariant> params{varIn, varOut};
    const OleVariant result = client.call(QStringLiteral("TServerMethods1.") + method, params);
    varOut = params.at(1);
    return result.toBool();
}

} // namespace testsupport
