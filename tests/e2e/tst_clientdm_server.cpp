// The data module against a real server on loopback: every wrapper when the call succeeds,
// when the server refuses it and when the server is gone; and two clients that see each
// other's changes in their windows.

#include "client/shell/BaseForm.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/db/DataPacket.h"
#include "shared/MD5.h"
#include "shared/SCCanSuLei.h"
#include "tests/client/shell/ClientFixture.h"
#include "tests/support/TestServer.h"

#include <QtTest>

using platform::OleVariant;
using namespace clienttest;

namespace {

const QString kZt = QStringLiteral("zt001");
const QString kAdmin = QStringLiteral("默认员工");
const QString kNoRights = QStringLiteral("李四");
const QString kCustomer = QStringLiteral("甲公司");
const QString kNote = QStringLiteral("T00000001");
// Placed in the text parameter before a call. Finding it unchanged afterwards shows that the
// wrapper did not put a text of its own there.
const QString kCaller = QStringLiteral("调用者的文字");
// The right demanded in the denied rows. The operator used there has a rights string made up
// entirely of zeros, so it lacks this one too.
constexpr std::uint8_t kSomeRight = 5;

// Keeps the commands dispatched to it instead of acting on them, so a test can look at exactly
// what a window would have been given.
class RecordingWindow final : public TFrmBase
{
public:
    QList<TCommandInfo> received;
    void ExecuteCmd(const TCommandInfo &Cmd) override { received.append(Cmd); }
};

// The data module takes its SQL as a variant array, even for a single statement.
OleVariant texts(const QStringList &list)
{
    QList<OleVariant> elements;
    for (const QString &s : list)
        elements << OleVariant(s);
    return OleVariant::array(elements);
}

// One note header and one line for it, 2 pieces at 2.5 making 5. Both statements carry the same
// '||L|S|H||' mark in place of the note's number, which is not known until the note is saved, and
// that shared mark is what ties the line to its header. The %2 placeholder occurs twice, so the
// operator is filled in both as jsr and as lry.
QStringList noteStatements()
{
    return {QStringLiteral("insert into shdzb(lsh, djbh, wldw, jsr, ywrq, lrsj, lry, yx) values "
                           "('||L|S|H||', '||D|J|B|H||', '%1', '%2', '2016-12-3', "
                           "current_timestamp, '%2', 1)")
                .arg(kCustomer, kAdmin),
            QStringLiteral("insert into shdcb(lsh, xh, spmc, dw, dj, sl, je) values "
                           "('||L|S|H||', 1, '商品1', '个', 2.5, 2, 5)")};
}

// A template travels as the XML of a packet with one row and one blob field, mb. The blob's
// content is a minimal report, as these tests do not print it.
OleVariant templatePacket()
{
    platform::db::DataPacket p;
    p.fields = {{QStringLiteral("mb"), platform::db::FieldType::Blob}};
    p.rows = {{OleVariant(QByteArray("<report/>"))}};
    return OleVariant(p.toXml());
}

// NeiRon is left empty here. The command that arrives at another client carries the saved row in
// it, which the two-client test reads. A window of 0 means that no window handle is given.
TCommandInfo changeCommand(std::uint32_t window = 0)
{
    TCommandInfo c;
    c.MessageID = cmd::RecordAdded;
    c.Par1 = OleVariant(QStringLiteral("shdzbst"));
    c.CtrlFormHandle = window;
    return c;
}

// One client program: its module connected to the server through the settings dialog.
struct Client
{
    // A constructor cannot return a failure, so the outcome is kept in connected and the tests
    // check it before they go on.
    explicit Client(ProgramState &state, quint16 port) : dm(std::make_unique<TDm1>())
    {
        connected = state.connectOnLoopback(*dm, port);
    }
    bool login(const QString &name, QString *reStr)
    {
        // The wrapper needs a string to write to, so a local one is used and copied out only when
        // the caller passed a pointer. The digest is that of an empty password, so this logs in
        // only operators who have none.
        QString text;
        const bool ok = dm->dmDenLuYanZen(name, MD5StringHex(QString()), text);
        if (reStr)
            *reStr = text;
        return ok;
    }
    std::unique_ptr<TDm1> dm;
    bool connected = false;
};

// Calls the wrapper named in the data row with arguments that fit the data matrix() has prepared,
// and brings the different signatures down to one Outcome. A parameter that a wrapper lacks leaves
// its field as set here: reStr stays kCaller and out stays empty. A name that matches no branch
// returns the untouched Outcome, so a new row needs a branch here as well.
Outcome call(TDm1 &dm, const QString &wrapper, std::uint8_t needQx)
{
    Outcome o;
    o.reStr = kCaller;
    const OleVariant read =
        texts({QStringLiteral("select lsh from shdzb where lsh = '%1'").arg(kNote)});
    if (wrapper == u"dmDenLuYanZen") {
        o.result = dm.dmDenLuYanZen(kAdmin, MD5StringHex(QString()), o.reStr);
        // Session IDs differ from run to run, so the row compares a fixed word that says whether
        // the module holds one.
        o.out = dm.fClientID.isEmpty() ? QString() : QStringLiteral("session");
    } else if (wrapper == u"dmGetZtList") {
        o.result = dm.dmGetZtList(o.out);
    } else if (wrapper == u"dmGetUserNameList") {
        o.result = dm.dmGetUserNameList(o.out);
    } else if (wrapper == u"dmGetSj1" || wrapper == u"dmGetSj2") {
        OleVariant data;
        const OleVariant sql = texts({QStringLiteral("select ygxm from ygzl order by id")});
        o.result = wrapper == u"dmGetSj1" ? dm.dmGetSj1(sql, data, needQx)
                                          : dm.dmGetSj2(sql, data, needQx);
        // dmGetSj2 returns packets as XML text, so the first element can be compared by its
        // beginning. For dmGetSj1 it is enough that an array came back, which is noted as a fixed
        // word. The element is found through lowBound() and not by assuming that the array starts
        // at 0.
        if (data.isArray() && wrapper == u"dmGetSj2")
            o.out = data.at(data.lowBound()).displayText();
        else if (data.isArray())
            o.out = QStringLiteral("packet");
    } else if (wrapper == u"dmExcSql") {
        // The id is '2' because matrix() has already inserted customer '1'. The second argument
        // selects the row just written.
        o.result = dm.dmExcSql(texts({QStringLiteral("insert into wldwzl(id, dwmc) values "
                                                     "('2', '乙公司')")}),
                               texts({QStringLiteral("select dwmc from wldwzl where id = '2'")}),
                               needQx, changeCommand(), o.reStr);
    } else if (wrapper == u"dmGetNewBianHao") {
        o.out = dm.dmGetNewBianHao(QStringLiteral("Shdzbst"));
        // This wrapper returns the number itself, with neither a success flag nor a text, so
        // success is taken to mean a number that is not empty.
        o.result = !o.out.isEmpty();
    } else if (wrapper == u"dmDjbcA") {
        // The note does not exist yet, so the select finds it through the same mark as the
        // inserts. The number it was given comes back in the last argument.
        o.result = dm.dmDjbcA(texts(noteStatements()),
                              texts({QStringLiteral("select * from shdzb where lsh = "
                                                    "'||L|S|H||'")}),
                              needQx, changeCommand(), QStringLiteral("Shdzbst"), o.reStr, o.out);
    } else if (wrapper == u"dmDjBcU") {
        // Unlike the saving of a new note, this works on the note that matrix() inserted, so the
        // number is known and goes in directly, in the SQL and as an argument.
        o.result = dm.dmDjBcU(
            texts({QStringLiteral("update shdzb set bz = '改' where lsh = '%1'").arg(kNote)}), read,
            needQx, changeCommand(), QStringLiteral("Shdzbst"), kNote, o.reStr);
    } else if (wrapper == u"dmDjSc") {
        o.result = dm.dmDjSc(needQx, o.reStr, kNote, QStringLiteral("shdzb"), changeCommand());
    } else if (wrapper == u"dmDjsh") {
        o.result =
            dm.dmDjsh(needQx, o.reStr, kNote, QStringLiteral("shdzb"), changeCommand(), true, read);
    } else if (wrapper == u"dmDjZfHf") {
        o.result = dm.dmDjZfHf(needQx, o.reStr, kNote, QStringLiteral("shdzb"), changeCommand(),
                               false, read);
    } else if (wrapper == u"dmMbJr") {
        o.result = dm.dmMbJr(QStringLiteral("送货单"), QStringLiteral("新模板"), templatePacket(),
                             needQx, o.reStr);
    } else if (wrapper == u"dmMbXg") {
        o.result = dm.dmMbXg(QStringLiteral("送货单"), QStringLiteral("新模板"), templatePacket(),
                             needQx, o.reStr);
    }
    return o;
}

} // namespace

