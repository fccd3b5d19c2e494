#pragma once

// Private to platform/db: access to the engine's interfaces and error conversion.

#include "platform/db/DbError.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QString>

#include <csignal>
#include <iterator>
#include <utility>

namespace platform::db::detail {

// The engine's master interface; the first call prepares the process environment
// the embedded engine needs (see ensureEngineEnvironment).
Firebird::IMaster *master();
Firebird::IUtil *util();
Firebird::IProvider *provider();

// The lock folder the embedded engine uses in this process.
QString engineLockFolder();

QString statusText(Firebird::IStatus *status);
DbError toDbError(Firebird::IStatus *status);

// A status object owned for one operation; throws Firebird::FbException on errors.
class Status final
{
public:
    Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}
    ~Status() { m_status->dispose(); }
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    Firebird::ThrowStatusWrapper *get() { return &m_wrapper; }
    operator Firebird::ThrowStatusWrapper *() { return &m_wrapper; }

private:
    Firebird::IStatus *m_status = nullptr;
    Firebird::ThrowStatusWrapper m_wrapper;
};

// Around a call that may start the engine (attach, create, service manager): the engine sets
// handlers for SIGINT and SIGTERM that shut its databases down and leave the process running.
// A program that has its own handlers for these keeps them.
class KeepProgramSignalHandlers final
{
public:
    KeepProgramSignalHandlers();
    ~KeepProgramSignalHandlers();
    KeepProgramSignalHandlers(const KeepProgramSignalHandlers &) = delete;
    KeepProgramSignalHandlers &operator=(const KeepProgramSignalHandlers &) = delete;

private:
    static constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction m_own[std::size(Signals)];
};

// Runs f, turning the engine's exceptions into DbError with the engine's own text.
template <typename F> decltype(auto) guarded(F &&f)
{
    try {
        return std::forward<F>(f)();
    } catch (const Firebird::FbException &e) {
        throw toDbError(e.getStatus());
    }
}

// Ends `handle` with `end(status)` (a close or a rollback), which lets go of it on success.
// On failure the engine keeps it, so it is released here before the error goes on.
template <typename Handle, typename F> void endOrRelease(Handle *handle, F &&end)
{
    Status statusHolder;
    auto *status = statusHolder.get();
    try {
        guarded([&] { end(status); });
    } catch (const DbError &) {
        handle->release();
        throw;
    }
}

// Parameter-block builder that is disposed when it leaves the scope.
class Xpb final
{
public:
    Xpb(Firebird::ThrowStatusWrapper *status, unsigned kind);
    ~Xpb();
    Xpb(const Xpb &) = delete;
    Xpb &operator=(const Xpb &) = delete;

    void tag(unsigned char tag);
    void integer(unsigned char tag, int value);
    void string(unsigned char tag, const QString &value);
    void bytes(unsigned char tag, const QByteArray &value);
    unsigned length();
    const unsigned char *buffer();

private:
    Firebird::ThrowStatusWrapper *m_status = nullptr;
    Firebird::IXpbBuilder *m_builder = nullptr;
};

} // namespace platform::db::detail
