/*
 * Keeps two independent tables, each behind its own mutex: the logged-in sessions with their
 * queued commands, and the pooled database connections that are lent out as leases. A command one
 * client causes is copied into the queues of the other sessions of its account set; each client
 * empties its own queue by polling, and those polls also drive the expiry of idle sessions. On the
 * database side, GetCon marks an entry as used and wraps it in a lease, whose release ends in
 * GiveBack. A lease holds raw pointers to pool and entry, so it must be gone before the pool is.
 */
#include "server/ServerClass.h"

#include "platform/db/Transaction.h"
#include "server/DbServer.h"
#include "shared/ErrLog.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

// The digits are drawn one by one, so leading zeros occur and the ID is text, never a number.
// Nothing here rules out a repeat; AddSc draws again when the ID is taken.
QString RandomSessionId()
{
    QString id(15, QChar(u'0'));
    QRandomGenerator *source = QRandomGenerator::system();
    for (QChar &digit : id)
        digit = QChar(u'0' + char16_t(source->bounded(10)));
    return id;
}

QString PrintableForLog(const QString &text, int maxChars)
{
    QString out = text.left(maxChars);
    for (QChar &c : out) {
        if (!c.isPrint())
            c = u'?';
    }
    if (text.size() > maxChars)
        out += QStringLiteral("...");
    return out;
}

// ---------------------------------------------------------------------------------------------
// Sessions

TServerClasses::TServerClasses(const TMinuteTick &tick, TSessionIdSource newId)
    : m_tick(tick), m_newId(newId ? std::move(newId) : TSessionIdSource(RandomSessionId))
{}

TServerClasses::~TServerClasses()
{
    std::lock_guard guard(m_cmdLock);
    // The index holds raw pointers into m_sces, so it is emptied before the sessions are
    // destroyed.
    m_byId.clear();
    m_sces.clear();
}

// Call with m_cmdLock held and the ID already lower-cased. The pointer is good only until the lock
// is let go, since a sweep or FreeSc may then destroy the session.
TServerClass *TServerClasses::find(const QString &lowerId) const
{
    return m_byId.value(lowerId, nullptr);
}

// Needs m_cmdLock. The slot stays in the vector as null, so callers may free while looping over
// m_sces, and AddSc can fill it again.
void TServerClasses::freeSlot(std::unique_ptr<TServerClass> &slot)
{
    // Must come before the reset, because the key is read from the session itself.
    m_byId.remove(slot->ID());
    slot.reset();
}

// ID is both input and output: on return it holds the lower-cased form under which the session is
// indexed.
bool TServerClasses::AddSc(QString &ID, const QString &DbDir)
{
    std::lock_guard guard(m_cmdLock);
    if (!ID.isEmpty() && find(ID.toLower())) {
        ID = ID.toLower();
        return true;
    }
    if (ID.isEmpty()) {
        // Runs under the lock until the source gives an ID that is neither empty nor taken, so a
        // custom source must come up with a free one in the end.
        do {
            ID = m_newId().toLower();
        } while (ID.isEmpty() || find(ID));
    }
    auto session = std::make_unique<TServerClass>(m_tick.Value());
    session->SetID(ID);
    session->SetDbDir(DbDir);
    ID = session->ID();
    // The pointer stays valid through the moves below: they hand over ownership and leave the
    // session object where it is.
    m_byId.insert(ID, session.get());
    // Freed slots are filled first, so the vector grows only to the highest number of sessions
    // alive at once.
    const auto slot = std::find(m_sces.begin(), m_sces.end(), nullptr);
    if (slot != m_sces.end())
        *slot = std::move(session);
    else
        m_sces.push_back(std::move(session));
    return true;
}

