// The rights the server asks of a write, whatever permission index the client sends: for each
// rule an operator lacking one of the rights it names is refused and the database keeps what
// it held, and an operator holding exactly those rights succeeds.  Writes no rule knows are
// refused for an operator holding every right, logged with their kind and table, never run.
// Everything travels over loopback to a running service.

#include "platform/db/DataPacket.h"
#include "platform/rpc/RpcClient.h"
#include "server/WritePolicy.h"
#include "shared/MD5.h"
#include "shared/SCCanSuLei.h"
#include "tests/server/tst_setclient.h"
#include "tests/support/TestServer.h"

#include <QTest>

using platform::OleVariant;
using platform::rpc::RpcClient;
using testsupport::TestServer;

namespace {

// The one database the whole program works on: the fixture, the operators, the calls and the
// direct checks in value() must all name it, or a check would look somewhere the call never wrote.
const QString Zt = QStringLiteral("zt001");
// Shared by all operators loginWith() makes, so call() can rebuild the user value from the name
// alone.
const QString Password = QStringLiteral("pw");

// A call the way a client makes it; NeedQx is the client's claim.
struct Call
{
    // Mixes wire names with local words: approve and withdraw both become smDjSh, void and restore
    // both become smDjZfHf. smGetSj2 is accepted too. A name call() does not match ends in the
    // template branch, so a misspelt method is sent as a template replacement.
    QString Method; // smExCmd, smDjbcA, smDjbcU, approve, withdraw, void, restore, smDjSc,
                    // smMbJr, smMbXg
    QStringList ExeSql;
    // The note the call claims to act on. The statements may name another one, which is what
    // several refused rows rely on.
    QString Lsh;                             // smDjbcU and the state methods
    // Read by approve, withdraw, void, restore and smDjSc. The note saves ignore it and send a
    // fixed table name.
    QString Table = QStringLiteral("shdzb"); // the state methods
    // Sent by smExCmd, smDjbcA, smDjbcU, approve and withdraw; the other methods drop it, so a row
    // that fills it for those would test nothing.
    QStringList OpenSql = {};                // follow-up queries; none: the integer 0
};

// What a test may judge a call by: whether it succeeded, and the text the server gave. ReStr stays
// empty when the reply has neither of the forms call() unpacks.
struct Answer
{
    bool Ok = false;
    QString ReStr;
};

// ExeSql goes through here even when it is empty; call() sends the integer 0 in place of an empty
// OpenSql only.
OleVariant texts(const QStringList &list)
{
    return StrArrToOle(list, 0);
}

// Builds the in-packet of the method, hands the server a matching out-packet to fill, and takes
// the refusal text back out. The claim is a separate argument, not part of Call, so rules() can
// send one Call again under different claims.
Answer call(RpcClient &client, const QString &session, const QString &name, const Call &c,
            int needQx)
{
    const OleVariant user = setclient::userOle(name, Password);
    // The packets carry the claim as one byte: a value above 255 would wrap, 256 going out as 0.
    const auto qx = std::uint8_t(needQx);
    const OleVariant openSql = c.OpenSql.isEmpty() ? OleVariant(0) : texts(c.OpenSql);
    OleVariant varIn, varOut;
    // A copy, because the local words are replaced by wire names below while c stays as the row
    // gave it.
    QString method = c.Method;
    TCommandInfo command;
    // This command travels inside the out-packet, which the client fills before the call; only
    // smGetSj2 and the template methods send none.
    command.MessageID = cmd::RecordModified;
    command.Par1 = QStringLiteral("shdzbst");
    if (method == u"smExCmd") {
        // The packets are filled by position, so the order here must follow the struct. Session,
        // table and database are all plain strings, and swapping two of them would still compile.
        varIn = TsmExCmd_in{{}, session, user, qx, texts(c.ExeSql), openSql, Zt}.ToOle();
        varOut = TsmExCmd_Out{{}, {}, command}.ToOle();
    } else if (method == u"smGetSj2") {
        varIn = TsmGetSj_in{{}, session, user, qx, texts(c.ExeSql), Zt}.ToOle();
        varOut = OleVariant();
    } else if (method == u"smDjbcA") {
        // The table is spelt Shdzbst here and shdzbst in the edit below. The rows "note add" and
        // "note modify" both have to succeed, so the server must take either case.
        varIn =
            TsmDjbcA_in{{}, session, user, qx, texts(c.ExeSql), openSql, QStringLiteral("Shdzbst"),
                        Zt}
                .ToOle();
        varOut = TsmDjbcA_out{{}, {}, {}, command}.ToOle();
    } else if (method == u"smDjbcU") {
        varIn =
            TsmDjbcU_in{
                {},    session, user, qx, texts(c.ExeSql), openSql, QStringLiteral("shdzbst"),
                c.Lsh, Zt}
                .ToOle();
        varOut = TsmDjbcU_out{{}, {}, command}.ToOle();
    } else if (method == u"approve" || method == u"withdraw") {
        // One wire method serves both directions; the flag is true for approve and false for
        // withdraw.
        varIn = TsmDjSh_in{{}, session, user, qx, c.Lsh, c.Table, openSql, method == u"approve", Zt}
                    .ToOle();
        varOut = TsmDjSh_out{{}, {}, command}.ToOle();
        // Must come after varIn is built: the flag above compares the old value, and renaming
        // first would send false for an approval as well.
        method = QStringLiteral("smDjSh");
    } else if (method == u"void" || method == u"restore") {
        // Follow-up queries are fixed at the integer 0 here, whatever the Call holds. The flag is
        // true for restore and false for void.
        varIn =
            TsmDjZfHf_in{{}, session, user, qx, c.Lsh, c.Table, OleVariant(0), method == u"restore",
                         Zt}
                .ToOle();
        varOut = TsmDjZfHf_out{{}, {}, command}.ToOle();
        // As with smDjSh, the rename has to wait until the flag has been taken from the local
        // word.
        method = QStringLiteral("smDjZfHf");
    } else if (method == u"smDjSc") {
        varIn = TsmDjSc_in{{}, session, user, qx, c.Lsh, c.Table, Zt}.ToOle();
        varOut = TsmDjSc_out{{}, {}, command}.ToOle();
    } else {
        // The template methods carry their content as an XML data packet with one blob field and
        // one row, not as SQL.
        platform::db::DataPacket p;
        p.fields = {{QStringLiteral("mb"), platform::db::FieldType::Blob}};
        // Nine bytes, the length the row "template replace" reads back with octet_length; changing
        // this text means changing that number.
        p.rows = {{OleVariant(QByteArray("<report/>"))}};
        if (method == u"smMbJr") {
            // No session is put into the template packets; the operator is named by the user value
            // alone.
            TsmMbJr_in in;
            in.User = user;
            in.NeedQx = qx;
            in.DbDir = Zt;
            in.MbLx = QStringLiteral("送货单");
            // A name the fixture does not hold, so adding it moves the count from 0 to 1. The
            // replacement below names the fixture's template instead, which must already exist.
            in.Mbm = QStringLiteral("新模板");
            in.Mb = p.toXml();
            varIn = in.ToOle();
            varOut = TsmMbJr_out{}.ToOle();
        } else {
            TsmMbXg_in in;
            in.User = user;
            in.NeedQx = qx;
            in.DbDir = Zt;
            in.MbLx = QStringLiteral("送货单");
            in.Mbm = QStringLiteral("旧模板");
            in.Mb = p.toXml();
            varIn = in.ToOle();
            varOut = TsmMbXg_out{}.ToOle();
        }
    }
    Answer a;
    // varOut goes both ways: it leaves as the prepared packet and comes back holding the server's
    // reply.
    a.Ok = TestServer::callVar(client, method, varIn, varOut);
    // Every other out-record of these methods starts with ReStr.
    if (method == u"smDjbcA") {
        // ReStr is not the first element of this out-record, so it has to be unpacked by its own
        // type.
        TsmDjbcA_out out;
        out.FromOle(varOut);
        a.ReStr = out.ReStr;
    } else if (varOut.isArray() && varOut.elementCount() > 0)
        a.ReStr = varOut.at(varOut.lowBound()).displayText();
    else if (varOut.isString())
        a.ReStr = varOut.toString();
    // For the other methods the first element is read at the array's own lower bound, not at index
    // 0, as a variant array may start elsewhere. A reply that is a bare string is taken whole.
    return a;
}

// A permission string with exactly these rights.
QString only(const QList<int> &rights)
{
    // One character per right, all off. Rights count from 1 and the string from 0, so right 19 is
    // s[18]; a 0, or a number above QuanXianCount, would write outside the string.
    QString s(QuanXianCount, u'0');
    for (const int r : rights)
        s[r - 1] = u'1';
    return s;
}

// The fixture every row starts from: a customer, a handler, a valid note "D1" with one line,
// an approved note "D2", a void note "D3", a product, a classification and a template.
const QStringList Fixture = {
    QStringLiteral("insert into wldwzl(id, dwmc) values ('W1', '甲公司')"),
    QStringLiteral("insert into ygzl(id, ygxm) values ('E1', '李四')"),
    QStringLiteral("insert into shdzb(lsh, djbh, wldw, djje, yhje, yjje, yx, ysh, ywrq) values "
                   "('D1', 'X1', '甲公司', 100, 10, 0, 1, 0, '2016-3-1')"),
    QStringLiteral("insert into shdcb(lsh, xh, spmc, sl, dj, je) values ('D1', 1, 'P', 1, 100, "
                   "100)"),
    QStringLiteral("insert into shdzb(lsh, djbh, wldw, djje, yx, ysh, shr) values ('D2', 'X2', "
                   "'甲公司', 50, 1, 1, '默认员工')"),
    QStringLiteral("insert into shdzb(lsh, djbh, wldw, yx, ysh) values ('D3', 'X3', '甲公司', "
                   "0, 0)"),
    QStringLiteral("insert into spfl(lbbh, lbmc, cc) values ('F1', '五金', 1)"),
    QStringLiteral("insert into spzl(id, spmc, lbbh) values ('S1', '螺丝', 'F1')"),
    QStringLiteral("insert into dymb(mblx, mbm, mb) values ('送货单', '旧模板', null)"),
    QStringLiteral("insert into wldwzl(id, dwmc) values ('W5', '丁公司')"),
    QStringLiteral("create table extra (a integer)"),
    QStringLiteral("create sequence extra_gen"),
};

} // namespace

