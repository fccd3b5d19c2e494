/*
 * Holds the rules of the operator windows that need no widget: the table of permission boxes, the
 * coding of the rights string, the SQL texts, and the packing and unpacking of data-module values.
 * A rights string is read through QxPadded and QxHeld and written by QxEncode, which takes its
 * valid positions from the same table that the editor builds its boxes from.
 */
#include "client/shell/CaoZuoYuanLogic.h"

#include "platform/db/DataPacket.h"
#include "shared/SqlText.h"

using platform::OleVariant;

// Positions count from 1 into the stored string, so renumbering an entry changes what existing
// strings grant. The order of entries affects only the layout.
const QList<QxBox> &QxBoxes()
{
    static const QList<QxBox> boxes = {
        {"chkShdTj", "添加", "送货单管理", 8},
        {"chkShdXg", "修改", "送货单管理", 9},
        {"chkShdSc", "删除", "送货单管理", 10},
        {"ChkShdSh", "审核", "送货单管理", 11},
        {"ChkShdFs", "反审", "送货单管理", 12},
        {"ChkShdDy", "打印", "送货单管理", 13},
        {"ChkShdSk", "收款", "送货单管理", 16},
        {"ChkShdYh", "优惠", "送货单管理", 17},
        {"ChkPljz", "批量结账", "送货单管理", 18},
        {"ChkShdDuiZang", "生成对账单", "送货单管理", 37},
        {"ChktonJi", "销售情况统计", "送货单管理", 38},
        {"chkXtsz", "系统设置", "其它项目", 3},
        {"ChkCzygl", "操作员管理", "其它项目", 4},
        {"chkDjbhgzsz", "单据编号规则设置", "其它项目", 5},
        {"chkSjbf", "数据备份", "其它项目", 6, true},
        {"chkSjhf", "数据恢复", "其它项目", 7, true},
        {"ChkDyMbGl", "打印模板管理", "其它项目", 39},
        {"ChkQcSySj", "清除所有数据", "其它项目", 40},
        {"ChkSpFlTj", "分类添加", "商品资料管理", 19},
        {"ChkSpFlXg", "分类修改", "商品资料管理", 20},
        {"ChkSpTj", "资料添加", "商品资料管理", 21},
        {"ChkSpXg", "资料修改", "商品资料管理", 22},
        {"ChkSpSc", "分类/资料删除", "商品资料管理", 23},
        {"ChkSpDc", "资料导出", "商品资料管理", 24},
        {"ChkDwFlTj", "分类添加", "客户资料管理", 25},
        {"ChkDwFlXg", "分类修改", "客户资料管理", 26},
        {"ChkDwTj", "资料添加", "客户资料管理", 27},
        {"ChkDwXg", "资料修改", "客户资料管理", 28},
        {"ChkDwSc", "分类/资料删除", "客户资料管理", 29},
        {"ChkDwDc", "资料导出", "客户资料管理", 30},
        {"ChkYgFlTj", "分类添加", "员工资料管理", 31},
        {"ChkYgFlXg", "分类修改", "员工资料管理", 32},
        {"ChkYgTj", "资料添加", "员工资料管理", 33},
        {"ChkYgXg", "资料修改", "员工资料管理", 34},
        {"ChkYgSc", "分类/资料删除", "员工资料管理", 35},
        {"ChkYgDc", "资料导出", "员工资料管理", 36},
        {"ChkLtFt", "发主题贴", "公司论坛", 0, true},
        {"ChkLtHt", "回贴", "公司论坛", 0, true},
        {"ChkLtSt", "删贴", "公司论坛", 0, true},
    };
    return boxes;
}

// Only lengthens: "101" gets 41 zeros, while a string longer than 44 comes back whole. The added
// zeros mean "not granted".
QString QxPadded(const QString &stored)
{
    return stored.size() >= QuanXianCount ? stored
                                          : stored + QString(QuanXianCount - stored.size(), u'0');
}

// The range is tested before at(), so a short or empty string simply yields false. Position 4
// reads index 3.
bool QxHeld(const QString &stored, int position)
{
    return position >= 1 && position <= stored.size() && stored.at(position - 1) == u'1';
}

// Starts from all zeros and goes through the table, not the argument, so numbers without a box are
// dropped: {4, 14} sets only index 3, because no box has position 14. The test for position > 0
// also keeps the forum boxes from writing at index -1.
QString QxEncode(const QList<int> &checkedPositions)
{
    QString rights(QuanXianCount, u'0');
    for (const QxBox &box : QxBoxes()) {
        if (box.position > 0 && checkedPositions.contains(box.position))
            rights[box.position - 1] = u'1';
    }
    return rights;
}

namespace czy {

QString ListSql()
{
    return QStringLiteral("select ygxm from ygzl where kdl = 1 order by ygxm asc");
}

QString AddSql(const QString &name)
{
    return QStringLiteral("Update ygzl set kdl = 1 where ygxm = ") + SqlQuoted(name);
}

QString ReadBackSql(const QString &name)
{
    return QStringLiteral("select ygxm from ygzl where ygxm = ") + SqlQuoted(name);
}

// Clears the operator flag and keeps the employee's row, with its digest and rights string, in
// place.
QString RemoveSql(const QString &name)
{
    return QStringLiteral("Update ygzl set kdl = 0 where ygxm = ") + SqlQuoted(name);
}

QString PasswordSql(const QString &name, const QString &digest)
{
    return QStringLiteral("update ygzl set mm = ") + SqlQuoted(digest) +
           QStringLiteral(" where ygxm = ") + SqlQuoted(name);
}

QString RightsSql(const QString &name, const QString &rights)
{
    return QStringLiteral("update ygzl set qx = ") + SqlQuoted(rights) +
           QStringLiteral(" where ygxm = ") + SqlQuoted(name);
}

QString RightsReadSql(const QString &name)
{
    return QStringLiteral("select qx from ygzl where kdl = 1 and ygxm = ") + SqlQuoted(name);
}

bool ContainsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

OleVariant Texts(const QStringList &texts)
{
    QList<OleVariant> elements;
    for (const QString &s : texts)
        elements << OleVariant(s);
    return OleVariant::array(elements);
}

// The list is emptied first, so a failure never leaves old values behind. A packet with columns
// but no rows succeeds with an empty list, so callers that need a row must check the size.
bool FirstColumn(const OleVariant &jgData, QStringList *values)
{
    values->clear();
    if (!jgData.isArray() || jgData.elementCount() < 1)
        return false;
    QString error;
    const auto packet =
        platform::db::DataPacket::fromXml(jgData.at(jgData.lowBound()).toString(), &error);
    if (!packet || packet->fieldCount() < 1)
        return false;
    for (int r = 0; r < packet->rowCount(); ++r)
        values->append(packet->value(r, 0).displayText());
    return true;
}

} // namespace czy
