/*
 * Converts commands and users to and from variant arrays, queues commands for several threads and
 * answers questions about permissions. The recordkind readers check kinds and bounds and throw
 * RecordError with the place of the fault; the FromOle side builds on them and expects the element
 * order that the ToOle side writes. Each queue method locks for itself, so a peek followed by a
 * delete is one step only under lock(). One permission index, counted from 1, serves the name
 * table, the refusal texts and the QuanXian string.
 */
#include "shared/VmClasses.h"

#include <QCryptographicHash>

#include <array>

using platform::OleVariant;
using platform::VariantType;

namespace recordkind {

QString Place::text() const
{
    // Place{"TUser", 1, "Name"} reads "TUser[1] Name"; Place{"TUser"}, with index -1, reads just
    // "TUser".
    QString t = QString::fromUtf8(record);
    if (index >= 0)
        t += QStringLiteral("[%1] %2").arg(index).arg(QString::fromUtf8(field));
    return t;
}

static QString kindName(const OleVariant &v)
{
    return platform::variantTypeName(v.type());
}

// Being noreturn, it lets readS end its default branch without returning a value.
[[noreturn]] static void wrongKind(const OleVariant &v, const Place &where, const char *wanted)
{
    throw RecordError(QStringLiteral("%1: expected %2, got %3")
                          .arg(where.text(), QLatin1String(wanted), kindName(v))
                          .toStdString());
}

// Numbers and Booleans are refused, not converted to text.
QString readS(const OleVariant &v, const Place &where)
{
    switch (v.type()) {
    case VariantType::String:
        return v.toString();
    case VariantType::Empty:
    case VariantType::Null:
        return QString();
    default:
        wrongKind(v, where, "a string");
    }
}

std::uint8_t readI(const OleVariant &v, const Place &where)
{
    if (v.type() != VariantType::Int64)
        wrongKind(v, where, "an integer");
    const std::int64_t value = v.toInt64();
    // Wrapping into 0..255 could turn an unknown index into 2, the index that needs no right.
    if (value < 0 || value > 255)
        throw RecordError(
            QStringLiteral("%1: %2 is outside 0..255").arg(where.text()).arg(value).toStdString());
    return std::uint8_t(value);
}

bool readB(const OleVariant &v, const Place &where)
{
    if (v.type() != VariantType::Bool)
        wrongKind(v, where, "a Boolean");
    return v.toBool();
}

void checkArray(const OleVariant &v, int count, const Place &where)
{
    if (!v.isArray())
        wrongKind(v, where, "an array");
    // The lower bound counts as well as the size: for count 4, an array 1..4 has four elements but
    // is refused, since callers go on to read at(0) to at(3).
    if (v.lowBound() != 0 || v.elementCount() != count)
        throw RecordError(QStringLiteral("%1: expected bounds 0..%2, got %3..%4")
                              .arg(where.text())
                              .arg(count - 1)
                              .arg(v.lowBound())
                              .arg(v.highBound())
                              .toStdString());
}

} // namespace recordkind

QString SessionIdDigest(const QString &sessionId)
{
    // Lower-casing must come before hashing, because digests of IDs differing only in case would
    // not resemble each other.
    return QString::fromLatin1(
        QCryptographicHash::hash(sessionId.toLower().toUtf8(), QCryptographicHash::Sha256).toHex());
}

void TCommandList::AddCommand(const TCommandInfo &Cmd)
{
    std::lock_guard guard(m_cmdLock);
    m_commandListInfo.push_back(Cmd);
}

void TCommandList::AddCommand(std::int32_t messageId, const OleVariant &Par1,
                              const OleVariant &Par2, const OleVariant &NeiRon)
{
    // There is no parameter for CtrlFormHandle, so it stays 0 and the command names no causing
    // window.
    TCommandInfo info;
    info.MessageID = messageId;
    info.Par1 = Par1;
    info.Par2 = Par2;
    info.NeiRon = NeiRon;
    AddCommand(info);
}

// Returns a copy because the lock ends with the call, after which another thread may remove the
// element.
TCommandInfo TCommandList::PeekFirstCommand() const
{
    std::lock_guard guard(m_cmdLock);
    if (m_commandListInfo.empty())
        return TCommandInfo{};
    return m_commandListInfo.front();
}

// Removes whatever is first at this moment, which need not be the command peeked earlier unless
// the caller held lock() across both calls.
void TCommandList::DelFirstCommand()
{
    std::lock_guard guard(m_cmdLock);
    if (!m_commandListInfo.empty())
        m_commandListInfo.pop_front();
}

int TCommandList::CmdCount() const
{
    std::lock_guard guard(m_cmdLock);
    return int(m_commandListInfo.size());
}

OleVariant TCommandList::CmdInfoToOle(const TCommandInfo &CmdInfo)
{
    // The handle goes in as unsigned: as an int, one above 2147483647 would turn negative and
    // CmdInfoFromOle would refuse it.
    return OleVariant::array({OleVariant(int(CmdInfo.MessageID)), CmdInfo.Par1, CmdInfo.Par2,
                              CmdInfo.NeiRon, OleVariant(unsigned(CmdInfo.CtrlFormHandle))});
}

