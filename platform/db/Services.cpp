#include "platform/db/Services.h"

#include "platform/db/FbApi.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace platform::db {
namespace {

using ServiceBody =
    std::function<void(Firebird::IService *service, Firebird::ThrowStatusWrapper *status)>;

// Attaches the service manager of `server` ("" for this process), runs `body` and detaches.
bool withService(const QString &server, const ConnectOptions &options, const ServiceBody &body,
                 QString *error)
{
    const QString manager =
        server.isEmpty() ? QStringLiteral("service_mgr") : server + QStringLiteral(":service_mgr");
    Firebird::IService *service = nullptr;
    try {
        detail::Status statusHolder;
        auto *status = statusHolder.get();
        detail::guarded([&] {
            {
                detail::Xpb spb(status, Firebird::IXpbBuilder::SPB_ATTACH);
                spb.tag(isc_spb_utf8_filename);
                spb.string(isc_spb_user_name, options.user);
                if (!options.password.isEmpty())
                    spb.string(isc_spb_password, options.password);
                if (options.connectTimeoutSeconds > 0)
                    spb.integer(isc_spb_connect_timeout, options.connectTimeoutSeconds);
                const QByteArray name = manager.toUtf8();
                const detail::KeepProgramSignalHandlers keep;
                service = detail::provider()->attachServiceManager(status, name.constData(),
                                                                   spb.length(), spb.buffer());
            }
            if (body)
                body(service, status);
            service->detach(status);
            service = nullptr;
        });
    } catch (const DbError &e) {
        if (service)
            service->release();
        if (error)
            *error = e.text();
        return false;
    }
    return true;
}

using StartBuilder = std::function<void(detail::Xpb &spb, const QString &path)>;

void startAction(Firebird::IService *service, Firebird::ThrowStatusWrapper *status,
                 const QString &path, const StartBuilder &build)
{
    detail::Xpb start(status, Firebird::IXpbBuilder::SPB_START);
    build(start, path);
    service->start(status, start.length(), start.buffer());
}

unsigned readU16(const unsigned char *p)
{
    return unsigned(p[0]) | (unsigned(p[1]) << 8);
}

unsigned readU32(const unsigned char *p)
{
    return readU16(p) | (readU16(p + 2) << 16);
}

// Sent with every query of a streamed run: wait at most a second for the service.
constexpr unsigned char kTimeout[] = {isc_info_svc_timeout, 4, 0, 1, 0, 0, 0};
constexpr unsigned char kTimeoutEnd[] = {isc_info_svc_timeout, 4, 0, 1, 0, 0, 0, isc_info_end};
constexpr unsigned kBufferSize = 65000; // item lengths are 16 bits

// A local backup file is named absolutely; a server's is its own path, kept as given.
QString backupPath(const QString &databaseLocation, const QString &backupFile)
{
    if (Database::splitLocation(databaseLocation).first.isEmpty())
        return QFileInfo(backupFile).absoluteFilePath();
    return backupFile;
}

// What one answer of a streamed run said.
struct Answer
{
    bool more = false;        // data, a line, a timeout or a truncation: ask again
    unsigned stdinWanted = 0; // bytes the service asks for
};

using LineSink = std::function<void(const QString &line)>;

// Reads one answer; `data` gets the bytes of isc_info_svc_to_eof, `lines` the text lines.
Answer readAnswer(const unsigned char *buffer, unsigned size, QIODevice *data, QString *why,
                  const LineSink &lines = {})
{
    Answer answer;
    const unsigned char *p = buffer;
    const unsigned char *end = buffer + size;
    while (p < end && *p != isc_info_end) {
        const unsigned char item = *p++;
        switch (item) {
        case isc_info_svc_line:
        case isc_info_svc_to_eof: {
            if (end - p < 2)
                return answer;
            const unsigned length = readU16(p);
            p += 2;
            if (length > unsigned(end - p))
                return answer;
            if (length > 0) {
                answer.more = true;
                if (item == isc_info_svc_line && lines)
                    lines(QString::fromUtf8(reinterpret_cast<const char *>(p), int(length))
                              .trimmed());
                if (item == isc_info_svc_to_eof && data &&
                    data->write(reinterpret_cast<const char *>(p), length) != qint64(length)) {
                    *why = QStringLiteral("cannot write the backup: ") + data->errorString();
                    answer.more = false;
                    return answer;
                }
            }
            p += length;
            break;
        }
        case isc_info_svc_stdin:
            if (end - p < 4)
                return answer;
            answer.stdinWanted = readU32(p);
            p += 4;
            if (answer.stdinWanted > 0)
                answer.more = true;
            break;
        case isc_info_truncated:
        case isc_info_svc_timeout:
        case isc_info_data_not_ready:
            answer.more = true;
            break;
        default:
            return answer; // an item this loop did not ask for: stop reading the answer
        }
    }
    return answer;
}

// The engine's own verdict on a line of its verbose output.  gbak prints "ERROR:" before the
// text of a failure (among them "Backup incomplete"), and goes on past what it cannot read
// with a warning ("adjusting an invalid decompression length", "do not recognize table
// attribute 0 -- continuing"), leaving rows out: a backup not read as it was written.
bool isFailureLine(const QString &line)
{
    return line.contains(QLatin1String("ERROR:")) || line.contains(QLatin1String("WARNING:")) ||
           line.contains(QLatin1String("-- continuing")) ||
           line.contains(QLatin1String("an invalid"));
}

// Passes the lines on to `output` and keeps the first that tells a failure in `failure`.
LineSink watchLines(QString &failure, const ServiceOutput &output)
{
    return [&failure, output](const QString &line) {
        if (isFailureLine(line) && failure.isEmpty())
            failure = line;
        if (output)
            output(line);
    };
}

// A run's outcome: the service's own failure (its text already in `error`), or one that its
// output or this side saw.
bool outcome(bool ran, const QString &failure, QString *error)
{
    if (failure.isEmpty())
        return ran;
    if (error)
        *error = ran ? failure : *error + QStringLiteral("; ") + failure;
    return false;
}

using ActionBody = std::function<void(Firebird::IService *service,
                                      Firebird::ThrowStatusWrapper *status, QString &failure)>;

// Starts the action `build` describes on the database at `databaseLocation` and lets `body`
// talk to the service; `body` puts a failure its output or this side sees in `failure`.
bool runAction(const QString &databaseLocation, const ConnectOptions &options,
               const StartBuilder &build, const ActionBody &body, QString *error)
{
    // Plain names, not a structured binding: clang before 16 cannot capture those.
    const std::pair<QString, QString> split = Database::splitLocation(databaseLocation);
    const QString &path = split.second;
    QString failure;
    const bool ran = withService(
        split.first, options,
        [&](Firebird::IService *service, Firebird::ThrowStatusWrapper *status) {
            startAction(service, status, path, build);
            body(service, status, failure);
        },
        error);
    return outcome(ran, failure, error);
}

// Starts one action and reads its verbose output to the end.  Success is only the service's
// end without an error: the engine's failure, an "ERROR:" line, or a request for input (the
// next volume of a backup that ends too early) are failures.
bool runService(const QString &databaseLocation, const ConnectOptions &options,
                const StartBuilder &build, const ServiceOutput &output, QString *error)
{
    return runAction(
        databaseLocation, options, build,
        [&](Firebird::IService *service, Firebird::ThrowStatusWrapper *status, QString &failure) {
            const unsigned char receive[] = {isc_info_svc_line, isc_info_svc_stdin};
            unsigned char buffer[16 * 1024];
            const LineSink lines = watchLines(failure, output);
            for (;;) {
                service->query(status, 0, nullptr, sizeof receive, receive, sizeof buffer, buffer);
                const Answer answer = readAnswer(buffer, sizeof buffer, nullptr, nullptr, lines);
                if (answer.stdinWanted > 0) {
                    failure = QStringLiteral("the service asks for another volume: the backup "
                                             "file ends before the backup does");
                    break;
                }
                if (!answer.more)
                    break;
            }
        },
        error);
}

} // namespace

