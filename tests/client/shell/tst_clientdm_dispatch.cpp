// The command dispatcher: the commands the data module handles itself, reconnects and forced
// closes, and the hand-over of every command to every window.

#include "ClientFixture.h"
#include "FakeServerLink.h"
#include "client/shell/BaseForm.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/db/DataPacket.h"

#include <QtTest>

using platform::OleVariant;
using namespace clienttest;

namespace {

// A window that records every command it is offered.
class RecordingWindow final : public TFrmBase
{
public:
    // Appended before onCommand runs, so an offer still counts when the callback then throws or
    // deletes another window.
    QList<TCommandInfo> received;
    // Left empty, the window only records. Tests set it to throw, to delete windows or to read the
    // timer's state in the middle of a dispatch.
    std::function<void(const TCommandInfo &)> onCommand;

    void ExecuteCmd(const TCommandInfo &Cmd) override
    {
        received.append(Cmd);
        // Has to stay the last statement: the callback may delete this very window, and received
        // and onCommand go with it, so no member can be touched afterwards.
        if (onCommand)
            onCommand(Cmd);
    }
};

// A null string leaves its parameter as a default OleVariant, while a non-null string is stored
// even when it has no characters. command(1138) therefore has both parameters unset, and
// command(1134, "spzlst") only the second.
TCommandInfo command(int id, const QString &par1 = QString(), const QString &par2 = QString())
{
    TCommandInfo c;
    c.MessageID = id;
    if (!par1.isNull())
        c.Par1 = OleVariant(par1);
    if (!par2.isNull())
        c.Par2 = OleVariant(par2);
    return c;
}

std::shared_ptr<fake::FakeServer> politeServer()
{
    auto server = std::make_shared<fake::FakeServer>();
    server->answerEmptyPolls();
    // The logout has to answer true, because a false answer makes CloseDm show an error box, which
    // would turn up among the messages the tests compare.
    server->on(QStringLiteral("smExit"), [](const OleVariant &, OleVariant &) { return true; });
    server->listAccountSets({QStringLiteral("zt001")});
    return server;
}

// Builds the NeiRon value of command 1138: an array whose single element is the packet as XML
// text. With withRow false the packet still lists its fields but has no row to take values from.
OleVariant settingsPacket(bool withRow)
{
    platform::db::DataPacket p;
    using platform::db::FieldType;
    // The names mix upper and lower case, and settingsCommand expects a value from each spelling:
    // DJXSW fills DanJiaXiaoSu and jexsw fills JinEXiaoSu.
    p.fields = {{QStringLiteral("DJXSW"), FieldType::Integer},
                {QStringLiteral("jexsw"), FieldType::Integer},
                {QStringLiteral("slxsw"), FieldType::Integer},
                {QStringLiteral("gsm"), FieldType::String, 100},
                {QStringLiteral("dh"), FieldType::String, 100},
                {QStringLiteral("ZDJXSP"), FieldType::Integer},
                {QStringLiteral("ZDJXYG"), FieldType::Integer},
                {QStringLiteral("ZDJXWLDW"), FieldType::Integer}};
    // The values match p.fields by position, so both lists must change together. The first three
    // numbers differ (3, 2, 1) so that swapped fields show up in the test, and dh is null to check
    // what a missing value does to an old one.
    if (withRow)
        p.rows.append({OleVariant(3), OleVariant(2), OleVariant(1),
                       OleVariant(QStringLiteral("新公司")), OleVariant::null(), OleVariant(1),
                       OleVariant(0), OleVariant(1)});
    return OleVariant::array({OleVariant(p.toXml())});
}

} // namespace

class TestDispatch final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void table_data();
    void table();
    void emptyQueueOnlyRearms();
    void settingsCommand_data();
    void settingsCommand();
    void failingWindowDoesNotStopOthers();
    void windowFreedDuringDispatchIsNotTouched();
    void twoLostLinksGiveTwoReconnects();
    void reconnectKeepsTheQueue();
    void noTickWhileOneRuns();
    void lostLinkReadsTheAccountSetAgain_data();
    void lostLinkReadsTheAccountSetAgain();