TCommandInfo TCommandList::CmdInfoFromOle(const OleVariant &VarOle)
{
    const recordkind::Place where{"command"};
    if (!VarOle.isArray())
        throw RecordError(QStringLiteral("command: expected an array, got %1")
                              .arg(platform::variantTypeName(VarOle.type()))
                              .toStdString());
    TCommandInfo info;
    // Tested ahead of checkArray, which would throw for a wrong count; after this, checkArray can
    // fail only on the lower bound.
    if (VarOle.elementCount() != 5)
        return info; // not a command: MessageID -1
    recordkind::checkArray(VarOle, 5, where);

    const OleVariant &id = VarOle.at(0);
    // The range is tested on the 64-bit value, before the cast below: 4294967301 would otherwise
    // narrow to 5 and pass for another command.
    if (id.type() != VariantType::Int64 || id.toInt64() < INT32_MIN || id.toInt64() > INT32_MAX)
        throw RecordError("command: MessageID is not a 32-bit integer");
    const OleVariant &handle = VarOle.at(4);
    if (handle.type() != VariantType::Int64 || handle.toInt64() < 0 ||
        handle.toInt64() > std::int64_t(UINT32_MAX))
        throw RecordError("command: CtrlFormHandle is not an unsigned 32-bit integer");

    info.MessageID = std::int32_t(id.toInt64());
    info.Par1 = VarOle.at(1);
    info.Par2 = VarOle.at(2);
    info.NeiRon = VarOle.at(3);
    info.CtrlFormHandle = std::uint32_t(handle.toInt64());
    return info;
}

namespace {

// The position in the table is the permission index, so entries must not be reordered. Surplus
// entries fail to compile, but a missing one would go unnoticed and leave a null pointer at the
// end.
constexpr std::array<const char16_t *, QuanXianCount + 1> kQuanXianNames = {
    u"",
    u"起",
    u"无需",
    u"系统设置",
    u"操作员管理",
    u"编号规则设置",
    u"数据备份",
    u"数据恢复",
    u"送货单添加",
    u"送货单修改",
    u"送货单删除",
    u"送货单审核",
    u"送货单反审",
    u"送货单打印",
    u"送货单作废",
    u"送货单恢复",
    u"送货单收款",
    u"送货单优惠",
    u"送货单批量结账",
    u"商品分类添加",
    u"商品分类修改",
    u"商品添加",
    u"商品修改",
    u"商品删除",
    u"商品资料导出",
    u"客户分类添加",
    u"客户分类修改",
    u"客户添加",
    u"客户修改",
    u"客户删除",
    u"客户资料导出",
    u"员工分类添加",
    u"员工分类修改",
    u"员工添加",
    u"员工修改",
    u"员工删除",
    u"员工资料导出",
    u"生成对账单",
    u"销售情况统计",
    u"打印模板管理",
    u"清除所有数据",
    u"论坛发贴",
    u"论坛回贴",
    u"论坛删贴",
    u"止",
};

} // namespace

QString QuanXianMinCen(int index)
{
    // Guards the table access: 0 and 45 both give an empty name, and the texts below then show
    // nothing in its place.
    if (index < 1 || index > QuanXianCount)
        return QString();
    return QString::fromUtf16(kQuanXianNames[std::size_t(index)]);
}

QString QxMeiYouText(int index)
{
    return QStringLiteral("当前用户没有“") + QuanXianMinCen(index) + QStringLiteral("”权限！");
}

QString QxXuYaoText(int index)
{
    return QStringLiteral("该操作需要“") + QuanXianMinCen(index) + QStringLiteral("”权限");
}

QString QxCiXuYaoText(int index)
{
    return QStringLiteral("此操作需要：“") + QuanXianMinCen(index) + QStringLiteral("”权限");
}

QString QxServerText(int index)
{
    return QStringLiteral("该操作需要：") + QuanXianMinCen(index) + QStringLiteral(" 权限");
}

OleVariant TUser::ToOle() const
{
    return OleVariant::array({ID, Name, Pass, QuanXian});
}

// The readers name the faulty element: a number in the third place is reported as "TUser[2] Pass:
// expected a string".
void TUser::FromOle(const OleVariant &Ole)
{
    using recordkind::Place;
    recordkind::checkArray(Ole, 4, Place{"TUser"});
    TUser read;
    read.ID = recordkind::readS(Ole.at(0), Place{"TUser", 0, "ID"});
    read.Name = recordkind::readS(Ole.at(1), Place{"TUser", 1, "Name"});
    read.Pass = recordkind::readS(Ole.at(2), Place{"TUser", 2, "Pass"});
    read.QuanXian = recordkind::readS(Ole.at(3), Place{"TUser", 3, "QuanXian"});
    *this = read; // all or nothing
}

bool TUser::GetQuanXian(int index) const
{
    if (index <= 0 || index > QuanXianCount)
        return false;
    // Decided before the string is looked at, so index 2 is granted even when QuanXian is empty.
    if (index == QxNoneNeeded)
        return true;
    // Index i is character i - 1, and permissions past the end of a short string are not held.
    // With "101", index 3 reads the last "1" and is granted, while index 4 is refused by the size
    // test, which also keeps at() within range.
    return QuanXian.size() >= index && QuanXian.at(index - 1) == u'1';
}
