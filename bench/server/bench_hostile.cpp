// The service under hostile load, each trial against a fresh server process on loopback:
//  bombs   24 connections that know the password each send one frame of about 1 MiB of
//          zlib that would inflate to about 1 GiB;
//  query   one read-only query of 5,000,000 rows (a cross join) through smGetSj2;
//  flood   520 sockets that never send a handshake, then a client with the password;
//  big     ten calls at once, each carrying a 60 MiB text (EchoString, on ten connections);
//  refused one query of 1,000,000 rows that the answer limit refuses.
// The request budget (512 MiB) should
// bound the peak of big; refused shows what the server still holds once the query is over.
// Prints the server's peak resident memory per trial (and, for big and refused, what it holds
// a few seconds after the load), what the client saw, and whether the
// server still answers afterwards.  A timed loop, not a Google Benchmark: each trial is one
// run.  Usage: bench_hostile [bombs|query|flood]... (all three when none is named).

#include "platform/rpc/RpcClient.h"
#include "shared/MD5.h"
#include "shared/SCCanSuLei.h"
#include "tests/platform/rpc/RawWire.h"
#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <zlib.h>

#include <cstdio>
#include <thread>
#include <vector>

using platform::OleVariant;

namespace {

class Host final
{
public:
    bool start()
    {
        // TALLYVAN_TESTSERVER_BIN runs another build of the server (to compare before/after).
        const QString program = qEnvironmentVariableIsSet("TALLYVAN_TESTSERVER_BIN")
                                    ? qEnvironmentVariable("TALLYVAN_TESTSERVER_BIN")
                                    : QStringLiteral(TALLYVAN_TESTSERVER);
        m_process.setProgram(program);
        m_process.setArguments({QStringLiteral("--sets"), QStringLiteral("zt001")});
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        for (;;) {
            const QString line = readLine();
            if (line.isNull() || line.startsWith(QLatin1String("ERROR")))
                return false;
            if (line.startsWith(QLatin1String("PORT ")))
                port = quint16(line.mid(5).toUInt());
            if (line.startsWith(QLatin1String("PASSWORD "))) {
                password = line.mid(9);
                return true;
            }
        }
    }
    ~Host()
    {
        if (m_process.state() != QProcess::NotRunning) {
            send("QUIT");
            if (!m_process.waitForFinished(30000))
                m_process.kill();
        }
    }
    void send(const char *line)
    {
        m_process.write(line);
        m_process.write("\n");
        m_process.waitForBytesWritten(5000);
    }
    QString readLine()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(60000))
                return QString();
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // Peak resident memory of the server process in MiB.
    double peakMiB() const { return statusMiB("VmHWM:"); }
    // Resident memory now, in MiB.
    double residentMiB() const { return statusMiB("VmRSS:"); }
    double statusMiB(const char *key) const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1.0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts[0] == key)
                return parts[1].toDouble() / 1024.0;
        }
        return -1.0;
    }
    std::unique_ptr<platform::rpc::RpcClient> client() const
    {
        auto c = std::make_unique<platform::rpc::RpcClient>();
        c->setProperty(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        c->setProperty(QStringLiteral("Port"), QString::number(port));
        c->setProperty(QStringLiteral("Password"), password);
        return c;
    }
    // Whether a new client can connect and call within two seconds.
    bool stillServes() const
    {
        auto c = client();
        c->setConnectTimeout(2000);
        c->setReadTimeout(2000);
        if (!c->open())
            return false;
        try {
            return c->call(QStringLiteral("TServerMethods1.EchoString"),
                           {OleVariant(QStringLiteral("ping"))})
                       .toString() == QLatin1String("ping");
        } catch (const std::exception &) {
            return false;
        }
    }

    quint16 port = 0;
    QString password;

private:
    QProcess m_process;
};

// About 1 MiB of zlib that inflates to `plainMiB` MiB of zero bytes.
QByteArray bomb(int plainMiB)
{
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buffer[1 << 16];
    for (int i = 0; i < plainMiB; ++i) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        z.avail_in = uInt(zeros.size());
        const int flush = i + 1 == plainMiB ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

void trialBombs()
{
    Host host;
    if (!host.start()) {
        std::printf("bombs: the server did not start\n");
        return;
    }
    const QByteArray body = bomb(1024);
    const QByteArray frame = rawwire::frameWithHeader(quint32(body.size()), 1, body);
    constexpr int count = 24;
    std::vector<std::thread> senders;
    std::atomic<int> authenticated = 0, closed = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        senders.emplace_back([&] {
            auto c = rawwire::RawConnection::connectTo(host.port);
            if (!c.authenticate(host.password))
                return;
            ++authenticated;
            c.send(frame);
            if (c.closedWithin(60000))
                ++closed;
        });
    }
    for (auto &t : senders)
        t.join();
    std::printf("bombs: %d x %.2f MiB of zlib (inflating to 1 GiB each): %d authenticated, %d "
                "closed by the server, %.1f s\n",
                count, double(body.size()) / (1 << 20), authenticated.load(), closed.load(),
                double(timer.elapsed()) / 1000.0);
    std::printf("bombs: server peak RSS %.0f MiB; still serving: %s\n", host.peakMiB(),
                host.stillServes() ? "yes" : "NO");
}