private:
    // Members are destroyed from the last to the first, so even without cleanup the module goes
    // before the server and the program state.
    std::unique_ptr<ProgramState> m_state;
    std::shared_ptr<fake::FakeServer> m_server;
    std::unique_ptr<TDm1> m_dm;
    // The counters and the login answer live in the one object that serves every test and data
    // row, which is why init sets them again each time.
    int m_logins = 0;
    int m_closes = 0;
    bool m_loginAnswer = true;
};

void TestDispatch::init()
{
    m_state = std::make_unique<ProgramState>();
    m_server = politeServer();
    // The link factory ties the module to the fake server, so a reconnect in these tests opens
    // fake links and no real connection.
    m_dm = std::make_unique<TDm1>(fake::linkFactory(m_server));
    m_dm->tmr1().stop(); // ticks are driven by the tests
    m_logins = 0;
    m_closes = 0;
    m_loginAnswer = true;
    // The answer is read when the dialog is called, not when it is installed, so a test can still
    // change m_loginAnswer after init.
    m_dm->LoginDialog = [this] {
        ++m_logins;
        return m_loginAnswer;
    };
    m_dm->CloseMainWindow = [this] { ++m_closes; };
    // The starting point for the 1140 and 1142 rows: a command naming 张三 concerns this operator
    // and one naming 李四 does not. The rights start as 0111 so that a change to 1010 can be seen.
    CurUser.Name = QStringLiteral("张三");
    CurUser.QuanXian = QStringLiteral("0111");
    // The table derives its own-session digest from this same ID; changing one without the other
    // would turn the own-session rows into foreign ones.
    m_dm->fClientID = QStringLiteral("S1");
}

// Takes things down in the reverse order of init, so the module's destructor runs while the server
// and the program state still exist.
void TestDispatch::cleanup()
{
    m_dm.reset();
    m_server.reset();
    m_state.reset();
}