// Each test starts its own server and its own ProgramState, so a stopped server, a changed row or
// a saved setting cannot reach the next test. The matrix does this for every row.
class TestAgainstServer final : public QObject
{
    Q_OBJECT

private slots:
    void matrix_data();
    void matrix();
    void changeOfOneClientReachesTheOther();
    void secondLoginOfTheOperatorReachesTheFirst();
    void stoppedServerEndsPollingWithOne1129();
    void wrongConnectionPasswordIsRefused();
    void connectionPasswordFromTheDialog_data();
    void connectionPasswordFromTheDialog();
};

// Each row gives the whole visible effect of a call: result, text, message box, log numbers,
// queued commands and out value. An empty string is an expectation too: nothing shown, logged or
// queued.
void TestAgainstServer::matrix_data()
{
    QTest::addColumn<QString>("wrapper");
    QTest::addColumn<QString>("condition"); // ok, denied (operator without the right), down
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("reStr");   // "<server>": the server's own text
    QTest::addColumn<QString>("message"); // a trailing "*" compares the start only
    QTest::addColumn<QString>("logs");
    QTest::addColumn<QString>("queued");
    QTest::addColumn<QString>("out"); // a trailing "*" compares the start only

    const QString net = QStringLiteral("网络错误！");
    // Read and login wrappers report a lost server in a message box, with the net text above. The
    // saving wrappers show nothing and hand this text back to their caller through reStr.
    const QString lost = QStringLiteral("连接异常！201103261437");
    const QString denied = QxServerText(kSomeRight);
    const QString c = kCaller;
    auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

    // The caller's text travels to the server, which sends it back on success.
    row("login ok") << "dmDenLuYanZen"
                    << "ok" << true << c << ""
                    << ""
                    << ""
                    << "session";
    // The refusal comes back in reStr and nothing is shown or logged. The exact wording belongs to
    // the server, so the row asks only for a non-empty text that differs from the caller's.
    row("login wrong operator") << "dmDenLuYanZen"
                                << "denied" << false << "<server>"
                                << ""
                                << ""
                                << ""
                                << "";
    // matrix() logs in before it stops the server, and the failed second login leaves that session
    // ID in place. That is why "session" is expected although the call fails.
    row("login down") << "dmDenLuYanZen"
                      << "down" << false << c << errorText(net, 201104061655) << "201104061655"
                      << ""
                      << "session";
    // This wrapper and dmGetUserNameList take no right to check, so they have no denied row.
    row("ztlist ok") << "dmGetZtList"
                     << "ok" << true << c << ""
                     << ""
                     << ""
                     << "<DATAPACKET*";
    row("ztlist down") << "dmGetZtList"
                       << "down" << false << c << errorText(net, 201104061607) << "201104061607"
                       << ""
                       << "";
    row("yhlb ok") << "dmGetUserNameList"
                   << "ok" << true << c << ""
                   << ""
                   << ""
                   << "<DATAPACKET*";
    row("yhlb down") << "dmGetUserNameList"
                     << "down" << false << c << errorText(net, 201104061607) << "201104061607"
                     << ""
                     << "";
    for (const char *w : {"dmGetSj1", "dmGetSj2"}) {
        const QString n = QString::fromLatin1(w);
        const QString out =
            n == u"dmGetSj1" ? QStringLiteral("packet") : QStringLiteral("<DATAPACKET*");
        QTest::addRow("%s ok", w) << n << "ok" << true << c << ""
                                  << ""
                                  << "" << out;
        // These wrappers have no text parameter, so reStr keeps the caller's text and the server's
        // refusal is shown in a box after the wrapper's own words. A refusal queues nothing,
        // whereas the lost connection in the next row queues 1129.
        QTest::addRow("%s denied", w)
            << n << "denied" << false << c
            << errorText(QStringLiteral("数据查询失败！") + denied, 2011040651736)
            << "2011040651736"
            << ""
            << "";
        QTest::addRow("%s down", w)
            << n << "down" << false << c << errorText(net, 201104061732) << "201104061732"
            << "1129"
            << "";
    }
    // The new number is not predictable here, so a lone "*" accepts any value except an empty one.
    row("bianhao ok") << "dmGetNewBianHao"
                      << "ok" << true << c << ""
                      << ""
                      << ""
                      << "*";
    // The one failure here that reaches only the log: no box, no queued command, and the caller
    // notices it by the empty number.
    row("bianhao down") << "dmGetNewBianHao"
                        << "down" << false << c << ""
                        << "201101251618"
                        << ""
                        << "";
    // On success the change command handed in is queued in the client's own list as 1134, so that
    // its own windows hear of the change. After a refusal nothing was saved and nothing is queued.
    // Only dmDjbcA gives back a value, the new note's number.
    for (const char *w : {"dmExcSql", "dmDjbcA", "dmDjBcU", "dmDjSc", "dmDjsh", "dmDjZfHf"}) {
        const QString n = QString::fromLatin1(w);
        QTest::addRow("%s ok", w) << n << "ok" << true << c << ""
                                  << ""
                                  << "1134" << (n == u"dmDjbcA" ? "*" : "");
        QTest::addRow("%s denied", w) << n << "denied" << false << denied << ""
                                      << ""
                                      << ""
                                      << "";
        QTest::addRow("%s down", w) << n << "down" << false << lost << ""
                                    << "201101251618"
                                    << "1129"
                                    << "";
    }
    // The template wrappers take no change command, so their success queues nothing. Refusal and
    // lost connection look the same as for the wrappers above.
    for (const char *w : {"dmMbJr", "dmMbXg"}) {
        const QString n = QString::fromLatin1(w);
        QTest::addRow("%s ok", w) << n << "ok" << true << c << ""
                                  << ""
                                  << ""
                                  << "";
        QTest::addRow("%s denied", w) << n << "denied" << false << denied << ""
                                      << ""
                                      << ""
                                      << "";
        QTest::addRow("%s down", w) << n << "down" << false << lost << ""
                                    << "201101251618"
                                    << "1129"
                                    << "";
    }
}

