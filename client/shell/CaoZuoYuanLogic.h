#pragma once

#include "platform/variant/OleVariant.h"
#include "shared/VmClasses.h"

#include <QList>
#include <QString>
#include <QStringList>

// One check box of the permission editor and the position of the permission string it
// controls (0: a box of the hidden forum group, which controls none).
struct QxBox
{
    const char *name;    // object name
    const char *caption; // UTF-8
    const char *group;   // caption of its group box, UTF-8
    int position;        // 1..44, 0 for none
    bool hidden = false; // the two backup boxes and the forum group
};

// The editor's boxes in group order.
const QList<QxBox> &QxBoxes();

// Position 4 ("操作员管理"): an operator editing their own rights must keep it.
inline constexpr int QxCzygl = 4;

// A stored permission string as the editor reads it: shorter ones padded with "0" to 44.
QString QxPadded(const QString &stored);
// Whether position (1..44) of a stored string holds "1".
bool QxHeld(const QString &stored, int position);
// Exactly 44 characters: "1" at every checked position that has a box, "0" elsewhere.
QString QxEncode(const QList<int> &checkedPositions);

// Statements of the operator windows.  Names reach SQL only quoted.
namespace czy {
QString ListSql();
QString AddSql(const QString &name);
QString ReadBackSql(const QString &name);
QString RemoveSql(const QString &name);
// Sets the digest without reading the old one.
QString PasswordSql(const QString &name, const QString &digest);
QString RightsSql(const QString &name, const QString &rights);
// Only the permission string: the editor never reads the digest.
QString RightsReadSql(const QString &name);
// Whether `name` is among `names`, without regard to case.
bool ContainsName(const QStringList &names, const QString &name);
// An array of texts for the data-module wrappers.
platform::OleVariant Texts(const QStringList &texts);
// The first column of every row of the first XML packet of a dmGetSj2 answer; false when
// the answer cannot be read.
bool FirstColumn(const platform::OleVariant &jgData, QStringList *values);
} // namespace czy
