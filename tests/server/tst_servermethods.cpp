/*
 * Runs a real service through TestServer and calls its methods over the wire, then checks the
 * answers together with the server-side state: sessions, connection pool, log text and databases.
 * Small helpers wrap request records into variants, make the call and unpack the answer. One
 * server, built in initTestCase, serves nearly all tests, so sessions, list rows and schema
 * changes left by one test are visible to those after it. A second server with a small answer
 * limit is built on first use. Some tests skip the wire and call the service object directly with
 * a leased connection, to see what gets queued for other sessions.
 */
#include "platform/db/DataPacket.h"
#include "platform/db/Transaction.h"
#include "platform/rpc/RpcError.h"
#include "shared/IniUtils.h"
#include "shared/MD5.h"
#include "shared/SCCanSuLei.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <thread>

using platform::OleVariant;
using platform::db::DataPacket;
using platform::rpc::RpcClient;
using platform::rpc::RpcLinkError;
using platform::rpc::RpcRemoteError;
using testsupport::TestServer;

// Lets RpcLimits travel in a QVariant, which the expected column of transportSettingsFromTheIni
// needs. The macro has to stand at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(platform::rpc::RpcLimits)

namespace {

// Operator present in each account set the tests log in to, without being added by initTestCase.
// Its stored password is empty, so logging in with an empty QString succeeds.
const QString Default = QStringLiteral("默认员工");

// Builds the operator record a client sends. The password goes in as its MD5 hex digest, even when
// empty, and claimed carries the rights the client says it has. The tests use claimed to show that
// the server answers from its database instead.
OleVariant userOle(const QString &name, const QString &password, const QString &claimed = {})
{
    TUser u;
    u.Name = name;
    u.Pass = MD5StringHex(password);
    u.QuanXian = claimed;
    return u.ToOle();
}

// Result of one smDlYz call, with the operator record already unpacked from out.YhOle into user.
struct Login
{
    bool ok = false;
    TsmDlYz_Out out;
    TUser user;
};

// Logs in and returns the answer in all cases, so refusals can be examined too. VarOut goes both
// ways here: it carries the operator record and an optional session ID to the server, and comes
// back with the server's ID, text and operator. Pass id to offer a session the client already
// holds.
Login login(RpcClient &client, const QString &dbDir, const QString &name, const QString &password,
            const QString &id = {})
{
    TsmDlYz_In in;
    in.DbDir = dbDir;
    Login result;
    result.out.Id = id;
    result.out.YhOle = userOle(name, password);
    OleVariant varOut = result.out.ToOle();
    result.ok = TestServer::callVar(client, "smDlYz", in.ToOle(), varOut);
    result.out.FromOle(varOut);
    result.user.FromOle(result.out.YhOle);
    return result;
}

// Fetches the next queued command of a session. A call answered with false gives a
// default-constructed TCommandInfo, so a test that must tell a refused call from an empty queue
// has to use callVar itself.
TCommandInfo poll(RpcClient &client, const QString &id)
{
    TsmGetCmd_In in;
    in.ID = id;
    OleVariant varOut;
    if (!TestServer::callVar(client, "smGetCmd", in.ToOle(), varOut))
        return {};
    return TCommandList::CmdInfoFromOle(varOut);
}

// Answer of a query call. out is unpacked on failure as well, since a failed call still reports
// its text and the results gathered before the failure.
struct Query
{
    bool ok = false;
    TsmGetSj_Out out;
};

// Sends one query request and unpacks the answer. sql is a variant array of texts whose bounds the
// server mirrors in its result. The defaults describe the plain case: set zt001, no right needed,
// the default operator. NeedQx is a byte in the record, so needQx has to lie in 0 to 255.
Query query(RpcClient &client, const QString &method, const OleVariant &sql,
            const QString &dbDir = QStringLiteral("zt001"), int needQx = QxNoneNeeded,
            const OleVariant &user = userOle(Default, QString()))
{
    TsmGetSj_in in;
    in.DbDir = dbDir;
    in.User = user;
    in.NeedQx = std::uint8_t(needQx);
    in.Sql = sql;
    // The incoming VarOut of a query is not read: send something that is no out-record.
    OleVariant varOut = QStringLiteral("ignored");
    Query result;
    result.ok = TestServer::callVar(client, method, in.ToOle(), varOut);
    result.out.FromOle(varOut);
    return result;
}

// Turns a string list into the variant array the query methods expect. With lowBound 3, two texts
// sit at indexes 3 and 4.
OleVariant texts(const QStringList &list, int lowBound = 0)
{
    QList<OleVariant> elements;
    for (const QString &t : list)
        elements.append(t);
    return OleVariant::array(elements, lowBound);
}

// Counts the threads of this process, server threads included because the server runs in the same
// process. It relies on Linux, where /proc/self/task holds one directory per thread.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

// Makes n bytes of repeatable pseudo-random data with a 32-bit xorshift. Varied content makes a
// lost, repeated or swapped block show up in a comparison, which a constant fill would hide.
QByteArray pattern(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    // The state must start non-zero: xorshift maps zero to zero, and the whole array would then be
    // one repeated byte.
    quint32 x = 88172645u;
    for (char &c : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return b;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// fills the table for the slot it is named after. Since the server is shared, the order matters:
// the tests that stop it or take its port come last, and loginLogsNoSecret damages zt004, which no
// other test uses.
class tst_ServerMethods final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void refusedConnectionsLeaveTheServerServing_data();
    void refusedConnectionsLeaveTheServerServing();

    void loginChecksTheOperator_data();
    void loginChecksTheOperator();
    void loginAnswersTheDatabasesOperator();
    void loginRefusesFoldersOutsideTheList_data();
    void loginRefusesFoldersOutsideTheList();
    void secondLoginTellsTheFirstSessionOnly();
    void loginWithAnotherSetsIdKeepsThatSession();
    void loginLogsNoSecret();

    void pollOfUnknownSessionAnswersNone();
    void pollExpiresIdleSessionsAtTheBoundary();
    void queueHoldsTheNewest31OverTheWire();
    void exitEndsTheSession();

    void operatorListOfAnAccountSet();
    void operatorListOfAMissingDatabaseFails();
    void accountSetListInCreationOrder();

    void queriesRunEveryText_data();
    void queriesRunEveryText();
    void emptyQueryListAnswersTrue();
    void secondQueryFailingKeepsTheFirstResult_data();
    void secondQueryFailingKeepsTheFirstResult();
    void queriesCannotWrite();
    void gate_data();
    void gate();
    void retryOnAFreshAttachmentDropsTheFirstText_data();
    void retryOnAFreshAttachmentDropsTheFirstText();
    void malformedRequestIsARemoteError();
    void resultsPastTheAnswerLimitAreRefused_data();
    void resultsPastTheAnswerLimitAreRefused();
    void followUpPastTheAnswerLimitQueuesNothing();
    void transportSettingsFromTheIni_data();
    void transportSettingsFromTheIni();

    void followUpQueriesFillTheCommand_data();
    void followUpQueriesFillTheCommand();
    void failingFollowUpQueuesNothing();
    void commandWithoutFollowUpsIsQueuedAsItIs();

    void versionEchoAndReverse_data();
    void versionEchoAndReverse();
    void clientProgramStream_data();
    void clientProgramStream();
    void missingClientProgramIsARemoteError();

    void stopWhileCallsRunLeavesNoThread();
    void busyPortFailsTheStart();

private:
    std::unique_ptr<RpcClient> connect();
    // A second service whose answers may hold 64 KiB of data packets.
    TestServer &tight();

    // Shared by the tests from initTestCase to cleanupTestCase. It is stopped and started again by
    // stopWhileCallsRunLeavesNoThread.
    std::unique_ptr<TestServer> m_server;
    // Null until tight() is first called, so a run that selects other tests never starts it.
    std::unique_ptr<TestServer> m_tight;
};

// Builds the second server on the first call and returns the same one afterwards. The limit is 64
// << 10 = 65536 bytes. Construction may fail without a sign here, so callers check isValid()
// before they use it.
TestServer &tst_ServerMethods::tight()
{
    if (!m_tight) {
        TestServer::Options options;
        options.limits.maxAnswerBytes = 64 << 10;
        m_tight = std::make_unique<TestServer>(options);
    }
    return *m_tight;
}

// Prepares the operators the later tests count on. Five may log in to zt001: the default one and
// the four added here. The sixth row has kdl 0 and may not. Adding an operator to zt001 changes
// the expected 5 in operatorListOfAnAccountSet, queriesRunEveryText and queriesCannotWrite.
void tst_ServerMethods::initTestCase()
{
    TestServer::Options options;
    options.accountSets = {"zt001", "zt002", "zt003", "zt004"};
    m_server = std::make_unique<TestServer>(options);
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    QString error;
    // allRights({5}) leaves out right 5. The gate test uses this operator both for a right that is
    // held (4) and for the missing one (5).
    QVERIFY2(
        m_server->addOperator("zt001", "2", "张三", "zs-pass", TestServer::allRights({5}), &error),
        qPrintable(error));
    QVERIFY2(m_server->addOperator("zt001", "3", "O'Neil", "quote", QString(), &error),
             qPrintable(error));
    QVERIFY2(m_server->addOperator("zt001", "4", "双名", "a", TestServer::allRights(), &error),
             qPrintable(error));
    QVERIFY2(m_server->addOperator("zt001", "6", "无权", "", QString(), &error), qPrintable(error));
    // Inserted with plain SQL because this row needs kdl 0. Login must answer for it as for an
    // unknown name, and the operator list must leave it out.
    QVERIFY2(m_server->runSql("zt001",
                              {"insert into ygzl (id, ygxm, kdl, mm) values ('7', '停用', 0, '')"},
                              &error),
             qPrintable(error));
}

void tst_ServerMethods::cleanupTestCase()
{
    m_tight.reset();
    m_server.reset();
}

// Opens a new client to the shared server, or logs the reason and returns null, so callers check
// the pointer first. Inside this class the name hides QObject::connect; a signal connection here
// would have to be written with QObject:: in front.
std::unique_ptr<RpcClient> tst_ServerMethods::connect()
{
    QString error;
    auto client = m_server->connect(&error);
    if (!client)
        qWarning() << "connect:" << error;
    return client;
}

// ---------------------------------------------------------------------------------------------
// Connections

void tst_ServerMethods::refusedConnectionsLeaveTheServerServing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("no password") << "none";
    QTest::newRow("wrong password") << "wrong";
    QTest::newRow("password in another case") << "case";
    QTest::newRow("garbage before the handshake") << "garbage";
    QTest::newRow("oversized frame") << "oversized";
    QTest::newRow("zlib bomb") << "bomb";
}

// Sends a bad peer at the server and then proves that it still serves both an old and a new
// client. The raw kinds bypass RpcClient, which could not produce such bytes; the password kinds
// use a client with a changed or missing property.
void tst_ServerMethods::refusedConnectionsLeaveTheServerServing()
{
    QFETCH(QString, kind);
    // Opened before the bad peer arrives, so the calls at the end show that a link already in use
    // survives the refusal.
    auto good = connect();
    QVERIFY(good);
    if (kind == "garbage" || kind == "oversized" || kind == "bomb") {
        QTcpSocket raw;
        raw.connectToHost(QStringLiteral("127.0.0.1"), m_server->port());
        QVERIFY(raw.waitForConnected(5000));
        QByteArray bytes;
        if (kind == "garbage") {
            bytes = QByteArray(64, '\xff');
        } else if (kind == "oversized") {
            // A header announcing a 1 GiB body, and a little of it.
            bytes = QByteArray::fromHex("4000000000") + QByteArray(4096, 'x');
        } else {
            // A small compressed body that inflates to 32 MiB.
            QByteArray z = qCompress(QByteArray(32 << 20, '\0'), 9).mid(4);
            // A frame starts with five bytes: the body length as a big-endian 32-bit number, then
            // a flag byte, 1 for a compressed body. The four bytes cut off above are the length
            // qCompress puts before the zlib stream, which does not belong in the frame.
            QByteArray header(5, '\0');
            qToBigEndian<quint32>(quint32(z.size()), header.data());
            header[4] = 1;
            bytes = header + z;
        }
        // The server may close the link while the bytes are still being sent, so the result of the
        // write is not checked. For the same reason the state is looked at before waiting:
        // waitForDisconnected is meant for a socket that is not yet closed.
        raw.write(bytes);
        raw.flush();
        // The server closes such a peer.
        if (raw.state() == QAbstractSocket::ConnectedState)
            raw.waitForDisconnected(10000);
        QCOMPARE(raw.state(), QAbstractSocket::UnconnectedState);
    } else {
        auto bad = m_server->client();
        // For the case row, upper-casing must really change the password. If it has no lower-case
        // letters, an "x" is appended instead, so the password sent is wrong either way.
        if (kind == "none")
            bad->removeProperty("Password");
        else if (kind == "wrong")
            bad->setProperty("Password", m_server->password() + "0");
        else
            bad->setProperty("Password", m_server->password().toUpper() == m_server->password()
                                             ? m_server->password() + "x"
                                             : m_server->password().toUpper());
        QString error;
        QVERIFY(!bad->open(&error));
        // A client whose open() failed must report a link error on a call, not a remote one: no
        // server method was reached.
        QVERIFY_THROWS_EXCEPTION(RpcLinkError, bad->call("TServerMethods1.smGetV"));
    }
    QCOMPARE(good->call("TServerMethods1.smGetV").toInt64(), TServerMethods1::ClientBuildStamp);
    auto another = connect();
    QVERIFY(another);
    QCOMPARE(another->call("TServerMethods1.EchoString", {QStringLiteral("x")}).toString(),
             QStringLiteral("x"));
}

// ---------------------------------------------------------------------------------------------
// Login

void tst_ServerMethods::loginChecksTheOperator_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("reStr");
    QTest::newRow("empty stored password, empty given") << Default << "" << true << "";
    QTest::newRow("empty stored password, one given")
        << Default << "x" << false << "用户密码错误！";
    QTest::newRow("right password") << "张三"
                                    << "zs-pass" << true << "";
    QTest::newRow("wrong password") << "张三"
                                    << "zs-Pass" << false << "用户密码错误！";
    QTest::newRow("empty password for a set one") << "张三"
                                                  << "" << false << "用户密码错误！";
    QTest::newRow("quote in the name") << "O'Neil"
                                       << "quote" << true << "";
    // The name has to reach the database as a value. Pasted into the query text, its condition
    // would match rows and the answer would no longer be that the operator does not exist.
    QTest::newRow("injection attempt") << "x' or '1'='1"
                                       << "" << false << "此用户不存在！";
    QTest::newRow("unknown operator") << "李四"
                                      << "" << false << "此用户不存在！";
    QTest::newRow("one name, once") << "双名"
                                    << "a" << true << "";
    // An operator with kdl 0 gets the same text as an unknown name, so the answer does not tell
    // that the row exists.
    QTest::newRow("may not log in") << "停用"
                                    << "" << false << "此用户不存在！";
}