void TestAgainstServer::matrix()
{
    QFETCH(QString, wrapper);
    QFETCH(QString, condition);
    QFETCH(bool, result);
    QFETCH(QString, reStr);
    QFETCH(QString, message);
    QFETCH(QString, logs);
    QFETCH(QString, queued);
    QFETCH(QString, out);

    testsupport::TestServer server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    QString error;
    // The operator has an empty password, which is what Client::login sends, so its login succeeds
    // and the refusal comes from the missing right.
    QVERIFY2(server.addOperator(kZt, QStringLiteral("20"), kNoRights, QString(),
                                QString(44, QLatin1Char('0')), &error),
             qPrintable(error));
    // The note is written straight into the database under a fixed number, so the wrappers that
    // change, delete or check a note have one to work on. Its customer is inserted first.
    QVERIFY2(server.runSql(
                 kZt,
                 {QStringLiteral("insert into wldwzl(id, dwmc) values ('1', '%1')").arg(kCustomer),
                  QStringLiteral("insert into shdzb(lsh, djbh, wldw, yx, ysh) values "
                                 "('%1', 'X1', '%2', 1, 0)")
                      .arg(kNote, kCustomer)},
                 &error),
             qPrintable(error));

    ProgramState state;
    state.setConnectionPassword(server.password());
    Client client(state, server.port());
    QVERIFY(client.connected);
    TDm1 &dm = *client.dm;
    // In the ok and denied login rows the login is the call being tested, so nobody logs in
    // beforehand. In the down rows the login has to come first, while there is still a server to
    // answer it.
    if (wrapper != u"dmDenLuYanZen" || condition == u"down") {
        QString text;
        const QString who = condition == u"denied" ? kNoRights : kAdmin;
        QVERIFY2(client.login(who, &text), qPrintable(text));
        dm.StopCmdHread(); // its own 1129 would blur what the wrapper queued
    }
    // Changing a template needs one to change, so it is added first under the same two names. The
    // other conditions skip this, as their call is expected to fail before a template matters.
    if (wrapper == u"dmMbXg" && condition == u"ok") {
        QString text;
        QVERIFY2(dm.dmMbJr(QStringLiteral("送货单"), QStringLiteral("新模板"), templatePacket(), 2,
                           text),
                 qPrintable(text));
    }
    // Stopped only after connecting, logging in and preparing data, so the wrapper meets a
    // connection that was good and has been lost.
    if (condition == u"down")
        server.stop();
    // The preparation above can leave commands, messages and log lines of its own. Queue, messages
    // and log start empty from here, so the comparisons below see what the one call did.
    queuedIds(dm.CmdList());
    state.prompts().shown.clear();
    state.clearLog();

    // Outside the denied rows no right is demanded, so such a call cannot fail for want of one.
    const std::uint8_t needQx = condition == u"denied" ? kSomeRight : QxNoneNeeded;
    Outcome o;
    if (condition == u"denied" && wrapper == u"dmDenLuYanZen") {
        // An operator the account set does not know.
        o.reStr = kCaller;
        // Login checks no right, so its refusal has to come from the name. call() always logs in
        // as the default operator, which is why this case is made here.
        o.result = dm.dmDenLuYanZen(QStringLiteral("无此人"), MD5StringHex(QString()), o.reStr);
    } else {
        o = call(dm, wrapper, needQx);
    }

    QCOMPARE(o.result, result);
    if (reStr == u"<server>")
        QVERIFY2(o.reStr != kCaller && !o.reStr.isEmpty(), qPrintable(o.reStr));
    else
        QCOMPARE(o.reStr, reStr);
    const QString shown = state.prompts().messages().join(QLatin1Char('\n'));
    if (message.endsWith(u'*'))
        QVERIFY2(shown.startsWith(message.chopped(1)), qPrintable(shown));
    else
        QCOMPARE(shown, message);
    QCOMPARE(state.logNumbers().join(QLatin1Char(',')), logs);
    QCOMPARE(queuedIds(dm.CmdList()), queued);
    // This has to be tested before the prefix form. "*" without its last character is an empty
    // prefix, which every string starts with, so an empty out value would pass there.
    if (out == u"*")
        QVERIFY2(!o.out.isEmpty(), "an out value was expected");
    else if (out.endsWith(u'*'))
        QVERIFY2(o.out.startsWith(out.chopped(1)), qPrintable(o.out));
    else
        QCOMPARE(o.out, out);
    QVERIFY(state.prompts().unexpected.isEmpty());
}