void TestDispatch::table_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("par1");
    QTest::addColumn<QString>("par2");
    // Names the step at which a reconnect ends: cancelled in the settings dialog, refused when the
    // link is opened, update at the version check, login at the login dialog. The value ok passes
    // all of them.
    QTest::addColumn<QString>("reconnect"); // "", "ok", "cancelled", "refused", "login", "update"
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("rights"); // CurUser.QuanXian afterwards
    QTest::addColumn<bool>("offered");   // the windows got it and it left the queue
    QTest::addColumn<bool>("forcedClose");

    const QString elsewhere = infoText(QStringLiteral("当前操作员已在其他位置登录！"));
    const QString lost = infoText(QStringLiteral("到服务器的连接被断开！"));
    const QString rights = QStringLiteral("0111");

    // The second parameter replaces the operator's rights, 0111 becoming 1010. The command still
    // goes to the windows, as the module's own handling does not use it up.
    QTest::newRow("1140 own operator") << 1140 << "张三"
                                       << "1010"
                                       << ""
                                       << ""
                                       << "1010" << true << false;
    QTest::newRow("1140 other operator") << 1140 << "李四"
                                         << "1010"
                                         << ""
                                         << "" << rights << true << false;
    // 1142 carries the digest of the new session's ID, compared with the digest of the own ID.
    const QString own = SessionIdDigest(QStringLiteral("S1"));
    const QString other = SessionIdDigest(QStringLiteral("S2"));
    // Equal digests mean the command speaks of this very session, so there is no box and no
    // reconnect, although the operator's name matches.
    QTest::newRow("1142 own session") << 1142 << "张三" << own << ""
                                      << "" << rights << true << false;
    // The ID s1 has to count as the same session as S1; treating them as different would make the
    // client throw itself out.
    QTest::newRow("1142 own session, ID in other case")
        << 1142 << "张三" << SessionIdDigest(QStringLiteral("s1")) << ""
        << "" << rights << true << false;
    // The digest is foreign here, but so is the name: both the own name and another digest are
    // needed before a reconnect starts.
    QTest::newRow("1142 other operator") << 1142 << "李四" << other << ""
                                         << "" << rights << true << false;
    QTest::newRow("1142 other session, reconnect ok")
        << 1142 << "张三" << other << "ok" << elsewhere << rights << true << false;
    // A reconnect that is given up keeps the command from the windows, leaves it in the queue and
    // closes the main window.
    QTest::newRow("1142 other session, settings cancelled")
        << 1142 << "张三" << other << "cancelled" << elsewhere << rights << false << true;
    QTest::newRow("1129 reconnect ok") << 1129 << ""
                                       << ""
                                       << "ok" << lost << rights << true << false;
    QTest::newRow("1129 settings cancelled") << 1129 << ""
                                             << ""
                                             << "cancelled" << lost << rights << false << true;
    QTest::newRow("1129 server refuses, then cancelled")
        << 1129 << ""
        << ""
        << "refused" << lost << rights << false << true;
    QTest::newRow("1129 login cancelled") << 1129 << ""
                                          << ""
                                          << "login" << lost << rights << false << true;
    QTest::newRow("1129 update needed") << 1129 << ""
                                        << ""
                                        << "update" << lost << rights << false << true;
    QTest::newRow("unknown number") << 4711 << "x"
                                    << "y"
                                    << ""
                                    << "" << rights << true << false;
    // A number without a meaning of its own is passed on and removed like any other, so it cannot
    // block the queue.
    QTest::newRow("no command") << -1 << ""
                                << ""
                                << ""
                                << "" << rights << true << false;
    QTest::newRow("change command") << 1134 << "spzlst"
                                    << ""
                                    << ""
                                    << "" << rights << true << false;
}

