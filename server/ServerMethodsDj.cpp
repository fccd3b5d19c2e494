// The statement-batch, document, template and numbering methods of TServerMethods1.

#include "platform/db/DataPacket.h"
#include "platform/db/Transaction.h"
#include "server/ClientSql.h"
#include "server/DjBatch.h"
#include "server/ServerMethodsUnit1.h"
#include "server/SuJuKuCaoZuo.h"
#include "server/WritePolicy.h"

#include <exception>

using platform::OleVariant;
using platform::db::DataPacket;
using platform::db::DbError;
using platform::db::Transaction;
using platform::db::TransactionMode;

namespace {

constexpr qint64 ErrNoDataSync = 201102131429;

TDjEnv djEnv(const TServerMethods1 &methods, TDbConLease &lease)
{
    TDjEnv env;
    env.LogFile = methods.LogFile();
    env.NoteFailure = [&lease](const DbError &e) { lease.NoteFailure(e); };
    return env;
}

// Whether `name` selects exactly the calling operator's own ygzl row, as the engine compares.
bool isCaller(Transaction &tr, const TUser &user, const QString &name)
{
    const DataPacket rows =
        tr.query(QStringLiteral("select count(*), sum(iif(id = ?, 1, 0)) from ygzl where ygxm = ?"),
                 {OleVariant(user.ID), OleVariant(name)});
    if (rows.rowCount() != 1 || rows.value(0, 1).isNull())
        return false;
    return rows.value(0, 0).toInt64() == 1 && rows.value(0, 1).toInt64() == 1;
}

// The environment of a method that runs client statements: each one passes the write policy
// for `user` (its rights as the database holds them) before it runs.
TDjEnv writeEnv(const TServerMethods1 &methods, TDbConLease &lease, const TUser &user,
                TWriteMethod method)
{
    TDjEnv env = djEnv(methods, lease);
    env.Admit = [user, method](Transaction &tr, const QString &sql, const QString &lsh,
                               const QString &number) {
        TWriteContext context;
        context.Method = method;
        context.Lsh = lsh;
        context.Number = number;
        context.IsCaller = [&tr, &user](const QString &name) { return isCaller(tr, user, name); };
        return AdmitStatement(tr, sql, context, user.QuanXian);
    };
    return env;
}

// Tests what a method's own change needs; refused: logged, with the answer in ReStr.
bool admitted(const TServerMethods1 &methods, const TWriteNeed &need, const TUser &user,
              qint64 errNo, QString &ReStr)
{
    try {
        RequireRights(need, user.QuanXian);
        return true;
    } catch (const WriteRefused &e) {
        LogDbFailure(methods.LogFile(), e.text(), errNo);
        ReStr = e.UserText();
        return false;
    }
}

// The statements of a request; an absent list is an empty one.
QStringList statements(const OleVariant &value)
{
    if (value.isEmpty() || value.isNull())
        return {};
    return StrArrFromOle(value);
}

// The template file: the field "mb" of the first record of the data packet the client sent,
// in either of its forms (XML text or binary); Null when the packet has no record.
OleVariant templateFile(const OleVariant &Mb)
{
    QString why;
    std::optional<DataPacket> packet;
    if (Mb.isString())
        packet = DataPacket::fromXml(Mb.toString(), &why);
    else if (Mb.type() == platform::VariantType::Bytes)
        packet = DataPacket::fromBinary(Mb.toBytes(), &why);
    else
        why = QStringLiteral("no data packet");
    if (!packet)
        throw RecordError(QStringLiteral("Mb: %1").arg(why).toStdString());
    const int field = packet->fieldIndex(u"mb");
    if (field < 0)
        throw RecordError("Mb: the data packet has no field mb");
    return packet->rowCount() > 0 ? packet->value(0, field) : OleVariant::null();
}

// After a committed document change: the data sync, whose failure leaves the change standing.
void syncDocument(TServerMethods1 &methods, const QString &ID, TCommandInfo &Cmd,
                  TDbConLease &lease, const OleVariant &OpenSql, QString &ReStr)
{
    try {
        methods.TongBuCmd(ID, Cmd, lease, OpenSql);
    } catch (const std::exception &e) {
        LogDbFailure(methods.LogFile(), QString::fromUtf8(e.what()), ErrNoDataSync);
        Cmd.MessageID = cmd::None;
        ReStr = QStringLiteral("数据已正常写入，但在执行数据同步时失败，并不影响正常使用！");
    }
}

} // namespace