// Checks the answer text and the session together. Success gives an ID of 15 digits that the
// server knows as a session; refusal leaves the ID empty.
void tst_ServerMethods::loginChecksTheOperator()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, ok);
    QFETCH(QString, reStr);
    auto client = connect();
    QVERIFY(client);
    const Login result = login(*client, "zt001", name, password);
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.out.ReStr, reStr);
    if (ok) {
        QVERIFY2(QRegularExpression("^[0-9]{15}$").match(result.out.Id).hasMatch(),
                 qPrintable(result.out.Id));
        QVERIFY(m_server->sessions().Session(result.out.Id));
    } else {
        QVERIFY(result.out.Id.isEmpty());
    }
}

// The client's own claims must not come back. It sends ID 999 and all rights, and the server has
// to answer with ID 2 and the stored rights, which lack right 5. The session also keeps the folder
// in the spelling of the list, zt001, although ZT001 was sent.
void tst_ServerMethods::loginAnswersTheDatabasesOperator()
{
    auto client = connect();
    QVERIFY(client);
    TsmDlYz_In in;
    in.DbDir = "ZT001"; // folders compare without regard to case
    TsmDlYz_Out out;
    TUser claimed;
    claimed.Name = "张三";
    claimed.Pass = MD5StringHex("zs-pass");
    claimed.ID = "999";
    claimed.QuanXian = TestServer::allRights();
    out.YhOle = claimed.ToOle();
    OleVariant varOut = out.ToOle();
    QVERIFY(TestServer::callVar(*client, "smDlYz", in.ToOle(), varOut));
    out.FromOle(varOut);
    TUser user;
    user.FromOle(out.YhOle);
    QCOMPARE(user.ID, QStringLiteral("2"));
    QCOMPARE(user.QuanXian, TestServer::allRights({5}));
    QCOMPARE(user.Name, claimed.Name);
    QCOMPARE(m_server->sessions().Session(out.Id)->DbDir, QStringLiteral("zt001"));
}

