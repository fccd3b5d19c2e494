/*
 * Holds the decisions and SQL texts that the record dialogs share. Each function works only from
 * its arguments, with no state kept between calls, so the callers supply mode, table and id each
 * time. The mode chooses the dialog's look, the right to test and the command sent after a save.
 */
#include "client/basedata/XinXiLogic.h"

#include "shared/CommandNumbers.h"
#include "shared/SqlText.h"

#include <QStringList>

namespace jbxx {

ModeLook modeLook(int mode)
{
    ModeLook look;
    switch (mode) {
    case View:
        look.valid = true;
        look.captionSuffix = QStringLiteral(" @ 查看");
        look.readOnly = true;
        look.readsRecord = true;
        break;
    case Add:
    case CopyAdd:
        look.valid = true;
        look.captionSuffix = QStringLiteral(" @ 添加");
        look.saveVisible = true;
        look.continueVisible = true;
        // Both adding modes insert, but only CopyAdd first reads the record it copies.
        look.readsRecord = mode == CopyAdd;
        look.insertsRecord = true;
        break;
    case Modify:
        look.valid = true;
        look.captionSuffix = QStringLiteral(" @ 修改");
        look.saveVisible = true;
        look.readsRecord = true;
        break;
    // An unknown mode, such as 0 or 5, returns the defaults with `valid` false.
    default:
        break;
    }
    return look;
}

TCommandInfo saveCommand(int mode, const QString &zlSt, std::uint32_t cmdFormHwnd)
{
    TCommandInfo cmd;
    cmd.MessageID = mode == Modify ? cmd::RecordModified : cmd::RecordAdded;
    cmd.Par1 = platform::OleVariant(zlSt);
    cmd.CtrlFormHandle = cmdFormHwnd;
    return cmd;
}

std::uint8_t savePermission(int mode, std::uint8_t addRight, std::uint8_t modifyRight)
{
    // Does not reject unknown modes: everything except Modify gets the adding right.
    return mode == Modify ? modifyRight : addRight;
}

QString saveFailureText(const QString &message)
{
    // Lower case makes the tests below independent of the server's spelling: "FOREIGN KEY" matches
    // "foreign key". The fallback text also shows the message in lower case.
    const QString lower = message.toLower();
    if (lower.contains(QLatin1String("foreign key")))
        return QStringLiteral("所属分类不存在！");
    if (lower.contains(QLatin1String("primary or unique key")))
        return QStringLiteral("数据库中已存在相同记录！");
    return QStringLiteral("保存到数据库失败！a") + lower;
}

QString readBackSql(const TCols_vm &cols, const QString &table, const QString &id)
{
    QStringList names;
    // Both names are compared without case, since column sets may write them in capitals. Columns
    // ID,MM over ygzl give "select ID,'' as MM from ygzl"; the alias keeps the number, order and
    // names of columns as the list expects.
    const bool employees = table.compare(QLatin1String("ygzl"), Qt::CaseInsensitive) == 0;
    for (const TColInfo_vm &c : cols.ColInfos) {
        if (employees && c.DbZdm.compare(QLatin1String("mm"), Qt::CaseInsensitive) == 0)
            names << QStringLiteral("'' as ") + c.DbZdm;
        else
            names << c.DbZdm;
    }
    return QStringLiteral("select ") + names.join(u',') + QStringLiteral(" from ") + table +
           QStringLiteral(" where id = ") + SqlQuoted(id);
}

QString readRecordSql(const char *procedure, const QString &id)
{
    return QStringLiteral("select * from ") + QLatin1String(procedure) + u'(' + SqlQuoted(id) +
           u',' + SqlQuoted(RootName) + u')';
}

QString packetText(const platform::db::DataPacket &packet, int row, const char *column)
{
    const int field = packet.fieldIndex(QString::fromLatin1(column));
    // A missing column, a row out of range and a null all give "", so callers cannot tell them
    // apart.
    if (field < 0 || row < 0 || row >= packet.rowCount())
        return {};
    const platform::OleVariant &v = packet.value(row, field);
    return v.isNull() ? QString() : v.toString();
}

} // namespace jbxx
