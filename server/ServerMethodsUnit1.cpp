/*
 * Answers the remote calls for login, command polling, queries and download of the client program,
 * and holds the rights gate that the document methods also pass. A gated call leases a pooled
 * connection, has the operator compared with its ygzl row and the needed right tested, and only
 * then does its work on that lease. Login checks the operator the same way, then opens a session;
 * later calls name that session so that a digest it has verified need not be hashed again.
 * Committed changes go as commands into the session table, where the other clients fetch them by
 * polling.
 */
#include "server/ServerMethodsUnit1.h"

#include "platform/db/Transaction.h"
#include "platform/rpc/RpcServer.h"
#include "server/ClientSql.h"
#include "server/ListDb.h"
#include "server/PassHash.h"
#include "shared/ErrLog.h"
#include "shared/MD5.h"
#include "shared/MyDataSet.h"
#include "shared/UpdatePackage.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

using platform::OleVariant;
using platform::db::DbError;
using platform::db::Transaction;
using platform::db::TransactionMode;

namespace {

// Error numbers of the methods' own log entries.
constexpr qint64 ErrNoZtLst = 201101201346;
constexpr qint64 ErrNoYhLbConnection = 201101231811;
constexpr qint64 ErrNoYhLbQuery = 201101231816;
constexpr qint64 ErrNoLoginConnection = 201101241438;
constexpr qint64 ErrNoSjQuery = 201101261431;
constexpr qint64 ErrNoExitUnpack = 201105060822;
constexpr qint64 ErrNoExitFree = 201105060823;

// Part of the name on the wire: a client calls, for example, "TServerMethods1.smDlYz", so changing
// it cuts off every client that uses the old name.
const QString MethodPrefix = QStringLiteral("TServerMethods1.");

// Bytes of the text as UTF-8, as it travels.
qint64 utf8Bytes(const QString &text)
{
    // Starts with one byte per UTF-16 unit and adds what each unit needs beyond that. A Chinese
    // character is one unit plus 2, so 3 bytes; a surrogate pair is two units plus 1 each, so the
    // 4 bytes UTF-8 takes for it. No encoded copy is built just to be measured.
    qint64 n = text.size();
    for (const QChar c : text)
        n += c.unicode() < 0x80 ? 0 : (c.unicode() < 0x800 || c.isSurrogate() ? 1 : 2);
    return n;
}

} // namespace

// The session table and the list database are held by reference and must outlive this object. The
// pool is still null here until SetDbCons is called, which is why the methods test `pool` before
// using it.
TServerMethods1::TServerMethods1(TServerClasses &sessions, TListDb &listDb, QString setPath,
                                 QString logFile)
    : m_sessions(sessions), m_listDb(listDb), m_setPath(std::move(setPath)),
      m_logFile(std::move(logFile))
{}

void TServerMethods1::log(const QString &text, qint64 errNo) const
{
    // An empty log path switches logging off.
    if (!m_logFile.isEmpty())
        WriteErrLog(text, m_logFile, errNo);
}

QString TServerMethods1::NoConnectionText(TDbConFailure failure, const QString &fallback)
{
    // TDbConFailure::None also lands in the default branch: the callers start with it, and it
    // stays when there is no pool to ask.
    switch (failure) {
    case TDbConFailure::DbServerDown:
        return QStringLiteral("无法连接数据库服务器！请确认数据库服务器已开启，"
                              "详细信息在服务端的日志中。");
    case TDbConFailure::CannotOpen:
        return QStringLiteral("账套数据库无法打开！请联系系统管理员，详细信息在服务端的日志中。");
    default:
        return fallback;
    }
}

