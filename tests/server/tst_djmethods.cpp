// The statement-batch, document, template and numbering methods over real TCP against a
// running service: what the caller gets back, what the database holds afterwards and what the
// other session of the account set hears.

#include "platform/db/DataPacket.h"
#include "platform/rpc/RpcClient.h"
#include "platform/rpc/RpcError.h"
#include "shared/MD5.h"
#include "shared/SCCanSuLei.h"
#include "shared/SqlText.h"
#include "tests/server/tst_djstaterules.h"
#include "tests/server/tst_setclient.h"
#include "tests/support/TestServer.h"

#include <QSet>
#include <QTest>

#include <barrier>
#include <thread>

using platform::OleVariant;
using platform::db::DataPacket;
using platform::rpc::RpcClient;
using testsupport::TestServer;

namespace {

const QString Zt = QStringLiteral("zt001");
const QString Default = QStringLiteral("默认员工");
const QString Customer = QStringLiteral("甲公司");

using setclient::userOle;

OleVariant texts(const QStringList &list, int lowBound = 0)
{
    return StrArrToOle(list, lowBound);
}

TCommandInfo command(int id, const QString &par1 = QStringLiteral("Shdzbst"),
                     const QString &par2 = QString())
{
    TCommandInfo c;
    c.MessageID = id;
    c.Par1 = par1;
    c.Par2 = par2;
    // saveIsBroadcastWithItsRow() expects this same handle in the command that comes back, so the
    // two values must be changed together.
    c.CtrlFormHandle = 4711;
    return c;
}

// Builds one head insert and `lines` line inserts, leaving the placeholders for serial and number
// to be replaced by the server during the save. The handler goes into both jsr and lry. A name
// that is not in ygzl makes the save fail on a foreign key, and the failure tests use "nobody" for
// exactly that.
QStringList noteSql(int lines, const QString &handler = Default)
{
    QStringList sql{QStringLiteral("insert into shdzb(lsh, djbh, wldw, jsr, ywrq, lrsj, lry, yx) "
                                   "values ('||L|S|H||', '||D|J|B|H||', '%1', '%2', '2016-12-3', "
                                   "current_timestamp, '%2', 1)")
                        .arg(Customer, handler)};
    for (int i = 1; i <= lines; ++i) {
        sql << QStringLiteral("insert into shdcb(lsh, xh, spmc, dj, sl, je) values "
                              "('||L|S|H||', %1, 'P%1', 2, %1, %2)")
                   .arg(i)
                   .arg(2 * i);
    }
    return sql;
}

// The serial placeholder stands in the query too, because the client cannot know the serial before
// the server has assigned it.
QString readBack()
{
    return QStringLiteral("select lsh, djbh from shdzbst where lsh = '||L|S|H||'");
}

// The rows of the XML packet at `index` of a command's NeiRon, as "lsh|djbh" lines.
QStringList packetRows(const TCommandInfo &c, int index)
{
    QString why;
    const auto packet = DataPacket::fromXml(c.NeiRon.at(index).toString(), &why);
    // XML that does not parse becomes an ERROR line, so the comparison in the test shows the
    // reason. The index must exist in NeiRon.
    if (!packet)
        return {QStringLiteral("ERROR ") + why};
    QStringList lines;
    for (int r = 0; r < packet->rowCount(); ++r) {
        QStringList cells;
        for (int f = 0; f < packet->fieldCount(); ++f)
            cells << packet->value(r, f).displayText();
        lines << cells.join(u'|');
    }
    return lines;
}

} // namespace

