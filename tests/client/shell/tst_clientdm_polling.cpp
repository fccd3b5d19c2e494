// The polling thread: commands reach the local queue in order, a broken link gives one 1129
// and ends polling, and a stop breaks off a poll that waits for the server.

#include "ClientFixture.h"
#include "FakeServerLink.h"
#include "client/shell/GetCmdThread.h"
#include "client/shell/SuJuMuKuai.h"
#include "shared/SCCanSuLei.h"

#include <QtTest>

using platform::OleVariant;
using namespace clienttest;

namespace {

TCommandInfo command(int id, const QString &par1)
{
    TCommandInfo c;
    c.MessageID = id;
    c.Par1 = OleVariant(par1);
    return c;
}

// Empties the list while reading it, so a second call returns nothing and a later count of 0
// covers only what was added since.
QList<int> ids(TCommandList &list)
{
    QList<int> out;
    while (list.CmdCount() > 0) {
        out << list.PeekFirstCommand().MessageID;
        list.DelFirstCommand();
    }
    return out;
}

// A connected module whose server hands out `replies` one per poll, then nothing.
struct Polling
{
    ProgramState state;
    std::shared_ptr<fake::FakeServer> server = std::make_shared<fake::FakeServer>();
    std::unique_ptr<TDm1> dm;
    // Guards replies, sentIn and sentOut: the handler uses them during a poll on the polling
    // thread while the test reads them from its own.
    std::mutex lock;
    QList<OleVariant> replies;
    QList<OleVariant> sentIn;
    QList<OleVariant> sentOut;

    explicit Polling(QList<OleVariant> scripted) : replies(std::move(scripted))
    {
        server->on(QStringLiteral("smGetCmd"), [this](const OleVariant &in, OleVariant &out) {
            std::lock_guard guard(lock);
            sentIn << in;
            // Taken before out is overwritten, so it holds what the client sent along with this
            // poll and not the reply to it.
            sentOut << out;
            if (!replies.isEmpty()) {
                const OleVariant next = replies.takeFirst();
                // The text throw is a marker that becomes an exception, like a connection breaking
                // in the middle of a call. Every other scripted value is handed out unchanged,
                // even one that is no valid command.
                if (next.isString() && next.toString() == u"throw")
                    throw std::runtime_error("connection reset");
                out = next;
            } else {
                // A default TCommandInfo is the reply for no command, so polling goes on quietly
                // once the script is used up.
                out = TCommandList::CmdInfoToOle(TCommandInfo{});
            }
            return true;
        });
        server->on(QStringLiteral("smExit"), [](const OleVariant &, OleVariant &) { return true; });
        dm = std::make_unique<TDm1>(fake::linkFactory(server));
        // Kept for the tests to check, because a failing QVERIFY in here would only leave the
        // constructor and not the test.
        connected = state.connectOnLoopback(*dm, 1687);
        dm->fClientID = QStringLiteral("S-POLL");
    }
    int polls()
    {
        std::lock_guard guard(lock);
        return int(sentIn.size());
    }
    bool connected = false;
};

} // namespace

class TestPolling final : public QObject
{
    Q_OBJECT

private slots:
    void commandsArriveInOrder();
    void brokenLinkGivesOne1129AndEnds_data();
    void brokenLinkGivesOne1129AndEnds();
    void stopBreaksOffABlockedPoll();
    void stopDuringThePauseIsPrompt();
    void failedProxyQueues1129();
    void disconnectStopsPollingBeforeClosing();
    void closeDmLogsOutThenStopsThenCloses();
    void closeDmReportsAFalseLogout();
    void closeDmWithoutALinkSendsNothing();
};

