#pragma once

#include "platform/variant/OleVariant.h"
#include "server/ServerClass.h"
#include "shared/BuildStamp.h"
#include "shared/SCCanSuLei.h"
#include "shared/VmClasses.h"

#include <QIODevice>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

class TListDb;

namespace platform::rpc {
class RpcServer;
}

// The remote methods.  One instance serves every connection and thread at once, so it keeps
// nothing between calls: state lives in the session table, the pool and the databases.
// A method of the (VarIn, var VarOut) kind answers a Boolean; VarOut carries its out-record
// both ways.  A VarIn that is not in its record's form throws, and the transport reports the
// error to the client; leases and transactions are released on the way out.
class TServerMethods1 final
{
public:
    // Error numbers written to the log with the frame's messages.
    static constexpr qint64 ErrNoUserQuery = 201101241450;
    static constexpr qint64 ErrNoConnection = 201101262149;
    static constexpr qint64 ErrNoFollowUpQuery = 201101272257;

    // The build stamp of the client program this server offers for download: the signed
    // stamp of the client package it holds, else its own build's.
    static constexpr std::int64_t ClientBuildStamp = TallyvanBuildStamp;

    TServerMethods1(TServerClasses &sessions, TListDb &listDb, QString setPath, QString logFile);
    TServerMethods1(const TServerMethods1 &) = delete;
    TServerMethods1 &operator=(const TServerMethods1 &) = delete;

    // The pool of the running service; set before the transport starts, cleared after it
    // stopped, so every method call sees the same pool from start to end.
    void SetDbCons(TDbCons *pool) { m_dbCons.store(pool, std::memory_order_release); }
    TDbCons *DbCons() const { return m_dbCons.load(std::memory_order_acquire); }
    // Only while the transport is stopped.
    void SetPaths(QString setPath, QString logFile)
    {
        m_setPath = std::move(setPath);
        m_logFile = std::move(logFile);
    }
    // The largest answer a query may build, in bytes of its data packets (< 0: no limit);
    // only while the transport is stopped.
    void SetMaxAnswerBytes(qint64 bytes) { m_maxAnswerBytes = bytes; }
    TServerClasses &ServerClasses() const { return m_sessions; }
    const QString &LogFile() const { return m_logFile; }

    // What a request answers when its account set had no connection: a text the user can act
    // on when the database server did not answer or the set's database did not open (the
    // detail is in the log), else the method's own `fallback`.
    static QString NoConnectionText(TDbConFailure failure, const QString &fallback);

    // Registers every remote method as "TServerMethods1." + its name.
    void RegisterMethods(platform::rpc::RpcServer &server);

    // --- The frame ----------------------------------------------------------------------

    // Checks the operator packed in User (TUser::ToOle) against its ygzl row: its digest
    // against the stored verifier (server/PassHash.h).  True: User comes back with ID and
    // QuanXian as the database holds them, Pass as sent.  False: ReStr says why.  With
    // Verified (a login) the digest is always hashed and what matched is handed back; without,
    // a live session that verified the same digest against the same verifier spares the
    // hashing, and a digest hashed here is remembered by the session SessionId.
    bool CheckUser(TDbConLease &Con, platform::OleVariant &User, QString &ReStr,
                   const QString &SessionId = {}, TVerifiedPass *Verified = nullptr);

    // The rights gate.  True: DbCon is leased to the caller and the operator, as the database
    // knows it (returned in `checked` when given), holds right NeedQx.  False: nothing is
    // leased and ReStr says why.
    // SessionId: the calling session, which remembers a digest the check had to hash.
    bool YanZenQuanXian(const QString &DbDir, TDbConLease &DbCon, std::uint8_t NeedQx,
                        const platform::OleVariant &User, QString &ReStr, TUser *checked = nullptr,
                        const QString &SessionId = {});

    // After a committed change: fills Cmd.NeiRon with one XML data packet per follow-up query
    // of OpenSql (read-only, at the query's index; an empty text leaves its element empty)
    // and queues Cmd to the other sessions of the account set.  When a follow-up query fails
    // nothing is queued, Cmd.MessageID becomes -1 and the result is false.
    bool TongBuCmd(const QString &ID, TCommandInfo &Cmd, TDbConLease &DbCon,
                   const platform::OleVariant &OpenSql);

