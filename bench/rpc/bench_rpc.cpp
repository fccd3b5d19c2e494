// EchoString over the transport against a raw TCP ping-pong of the same payload, both on
// loopback in one process and one run.  Prints the ratio per payload size at the end.
// BM_EchoStringCompressed forces compression on (loopback settles none) and counts the bytes
// on the wire per round trip (wire_out, wire_in).
#include "platform/rpc/RpcClient.h"
#include "platform/rpc/RpcFrame.h"
#include "platform/rpc/RpcServer.h"

#include <benchmark/benchmark.h>

#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <thread>

using namespace platform;
using namespace platform::rpc;

namespace {

const QString kPassword = QStringLiteral("20161001123456");

// Two kinds of text: letters in a pseudo-random order (hard for zlib: few repeats, many
// literals), and rows of an XML data packet (what large replies carry: smGetSj2, commands).
QString payload(int size, int kind)
{
    QString s;
    s.reserve(size + 200);
    quint32 x = 2463534242u;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    if (kind == 0) {
        while (s.size() < size)
            s.append(QChar(u'a' + char16_t(next() % 26)));
    } else {
        for (int row = 0; s.size() < size; ++row) {
            s.append(QStringLiteral("<ROW spbh=\"%1\" spmc=\"商品%2\" dj=\"%3.%4\" sl=\"%5\"/>")
                         .arg(100000 + row)
                         .arg(next() % 1000)
                         .arg(next() % 500)
                         .arg(next() % 10000, 4, 10, QLatin1Char('0'))
                         .arg(next() % 100));
        }
    }
    s.truncate(size);
    return s;
}

bool readAll(int fd, char *p, size_t n)
{
    while (n > 0) {
        const ssize_t got = ::recv(fd, p, n, 0);
        if (got <= 0)
            return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

bool writeAll(int fd, const char *p, size_t n)
{
    while (n > 0) {
        const ssize_t sent = ::send(fd, p, n, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        p += sent;
        n -= size_t(sent);
    }
    return true;
}

// Echoes length-prefixed messages on one connection with blocking sockets: the floor that
// any protocol over TCP pays.
class RawEcho final
{
public:
    // With `zlib`, both ends compress bodies over 1024 bytes and inflate what they get, as
    // the transport does: the same zlib work without the transport's own.
    explicit RawEcho(bool zlib) : m_zlib(zlib)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listen, 1);
        socklen_t len = sizeof a;
        getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            const int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            QByteArray buffer;
            for (;;) {
                char head[4];
                if (!readAll(fd, head, 4))
                    break;
                const quint32 n = qFromBigEndian<quint32>(head);
                buffer.resize(n);
                if (!readAll(fd, buffer.data(), n))
                    break;
                const QByteArray reply = m_zlib ? pack(unpack(buffer)) : buffer;
                char out[4];
                qToBigEndian(quint32(reply.size()), out);
                if (!writeAll(fd, out, 4) || !writeAll(fd, reply.constData(), size_t(reply.size())))
                    break;
            }
            ::close(fd);
        });
        m_client = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::connect(m_client, reinterpret_cast<sockaddr *>(&a), sizeof a);
    }
    ~RawEcho()
    {
        ::shutdown(m_client, SHUT_RDWR);
        ::close(m_client);
        m_thread.join();
        ::close(m_listen);
    }
    // One round trip; the payload goes as UTF-8, as the transport's text does.
    bool pingPong(const QByteArray &plain, QByteArray *in)
    {
        const QByteArray out = m_zlib ? pack(plain) : plain;
        QByteArray frame(4, '\0');
        qToBigEndian(quint32(out.size()), frame.data());
        frame += out;
        if (!writeAll(m_client, frame.constData(), size_t(frame.size())))
            return false;
        char head[4];
        if (!readAll(m_client, head, 4))
            return false;
        in->resize(qFromBigEndian<quint32>(head));
        if (!readAll(m_client, in->data(), size_t(in->size())))
            return false;
        if (m_zlib)
            *in = unpack(*in);
        return true;
    }

private:
    // A leading byte says whether the rest is compressed.
    static QByteArray pack(const QByteArray &plain)
    {
        if (plain.size() <= platform::rpc::kCompressAbove)
            return '\0' + plain;
        return '\1' + platform::rpc::deflateBytes(plain);
    }
    static QByteArray unpack(const QByteArray &packed)
    {
        if (packed.isEmpty() || packed.at(0) == '\0')
            return packed.mid(1);
        QByteArray plain;
        QString error;
        platform::rpc::inflateCapped(QByteArrayView(packed).sliced(1), 1 << 30, &plain, &error);
        return plain;
    }