void tst_ServerMethods::loginRefusesFoldersOutsideTheList_data()
{
    QTest::addColumn<QString>("dbDir");
    QTest::newRow("empty") << "";
    QTest::newRow("parent folder") << "..";
    QTest::newRow("path") << "../data";
    QTest::newRow("absolute") << "/tmp/x";
    QTest::newRow("not in the list") << "zt999";
    QTest::newRow("list file itself") << "main.mdb";
}

// A folder name that is not in the account set list must be refused before a database is opened.
// Usable databases are put in place for some of the names, so that a refusal cannot be explained
// by a missing file.
void tst_ServerMethods::loginRefusesFoldersOutsideTheList()
{
    QFETCH(QString, dbDir);
    // Working databases wait where a pasted path would lead.
    const QString template_ = m_server->databasePath("zt001");
    // The body runs once per row, and QFile::copy does not overwrite an existing file. Without
    // these removals the copies below would fail from the second row on.
    QFile::remove(QDir(m_server->root()).filePath("data.mdb"));
    QFile::remove(m_server->databasePath("zt999"));
    QDir().mkpath(QFileInfo(m_server->databasePath("zt999")).path());
    QDir().mkpath(QDir(m_server->root()).filePath("data"));
    QVERIFY(QFile::copy(template_, QDir(m_server->root()).filePath("data.mdb")));
    QVERIFY(QFile::copy(template_, m_server->databasePath("zt999")));

    auto client = connect();
    QVERIFY(client);
    // Taken before the login because earlier tests leave sessions behind; the check is that the
    // number does not change, not that it is zero.
    const int sessions = m_server->sessions().SessionCount();
    const Login result = login(*client, dbDir, Default, QString());
    QVERIFY(!result.ok);
    QCOMPARE(result.out.ReStr, QStringLiteral("服务端出错！1"));
    QCOMPARE(m_server->sessions().SessionCount(), sessions);
    QCOMPARE(m_server->container().DbCons()->Count(dbDir), 0);

    // The same folder names through the gate of a query.
    const Query q = query(*client, "smGetSj2", texts({"select 1 from rdb$database"}), dbDir);
    QVERIFY(!q.ok);
    QCOMPARE(q.out.ReStr, QStringLiteral("服务器错误2"));
    QVERIFY(m_server->logText().contains("201101262149"));
}

// A second login of the same operator in the same set queues one notice for the first session. A
// session in another set hears nothing, though it belongs to an operator of the same name. The
// notice has to identify the new session without handing over its ID.
void tst_ServerMethods::secondLoginTellsTheFirstSessionOnly()
{
    auto first = connect();
    auto second = connect();
    auto otherSet = connect();
    QVERIFY(first && second && otherSet);
    const Login a = login(*first, "zt002", Default, QString());
    const Login c = login(*otherSet, "zt003", Default, QString());
    QVERIFY(a.ok && c.ok);
    const Login b = login(*second, "zt002", Default, QString());
    QVERIFY(b.ok);
    QVERIFY(a.out.Id != b.out.Id);

    const TCommandInfo told = poll(*first, a.out.Id);
    QCOMPARE(told.MessageID, int(cmd::LoggedInElsewhere));
    QCOMPARE(told.Par1, OleVariant(Default));
    // A poll takes the command out of the queue, so the same session gets nothing the second time.
    QCOMPARE(poll(*first, a.out.Id).MessageID, cmd::None);
    QCOMPARE(poll(*second, b.out.Id).MessageID, cmd::None);
    QCOMPARE(poll(*otherSet, c.out.Id).MessageID, cmd::None);

    // The first client learns a digest of the new ID, enough to tell it from its own ...
    QCOMPARE(told.Par2, OleVariant(SessionIdDigest(b.out.Id)));
    QVERIFY(told.Par2 != OleVariant(SessionIdDigest(a.out.Id)));
    // ... but nothing it could poll the new session with: not the ID, in no field.
    const QString carried =
        told.Par1.displayText() + u'|' + told.Par2.displayText() + u'|' + told.NeiRon.displayText();
    QVERIFY2(!carried.contains(b.out.Id, Qt::CaseInsensitive), qPrintable(carried));
    // Gives the new session something to fetch. The digest used as an ID must then return nothing
    // while the real ID returns this command; with an empty queue both polls would look alike and
    // prove nothing. The first session is named as causer and so does not get it.
    TCommandInfo change;
    change.MessageID = cmd::RecordAdded;
    change.Par1 = QStringLiteral("spzlst");
    m_server->sessions().AddCmd(a.out.Id, "zt002", change);
    QCOMPARE(poll(*first, told.Par2.displayText()).MessageID, cmd::None);
    QCOMPARE(poll(*first, b.out.Id).MessageID, int(cmd::RecordAdded));
}

// A client that offers an existing session ID while logging in to a different set keeps that
// session unchanged. The session stays with zt002, and the command queued before the second login
// can still be fetched.
void tst_ServerMethods::loginWithAnotherSetsIdKeepsThatSession()
{
    auto client = connect();
    QVERIFY(client);
    const Login b = login(*client, "zt002", Default, QString());
    QVERIFY(b.ok);
    // The empty causer matches no session, so the command reaches every session of zt002, b
    // included.
    m_server->sessions().AddCmd(QString(), "zt002",
                                TCommandInfo{1134, QStringLiteral("spzl"), {}, {}, 0});
    const Login a = login(*client, "zt003", Default, QString(), b.out.Id);
    QVERIFY(a.ok);
    QCOMPARE(a.out.Id, b.out.Id);
    const auto session = m_server->sessions().Session(b.out.Id);
    QVERIFY(session);
    QCOMPARE(session->DbDir, QStringLiteral("zt002"));
    QCOMPARE(poll(*client, b.out.Id).MessageID, 1134);
}

// Provokes three kinds of failed login and then searches the log for the passwords in both forms:
// as typed and as MD5 digest, the form in which they are sent. The service password and the digest
// of the empty password are looked for too.
void tst_ServerMethods::loginLogsNoSecret()
{
    auto client = connect();
    QVERIFY(client);
    QVERIFY(!login(*client, "zt001", "张三", "wrong-secret").ok);
    QVERIFY(!login(*client, "zt001", "张三'", "wrong-secret").ok);
    // A failing operator query writes the database's message and the text of the query.
    QString error;
    // Dropping the column makes the operator query itself fail, which is the path that logs query
    // text. The change is permanent for this server, hence a set of its own.
    QVERIFY2(m_server->runSql("zt004", {"alter table ygzl drop qx"}, &error), qPrintable(error));
    const Login broken = login(*client, "zt004", Default, "another-secret");
    QVERIFY(!broken.ok);
    QCOMPARE(broken.out.ReStr, QStringLiteral("用户验证失败！"));
    const QString log = m_server->logText();
    // Shows that the failure really wrote its entry. Without this check the search for secrets
    // would also pass on an empty log.
    QVERIFY(log.contains("201101241450"));
    for (const QString &secret : {QStringLiteral("wrong-secret"), MD5StringHex("wrong-secret"),
                                  QStringLiteral("another-secret"), MD5StringHex("another-secret"),
                                  MD5StringHex(""), m_server->password()})
        QVERIFY2(!log.contains(secret), qPrintable(secret));
}