    // The rights-checked pattern: unpack VarIn (and, when readOut, the incoming VarOut),
    // pass the gate, run work(in, out, lease, user) and pack the out-record into VarOut on
    // every way out; the lease goes back to the pool in every case.
    template <class In, class Out, class Work>
    bool RightsChecked(const platform::OleVariant &VarIn, platform::OleVariant &VarOut,
                       bool readOut, Work &&work)
    {
        In in;
        in.FromOle(VarIn);
        Out out;
        if (readOut)
            out.FromOle(VarOut);
        TDbConLease lease;
        TUser user;
        if (!YanZenQuanXian(in.DbDir, lease, in.NeedQx, in.User, out.ReStr, &user,
                            SessionIdOf(in))) {
            VarOut = out.ToOle();
            return false;
        }
        const bool ok = work(in, out, lease, user);
        lease.Release();
        VarOut = out.ToOle();
        return ok;
    }

    // --- Login, polling and queries ------------------------------------------------------

    bool smGetZtLst(platform::OleVariant &VarOut);
    bool smGetYhLb(const platform::OleVariant &VarIn, platform::OleVariant &VarOut);
    bool smDlYz(const platform::OleVariant &VarIn, platform::OleVariant &VarOut);
    bool smGetCmd(const platform::OleVariant &VarIn, platform::OleVariant &VarOut);
    bool smExit(const platform::OleVariant &VarIn, platform::OleVariant &VarOut);
    // smGetSj1 and smGetSj2 answer False with this text when a result outgrows the limit.
    static QString TooLargeText(qint64 limit);
    bool smGetSj1(const platform::OleVariant &VarIn, platform::OleVariant &VarOut);
    bool smGetSj2(const platform::OleVariant &VarIn, platform::OleVariant &VarOut);
    std::int64_t smGetV();
    // The packed client program "app2.tmp" of the settings folder; throws when it is missing.
    std::unique_ptr<QIODevice> smGetFileStream();
    QString EchoString(const QString &Value);
    QString ReverseString(const QString &Value);

    // --- Statement-batch and document methods (ServerMethodsDj.cpp) --------------------

    bool smExCmd(const platform::OleVariant &VarIn, platform::OleVariant &VarOut);
    bool smDjbcA(const platform::OleVariant &VarIn, platform::OleVariant &VarOut);
    bool smDjbcU(const platform::OleVariant &VarIn, platform::OleVariant &VarOut);
    bool smDjSh(const platform::OleVariant &VarIn, platform::OleVariant &VarOut);
    bool smDjZfHf(const platform::OleVariant &VarIn, platform::OleVariant &VarOut);
    bool smDjSc(const platform::OleVariant &VarIn, platform::OleVariant &VarOut);
    bool smMbJr(const platform::OleVariant &VarIn, platform::OleVariant &VarOut);
    bool smMbXg(const platform::OleVariant &VarIn, platform::OleVariant &VarOut);
    bool smGetNewBianHao(const platform::OleVariant &VarIn, platform::OleVariant &VarOut);

    // The session ID an in-record carries (the template records carry none).
    template <class In> static QString SessionIdOf(const In &in)
    {
        if constexpr (requires { in.Id; })
            return in.Id;
        else if constexpr (requires { in.ID; })
            return in.ID;
        else
            return {};
    }

private:
    bool passMatches(const QString &stored, const QString &digest, const QString &sessionId,
                     TVerifiedPass *verified);
    bool getSj(const platform::OleVariant &VarIn, platform::OleVariant &VarOut, bool binary);
    void log(const QString &text, qint64 errNo) const;

    TServerClasses &m_sessions;
    TListDb &m_listDb;
    QString m_setPath;
    QString m_logFile;
    qint64 m_maxAnswerBytes = -1;
    std::atomic<TDbCons *> m_dbCons = nullptr;
};
