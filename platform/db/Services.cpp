#include "platform/db/Services.h"

#include "platform/db/FbApi.h"

#include <QFileInfo>

namespace platform::db {
namespace {

using StartBuilder = std::function<void(detail::Xpb &spb, const QString &path)>;

// Attaches the service manager, starts one action and reads its output to the end.
bool runService(const QString &databaseLocation, const ConnectOptions &options,
                const StartBuilder &build, const ServiceOutput &output, QString *error)
{
    // Plain names, not a structured binding: clang before 16 cannot capture those.
    const std::pair<QString, QString> split = Database::splitLocation(databaseLocation);
    const QString &server = split.first;
    const QString &path = split.second;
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
                const QByteArray name = manager.toUtf8();
                service = detail::provider()->attachServiceManager(status, name.constData(),
                                                                   spb.length(), spb.buffer());
            }
            {
                detail::Xpb start(status, Firebird::IXpbBuilder::SPB_START);
                build(start, path);
                service->start(status, start.length(), start.buffer());
            }
            // Read the verbose output line by line until the service says it is done.
            const unsigned char receive[] = {isc_info_svc_line};
            unsigned char buffer[16 * 1024];
            for (;;) {
                service->query(status, 0, nullptr, sizeof receive, receive, sizeof buffer, buffer);
                const unsigned char *p = buffer;
                const unsigned char *end = buffer + sizeof buffer;
                bool more = false;
                while (p < end && *p != isc_info_end) {
                    const unsigned char item = *p++;
                    if (item != isc_info_svc_line || end - p < 2)
                        break;
                    const unsigned length = unsigned(p[0]) | (unsigned(p[1]) << 8);
                    p += 2;
                    if (length > unsigned(end - p))
                        break;
                    if (length > 0) {
                        more = true;
                        if (output)
                            output(QString::fromUtf8(reinterpret_cast<const char *>(p), int(length))
                                       .trimmed());
                    }
                    p += length;
                }
                if (!more)
                    break;
            }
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

// A local backup file is named absolutely; a server's is its own path, kept as given.
QString backupPath(const QString &databaseLocation, const QString &backupFile)
{
    if (Database::splitLocation(databaseLocation).first.isEmpty())
        return QFileInfo(backupFile).absoluteFilePath();
    return backupFile;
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

bool restoreDatabase(const QString &backupFile, const QString &databaseLocation,
                     const ConnectOptions &options, bool replace, const ServiceOutput &output,
                     QString *error)
{
    const QString file = backupPath(databaseLocation, backupFile);
    return runService(
        databaseLocation, options,
        [&](detail::Xpb &spb, const QString &path) {
            spb.tag(isc_action_svc_restore);
            spb.string(isc_spb_bkp_file, file);
            spb.string(isc_spb_dbname, path);
            spb.integer(isc_spb_options, replace ? isc_spb_res_replace : isc_spb_res_create);
            spb.integer(isc_spb_res_page_size, Database::PageSize);
            spb.tag(isc_spb_verbose);
        },
        output, error);
}

} // namespace platform::db