bool TServerClasses::AddCmd(const QString &NoAddID, const QString &DbDir, const TCommandInfo &Cmd)
{
    if (Cmd.MessageID == cmd::ExcelImported)
        return true;
    const QString noAdd = NoAddID.toLower();
    const QString dbDir = DbDir.toLower();
    std::lock_guard guard(m_cmdLock);
    for (const auto &session : m_sces) {
        if (!session || session->ID() == noAdd || session->DbDir() != dbDir)
            continue;
        auto queueLock = session->CmdList.lock();
        // Makes room before adding: with 31 queued, the oldest is dropped and the new one makes 31
        // again. A client that stops polling thus loses its oldest commands, and its queue stays
        // bounded.
        while (session->CmdList.CmdCount() >= MaxQueuedCommands)
            session->CmdList.DelFirstCommand();
        session->CmdList.AddCommand(Cmd);
    }
    return true;
}

// A poll stamps the session as used even when its queue is empty. An unknown ID gets the same
// empty result as a session with nothing pending.
TCommandInfo TServerClasses::GetCmd(const QString &ID)
{
    TCommandInfo result;
    // IDs are digits as a rule: no copy for them on every poll.
    const QString id = ID.isLower() ? ID : ID.toLower();
    std::lock_guard guard(m_cmdLock);
    const std::uint32_t now = m_tick.Value();
    TServerClass *own = find(id);
    if (own) {
        own->LastUseTime = now;
        auto queueLock = own->CmdList.lock();
        if (own->CmdList.CmdCount() > 0) {
            result = own->CmdList.PeekFirstCommand();
            own->CmdList.DelFirstCommand();
        }
    }
    // m_sweptAt starts without a value, so the first poll sweeps whatever the tick is.
    if (m_sweptAt != now) {
        m_sweptAt = now;
        for (auto &session : m_sces) {
            // Widened so that a session stamped near the top of the counter cannot wrap
            // into looking idle.
            if (session && session.get() != own &&
                std::uint64_t(session->LastUseTime) + IdleTicks < now)
                freeSlot(session);
        }
    }
    return result;
}

bool TServerClasses::FreeSc(const QString &ID)
{
    const QString id = ID.toLower();
    std::lock_guard guard(m_cmdLock);
    // Scans the slots instead of using the index, because freeSlot needs the owning pointer and
    // the index has only the raw one.
    for (auto &session : m_sces) {
        if (session && session->ID() == id) {
            freeSlot(session);
            break;
        }
    }
    return true;
}

int TServerClasses::SessionCount() const
{
    std::lock_guard guard(m_cmdLock);
    return int(m_byId.size());
}

void TServerClasses::RememberPass(const QString &ID, const TVerifiedPass &pass)
{
    std::lock_guard guard(m_cmdLock);
    if (TServerClass *session = find(ID.toLower()))
        session->Pass = pass;
}

bool TServerClasses::KnowsPass(const TVerifiedPass &pass) const
{
    // A session that was never given a Pass holds two empty values; without this test an empty
    // pass would match it.
    if (pass.Verifier.isEmpty() || pass.DigestTag.isEmpty())
        return false;
    std::lock_guard guard(m_cmdLock);
    // The tag is keyed: comparing it in plain time tells nothing about the digest.
    return std::any_of(m_byId.cbegin(), m_byId.cend(), [&](const TServerClass *session) {
        return session->Pass.DigestTag == pass.DigestTag && session->Pass.Verifier == pass.Verifier;
    });
}

// Gives a copy taken under the lock, so the caller can read it after the session has ended.
std::optional<TServerClasses::SessionInfo> TServerClasses::Session(const QString &ID) const
{
    std::lock_guard guard(m_cmdLock);
    const TServerClass *session = find(ID.toLower());
    if (!session)
        return std::nullopt;
    return SessionInfo{session->ID(), session->DbDir(), session->LastUseTime,
                       session->CmdList.CmdCount()};
}

// ---------------------------------------------------------------------------------------------
// Leases

TDbConLease::TDbConLease(TDbConLease &&other) noexcept
    : m_pool(std::exchange(other.m_pool, nullptr)), m_con(std::exchange(other.m_con, nullptr)),
      m_broken(std::exchange(other.m_broken, false))
{}

