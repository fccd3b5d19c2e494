// Operators' credentials over loopback: the account set stores a verifier of the digest a
// client sends, so a value read from ygzl logs nobody in; a set holding old digests is
// converted when the server opens it and its operators still log in; a changed password and
// a new operator log in, a wrong password is refused, and a session whose operator's stored
// verifier changed is held to the new one.

#include "platform/rpc/RpcClient.h"
#include "server/PassHash.h"
#include "shared/MD5.h"
#include "shared/SCCanSuLei.h"
#include "tests/server/tst_setclient.h"
#include "tests/support/TestServer.h"

#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using platform::OleVariant;
using platform::rpc::RpcClient;
using testsupport::TestServer;

namespace {

const QString Zt = QStringLiteral("zt001");
const QString Admin = QStringLiteral("默认员工");

OleVariant userWithDigest(const QString &name, const QString &digest)
{
    TUser u;
    u.Name = name;
    u.Pass = digest;
    return u.ToOle();
}

struct Login
{
    bool Ok = false;
    QString Id;
    QString ReStr;
    TUser User;
};

Login login(RpcClient &client, const OleVariant &user)
{
    TsmDlYz_In in;
    in.DbDir = Zt;
    TsmDlYz_Out out;
    out.YhOle = user;
    OleVariant varOut = out.ToOle();
    Login l;
    l.Ok = TestServer::callVar(client, QStringLiteral("smDlYz"), in.ToOle(), varOut);
    out.FromOle(varOut);
    l.Id = out.Id;
    l.ReStr = out.ReStr;
    l.User.FromOle(out.YhOle);
    return l;
}

struct Answer
{
    bool Ok = false;
    QString ReStr;
    QStringList Rows; // smGetSj2: the XML packets
};

Answer query(RpcClient &client, const QString &session, const OleVariant &user, const QString &sql)
{
    TsmGetSj_in in;
    in.Id = session;
    in.User = user;
    in.NeedQx = QxNoneNeeded;
    in.Sql = StrArrToOle({sql}, 0);
    in.DbDir = Zt;
    OleVariant varOut;
    Answer a;
    a.Ok = TestServer::callVar(client, QStringLiteral("smGetSj2"), in.ToOle(), varOut);
    TsmGetSj_Out out;
    out.FromOle(varOut);
    a.ReStr = out.ReStr;
    if (a.Ok)
        a.Rows = StrArrFromOle(out.JgData);
    return a;
}

Answer exCmd(RpcClient &client, const QString &session, const OleVariant &user, int needQx,
             const QString &sql)
{
    const TsmExCmd_in in{
        {}, session, user, std::uint8_t(needQx), StrArrToOle({sql}, 0), OleVariant(0), Zt};
    OleVariant varOut = TsmExCmd_Out{}.ToOle();
    Answer a;
    a.Ok = TestServer::callVar(client, QStringLiteral("smExCmd"), in.ToOle(), varOut);
    TsmExCmd_Out out;
    out.FromOle(varOut);
    a.ReStr = out.ReStr;
    return a;
}

} // namespace

class TestCredentials final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void storedValueDoesNotLogIn_data();
    void storedValueDoesNotLogIn();
    void oldDigestsConvertedOnOpen();
    void passwordsSetThroughThePolicy();
    void sessionHeldToTheStoredVerifier();
    void wrongPasswordRefused_data();
    void wrongPasswordRefused();
    void concurrentLogins();

private:
    QString mm(const QString &name) const
    {
        return setclient::firstRow(
            m_server->databasePath(Zt),
            QStringLiteral("select mm from ygzl where ygxm = '%1'").arg(name));
    }

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<RpcClient> m_client;
};

void TestCredentials::init()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    QString error;
    m_client = m_server->connect(&error);
    QVERIFY2(m_client, qPrintable(error));
}

void TestCredentials::cleanup()
{
    m_client.reset();
    m_server.reset();
}

void TestCredentials::storedValueDoesNotLogIn_data()
{
    QTest::addColumn<bool>("victimLoggedIn");
    QTest::newRow("operator who is logged in") << true;
    QTest::newRow("operator who never logged in") << false;
}