// Each data row runs against a service and database of its own: init() builds them, cleanup()
// drops them, and nothing a row writes reaches the next. The rows hold the cases and the slots
// without _data judge them, sending calls through m_client and checking the result with value().
class TestWritePolicy final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // Qt Test pairs a slot with its data by the _data suffix; renaming one without the other
    // leaves the test without its rows.
    void rules_data();
    void rules();
    void unknownWrites_data();
    void unknownWrites();
    void clientClaimStillChecked();
    void followUpWritesRefused_data();
    void followUpWritesRefused();
    void passwordsNeverLogged_data();
    void passwordsNeverLogged();
    void refusedWriteLeavesTheBatchUndone();

private:
    // Logs in an operator holding `rights` (made on first use); the session's ID.
    QString loginWith(const QString &rights, QString *name);
    // Reads the database by its path and not through m_client, so the check does not depend on
    // what the service answers. The checks are written to yield one value, joining several with
    // '/' where needed.
    QString value(const QString &sql) const
    {
        return setclient::firstRow(m_server->databasePath(Zt), sql);
    }

    // Declared before m_client, so that if cleanup() has not run, destruction in reverse order
    // still closes the client before its server.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<RpcClient> m_client;
    // Keeps one operator per rights string, so a row that logs in twice with the same rights does
    // not add the operator twice.
    QHash<QString, QString> m_operators; // rights string -> name
};

