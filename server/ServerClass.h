#pragma once

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "shared/VmClasses.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The clock of session expiry: the main window advances it once a minute, whether or not the
// service runs.  Request threads only read it.
class TMinuteTick final
{
public:
    std::uint32_t Value() const { return m_value.load(std::memory_order_acquire); }
    void Advance() { m_value.fetch_add(1, std::memory_order_acq_rel); }
    void Set(std::uint32_t value) { m_value.store(value, std::memory_order_release); }

private:
    std::atomic<std::uint32_t> m_value = 0;
};

// What an operator's login verified: the verifier stored then and a keyed tag of the digest
// that matched it (server/PassHash.h).  A session that holds it lets later calls with the
// same digest against the same stored verifier pass without hashing again.
struct TVerifiedPass
{
    QString Verifier;
    QByteArray DigestTag;
};

// One logged-in client: its session ID, its account set, the commands other clients caused
// that it has not fetched yet, and what its operator was verified with.
class TServerClass final
{
public:
    explicit TServerClass(std::uint32_t tick) : LastUseTime(tick) {}
    TServerClass(const TServerClass &) = delete;
    TServerClass &operator=(const TServerClass &) = delete;

    std::uint32_t LastUseTime = 0; // tick of creation or of the last poll
    TCommandList CmdList;
    TVerifiedPass Pass;

    // Both are kept lower-cased, so lookups ignore case.
    const QString &DbDir() const { return m_dbDir; }
    void SetDbDir(const QString &value) { m_dbDir = value.toLower(); }
    const QString &ID() const { return m_id; }
    void SetID(const QString &value) { m_id = value.toLower(); }

private:
    QString m_dbDir;
    QString m_id;
};

// Makes a candidate session ID.  The default gives 15 decimal digits (the shape clients
// expect) from the system's cryptographic source, since the ID is all a poll needs.
using TSessionIdSource = std::function<QString()>;
QString RandomSessionId();

// Text sent by a client, cut short and with control characters replaced, for the error log.
QString PrintableForLog(const QString &text, int maxChars = 64);

// The session table.  Every operation runs under one lock; a session's own queue lock is
// only taken while that lock is held (table first, then queue).
class TServerClasses final
{
public:
    static constexpr int MaxQueuedCommands = 31;
    static constexpr std::uint32_t IdleTicks = 10; // polls missed for longer expire a session

    explicit TServerClasses(const TMinuteTick &tick, TSessionIdSource newId = RandomSessionId);
    ~TServerClasses();
    TServerClasses(const TServerClasses &) = delete;
    TServerClasses &operator=(const TServerClasses &) = delete;

    // An ID that names a session keeps it unchanged (account set included); an empty ID gets
    // a new unique one; any other ID gets a session of exactly that ID.  Always true.
    bool AddSc(QString &ID, const QString &DbDir);
    // Queues Cmd to every other session of the account set; 1146 is never queued.
    bool AddCmd(const QString &NoAddID, const QString &DbDir, const TCommandInfo &Cmd);
    // The oldest pending command of the session (MessageID -1 when none); also expires the
    // other sessions that have been idle too long.
    TCommandInfo GetCmd(const QString &ID);
    // Ends the session; true also when there is none.
    bool FreeSc(const QString &ID);

    // Remembers what the session's operator was verified with; nothing without that session.
    void RememberPass(const QString &ID, const TVerifiedPass &pass);
    // Whether a live session was verified with exactly this verifier and digest.
    bool KnowsPass(const TVerifiedPass &pass) const;

    struct SessionInfo
    {
        QString ID;
        QString DbDir;
        std::uint32_t LastUseTime = 0;
        int PendingCommands = 0;
    };
    int SessionCount() const;
    std::optional<SessionInfo> Session(const QString &ID) const;

private:
    TServerClass *find(const QString &lowerId) const;
    void freeSlot(std::unique_ptr<TServerClass> &slot);

    const TMinuteTick &m_tick;
    TSessionIdSource m_newId;
    mutable std::mutex m_cmdLock;
    std::vector<std::unique_ptr<TServerClass>> m_sces; // a null slot is free
    QHash<QString, TServerClass *> m_byId;             // the live sessions of m_sces
    // Idleness only grows when the tick moves, so one sweep per tick value expires exactly
    // the sessions a sweep on every poll would.
    std::optional<std::uint32_t> m_sweptAt;
};

