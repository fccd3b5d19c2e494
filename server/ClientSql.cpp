#include "server/ClientSql.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "server/WritePolicy.h"

using platform::OleVariant;
using platform::db::DbError;
using platform::db::Statement;
using platform::db::Transaction;
using platform::db::TransactionControlError;
using platform::db::TransactionMode;

QString TransactionControlRefusal()
{
    return QStringLiteral("服务器不接受开始或结束事务的语句（commit、rollback、set transaction、"
                          "savepoint 等）！");
}

QString ClientSqlMessage(const DbError &e, const QString &otherwise)
{
    if (const auto *refused = dynamic_cast<const WriteRefused *>(&e))
        return refused->UserText();
    return dynamic_cast<const TransactionControlError *>(&e) ? TransactionControlRefusal()
                                                             : otherwise;
}

bool CheckFollowUpQueries(platform::db::Database &db, const OleVariant &OpenSql, QString *ReStr)
{
    if (!OpenSql.isArray())
        return true;
    try {
        Transaction tr(db, TransactionMode::ReadOnly);
        for (int k = 0; k < OpenSql.elementCount(); ++k) {
            const int i = OpenSql.lowBound() + k; // the high bound may be the largest int
            const QString sql = OpenSql.at(i).displayText().trimmed();
            if (sql.isEmpty())
                continue;
            try {
                if (platform::db::controlsTransaction(Statement(tr, sql).type())) {
                    if (ReStr)
                        *ReStr = TransactionControlRefusal();
                    return false;
                }
            } catch (const DbError &) {
                // Not preparable before the change; it runs (and fails) after it.
            }
        }
    } catch (const DbError &) {
        // No transaction to prepare in: the queries meet the same check when they run.
    }
    return true;
}