// Runs before each data row. Every step needs the one before it, and QVERIFY2 returns at the first
// failure, so no connection is tried to a service that did not start.
void TestWritePolicy::init()
{
    m_server = std::make_unique<TestServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    QString error;
    // The statements run in list order. They also create a table and a sequence, which works only
    // once per database, so each row needs a fresh one.
    QVERIFY2(m_server->runSql(Zt, Fixture, &error), qPrintable(error));
    m_client = m_server->connect(&error);
    QVERIFY2(m_client, qPrintable(error));
    // The names belong to the previous row's database. A stale entry would make loginWith() skip
    // addOperator() and log in as somebody the new database does not know.
    m_operators.clear();
}

void TestWritePolicy::cleanup()
{
    // The client goes first, while the server it is connected to still exists.
    m_client.reset();
    m_server.reset();
}

// The operator is added on the first request for these rights; the login itself is made on each
// call and gives the session to send. The name goes back through the pointer because call() needs
// it for the user value.
QString TestWritePolicy::loginWith(const QString &rights, QString *name)
{
    if (!m_operators.contains(rights)) {
        // Numbered from the entries already held, before this one is inserted: the first operator
        // of a row is OP1, the second OP2, and the name below takes the same number.
        const QString id = QStringLiteral("OP%1").arg(m_operators.size() + 1);
        const QString made = QStringLiteral("操作员%1").arg(m_operators.size() + 1);
        QString error;
        // A warning and not QVERIFY, which expands to a plain return and cannot be used in a
        // function that gives a value. rules() catches a failed login by the empty session.
        if (!m_server->addOperator(Zt, id, made, Password, rights, &error))
            qWarning("%s", qPrintable(error));
        m_operators.insert(rights, made);
    }
    *name = m_operators.value(rights);
    return setclient::login(*m_client, Zt, setclient::userOle(*name, Password));
}