// ---------------------------------------------------------------------------------------------
// Polling and logout

void tst_ServerMethods::pollOfUnknownSessionAnswersNone()
{
    auto client = connect();
    QVERIFY(client);
    // Polling with an ID the server does not know must neither fail nor create a session, so the
    // count is compared before and after.
    const int before = m_server->sessions().SessionCount();
    for (const QString &id :
         {QString(), QStringLiteral("000000000000000"), QStringLiteral("../../x")})
        QCOMPARE(poll(*client, id).MessageID, cmd::None);
    QCOMPARE(m_server->sessions().SessionCount(), before);
}

// Uses the settable tick to hit the limit exactly. At tick 15 the session from tick 4 is 11 old
// and is removed, while the one from tick 5 is 10 old and stays. Polling with the expired ID does
// not bring the session back.
void tst_ServerMethods::pollExpiresIdleSessionsAtTheBoundary()
{
    auto client = connect();
    QVERIFY(client);
    m_server->tick().Set(4);
    const Login idle = login(*client, "zt002", Default, QString());
    m_server->tick().Set(5);
    const Login fresh = login(*client, "zt002", Default, QString());
    m_server->tick().Set(15);
    const Login poller = login(*client, "zt003", Default, QString());
    QVERIFY(idle.ok && fresh.ok && poller.ok);
    // The poll comes from a third session in another set, so neither of the two sessions under
    // test is touched by it before they are checked.
    poll(*client, poller.out.Id);
    QVERIFY(!m_server->sessions().Session(idle.out.Id));
    QVERIFY(m_server->sessions().Session(fresh.out.Id));
    // The expired client is not told: it keeps getting "nothing".
    QCOMPARE(poll(*client, idle.out.Id).MessageID, cmd::None);
    QVERIFY(!m_server->sessions().Session(idle.out.Id));
    // The tick is shared with the other tests through the server. Left at 15, it would influence
    // when their sessions expire.
    m_server->tick().Set(0);
    // Move every session of this test out of the way of the others.
    for (const QString &id : {idle.out.Id, fresh.out.Id, poller.out.Id})
        m_server->sessions().FreeSc(id);
}

// Queues 32 numbered commands for one session that does not poll. Number 1 is pushed out and 2 to
// 32 come back in order, which makes 31.
void tst_ServerMethods::queueHoldsTheNewest31OverTheWire()
{
    auto client = connect();
    QVERIFY(client);
    const Login me = login(*client, "zt003", Default, QString());
    QVERIFY(me.ok);
    for (int i = 1; i <= 32; ++i)
        m_server->sessions().AddCmd("someone", "zt003",
                                    TCommandInfo{1135, QString::number(i), {}, {}, 0});
    // Sent while the queue is full. This command neither pushes out number 2 nor turns up at the
    // end, as the polls below show.
    m_server->sessions().AddCmd("someone", "zt003",
                                TCommandInfo{cmd::ExcelImported, {}, {}, {}, 0});
    for (int i = 2; i <= 32; ++i)
        QCOMPARE(poll(*client, me.out.Id).Par1, OleVariant(QString::number(i)));
    QCOMPARE(poll(*client, me.out.Id).MessageID, cmd::None);
}

// Ending a session is answered with true whether or not the ID is known, so a client can log out
// again without an error. A VarIn that is no record gives false, and the last call shows that the
// link still works after it.
void tst_ServerMethods::exitEndsTheSession()
{
    auto client = connect();
    QVERIFY(client);
    const Login me = login(*client, "zt001", Default, QString());
    QVERIFY(me.ok);
    TsmExit_in in;
    in.ID = me.out.Id.toUpper();
    OleVariant varOut;
    QVERIFY(TestServer::callVar(*client, "smExit", in.ToOle(), varOut));
    QVERIFY(!m_server->sessions().Session(me.out.Id));
    // Unknown: true.  Not in the record's form: false, and the link stays.
    in.ID = "nobody";
    QVERIFY(TestServer::callVar(*client, "smExit", in.ToOle(), varOut));
    QVERIFY(!TestServer::callVar(*client, "smExit", QStringLiteral("bare"), varOut));
    QVERIFY(m_server->logText().contains("201105060822"));
    QVERIFY(TestServer::callVar(*client, "smExit", in.ToOle(), varOut));
}

// ---------------------------------------------------------------------------------------------
// Lists

void tst_ServerMethods::operatorListOfAnAccountSet()
{
    auto client = connect();
    QVERIFY(client);
    TsmGetYhLb_In in;
    in.DbDir = "zt001";
    OleVariant varOut;
    QVERIFY(TestServer::callVar(*client, "smGetYhLb", in.ToOle(), varOut));
    QString error;
    const auto packet = DataPacket::fromXml(varOut.toString(), &error);
    QVERIFY2(packet, qPrintable(error));
    QStringList names;
    for (int r = 0; r < packet->rowCount(); ++r)
        names << packet->value(r, 0).toString();
    // Only operators who may log in; "停用" may not.
    QVERIFY(names.contains(Default));
    QVERIFY(names.contains("O'Neil"));
    QVERIFY(!names.contains("停用"));
    // The default operator plus the four from initTestCase who may log in.
    QCOMPARE(names.size(), 5);
}

// A set can be listed while its database does not exist. The call must then answer false, leave
// VarOut as it was sent and keep no connection for the folder in the pool. The added list row
// stays for the rest of the run; accountSetListInCreationOrder tolerates it because it compares
// the first three rows.
void tst_ServerMethods::operatorListOfAMissingDatabaseFails()
{
    auto client = connect();
    QVERIFY(client);
    // Listed, but its database is gone.
    QString error;
    platform::db::Database list;
    QVERIFY2(list.attach(QDir(m_server->dataPath()).filePath("main.mdb"), {}, &error),
             qPrintable(error));
    QVERIFY2(
        list.execute("insert into ZTLB (ZTM, ZTDIR, JLRQ) values ('空', 'zt404', '2030-01-01')", {},
                     &error),
        qPrintable(error));
    // The test's own attachment to the list database is closed before the server is asked to read
    // the new row.
    list.detach();
    TsmGetYhLb_In in;
    in.DbDir = "zt404";
    OleVariant varOut = QStringLiteral("unchanged");
    QVERIFY(!TestServer::callVar(*client, "smGetYhLb", in.ToOle(), varOut));
    QCOMPARE(varOut, OleVariant(QStringLiteral("unchanged")));
    QVERIFY(m_server->logText().contains("201101231811"));
    QCOMPARE(m_server->container().DbCons()->Count("zt404"), 0);
}