void TestPolling::commandsArriveInOrder()
{
    // Two of the four replies carry no command, the empty one and the array of two elements;
    // neither may reach the queue or stop the polling.
    Polling p({TCommandList::CmdInfoToOle(command(1134, QStringLiteral("spzlst"))),
               TCommandList::CmdInfoToOle(TCommandInfo{}),
               TCommandList::CmdInfoToOle(command(1135, QStringLiteral("wldwst"))),
               OleVariant::array({OleVariant(1), OleVariant(2)})}); // not five elements: none
    QVERIFY(p.connected);
    QVERIFY(p.dm->StartCmdHread());
    // The fifth poll starts only after the fourth reply has been dealt with, so by then the whole
    // script has been worked through.
    QTRY_VERIFY_WITH_TIMEOUT(p.polls() >= 5, 10000);
    p.dm->StopCmdHread();
    QCOMPARE(ids(p.dm->CmdList()), (QList<int>{1134, 1135}));
    // Taken after StopCmdHread has ended the polling; held during a running poll, it would make
    // the handler wait until the test ends.
    std::lock_guard guard(p.lock);
    TsmGetCmd_In in;
    in.FromOle(p.sentIn.at(0));
    QCOMPARE(in.ID, QStringLiteral("S-POLL"));
    // The last reply travels back with the next poll.
    QVERIFY(p.sentOut.at(0).isEmpty());
    QCOMPARE(p.sentOut.at(1), TCommandList::CmdInfoToOle(command(1134, QStringLiteral("spzlst"))));
    // Only the polling connection polls.
    for (const QString &call : p.server->callsOf(QStringLiteral("smGetCmd")))
        QVERIFY2(call.endsWith(u"@L2"), qPrintable(call));
    QVERIFY(p.state.logNumbers().isEmpty());
}

void TestPolling::brokenLinkGivesOne1129AndEnds_data()
{
    QTest::addColumn<OleVariant>("bad");
    QTest::newRow("transport") << OleVariant(QStringLiteral("throw"));
    // A number is no array at all and counts as a broken link, whereas the array of the wrong
    // length in commandsArriveInOrder merely counts as no command.
    QTest::newRow("reply of the wrong kind") << OleVariant(42);
}

void TestPolling::brokenLinkGivesOne1129AndEnds()
{
    QFETCH(OleVariant, bad);
    Polling p({TCommandList::CmdInfoToOle(command(1134, QStringLiteral("spzlst"))), bad});
    QVERIFY(p.connected);
    p.dm->StartCmdHread();
    // Nobody calls StopCmdHread before this point: the thread has to end by itself after the
    // failure.
    QTRY_VERIFY_WITH_TIMEOUT(!p.dm->CmdHreadRunning(), 10000);
    const int polls = p.polls();
    QTest::qWait(1200);
    QCOMPARE(p.polls(), polls); // no poll after the failure
    // The command received before the failure stays in front of 1129, so it is dispatched before
    // the reconnect begins.
    QCOMPARE(ids(p.dm->CmdList()), (QList<int>{1134, 1129}));
    QCOMPARE(p.state.logNumbers(), QStringList{QStringLiteral("201104031424")});
    p.dm->StopCmdHread(); // frees the ended thread
    QCOMPARE(p.dm->CmdList().CmdCount(), 0);
}

void TestPolling::stopBreaksOffABlockedPoll()
{
    Polling p({});
    QVERIFY(p.connected);
    // Set before the thread starts, so that its very first poll hangs.
    p.server->blockPolls = true;
    p.dm->StartCmdHread();
    // Waiting for the blocked poll makes sure that the stop hits a call in progress and not the
    // time before or between polls.
    QTRY_COMPARE_WITH_TIMEOUT(p.server->blockedPolls.load(), 1, 10000);
    p.dm->StopCmdHread();
    QVERIFY(!p.dm->CmdHreadRunning());
    QCOMPARE(p.dm->CmdList().CmdCount(), 0); // a stop is no lost link
    QVERIFY(p.state.logNumbers().isEmpty());
}

void TestPolling::stopDuringThePauseIsPrompt()
{
    Polling p({});
    p.dm->StartCmdHread();
    // The first poll got an empty reply, so the stop comes while the thread has nothing to
    // deliver. It must end the thread without queueing 1129.
    QTRY_VERIFY_WITH_TIMEOUT(p.polls() >= 1, 10000);
    p.dm->StopCmdHread();
    QVERIFY(!p.dm->CmdHreadRunning());
    QCOMPARE(p.dm->CmdList().CmdCount(), 0);
}

void TestPolling::failedProxyQueues1129()
{
    Polling p({});
    QVERIFY(p.connected);
    // Fails the setup that precedes polling, which is why no poll is counted. The result is the
    // same single 1129 as for a link that breaks later.
    p.server->failProxy = true;
    p.dm->StartCmdHread();
    QTRY_VERIFY_WITH_TIMEOUT(!p.dm->CmdHreadRunning(), 10000);
    QCOMPARE(ids(p.dm->CmdList()), QList<int>{1129});
    QCOMPARE(p.polls(), 0);
}

