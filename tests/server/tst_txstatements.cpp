// Statements that would start or end a transaction, sent by a client through every method that
// runs client SQL, over real TCP against a running service: each is refused before it runs,
// the service keeps serving and what was committed before stays as it was.

#include "platform/rpc/RpcClient.h"
#include "server/ClientSql.h"
#include "server/WritePolicy.h"
#include "tests/server/tst_setclient.h"

#include <QTest>

using platform::OleVariant;
using platform::rpc::RpcClient;
using testsupport::TestServer;

namespace {

// Runs one TestServer with two logged-in clients: m_a sends the requests and m_b shows whether
// other sessions hear of them. The main test crosses every method with every statement; call()
// puts the statement behind a valid write or query, and the tables, m_b's queue and further
// queries are then compared with what was there before. Two smaller tests cover the index limits
// of the follow-up check and a commit hidden in a block. All rows share the server and one growing
// serial, so each uses keys of its own.
const QString Zt = QStringLiteral("zt001");
const QString Customer = QStringLiteral("甲公司");

using setclient::userOle;

OleVariant texts(const QStringList &list)
{
    return StrArrToOle(list, 0);
}

// Goes into the out-record that is sent along with a change. Par2 carries the note's serial for
// calls on an existing note and stays empty otherwise.
TCommandInfo command(int id, const QString &par2 = QString())
{
    TCommandInfo c;
    c.MessageID = id;
    c.Par1 = QStringLiteral("Shdzbst");
    c.Par2 = par2;
    return c;
}

// What a call gave back: every out-record involved starts with ReStr.
struct Answer
{
    // The result of callVar. It starts false, so an answer that was never filled in does not count
    // as success.
    bool ok = false;
    QString reStr;
};

// call() reads these: the part before the space is the method to invoke, and the suffix moves the
// statement into the follow-up queries. smDjSh and smDjZfHf appear only with the suffix because
// call() gives them no statements of their own.
const char *const Methods[] = {
    "smGetSj1",          "smGetSj2", "smExCmd",           "smExCmd follow-up", "smDjbcA",
    "smDjbcA follow-up", "smDjbcU",  "smDjbcU follow-up", "smDjSh follow-up",  "smDjZfHf follow-up",
};

// Varies case, optional words, a leading comment and a closing semicolon, so a check that compares
// whole texts or looks only at the first characters would miss some.
const char *const Statements[] = {
    "commit",
    "commit work",
    "COMMIT RETAIN",
    "rollback",
    "rollback work",
    "Rollback Retain",
    "set transaction",
    "set transaction read only",
    "savepoint s1",
    "release savepoint s1",
    "rollback to savepoint s1",
    " /* x */ commit ;",
};

} // namespace