void TServerMethods1::RegisterMethods(platform::rpc::RpcServer &server)
{
    using Params = QList<OleVariant>;
    using VarMethod = bool (TServerMethods1::*)(const OleVariant &, OleVariant &);

    // (VarIn, var VarOut) -> Boolean.  Methods of other units join this list.
    const std::pair<const char *, VarMethod> varMethods[] = {
        {"smGetYhLb", &TServerMethods1::smGetYhLb},
        {"smDlYz", &TServerMethods1::smDlYz},
        {"smGetCmd", &TServerMethods1::smGetCmd},
        {"smExit", &TServerMethods1::smExit},
        {"smGetSj1", &TServerMethods1::smGetSj1},
        {"smGetSj2", &TServerMethods1::smGetSj2},
        {"smExCmd", &TServerMethods1::smExCmd},
        {"smDjbcA", &TServerMethods1::smDjbcA},
        {"smDjbcU", &TServerMethods1::smDjbcU},
        {"smDjSh", &TServerMethods1::smDjSh},
        {"smDjZfHf", &TServerMethods1::smDjZfHf},
        {"smDjSc", &TServerMethods1::smDjSc},
        {"smMbJr", &TServerMethods1::smMbJr},
        {"smMbXg", &TServerMethods1::smMbXg},
        {"smGetNewBianHao", &TServerMethods1::smGetNewBianHao},
    };
    // The 2 is the parameter count and {1} the index of the var parameter: the method writes its
    // answer into p[1], and its Boolean becomes the call's result. Each handler keeps its own copy
    // of the method pointer, because the table is gone once this function returns, and it keeps
    // `this`, so the object must outlive the registrations.
    for (const auto &[name, method] : varMethods) {
        server.addMethod(
            MethodPrefix + QLatin1String(name), 2, {1},
            [this, method = method](Params &p) { return OleVariant((this->*method)(p[0], p[1])); });
    }
    // The only parameter is the var one, so index 0 is both read and written.
    server.addMethod(MethodPrefix + QStringLiteral("smGetZtLst"), 1, {0},
                     [this](Params &p) { return OleVariant(smGetZtLst(p[0])); });
    server.addMethod(MethodPrefix + QStringLiteral("smGetV"), 0, {},
                     [this](Params &) { return OleVariant(qint64(smGetV())); });
    server.addMethod(MethodPrefix + QStringLiteral("EchoString"), 1, {},
                     [this](Params &p) { return OleVariant(EchoString(p[0].toString())); });
    server.addMethod(MethodPrefix + QStringLiteral("ReverseString"), 1, {},
                     [this](Params &p) { return OleVariant(ReverseString(p[0].toString())); });
    server.addStreamMethod(MethodPrefix + QStringLiteral("smGetFileStream"), 0, {},
                           [this](Params &) { return smGetFileStream(); });
}

// ---------------------------------------------------------------------------------------------
// The frame

bool TServerMethods1::CheckUser(TDbConLease &Con, OleVariant &User, QString &ReStr,
                                const QString &SessionId, TVerifiedPass *Verified)
{
    TUser user;
    user.FromOle(User);
    // The name is bound, never pasted into the text.
    const QString sql =
        QStringLiteral("select ID, ygxm, mm, Qx from ygzl where kdl = 1 and ygxm = ?");
    // Declared outside the try block because the rows are read after the transaction has ended.
    platform::db::DataPacket rows;
    try {
        Transaction tr(Con.Database(), TransactionMode::ReadOnly);
        rows = tr.query(sql, {OleVariant(user.Name)});
        tr.commit();
    } catch (const DbError &e) {
        // The lease has to hear of the error: callers ask IsBroken() afterwards to decide whether
        // a second attempt makes sense.
        Con.NoteFailure(e);
        ReStr = QStringLiteral("用户验证失败！");
        log(e.text() + QStringLiteral(" Sql:") + sql, ErrNoUserQuery);
        return false;
    }
    // Two enabled operators of the same name are refused like none at all, since the row to check
    // against would be ambiguous.
    if (rows.rowCount() != 1) {
        ReStr = QStringLiteral("此用户不存在！");
        return false;
    }
    // Columns follow the select list: 0 ID, 1 ygxm, 2 mm, 3 Qx. A reordered select must be matched
    // here and below.
    if (!passMatches(rows.value(0, 2).displayText(), user.Pass, SessionId, Verified)) {
        ReStr = QStringLiteral("用户密码错误！");
        return false;
    }
    // User is replaced only after the digest matched, so a refused check hands it back as it came
    // in. Name and Pass are kept as sent.
    user.ID = rows.value(0, 0).displayText();
    user.QuanXian = rows.value(0, 3).displayText();
    User = user.ToOle();
    return true;
}