// Each row gives the call, all the rights it asks for, a query, and what that query yields after
// success. The list of rights has to be exact: one too many and the operator lacking it succeeds,
// one too few and the operator holding just these is refused. The column types must match the
// QFETCH types in rules().
void TestWritePolicy::rules_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("exeSql");
    QTest::addColumn<QString>("lsh");
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("after");

    const QString none;
    // The return type is spelt out because a lambda would otherwise return by value, and the row's
    // data must be streamed into the object Qt Test keeps.
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    row("product class add") << "smExCmd"
                             << QStringList{"insert into spfl (lbbh, lbmc, flbh, cc) values "
                                            "('F2', '工具', null, 1)"}
                             << none << QList<int>{19} << "select count(*) from spfl"
                             << "2";
    row("product class rename") << "smExCmd"
                                << QStringList{"update spfl set lbmc = '零件' where lbbh = 'F1'"}
                                << none << QList<int>{20}
                                << "select lbmc from spfl where lbbh = 'F1'"
                                << "零件";
    // The check counts products, not classes: product S1 is in class F1, so deleting the class has
    // to take it along. The right is the one for deleting a product, 23, while adding and renaming
    // a class have rights of their own.
    row("product class delete") << "smExCmd" << QStringList{"delete from spfl where lbbh = 'F1'"}
                                << none << QList<int>{23} << "select count(*) from spzl"
                                << "0";
    row("product add") << "smExCmd"
                       << QStringList{"insert into spzl(id, spmc) values ('S2', '钉子')"} << none
                       << QList<int>{21} << "select count(*) from spzl"
                       << "2";
    // The run of spaces after "set" is part of the case: the rule must not depend on spacing.
    row("product modify") << "smExCmd"
                          << QStringList{"update spzl set   spmc = '螺母' where id = 'S1'"} << none
                          << QList<int>{22} << "select spmc from spzl"
                          << "螺母";
    row("product delete") << "smExCmd" << QStringList{"delete from spzl where id = 'S1'"} << none
                          << QList<int>{23} << "select count(*) from spzl"
                          << "0";
    row("customer class add") << "smExCmd"
                              << QStringList{"insert into wldwfl (lbbh, lbmc, cc) values "
                                             "('C1', '华东', 1)"}
                              << none << QList<int>{25} << "select count(*) from wldwfl"
                              << "1";
    // The fixture holds W1 and W5, so a third customer makes 3.
    row("customer add") << "smExCmd"
                        << QStringList{"insert into wldwzl(id, dwmc) values ('W2', '乙公司')"}
                        << none << QList<int>{27} << "select count(*) from wldwzl"
                        << "3";
    row("customer modify") << "smExCmd"
                           << QStringList{"update wldwzl set lxr = '王' where id = 'W1'"} << none
                           << QList<int>{28} << "select lxr from wldwzl"
                           << "王";
    // W5 is the customer no note of the fixture names; removing it leaves W1.
    row("customer delete") << "smExCmd" << QStringList{"delete from wldwzl where id = 'W5'"} << none
                           << QList<int>{29} << "select count(*) from wldwzl"
                           << "1";
    // Two statements asking one right each, 31 for the insert and 32 for the update. When 32 is
    // lacking the insert is admitted first, so the unchanged check also shows that it was taken
    // back.
    row("employee class rename") << "smExCmd"
                                 << QStringList{"insert into ygfl (lbbh, lbmc, cc) values ('G1', "
                                                "'销售', 1)",
                                                "update ygfl set lbmc = '仓库' where lbbh = 'G1'"}
                                 << none << QList<int>{31, 32} << "select lbmc from ygfl"
                                 << "仓库";
    // Counts one id and not the whole table, so other rows in ygzl cannot disturb the result.
    row("employee add") << "smExCmd"
                        << QStringList{"insert into ygzl(Id, ygxm, bz) values ('E2', '王五', '')"}
                        << none << QList<int>{33} << "select count(*) from ygzl where id = 'E2'"
                        << "1";
    row("employee modify") << "smExCmd"
                           << QStringList{"update ygzl set   ygxm = '李四', bz = 'x' where id = "
                                          "'E1'"}
                           << none << QList<int>{34} << "select bz from ygzl where id = 'E1'"
                           << "x";
    row("employee delete") << "smExCmd" << QStringList{"delete from ygzl where id = 'E1'"} << none
                           << QList<int>{35} << "select count(*) from ygzl where id = 'E1'"
                           << "0";
    // The right follows the column: kdl asks 4, while the ordinary employee columns in the row
    // "employee modify" ask 34.
    row("operator add") << "smExCmd" << QStringList{"Update ygzl set kdl = 1 where ygxm = '李四'"}
                        << none << QList<int>{4} << "select kdl from ygzl where id = 'E1'"
                        << "1";
    row("operator rights") << "smExCmd"
                           << QStringList{"update ygzl set qx = '1111' where ygxm = '李四'"} << none
                           << QList<int>{4} << "select qx from ygzl where id = 'E1'"
                           << "1111";
    // The call sends 'abc' and the database must hold an Argon2id hash. The rest of the encoded
    // hash is not predictable, so just its prefix "$argon2id$", ten characters, is compared.
    row("another's password") << "smExCmd"
                              << QStringList{"update ygzl set mm = 'abc' where ygxm = '李四'"}
                              << none << QList<int>{4}
                              << "select substring(mm from 1 for 10) from ygzl where id = 'E1'"
                              << "$argon2id$";
    // The two dashes are inside a string literal. A scan that took them for a comment would miss
    // the qx that follows and ask for 34 only, so lacking 4 would no longer be refused.
    row("rights hidden behind a literal")
        << "smExCmd" << QStringList{"update ygzl set bz = '--', qx = '1' where ygxm = '李四'"}
        << none << QList<int>{34, 4} << "select qx from ygzl where id = 'E1'"
        << "1";
    // An insert that also sets the login flag asks for both rights, 33 for the employee and 4 for
    // kdl.
    row("employee with login flag")
        << "smExCmd"
        << QStringList{"insert into ygzl(id, ygxm, kdl) values "
                       "('E3', '钱七', 1)"}
        << none << QList<int>{33, 4} << "select kdl from ygzl where id = 'E3'"
        << "1";
    // Two statements under the same right, 3: the rights of a batch are a set, and a repeated one
    // is listed once.
    row("settings") << "smExCmd"
                    << QStringList{"delete from xtsz", "insert into xtsz(gsm) values ('公司')"}
                    << none << QList<int>{3} << "select gsm from xtsz"
                    << "公司";
    row("numbering rule") << "smExCmd"
                          << QStringList{"delete from bhgz where STM = 'shdzbst'",
                                         "insert into bhgz (qz,bhw,STM) values "
                                         "('A-','4203','shdzbst')"}
                          << none << QList<int>{5} << "select qz from bhgz"
                          << "A-";
    row("template rename") << "smExCmd"
                           << QStringList{"update dymb set mbm = '新名' where mblx = '送货单' and "
                                          "mbm = '旧模板'"}
                           << none << QList<int>{39}
                           << "select count(*) from dymb where mbm = '新名'"
                           << "1";
    row("template delete") << "smExCmd"
                           << QStringList{"delete from dymb where mblx = '送货单' and mbm = "
                                          "'旧模板'"}
                           << none << QList<int>{39}
                           << "select count(*) from dymb where mbm = '旧模板'"
                           << "0";
    // No statements: the template and its name come from the packet call() builds.
    row("template add") << "smMbJr" << QStringList{} << none << QList<int>{39}
                        << "select count(*) from dymb where mbm = '新模板'"
                        << "1";
    row("template replace") << "smMbXg" << QStringList{} << none << QList<int>{39}
                            << "select octet_length(mb) from dymb where mbm = '旧模板'"
                            << "9";
    // Here and in the next three rows the table is the same and the right depends on what is
    // assigned: yjje to a plain value asks 16, yhje asks 17, and yjje computed from djje and yhje
    // asks 18. The cast makes the amount read as "40", without decimals.
    row("payment") << "smExCmd" << QStringList{"update shdzb set yjje = 40 where lsh = 'D1'"}
                   << none << QList<int>{16}
                   << "select cast(yjje as integer) from shdzb where lsh = 'D1'"
                   << "40";
    row("discount") << "smExCmd" << QStringList{"update shdzb set yhje = 5 where lsh = 'D1'"}
                    << none << QList<int>{17}
                    << "select cast(yhje as integer) from shdzb where lsh = 'D1'"
                    << "5";
    // D1 has djje 100 and yhje 10, so the payment becomes 90. It starts at 0, below 90, and so
    // meets the last condition.
    row("settlement by numbers")
        << "smExCmd"
        << QStringList{"update shdzb set yjje = djje-yhje where djbh in('X1') and yx = 1 and "
                       "yjje < djje - yhje"}
        << none << QList<int>{18} << "select cast(yjje as integer) from shdzb where lsh = 'D1'"
        << "90";
    // The same settlement chosen by customer and dates. D1 is dated 2016-3-1, inside the period
    // from 2016-2-1 to 2016-3-31, and again ends at 100 - 10 = 90.
    row("settlement by customer and period")
        << "smExCmd"
        << QStringList{"update shdzb set yjje = djje - yhje where  wldw = '甲公司' and  ywrq >= "
                       "'2016-2-1' and ywrq <= '2016-3-31' and yx = 1 and yjje < djje - yhje"}
        << none << QList<int>{18} << "select cast(yjje as integer) from shdzb where lsh = 'D1'"
        << "90";
    // The two markers stand where the server puts the serial and the number it gives out. As the
    // serial is not known beforehand, the check counts lines: D1's one and the new one make 2.
    row("note add") << "smDjbcA"
                    << QStringList{"insert into Shdzb(lsh, djbh, wldw, yx) values ('||L|S|H||', "
                                   "'||D|J|B|H||', '甲公司', 1)",
                                   "insert into Shdcb(lsh, xh, spmc) values ('||L|S|H||', 1, "
                                   "'P')"}
                    << none << QList<int>{8} << "select count(*) from shdcb"
                    << "2";
    // The usual shape of an edit: header updated, lines deleted, lines inserted again, all for the
    // serial sent as Lsh. The header also sets yjje, which here asks for nothing beyond 9,
    // although the same column through smExCmd asks 16.
    row("note modify") << "smDjbcU"
                       << QStringList{"update Shdzb set  djbh = 'X1', yjje = 1, bz = 'e' where "
                                      "lsh = 'D1'",
                                      "delete from Shdcb where lsh = 'D1'",
                                      "insert into Shdcb(lsh, xh, spmc) values ('D1', 1, 'Q')"}
                       << "D1" << QList<int>{9} << "select spmc from shdcb"
                       << "Q";
    // This row and the four after it send no SQL; serial, table and flag say what to do. Each
    // starts from a note in the opposite state, so the checked value has to change.
    row("approve") << "approve" << QStringList{} << "D1" << QList<int>{11}
                   << "select ysh from shdzb where lsh = 'D1'"
                   << "1";
    row("withdraw approval") << "withdraw" << QStringList{} << "D2" << QList<int>{12}
                             << "select ysh from shdzb where lsh = 'D2'"
                             << "0";
    row("void") << "void" << QStringList{} << "D1" << QList<int>{14}
                << "select yx from shdzb where lsh = 'D1'"
                << "0";
    row("restore") << "restore" << QStringList{} << "D3" << QList<int>{15}
                   << "select yx from shdzb where lsh = 'D3'"
                   << "1";
    row("note delete") << "smDjSc" << QStringList{} << "D1" << QList<int>{10}
                       << "select count(*) from shdzb where lsh = 'D1'"
                       << "0";
}

