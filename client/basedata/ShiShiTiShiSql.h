#pragma once

#include "shared/Cols_vm.h"

#include <QString>
#include <QStringList>

// The type-ahead query of a lookup frame, without widgets.
namespace ssts {

// Every column of the set (hidden ones too, in the set's order) of the rows of `table` where
// any of `fields` contains `typed` anywhere, at most `rows` of them:
//   select DWMC,JM,ID from wldwzl where dwmc like '%abc%' or jm like '%abc%'  rows 1 to 10
// The typed text is quoted; a "%" or "_" in it stays a wildcard.
QString LookupSql(const TCols_vm &cols, const QString &table, const QStringList &fields,
                  const QString &typed, int rows);

// Tells the answer of the latest look-up from answers to earlier ones that arrive late.
class LookupSequence final
{
public:
    int begin() { return ++m_latest; }
    bool isLatest(int ticket) const { return ticket == m_latest; }

private:
    int m_latest = 0;
};

} // namespace ssts