// Asks smGetSj2 for `rows` rows of a cross join; what the client saw.
QString crossJoin(platform::rpc::RpcClient &c, const char *rows)
{
    TUser user;
    user.Name = QStringLiteral("默认员工");
    user.Pass = MD5StringHex(QString());
    TsmGetSj_in in;
    in.DbDir = QStringLiteral("zt001");
    in.User = user.ToOle();
    in.NeedQx = QxNoneNeeded;
    in.Sql = OleVariant::array(
        {QStringLiteral("select first %1 a.rdb$type_name, b.rdb$type_name, c.rdb$field_name "
                        "from rdb$types a cross join rdb$types b cross join rdb$types c")
             .arg(QLatin1String(rows))});
    try {
        QList<OleVariant> params{in.ToOle(), OleVariant()};
        const bool ok = c.call(QStringLiteral("TServerMethods1.smGetSj2"), params).toBool();
        TsmGetSj_Out out;
        out.FromOle(params[1]);
        return ok ? QStringLiteral("True, %1 characters of XML")
                        .arg(out.JgData.at(out.JgData.lowBound()).toString().size())
                  : QStringLiteral("False, ReStr \"%1\"").arg(out.ReStr);
    } catch (const platform::rpc::RpcRemoteError &e) {
        return QStringLiteral("remote error \"%1\"").arg(e.message());
    } catch (const platform::rpc::RpcLinkError &e) {
        return QStringLiteral("broken link \"%1\"").arg(e.message());
    }
}

void trialQuery()
{
    Host host;
    if (!host.start()) {
        std::printf("query: the server did not start\n");
        return;
    }
    auto c = host.client();
    c->setReadTimeout(600000);
    QString error;
    if (!c->open(&error)) {
        std::printf("query: cannot connect: %s\n", qPrintable(error));
        return;
    }
    const double before = host.peakMiB();
    QElapsedTimer timer;
    timer.start();
    const QString seen = crossJoin(*c, "5000000");
    std::printf("query: 5,000,000 rows through smGetSj2: %s after %.1f s\n", qPrintable(seen),
                double(timer.elapsed()) / 1000.0);
    std::printf("query: server peak RSS %.0f MiB (%.0f MiB before the query); link still "
                "open: %s; still serving: %s\n",
                host.peakMiB(), before, c->isOpen() ? "yes" : "no",
                host.stillServes() ? "yes" : "NO");
}

void trialFlood()
{
    Host host;
    if (!host.start()) {
        std::printf("flood: the server did not start\n");
        return;
    }
    constexpr int silent = 520;
    std::vector<rawwire::RawConnection> sockets;
    sockets.reserve(silent);
    for (int i = 0; i < silent; ++i)
        sockets.push_back(rawwire::RawConnection::connectTo(host.port));
    int connected = 0;
    for (const auto &s : sockets)
        connected += s.isConnected() ? 1 : 0;
    // Give the server time to take them all in.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int attempt = 1; attempt <= 5; ++attempt) {
        auto c = host.client();
        c->setConnectTimeout(5000);
        QElapsedTimer timer;
        timer.start();
        QString error;
        bool ok = c->open(&error);
        if (ok) {
            try {
                c->call(QStringLiteral("TServerMethods1.EchoString"), {OleVariant(1)});
            } catch (const std::exception &e) {
                ok = false;
                error = QString::fromUtf8(e.what());
            }
        }
        std::printf("flood: %d silent sockets open; client with the password, attempt %d: %s in "
                    "%lld ms%s%s\n",
                    connected, attempt, ok ? "connected and called" : "FAILED", timer.elapsed(),
                    ok ? "" : ": ", ok ? "" : qPrintable(error));
    }
}

void trialBig()
{
    Host host;
    if (!host.start()) {
        std::printf("big: the server did not start\n");
        return;
    }
    const double idle = host.residentMiB();
    const QString text(60 << 20, u'x');
    constexpr int count = 10;
    std::vector<std::thread> callers;
    std::atomic<int> answered = 0, refused = 0, broken = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        callers.emplace_back([&] {
            auto c = host.client();
            c->setReadTimeout(120000);
            if (!c->open())
                return;
            try {
                c->call(QStringLiteral("TServerMethods1.EchoString"), {OleVariant(text)});
                ++answered;
            } catch (const platform::rpc::RpcRemoteError &) {
                ++refused;
            } catch (const platform::rpc::RpcLinkError &) {
                ++broken;
            }
        });
    }
    for (auto &t : callers)
        t.join();
    const double seconds = double(timer.elapsed()) / 1000.0;
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::printf("big: %d calls of 60 MiB at once: %d answered, %d refused with an error, %d "
                "links closed, %.1f s\n",
                count, answered.load(), refused.load(), broken.load(), seconds);
    std::printf("big: server RSS %.0f MiB idle, peak %.0f MiB, %.0f MiB 3 s after; still "
                "serving: %s\n",
                idle, host.peakMiB(), host.residentMiB(), host.stillServes() ? "yes" : "NO");
}

void trialRefused()
{
    Host host;
    if (!host.start()) {
        std::printf("refused: the server did not start\n");
        return;
    }
    const double idle = host.residentMiB();
    auto c = host.client();
    c->setReadTimeout(600000);
    if (!c->open()) {
        std::printf("refused: cannot connect\n");
        return;
    }
    const QString seen = crossJoin(*c, "1000000");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    std::printf("refused: 1,000,000 rows through smGetSj2: %s\n", qPrintable(seen));
    std::printf("refused: server RSS %.0f MiB idle, peak %.0f MiB, %.0f MiB 3 s after\n", idle,
                host.peakMiB(), host.residentMiB());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList trials = app.arguments().mid(1);
    if (trials.isEmpty())
        trials = {QStringLiteral("bombs"), QStringLiteral("query"), QStringLiteral("flood")};
    for (const QString &t : trials) {
        if (t == QLatin1String("bombs"))
            trialBombs();
        else if (t == QLatin1String("query"))
            trialQuery();
        else if (t == QLatin1String("flood"))
            trialFlood();
        else if (t == QLatin1String("big"))
            trialBig();
        else if (t == QLatin1String("refused"))
            trialRefused();
        std::fflush(stdout);
    }
    return 0;
}