// Checks the order of the list, then the answer while the list connection is closed. The column is
// looked up by name, so its position in the packet does not matter.
void tst_ServerMethods::accountSetListInCreationOrder()
{
    auto client = connect();
    QVERIFY(client);
    // This method takes VarOut alone. The call writes the answer back into the list element, which
    // is why the list is a variable and not a temporary.
    QList<OleVariant> params{OleVariant()};
    QVERIFY(client->call("TServerMethods1.smGetZtLst", params).toBool());
    QString error;
    const auto packet = DataPacket::fromXml(params.at(0).toString(), &error);
    QVERIFY2(packet, qPrintable(error));
    const int dir = packet->fieldIndex(QStringLiteral("ztdir"));
    QVERIFY(dir >= 0);
    QVERIFY(packet->rowCount() >= 3);
    QCOMPARE(packet->value(0, dir).toString(), QStringLiteral("zt001"));
    QCOMPARE(packet->value(1, dir).toString(), QStringLiteral("zt002"));
    QCOMPARE(packet->value(2, dir).toString(), QStringLiteral("zt003"));

    // Without the list connection: false, VarOut unchanged.
    m_server->listDb().Close();
    params = {OleVariant(QStringLiteral("before"))};
    const bool ok = client->call("TServerMethods1.smGetZtLst", params).toBool();
    // The connection is opened again before ok is judged. A failing QVERIFY returns at once, and
    // the shared server would be left without its list for the tests that follow.
    QVERIFY2(m_server->listDb().Open(QDir(m_server->dataPath()).filePath("main.mdb"), {}, &error),
             qPrintable(error));
    QVERIFY(!ok);
    QCOMPARE(params.at(0), OleVariant(QStringLiteral("before")));
    QVERIFY(m_server->logText().contains("201101201346"));
}

// ---------------------------------------------------------------------------------------------
// Queries

void tst_ServerMethods::queriesRunEveryText_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("lowBound");
    QTest::newRow("xml, from 0") << "smGetSj2" << 0;
    QTest::newRow("xml, from 3") << "smGetSj2" << 3;
    QTest::newRow("binary, from 0") << "smGetSj1" << 0;
    QTest::newRow("binary, from 1") << "smGetSj1" << 1;
    // Bounds ending at the top of the int range: the walk stops there.
    QTest::newRow("xml, at the top of int") << "smGetSj2" << std::numeric_limits<int>::max() - 1;
    // Two texts then sit at 2147483646 and 2147483647. A loop that increments its index past the
    // high bound would overflow int.
    QTest::newRow("binary, at the top of int") << "smGetSj1" << std::numeric_limits<int>::max() - 1;
}

// Each text yields one packet at the same index, so the answer has the bounds of the request.
// smGetSj1 delivers packets in binary form and smGetSj2 as XML; both must decode to the same
// values.
void tst_ServerMethods::queriesRunEveryText()
{
    QFETCH(QString, method);
    QFETCH(int, lowBound);
    auto client = connect();
    QVERIFY(client);
    const QString first = "select ygxm from ygzl where id = '1'";
    const QString second = "select count(*) as n from ygzl where kdl = 1";
    const Query q = query(*client, method, OleVariant::array({first, second}, lowBound));
    QVERIFY(q.ok);
    QCOMPARE(q.out.ReStr, QString());
    QCOMPARE(q.out.JgData.lowBound(), lowBound);
    QCOMPARE(q.out.JgData.highBound(), lowBound + 1);
    QList<DataPacket> packets;
    // The two indexes are written out instead of counted, because with the top-of-int rows an
    // increment after the last one would overflow here as well.
    for (const int i : {lowBound, lowBound + 1}) {
        QString error;
        const auto p = method == "smGetSj1"
                           ? DataPacket::fromBinary(q.out.JgData.at(i).toBytes(), &error)
                           : DataPacket::fromXml(q.out.JgData.at(i).toString(), &error);
        QVERIFY2(p, qPrintable(error));
        packets << *p;
    }
    QCOMPARE(packets[0].value(0, 0).toString(), Default);
    QCOMPARE(packets[1].value(0, 0).toInt64(), 5);
}

// No text to run counts as success. The answer is still an array, with no elements, so a client
// can walk it as usual.
void tst_ServerMethods::emptyQueryListAnswersTrue()
{
    auto client = connect();
    QVERIFY(client);
    for (const QString method : {"smGetSj1", "smGetSj2"}) {
        const Query q = query(*client, method, OleVariant::array({}));
        QVERIFY(q.ok);
        QVERIFY(q.out.JgData.isArray());
        QCOMPARE(q.out.JgData.elementCount(), 0);
    }
}

void tst_ServerMethods::secondQueryFailingKeepsTheFirstResult_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("binary") << "smGetSj1";
    QTest::newRow("xml") << "smGetSj2";
}

// Queries run in order and stop at the first failure. Of three texts the first keeps its packet,
// the second fails, and the third stays empty although it is valid on its own.
void tst_ServerMethods::secondQueryFailingKeepsTheFirstResult()
{
    QFETCH(QString, method);
    auto client = connect();
    QVERIFY(client);
    const Query q = query(*client, method,
                          texts({"select ygxm from ygzl where id = '1'",
                                 "select nothing from nowhere", "select ygxm from ygzl"}));
    QVERIFY(!q.ok);
    QCOMPARE(q.out.ReStr, QStringLiteral("201101261431数据库查询失败！"));
    QVERIFY(!q.out.JgData.at(0).isEmpty());
    QVERIFY(q.out.JgData.at(1).isEmpty());
    QVERIFY(q.out.JgData.at(2).isEmpty());
    QVERIFY(m_server->logText().contains(" ML:select nothing from nowhere"));
    // The connection was not broken by the failure: the next query gets the same kind of answer.
    QVERIFY(query(*client, method, texts({"select 1 from rdb$database"})).ok);
}

// The query methods must refuse statements that change data. The operator count at the end would
// read 0 instead of 5 if the update or the delete had taken effect.
void tst_ServerMethods::queriesCannotWrite()
{
    auto client = connect();
    QVERIFY(client);
    for (const QString &statement :
         {QStringLiteral("update ygzl set kdl = 0"), QStringLiteral("delete from ygzl"),
          QStringLiteral("insert into ygzl (id, ygxm) values ('99', 'x')")}) {
        const Query q = query(*client, "smGetSj2", OleVariant::array({statement}));
        QVERIFY2(!q.ok, qPrintable(statement));
    }
    const Query count =
        query(*client, "smGetSj2", texts({"select count(*) from ygzl where kdl = 1"}));
    QVERIFY(count.ok);
    QString error;
    QCOMPARE(DataPacket::fromXml(count.out.JgData.at(0).toString(), &error)->value(0, 0).toInt64(),
             5);
}

void tst_ServerMethods::gate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("claimed");
    QTest::addColumn<int>("needQx");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("reStr");
    const QString all = TestServer::allRights();
    QTest::newRow("held right") << "张三"
                                << "zs-pass"
                                << "" << 4 << true << "";
    // The client claims all rights, but the decision rests on the stored ones, which lack right 5.
    // The answer names the missing right.
    QTest::newRow("database lacks it, client claims it")
        << "张三"
        << "zs-pass" << all << 5 << false << QxServerText(5);
    // Index 2 passes for an operator without rights. The password is still checked for it, as the
    // wrong password row with the same index shows.
    QTest::newRow("no rights, none needed") << "无权"
                                            << ""
                                            << "" << 2 << true << "";
    QTest::newRow("no rights, claimed") << "无权"
                                        << "" << all << 3 << false << QxServerText(3);
    // Indexes 0 and 45 are refused although the client claims all rights, each with the text for
    // its own index.
    QTest::newRow("index 0") << Default << "" << all << 0 << false << QxServerText(0);
    QTest::newRow("index 45") << Default << "" << all << 45 << false << QxServerText(45);
    QTest::newRow("wrong password") << "张三"
                                    << "nope" << all << 2 << false << "用户密码错误！";
    QTest::newRow("unknown operator") << "nobody"
                                      << "" << all << 2 << false << "此用户不存在！";
}

// Runs one query through the rights check, then watches the pool. Refused requests must give their
// connection back just as successful ones do, so the same call is repeated for the refusing rows
// too.
void tst_ServerMethods::gate()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, claimed);
    QFETCH(int, needQx);
    QFETCH(bool, ok);
    QFETCH(QString, reStr);
    auto client = connect();
    QVERIFY(client);
    const Query q = query(*client, "smGetSj2", texts({"select 1 from rdb$database"}), "zt001",
                          needQx, userOle(name, password, claimed));
    QCOMPARE(q.ok, ok);
    QCOMPARE(q.out.ReStr, reStr);
    // Every lease went back: a burst of calls never needs more connections than run at once.
    TDbCons *pool = m_server->container().DbCons();
    // Read after the first call, which may itself have opened a connection. Five more calls, one
    // after another, must not add to it.
    const int held = pool->Count("zt001");
    for (int i = 0; i < 5; ++i)
        query(*client, "smGetSj2", texts({"select 1 from rdb$database"}), "zt001", needQx,
              userOle(name, password, claimed));
    QCOMPARE(pool->Count("zt001"), held);
}

