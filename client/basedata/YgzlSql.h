#pragma once

#include "client/basedata/XinXiLogic.h"

#include <QDate>
#include <QString>

#include <span>

// One employee (ygzl) as the record dialog edits it.  The dialog never writes kdl, mm or
// qx: a new employee is no operator, and an operator's password and rights stay as they are.
struct YgzlRecord
{
    QString id, jm, ygxm, xb, lbbh, lbpath, sfzh, sjhm, dzyj, bz;
    QDate csrq, rqrq;
};

// Checks, statements and queries of the employee dialog.
namespace ygzl {

std::span<const jbxx::Binding<YgzlRecord>> bindings();
// The sex box's items; a stored text that is neither shows the first.
inline const QStringList Sexes{QStringLiteral("男"), QStringLiteral("女")};

QString check(const YgzlRecord &r);
QString readSql(const QString &id);
YgzlRecord fromPacket(const platform::db::DataPacket &packet);
// Dates as 'yyyy-m-d'.
QString saveSql(const YgzlRecord &r, int mode);

} // namespace ygzl