bool TServerMethods1::passMatches(const QString &stored, const QString &digest,
                                  const QString &sessionId, TVerifiedPass *verified)
{
    // With nothing stored, the decision is left to OperatorPass::Matches alone; the result is
    // neither looked up, remembered nor handed back through `verified`.
    if (stored.isEmpty())
        return OperatorPass::Matches(stored, digest);
    // The pair ties the digest's tag to the stored text it was checked against. Once mm changes in
    // ygzl, a pair remembered earlier no longer fits and the digest is hashed again.
    const TVerifiedPass pass{stored, OperatorPass::DigestTag(digest)};
    if (!verified && m_sessions.KnowsPass(pass))
        return true;
    // Must come before anything is remembered, so that only digests which matched enter the
    // session table.
    if (!OperatorPass::Matches(stored, digest))
        return false;
    // A login has no session yet, so the pair goes back to the caller, which remembers it after
    // adding the session.
    if (verified)
        *verified = pass;
    else if (!sessionId.isEmpty())
        m_sessions.RememberPass(sessionId, pass);
    return true;
}

bool TServerMethods1::YanZenQuanXian(const QString &DbDir, TDbConLease &DbCon, std::uint8_t NeedQx,
                                     const OleVariant &User, QString &ReStr, TUser *checked,
                                     const QString &SessionId)
{
    // Whatever the caller still held is given up first, so that every False leaves DbCon without a
    // lease.
    DbCon.Release();
    TDbCons *pool = DbCons();
    TDbConLease lease;
    TDbConFailure failure = TDbConFailure::None;
    if (!pool || !pool->GetCon(DbDir, lease, nullptr, false, &failure)) {
        ReStr = NoConnectionText(failure, QStringLiteral("服务器错误2"));
        log(QStringLiteral("GetDbConFail"), ErrNoConnection);
        return false;
    }
    // CheckUser writes to both its User and its ReStr; the copies let the second attempt start
    // from what the client sent.
    OleVariant user = User;
    const QString sent = ReStr;
    bool valid = CheckUser(lease, user, ReStr, SessionId);
    // The check only reads: when it failed because the pooled connection had broken (the
    // database server restarted), it runs once more on a fresh attachment, and the first
    // attempt's text goes with it.
    if (!valid && lease.IsBroken()) {
        // The broken connection is given back before another is requested; the `true` in the next
        // GetCon asks for a fresh attachment.
        lease.Release();
        ReStr = sent;
        if (!pool->GetCon(DbDir, lease, nullptr, true, &failure)) {
            ReStr = NoConnectionText(failure, QStringLiteral("服务器错误2"));
            log(QStringLiteral("GetDbConFail"), ErrNoConnection);
            return false;
        }
        user = User;
        valid = CheckUser(lease, user, ReStr, SessionId);
    }
    // A wrong name or password ends here after one attempt, because only a broken connection leads
    // to the second.
    if (!valid)
        return false;
    // The right is tested on the operator as the database holds it, never on the client's copy.
    TUser known;
    known.FromOle(user);
    if (!known.GetQuanXian(NeedQx)) {
        ReStr = QxServerText(NeedQx);
        return false;
    }
    // Filled only once the right has been confirmed, so a refused caller never receives the
    // operator record.
    if (checked)
        *checked = known;
    // Until this move the lease is local, and each earlier return gives it up with the local
    // variable.
    DbCon = std::move(lease);
    return true;
}