void TestCredentials::storedValueDoesNotLogIn()
{
    QFETCH(bool, victimLoggedIn);
    QString error;
    QVERIFY2(m_server->addOperator(Zt, QStringLiteral("V1"), QStringLiteral("老板"),
                                   QStringLiteral("boss-pw"), TestServer::allRights(), &error),
             qPrintable(error));
    QVERIFY2(m_server->addOperator(Zt, QStringLiteral("R1"), QStringLiteral("店员"),
                                   QStringLiteral("pw"), QString(QuanXianCount, u'0'), &error),
             qPrintable(error));
    if (victimLoggedIn) {
        auto other = m_server->connect();
        QVERIFY(login(*other, setclient::userOle(QStringLiteral("老板"), "boss-pw")).Ok);
    }

    // An operator without rights reads every stored value ...
    const OleVariant reader = setclient::userOle(QStringLiteral("店员"), QStringLiteral("pw"));
    const Login r = login(*m_client, reader);
    QVERIFY2(r.Ok, qPrintable(r.ReStr));
    const Answer read =
        query(*m_client, r.Id, reader, QStringLiteral("select mm from ygzl where ygxm = '老板'"));
    QVERIFY2(read.Ok, qPrintable(read.ReStr));
    const QString stored = mm(QStringLiteral("老板"));
    QVERIFY2(OperatorPass::Matches(stored, MD5StringHex(QStringLiteral("boss-pw"))),
             qPrintable(stored));
    QVERIFY2(read.Rows.first().contains(stored), qPrintable(read.Rows.first()));

    // ... and gets nowhere with it: not at login, not in a call of its own session.
    const OleVariant forged = userWithDigest(QStringLiteral("老板"), stored);
    const Login l = login(*m_client, forged);
    QVERIFY(!l.Ok);
    QCOMPARE(l.ReStr, QStringLiteral("用户密码错误！"));
    const Answer call = exCmd(*m_client, r.Id, forged, 4,
                              QStringLiteral("update ygzl set qx = '1' where ygxm = '店员'"));
    QVERIFY(!call.Ok);
    QCOMPARE(call.ReStr, QStringLiteral("用户密码错误！"));
    QCOMPARE(setclient::firstRow(m_server->databasePath(Zt),
                                 QStringLiteral("select qx from ygzl where ygxm = '店员'")),
             QString(QuanXianCount, u'0'));
}

void TestCredentials::oldDigestsConvertedOnOpen()
{
    // A set of an earlier version: mm 32 characters wide, holding digests, the default
    // operator with an empty password.  The server has not opened it yet.
    QString error;
    QVERIFY2(m_server->runSql(
                 Zt,
                 {QStringLiteral("alter table ygzl drop mm"),
                  QStringLiteral("alter table ygzl add mm varchar(32)"),
                  QStringLiteral("insert into ygzl (id, ygxm, kdl, mm, qx) values ('A1', '甲', 1, "
                                 "'%1', '%2')")
                      .arg(MD5StringHex(QStringLiteral("甲的密码")), TestServer::allRights()),
                  QStringLiteral("insert into ygzl (id, ygxm, kdl, mm) values ('A2', '乙', 1, "
                                 "'%1')")
                      .arg(MD5StringHex(QStringLiteral("乙的密码"))),
                  QStringLiteral("insert into ygzl (id, ygxm, kdl, mm) values ('A3', '丙', 0, "
                                 "'%1')")
                      .arg(MD5StringHex(QStringLiteral("丙的密码"))),
                  QStringLiteral("update ygzl set mm = '' where ygxm = '默认员工'")},
                 &error),
             qPrintable(error));

    // The first call opens the set: every digest becomes a verifier of itself, operator or
    // not, before anything is read.
    const Login first = login(*m_client, setclient::userOle(QStringLiteral("甲"), "甲的密码"));
    QVERIFY2(first.Ok, qPrintable(first.ReStr));
    for (const auto &[name, password] :
         {std::pair{QStringLiteral("甲"), QStringLiteral("甲的密码")},
          std::pair{QStringLiteral("乙"), QStringLiteral("乙的密码")},
          std::pair{QStringLiteral("丙"), QStringLiteral("丙的密码")}}) {
        const QString stored = mm(name);
        QVERIFY2(PassHash::IsHashed(stored), qPrintable(name + u' ' + stored));
        QVERIFY(OperatorPass::Matches(stored, MD5StringHex(password)));
    }
    QCOMPARE(mm(Admin), QString());
    QCOMPARE(setclient::firstRow(
                 m_server->databasePath(Zt),
                 QStringLiteral("select f.rdb$character_length from rdb$relation_fields rf join "
                                "rdb$fields f on f.rdb$field_name = rf.rdb$field_source where "
                                "rf.rdb$relation_name = 'YGZL' and rf.rdb$field_name = 'MM'")),
             QString::number(OperatorPass::ColumnWidth));
    QVERIFY(!login(*m_client,
                   userWithDigest(QStringLiteral("乙"), MD5StringHex(QStringLiteral("乙的密码"))))
                 .Id.isEmpty());

    // Opened again by a new service: a stored verifier is left alone.
    const QString verifier = mm(QStringLiteral("甲"));
    m_client.reset();
    m_server->stop();
    QVERIFY2(m_server->start(&error), qPrintable(error));
    m_client = m_server->connect(&error);
    QVERIFY2(m_client, qPrintable(error));
    QVERIFY(login(*m_client, setclient::userOle(QStringLiteral("甲"), "甲的密码")).Ok);
    QCOMPARE(mm(QStringLiteral("甲")), verifier);
    // The empty password still logs the default operator in, and only it.
    QVERIFY(login(*m_client, setclient::userOle(Admin)).Ok);
    QVERIFY(!login(*m_client, setclient::userOle(Admin, QStringLiteral("x"))).Ok);
    QCOMPARE(m_server->logText(), QString());
}