// Proves both halves of a rule: each right is needed, and together they are enough.
void TestWritePolicy::rules()
{
    QFETCH(QString, method);
    QFETCH(QStringList, exeSql);
    QFETCH(QString, lsh);
    QFETCH(QList<int>, rights);
    QFETCH(QString, check);
    QFETCH(QString, after);
    Call c{method, exeSql, lsh};
    // Guards the row itself: if the query already gave the expected value, the success at the end
    // would prove nothing.
    const QString before = value(check);
    QVERIFY(before != after);

    // Lacking any one of the rights: refused by name, whatever the client claims.
    for (const int missing : rights) {
        QString name;
        // All rights but one, so a refusal can only be due to the missing one.
        const QString session = loginWith(TestServer::allRights({missing}), &name);
        QVERIFY(!session.isEmpty());
        // Tried with no claim and with a claim the operator does hold: 4, or 2 when 4 is the
        // missing one. The claim alone would therefore let the call through, and a refusal has to
        // come from the server's own rule.
        for (const int claim : {int(QxNoneNeeded), missing == 4 ? 2 : 4}) {
            const Answer a = call(*m_client, session, name, c, claim);
            QVERIFY2(!a.Ok,
                     qPrintable(QStringLiteral("lacking %1, claiming %2").arg(missing).arg(claim)));
            // The text must name the missing right and not the claimed one.
            QCOMPARE(a.ReStr, QxServerText(missing));
            QCOMPARE(value(check), before);
        }
    }
    // Holding exactly them: done, though the client claims none.
    QString name;
    // Just the listed rights; if the rule asked for one more, this call would be refused by name.
    const QString session = loginWith(only(rights), &name);
    QVERIFY(!session.isEmpty());
    const Answer a = call(*m_client, session, name, c, QxNoneNeeded);
    QVERIFY2(a.Ok, qPrintable(a.ReStr));
    QCOMPARE(value(check), after);
}