// Ten methods times twelve statements give 120 rows for refused(), all against the same server and
// the same two sessions.
class TestTxStatements final : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    // Declared after m_server so that the clients are destroyed first if cleanupTestCase() does
    // not get to reset them.
    std::unique_ptr<RpcClient> m_a;
    std::unique_ptr<RpcClient> m_b;
    QString m_idA;
    QString m_idB;
    // Feeds both the row keys and the serials of addNote(). It only grows, so no row finds data
    // that belongs to an earlier one.
    int m_serial = 0;

    QString login(RpcClient &client) { return setclient::login(client, Zt); }
    // Counting also empties the queue, because drain() polls until no command is left. A second
    // call right after it starts from nothing.
    int pending(RpcClient &client, const QString &id)
    {
        return int(setclient::drain(client, id).size());
    }
    // Attaches to the database directly instead of asking the service, so a check does not rest on
    // the service's own answer.
    QString one(const QString &sql) { return setclient::firstRow(m_server->databasePath(Zt), sql); }

    // The out-record is decoded whether or not the call succeeded, since the refusal text arrives
    // in its ReStr.
    Answer query(RpcClient &client, const QString &method, const QStringList &sql)
    {
        TsmGetSj_in in;
        in.DbDir = Zt;
        in.User = userOle();
        in.NeedQx = QxNoneNeeded;
        in.Sql = texts(sql);
        OleVariant varOut;
        Answer a;
        a.ok = TestServer::callVar(client, method, in.ToOle(), varOut);
        TsmGetSj_Out out;
        out.FromOle(varOut);
        a.reStr = out.ReStr;
        return a;
    }

    // Runs `method` with the statement among its statements or, for "... follow-up", among
    // its follow-up queries; `key` names the rows the call would write.
    Answer call(const QString &method, const QString &statement, const QString &key)
    {
        // "smExCmd follow-up" gives followUp true and the name smExCmd; plain "smExCmd" gives
        // false and the same name.
        const bool followUp = method.endsWith(u" follow-up");
        const QString name = method.section(u' ', 0, 0);
        const QString insert =
            QStringLiteral("insert into wldwzl(id, dwmc) values ('%1', '%1')").arg(key);
        const QString update = QStringLiteral("update shdzb set bz = 'changed' where lsh = '%1'");
        // A valid query comes first, so a check that looked only at the first follow-up would let
        // the statement through.
        const QStringList open = {QStringLiteral("select count(*) from wldwzl"), statement};
        OleVariant varIn;
        OleVariant varOut;
        if (name == u"smGetSj1" || name == u"smGetSj2")
            return query(*m_a, name, {QStringLiteral("select count(*) from wldwzl"), statement});
        if (name == u"smExCmd") {
            // The insert stands before the statement. If the batch ran until it met the refusal,
            // the row with this key could be left behind, and refused() looks for exactly that.
            const QStringList sql = followUp ? QStringList{insert} : QStringList{insert, statement};
            varIn = TsmExCmd_in{{},         m_idA,
                                userOle(),  QxNoneNeeded,
                                texts(sql), followUp ? texts(open) : OleVariant(),
                                Zt}
                        .ToOle();
            varOut = TsmExCmd_Out{{}, {}, command(cmd::RecordAdded)}.ToOle();
        } else if (name == u"smDjbcA") {
            // The markers for serial and number are sent as they are, so the test does not know
            // the note's lsh beforehand. The key goes into bz instead, where refused() can search
            // for it.
            QStringList sql{
                QStringLiteral("insert into shdzb(lsh, djbh, wldw, yx, bz) values ('||L|S|H||', "
                               "'||D|J|B|H||', '%1', 1, '%2')")
                    .arg(Customer, key)};
            if (!followUp)
                sql << statement;
            TsmDjbcA_in in;
            in.ID = m_idA;
            in.User = userOle();
            in.NeedQx = QxNoneNeeded;
            in.ExeSql = texts(sql);
            in.OpenSql = followUp ? texts(open) : OleVariant();
            in.StName = QStringLiteral("Shdzbst");
            in.DbDir = Zt;
            varIn = in.ToOle();
            TsmDjbcA_out out;
            out.Cmd = command(cmd::RecordAdded);
            varOut = out.ToOle();
        } else {
            // The remaining methods work on an existing note, so one is stored outside the request
            // first. It must keep its values when the request is refused.
            const QString lsh = addNote();
            if (name == u"smDjbcU") {
                const QStringList sql = followUp ? QStringList{update.arg(lsh)}
                                                 : QStringList{update.arg(lsh), statement};
                varIn = TsmDjbcU_in{{},
                                    m_idA,
                                    userOle(),
                                    QxNoneNeeded,
                                    texts(sql),
                                    followUp ? texts(open) : OleVariant(),
                                    QStringLiteral("shdzbst"),
                                    lsh,
                                    Zt}
                            .ToOle();
                varOut = TsmDjbcU_out{{}, {}, command(cmd::RecordModified, lsh)}.ToOle();
            } else if (name == u"smDjSh") {
                // Neither this request nor the one below has a statement list, so the statement
                // travels among the follow-up queries.
                varIn = TsmDjSh_in{{},           m_idA, userOle(),
                                   QxNoneNeeded, lsh,   QStringLiteral("shdzb"),
                                   texts(open),  true,  Zt}
                            .ToOle();
                varOut = TsmDjSh_out{{}, {}, command(cmd::RecordModified, lsh)}.ToOle();
            } else {
                varIn = TsmDjZfHf_in{{},           m_idA, userOle(),
                                     QxNoneNeeded, lsh,   QStringLiteral("shdzb"),
                                     texts(open),  false, Zt}
                            .ToOle();
                varOut = TsmDjZfHf_out{{}, {}, command(cmd::RecordModified, lsh)}.ToOle();
            }
            // Tells refused() which note to compare. It stays empty for the methods that add no
            // note beforehand.
            m_lastNote = lsh;
        }
        Answer a;
        // varOut goes both ways: it carries the command to the service and is then decoded as the
        // answer.
        a.ok = TestServer::callVar(*m_a, name, varIn, varOut);
        // ReStr is the first field of every out-record but smDjbcA's (Lsh, ReStr, Cmd).
        if (name == u"smDjbcA") {
            TsmDjbcA_out out;
            out.FromOle(varOut);
            a.reStr = out.ReStr;
        } else {
            TsmExCmd_Out out;
            out.FromOle(varOut);
            a.reStr = out.ReStr;
        }
        return a;
    }

    // Serial 7 gives T00000007. The values yx 1, ysh 0 and bz 'kept' are the ones refused()
    // expects back as "1|0|kept". A failed insert only warns here, but that comparison then finds
    // no such row and fails.
    QString addNote()
    {
        const QString lsh = QStringLiteral("T%1").arg(++m_serial, 8, 10, QLatin1Char('0'));
        QString error;
        if (!m_server->runSql(Zt,
                              {QStringLiteral("insert into shdzb(lsh, djbh, wldw, yx, ysh, bz) "
                                              "values ('%1', 'X%1', '%2', 1, 0, 'kept')")
                                   .arg(lsh, Customer)},
                              &error))
            qWarning("%s", qPrintable(error));
        return lsh;
    }

    QString m_lastNote;