void TestDispatch::table()
{
    QFETCH(int, id);
    QFETCH(QString, par1);
    QFETCH(QString, par2);
    QFETCH(QString, reconnect);
    QFETCH(QString, message);
    QFETCH(QString, rights);
    QFETCH(bool, offered);
    QFETCH(bool, forcedClose);

    auto &prompts = m_state->prompts();
    // These three cases accept the settings dialog once and get a link; what happens afterwards is
    // decided by the version check and the login answer set below.
    if (reconnect == u"ok" || reconnect == u"login" || reconnect == u"update") {
        m_state->answerSettings(0, QStringLiteral("127.0.0.1"), QStringLiteral("1687"));
    } else if (reconnect == u"cancelled") {
        m_state->answerSettings(0, QStringLiteral("127.0.0.1"), QStringLiteral("1687"), true);
    } else if (reconnect == u"refused") {
        // Two answers are needed, because a refused open brings the settings dialog back. The
        // first answer leads to the failed attempt, and the second, with true as its last
        // argument, cancels the dialog and ends the reconnect.
        m_server->refuseOpen = true;
        m_state->answerSettings(0, QStringLiteral("127.0.0.1"), QStringLiteral("1687"));
        m_state->answerSettings(0, QStringLiteral("127.0.0.1"), QStringLiteral("1687"), true);
    }
    m_loginAnswer = reconnect != u"login";
    // This answer stops the reconnect between opening the link and the login, so the row ends
    // connected but with m_logins still 0.
    if (reconnect == u"update")
        m_dm->CheckClientVersion = [] { return QStringLiteral("update_true"); };

    // Constructing a window is enough to have commands offered to it; nothing here registers it.
    // Both must exist before the tick.
    RecordingWindow first;
    RecordingWindow second;
    m_dm->CmdList().AddCommand(command(id, par1, par2));
    m_dm->tmr1Timer();

    QStringList messages = prompts.messages();
    if (reconnect == u"refused") {
        // The box about the lost link is at index 0 and the failed attempt at index 1. The latter
        // is checked by its beginning only and then taken out, so that the comparison below works
        // for all rows alike.
        QCOMPARE(messages.size(), 2); // the failed attempt's box comes second
        QVERIFY(messages.at(1).startsWith(infoText(QStringLiteral("连接到服务器失败！"))));
        messages.removeAt(1);
    }
    // Joining the boxes checks their number as well as their text: a second box would add a line
    // and fail the comparison.
    QCOMPARE(messages.join(QLatin1Char('\n')), message);
    QCOMPARE(CurUser.QuanXian, rights);
    QCOMPARE(first.received.size(), offered ? 1 : 0);
    QCOMPARE(second.received.size(), offered ? 1 : 0);
    if (offered)
        QCOMPARE(first.received.at(0), command(id, par1, par2));
    // The command leaves the queue only when the windows were offered it, so exactly one remains
    // after a reconnect that was given up.
    QCOMPARE(m_dm->CmdList().CmdCount(), offered ? 0 : 1);
    QCOMPARE(m_closes, forcedClose ? 1 : 0);
    // A forced close clears AskOnClose and leaves the timer stopped, so no later tick takes up the
    // command that is still queued. In all other cases the tick starts the timer again with its
    // normal interval.
    QCOMPARE(bool(AskOnClose), !forcedClose);
    QCOMPARE(m_dm->tmr1().isActive(), !forcedClose);
    if (!forcedClose)
        QCOMPARE(m_dm->tmr1().interval(), TDm1::DispatchIntervalMs);
    const bool reconnected = reconnect == u"ok";
    // The link comes up before the version check and the login; the program then closes.
    QCOMPARE(m_dm->IsConnected(), reconnected || reconnect == u"login" || reconnect == u"update");
    QCOMPARE(m_logins, reconnected || reconnect == u"login" ? 1 : 0);
    QVERIFY2(prompts.unexpected.isEmpty(), qPrintable(prompts.unexpected.join(u',')));
    // A handler left over would mean that a scripted settings dialog never appeared, for example
    // when the refused case did not ask a second time.
    QVERIFY(prompts.dialogHandlers.empty());
}

void TestDispatch::emptyQueueOnlyRearms()
{
    RecordingWindow window;
    // init stopped the timer, so finding it active afterwards shows that a tick restarts it even
    // when there was nothing to do.
    m_dm->tmr1Timer();
    QVERIFY(window.received.isEmpty());
    QVERIFY(m_dm->tmr1().isActive());
    QCOMPARE(m_dm->tmr1().interval(), TDm1::DispatchIntervalMs);
    QVERIFY(m_state->prompts().shown.isEmpty());
}

void TestDispatch::settingsCommand_data()
{
    QTest::addColumn<OleVariant>("neiRon");
    QTest::addColumn<bool>("applied");
    QTest::newRow("row") << settingsPacket(true) << true;
    // A packet with fields but no row must not reset the settings to defaults.
    QTest::newRow("no row") << settingsPacket(false) << false;
    // The array has the right shape, but its text is not readable as a packet. This row and the
    // ones after it each break another layer: the XML, the array around it, the value itself and
    // the type of the element.
    QTest::newRow("not a packet") << OleVariant::array({OleVariant(QStringLiteral("<x"))}) << false;
    QTest::newRow("not an array") << OleVariant(QStringLiteral("text")) << false;
    QTest::newRow("empty") << OleVariant() << false;
    QTest::newRow("number where text") << OleVariant::array({OleVariant(7)}) << false;
}