void tst_ServerMethods::retryOnAFreshAttachmentDropsTheFirstText_data()
{
    QTest::addColumn<bool>("asLogin");
    QTest::newRow("rights gate") << false;
    QTest::newRow("login") << true;
}

// The pooled attachments are cut off by the engine (as a restarted database server does): the
// request runs again on a fresh one and answers without the first attempt's failure text.
void tst_ServerMethods::retryOnAFreshAttachmentDropsTheFirstText()
{
    QFETCH(bool, asLogin);
    auto client = connect();
    QVERIFY(client);
    // Puts a connection to zt003 into the pool, so that there is an attachment to cut off. Without
    // one the request would open a fresh connection anyway and no retry would take place.
    QVERIFY(login(*client, "zt003", Default, QString()).ok);
    QVERIFY(m_server->container().DbCons()->Count("zt003") > 0);
    QString error;
    // In Firebird, deleting a row of mon$attachments ends that attachment. The condition spares
    // the connection that runs the statement. The pool does not learn of this and hands out the
    // dead connection on the next request.
    QVERIFY2(m_server->runSql("zt003",
                              {"delete from mon$attachments "
                               "where mon$attachment_id <> current_connection"},
                              &error),
             qPrintable(error));
    if (asLogin) {
        const Login again = login(*client, "zt003", Default, QString());
        QVERIFY(again.ok);
        QCOMPARE(again.out.ReStr, QString());
    } else {
        const Query q = query(*client, "smGetSj2", texts({"select 1 from rdb$database"}), "zt003");
        QVERIFY(q.ok);
        QCOMPARE(q.out.ReStr, QString());
    }
}

// Requests the server cannot unpack come back as remote errors, which differ from a false answer
// and from a lost link. The cases are a VarIn that is no record, a query element that is no text,
// a wrong number of parameters and an unknown method. The same client then makes an ordinary call
// to show that the link is intact.
void tst_ServerMethods::malformedRequestIsARemoteError()
{
    auto client = connect();
    QVERIFY(client);
    TDbCons *pool = m_server->container().DbCons();
    const int held = pool->Count("zt001");
    TsmGetSj_in in;
    in.DbDir = "zt001";
    in.User = userOle(Default, QString());
    in.NeedQx = 2;
    // A well-formed record whose single query is the number 5. It is refused at a later point than
    // the plain string, since the record itself unpacks.
    in.Sql = OleVariant::array({OleVariant(5)});
    for (const OleVariant &varIn : {OleVariant(QStringLiteral("no record")), in.ToOle()}) {
        QList<OleVariant> params{varIn, OleVariant()};
        QVERIFY_THROWS_EXCEPTION(RpcRemoteError, client->call("TServerMethods1.smGetSj2", params));
    }
    QList<OleVariant> wrongCount{OleVariant()};
    QVERIFY_THROWS_EXCEPTION(RpcRemoteError, client->call("TServerMethods1.smGetSj2", wrongCount));
    QVERIFY_THROWS_EXCEPTION(RpcRemoteError, client->call("TServerMethods1.smNoSuchMethod"));
    QCOMPARE(client->call("TServerMethods1.smGetV").toInt64(), TServerMethods1::ClientBuildStamp);
    // No lease was left behind by the failed calls.
    TDbConLease a, b;
    for (int i = 0; i < held; ++i) {
        TDbConLease lease;
        QVERIFY(pool->GetCon("zt001", lease));
    }
    QCOMPARE(pool->Count("zt001"), held);
}

// ---------------------------------------------------------------------------------------------
// Data sync

namespace {
// Rows of about 18 bytes each in the XML form: 10 fit in 64 KiB, 2000 twice do not, 5000 never.
QString typeNames(int rows)
{
    // The cross join multiplies the rows of one system table, so large results need no test data.
    // At about 18 bytes a row, 2000 rows take some 36000 bytes and fit in 65536; two such results
    // take 72000 and do not; 5000 rows take 90000 and fail alone.
    return QStringLiteral("select first %1 a.rdb$type_name from rdb$types a, rdb$types b")
        .arg(rows);
}
} // namespace

void tst_ServerMethods::resultsPastTheAnswerLimitAreRefused_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<bool>("ok");
    for (const char *method : {"smGetSj1", "smGetSj2"}) {
        const QString m = QLatin1String(method);
        QTest::addRow("%s, small result", method) << m << QStringList{typeNames(10)} << true;
        QTest::addRow("%s, one large result", method) << m << QStringList{typeNames(5000)} << false;
        // Each result fits by itself, so this row fails if the limit is applied per packet instead
        // of to the whole answer.
        QTest::addRow("%s, two that pass it together", method)
            << m << QStringList{typeNames(2000), typeNames(2000)} << false;
    }
}

// The rows stop being read once the packets pass the limit: the method answers False with a
// text the client shows, the link stays, and the next query works.
void tst_ServerMethods::resultsPastTheAnswerLimitAreRefused()
{
    QFETCH(QString, method);
    QFETCH(QStringList, sql);
    QFETCH(bool, ok);
    QVERIFY2(tight().isValid(), qPrintable(tight().error()));
    QString error;
    auto client = tight().connect(&error);
    QVERIFY2(client, qPrintable(error));
    const Query q = query(*client, method, texts(sql));
    QCOMPARE(q.ok, ok);
    // The text is built from the limit in force, so it must be asked for with the same 64 << 10
    // that tight() sets.
    QCOMPARE(q.out.ReStr, ok ? QString() : TServerMethods1::TooLargeText(64 << 10));
    if (!ok)
        QVERIFY(tight().logText().contains(QStringLiteral("the result passed")));
    QVERIFY(client->isOpen());
    // The refusal must not leave the connection or the method in a state that spoils a following
    // small query.
    QVERIFY(query(*client, method, texts({typeNames(1)})).ok);
}

// The answer limit also covers results attached to a queued command. If they pass it, TongBuCmd
// answers false, resets the command and queues nothing for the other session; a small result
// afterwards is queued normally.
void tst_ServerMethods::followUpPastTheAnswerLimitQueuesNothing()
{
    QVERIFY2(tight().isValid(), qPrintable(tight().error()));
    TServerMethods1 &methods = tight().container().ServerMethods();
    QString causer, other;
    // AddSc writes the new session's ID into the string it is given, so causer and other are empty
    // before the call and valid IDs after it.
    tight().sessions().AddSc(causer, "zt001");
    tight().sessions().AddSc(other, "zt001");
    TDbConLease lease;
    QVERIFY(tight().container().DbCons()->GetCon("zt001", lease));
    TCommandInfo c{1134, QStringLiteral("ygzl"), QString(), OleVariant(), 0};
    QVERIFY(!methods.TongBuCmd(causer, c, lease, OleVariant::array({typeNames(5000)})));
    QCOMPARE(c.MessageID, cmd::None);
    QCOMPARE(tight().sessions().Session(other)->PendingCommands, 0);
    // Built again from scratch, because the failed call has reset the command.
    c = TCommandInfo{1134, QStringLiteral("ygzl"), QString(), OleVariant(), 0};
    QVERIFY(methods.TongBuCmd(causer, c, lease, OleVariant::array({typeNames(10)})));
    QCOMPARE(tight().sessions().Session(other)->PendingCommands, 1);
    for (const QString &id : {causer, other})
        tight().sessions().FreeSc(id);
}