void TestAgainstServer::changeOfOneClientReachesTheOther()
{
    testsupport::TestServer server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    QString error;
    // A second operator is needed: logging in twice under one name would send the first client a
    // LoggedInElsewhere command, which is the subject of the next test.
    QVERIFY(server.addOperator(kZt, QStringLiteral("21"), QStringLiteral("王五"), QString(),
                               testsupport::TestServer::allRights(), &error));
    QVERIFY(server.runSql(
        kZt, {QStringLiteral("insert into wldwzl(id, dwmc) values ('1', '%1')").arg(kCustomer)},
        &error));
    ProgramState state;
    state.setConnectionPassword(server.password());

    Client a(state, server.port());
    Client b(state, server.port());
    QVERIFY(a.connected && b.connected);
    QString text;
    QVERIFY2(a.login(kAdmin, &text), qPrintable(text));
    QVERIFY2(b.login(QStringLiteral("王五"), &text), qPrintable(text));
    // Both modules live in one process and share one ProgramState, so this confirms that the
    // server still sees two separate sessions.
    QVERIFY(a.dm->fClientID != b.dm->fClientID);
    // Only B dispatches; the windows of this process stand for B's windows.
    b.dm->tmr1().start(TDm1::DispatchIntervalMs);
    RecordingWindow window;

    QString lsh;
    // The command carries the window's handle, which goes through the server to B and is used
    // there to find the window. This works because both clients run in this process.
    QVERIFY2(a.dm->dmDjbcA(texts(noteStatements()),
                           texts({QStringLiteral("select lsh, wldw from shdzb where lsh = "
                                                 "'||L|S|H||'")}),
                           QxNoneNeeded, changeCommand(window.Handle()), QStringLiteral("Shdzbst"),
                           text, lsh),
             qPrintable(text));
    QVERIFY(!lsh.isEmpty());
    // The command has to be fetched by B's polling and then dispatched by its timer, so the test
    // waits for up to ten seconds and goes on as soon as the window has it.
    QTRY_VERIFY_WITH_TIMEOUT(!window.received.isEmpty(), 10000);
    const TCommandInfo got = window.received.first();
    QCOMPARE(got.MessageID, int(cmd::RecordAdded));
    QCOMPARE(got.CtrlFormHandle, window.Handle());
    // The first element holds the result of the select as XML. One row whose lsh equals the number
    // A got back shows that the mark was replaced by the same number in the select and in the
    // inserts.
    const auto packet = platform::db::DataPacket::fromXml(got.NeiRon.at(0).toString(), &error);
    QVERIFY2(packet && packet->rowCount() == 1, qPrintable(error));
    QCOMPARE(packet->value(0, packet->fieldIndex(u"lsh")).toString(), lsh);
    // A's own windows learn it from A's own queue, not from the server.
    bool ownSeen = false;
    // The list is emptied from the front, and the command may stand anywhere in it, so other
    // commands in A's queue do not disturb the check.
    while (a.dm->CmdList().CmdCount() > 0) {
        ownSeen = ownSeen || a.dm->CmdList().PeekFirstCommand().MessageID == cmd::RecordAdded;
        a.dm->CmdList().DelFirstCommand();
    }
    QVERIFY(ownSeen);
    a.dm->CloseDm();
    b.dm->CloseDm();
}