void TestPolling::disconnectStopsPollingBeforeClosing()
{
    Polling p({});
    p.server->blockPolls = true;
    p.dm->StartCmdHread();
    QTRY_COMPARE_WITH_TIMEOUT(p.server->blockedPolls.load(), 1, 10000);
    // Cleared only once the poll hangs, so that the first event recorded afterwards belongs to
    // DisconnectAll.
    p.server->clearEvents();
    p.dm->DisconnectAll();
    const QStringList events = p.server->eventList();
    QVERIFY2(!events.isEmpty() && events.first() == u"abort L2", qPrintable(events.join(u',')));
    QVERIFY(events.contains(QStringLiteral("close L1")));
    QVERIFY(!p.dm->IsConnected());
    QCOMPARE(p.dm->NetCon(), nullptr);
    // A disconnect made on purpose must not queue 1129, or the next tick would begin a reconnect.
    QCOMPARE(p.dm->CmdList().CmdCount(), 0);
}

void TestPolling::closeDmLogsOutThenStopsThenCloses()
{
    Polling p({});
    OleVariant exitIn;
    p.server->on(QStringLiteral("smExit"), [&](const OleVariant &in, OleVariant &) {
        exitIn = in;
        return true;
    });
    p.dm->StartCmdHread();
    QTRY_VERIFY_WITH_TIMEOUT(p.polls() >= 1, 10000);
    p.server->clearEvents();
    // The logout needs the main link, so it has to go out before that link closes; the polling
    // link L2 is broken off in between.
    p.dm->CloseDm();
    QStringList events = p.server->eventList();
    // Polls may still come in until the thread is stopped, at no fixed position. Without them the
    // order of the remaining events is settled.
    events.removeAll(QStringLiteral("call smGetCmd@L2"));
    QCOMPARE(events.value(0), QStringLiteral("call smExit@L1"));
    const qsizetype stop = events.indexOf(QStringLiteral("abort L2"));
    const qsizetype closeMain = events.indexOf(QStringLiteral("close L1"));
    // Index 0 belongs to the logout, so the stop must come later. A missing event gives -1 and
    // fails here too.
    QVERIFY2(stop > 0 && closeMain > stop, qPrintable(events.join(u',')));
    TsmExit_in in;
    in.FromOle(exitIn);
    QCOMPARE(in.ID, QStringLiteral("S-POLL"));
    QVERIFY(!p.dm->CmdHreadRunning());
    QVERIFY(!p.dm->IsConnected());
    QVERIFY(p.state.prompts().messages().isEmpty());
}

void TestPolling::closeDmReportsAFalseLogout()
{
    Polling p({});
    p.server->on(QStringLiteral("smExit"), [](const OleVariant &, OleVariant &) { return false; });
    p.dm->CloseDm();
    QCOMPARE(p.state.prompts().messages(),
             QStringList{errorText(QStringLiteral("出现意外错误！"), 201105060826)});
    QVERIFY(!p.dm->IsConnected());

    // A logout that throws is only logged, while the false answer above shows a box; the two cases
    // carry different numbers.
    Polling q({});
    q.server->on(QStringLiteral("smExit"), [](const OleVariant &, OleVariant &) -> bool {
        throw std::runtime_error("gone");
    });
    q.dm->CloseDm();
    QVERIFY(q.state.prompts().messages().isEmpty());
    QCOMPARE(q.state.logNumbers(), QStringList{QStringLiteral("201105060831")});
}

void TestPolling::closeDmWithoutALinkSendsNothing()
{
    ProgramState state;
    auto server = std::make_shared<fake::FakeServer>();
    TDm1 dm(fake::linkFactory(server));
    // Without a connection there is no session to log out from, so closing must neither call the
    // server nor show a box.
    dm.CloseDm();
    QVERIFY(server->calls.isEmpty());
    QVERIFY(state.prompts().messages().isEmpty());
}

QTEST_MAIN(TestPolling)
#include "tst_clientdm_polling.moc"