    bool m_zlib = false;
    int m_listen = -1;
    int m_client = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

void BM_RawPingPong(benchmark::State &state)
{
    RawEcho echo(false);
    const QString text = payload(int(state.range(0)), int(state.range(1)));
    QByteArray in;
    for (auto _ : state) {
        // The text is turned into bytes each time, as a caller of any protocol would.
        const QByteArray out = text.toUtf8();
        if (!echo.pingPong(out, &in)) {
            state.SkipWithError("raw ping-pong failed");
            break;
        }
        benchmark::DoNotOptimize(QString::fromUtf8(in));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

void BM_RawZlibPingPong(benchmark::State &state)
{
    RawEcho echo(true);
    const QString text = payload(int(state.range(0)), int(state.range(1)));
    QByteArray in;
    for (auto _ : state) {
        if (!echo.pingPong(text.toUtf8(), &in)) {
            state.SkipWithError("raw ping-pong failed");
            break;
        }
        benchmark::DoNotOptimize(QString::fromUtf8(in));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

// With `forced`, the client insists on compression (loopback settles none otherwise) and
// the bytes on the wire per round trip are counted.
void echoString(benchmark::State &state, bool forced)
{
    RpcServer server;
    server.setPassword(kPassword);
    server.addMethod(QStringLiteral("TServerMethods1.EchoString"), 1, {},
                     [](RpcServer::Params &p) { return OleVariant(p[0].toString()); });
    QString error;
    if (!server.start(0, &error, QStringLiteral("127.0.0.1"))) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    RpcClient client;
    if (forced) {
        RpcLimits limits;
        limits.compression.mode = RpcCompression::Mode::Always;
        limits.compression.above = kCompressAbove;
        client.setLimits(limits);
    }
    client.setProperty(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    client.setProperty(QStringLiteral("Port"), QString::number(server.port()));
    client.setProperty(QStringLiteral("Password"), kPassword);
    if (!client.open(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const QString text = payload(int(state.range(0)), int(state.range(1)));
    const qint64 sent0 = client.wireBytesSent(), received0 = client.wireBytesReceived();
    for (auto _ : state) {
        const OleVariant back =
            client.call(QStringLiteral("TServerMethods1.EchoString"), {OleVariant(text)});
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["wire_out"] = double(client.wireBytesSent() - sent0) / n;
    state.counters["wire_in"] = double(client.wireBytesReceived() - received0) / n;
    state.counters["threshold"] = double(client.compressAbove());
}

void BM_EchoString(benchmark::State &state)
{
    echoString(state, false);
}

void BM_EchoStringCompressed(benchmark::State &state)
{
    echoString(state, true);
}

// From a poll-sized call up to a large query reply.
void sizes(benchmark::internal::Benchmark *b)
{
    for (int kind : {0, 1}) {
        for (int n : {16, 1024, 65536, 1 << 20})
            b->Args({n, kind});
    }
    b->UseRealTime();
}

BENCHMARK(BM_RawPingPong)->Apply(sizes);
BENCHMARK(BM_RawZlibPingPong)->Apply(sizes);
BENCHMARK(BM_EchoString)->Apply(sizes);
BENCHMARK(BM_EchoStringCompressed)->Args({65536, 1})->Args({1 << 20, 1})->UseRealTime();

// Keeps the real time per iteration of every run, to print the ratios after the table.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // With --benchmark_repetitions the median stands for the run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median))
                continue;
            // "BM_EchoString/1024/1/real_time"
            const std::string name = run.benchmark_name();
            const auto a = name.find('/');
            const auto b = name.find('/', a + 1);
            const auto c = name.find('/', b + 1);
            const std::string kind = name.substr(0, a);
            const int size = std::stoi(name.substr(a + 1, b - a - 1));
            const int text = std::stoi(name.substr(b + 1, c - b - 1));
            m_times[{text, size}][kind] = run.GetAdjustedRealTime();
        }
    }
    void printRatios() const
    {
        std::printf("\nEchoString / raw TCP ping-pong (real time per round trip)\n");
        std::printf(
            "(ratio: against raw TCP; zlib ratio: against raw TCP doing the same zlib work)\n");
        std::printf("%8s %9s %12s %12s %14s %7s %10s\n", "text", "payload", "raw ns", "raw+zlib ns",
                    "EchoString ns", "ratio", "zlib ratio");
        for (const auto &[key, kinds] : m_times) {
            const auto raw = kinds.find("BM_RawPingPong");
            const auto rpc = kinds.find("BM_EchoString");
            const auto zlib = kinds.find("BM_RawZlibPingPong");
            if (raw == kinds.end() || rpc == kinds.end() || zlib == kinds.end())
                continue;
            std::printf("%8s %9d %12.0f %12.0f %14.0f %7.2f %10.2f\n",
                        key.first ? "rows" : "letters", key.second, raw->second, zlib->second,
                        rpc->second, rpc->second / raw->second, rpc->second / zlib->second);
            const auto forced = kinds.find("BM_EchoStringCompressed");
            if (forced != kinds.end())
                std::printf("%8s %9s %12s %12s %14.0f %7.2f %10.2f  (compression forced on)\n",
                            "", "", "", "", forced->second, forced->second / raw->second,
                            forced->second / zlib->second);
        }
    }

private:
    std::map<std::pair<int, int>, std::map<std::string, double>> m_times; // (text, size)
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