bool TServerMethods1::smExCmd(const OleVariant &VarIn, OleVariant &VarOut)
{
    return RightsChecked<TsmExCmd_in, TsmExCmd_Out>(
        VarIn, VarOut, true,
        [this](TsmExCmd_in &in, TsmExCmd_Out &out, TDbConLease &lease, const TUser &user) {
            const QStringList sqls = statements(in.ExeSql);
            // A fixed batch of the client's own is admitted as a whole; any other statement
            // passes the policy on its own.
            const TWriteNeed batch = NeedOfBatch(sqls, TWriteMethod::ExCmd);
            if (batch.Known && !admitted(*this, batch, user, 201101261431, out.ReStr))
                return false;
            const TDjEnv env = batch.Known ? djEnv(*this, lease)
                                           : writeEnv(*this, lease, user, TWriteMethod::ExCmd);
            if (!CheckFollowUpQueries(lease.Database(), in.OpenSql, &out.ReStr, LogFile()) ||
                !djbatch::ExeSql(lease.Database(), env, sqls, &out.ReStr))
                return false;
            bool synced = false;
            try {
                synced = TongBuCmd(in.Id, out.Cmd, lease, in.OpenSql);
            } catch (const std::exception &e) {
                LogDbFailure(LogFile(), QString::fromUtf8(e.what()), ErrNoDataSync);
                out.Cmd.MessageID = cmd::None;
            }
            // The statements are committed: a failed data sync must not read as a failed
            // change, or the client would offer to make it a second time.
            if (!synced)
                out.ReStr = QStringLiteral("命令执行成功，但数据同步发生错误，不影响正常使用。");
            return true;
        });
}

bool TServerMethods1::smDjbcA(const OleVariant &VarIn, OleVariant &VarOut)
{
    return RightsChecked<TsmDjbcA_in, TsmDjbcA_out>(
        VarIn, VarOut, true,
        [this](TsmDjbcA_in &in, TsmDjbcA_out &out, TDbConLease &lease, const TUser &user) {
            const QStringList sqls = statements(in.ExeSql);
            // The server numbers every note: a save without its header makes none.
            if (sqls.isEmpty()) {
                LogDbFailure(LogFile(),
                             QStringLiteral("refused write (insert SHDZB): a new note without "
                                            "statements"),
                             201102131138);
                out.ReStr = UnknownWriteText(QStringLiteral("insert"), QStringLiteral("SHDZB"));
                return false;
            }
            if (!CheckFollowUpQueries(lease.Database(), in.OpenSql, &out.ReStr, LogFile()))
                return false;
            if (!djbatch::DjbcA(lease.Database(), writeEnv(*this, lease, user, TWriteMethod::DjbcA),
                                in.StName, sqls, &out.Lsh, &out.ReStr))
                return false;
            syncDocument(*this, in.ID, out.Cmd, lease, djbatch::WithLsh(in.OpenSql, out.Lsh),
                         out.ReStr);
            return true;
        });
}

bool TServerMethods1::smDjbcU(const OleVariant &VarIn, OleVariant &VarOut)
{
    return RightsChecked<TsmDjbcU_in, TsmDjbcU_out>(
        VarIn, VarOut, true,
        [this](TsmDjbcU_in &in, TsmDjbcU_out &out, TDbConLease &lease, const TUser &user) {
            if (!CheckFollowUpQueries(lease.Database(), in.OpenSql, &out.ReStr, LogFile()))
                return false;
            if (!djbatch::DjbcU(lease.Database(), writeEnv(*this, lease, user, TWriteMethod::DjbcU),
                                in.StName, in.Lsh, statements(in.ExeSql), &out.ReStr))
                return false;
            syncDocument(*this, in.ID, out.Cmd, lease, in.OpenSql, out.ReStr);
            return true;
        });
}

bool TServerMethods1::smDjSh(const OleVariant &VarIn, OleVariant &VarOut)
{
    return RightsChecked<TsmDjSh_in, TsmDjSh_out>(
        VarIn, VarOut, true,
        [this](TsmDjSh_in &in, TsmDjSh_out &out, TDbConLease &lease, const TUser &user) {
            // The approver is the operator the gate checked.
            if (!admitted(*this,
                          NeedOfMethod(in.IsSenHe ? TWriteKind::Approve : TWriteKind::Unapprove,
                                       in.Tbname, TWriteMethod::DjSh),
                          user, 201102151218, out.ReStr))
                return false;
            if (!CheckFollowUpQueries(lease.Database(), in.OpenSql, &out.ReStr, LogFile()))
                return false;
            if (!djbatch::DjSh(lease.Database(), djEnv(*this, lease), in.Tbname, in.Lsh, in.IsSenHe,
                               user.Name, &out.ReStr))
                return false;
            syncDocument(*this, in.ID, out.Cmd, lease, in.OpenSql, out.ReStr);
            return true;
        });
}