bool backupDatabase(const QString &databaseLocation, const QString &backupFile,
                    const ConnectOptions &options, const ServiceOutput &output, QString *error)
{
    const QString file = backupPath(databaseLocation, backupFile);
    return runService(
        databaseLocation, options,
        [&](detail::Xpb &spb, const QString &path) {
            spb.tag(isc_action_svc_backup);
            spb.string(isc_spb_dbname, path);
            spb.string(isc_spb_bkp_file, file);
            spb.tag(isc_spb_verbose);
        },
        output, error);
}

bool backupToDevice(const QString &databaseLocation, QIODevice &out, const ConnectOptions &options,
                    QString *error)
{
    return runAction(
        databaseLocation, options,
        [&](detail::Xpb &spb, const QString &dbPath) {
            spb.tag(isc_action_svc_backup);
            spb.string(isc_spb_dbname, dbPath);
            spb.string(isc_spb_bkp_file, QStringLiteral("stdout"));
        },
        [&](Firebird::IService *service, Firebird::ThrowStatusWrapper *status,
            QString &writeFailure) {
            const unsigned char receive[] = {isc_info_svc_to_eof};
            std::vector<unsigned char> buffer(kBufferSize);
            for (;;) {
                service->query(status, sizeof kTimeoutEnd, kTimeoutEnd, sizeof receive, receive,
                               kBufferSize, buffer.data());
                if (!readAnswer(buffer.data(), kBufferSize, &out, &writeFailure).more)
                    break;
            }
        },
        error);
}