void TestCredentials::passwordsSetThroughThePolicy()
{
    // The default operator (every right, empty password) manages the others.
    const OleVariant admin = setclient::userOle(Admin);
    const Login a = login(*m_client, admin);
    QVERIFY2(a.Ok, qPrintable(a.ReStr));
    QString error;
    QVERIFY2(m_server->runSql(Zt,
                              {QStringLiteral("insert into ygzl (id, ygxm) values ('E1', '李四')"),
                               QStringLiteral("insert into ygzl (id, ygxm) values ('E2', '王五')")},
                              &error),
             qPrintable(error));

    // A new operator: the flag alone; no password yet, so the empty one.
    Answer made = exCmd(*m_client, a.Id, admin, 4,
                        QStringLiteral("Update ygzl set kdl = 1 where ygxm = '李四'"));
    QVERIFY2(made.Ok, qPrintable(made.ReStr));
    QVERIFY(login(*m_client, setclient::userOle(QStringLiteral("李四"))).Ok);

    // Another's password from the operator window, as the client writes it.
    const QString digest = MD5StringHex(QStringLiteral("新密码1"));
    made = exCmd(*m_client, a.Id, admin, 4,
                 QStringLiteral("update ygzl set mm = '%1' where ygxm = '李四'").arg(digest));
    QVERIFY2(made.Ok, qPrintable(made.ReStr));
    QVERIFY(PassHash::IsHashed(mm(QStringLiteral("李四"))));
    QVERIFY(!mm(QStringLiteral("李四")).contains(digest));
    QVERIFY(!login(*m_client, setclient::userOle(QStringLiteral("李四"))).Ok);
    const OleVariant lisi = setclient::userOle(QStringLiteral("李四"), QStringLiteral("新密码1"));
    const Login l = login(*m_client, lisi);
    QVERIFY2(l.Ok, qPrintable(l.ReStr));
    // The answer carries the digest sent, never the verifier: the client checks old passwords
    // against it.
    QCOMPARE(l.User.Pass, digest);

    // Its own password, with no right at all (index 2), as the main window writes it.
    const QString own = MD5StringHex(QStringLiteral("ab'c"));
    made = exCmd(*m_client, l.Id, lisi, QxNoneNeeded,
                 QStringLiteral("update ygzl set mm = '%1' where ygxm = '李四'").arg(own));
    QVERIFY2(made.Ok, qPrintable(made.ReStr));
    QVERIFY(OperatorPass::Matches(mm(QStringLiteral("李四")), own));
    // The session goes on with the digest the client now holds, and not with the old one.
    const OleVariant renewed = userWithDigest(QStringLiteral("李四"), own);
    QVERIFY(query(*m_client, l.Id, renewed, QStringLiteral("select 1 from rdb$database")).Ok);
    QVERIFY(!query(*m_client, l.Id, lisi, QStringLiteral("select 1 from rdb$database")).Ok);
    QVERIFY(login(*m_client, renewed).Ok);
    QVERIFY(!login(*m_client, lisi).Ok);

    // An employee written with a password in the insert itself: stored as a verifier too.
    made = exCmd(*m_client, a.Id, admin, 4,
                 QStringLiteral("insert into ygzl (id, ygxm, kdl, mm, qx) values ('E3', '钱七', 1, "
                                "'%1', '1')")
                     .arg(MD5StringHex(QStringLiteral("q7"))));
    QVERIFY2(made.Ok, qPrintable(made.ReStr));
    QVERIFY(PassHash::IsHashed(mm(QStringLiteral("钱七"))));
    QVERIFY(login(*m_client, setclient::userOle(QStringLiteral("钱七"), "q7")).Ok);

    // A value the server cannot turn into a verifier is refused: a copy of another's.
    made = exCmd(*m_client, a.Id, admin, 4,
                 QStringLiteral("update ygzl set mm = (select mm from ygzl where ygxm = '钱七') "
                                "where ygxm = '王五'"));
    QVERIFY(!made.Ok);
    QVERIFY2(made.ReStr.contains(QStringLiteral("服务器不接受此写入语句")), qPrintable(made.ReStr));
    QCOMPARE(mm(QStringLiteral("王五")), QStringLiteral("<null>"));
}

