/*
 * Builds the SQL for reading and extending a classification table, reads a class from a result
 * packet, and words a refused addition. The functions keep no state; the table name is passed in
 * on each call.
 */
#include "client/basedata/FenLeiSql.h"

#include "client/basedata/XinXiLogic.h"
#include "shared/SqlText.h"

namespace fenlei {

QString treeSql(const QString &flTb)
{
    // Ordering by level puts parents before their children, so a tree can be built in one pass.
    return QStringLiteral("select * from ") + flTb + QStringLiteral(" order by cc asc");
}

ClassRow classRow(const platform::db::DataPacket &packet, int row)
{
    return {jbxx::packetText(packet, row, "lbbh"), jbxx::packetText(packet, row, "lbmc"),
            jbxx::packetText(packet, row, "flbh")};
}

QString insertSql(const QString &flTb, const QString &key, const QString &name,
                  const QString &parentKey, int cc)
{
    // An empty parentKey is written as null, which marks a first-level class.
    return QStringLiteral("insert into ") + flTb +
           QStringLiteral(" (lbbh, lbmc, flbh, cc) values (") + SqlQuoted(key) + u',' +
           SqlQuoted(name) + u',' + SqlQuotedOrNull(parentKey) + u',' + QString::number(cc) + u')';
}

QString readSql(const QString &flTb, const QString &key)
{
    return QStringLiteral("select lbbh, lbmc, flbh, cc from ") + flTb +
           QStringLiteral(" where lbbh = ") + SqlQuoted(key);
}

QString addFailureText(bool sibling, const QString &message)
{
    // Compared in lower case, so the server's capitalisation does not matter.
    if (message.toLower().contains(QLatin1String("unique key")))
        return sibling ? QStringLiteral("本级分类已存在相同的类别名称！")
                       : QStringLiteral("同级分类下已存在相同的类别名称！");
    return QStringLiteral("添加分类失败！") + message;
}

} // namespace fenlei
