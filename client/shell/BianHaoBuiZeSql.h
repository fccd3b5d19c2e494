#pragma once

#include "shared/VmClasses.h"

#include <QString>
#include <QStringList>

namespace platform::db {
class DataPacket;
}

// Reading, saving and the refusal texts of the numbering-rule dialog, without widgets.
namespace bhgz {

// "select * from bhgz where STM = 'shdzbst'".
QString ReadSql(const QString &ruleName);

// The rule the server numbers by for this answer of ReadSql: the stored row read as the
// server reads it, or the built-in rule when there is none.  A row whose digits the server
// cannot read gives the dialog's proposal (its prefix, 4, 2, 0, 3), so saving mends it.
TBianHaoGuiZeInfo FromPacket(const platform::db::DataPacket &rows, const QString &ruleName);

// The choices of the controls as a rule: no month or day without a year, no day without a
// month; `serialIndex` 0..8 of the list "1" to "9".
TBianHaoGuiZeInfo FromControls(const QString &prefix, const QString &year, const QString &month,
                               const QString &day, int serialIndex);

// The delete and insert that replace the stored rule.
QStringList SaveSql(const TBianHaoGuiZeInfo &rule, const QString &ruleName);

// The text shown when the server refused the save.
QString SaveFailureText(const QString &serverMessage);

} // namespace bhgz