void TestDispatch::settingsCommand()
{
    QFETCH(OleVariant, neiRon);
    QFETCH(bool, applied);
    // XtszInfo is global and would carry values over from the row before. It is reset and then
    // given old values, so that both an overwrite and a leftover can be told apart from a default.
    XtszInfo = TXtszInfo{};
    XtszInfo.GonSiMin = QStringLiteral("旧公司");
    XtszInfo.DianHua = QStringLiteral("123");
    XtszInfo.QiYonShiShiTiShi = true;
    XtszInfo.ShiShiTiShiHs = 8;
    const TXtszInfo before = XtszInfo;

    RecordingWindow window;
    TCommandInfo c = command(1138);
    c.NeiRon = neiRon;
    m_dm->CmdList().AddCommand(c);
    m_dm->tmr1Timer();

    // Holds for unreadable contents too: the command is still offered once and removed, so a bad
    // packet does not come back on the next tick.
    QCOMPARE(window.received.size(), 1);
    QCOMPARE(m_dm->CmdList().CmdCount(), 0);
    if (!applied) {
        // Compares the whole structure, so a packet that was applied only in part would fail as
        // well.
        QVERIFY(XtszInfo == before);
        return;
    }
    QCOMPARE(XtszInfo.DanJiaXiaoSu, 3);
    QCOMPARE(XtszInfo.JinEXiaoSu, 2);
    QCOMPARE(XtszInfo.SuLiangXiaoSu, 1);
    QCOMPARE(XtszInfo.GonSiMin, QStringLiteral("新公司"));
    QCOMPARE(XtszInfo.DianHua, QString());   // null in the row
    QCOMPARE(XtszInfo.LianXiRen, QString()); // not in the packet at all
    // The integers in the row become flags: 1 is read as true and the 0 for ZDJXYG as false.
    QVERIFY(XtszInfo.ZiDonJiXinSangPin);
    QVERIFY(!XtszInfo.ZiDonJiXinYuanGon);
    QVERIFY(XtszInfo.ZiDonJiXinDanWei);
    QVERIFY(XtszInfo.QiYonShiShiTiShi); // workstation values stay
    QCOMPARE(XtszInfo.ShiShiTiShiHs, 8);
}

void TestDispatch::failingWindowDoesNotStopOthers()
{
    // The failing window stands between two others so that at least one window has its turn after
    // the exception, whichever way the dispatcher walks through them.
    RecordingWindow first;
    RecordingWindow failing;
    RecordingWindow last;
    failing.onCommand = [](const TCommandInfo &) { throw std::runtime_error("grid broke"); };
    m_dm->CmdList().AddCommand(command(1134, QStringLiteral("spzlst")));
    m_dm->tmr1Timer();
    QCOMPARE(first.received.size(), 1);
    QCOMPARE(failing.received.size(), 1);
    QCOMPARE(last.received.size(), 1);
    // An exception does not keep the command for another try: it is removed, the error text is
    // logged once and the timer runs on.
    QCOMPARE(m_dm->CmdList().CmdCount(), 0);
    QCOMPARE(m_state->logNumbers(), QStringList{QStringLiteral("201103041323")});
    QVERIFY(m_state->logText().contains(QStringLiteral("grid broke")));
    QVERIFY(m_dm->tmr1().isActive());
}

void TestDispatch::windowFreedDuringDispatchIsNotTouched()
{
    // Covers two ways a window can vanish during a dispatch: victim is deleted by another window's
    // callback, and self deletes itself inside its own call. The dispatcher must notice both and
    // still reach last.
    auto *first = new RecordingWindow;
    auto *victim = new RecordingWindow;
    auto *self = new RecordingWindow;
    RecordingWindow last;
    // A QPointer turns null when its object is destroyed, which lets the test check both deletions
    // without touching freed memory.
    QPointer<RecordingWindow> victimGuard(victim);
    QPointer<RecordingWindow> selfGuard(self);
    first->onCommand = [&](const TCommandInfo &) { delete victimGuard.data(); };
    self->onCommand = [self](const TCommandInfo &) { delete self; };
    m_dm->CmdList().AddCommand(command(1136, QStringLiteral("shdzbst"), QStringLiteral("L1")));
    m_dm->tmr1Timer();
    QVERIFY(victimGuard.isNull());
    QVERIFY(selfGuard.isNull());
    QCOMPARE(first->received.size(), 1);
    QCOMPARE(last.received.size(), 1);
    QCOMPARE(m_dm->CmdList().CmdCount(), 0);
    // first is the only heap window that no callback deleted, so the test has to free it itself.
    delete first;
}

