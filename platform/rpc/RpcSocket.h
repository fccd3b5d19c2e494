#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <chrono>

namespace platform::rpc {

enum class IoStatus { Ok, Closed, Timeout, Woken, Failed };

// A point in time a blocking operation must not pass; "never" waits without limit.
class Deadline final
{
public:
    static Deadline never() { return Deadline(); }
    // ms < 0 means never.
    static Deadline after(int ms);
    bool isNever() const { return m_never; }
    // Milliseconds left for poll(): -1 without limit, 0 when passed.
    int remainingMs() const;

private:
    bool m_never = true;
    std::chrono::steady_clock::time_point m_at{};
};

// One connected TCP socket in non-blocking mode.  Every wait polls the socket together with a
// wake descriptor, so that another thread ends any blocked read, write or connect at once by
// making the wake descriptor readable.  The socket is owned; the wake descriptor is not.
class RpcSocket final
{
public:
    RpcSocket() = default;
    RpcSocket(int fd, int wakeFd);
    ~RpcSocket();
    RpcSocket(const RpcSocket &) = delete;
    RpcSocket &operator=(const RpcSocket &) = delete;

    // Connects to host:port, trying every address the name resolves to.
    static IoStatus connectTo(const QString &host, quint16 port, int wakeFd, Deadline deadline,
                              RpcSocket *socket, QString *error);

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    void close();

    IoStatus read(char *data, qint64 size, Deadline deadline, QString *error);
    // Returns once bytes (or the end of the stream) can be read.  An idle connection waits
    // here, so that the read after it finds data instead of trying in vain first.
    IoStatus waitReadable(Deadline deadline, QString *error);
    IoStatus write(QByteArrayView data, Deadline deadline, QString *error);

    // Bytes that went through this socket since it was made or connected.
    qint64 bytesRead() const { return m_bytesRead; }
    qint64 bytesWritten() const { return m_bytesWritten; }

    // Sets the options both ends want: no Nagle delay, non-blocking, close-on-exec.
    static bool prepare(int fd, QString *error);

private:
    IoStatus waitFor(short events, Deadline deadline, QString *error);

    int m_fd = -1;
    int m_wakeFd = -1;
    QByteArray m_buffer;
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
    qint64 m_bytesRead = 0;
    qint64 m_bytesWritten = 0;
};

} // namespace platform::rpc
