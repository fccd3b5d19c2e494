#include "shared/EmptyDb.h"

#include <QString>

QStringList GetEmptyDbSqls()
{
    // Every permission position granted; the permission string is 300 characters long.
    const QString allRights(300, QLatin1Char('1'));
    QStringList sqls;
    sqls.reserve(12);
    sqls << QStringLiteral("update ygzl set kdl = 0");
    // Lines go with their note, records with their classification.
    for (const char *table :
         {"SHDZB", "WLDWFL", "WLDWZL", "SPFL", "SPZL", "YGFL", "YGZL", "xtsz", "bhgz"}) {
        sqls << QStringLiteral("delete from ") + QLatin1String(table);
    }
    sqls << QStringLiteral("insert into bhgz(stm, qz, bhw) values ('SHDZBST','No-','4204')");
    sqls << QStringLiteral("insert into ygzl(id, ygxm, kdl, qx) values (001, '默认员工', 1,'") +
                allRights + QStringLiteral("')");
    return sqls;
}