private slots:
    // The customer with id 1 must exist before any row runs, because refused() reads it back to
    // see that the service still answers.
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
        m_a = m_server->connect(&error);
        QVERIFY2(m_a, qPrintable(error));
        m_b = m_server->connect(&error);
        QVERIFY2(m_b, qPrintable(error));
        m_idA = login(*m_a);
        m_idB = login(*m_b);
        QVERIFY(!m_idA.isEmpty() && !m_idB.isEmpty());
        // Reads away what has been queued for m_a so far. The later checks count only m_b's queue.
        pending(*m_a, m_idA);
    }

    void cleanupTestCase()
    {
        m_a.reset();
        m_b.reset();
        m_server.reset();
    }

    void refused_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("statement");
        for (const char *method : Methods) {
            for (const char *statement : Statements) {
                QTest::addRow("%s: %s", method, statement)
                    << QString::fromLatin1(method) << QString::fromLatin1(statement);
            }
        }
    }

    void refused()
    {
        QFETCH(QString, method);
        QFETCH(QString, statement);
        const QString key = QStringLiteral("k%1").arg(++m_serial);
        const QString customers = one(QStringLiteral("select count(*) from wldwzl"));
        // Taken before call(), which may itself add a note. That is why this count is compared
        // only when m_lastNote stays empty.
        const QString notes = one(QStringLiteral("select count(*) from shdzb"));
        m_lastNote.clear();

        const Answer a = call(method, statement, key);
        QVERIFY(!a.ok);
        // Looks for the refusal inside ReStr instead of demanding equality, so text around it does
        // not matter.
        QVERIFY2(a.reStr.contains(TransactionControlRefusal()), qPrintable(a.reStr));

        // Nothing of the request stays, nothing committed before is touched, nobody hears of it.
        QCOMPARE(one(QStringLiteral("select count(*) from wldwzl")), customers);
        QCOMPARE(one(QStringLiteral("select count(*) from wldwzl where id = '%1'").arg(key)), "0");
        QCOMPARE(one(QStringLiteral("select count(*) from shdzb where bz = '%1'").arg(key)), "0");
        // An edit that got through would show as 'changed' in bz, since call() sends an update of
        // that column to smDjbcU.
        if (!m_lastNote.isEmpty()) {
            QCOMPARE(one(QStringLiteral("select yx, ysh, bz from shdzb where lsh = '%1'")
                             .arg(m_lastNote)),
                     "1|0|kept");
        } else {
            QCOMPARE(one(QStringLiteral("select count(*) from shdzb")), notes);
        }
        // The request carried a command in its out-record. A refused change must not pass it on to
        // the other session.
        QCOMPARE(pending(*m_b, m_idB), 0);

        // The service goes on serving this connection and new ones.
        const Answer again = query(*m_a, QStringLiteral("smGetSj2"),
                                   {QStringLiteral("select dwmc from wldwzl where id = '1'")});
        QVERIFY2(again.ok, qPrintable(again.reStr));
        QString error;
        // This client does not log in: the request itself carries the user and the database.
        const auto fresh = m_server->connect(&error);
        QVERIFY2(fresh, qPrintable(error));
        QVERIFY(query(*fresh, QStringLiteral("smGetSj1"),
                      {QStringLiteral("select 1 from "
                                      "rdb$database")})
                    .ok);
    }

    // Follow-up queries whose bounds end at the top of the int range: the check stops there.
    void followUpCheckAtTheTopOfInt()
    {
        // Holds the connection for both checks below and must outlive them, since lease.Database()
        // is used in each.
        TDbConLease lease;
        QVERIFY(m_server->container().DbCons()->GetCon(Zt, lease));
        const int top = std::numeric_limits<int>::max();
        const QString select = QStringLiteral("select 1 from rdb$database");
        QString reStr;
        // Two elements from top - 1 occupy the indexes 2147483646 and 2147483647. A loop that
        // steps an int past the upper bound before comparing would overflow instead of stopping.
        QVERIFY(CheckFollowUpQueries(lease.Database(), OleVariant::array({select, select}, top - 1),
                                     &reStr));
        // Same bounds with the commit at the very last index: stopping early to avoid the overflow
        // would miss it.
        QVERIFY(!CheckFollowUpQueries(
            lease.Database(), OleVariant::array({select, QStringLiteral("commit")}, top - 1),
            &reStr));
        QCOMPARE(reStr, TransactionControlRefusal());
    }

    // Transaction control inside a block is the database's own refusal; the service survives it.
    void insideABlock_data()
    {
        QTest::addColumn<QString>("method");
        for (const char *method : {"smGetSj2", "smExCmd", "smExCmd follow-up", "smDjbcA"})
            QTest::newRow(method) << QString::fromLatin1(method);
    }

    // The statement begins with execute, so the refusal expected in refused() does not apply. For
    // the direct methods only the failure is checked, as the wording is the database's; the
    // follow-up has a fixed text.
    void insideABlock()
    {
        QFETCH(QString, method);
        const QString key = QStringLiteral("b%1").arg(++m_serial);
        const Answer a = call(
            method, QStringLiteral("execute block as begin execute statement 'commit'; end"), key);
        // A block is no query: as a follow-up it is refused before the change runs.
        QVERIFY(!a.ok);
        if (method.endsWith(u" follow-up"))
            QCOMPARE(a.reStr,
                     UnknownWriteText(QStringLiteral("execute procedure"), QStringLiteral("?")));
        QCOMPARE(one(QStringLiteral("select count(*) from wldwzl where id = '%1'").arg(key)), "0");
        QCOMPARE(one(QStringLiteral("select count(*) from shdzb where bz = '%1'").arg(key)), "0");
        // As in refused(), a failed request must leave no command for the other session.
        QCOMPARE(pending(*m_b, m_idB), 0);
        QVERIFY(query(*m_a, QStringLiteral("smGetSj2"),
                      {QStringLiteral("select 1 from "
                                      "rdb$database")})
                    .ok);
    }
};

// Creates a core application without a GUI, which gives the network connections an event loop to
// work with.
QTEST_GUILESS_MAIN(TestTxStatements)
#include "tst_txstatements.moc"