void tst_ServerMethods::transportSettingsFromTheIni_data()
{
    using platform::rpc::RpcCompression;
    using platform::rpc::RpcLimits;
    // RpcLimits can be a column type because of the metatype declaration at the top.
    QTest::addColumn<QStringList>("lines"); // key=value of section [Server]
    QTest::addColumn<RpcLimits>("expected");
    const RpcLimits defaults;
    QTest::newRow("nothing set") << QStringList() << defaults;
    RpcLimits set = defaults;
    // Sizes in MB become bytes by a shift of 20: 256 gives 268435456. The LL suffix keeps the
    // arithmetic in 64 bits.
    set.requestBudgetBytes = 256LL << 20;
    // MaxRequestMB is one key but sets two limits, the body and the frame.
    set.maxBodyBytes = set.maxFrameBytes = 100LL << 20;
    set.maxAnswerBytes = 8LL << 20;
    set.handshakeTimeoutMs = 2000;
    set.maxPendingHandshakes = 10;
    set.maxPendingPerAddress = 3;
    set.compression = {RpcCompression::Mode::Always, 4096};
    QTest::newRow("every key") << QStringList{"RequestBudgetMB=256",     "MaxRequestMB=100",
                                              "MaxAnswerMB=8",           "HandshakeTimeoutMs=2000",
                                              "MaxPendingHandshakes=10", "MaxPendingPerAddress=3",
                                              "Compression=always",      "CompressAbove=4096"}
                               << set;
    RpcLimits never = defaults;
    never.compression.mode = RpcCompression::Mode::Never;
    // The value of Compression is read without regard to case: always and NEVER are both accepted.
    QTest::newRow("compression off") << QStringList{"Compression=NEVER"} << never;
    // Zero, a negative number, a word where a number belongs and an unknown mode each leave the
    // default in place. A bad line neither stops the reading nor produces a limit of zero.
    QTest::newRow("unusable values keep the defaults")
        << QStringList{"RequestBudgetMB=0", "MaxAnswerMB=-5", "HandshakeTimeoutMs=soon",
                       "Compression=sometimes"}
        << defaults;
}

// Writes the lines into a fresh ini file and compares what the reader makes of them. The row
// without lines never creates the file, so it also covers a missing one. A new field of RpcLimits
// needs its own comparison here, as the fields are compared one by one.
void tst_ServerMethods::transportSettingsFromTheIni()
{
    QFETCH(QStringList, lines);
    QFETCH(platform::rpc::RpcLimits, expected);
    QTemporaryDir dir;
    const QString ini = dir.filePath("Set.Ini");
    // Splits at the first equals sign: "MaxRequestMB=100" gives the key MaxRequestMB and the value
    // 100.
    for (const QString &line : lines)
        QVERIFY(IniWriteString(line.section('=', 0, 0), "Server", line.section('=', 1), ini));
    const platform::rpc::RpcLimits got = ReadTransportLimits(ini);
    QCOMPARE(got.requestBudgetBytes, expected.requestBudgetBytes);
    QCOMPARE(got.maxBodyBytes, expected.maxBodyBytes);
    QCOMPARE(got.maxFrameBytes, expected.maxFrameBytes);
    QCOMPARE(got.maxAnswerBytes, expected.maxAnswerBytes);
    QCOMPARE(got.handshakeTimeoutMs, expected.handshakeTimeoutMs);
    QCOMPARE(got.maxPendingHandshakes, expected.maxPendingHandshakes);
    QCOMPARE(got.maxPendingPerAddress, expected.maxPendingPerAddress);
    QCOMPARE(int(got.compression.mode), int(expected.compression.mode));
    QCOMPARE(got.compression.above, expected.compression.above);
}

void tst_ServerMethods::followUpQueriesFillTheCommand_data()
{
    QTest::addColumn<int>("lowBound");
    QTest::newRow("from 3") << 3;
    // Three elements then end exactly at 2147483647, the largest int.
    QTest::newRow("at the top of int") << std::numeric_limits<int>::max() - 2;
}

// TongBuCmd runs the follow-up queries on the given connection, stores the packets in the command
// and queues it for the other sessions of the set. Three sessions show who gets it: the causer
// does not, another one in zt002 does, one in zt003 does not.
void tst_ServerMethods::followUpQueriesFillTheCommand()
{
    QFETCH(int, lowBound);
    TServerMethods1 &methods = m_server->container().ServerMethods();
    QString causer, other, elsewhere;
    m_server->sessions().AddSc(causer, "zt002");
    m_server->sessions().AddSc(other, "zt002");
    m_server->sessions().AddSc(elsewhere, "zt003");
    TDbConLease lease;
    QVERIFY(m_server->container().DbCons()->GetCon("zt002", lease));

    TCommandInfo c{1134, QStringLiteral("ygzl"), QString(), OleVariant(), 42};
    const OleVariant openSql =
        OleVariant::array({QStringLiteral("  select ygxm from ygzl where id = '1'  "),
                           QStringLiteral("   "), QStringLiteral("select count(*) from ygzl")},
                          lowBound);
    QVERIFY(methods.TongBuCmd(causer, c, lease, openSql));
    QCOMPARE(c.MessageID, 1134);
    QCOMPARE(c.NeiRon.lowBound(), lowBound);
    QCOMPARE(c.NeiRon.highBound(), lowBound + 2);
    // A text of blanks runs nothing but keeps its place, so the third result stays at its own
    // index. Blanks around a real query, as in the first text, do no harm.
    QVERIFY(c.NeiRon.at(lowBound + 1).isEmpty());
    QString error;
    QCOMPARE(DataPacket::fromXml(c.NeiRon.at(lowBound).toString(), &error)->value(0, 0).toString(),
             Default);
    QVERIFY(DataPacket::fromXml(c.NeiRon.at(lowBound + 2).toString(), &error));

    // The queued command equals the one returned to the caller, results included.
    QCOMPARE(m_server->sessions().GetCmd(other), c);
    QCOMPARE(m_server->sessions().GetCmd(causer).MessageID, cmd::None);
    QCOMPARE(m_server->sessions().GetCmd(elsewhere).MessageID, cmd::None);
    for (const QString &id : {causer, other, elsewhere})
        m_server->sessions().FreeSc(id);
}

// If one follow-up fails, the whole command is dropped, even though the query before it succeeded:
// other sessions must not receive half of the data. A writing statement counts as a failure in the
// same way as a faulty one.
void tst_ServerMethods::failingFollowUpQueuesNothing()
{
    TServerMethods1 &methods = m_server->container().ServerMethods();
    QString causer, other;
    m_server->sessions().AddSc(causer, "zt002");
    m_server->sessions().AddSc(other, "zt002");
    TDbConLease lease;
    QVERIFY(m_server->container().DbCons()->GetCon("zt002", lease));
    for (const QString &bad :
         {QStringLiteral("select nothing from nowhere"), QStringLiteral("delete from ygzl")}) {
        TCommandInfo c{1135, QStringLiteral("ygzl"), QString(), OleVariant(), 0};
        QVERIFY(!methods.TongBuCmd(
            causer, c, lease,
            OleVariant::array({QStringLiteral("select 1 from rdb$database"), bad})));
        QCOMPARE(c.MessageID, cmd::None);
        QCOMPARE(m_server->sessions().Session(other)->PendingCommands, 0);
        QVERIFY(m_server->logText().contains(" sql:" + bad));
    }
    QString error;
    // The leased connection must remain usable after both failures, because the caller goes on
    // holding it.
    QVERIFY(lease.Database().query("select count(*) from ygzl", {}, &error));
    for (const QString &id : {causer, other})
        m_server->sessions().FreeSc(id);
}