// One server and one database serve all the tests. m_a makes the changes and m_b shows what
// another session hears. Rows stay in the database from test to test, so the tests look for
// serials of their own or compare counts taken before and after instead of expecting an empty
// table. Qt Test runs the slots in the order of their declaration, and the tests that use up the
// four-digit numbers come last.
class TestDjMethods final : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<RpcClient> m_a; // the client that makes the changes
    std::unique_ptr<RpcClient> m_b; // another client of the same account set
    QString m_idA;
    QString m_idB;
    // Counts up through all tests and data rows, so addNote() does not give the same serial twice.
    int m_serial = 0;

    QString login(RpcClient &client) { return setclient::login(client, Zt); }
    QList<TCommandInfo> drain(RpcClient &client, const QString &id)
    {
        return setclient::drain(client, id);
    }
    // Reads by the database's path and not through an RPC method, so a check sees what was really
    // stored and not only what the reply says.
    QString one(const QString &sql) { return setclient::firstRow(m_server->databasePath(Zt), sql); }

    // A note written directly, with a serial of its own.
    QString addNote(int yx, int ysh)
    {
        // Pads to eight digits: the first note gets the serial T00000001 and the number
        // XT00000001.
        const QString lsh = QStringLiteral("T%1").arg(++m_serial, 8, 10, QLatin1Char('0'));
        QString error;
        // A failed insert only prints a warning and the serial is returned all the same. The test
        // then fails later, when it looks for the note.
        if (!m_server->runSql(Zt,
                              {QStringLiteral("insert into shdzb(lsh, djbh, wldw, yx, ysh) values "
                                              "('%1', 'X%1', '%2', %3, %4)")
                                   .arg(lsh, Customer)
                                   .arg(yx)
                                   .arg(ysh)},
                              &error))
            qWarning("%s", qPrintable(error));
        return lsh;
    }

    struct Saved
    {
        bool ok = false;
        TsmDjbcA_out out;
    };

    Saved save(RpcClient &client, const QString &id, const QStringList &sql, const OleVariant &open,
               const QString &stName = QStringLiteral("Shdzbst"))
    {
        TsmDjbcA_in in;
        in.ID = id;
        in.User = userOle();
        in.NeedQx = QxNoneNeeded;
        in.ExeSql = texts(sql);
        in.OpenSql = open;
        in.StName = stName;
        in.DbDir = Zt;
        Saved s;
        // The out-record travels to the server as well as back. It carries the command that the
        // server completes with the query results and passes on to the other session, so it has to
        // be filled in before the call.
        s.out.Cmd = command(cmd::RecordAdded);
        OleVariant varOut = s.out.ToOle();
        s.ok = TestServer::callVar(client, QStringLiteral("smDjbcA"), in.ToOle(), varOut);
        // Unpacked after a failure too, because ReStr then holds the reason.
        s.out.FromOle(varOut);
        return s;
    }

    // Calls one of the state methods on `lsh`; the command that came back in `reply`.
    bool change(const QString &method, const QString &lsh, QString *reStr, TCommandInfo *reply,
                const QString &table = QStringLiteral("shdzb"))
    {
        // Sent along with every method except the delete, whose in-record has no place for
        // queries.
        const OleVariant open =
            texts({QStringLiteral("select lsh, yx from shdzb where lsh = '%1'").arg(lsh)});
        OleVariant varIn, varOut;
        // The serial goes into Par2, where lifecycle() looks for it in the command that the other
        // session hears.
        const TCommandInfo sent = command(cmd::RecordModified, QStringLiteral("Shdzbst"), lsh);
        QString name;
        if (method == u"modify") {
            TsmDjbcU_in in{{},
                           m_idA,
                           userOle(),
                           QxNoneNeeded,
                           texts({QStringLiteral("update shdzb set bz = 'edited' where lsh = "
                                                 "'%1'")
                                      .arg(lsh)}),
                           open,
                           QStringLiteral("shdzbst"),
                           lsh,
                           Zt};
            varIn = in.ToOle();
            varOut = TsmDjbcU_out{{}, {}, sent}.ToOle();
            name = QStringLiteral("smDjbcU");
        } else if (method == u"approve" || method == u"withdraw") {
            // smDjSh works in both directions: the flag is true to approve and false to withdraw.
            TsmDjSh_in in{
                {}, m_idA, userOle(), QxNoneNeeded, lsh, table, open, method == u"approve", Zt};
            varIn = in.ToOle();
            varOut = TsmDjSh_out{{}, {}, sent}.ToOle();
            name = QStringLiteral("smDjSh");
        } else if (method == u"void" || method == u"restore") {
            // Here the flag equals the yx value the note has afterwards: true for restore (1) and
            // false for void (0).
            TsmDjZfHf_in in{
                {}, m_idA, userOle(), QxNoneNeeded, lsh, table, open, method == u"restore", Zt};
            varIn = in.ToOle();
            varOut = TsmDjZfHf_out{{}, {}, sent}.ToOle();
            name = QStringLiteral("smDjZfHf");
        } else {
            // Whatever is not named above ends here, and "delete" itself is never compared. A new
            // method name needs a branch of its own before this one, or it would delete the note.
            TsmDjSc_in in{{}, m_idA, userOle(), QxNoneNeeded, lsh, table, Zt};
            varIn = in.ToOle();
            varOut =
                TsmDjSc_out{{}, {}, command(cmd::RecordDeleted, QStringLiteral("Shdzbst"), lsh)}
                    .ToOle();
            name = QStringLiteral("smDjSc");
        }
        const bool ok = TestServer::callVar(*m_a, name, varIn, varOut);
        // Every out-record of these methods is (ReStr, Cmd).
        TsmDjSh_out out;
        out.FromOle(varOut);
        *reStr = out.ReStr;
        *reply = out.Cmd;
        return ok;
    }

    struct Batch
    {
        bool ok = false;
        TsmExCmd_Out out;
    };

    Batch exCmd(const QStringList &sql, const OleVariant &open, int needQx = QxNoneNeeded,
                const OleVariant &user = userOle())
    {
        TsmExCmd_in in{{}, m_idA, user, std::uint8_t(needQx), texts(sql), open, Zt};
        Batch b;
        // The command says RecordAdded for wldwzl whatever the statements do; the tests only check
        // how it comes back and whether it is passed on.
        b.out.Cmd = command(cmd::RecordAdded, QStringLiteral("wldwzl"));
        OleVariant varOut = b.out.ToOle();
        b.ok = TestServer::callVar(*m_a, QStringLiteral("smExCmd"), in.ToOle(), varOut);
        b.out.FromOle(varOut);
        return b;
    }

    bool storeTemplate(bool add, const QString &type, const QString &name, const QByteArray &file,
                       QString *reStr)
    {
        // The file is wrapped in a packet of one row with a single blob field. Adding sends that
        // packet as XML and changing sends it in binary, so templates() exercises both forms.
        DataPacket packet;
        packet.fields = {{QStringLiteral("mb"), platform::db::FieldType::Blob, 0, 0}};
        packet.rows = {{OleVariant(file)}};
        OleVariant varOut = TsmMbJr_out{}.ToOle();
        bool ok = false;
        if (add) {
            TsmMbJr_in in{{}, userOle(), QxNoneNeeded, Zt, type, name, packet.toXml()};
            ok = TestServer::callVar(*m_a, QStringLiteral("smMbJr"), in.ToOle(), varOut);
        } else {
            // The binary form of the packet is taken as well.
            TsmMbXg_in in{{}, userOle(), QxNoneNeeded, Zt, type, name, packet.toBinary()};
            ok = TestServer::callVar(*m_a, QStringLiteral("smMbXg"), in.ToOle(), varOut);
        }
        // Both methods answer with a record that reads as TsmMbJr_out, so one type serves both
        // branches.
        TsmMbJr_out out;
        out.FromOle(varOut);
        *reStr = out.ReStr;
        return ok;
    }

    // The head of this month's delivery-note numbers (the template's rule: four digits).
    static QString monthHead()
    {
        // In December 2016, for example, this gives No-201612, and the serial digits follow
        // directly.
        return QStringLiteral("No-") + QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    }

    // Every serial of this month's width and `past` longer ones stored, each missing one as a
    // note of its own written directly.
    void fillPastTheWidth(int past)
    {
        QString error;
        // Runs as one block inside the database, which avoids thousands of separate inserts. The
        // loop goes from 1 to 9999 + past: 7 is padded to 0007, while 10020 stays as it is, and
        // past = 40 ends at 10039. Numbers or P serials already stored are skipped, so the block
        // can run again in every test and data row. A failing QVERIFY2 leaves only this function,
        // not the calling test.
        QVERIFY2(m_server->runSql(
                     Zt,
                     {QStringLiteral(
                          "execute block as declare i bigint = 1; declare t varchar(30); begin "
                          "while (i <= %2) do begin t = cast(i as varchar(20)); "
                          "if (char_length(t) < 4) then t = lpad(t, 4, '0'); t = %1 || t; "
                          "if (not exists(select 1 from shdzb where djbh = :t or "
                          "lsh = 'P' || :i)) then "
                          "insert into shdzb(lsh, djbh, yx, ysh) values ('P' || :i, :t, 1, 0); "
                          "i = i + 1; end end")
                          .arg(SqlQuoted(monthHead()))
                          .arg(9999 + past)},
                     &error),
                 qPrintable(error));
    }

    // Saves a note through smDjbcA; its number, or why it failed.
    QString savedNumber(const QString &handler = Default)
    {
        // The number is read from the database by the returned serial. A refused save gives a text
        // starting with "failed", which cannot equal a number, so callers can compare the result
        // directly.
        const Saved s = save(*m_a, m_idA, noteSql(1, handler), texts({readBack()}));
        if (!s.ok)
            return QStringLiteral("failed: ") + s.out.ReStr;
        return one(QStringLiteral("select djbh from shdzb where lsh = '%1'").arg(s.out.Lsh));
    }

    static QString following(const QString &number)
    {
        const QString head = monthHead();
        // Adds one without padding, so it suits only numbers past the four digits: 10041 becomes
        // 10042, but 0041 would become 42.
        return head + QString::number(number.mid(head.size()).toLongLong() + 1);
    }

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
        QString error;
        QVERIFY2(
            m_server->runSql(
                Zt,
                {QStringLiteral("insert into wldwzl(id, dwmc) values ('1', '%1')").arg(Customer)},
                &error),
            qPrintable(error));
        // rightsAreChecked() logs no session in for this operator; it passes the name and password
        // as the user of a call and expects to be refused for right 20.
        QVERIFY2(
            m_server->addOperator(Zt, "2", "无审核", "pw", TestServer::allRights({20}), &error),
            qPrintable(error));
        m_a = m_server->connect(&error);
        QVERIFY2(m_a, qPrintable(error));
        m_b = m_server->connect(&error);
        QVERIFY2(m_b, qPrintable(error));
        m_idA = login(*m_a);
        m_idB = login(*m_b);
        QVERIFY(!m_idA.isEmpty() && !m_idB.isEmpty());
    }

    void init()
    {
        // Runs before each test and each data row. A command left in a queue by an earlier case
        // would otherwise be counted among those of the current one.
        drain(*m_a, m_idA);
        drain(*m_b, m_idB);
    }

    void cleanupTestCase()
    {
        // The clients are closed before the server they are connected to.
        m_a.reset();
        m_b.reset();
        m_server.reset();
    }

    void saveIsBroadcastWithItsRow()
    {
        const QString head = QStringLiteral("No-") + QDate::currentDate().toString("yyyyMM");
        // An empty query keeps its place in the results: element 0 of NeiRon stays unset and the
        // rows of readBack() stand at index 1.
        const OleVariant open = OleVariant::array({OleVariant(QString()), OleVariant(readBack())});
        const Saved s = save(*m_a, m_idA, noteSql(10), open);
        QVERIFY2(s.ok, qPrintable(s.out.ReStr));
        QCOMPARE(s.out.Lsh.size(), 17);
        const QString djbh =
            one(QStringLiteral("select djbh from shdzb where lsh = '%1'").arg(s.out.Lsh));
        QVERIFY2(djbh.startsWith(head), qPrintable(djbh));
        QCOMPARE(one(QStringLiteral("select count(*) from shdcb where lsh = '%1'").arg(s.out.Lsh)),
                 "10");

        // The caller gets the command filled in; the first query was empty.
        QCOMPARE(s.out.Cmd.MessageID, cmd::RecordAdded);
        QCOMPARE(s.out.Cmd.CtrlFormHandle, 4711u);
        QCOMPARE(s.out.Cmd.NeiRon.elementCount(), 2);
        QCOMPARE(s.out.Cmd.NeiRon.at(0), OleVariant());
        QCOMPARE(packetRows(s.out.Cmd, 1), QStringList{s.out.Lsh + u'|' + djbh});

        // The other session hears the same; the caller's own session does not.
        const QList<TCommandInfo> heard = drain(*m_b, m_idB);
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard.first(), s.out.Cmd);
        QVERIFY(drain(*m_a, m_idA).isEmpty());

        // The preview needs no session and gives the number after it.
        TsmGetNewBianHao_in in{{}, QString(), QStringLiteral("Shdzbst"), Zt};
        OleVariant varOut;
        QVERIFY(TestServer::callVar(*m_a, QStringLiteral("smGetNewBianHao"), in.ToOle(), varOut));
        TsmGetNewBianHao_Out preview;
        preview.FromOle(varOut);
        QCOMPARE(preview.ReStr.left(head.size()), head);
        // toInt() drops the leading zeros, so a note ending in 0007 must give a preview ending in
        // 0008.
        QCOMPARE(preview.ReStr.mid(head.size()).toInt(), djbh.mid(head.size()).toInt() + 1);
        // No note may carry the previewed number, which shows that asking for it stored nothing.
        QCOMPARE(
            one(QStringLiteral("select count(*) from shdzb where djbh = '%1'").arg(preview.ReStr)),
            "0");
    }

    void lifecycle()
    {
        const Saved s = save(*m_a, m_idA, noteSql(2), texts({readBack()}));
        QVERIFY2(s.ok, qPrintable(s.out.ReStr));
        QCOMPARE(drain(*m_b, m_idB).size(), 1);
        const QString lsh = s.out.Lsh;
        // Each step starts from the state the previous one left, so the order matters: the
        // approval is withdrawn before the note is voided, and the note is restored before it is
        // deleted. Only the approved state has a name in shr, and withdrawing sets it back to
        // NULL.
        const struct
        {
            const char *method;
            const char *state; // yx|ysh|shr|bz afterwards
        } steps[] = {
            {"modify", "1|0|<null>|edited"},   {"approve", "1|1|默认员工|edited"},
            {"withdraw", "1|0|<null>|edited"}, {"void", "0|0|<null>|edited"},
            {"restore", "1|0|<null>|edited"},  {"delete", "<none>"},
        };
        for (const auto &step : steps) {
            QString reStr;
            TCommandInfo reply;
            QVERIFY2(change(QString::fromLatin1(step.method), lsh, &reStr, &reply),
                     qPrintable(QStringLiteral("%1: %2").arg(step.method, reStr)));
            QCOMPARE(
                one(QStringLiteral("select yx, ysh, shr, bz from shdzb where lsh = '%1'").arg(lsh)),
                QString::fromUtf8(step.state));
            // Every step must queue exactly one command for the other session, equal to the one
            // the caller got back.
            const QList<TCommandInfo> heard = drain(*m_b, m_idB);
            QCOMPARE(heard.size(), 1);
            QCOMPARE(heard.first(), reply);
            QCOMPARE(heard.first().Par2.toString(), lsh);
        }
        // The note was saved with two lines, and deleting it through its head table must take them
        // along.
        QCOMPARE(one(QStringLiteral("select count(*) from shdcb where lsh = '%1'").arg(lsh)), "0");
    }

    void stateRules_data() { addDjStateRuleRows(false); }

    // A refusal queues nothing; a success, even one with nothing to change, queues the command.
    void stateRules()
    {
        QFETCH(QString, method);
        QFETCH(int, yx);
        QFETCH(int, ysh);
        QFETCH(bool, ok);
        QFETCH(QString, reStr);
        QFETCH(QString, after);

        // A negative yx in a data row stands for a note that does not exist: nothing is inserted
        // and the method is called with a serial that no note has.
        const QString lsh = yx >= 0 ? addNote(yx, ysh) : QStringLiteral("missing");
        QString got;
        TCommandInfo reply;
        QCOMPARE(change(method, lsh, &got, &reply), ok);
        QCOMPARE(got, reStr);
        QCOMPARE(one(QStringLiteral("select yx, ysh, bz from shdzb where lsh = '%1'").arg(lsh)),
                 after);
        QCOMPARE(drain(*m_b, m_idB).size(), ok ? 1 : 0);
    }

    void rightsAreChecked()
    {
        const QString lsh = addNote(1, 0);
        const OleVariant user = userOle(QStringLiteral("无审核"), QStringLiteral("pw"));
        TsmDjSh_in in{{}, m_idA, user, 20, lsh, QStringLiteral("shdzb"), OleVariant(), true, Zt};
        OleVariant varOut = TsmDjSh_out{{}, {}, command(cmd::RecordModified)}.ToOle();
        QVERIFY(!TestServer::callVar(*m_a, QStringLiteral("smDjSh"), in.ToOle(), varOut));
        TsmDjSh_out out;
        out.FromOle(varOut);
        QCOMPARE(out.ReStr, QxServerText(20));
        QCOMPARE(one(QStringLiteral("select ysh from shdzb where lsh = '%1'").arg(lsh)), "0");
        QVERIFY(drain(*m_b, m_idB).isEmpty());

        // The delete has no condition and would take this note too, so finding it afterwards shows
        // that nothing of the refused batch was kept.
        const Batch b = exCmd({QStringLiteral("delete from shdzb")}, OleVariant(), 20, user);
        QVERIFY(!b.ok);
        QCOMPARE(b.out.ReStr, QxServerText(20));
        QCOMPARE(one(QStringLiteral("select count(*) from shdzb where lsh = '%1'").arg(lsh)), "1");
    }

    void batchThirdStatementFails()
    {
        // The first two inserts are valid by themselves. That neither b1 nor b2 is found
        // afterwards shows the batch is kept or dropped as a whole.
        const Batch b = exCmd({QStringLiteral("insert into wldwzl(id, dwmc) values ('b1', 'B1')"),
                               QStringLiteral("insert into wldwzl(id, dwmc) values ('b2', 'B2')"),
                               QStringLiteral("insert into nosuchtable values (1)")},
                              texts({QStringLiteral("select * from wldwzl")}));
        QVERIFY(!b.ok);
        QVERIFY2(b.out.ReStr.startsWith(u"201101261431"), qPrintable(b.out.ReStr));
        QVERIFY2(b.out.ReStr.contains(u"NOSUCHTABLE"), qPrintable(b.out.ReStr));
        QCOMPARE(one("select count(*) from wldwzl where id in ('b1', 'b2')"), "0");
        QVERIFY(drain(*m_b, m_idB).isEmpty());
    }

    void batchWithoutStatementsRunsItsQueries()
    {
        // An empty statement list is no error: the query still runs, its rows come back at index 0
        // and the other session gets the command as after any change.
        const Batch b =
            exCmd({}, texts({QStringLiteral("select dwmc from wldwzl where id = '1'")}));
        QVERIFY2(b.ok, qPrintable(b.out.ReStr));
        QCOMPARE(packetRows(b.out.Cmd, 0), QStringList{Customer});
        QCOMPARE(drain(*m_b, m_idB).size(), 1);
    }

    // The change stays committed, nobody else hears of it and the reply carries MessageID -1;
    // the answer is a success, so the client never offers to make the change again.
    void failedFollowUpQuery()
    {
        const OleVariant open = texts({QStringLiteral("select nosuchcolumn from shdzb")});
        const Saved s = save(*m_a, m_idA, noteSql(1), open);
        QVERIFY2(s.ok, qPrintable(s.out.ReStr));
        QCOMPARE(s.out.Cmd.MessageID, cmd::None);
        QCOMPARE(one(QStringLiteral("select count(*) from shdzb where lsh = '%1'").arg(s.out.Lsh)),
                 "1");
        QVERIFY(drain(*m_b, m_idB).isEmpty());

        const Batch b =
            exCmd({QStringLiteral("insert into wldwzl(id, dwmc) values ('f1', 'F1')")}, open);
        QVERIFY(b.ok);
        // smExCmd returns a text although the call succeeded, so a filled ReStr alone does not
        // mean failure; the call's own result decides.
        QCOMPARE(b.out.ReStr, QStringLiteral("命令执行成功，但数据同步发生错误，不影响正常使用。"));
        QCOMPARE(b.out.Cmd.MessageID, cmd::None);
        QCOMPARE(one("select dwmc from wldwzl where id = 'f1'"), "F1");
        QVERIFY(drain(*m_b, m_idB).isEmpty());
        // The caller gets only a general text, and the database's own message, naming the column,
        // is found in the server's log.
        QVERIFY(m_server->logText().contains(u"NOSUCHCOLUMN"));
    }

    void failedSaveLeavesNothing()
    {
        const QString before = one("select count(*) from shdzb");
        // "nobody" is not in ygzl, so the foreign key refuses the note. The count taken before
        // must still hold, and the other session must hear nothing.
        const Saved s =
            save(*m_a, m_idA, noteSql(3, QStringLiteral("nobody")), texts({readBack()}));
        QVERIFY(!s.ok);
        QVERIFY2(s.out.ReStr.contains(u"FOREIGN KEY") && s.out.ReStr.contains(u"YGZL"),
                 qPrintable(s.out.ReStr));
        QCOMPARE(one("select count(*) from shdzb"), before);
        QVERIFY(drain(*m_b, m_idB).isEmpty());

        // The name carries a second statement behind a semicolon. It must be refused as a name
        // without a numbering rule, and the unchanged count shows that the delete in it had no
        // effect.
        const Saved refused = save(*m_a, m_idA, noteSql(1), texts({readBack()}),
                                   QStringLiteral("shdzbst; delete from shdzb"));
        QVERIFY(!refused.ok);
        QCOMPARE(refused.out.ReStr, QStringLiteral("取得编号规则失败！"));
        QCOMPARE(one("select count(*) from shdzb"), before);
    }

    void templates()
    {
        QString reStr;
        QVERIFY2(storeTemplate(true, "ShdMb", "标准", "<a/>", &reStr), qPrintable(reStr));
        // A name has to be unique only within its type: the second ShdMb is refused, while the
        // same name under QtMb is accepted. That is why two rows are counted below.
        QVERIFY(!storeTemplate(true, "ShdMb", "标准", "<b/>", &reStr));
        QCOMPARE(reStr, QStringLiteral("存在相同名称的模板！"));
        QVERIFY2(storeTemplate(true, "QtMb", "标准", "<c/>", &reStr), qPrintable(reStr));
        QVERIFY2(storeTemplate(false, "ShdMb", "标准", "<d/>", &reStr), qPrintable(reStr));
        QVERIFY(!storeTemplate(false, "ShdMb", "missing", "<e/>", &reStr));
        QCOMPARE(reStr, QStringLiteral("此模板不存在！"));
        QCOMPARE(one(QStringLiteral("select count(*) from dymb where mbm = '标准'")), "2");
        // Opens a connection of its own because the blob is compared as bytes, while one() returns
        // text. Finding <d/> shows that the change was stored in the row of the right type.
        platform::db::Database db;
        QString error;
        QVERIFY2(db.attach(m_server->databasePath(Zt), {}, &error), qPrintable(error));
        const auto stored =
            db.query(QStringLiteral("select mb from dymb where mblx = 'ShdMb' and mbm = '标准'"),
                     {}, &error);
        QVERIFY2(stored && stored->rowCount() == 1, qPrintable(error));
        QCOMPARE(stored->value(0, 0).toBytes(), QByteArray("<d/>"));
        // Templates are not broadcast.
        QVERIFY(drain(*m_b, m_idB).isEmpty());
    }

    void previewRefusals()
    {
        TsmGetNewBianHao_in unknown{{}, QString(), QStringLiteral("nosuchview"), Zt};
        OleVariant varOut;
        QVERIFY(
            !TestServer::callVar(*m_a, QStringLiteral("smGetNewBianHao"), unknown.ToOle(), varOut));
        // The two refusals differ: a view without a numbering rule leaves the text empty, while an
        // unknown account set returns an error text.
        QCOMPARE(varOut.toString(), QString());

        TsmGetNewBianHao_in noSet{{}, QString(), QStringLiteral("Shdzbst"), "nosuchset"};
        QVERIFY(
            !TestServer::callVar(*m_a, QStringLiteral("smGetNewBianHao"), noSet.ToOle(), varOut));
        QCOMPARE(varOut.toString(), QStringLiteral("服务端错误2"));
    }

    // Saves of many connections at once: distinct, consecutive numbers and no refusal.
    void concurrentSaves() { checkConcurrentSaves(); }

    // Past the end of the width a save goes on from where the last search proved every number
    // stored; a note of that run deleted or renumbered through the server leaves a gap that
    // the next save fills, as a search from the start of the run would.
    void gapPastTheWidthIsReused_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("deleted with smDjSc") << "delete";
        QTest::newRow("renumbered with smDjbcU") << "renumber";
        QTest::newRow("deleted by hand, then any smExCmd") << "batch";
    }

    void gapPastTheWidthIsReused()
    {
        QFETCH(QString, way);
        // Everything up to 10039 is stored now. In the first data row the two saves take 10040 and
        // 10041, then 10020 is freed, and the last two saves must get 10020 and 10042. Later data
        // rows start from the numbers reached by then.
        fillPastTheWidth(40);
        const QString first = savedNumber();
        // More than four characters after the head proves that the number really lies past the
        // width.
        QVERIFY2(first.startsWith(monthHead()) && first.size() > monthHead().size() + 4,
                 qPrintable(first));
        const QString second = savedNumber();
        QCOMPARE(second, following(first));

        const QString victim = monthHead() + QStringLiteral("10020");
        const QString lsh =
            one(QStringLiteral("select lsh from shdzb where djbh = '%1'").arg(victim));
        QVERIFY2(!lsh.isEmpty() && !lsh.startsWith(u'<'), qPrintable(lsh));
        if (way == u"delete") {
            QString reStr;
            TCommandInfo reply;
            QVERIFY2(change(QStringLiteral("delete"), lsh, &reStr, &reply), qPrintable(reStr));
        } else if (way == u"renumber") {
            // The note itself stays and only its number changes to one outside this month's run,
            // so the gap must be noticed on an update as well as on a delete.
            TsmDjbcU_in in{{},
                           m_idA,
                           userOle(),
                           QxNoneNeeded,
                           texts({QStringLiteral("update shdzb set djbh = 'Moved-%1' where lsh = "
                                                 "'%1'")
                                      .arg(lsh)}),
                           texts({readBack()}),
                           QStringLiteral("shdzbst"),
                           lsh,
                           Zt};
            OleVariant varOut = TsmDjbcU_out{{}, {}, command(cmd::RecordModified)}.ToOle();
            const bool ok =
                TestServer::callVar(*m_a, QStringLiteral("smDjbcU"), in.ToOle(), varOut);
            TsmDjbcU_out out;
            out.FromOle(varOut);
            QVERIFY2(ok, qPrintable(out.ReStr));
        } else {
            // A number removed behind the server's back is given again after the server's next
            // write of any other kind.
            QString error;
            QVERIFY2(m_server->runSql(
                         Zt,
                         {QStringLiteral("delete from shdcb where lsh = '%1'").arg(lsh),
                          QStringLiteral("delete from shdzb where lsh = '%1'").arg(lsh)},
                         &error),
                     qPrintable(error));
            // The insert has nothing to do with delivery notes; the serial merely supplies an id
            // that is not in use yet.
            const Batch b = exCmd({QStringLiteral("insert into wldwzl(id, dwmc) values ('%1', "
                                                  "'%1')")
                                       .arg(lsh)},
                                  texts({}));
            QVERIFY2(b.ok, qPrintable(b.out.ReStr));
        }
        QCOMPARE(one(QStringLiteral("select count(*) from shdzb where djbh = '%1'").arg(victim)),
                 "0");
        QCOMPARE(savedNumber(), victim);
        // Once the gap is filled, the run goes on after `second`. The neighbour 10021 is still
        // stored and must not be given out.
        QCOMPARE(savedNumber(), following(second));
    }

    // A save that fails past the width leaves its number to the next one.
    void failedSavePastTheWidthLeavesItsNumber()
    {
        fillPastTheWidth(40);
        const QString first = savedNumber();
        QVERIFY2(first.startsWith(monthHead()), qPrintable(first));
        // The save fails on the unknown handler after the server has had to find a number for it.
        // The next save must get the number right after `first`, so none is lost.
        QVERIFY(savedNumber(QStringLiteral("nobody")).startsWith(u"failed"));
        QCOMPARE(savedNumber(), following(first));
    }

    // Has to come after concurrentSaves(): once the four-digit numbers of the month are used up,
    // saves within the width can no longer be checked on this database.
    void concurrentSavesPastTheWidth()
    {
        fillPastTheWidth(40);
        checkConcurrentSaves();
    }

