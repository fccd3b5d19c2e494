/*
 * Connects the database layer to the Firebird client library. The master and provider interfaces
 * are fetched once per process through init, which settles the lock folder first, and the
 * accessors all pass through it. The remaining helpers preserve signal handlers around engine
 * calls, turn a status into a DbError and wrap the engine's parameter-block builder.
 */
#include "platform/db/FbApi.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace platform::db::detail {
namespace {

// The embedded engine keeps its lock files in one folder shared by every process
// on the machine (FIREBIRD_LOCK, default /tmp/firebird).  When that folder exists
// but belongs to another user we cannot use it; fall back to a private folder so
// that the program works without any set-up.  An explicit FIREBIRD_LOCK wins.
void ensureEngineEnvironment()
{
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    const QString standard = QStringLiteral("/tmp/firebird");
    const QFileInfo info(standard);
    // A missing folder is left for the engine to create; an existing one must grant this user
    // read, write and search access.
    if (!info.exists() || ::access(standard.toLocal8Bit().constData(), R_OK | W_OK | X_OK) == 0)
        return;
    // The user id keeps users apart: uid 1000 gets a folder ending in "-1000".
    const QString own = QDir::tempPath() + QStringLiteral("/tallyvan-firebird-%1").arg(::getuid());
    QDir().mkpath(own);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(own));
}

Firebird::IMaster *g_master = nullptr;
Firebird::IProvider *g_provider = nullptr;
std::once_flag g_once;

void init()
{
    std::call_once(g_once, [] {
        // Must come before the first interface call, since the engine takes its lock folder from
        // the environment.
        ensureEngineEnvironment();
        g_master = Firebird::fb_get_master_interface();
        g_provider = g_master->getDispatcher();
    });
}

} // namespace

Firebird::IMaster *master()
{
    init();
    return g_master;
}

Firebird::IUtil *util()
{
    return master()->getUtilInterface();
}

Firebird::IProvider *provider()
{
    init();
    return g_provider;
}

QString engineLockFolder()
{
    // Runs first so that a fallback folder set by init is already visible in the environment.
    init();
    const QByteArray env = qgetenv("FIREBIRD_LOCK");
    return env.isEmpty() ? QStringLiteral("/tmp/firebird") : QFile::decodeName(env);
}

KeepProgramSignalHandlers::KeepProgramSignalHandlers()
{
    // A null new action makes sigaction only read the current handler.
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        sigaction(Signals[i], nullptr, &m_own[i]);
}

KeepProgramSignalHandlers::~KeepProgramSignalHandlers()
{
    for (std::size_t i = 0; i < std::size(Signals); ++i) {
        // The flag is tested first because with SA_SIGINFO the handler is held in sa_sigaction,
        // not sa_handler.
        const bool programs = (m_own[i].sa_flags & SA_SIGINFO) ||
                              (m_own[i].sa_handler != SIG_DFL && m_own[i].sa_handler != SIG_IGN);
        if (programs) // a default or ignored signal the engine may take
            sigaction(Signals[i], &m_own[i], nullptr);
    }
}

QString statusText(Firebird::IStatus *status)
{
    QByteArray buffer(16 * 1024, '\0');
    const unsigned length = util()->formatStatus(buffer.data(), unsigned(buffer.size()), status);
    // The length is capped at the buffer size, then the text is cut at the first zero byte, so no
    // padding reaches the message.
    buffer.truncate(int(qMin<unsigned>(length, unsigned(buffer.size()))));
    const int end = buffer.indexOf('\0');
    if (end >= 0)
        buffer.truncate(end);
    QString text = QString::fromUtf8(buffer).trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

DbError toDbError(Firebird::IStatus *status)
{
    long code = 0;
    // The vector holds pairs of kind and value. A missing database file gives isc_arg_gds, then
    // 335544344, which becomes the code; another leading kind leaves 0.
    const intptr_t *errors = status->getErrors();
    if (errors && errors[0] == isc_arg_gds)
        code = long(errors[1]);
    return DbError(statusText(status), code);
}

// The status is borrowed and must outlive this object. Later calls report through it by throwing
// FbException, so use the builder inside guarded.
Xpb::Xpb(Firebird::ThrowStatusWrapper *status, unsigned kind)
    : m_status(status), m_builder(util()->getXpbBuilder(status, kind, nullptr, 0))
{}

Xpb::~Xpb()
{
    m_builder->dispose();
}

void Xpb::tag(unsigned char tag)
{
    m_builder->insertTag(m_status, tag);
}

void Xpb::integer(unsigned char tag, int value)
{
    m_builder->insertInt(m_status, tag, value);
}

void Xpb::string(unsigned char tag, const QString &value)
{
    bytes(tag, value.toUtf8());
}

void Xpb::bytes(unsigned char tag, const QByteArray &value)
{
    m_builder->insertBytes(m_status, tag, value.constData(), unsigned(value.size()));
}

unsigned Xpb::length()
{
    return m_builder->getBufferLength(m_status);
}

const unsigned char *Xpb::buffer()
{
    // The pointer belongs to the builder: finish inserting before taking it, and keep the Xpb
    // alive while it is used.
    return m_builder->getBuffer(m_status);
}

} // namespace platform::db::detail