// Each row is a write that has to be refused even though the caller holds every right. The logged
// column is the kind and table as the log gives them, with '?' where no table is named.
void TestWritePolicy::unknownWrites_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("exeSql");
    QTest::addColumn<QString>("lsh");
    QTest::addColumn<QString>("table");  // for the state methods
    QTest::addColumn<QString>("logged"); // kind and table as the log names them
    QTest::addColumn<QString>("check");

    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    const QString sh = QStringLiteral("shdzb");
    // The engine stores unquoted names in upper case, so the check has to look for 'T2'. With 't2'
    // the count would be 0 in either case and the row would show nothing.
    row("ddl") << "smExCmd" << QStringList{"create table t2 (a integer)"} << "" << sh << "ddl ?"
               << "select count(*) from rdb$relations where rdb$relation_name = 'T2'";
    // The fixture creates this table, so the drop would work if it ever reached the engine.
    row("ddl that drops") << "smExCmd" << QStringList{"drop table extra"} << "" << sh << "ddl ?"
                          << "select count(*) from rdb$relations where rdb$relation_name = "
                             "'EXTRA'";
    // A block can hold several writes behind a single statement; it is logged as a procedure and
    // not by the tables inside.
    row("execute block") << "smExCmd"
                         << QStringList{"execute block as begin update ygzl set qx = '0' where "
                                        "id = 'E1'; insert into xtsz(gsm) values ('x'); end"}
                         << "" << sh << "execute procedure ?"
                         << "select count(*) from xtsz";
    row("execute procedure") << "smExCmd" << QStringList{"execute procedure FUN_SPXQ('S1', '')"}
                             << "" << sh << "execute procedure ?"
                             << "select count(*) from xtsz";
    // Reads by its form, yet moves a sequence. The engine does not take back a sequence step on
    // rollback, so even an undone run would show. The check asks for a step of 0, which reads the
    // value without moving it.
    row("select with side effects")
        << "smExCmd" << QStringList{"select gen_id(extra_gen, 1) from rdb$database"} << "" << sh
        << "select ?"
        << "select gen_id(extra_gen, 0) from rdb$database";
    row("system table") << "smExCmd" << QStringList{"update rdb$database set rdb$description = 'x'"}
                        << "" << sh << "update RDB$DATABASE"
                        << "select coalesce(rdb$description, '') from rdb$database";
    // The write names the view, while the check reads the base table it would have reached.
    row("view") << "smExCmd" << QStringList{"update shdzbst set bz = 'x' where lsh = 'D1'"} << ""
                << sh << "update SHDZBST"
                << "select coalesce(bz, '') from shdzb where lsh = 'D1'";
    row("table of no window") << "smExCmd" << QStringList{"insert into extra(a) values (1)"} << ""
                              << sh << "insert EXTRA"
                              << "select count(*) from extra";
    // Both this form and the merge below are logged as an insert without a table, so the xtsz they
    // name is not matched to the settings rule.
    row("update or insert") << "smExCmd"
                            << QStringList{"update or insert into xtsz (id, gsm) values (1, 'x') "
                                           "matching (id)"}
                            << "" << sh << "insert ?"
                            << "select count(*) from xtsz";
    // The condition 1 = 0 never matches, so the insert branch would run if the statement did.
    row("merge") << "smExCmd"
                 << QStringList{"merge into xtsz t using rdb$database r on 1 = 0 when not "
                                "matched then insert (id, gsm) values (1, 'x')"}
                 << "" << sh << "insert ?"
                 << "select count(*) from xtsz";
    // Approval has its own method. Setting its columns by statement is refused even for an
    // operator who may approve.
    row("approval by statement") << "smExCmd"
                                 << QStringList{"update shdzb set ysh = 1, shr = 'me' where lsh "
                                                "= 'D1'"}
                                 << "" << sh << "update SHDZB"
                                 << "select ysh from shdzb where lsh = 'D1'";
    // The same assignment as the row "payment", but without the condition on one serial: it is the
    // where clause that separates the rule from an unknown write.
    row("payment of every note") << "smExCmd" << QStringList{"update shdzb set yjje = 1"} << ""
                                 << sh << "update SHDZB"
                                 << "select cast(yjje as integer) from shdzb where lsh = 'D1'";
    // The call names D1, which is open to edits, and the statement changes D2, which is approved.
    // Checking the state of D1 alone would let it through.
    row("approved note edited through another") << "smDjbcU"
                                                << QStringList{"update shdzb set bz = 'x' where "
                                                               "lsh = 'D2'"}
                                                << "D1" << sh << "update SHDZB"
                                                << "select coalesce(bz, '') from shdzb where lsh "
                                                   "= 'D2'";
    // Holding right 10 does not help here: a note is deleted through smDjSc, not by a statement in
    // a batch.
    row("note deleted through the batch")
        << "smExCmd" << QStringList{"delete from shdzb where lsh = 'D1'"} << "" << sh
        << "delete SHDZB"
        << "select count(*) from shdzb";
    // smExCmd admits this kind of insert under right 21; a note save does not, so what a statement
    // may do depends on the method that carries it.
    row("base data inside a note save") << "smDjbcA"
                                        << QStringList{"insert into spzl(id, spmc) values "
                                                       "('S9', 'x')"}
                                        << "" << sh << "insert SPZL"
                                        << "select count(*) from spzl";
    // A save writes only its own note, numbered by the server, and an edit only the lines of
    // the note it checked.
    const QString notes = QStringLiteral(
        "select (select count(*) from shdzb) || '/' || (select count(*) from shdcb) || '/' || "
        "(select sum(je) from shdcb where lsh = 'D2') from rdb$database");
    // A header as a save should send it, with both markers. The row that uses it is therefore
    // refused for its line into D2, as the SHDCB in the expected log shows.
    const QString header = QStringLiteral("insert into Shdzb(lsh, djbh, wldw, djje, yx) values "
                                          "('||L|S|H||', '||D|J|B|H||', '甲公司', 10, 1)");
    // Names D2 by its serial where a line of the new note would carry the marker.
    const QString intoApproved = QStringLiteral("insert into Shdcb(lsh, xh, spmc, sl, dj, je) "
                                                "values ('D2', 99, 'P', 1, 1500, 1500)");
    // The bad line comes last, after a proper header and a proper line, so stopping at the first
    // good statements would miss it.
    row("line into an approved note in a save")
        << "smDjbcA"
        << QStringList{header,
                       "insert into Shdcb(lsh, xh, spmc, je) values ('||L|S|H||', 1, 'P', 10)",
                       intoApproved}
        << "" << sh << "insert SHDCB" << notes;
    row("a save of only a line into an approved note")
        << "smDjbcA" << QStringList{intoApproved} << "" << sh << "insert SHDCB" << notes;
    // The bad insert sits between two statements that do belong to D1, the note being edited.
    row("line into an approved note in an edit")
        << "smDjbcU"
        << QStringList{"delete from Shdcb where lsh = 'D1'", intoApproved,
                       "insert into Shdcb(lsh, xh, spmc) values ('D1', 1, 'Q')"}
        << "D1" << sh << "insert SHDCB" << notes;
    // The condition names the right note, D1, but the assignment moves its lines to D2. Looking at
    // the where clause alone would admit it.
    row("lines moved to an approved note in an edit")
        << "smDjbcU" << QStringList{"update Shdcb set lsh = 'D2' where lsh = 'D1'"} << "D1" << sh
        << "update SHDCB" << notes;
    // The reverse of the row above: the assignment is harmless and the where clause points at
    // another note.
    row("lines of an approved note changed in an edit")
        << "smDjbcU" << QStringList{"update Shdcb set je = 1500 where lsh = 'D2'"} << "D1" << sh
        << "update SHDCB" << notes;
    // Literals in both places that belong to the server; the next two rows keep the serial marker
    // and break just the number, once by a literal and once by leaving the column out.
    row("note of a serial and number of its own")
        << "smDjbcA"
        << QStringList{"insert into Shdzb(lsh, djbh, wldw, yx) values ('CHOSEN1', 'FAKE-0001', "
                       "'甲公司', 1)"}
        << "" << sh << "insert SHDZB" << notes;
    row("note of a number of its own")
        << "smDjbcA"
        << QStringList{"insert into Shdzb(lsh, djbh, wldw, yx) values ('||L|S|H||', "
                       "'FAKE-0001', '甲公司', 1)"}
        << "" << sh << "insert SHDZB" << notes;
    row("note without its number") << "smDjbcA"
                                   << QStringList{"insert into Shdzb(lsh, wldw, yx) values "
                                                  "('||L|S|H||', '甲公司', 1)"}
                                   << "" << sh << "insert SHDZB" << notes;
    // Nothing to run is refused as well, and logged as an insert into SHDZB: a save has to bring
    // its own note.
    row("a save without statements")
        << "smDjbcA" << QStringList{} << "" << sh << "insert SHDZB" << notes;
    // The table of a state method is the client's word. E1 is a real row of ygzl, so the refusal
    // has to rest on the table and not on a missing record.
    row("approving another table") << "approve" << QStringList{} << "E1"
                                   << "ygzl"
                                   << "approve YGZL"
                                   << "select count(*) from ygzl where shr "
                                      "is not null";
    row("deleting from another table") << "smDjSc" << QStringList{} << "E1"
                                       << "ygzl"
                                       << "delete YGZL"
                                       << "select count(*) from ygzl";
}