void TestDispatch::twoLostLinksGiveTwoReconnects()
{
    // One answer for each reconnect: the two commands are not merged, although the first reconnect
    // has already restored the link.
    m_state->answerSettings(0, QStringLiteral("127.0.0.1"), QStringLiteral("1687"));
    m_state->answerSettings(0, QStringLiteral("127.0.0.1"), QStringLiteral("1687"));
    RecordingWindow window;
    m_dm->AddConLostCmd();
    m_dm->AddConLostCmd();
    // A tick handles a single command, so two queued commands need two calls.
    m_dm->tmr1Timer();
    m_dm->tmr1Timer();
    const QString lost = infoText(QStringLiteral("到服务器的连接被断开！"));
    QCOMPARE(m_state->prompts().messages(), (QStringList{lost, lost}));
    QCOMPARE(m_logins, 2);
    QCOMPARE(window.received.size(), 2);
    QVERIFY(m_state->prompts().dialogHandlers.empty());
}

void TestDispatch::reconnectKeepsTheQueue()
{
    m_state->answerSettings(0, QStringLiteral("127.0.0.1"), QStringLiteral("1687"));
    RecordingWindow window;
    m_dm->AddConLostCmd();
    m_dm->CmdList().AddCommand(command(1135, QStringLiteral("wldwst")));
    // The first tick takes 1129 and reconnects, the second takes 1135. A reconnect that emptied
    // the queue would lose the 1135 that was already waiting behind it.
    m_dm->tmr1Timer();
    m_dm->tmr1Timer();
    QCOMPARE(window.received.size(), 2);
    QCOMPARE(window.received.at(1).MessageID, 1135);
    // The session ID stays for the next login.
    QCOMPARE(m_dm->fClientID, QStringLiteral("S1"));
}

void TestDispatch::noTickWhileOneRuns()
{
    RecordingWindow window;
    bool activeInside = true;
    // Reads the timer from inside the dispatch. A window may run its own event loop while it
    // handles a command, and an active timer could then start a second tick inside the first.
    window.onCommand = [&](const TCommandInfo &) { activeInside = m_dm->tmr1().isActive(); };
    // init left the timer stopped, so it is started here; otherwise activeInside would be false
    // without the tick having done anything.
    m_dm->tmr1().start(TDm1::DispatchIntervalMs);
    m_dm->CmdList().AddCommand(command(1134));
    m_dm->tmr1Timer();
    QVERIFY(!activeInside);
    QVERIFY(m_dm->tmr1().isActive());
    // The real timer delivers the next command by itself.
    m_dm->CmdList().AddCommand(command(1135));
    // The macro runs the event loop while it waits, which lets the timer fire; tmr1Timer is not
    // called by hand here.
    QTRY_COMPARE_WITH_TIMEOUT(window.received.size(), 2, 5000);
}

