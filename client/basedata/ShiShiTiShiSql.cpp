/*
 * Builds the look-up statement from one quoted pattern shared by all fields.
 */
#include "client/basedata/ShiShiTiShiSql.h"

#include "shared/SqlText.h"

namespace ssts {

QString LookupSql(const TCols_vm &cols, const QString &table, const QStringList &fields,
                  const QString &typed, int rows)
{
    QString sql = cols.GetSql() + QStringLiteral(" from ") + table + QStringLiteral(" where ");
    const QString pattern = SqlLikeContains(typed);
    for (const QString &field : fields)
        sql += field + QStringLiteral(" like ") + pattern + QStringLiteral(" or ");
    // Drops the last "or " but keeps the space before it. `fields` needs at least one name, else
    // this cuts into "where".
    sql.chop(3);
    return sql + QStringLiteral(" rows 1 to ") + QString::number(rows);
}

} // namespace ssts
