/*
 * Fetches the commands of one session in a background thread and puts them into the client's
 * queue. The constructor starts Execute, which creates its own proxy and then alternates between a
 * poll and a pause until a stop is requested or the connection is lost. Stop sets one atomic flag,
 * wakes the pause, aborts the link and waits for the other flag, HasStoped.
 */
#include "client/shell/GetCmdThread.h"

#include "client/shell/ClientClassesUnit1.h"
#include "shared/ErrLog.h"
#include "shared/SCCanSuLei.h"
#include "shared/VmClasses.h"

#include <exception>

TGetCmdHread::TGetCmdHread(IServerLink &link, TCommandList &commands, QString clientId,
                           QString logFile)
    : m_link(link), m_commands(commands), m_clientId(std::move(clientId)),
      m_logFile(std::move(logFile))
{
    // Started in the body, when the flags, mutex and condition variable that Execute uses have
    // been constructed.
    m_thread = std::thread([this] { Execute(); });
}

TGetCmdHread::~TGetCmdHread()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TGetCmdHread::Stop()
{
    // Keep breaking the link until the loop notices: a poll may begin just after an abort.
    while (!HasStoped) {
        fSouDonZonZhi = true;
        {
            // The flag is set before the lock is taken, so a pausing thread either sees it in its
            // check or is already waiting when the notify comes. Without the lock the wake-up
            // could fall between the two.
            std::lock_guard guard(m_wakeLock);
            m_wake.notify_all();
        }
        m_link.abort();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (m_thread.joinable())
        m_thread.join();
}

void TGetCmdHread::pause()
{
    std::unique_lock guard(m_wakeLock);
    m_wake.wait_for(guard, PollInterval, [this] { return fSouDonZonZhi.load(); });
}

void TGetCmdHread::Execute()
{
    std::unique_ptr<IServerMethods> proxy;
    try {
        proxy = m_link.createProxy();
    } catch (const std::exception &) {
        proxy.reset();
    }
    if (!proxy) {
        m_commands.AddCommand(cmd::ConnectionLost, {}, {}, {});
        HasStoped = true;
        return;
    }

    TsmGetCmd_In in;
    in.ID = m_clientId;
    const platform::OleVariant varIn = in.ToOle();
    platform::OleVariant varOut;
    while (!fSouDonZonZhi) {
        TCommandInfo command;
        try {
            proxy->smGetCmd(varIn, varOut);
            command = TCommandList::CmdInfoFromOle(varOut);
        } catch (const std::exception &e) {
            // A stop aborts the link, so this exception is expected and must not be logged or
            // queued as a lost connection.
            if (fSouDonZonZhi)
                break;
            WriteErrLog(QString::fromUtf8(e.what()), m_logFile, 201104031424);
            command = TCommandInfo{};
            command.MessageID = cmd::ConnectionLost;
        }
        if (command.MessageID != cmd::None)
            m_commands.AddCommand(command);
        // Checked after queueing, so the client still receives the command that ends the loop.
        if (command.MessageID == cmd::ConnectionLost)
            break;
        pause();
    }
    // The proxy goes first: once HasStoped is set, Stop no longer aborts the link and this thread
    // must be done with it.
    proxy.reset();
    HasStoped = true;
}