bool TServerMethods1::smDjZfHf(const OleVariant &VarIn, OleVariant &VarOut)
{
    return RightsChecked<TsmDjZfHf_in, TsmDjZfHf_out>(
        VarIn, VarOut, true,
        [this](TsmDjZfHf_in &in, TsmDjZfHf_out &out, TDbConLease &lease, const TUser &user) {
            if (!admitted(*this,
                          NeedOfMethod(in.YouXiao ? TWriteKind::Restore : TWriteKind::Void,
                                       in.Tbname, TWriteMethod::DjZfHf),
                          user, 201102151218, out.ReStr))
                return false;
            if (!CheckFollowUpQueries(lease.Database(), in.OpenSql, &out.ReStr, LogFile()))
                return false;
            if (!djbatch::DjZfHf(lease.Database(), djEnv(*this, lease), in.Tbname, in.Lsh,
                                 in.YouXiao, &out.ReStr))
                return false;
            syncDocument(*this, in.ID, out.Cmd, lease, in.OpenSql, out.ReStr);
            return true;
        });
}

bool TServerMethods1::smDjSc(const OleVariant &VarIn, OleVariant &VarOut)
{
    return RightsChecked<TsmDjSc_in, TsmDjSc_out>(
        VarIn, VarOut, true,
        [this](TsmDjSc_in &in, TsmDjSc_out &out, TDbConLease &lease, const TUser &user) {
            if (!admitted(*this, NeedOfMethod(TWriteKind::Delete, in.Tbname, TWriteMethod::DjSc),
                          user, 201102151218, out.ReStr))
                return false;
            if (!djbatch::DjSc(lease.Database(), djEnv(*this, lease), in.Tbname, in.Lsh,
                               &out.ReStr))
                return false;
            // No follow-up queries: the command goes out as the client sent it.
            syncDocument(*this, in.ID, out.Cmd, lease, OleVariant(), out.ReStr);
            return true;
        });
}

bool TServerMethods1::smMbJr(const OleVariant &VarIn, OleVariant &VarOut)
{
    return RightsChecked<TsmMbJr_in, TsmMbJr_out>(
        VarIn, VarOut, true,
        [this](TsmMbJr_in &in, TsmMbJr_out &out, TDbConLease &lease, const TUser &user) {
            if (!admitted(
                    *this,
                    NeedOfMethod(TWriteKind::Insert, QStringLiteral("dymb"), TWriteMethod::MbJr),
                    user, 201101261431, out.ReStr))
                return false;
            return djbatch::MbBaoCun(lease.Database(), djEnv(*this, lease), true, in.MbLx, in.Mbm,
                                     templateFile(in.Mb), &out.ReStr);
        });
}

bool TServerMethods1::smMbXg(const OleVariant &VarIn, OleVariant &VarOut)
{
    return RightsChecked<TsmMbXg_in, TsmMbXg_out>(
        VarIn, VarOut, true,
        [this](TsmMbXg_in &in, TsmMbXg_out &out, TDbConLease &lease, const TUser &user) {
            if (!admitted(
                    *this,
                    NeedOfMethod(TWriteKind::Update, QStringLiteral("dymb"), TWriteMethod::MbXg),
                    user, 201101261431, out.ReStr))
                return false;
            return djbatch::MbBaoCun(lease.Database(), djEnv(*this, lease), false, in.MbLx, in.Mbm,
                                     templateFile(in.Mb), &out.ReStr);
        });
}

// Needs no session: the number is a preview, read in a read-only transaction; the save makes
// the real one.
bool TServerMethods1::smGetNewBianHao(const OleVariant &VarIn, OleVariant &VarOut)
{
    TsmGetNewBianHao_in in;
    in.FromOle(VarIn);
    TsmGetNewBianHao_Out out;
    TDbConLease lease;
    TDbCons *pool = DbCons();
    bool ok = false;
    // A read: tried once more on a fresh attachment when the pooled one had broken.
    for (bool fresh : {false, true}) {
        if (!pool || !pool->GetCon(in.DbDir, lease, nullptr, fresh)) {
            out.ReStr = QStringLiteral("服务端错误2");
            VarOut = out.ToOle();
            return false;
        }
        try {
            Transaction tr(lease.Database(), TransactionMode::ReadOnly);
            TBianHaoGuiZeInfo rule;
            if (!GetBianHaoGuiZe(tr, in.StName, rule, LogFile())) {
                out.ReStr = QStringLiteral("取编号规则失败！");
            } else {
                out.ReStr = GetNewBianHao(tr, rule, in.StName, QDate::currentDate(), LogFile());
                ok = !out.ReStr.isEmpty();
            }
            break;
        } catch (const DbError &e) {
            lease.NoteFailure(e);
            LogDbFailure(LogFile(), e.text(), 20100316);
            out.ReStr.clear();
            if (!lease.IsBroken())
                break;
        }
    }
    lease.Release();
    VarOut = out.ToOle();
    return ok;
}