// A value that is no array means there are no follow-ups. The command is then queued untouched and
// keeps the content the caller had put into NeiRon.
void tst_ServerMethods::commandWithoutFollowUpsIsQueuedAsItIs()
{
    TServerMethods1 &methods = m_server->container().ServerMethods();
    QString causer, other;
    m_server->sessions().AddSc(causer, "zt002");
    m_server->sessions().AddSc(other, "zt002");
    TDbConLease lease;
    // The pool takes the folder name without regard to case, as the login does.
    QVERIFY(m_server->container().DbCons()->GetCon("ZT002", lease));
    const TCommandInfo sent{1136, QStringLiteral("shdzbst"), QStringLiteral("42"),
                            OleVariant(QStringLiteral("as it was")), 7};
    TCommandInfo c = sent;
    QVERIFY(methods.TongBuCmd(causer, c, lease, OleVariant(QStringLiteral("no array"))));
    QCOMPARE(c, sent);
    QCOMPARE(m_server->sessions().GetCmd(other), sent);
    for (const QString &id : {causer, other})
        m_server->sessions().FreeSc(id);
}

// ---------------------------------------------------------------------------------------------
// Small methods

void tst_ServerMethods::versionEchoAndReverse_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reversed");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("ascii") << "abc"
                           << "cba";
    QTest::newRow("chinese") << "送货单"
                             << "单货送";
    // U+20BB7 takes two UTF-16 units. Reversing unit by unit would swap its surrogates and destroy
    // the character, so the expected result keeps the pair in order between b and a.
    QTest::newRow("outside the basic plane")
        << QString::fromUcs4(U"a\U00020BB7b") << QString::fromUcs4(U"b\U00020BB7a");
}

void tst_ServerMethods::versionEchoAndReverse()
{
    QFETCH(QString, value);
    QFETCH(QString, reversed);
    auto client = connect();
    QVERIFY(client);
    QCOMPARE(client->call("TServerMethods1.EchoString", {value}).toString(), value);
    QCOMPARE(client->call("TServerMethods1.ReverseString", {value}).toString(), reversed);
    QCOMPARE(client->call("TServerMethods1.smGetV").toInt64(), TServerMethods1::ClientBuildStamp);
}

void tst_ServerMethods::clientProgramStream_data()
{
    QTest::addColumn<int>("size");
    // The sizes cover an empty file, both sides of 1 KiB and a file of 5242880 bytes that cannot
    // pass in one small block.
    QTest::newRow("empty") << 0;
    QTest::newRow("1024") << 1024;
    QTest::newRow("1025") << 1025;
    QTest::newRow("5 MB") << 5 * 1024 * 1024;
}

// Places a file where the server looks for the client program and expects the stream to return
// exactly its bytes. An empty file is a valid answer, unlike a missing one.
void tst_ServerMethods::clientProgramStream()
{
    QFETCH(int, size);
    const QByteArray bytes = pattern(size);
    QFile file(QDir(m_server->setPath()).filePath("app2.tmp"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    // Closing writes out what QFile still buffers. If the server read the file earlier, it could
    // see fewer bytes than were written.
    file.close();
    auto client = connect();
    QVERIFY(client);
    QCOMPARE(client->callStream("TServerMethods1.smGetFileStream"), bytes);
    QFile::remove(file.fileName());
}

void tst_ServerMethods::missingClientProgramIsARemoteError()
{
    // Makes sure the file is absent whatever ran before. The result is ignored, since the file may
    // already be gone.
    QFile::remove(QDir(m_server->setPath()).filePath("app2.tmp"));
    auto client = connect();
    QVERIFY(client);
    QVERIFY_THROWS_EXCEPTION(RpcRemoteError, client->callStream("TServerMethods1.smGetFileStream"));
    QCOMPARE(client->call("TServerMethods1.EchoString", {QStringLiteral("still here")}).toString(),
             QStringLiteral("still here"));
}

// ---------------------------------------------------------------------------------------------
// Stop and start

void tst_ServerMethods::stopWhileCallsRunLeavesNoThread()
{
    // Taken while the server is running, so the number already includes its threads.
    const int threadsBefore = threadCount();
    // The client lives only inside the lambda and its link ends there. The session itself does not
    // depend on the link and must even outlast the restart below.
    const Login kept = [&] {
        auto c = connect();
        return login(*c, "zt001", Default, QString());
    }();
    QVERIFY(kept.ok);

    constexpr int workers = 8;
    std::atomic<int> calls = 0;
    std::atomic<int> linkErrors = 0;
    std::atomic<int> otherErrors = 0;
    std::vector<std::unique_ptr<RpcClient>> clients;
    // All clients are in place before the first thread starts. The threads read this vector, and
    // growing it at the same time would be a data race.
    for (int i = 0; i < workers; ++i) {
        clients.push_back(connect());
        QVERIFY(clients.back());
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i) {
        threads.emplace_back([&, i] {
            RpcClient &c = *clients[i];
            try {
                // The loop has no exit of its own: a worker ends when its call throws after the
                // server has stopped. Odd workers run queries and even ones poll, so the stop
                // meets both calls that use the pool and calls that do not.
                for (;;) {
                    if (i % 2)
                        query(c, "smGetSj2", texts({"select * from ygzl"}));
                    else
                        poll(c, kept.out.Id);
                    ++calls;
                }
            } catch (const RpcLinkError &) {
                ++linkErrors;
            } catch (...) {
                // An exception leaving a std::thread function would end the whole process.
                // Counting it instead turns it into an ordinary test failure.
                ++otherErrors;
            }
        });
    }
    // Waits until the workers have made 200 calls between them, so the stop falls into running
    // traffic and not into the start-up.
    while (calls.load() < 200)
        std::this_thread::yield();
    m_server->stop();
    QVERIFY(!m_server->container().IsRunning());
    QVERIFY(m_server->container().DbCons() == nullptr);
    for (auto &t : threads)
        t.join();
    // Each worker must end through a link error exactly once. A remote error during the stop would
    // appear in otherErrors.
    QCOMPARE(linkErrors.load(), workers);
    QCOMPARE(otherErrors.load(), 0);
    // The threads hold references to the clients, so the clients may go only after the joins. They
    // are destroyed before the thread count so that nothing of theirs is included.
    clients.clear();
    // The count may be lower than at the beginning, since the server that ran then is now stopped.
    QCOMPARE(threadCount() <= threadsBefore, true);

    // Started again: sessions are still there, the pool begins empty.
    QString error;
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QCOMPARE(m_server->container().DbCons()->Count(), 0);
    QVERIFY(m_server->sessions().Session(kept.out.Id));
    auto again = connect();
    QVERIFY(again);
    QVERIFY(query(*again, "smGetSj2", texts({"select 1 from rdb$database"})).ok);
    // One query opens one connection in the pool that began empty.
    QCOMPARE(m_server->container().DbCons()->Count(), 1);
}

// A second service on a port in use must fail with a text and leave nothing half started: not
// running and without a pool. It shares the sessions and the list connection with the first
// service, which must go on answering.
void tst_ServerMethods::busyPortFailsTheStart()
{
    TServerSettings settings = m_server->container().Settings();
    settings.Port = m_server->port();
    TServerContainer1 second(m_server->sessions(), m_server->listDb(), settings);
    QString error;
    QVERIFY(!second.StartServer(&error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!second.IsRunning());
    QVERIFY(second.DbCons() == nullptr);
    // The first service is untouched; the second starts once it has a port of its own.
    auto client = connect();
    QVERIFY(client);
    QCOMPARE(client->call("TServerMethods1.smGetV").toInt64(), TServerMethods1::ClientBuildStamp);
    // Port 0 asks for any free port. The changed settings are handed over with SetSettings, after
    // which the same object can be started in spite of its earlier failure.
    settings.Port = 0;
    second.SetSettings(settings);
    QVERIFY2(second.StartServer(&error), qPrintable(error));
    QVERIFY(second.Port() != 0 && second.Port() != m_server->port());
    second.StopServer();
    // Once stopped, the service reports port 0 and no longer the one it had been given.
    QCOMPARE(second.Port(), quint16(0));
}

// Runs the tests with a QCoreApplication and no GUI. The moc output is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_ServerMethods)
#include "tst_servermethods.moc"