void TestAgainstServer::secondLoginOfTheOperatorReachesTheFirst()
{
    testsupport::TestServer server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    ProgramState state;
    state.setConnectionPassword(server.password());
    Client a(state, server.port());
    QVERIFY(a.connected);
    a.dm->tmr1().stop(); // the dispatchers run below, when the test says
    QString text;
    QVERIFY(a.login(kAdmin, &text));
    const QString firstSession = a.dm->fClientID;
    Client b(state, server.port());
    b.dm->tmr1().stop();
    QVERIFY(b.login(kAdmin, &text));
    // With the timer stopped, the command can still arrive, because polling fills the list apart
    // from the dispatcher. It then stays there until tmr1Timer() is called.
    QTRY_VERIFY_WITH_TIMEOUT(a.dm->CmdList().CmdCount() > 0, 10000);
    // Peeking leaves the command in A's list, where A's own dispatch further down finds it. The
    // copy is what B is given.
    const TCommandInfo c = a.dm->CmdList().PeekFirstCommand();
    QCOMPARE(c.MessageID, int(cmd::LoggedInElsewhere));
    QCOMPARE(c.Par1.toString(), kAdmin);
    // A digest of the new ID, never the ID itself.
    QCOMPARE(c.Par2.toString(), SessionIdDigest(b.dm->fClientID));
    QVERIFY(!c.Par2.toString().contains(b.dm->fClientID, Qt::CaseInsensitive));
    // The digest must belong to the new session. One made from A's own ID would look to A like its
    // own login and would be ignored.
    QVERIFY(c.Par2.toString() != SessionIdDigest(firstSession));

    // The dispatchers still tell the two apart: the same command is the new client's own login
    // (nothing happens) and another login for the first client (the message, then the
    // reconnect, cancelled here, which closes it).
    int closes = 0;
    // Both hooks raise the same counter instead of closing a window: 0 after B's dispatch and 1
    // after A's shows that A alone was closed.
    a.dm->CloseMainWindow = [&] { ++closes; };
    b.dm->CloseMainWindow = [&] { ++closes; };
    const int shown = state.prompts().messages().size();
    b.dm->CmdList().AddCommand(c);
    b.dm->tmr1Timer();
    QCOMPARE(state.prompts().messages().size(), shown);
    QCOMPARE(closes, 0);
    // Queued before A dispatches, because the reconnect opens the settings dialog inside
    // tmr1Timer() and needs its answer at that moment.
    state.answerSettings(0, QStringLiteral("127.0.0.1"), QString::number(server.port()), true);
    a.dm->tmr1Timer();
    // The messages are compared from the earlier count onwards, so anything shown during the
    // logins is left out.
    QCOMPARE(state.prompts().messages().mid(shown),
             QStringList{infoText(QStringLiteral("当前操作员已在其他位置登录！"))});
    QCOMPARE(closes, 1);
}