namespace {

// Sends `in` to the restore service as its standard input and reads its output to the end.
// The end of `in` is the end of the backup: a service that asks for more after it was told
// so wants another volume, and fails.
bool streamRestore(QIODevice &in, const QString &databaseLocation, const ConnectOptions &options,
                   bool replace, const ServiceOutput &output, QString *error)
{
    return runAction(
        databaseLocation, options,
        [&](detail::Xpb &spb, const QString &dbPath) {
            spb.tag(isc_action_svc_restore);
            spb.string(isc_spb_bkp_file, QStringLiteral("stdin"));
            spb.string(isc_spb_dbname, dbPath);
            spb.integer(isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
            spb.integer(isc_spb_res_page_size, Database::PageSize);
            spb.tag(isc_spb_verbose); // its warnings tell a damaged backup
        },
        [&](Firebird::IService *service, Firebird::ThrowStatusWrapper *status, QString &failure) {
            const unsigned char receive[] = {isc_info_svc_line, isc_info_svc_stdin};
            std::vector<unsigned char> buffer(kBufferSize);
            // The send block: the timeout, then the bytes the service asked for, if any.
            std::vector<unsigned char> send(kTimeoutEnd, kTimeoutEnd + sizeof kTimeoutEnd);
            constexpr unsigned kMaxChunk = 0xFFFE - sizeof kTimeout - 4;
            bool inputEnded = false;
            const LineSink lines = watchLines(failure, output);
            for (;;) {
                service->query(status, unsigned(send.size()), send.data(), sizeof receive, receive,
                               kBufferSize, buffer.data());
                const Answer answer =
                    readAnswer(buffer.data(), kBufferSize, nullptr, nullptr, lines);
                if (!answer.more)
                    break;
                send.assign(kTimeoutEnd, kTimeoutEnd + sizeof kTimeoutEnd);
                if (answer.stdinWanted == 0)
                    continue;
                if (inputEnded) {
                    failure = QStringLiteral("the service asks for another volume: the backup "
                                             "file ends before the backup does");
                    break;
                }
                const unsigned wanted = std::min(answer.stdinWanted, kMaxChunk);
                send.resize(sizeof kTimeout + 3 + wanted);
                const qint64 got =
                    in.read(reinterpret_cast<char *>(send.data() + sizeof kTimeout + 3), wanted);
                if (got < 0) {
                    failure = QStringLiteral("cannot read the backup: ") + in.errorString();
                    break; // the service sees the end of its input and fails
                }
                inputEnded = got == 0;
                send[sizeof kTimeout] = isc_info_svc_line;
                send[sizeof kTimeout + 1] = static_cast<unsigned char>(got & 0xFF);
                send[sizeof kTimeout + 2] = static_cast<unsigned char>((got >> 8) & 0xFF);
                send.resize(sizeof kTimeout + 3 + std::size_t(got));
                send.push_back(isc_info_end);
            }
        },
        error);
}

} // namespace

bool restoreDatabase(const QString &backupFile, const QString &databaseLocation,
                     const ConnectOptions &options, bool replace, const ServiceOutput &output,
                     QString *error)
{
    QFile in(backupFile);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error =
                QStringLiteral("cannot open the backup %1: %2").arg(backupFile, in.errorString());
        return false;
    }
    return streamRestore(in, databaseLocation, options, replace, output, error);
}

bool restoreFromDevice(QIODevice &in, const QString &databaseLocation,
                       const ConnectOptions &options, bool replace, QString *error)
{
    return streamRestore(in, databaseLocation, options, replace, {}, error);
}

void shutdownEngine()
{
    try {
        detail::Status statusHolder;
        detail::guarded([&] {
            detail::provider()->shutdown(statusHolder.get(), 5000, fb_shutrsn_app_stopped);
        });
    } catch (const DbError &) {
        // Ending anyway.
    }
}

bool checkServiceManager(const QString &server, const ConnectOptions &options, QString *error)
{
    return withService(server, options, {}, error);
}

} // namespace platform::db