// The operator holds all rights, so no missing right can explain the refusal. Three things must
// agree: the reply, the unchanged data and the log.
void TestWritePolicy::unknownWrites()
{
    QFETCH(QString, method);
    QFETCH(QStringList, exeSql);
    QFETCH(QString, lsh);
    QFETCH(QString, table);
    QFETCH(QString, logged);
    QFETCH(QString, check);
    Call c{method, exeSql, lsh, table};
    QString name;
    const QString session = loginWith(TestServer::allRights(), &name);
    const QString before = value(check);
    const Answer a = call(*m_client, session, name, c, QxNoneNeeded);
    QVERIFY(!a.Ok);
    // Only the fixed part of the message is compared; kind and table are checked in the log.
    QVERIFY2(a.ReStr.contains(QStringLiteral("服务器不接受此写入语句")), qPrintable(a.ReStr));
    QCOMPARE(value(check), before);
    const QString log = m_server->logText();
    // The search runs from the opening bracket through kind and table and leaves what follows
    // open.
    QVERIFY2(log.contains(QStringLiteral("refused write (") + logged), qPrintable(log));
}

// The refusal column is the complete reply, built with the same function the server side offers,
// so kind and table are checked in the answer too.
void TestWritePolicy::followUpWritesRefused_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("exeSql");
    QTest::addColumn<QStringList>("openSql");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("check");

    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    const QStringList product{QStringLiteral("insert into spzl(id, spmc) values ('S7', '钉')")};
    // One check for all rows: products, settings and the approval of D1 in a single text. An
    // admitted product would raise the first part from 1 to 2, an approval would turn the last
    // from 0 to 1.
    const QString both = QStringLiteral(
        "select (select count(*) from spzl) || '/' || (select count(*) from xtsz) || '/' || "
        "(select ysh from shdzb where lsh = 'D1') from rdb$database");
    // The write stands behind a harmless select, so every follow-up query must be looked at and
    // not just the first.
    row("update") << "smExCmd" << product
                  << QStringList{"select * from spzl", "update xtsz set gsm = 'x'"}
                  << UnknownWriteText("update", "XTSZ") << both;
    row("insert") << "smExCmd" << product << QStringList{"insert into xtsz(gsm) values ('x')"}
                  << UnknownWriteText("insert", "XTSZ") << both;
    row("delete") << "smExCmd" << product << QStringList{"delete from spzl"}
                  << UnknownWriteText("delete", "SPZL") << both;
    row("procedure") << "smExCmd" << product << QStringList{"execute procedure FUN_SPXQ('S1', '')"}
                     << UnknownWriteText("execute procedure", "?") << both;
    // The main change here comes from the method and not from a statement; it too must not happen,
    // and ysh of D1 has to stay 0.
    row("after an approval") << "approve" << QStringList{}
                             << QStringList{"insert into xtsz(gsm) values ('x')"}
                             << UnknownWriteText("insert", "XTSZ") << both;
}

void TestWritePolicy::followUpWritesRefused()
{
    // The follow-up queries only read; one that would write refuses the call before anything
    // runs, instead of answering that the change was made.
    QFETCH(QString, method);
    QFETCH(QStringList, exeSql);
    QFETCH(QStringList, openSql);
    QFETCH(QString, refusal);
    QFETCH(QString, check);
    QString name;
    const QString session = loginWith(TestServer::allRights(), &name);
    const QString before = value(check);
    // All rows send D1; approve acts on it, and smExCmd has no place for it.
    Call c{method, exeSql, QStringLiteral("D1")};
    c.OpenSql = openSql;
    const Answer a = call(*m_client, session, name, c, QxNoneNeeded);
    QVERIFY(!a.Ok);
    QCOMPARE(a.ReStr, refusal);
    QCOMPARE(value(check), before);
    // The log words a refused follow-up differently from a refused statement, so this also shows
    // which of the two checks caught it.
    QVERIFY(m_server->logText().contains(QStringLiteral("refused follow-up query")));
}