private:
    void checkConcurrentSaves()
    {
        constexpr int clients = 20;
        std::vector<std::unique_ptr<RpcClient>> links;
        for (int i = 0; i < clients; ++i) {
            QString error;
            // Each thread needs a connection of its own, though all of them save under the session
            // m_idA, so only m_b's session hears the notes.
            links.push_back(m_server->connect(&error));
            QVERIFY2(links.back(), qPrintable(error));
        }
        const QString before = one("select count(*) from shdzb");
        std::vector<Saved> results(clients);
        // Holds every thread until all twenty have started, so that the saves really overlap.
        std::barrier start(clients);
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                // An exception leaving a thread function would end the whole process. Here its
                // text is stored and ok stays false, so the check after the join reports it.
                try {
                    // The vector has its full size beforehand and each thread writes only its own
                    // element, so no lock is needed. The results are read only after every thread
                    // has been joined.
                    results[size_t(i)] =
                        save(*links[size_t(i)], m_idA, noteSql(10), texts({readBack()}));
                } catch (const std::exception &e) {
                    results[size_t(i)].out.ReStr = QString::fromUtf8(e.what());
                }
            });
        }
        for (auto &t : threads)
            t.join();
        QSet<QString> numbers;
        QSet<QString> serials;
        for (const Saved &s : results) {
            QVERIFY2(s.ok, qPrintable(s.out.ReStr));
            const QStringList row = packetRows(s.out.Cmd, 0);
            QCOMPARE(row.size(), 1);
            // The row reads "lsh|djbh", and section 1 is the part after the bar, the number.
            numbers.insert(row.first().section(u'|', 1));
            serials.insert(s.out.Lsh);
        }
        QCOMPARE(numbers.size(), clients);
        QCOMPARE(serials.size(), clients);
        QList<int> serialParts;
        for (const QString &n : numbers)
            serialParts << n.right(4).toInt();
        std::sort(serialParts.begin(), serialParts.end());
        // Twenty distinct numbers are consecutive exactly when the highest and lowest are 19
        // apart. Endings from 0051 to 0070 give 70 - 51 = 19. Only the last four digits are
        // compared, which serves numbers within the width and past it alike.
        QCOMPARE(serialParts.last() - serialParts.first(), clients - 1);
        QCOMPARE(one("select count(*) from shdzb").toInt(), before.toInt() + clients);
        // The queue was emptied in init() and direct SQL queues nothing, so the count must equal
        // the saves: one command each, none lost or doubled.
        QCOMPARE(drain(*m_b, m_idB).size(), clients);
    }
};

// Creates a QCoreApplication only, so the tests run without a display. The .moc file has to be
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDjMethods)
#include "tst_djmethods.moc"