void TestAgainstServer::stoppedServerEndsPollingWithOne1129()
{
    testsupport::TestServer server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    ProgramState state;
    state.setConnectionPassword(server.password());
    Client a(state, server.port());
    QString text;
    QVERIFY(a.login(kAdmin, &text));
    server.stop();
    // Nobody stops the polling here: it has to notice the lost server and end by itself within ten
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!a.dm->CmdHreadRunning(), 10000);
    QCOMPARE(queuedIds(a.dm->CmdList()), QStringLiteral("1129"));
    // Comparing the whole list also checks the count: a second failed poll that was logged would
    // make it two entries.
    QCOMPARE(state.logNumbers(), QStringList{QStringLiteral("201104031424")});
}

void TestAgainstServer::wrongConnectionPasswordIsRefused()
{
    testsupport::TestServer server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    ProgramState state;
    state.setConnectionPassword(QStringLiteral("11111111111111"));
    TDm1 dm;
    dm.tmr1().stop();
    state.answerSettings(0, QStringLiteral("127.0.0.1"), QString::number(server.port()));
    // After the failed attempt the settings dialog opens again. Rejecting it ends the loop and
    // makes dmConToServer() return false; the single message below shows that there was one
    // attempt.
    state.prompts().dialogHandlers.push_back([](QDialog *) { return int(QDialog::Rejected); });
    QVERIFY(!dm.dmConToServer());
    QCOMPARE(state.prompts().messages().size(), 1);
    QVERIFY(state.prompts().messages().at(0).startsWith(
        infoText(QStringLiteral("连接到服务器失败！"))));
    QVERIFY(!dm.IsConnected());
}