// In each row %1 marks where the digest goes; passwordsNeverLogged() fills it in. A row without it
// would put no password on the way to the log.
void TestWritePolicy::passwordsNeverLogged_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("exeSql");
    QTest::addColumn<QStringList>("openSql");
    QTest::addColumn<QString>("lsh");
    QTest::addColumn<bool>("manager"); // the caller holds operator management (4)

    // Every shape that carries mm, on every way to the log: refused by the policy, failed in
    // the engine, a failed query, a refused or failed follow-up query, in each method.
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    const QString set = QStringLiteral("update ygzl set mm = '%1' where ygxm = '李四'");
    const QStringList none;
    row("another's password, refused") << "smExCmd" << QStringList{set} << none << "" << false;
    // The caller may set passwords, so the statement passes the policy; the unknown column nosuch
    // then makes it fail in the engine, whose error is logged on another path than a refusal.
    row("another's password, failed")
        << "smExCmd" << QStringList{set + " and nosuch = 1"} << none << "" << true;
    // Here mm is followed by another assignment, so the value to hide is in the middle of the
    // statement.
    row("own password of another form, refused")
        << "smExCmd" << QStringList{"update ygzl set mm = '%1', qx = '1' where ygxm = '李四'"}
        << none << "" << false;
    // Reuses id E1 of the fixture so that a caller who passes the policy still meets a failure in
    // the engine.
    row("employee with a password, failed")
        << "smExCmd"
        << QStringList{"insert into ygzl(id, ygxm, kdl, mm) values ('E1', '重复', 1, '%1')"} << none
        << "" << true;
    // Refused although the caller holds all rights: an employee cannot be changed from within a
    // note save or, in the next row, a note edit.
    row("password in a note save, refused") << "smDjbcA" << QStringList{set} << none << "" << true;
    row("password in a note edit, refused")
        << "smDjbcU" << QStringList{set} << none << "D1" << true;
    // Nothing is written here; the digest is in a condition, and a failed read has to hide it as
    // well.
    row("query by password, failed")
        << "smGetSj2" << QStringList{"select ygxm from ygzl where mm = '%1' and nosuch = 1"} << none
        << "" << true;
    // No main statements at all, so what gets logged comes from the follow-up query.
    row("follow-up query by password, failed")
        << "smExCmd" << QStringList{}
        << QStringList{"select ygxm from ygzl where mm = '%1' and nosuch = 1"} << "" << true;
    row("follow-up write of a password, refused")
        << "smExCmd" << QStringList{} << QStringList{set} << "" << true;
}

void TestWritePolicy::passwordsNeverLogged()
{
    QFETCH(QString, method);
    QFETCH(QStringList, exeSql);
    QFETCH(QStringList, openSql);
    QFETCH(QString, lsh);
    QFETCH(bool, manager);
    // The row's name is part of the text, so each row has a digest of its own and a hit in the log
    // belongs to this row.
    const QString digest = MD5StringHex(QStringLiteral("secret ") + QTest::currentDataTag());
    for (QString &s : exeSql)
        s = s.arg(digest);
    for (QString &s : openSql)
        s = s.arg(digest);
    QString name;
    // Without the manager flag the operator holds everything but 4, which is what turns the
    // password rows into refusals.
    const QString session =
        loginWith(manager ? TestServer::allRights() : TestServer::allRights({4}), &name);
    Call c{method, exeSql, lsh};
    c.OpenSql = openSql;
    const Answer a = call(*m_client, session, name, c, QxNoneNeeded);
    const QString log = m_server->logText();
    // Comes first on purpose: it shows that the statement was logged with its value masked. An
    // empty log would pass the two checks below without proving anything.
    QVERIFY2(log.contains(QStringLiteral("'***'")), qPrintable(a.ReStr + u'\n' + log));
    // Hex digits may be written in either case, so the search ignores it.
    QVERIFY2(!log.contains(digest, Qt::CaseInsensitive), qPrintable(log));
    // The stored form must not leak either, should the server log a statement after hashing the
    // value.
    QVERIFY(!log.contains(QStringLiteral("$argon2id$")));
}

void TestWritePolicy::clientClaimStillChecked()
{
    // The policy asks 21 of a product; a client claiming 8 is held to 8 as well.
    QString name;
    const QString session = loginWith(only({21}), &name);
    // The same Call is sent twice and only the claim differs, so the claim alone decides between
    // refusal and success.
    Call c{QStringLiteral("smExCmd"), {QStringLiteral("insert into spzl(id) values ('S5')")}, {}};
    const Answer refused = call(*m_client, session, name, c, 8);
    QVERIFY(!refused.Ok);
    QCOMPARE(refused.ReStr, QxServerText(8));
    // 21 is both the claim and the right the rule asks for, and the operator holds it.
    QVERIFY(call(*m_client, session, name, c, 21).Ok);
}

void TestWritePolicy::refusedWriteLeavesTheBatchUndone()
{
    // The first statement is admitted and runs; the second is refused: neither stays.
    QString name;
    // Right 21 covers the product insert and not the qx update, which asks 4; the refusal below
    // must therefore name 4.
    const QString session = loginWith(only({21}), &name);
    Call c{QStringLiteral("smExCmd"),
           {QStringLiteral("insert into spzl(id) values ('S6')"),
            QStringLiteral("update ygzl set qx = '1' where id = 'E1'")},
           {}};
    const Answer a = call(*m_client, session, name, c, QxNoneNeeded);
    QVERIFY(!a.Ok);
    QCOMPARE(a.ReStr, QxServerText(4));
    // Counts the row of the first statement. If the statements were committed one by one, this
    // would be 1.
    QCOMPARE(value(QStringLiteral("select count(*) from spzl where id = 'S6'")), u"0");
}

// Supplies main() with a core application only, so the test runs without a display while sockets
// and timers still have an event loop.
QTEST_GUILESS_MAIN(TestWritePolicy)
#include "tst_writepolicy.moc"