bool TServerMethods1::TongBuCmd(const QString &ID, TCommandInfo &Cmd, TDbConLease &DbCon,
                                const OleVariant &OpenSql)
{
    // Taken from the lease, not from the client's request, so the command is filed under the name
    // the pool uses for the account set.
    const QString dbDir = DbCon.DbDir();
    // Without follow-up queries, as after a deletion, the command is queued just as the client
    // filled it.
    if (!OpenSql.isArray()) {
        m_sessions.AddCmd(ID, dbDir, Cmd);
        return true;
    }
    // Same bounds as OpenSql, so each result sits at its query's index. With bounds 1 to 3 and an
    // empty text at 2, results land at 1 and 3 and element 2 stays unset.
    OleVariant neiRon = OleVariant::arrayOfBounds(OpenSql.lowBound(), OpenSql.highBound());
    // Lives outside the try block so that the handler can log the statement that was running.
    QString sql;
    try {
        // The change is committed already; the follow-up queries only read.
        Transaction tr(DbCon.Database(), TransactionMode::ReadOnly);
        // Counted, not walked to the high bound: that may be the largest int.
        for (int k = 0; k < OpenSql.elementCount(); ++k) {
            const int i = OpenSql.lowBound() + k;
            sql = OpenSql.at(i).displayText().trimmed();
            if (sql.isEmpty())
                continue;
            TMyDataSet ds(&tr);
            ds.SetCommandText(sql);
            // The command travels to every other client of the account set.
            ds.SetMaxBytes(m_maxAnswerBytes);
            ds.Open();
            neiRon.set(i, ds.XmlData());
        }
        tr.commit();
    } catch (const DbError &e) {
        DbCon.NoteFailure(e);
        log(StatementLogText(e.text(), QStringLiteral(" sql:"), sql), ErrNoFollowUpQuery);
        Cmd.MessageID = cmd::None;
        return false;
    }
    // Set only after all queries succeeded and the transaction ended, so the other clients never
    // get a command with part of its data.
    Cmd.NeiRon = neiRon;
    m_sessions.AddCmd(ID, dbDir, Cmd);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Login, polling and queries

bool TServerMethods1::smGetZtLst(OleVariant &VarOut)
{
    TsmGetZtLst_Out out;
    out.FromOle(VarOut);
    QString xml;
    {
        // The list connection is shared by all threads, so the lock covers the attachment test and
        // the whole query. The result is copied to `xml`, and packing it happens after the lock is
        // gone.
        auto guard = m_listDb.Lock();
        if (!m_listDb.Con().isAttached()) {
            log(QStringLiteral("the account-set list is not open"), ErrNoZtLst);
            return false;
        }
        try {
            TMyDataSet ds(&m_listDb.Con());
            ds.SetCommandText(QStringLiteral("select * from ZTLB order by jlrq asc"));
            ds.Open();
            xml = ds.XmlData();
        } catch (const DbError &e) {
            log(e.text(), ErrNoZtLst);
            return false;
        }
    }
    out.ZtLst = xml;
    VarOut = out.ToOle();
    return true;
}

bool TServerMethods1::smGetYhLb(const OleVariant &VarIn, OleVariant &VarOut)
{
    TsmGetYhLb_In in;
    in.FromOle(VarIn);
    TDbCons *pool = DbCons();
    TDbConLease lease;
    // A read: tried once more on a fresh attachment when the pooled one had broken.
    for (bool fresh : {false, true}) {
        // The first pass takes a pooled connection, the second a fresh one; failing to get either
        // ends the call.
        if (!pool || !pool->GetCon(in.DbDir, lease, nullptr, fresh)) {
            log(QStringLiteral("Get Connection Fail！"), ErrNoYhLbConnection);
            return false;
        }
        try {
            TMyDataSet ds(&lease.Database());
            ds.SetCommandText(
                QStringLiteral("Select ygxm from ygzl where kdl = 1 order by ygxm asc"));
            ds.Open();
            // The answer is the bare XML packet, not an out-record, so a failure reaches the
            // client only as False and its cause stands in the log.
            VarOut = ds.XmlData();
            return true;
        } catch (const DbError &e) {
            lease.NoteFailure(e);
            log(e.text(), ErrNoYhLbQuery);
            if (!lease.IsBroken())
                return false;
        }
    }
    // Reached only when the connection broke on both attempts.
    return false;
}

bool TServerMethods1::smDlYz(const OleVariant &VarIn, OleVariant &VarOut)
{
    TsmDlYz_In in;
    in.FromOle(VarIn);
    TsmDlYz_Out out;
    // The client sends its session ID and the packed operator in VarOut, and the same record
    // carries the answer back.
    out.FromOle(VarOut);

    QString dbDir;
    // Declared before the inner block, as is dbDir, because both are needed after the lease has
    // gone back to the pool; the session work below uses no database.
    TVerifiedPass verified;
    {
        TDbCons *pool = DbCons();
        TDbConLease lease;
        TDbConFailure failure = TDbConFailure::None;
        if (!pool || !pool->GetCon(in.DbDir, lease, nullptr, false, &failure)) {
            out.ReStr = NoConnectionText(failure, QStringLiteral("服务端出错！1"));
            log(QStringLiteral("GetFail1"), ErrNoLoginConnection);
            VarOut = out.ToOle();
            return false;
        }
        dbDir = lease.DbDir();
        const OleVariant typed = out.YhOle;
        const QString sent = out.ReStr;
        // Passing `verified` makes this a login check: the digest is hashed even if a live session
        // already knows it. The session ID stays empty because the session does not exist yet.
        bool known = CheckUser(lease, out.YhOle, out.ReStr, {}, &verified);
        // Only read so far: once more on a fresh attachment when the pooled one had broken.
        if (!known && lease.IsBroken()) {
            lease.Release();
            out.YhOle = typed;
            out.ReStr = sent;
            if (!pool->GetCon(in.DbDir, lease, nullptr, true, &failure)) {
                out.ReStr = NoConnectionText(failure, QStringLiteral("服务端出错！1"));
                log(QStringLiteral("GetFail1"), ErrNoLoginConnection);
                VarOut = out.ToOle();
                return false;
            }
            known = CheckUser(lease, out.YhOle, out.ReStr, {}, &verified);
        }
        if (!known) {
            VarOut = out.ToOle();
            return false;
        }
    }
    // Comes after the check, so a refused login leaves no session behind, and before RememberPass,
    // which names this session.
    m_sessions.AddSc(out.Id, dbDir);
    // The session's later calls pass without hashing the digest again.
    m_sessions.RememberPass(out.Id, verified);

    // Tell the operator's other clients of the account set that this one took over; they get
    // a digest of the new ID, never the ID, with which they could poll this session.
    TUser user;
    // Unpacked from the record CheckUser has confirmed, so the name announced below is the one
    // that passed the check.
    user.FromOle(out.YhOle);
    TCommandInfo elsewhere;
    elsewhere.MessageID = cmd::LoggedInElsewhere;
    elsewhere.Par1 = user.Name;
    elsewhere.Par2 = SessionIdDigest(out.Id);
    m_sessions.AddCmd(out.Id, dbDir, elsewhere);

    VarOut = out.ToOle();
    return true;
}

bool TServerMethods1::smGetCmd(const OleVariant &VarIn, OleVariant &VarOut)
{
    TsmGetCmd_In in;
    in.FromOle(VarIn);
    const TCommandInfo command = m_sessions.GetCmd(in.ID);
    // Nearly every poll finds nothing: share one packed empty command (arrays copy on write).
    static const OleVariant none = TCommandList::CmdInfoToOle(TCommandInfo{});
    // The shared empty value is built once, on the first poll; C++ keeps concurrent first calls
    // from building it twice.
    VarOut = command.MessageID == cmd::None ? none : TCommandList::CmdInfoToOle(command);
    return true;
}

bool TServerMethods1::smExit(const OleVariant &VarIn, OleVariant &)
{
    TsmExit_in in;
    // Unpacking and freeing have separate handlers so that the log tells them apart by number. A
    // malformed VarIn is answered with False here, where the other methods let the exception
    // through.
    try {
        in.FromOle(VarIn);
    } catch (const std::exception &e) {
        log(QString::fromUtf8(e.what()), ErrNoExitUnpack);
        return false;
    }
    try {
        m_sessions.FreeSc(in.ID);
    } catch (const std::exception &e) {
        log(QString::fromUtf8(e.what()), ErrNoExitFree);
        return false;
    }
    return true;
}

bool TServerMethods1::smGetSj1(const OleVariant &VarIn, OleVariant &VarOut)
{
    return getSj(VarIn, VarOut, true);
}

bool TServerMethods1::smGetSj2(const OleVariant &VarIn, OleVariant &VarOut)
{
    return getSj(VarIn, VarOut, false);
}

bool TServerMethods1::getSj(const OleVariant &VarIn, OleVariant &VarOut, bool binary)
{
    // The texts are checked for shape before the gate, so a malformed request leases nothing.
    TsmGetSj_in shape;
    shape.FromOle(VarIn);
    // The converted list is dropped; the call is made for the exception it throws on a wrong form.
    StrArrFromOle(shape.Sql);

    // `false` means the incoming VarOut is not read. Capturing by reference is sound because the
    // work runs before RightsChecked returns.
    return RightsChecked<TsmGetSj_in, TsmGetSj_Out>(
        VarIn, VarOut, false,
        [&](TsmGetSj_in &in, TsmGetSj_Out &out, TDbConLease &lease, const TUser &) {
            const OleVariant &sql = in.Sql;
            // The answer mirrors the bounds of the request, so the client finds each result at the
            // index of its query.
            out.JgData = OleVariant::arrayOfBounds(sql.lowBound(), sql.highBound());
            QString text;
            // What the results may still add to the answer; the rows stop being read once a
            // result passes it, long before the answer would outgrow the transport's limit.
            qint64 left = m_maxAnswerBytes;
            try {
                // Queries only: a statement that would write is refused by the transaction.
                Transaction tr(lease.Database(), TransactionMode::ReadOnly);
                for (int k = 0; k < sql.elementCount(); ++k) {
                    const int i = sql.lowBound() + k; // the high bound may be the largest int
                    text = sql.at(i).displayText();
                    TMyDataSet ds(&tr);
                    ds.SetCommandText(text);
                    ds.SetMaxBytes(left);
                    ds.Open();
                    qint64 size = 0;
                    // Each result is measured in the form in which it is sent: the binary packet
                    // for smGetSj1, XML counted as UTF-8 for smGetSj2. The size is taken before
                    // the move empties the variable.
                    if (binary) {
                        QByteArray packet = ds.Cds().toBinary();
                        size = packet.size();
                        out.JgData.set(i, std::move(packet));
                    } else {
                        QString xml = ds.XmlData();
                        size = utf8Bytes(xml);
                        out.JgData.set(i, std::move(xml));
                    }
                    // All results share one allowance, and it must stop at 0 because a negative
                    // value means no limit. With 1000 bytes allowed, a 600-byte result leaves 400;
                    // if the next one measures 450, the rest becomes 0, not -50, which would lift
                    // the limit for the queries after it.
                    if (left >= 0)
                        left = std::max<qint64>(0, left - size);
                }
                tr.commit();
            } catch (const platform::db::ResultTooLarge &e) {
                // The size limit is the server's own, so the lease is not told of a failure and
                // the connection is not counted as faulty.
                out.ReStr = TooLargeText(e.limit());
                log(StatementLogText(e.text(), QStringLiteral(" ML:"), text), ErrNoSjQuery);
                return false;
            } catch (const DbError &e) {
                lease.NoteFailure(e);
                // The text for the user starts with the log entry's number, so a reported message
                // can be found in the log.
                out.ReStr = QString::number(ErrNoSjQuery) +
                            ClientSqlMessage(e, QStringLiteral("数据库查询失败！"));
                log(StatementLogText(e.text(), QStringLiteral(" ML:"), text), ErrNoSjQuery);
                return false;
            }
            return true;
        });
}

QString TServerMethods1::TooLargeText(qint64 limit)
{
    // Converted to units of 1048576 bytes and shown without decimals: 67108864 appears as 64.
    return QStringLiteral(
               "查询结果过大！结果超过服务器的上限 %1 MB，请缩小查询范围（加条件或分页）。")
        .arg(double(limit) / (1 << 20), 0, 'f', 0);
}

std::int64_t TServerMethods1::smGetV()
{
    // The stamp comes from the same app2.tmp that smGetFileStream sends. A package that cannot be
    // read, or is of another kind than the client's, falls back to this build's own stamp.
    UpdateRelease held;
    if (PeekUpdateRelease(QDir(m_setPath).filePath(QStringLiteral("app2.tmp")), &held) &&
        held.kind == UpdateClientKind)
        return held.stamp;
    return ClientBuildStamp;
}

std::unique_ptr<QIODevice> TServerMethods1::smGetFileStream()
{
    auto file = std::make_unique<QFile>(QDir(m_setPath).filePath(QStringLiteral("app2.tmp")));
    if (!file->open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot open the client program: %1")
                                     .arg(file->errorString())
                                     .toStdString());
    // Ownership passes to the caller with the file open at its start; closing it is left to the
    // stream's destruction.
    return file;
}

QString TServerMethods1::EchoString(const QString &Value)
{
    return Value;
}

QString TServerMethods1::ReverseString(const QString &Value)
{
    // By code point, so that characters outside the basic plane stay whole.
    const QList<uint> points = Value.toUcs4();
    // Reversal keeps the number of UTF-16 units, so the original size is the right amount to
    // reserve. The letter a, an emoji and the letter b are 4 units but 3 code points, and come
    // back as b, the intact emoji, a.
    QString reversed;
    reversed.reserve(Value.size());
    for (auto it = points.crbegin(); it != points.crend(); ++it)
        reversed.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(&*it), 1));
    return reversed;
}