// Where and as whom the pool opens account-set databases.
struct TDbConSettings
{
    QString DataPath; // the data folder; "<DataPath>/<folder>/data.mdb" is opened
    QString Host; // empty: the embedded engine; else the Firebird server ("host" or "host/port")
    QString ServerDataPath; // the data folder as that server sees it; empty: DataPath
    platform::db::ConnectOptions Options;
    QString LogFile; // error log; empty: no log
    // Run on every attachment the pool opens, before it is first lent: the server's own
    // upgrade of the account set (it logs its own failures).  Empty: nothing.
    std::function<void(platform::db::Database &)> Prepare;
};

// One pooled connection of one account set.
class TDbCon final
{
public:
    TDbCon() = default;
    TDbCon(const TDbCon &) = delete;
    TDbCon &operator=(const TDbCon &) = delete;

    platform::db::Database SqlCon;
    std::atomic<bool> Used = false; // set under the pool lock, cleared by the holder

    const QString &DbDir() const { return m_dbDir; }
    void SetDbDir(const QString &value) { m_dbDir = value.toLower(); }

private:
    QString m_dbDir;
};

class TDbCons;

// Why GetCon leased nothing.
enum class TDbConFailure {
    None,
    NotListed,    // the name is no account set of the list
    DbServerDown, // the database server did not answer (not running, no route, no answer)
    CannotOpen,   // the account set's database itself did not open
};

// A leased connection, given back to the pool when the lease leaves the scope.  A holder
// that saw a database failure reports it with NoteFailure; when the attachment itself has
// broken, the connection is dropped on release instead of being lent again.
class TDbConLease final
{
public:
    TDbConLease() = default;
    ~TDbConLease() { Release(); }
    TDbConLease(TDbConLease &&other) noexcept;
    TDbConLease &operator=(TDbConLease &&other) noexcept;
    TDbConLease(const TDbConLease &) = delete;
    TDbConLease &operator=(const TDbConLease &) = delete;

    explicit operator bool() const { return m_con != nullptr; }
    TDbCon *Get() const { return m_con; }
    platform::db::Database &Database() const { return m_con->SqlCon; }
    QString DbDir() const { return m_con ? m_con->DbDir() : QString(); }

    // Checks whether the attachment still answers after a failure; false when it broke.
    bool NoteFailure(const platform::db::DbError &error);
    bool IsBroken() const { return m_broken; }
    void Release();

private:
    friend class TDbCons;
    TDbConLease(TDbCons *pool, TDbCon *con) : m_pool(pool), m_con(con) {}

    TDbCons *m_pool = nullptr;
    TDbCon *m_con = nullptr;
    bool m_broken = false;
};

// The connection pool: per account set as many connections as were ever in use at once.
class TDbCons final
{
public:
    // Gives the folder of the account set a request names, as the list spells it, or nothing
    // when the list has no such account set.  Asked before any file is touched.
    using FolderCheck = std::function<std::optional<QString>(const QString &DbDir)>;

    static constexpr qint64 OpenFailedErrNo = 201101191445;

    explicit TDbCons(TDbConSettings settings, FolderCheck check = {});
    ~TDbCons();
    TDbCons(const TDbCons &) = delete;
    TDbCons &operator=(const TDbCons &) = delete;

    // Leases a free connection of the account set, or opens a new one (always a new one with
    // `fresh`: the retry of a request whose pooled connection broke).  False (nothing leased,
    // the reason in `error` and in the log, its kind in `failure`) when the name is refused
    // or the database cannot be opened.
    bool GetCon(const QString &DbDir, TDbConLease &DbCon, QString *error = nullptr,
                bool fresh = false, TDbConFailure *failure = nullptr);

    // Connections held, of every account set or of one.
    int Count() const;
    int Count(const QString &DbDir) const;

    // A folder name that may become part of a path: ASCII letters and digits only.
    static bool IsPlainFolderName(const QString &name);

private:
    friend class TDbConLease;
    void GiveBack(TDbCon *con, bool broken);

    TDbConSettings m_settings;
    FolderCheck m_check;
    mutable std::mutex m_cmdLock;
    std::vector<std::unique_ptr<TDbCon>> m_dbConArr; // in the order they were opened
};
