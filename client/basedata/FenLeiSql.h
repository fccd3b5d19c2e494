#pragma once

#include "platform/db/DataPacket.h"

#include <QString>

// SQL and texts of the classification tables (spfl, wldwfl, ygfl: lbbh key, lbmc name, flbh
// parent key or null, cc level from 1).
namespace fenlei {

inline const QString RootText = QStringLiteral("(所有)");
inline const QString SearchText = QStringLiteral("(查找结果)");
inline constexpr int NameLength = 10; // lbmc

// Every class, parents first.
QString treeSql(const QString &flTb);

struct ClassRow
{
    QString lbbh, lbmc, flbh;
};
ClassRow classRow(const platform::db::DataPacket &packet, int row);

// A new class under parentKey ("" = first level) at level cc, and its read-back.
QString insertSql(const QString &flTb, const QString &key, const QString &name,
                  const QString &parentKey, int cc);
QString readSql(const QString &flTb, const QString &key);

// What a refused addition tells the user.
QString addFailureText(bool sibling, const QString &message);

} // namespace fenlei