void TestDispatch::lostLinkReadsTheAccountSetAgain_data()
{
    QTest::addColumn<QStringList>("listed"); // folders the server lists; "-": the list fails
    QTest::addColumn<int>("chooser");        // -1: not expected; 0 closed; 1 a set entered
    QTest::addColumn<bool>("reloadOk");
    QTest::addColumn<QString>("loginId"); // the session ID the login is made with
    QTest::addColumn<int>("reloads");
    QTest::addColumn<bool>("forcedClose");

    QTest::newRow("account set still there")
        << QStringList{"zt001", "zt002"} << -1 << true << "S1" << 1 << false;
    // Folder names match regardless of letter case: ZT001 counts as zt001, so the chooser stays
    // closed and the session ID is kept.
    QTest::newRow("listed in other letter case")
        << QStringList{"ZT001"} << -1 << true << "S1" << 1 << false;
    QTest::newRow("gone, another entered") << QStringList{"zt002"} << 1 << true << "" << 1 << false;
    // The dash is the starting value of idAtLogin and means that no login was made. Without an
    // account set there is no reload either, and the program closes.
    QTest::newRow("gone, chooser closed") << QStringList{"zt002"} << 0 << true << "-" << 0 << true;
    // The chooser is opened even when the server lists nothing, and closing it ends the program
    // just as in the row before.
    QTest::newRow("gone, none left") << QStringList{} << 0 << true << "-" << 0 << true;
    // The login is made with S1 all the same, but a failed reload still ends in a forced close and
    // keeps the command from the windows.
    QTest::newRow("settings cannot be read again")
        << QStringList{"zt001"} << -1 << false << "S1" << 1 << true;
    // A list that cannot be read is not taken as a sign that the account set is gone: an error box
    // appears, the chooser stays closed and the reconnect goes on with the old set.
    QTest::newRow("list cannot be had") << QStringList{"-"} << -1 << true << "S1" << 1 << false;
}

void TestDispatch::lostLinkReadsTheAccountSetAgain()
{
    QFETCH(QStringList, listed);
    QFETCH(int, chooser);
    QFETCH(bool, reloadOk);
    QFETCH(QString, loginId);
    QFETCH(int, reloads);
    QFETCH(bool, forcedClose);

    if (listed == QStringList{"-"})
        m_server->on(QStringLiteral("smGetZtLst"), [](const OleVariant &, OleVariant &) -> bool {
            throw std::runtime_error("x");
        });
    else
        m_server->listAccountSets(listed);
    m_state->answerSettings(0, QStringLiteral("127.0.0.1"), QStringLiteral("1687"));
    int choosers = 0;
    // Counts calls even where chooser is -1, so a chooser that opens unexpectedly is caught by the
    // comparison with 0 below.
    m_dm->AccountSetDialog = [&] {
        ++choosers;
        return chooser == 1;
    };
    int reloadsSeen = 0;
    m_dm->ReloadAccountSet = [&] {
        ++reloadsSeen;
        return reloadOk;
    };
    QString idAtLogin = QStringLiteral("-");
    // Replaces the dialog from init to catch the session ID at the moment of the login, since it
    // may differ from the ID the test began with.
    m_dm->LoginDialog = [&] {
        ++m_logins;
        idAtLogin = m_dm->fClientID;
        return true;
    };
    RecordingWindow window;
    m_dm->AddConLostCmd();
    m_dm->tmr1Timer();

    // The boxes are expected in this order, the lost link first. The other two exclude each other,
    // as the row with the failing list has no chooser.
    QStringList expected{infoText(QStringLiteral("到服务器的连接被断开！"))};
    if (chooser >= 0)
        expected << infoText(QStringLiteral("账套“演示账套”已不在服务器上（可能已被删除），"
                                            "请重新选择账套。"));
    if (listed == QStringList{"-"})
        expected << errorText(QStringLiteral("网络错误！"), 201104061607);
    QCOMPARE(m_state->prompts().messages(), expected);
    QCOMPARE(choosers, chooser >= 0 ? 1 : 0);
    QCOMPARE(idAtLogin, loginId);
    QCOMPARE(reloadsSeen, reloads);
    QCOMPARE(m_closes, forcedClose ? 1 : 0);
    QCOMPARE(window.received.size(), forcedClose ? 0 : 1);
    QVERIFY(m_state->prompts().dialogHandlers.empty());
}

QTEST_MAIN(TestDispatch)
#include "tst_clientdm_dispatch.moc"