void TestCredentials::sessionHeldToTheStoredVerifier()
{
    QString error;
    QVERIFY2(m_server->addOperator(Zt, QStringLiteral("C1"), QStringLiteral("出纳"),
                                   QStringLiteral("old"), TestServer::allRights(), &error),
             qPrintable(error));
    const OleVariant user = setclient::userOle(QStringLiteral("出纳"), QStringLiteral("old"));
    const Login l = login(*m_client, user);
    QVERIFY2(l.Ok, qPrintable(l.ReStr));
    QVERIFY(query(*m_client, l.Id, user, QStringLiteral("select 1 from rdb$database")).Ok);
    // Another operator's window gives it a new password: what the session verified no longer
    // stands, and the old digest is refused on its next call.
    QVERIFY(m_server->runSql(
        Zt, {QStringLiteral("update ygzl set mm = '%1' where ygxm = '出纳'")
                 .arg(OperatorPass::Verifier(MD5StringHex(QStringLiteral("new"))))}));
    const Answer a = query(*m_client, l.Id, user, QStringLiteral("select 1 from rdb$database"));
    QVERIFY(!a.Ok);
    QCOMPARE(a.ReStr, QStringLiteral("用户密码错误！"));
}

void TestCredentials::wrongPasswordRefused_data()
{
    QTest::addColumn<QString>("digest");
    QTest::newRow("another password") << MD5StringHex(QStringLiteral("guess"));
    QTest::newRow("the digest in capitals") << MD5StringHex(QStringLiteral("right")).toUpper();
    QTest::newRow("empty") << QString();
    QTest::newRow("the empty password's digest") << MD5StringHex(QString());
}

void TestCredentials::wrongPasswordRefused()
{
    QFETCH(QString, digest);
    QString error;
    QVERIFY2(m_server->addOperator(Zt, QStringLiteral("W1"), QStringLiteral("会计"),
                                   QStringLiteral("right"), TestServer::allRights(), &error),
             qPrintable(error));
    const Login l = login(*m_client, userWithDigest(QStringLiteral("会计"), digest));
    QVERIFY(!l.Ok);
    QCOMPARE(l.ReStr, QStringLiteral("用户密码错误！"));
    QVERIFY(login(*m_client, setclient::userOle(QStringLiteral("会计"), "right")).Ok);
}

void TestCredentials::concurrentLogins()
{
    // More logins at once than hashes may run at once: they wait their turn, and each gets
    // its own answer.
    QString error;
    QVERIFY2(m_server->addOperator(Zt, QStringLiteral("P1"), QStringLiteral("并发"),
                                   QStringLiteral("right"), TestServer::allRights(), &error),
             qPrintable(error));
    constexpr int workers = 3 * PassHash::ConcurrentHashes;
    std::vector<std::unique_ptr<RpcClient>> clients;
    for (int i = 0; i < workers; ++i) {
        clients.push_back(m_server->connect(&error));
        QVERIFY2(clients.back(), qPrintable(error));
    }
    std::atomic<int> accepted = 0;
    std::atomic<int> refused = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i) {
        threads.emplace_back([&, i] {
            const bool right = i % 2 == 0;
            const Login l = login(
                *clients[i], setclient::userOle(QStringLiteral("并发"), right ? "right" : "wrong"));
            if (l.Ok == right)
                ++(right ? accepted : refused);
        });
    }
    for (auto &t : threads)
        t.join();
    QCOMPARE(accepted.load(), workers / 2);
    QCOMPARE(refused.load(), workers / 2);
}

QTEST_GUILESS_MAIN(TestCredentials)
#include "tst_credentials.moc"
