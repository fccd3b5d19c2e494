#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class IServerLink;
class TCommandList;

// Polls the session's commands on a connection of its own and appends them to the client's
// queue; a transport failure queues one 1129 and ends the loop for good.  Touches no window
// and nothing of the data module but the queue and the link it was given.
class TGetCmdHread final
{
public:
    static constexpr std::chrono::milliseconds PollInterval{500};

    // Starts polling at once.  `link` (the polling connection) and `commands` must outlive
    // the thread; `clientId` is the session to poll.
    TGetCmdHread(IServerLink &link, TCommandList &commands, QString clientId, QString logFile);
    // Waits for the loop to end; call Stop() first when it may still be polling.
    ~TGetCmdHread();
    TGetCmdHread(const TGetCmdHread &) = delete;
    TGetCmdHread &operator=(const TGetCmdHread &) = delete;

    // Asks the loop to end and breaks a poll that waits for the server; returns when the loop
    // has ended.  Main thread only.
    void Stop();

    // Stop requested (main thread writes, the thread reads).
    std::atomic<bool> fSouDonZonZhi = false;
    // The loop has ended (the thread writes, the main thread reads).
    std::atomic<bool> HasStoped = false;

private:
    void Execute();
    // Sleeps for the poll interval or until a stop is asked for.
    void pause();

    IServerLink &m_link;
    TCommandList &m_commands;
    QString m_clientId;
    QString m_logFile;
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    std::thread m_thread;
};
