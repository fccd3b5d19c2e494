// The polling thread over the real transport, against a server whose smGetCmd does not answer
// until told: a stop breaks off the waiting poll, and polls resume on the next login.

#include "ClientFixture.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/rpc/RpcServer.h"
#include "shared/SCCanSuLei.h"

#include <QtTest>

#include <condition_variable>
#include <mutex>

using platform::OleVariant;
using namespace clienttest;

namespace {

// Set on the server and, through setConnectionPassword, on the client, so that both ends of the
// link use the same value.
const QString kPassword = QStringLiteral("48213973052916");

// A server with smGetCmd only; each poll waits until released (or 30 s), then answers the
// scripted command.
class SlowServer final
{
public:
    SlowServer()
    {
        m_server.setPassword(kPassword);
        // The method takes two parameters, and the reply travels back in the one with index 1,
        // which the handler fills below.
        m_server.addMethod(QStringLiteral("TServerMethods1.smGetCmd"), 2, {1},
                           [this](platform::rpc::RpcServer::Params &p) {
                               std::unique_lock guard(m_lock);
                               // Raised before the wait and lowered after it, so a count of 1
                               // tells a test that a poll is being held at this moment.
                               ++m_waiting;
                               m_changed.notify_all();
                               // The wait gives up m_lock, which lets waiting() and release() in
                               // meanwhile. The condition also covers a release that came earlier:
                               // the poll is then answered at once.
                               m_changed.wait_for(guard, std::chrono::seconds(30),
                                                  [this] { return m_released; });
                               --m_waiting;
                               TCommandInfo c;
                               c.MessageID = m_answer;
                               p[1] = TCommandList::CmdInfoToOle(c);
                               return OleVariant(true);
                           });
        QString error;
        // Port 0 lets the system pick a free port, which the tests then read through port().
        m_started = m_server.start(0, &error, QStringLiteral("127.0.0.1"));
    }
    ~SlowServer()
    {
        // Released before stop() so that a handler still waiting can finish now and not only when
        // its 30 seconds are over.
        release(cmd::None);
        m_server.stop();
    }
    bool started() const { return m_started; }
    quint16 port() const { return m_server.port(); }
    int waiting()
    {
        std::lock_guard guard(m_lock);
        return m_waiting;
    }
    // Sets the answer and the flag under the lock before waking the handlers, so that a woken poll
    // finds both.
    void release(int answer)
    {
        std::lock_guard guard(m_lock);
        m_answer = answer;
        m_released = true;
        m_changed.notify_all();
    }

private:
    platform::rpc::RpcServer m_server;
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_waiting = 0;
    int m_answer = cmd::None;
    // Stays true once set: after a release, every later poll gets the same answer without waiting.
    bool m_released = false;
    bool m_started = false;
};

} // namespace

class TestRpcPolling final : public QObject
{
    Q_OBJECT

private slots:
    void stopBreaksOffAPollTheServerHoldsBack();
    void answeredPollReachesTheQueue();
};

void TestRpcPolling::stopBreaksOffAPollTheServerHoldsBack()
{
    SlowServer server;
    QVERIFY(server.started());
    ProgramState state;
    state.setConnectionPassword(kPassword);
    // No link factory is passed here, unlike in the tests with the fake server, so the module uses
    // its own transport.
    TDm1 dm;
    QVERIFY(state.connectOnLoopback(dm, server.port()));
    dm.fClientID = QStringLiteral("S1");
    dm.StartCmdHread();
    QTRY_COMPARE_WITH_TIMEOUT(server.waiting(), 1, 10000);
    // The server has not been released, so the poll can only end this soon because the client
    // breaks it off. Neither a 1129 nor a log entry may result.
    dm.StopCmdHread();
    QVERIFY(!dm.CmdHreadRunning());
    QCOMPARE(dm.CmdList().CmdCount(), 0);
    QVERIFY(state.logNumbers().isEmpty());
    // The main link is untouched by the stop.
    QVERIFY(dm.SqlCon1()->isOpen());
}

void TestRpcPolling::answeredPollReachesTheQueue()
{
    SlowServer server;
    QVERIFY(server.started());
    ProgramState state;
    state.setConnectionPassword(kPassword);
    TDm1 dm;
    QVERIFY(state.connectOnLoopback(dm, server.port()));
    dm.StartCmdHread();
    QTRY_COMPARE_WITH_TIMEOUT(server.waiting(), 1, 10000);
    server.release(cmd::SettingsChanged);
    // At least one, not exactly one: the server keeps giving the same answer after its release, so
    // more polls may add further copies before the stop.
    QTRY_VERIFY_WITH_TIMEOUT(dm.CmdList().CmdCount() >= 1, 10000);
    QCOMPARE(dm.CmdList().PeekFirstCommand().MessageID, int(cmd::SettingsChanged));
    dm.StopCmdHread();
}

QTEST_MAIN(TestRpcPolling)
#include "tst_clientdm_rpcpoll.moc"