// Gives back the connection already held before taking over the other; otherwise that entry would
// stay marked as used and never be lent again. The source is left empty, so its destructor does
// nothing.
TDbConLease &TDbConLease::operator=(TDbConLease &&other) noexcept
{
    if (this != &other) {
        Release();
        m_pool = std::exchange(other.m_pool, nullptr);
        m_con = std::exchange(other.m_con, nullptr);
        m_broken = std::exchange(other.m_broken, false);
    }
    return *this;
}

bool TDbConLease::NoteFailure(const platform::db::DbError &)
{
    // An empty lease reports true, and one already found broken reports false without asking the
    // database again.
    if (!m_con || m_broken)
        return !m_broken;
    // Most failures are the statement's own; only an attachment that no longer answers a
    // trivial query is taken out of the pool.
    QString why;
    if (!m_con->SqlCon.isAttached() ||
        !m_con->SqlCon.query(QStringLiteral("select 1 from rdb$database"), {}, &why))
        m_broken = true;
    return !m_broken;
}

// The members are cleared before the connection goes back, so a second call, or the destructor
// after an explicit release, finds nothing to do.
void TDbConLease::Release()
{
    if (!m_con)
        return;
    TDbCon *con = std::exchange(m_con, nullptr);
    TDbCons *pool = std::exchange(m_pool, nullptr);
    const bool broken = std::exchange(m_broken, false);
    if (pool)
        pool->GiveBack(con, broken);
    else
        con->Used.store(false, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------
// Pool

TDbCons::TDbCons(TDbConSettings settings, FolderCheck check)
    : m_settings(std::move(settings)), m_check(std::move(check))
{}

TDbCons::~TDbCons()
{
    std::vector<std::unique_ptr<TDbCon>> entries;
    {
        // Taken out under the lock but closed after it, so a slow detach does not hold the mutex.
        std::lock_guard guard(m_cmdLock);
        entries.swap(m_dbConArr);
    }
    for (auto &entry : entries) {
        try {
            entry->SqlCon.detach();
        } catch (...) {
            // A connection that cannot be closed cleanly must not keep the others open.
        }
        entry.reset();
    }
}

// Takes 1 to 64 characters. Dots, slashes and spaces fail, so "../x" is refused, and so are
// letters outside ASCII.
bool TDbCons::IsPlainFolderName(const QString &name)
{
    if (name.isEmpty() || name.size() > 64)
        return false;
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
}

// Works in three steps: settle the folder name, then reuse a free entry or reserve a new one under
// the lock, then open the new one outside it.
bool TDbCons::GetCon(const QString &DbDir, TDbConLease &DbCon, QString *error, bool fresh,
                     TDbConFailure *failure)
{
    // What the caller still holds goes back first, so an unbroken connection can be found again by
    // the search below.
    DbCon.Release();
    if (failure)
        *failure = TDbConFailure::None;
    auto fail = [&](const QString &why) {
        if (!m_settings.LogFile.isEmpty())
            WriteErrLog(why, m_settings.LogFile, OpenFailedErrNo);
        if (error)
            *error = why;
        return false;
    };

    // The name is never used as sent: it must be plain and name an account set of the list,
    // and the path is built from the list's own spelling.
    std::optional<QString> folder;
    if (IsPlainFolderName(DbDir))
        folder = m_check ? m_check(DbDir) : std::optional<QString>(DbDir);
    // The list's answer is tested as well, since it is what goes into the path. Without a check
    // function the plain name itself counts as listed.
    if (!folder || !IsPlainFolderName(*folder)) {
        if (failure)
            *failure = TDbConFailure::NotListed;
        return fail(
            QStringLiteral("no account set \"%1\" in the list").arg(PrintableForLog(DbDir)));
    }
    // Two spellings are in use from here: a folder "Ab12" is opened as "Ab12/data.mdb" but matched
    // in the pool as "ab12".
    const QString key = folder->toLower();

    TDbCon *opening = nullptr;
    {
        std::lock_guard guard(m_cmdLock);
        for (const auto &entry : m_dbConArr) {
            // The acquire pairs with the release store in GiveBack, which clears Used without the
            // lock, so the previous holder's work on the connection is visible here. The lock
            // keeps two callers from taking the same entry.
            if (!fresh && entry->DbDir() == key && !entry->Used.load(std::memory_order_acquire)) {
                entry->Used.store(true, std::memory_order_release);
                DbCon = TDbConLease(this, entry.get());
                return true;
            }
        }
        // Reserved (Used) while it opens outside the lock, so a slow open of one account set
        // does not hold up the requests of the others.
        auto entry = std::make_unique<TDbCon>();
        entry->Used.store(true);
        entry->SetDbDir(key);
        // Stays valid while other threads add entries: a growing vector moves the owning pointers,
        // not the connections.
        opening = entry.get();
        m_dbConArr.push_back(std::move(entry));
    }

    const QString path = QDir(m_settings.DataPath).filePath(*folder + QStringLiteral("/data.mdb"));
    QString why;
    bool opened = false;
    // With a host the file is not looked for here, since the database server opens it by its own
    // path.
    if (!m_settings.Host.isEmpty()) {
        TDbServer server;
        server.Host = m_settings.Host;
        server.DataPath =
            m_settings.ServerDataPath.isEmpty() ? m_settings.DataPath : m_settings.ServerDataPath;
        opened = opening->SqlCon.attach(server.Location(*folder), m_settings.Options, &why);
    } else if (QFileInfo::exists(path))
        opened = opening->SqlCon.attach(path, m_settings.Options, &why);
    else
        why = QStringLiteral("database file not found: ") + path;
    if (!opened) {
        if (failure)
            *failure =
                !m_settings.Host.isEmpty() && IsDbServerUnreachable(opening->SqlCon.lastErrorCode())
                    ? TDbConFailure::DbServerDown
                    : TDbConFailure::CannotOpen;
        std::unique_ptr<TDbCon> dropped;
        {
            std::lock_guard guard(m_cmdLock);
            // Searched for again because other threads may have added or removed entries since the
            // lock was released.
            const auto it = std::find_if(m_dbConArr.begin(), m_dbConArr.end(),
                                         [&](const auto &e) { return e.get() == opening; });
            dropped = std::move(*it);
            m_dbConArr.erase(it);
        }
        return fail(why);
    }
    // Runs while the entry is still reserved, so no other request can lease the connection before
    // it is prepared.
    if (m_settings.Prepare)
        m_settings.Prepare(opening->SqlCon);
    DbCon = TDbConLease(this, opening);
    return true;
}

// A sound connection goes back through the atomic flag alone. A broken one keeps Used set until it
// has left the vector, so GetCon cannot lend it in between, and is closed outside the lock.
void TDbCons::GiveBack(TDbCon *con, bool broken)
{
    if (!broken) {
        con->Used.store(false, std::memory_order_release);
        return;
    }
    std::unique_ptr<TDbCon> dropped;
    {
        std::lock_guard guard(m_cmdLock);
        const auto it = std::find_if(m_dbConArr.begin(), m_dbConArr.end(),
                                     [&](const auto &e) { return e.get() == con; });
        if (it == m_dbConArr.end())
            return;
        dropped = std::move(*it);
        m_dbConArr.erase(it);
    }
    try {
        dropped->SqlCon.detach();
    } catch (...) {
    }
}

// Includes connections on loan and entries still being opened.
int TDbCons::Count() const
{
    std::lock_guard guard(m_cmdLock);
    return int(m_dbConArr.size());
}

int TDbCons::Count(const QString &DbDir) const
{
    const QString key = DbDir.toLower();
    std::lock_guard guard(m_cmdLock);
    return int(std::count_if(m_dbConArr.begin(), m_dbConArr.end(),
                             [&](const auto &e) { return e->DbDir() == key; }));
}