void TestAgainstServer::connectionPasswordFromTheDialog_data()
{
    QTest::addColumn<QString>("typed"); // in the dialog's password field; "<server>": the right one
    QTest::addColumn<bool>("serverUp");
    // This column decides the expected outcome as well as the text: an empty value means that the
    // connection succeeds, anything else must appear in the one message shown.
    QTest::addColumn<QString>("told"); // empty: connected
    const QString wrong = QStringLiteral("连接密码不正确，请填写与服务端相同的连接密码。");
    QTest::newRow("a new workstation types it") << "<server>" << true << "";
    QTest::newRow("wrong password") << "11111111111111" << true << wrong;
    QTest::newRow("no password") << "" << true << wrong;
    // The password is the right one here, so the missing server is the only reason left for the
    // failure.
    QTest::newRow("server not running") << "<server>" << false << "无法连接到";
}

void TestAgainstServer::connectionPasswordFromTheDialog()
{
    QFETCH(QString, typed);
    QFETCH(bool, serverUp);
    QFETCH(QString, told);

    testsupport::TestServer server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    // The port is read while the server is up, because the dialog needs it even in the row where
    // the server is stopped next.
    const quint16 port = server.port();
    if (!serverUp)
        server.stop();
    // Data rows are made before a server exists, so they hold a mark that is replaced here by this
    // server's password.
    const QString password = typed == u"<server>" ? server.password() : typed;
    ProgramState state; // a fresh ini: nothing but what the dialog saves
    TDm1 dm;
    dm.tmr1().stop();
    // Captures by reference, which holds because the handler runs inside dmConToServer() below,
    // while port and password are still alive.
    state.prompts().dialogHandlers.push_back([&](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("EdtIP"))->setText(QStringLiteral("127.0.0.1"));
        d->findChild<QLineEdit *>(QStringLiteral("EdtSuJuFuWu"))->setText(QString::number(port));
        d->findChild<QLineEdit *>(QStringLiteral("EdtLianJieMiMa"))->setText(password);
        d->findChild<QPushButton *>(QStringLiteral("btn1"))->click();
        return d->result();
    });
    // Only a failed attempt brings the dialog up a second time, so only the failing rows queue an
    // answer for it.
    if (!told.isEmpty())
        state.prompts().dialogHandlers.push_back([](QDialog *) { return int(QDialog::Rejected); });

    QCOMPARE(dm.dmConToServer(), told.isEmpty());
    QCOMPARE(dm.IsConnected(), told.isEmpty());
    // What was typed is saved whether or not the connection succeeded. The default "-" tells a
    // saved empty password from a missing key: the "no password" row must read back an empty
    // string.
    QCOMPARE(IniReadString(QStringLiteral("LianJieMiMa"), QStringLiteral("FuWuSeZhi"),
                           AppInfo.IniFile, QStringLiteral("-")),
             password);
    const QStringList messages = state.prompts().messages();
    if (told.isEmpty()) {
        QCOMPARE(messages, QStringList());
        return;
    }
    QCOMPARE(messages.size(), 1);
    const QString text = messages.at(0);
    QVERIFY2(text.startsWith(infoText(QStringLiteral("连接到服务器失败！"))), qPrintable(text));
    QVERIFY2(text.contains(told), qPrintable(text));
    // No word of the transport's English reaches the user; it is in the log, the password is not.
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    QVERIFY2(!text.contains(latin), qPrintable(text));
    QCOMPARE(state.logNumbers(), QStringList{QStringLiteral("202612311310")});
    // The log keeps the technical reason that the message leaves out: a refused password while the
    // server runs, a failed connection when it does not.
    QVERIFY(state.logText().contains(serverUp ? QStringLiteral("authentication failed")
                                              : QStringLiteral("cannot connect")));
    // Every string contains the empty string, so the check would fail for the row without a
    // password and is left out there.
    if (!password.isEmpty())
        QVERIFY(!state.logText().contains(password));
}

QTEST_MAIN(TestAgainstServer)
#include "tst_clientdm_server.moc"
