/*
 * Builds the SQL for one numbering rule and converts between the stored row, the dialog's choices
 * and a rule value. ReadSql gives the query whose answer FromPacket turns into a rule, and
 * FromControls makes a rule that SaveSql writes back. Nothing here runs a statement or keeps
 * state.
 */
#include "client/shell/BianHaoBuiZeSql.h"

#include "platform/db/DataPacket.h"
#include "shared/BianHaoGuiZe.h"
#include "shared/SqlText.h"

namespace bhgz {

QString ReadSql(const QString &ruleName)
{
    return QStringLiteral("select * from bhgz where STM = ") + SqlQuoted(ruleName);
}

TBianHaoGuiZeInfo FromPacket(const platform::db::DataPacket &rows, const QString &ruleName)
{
    if (rows.rowCount() != 1)
        return BuiltInBianHaoGuiZe(ruleName);
    const auto text = [&](QStringView field) {
        const int i = rows.fieldIndex(field);
        return i < 0 ? QString() : rows.value(0, i).displayText();
    };
    TBianHaoGuiZeInfo rule;
    if (BianHaoGuiZeFromRow(text(u"stm"), text(u"qz"), text(u"bhw"), rule))
        return rule;
    return TBianHaoGuiZeInfo{ruleName, text(u"qz"), 4, 2, 0, 3};
}

TBianHaoGuiZeInfo FromControls(const QString &prefix, const QString &year, const QString &month,
                               const QString &day, int serialIndex)
{
    TBianHaoGuiZeInfo rule;
    rule.QianZui = prefix;
    bool isNumber = false;
    rule.Nian = year.toInt(&isNumber);
    if (!isNumber)
        rule.Nian = 2;
    // Day hangs on month and month on year, so the order matters: year "4", month "0", day "2"
    // gives Ri 0, because Yue has already come out as 0.
    if (rule.Nian != 0) {
        rule.Yue = month == u"2" ? 2 : 0;
        rule.Ri = rule.Yue != 0 && day == u"2" ? 2 : 0;
    }
    // The index counts from 0 and the width from 1: index 2 gives 3, and no selection (-1) is
    // clamped to 0 and gives 1.
    rule.Sun = qBound(0, serialIndex, 8) + 1;
    return rule;
}

QStringList SaveSql(const TBianHaoGuiZeInfo &rule, const QString &ruleName)
{
    return {QStringLiteral("delete from bhgz where STM = ") + SqlQuoted(ruleName),
            QStringLiteral("insert into bhgz (qz,bhw,STM) values (%1,%2,%3)")
                .arg(SqlQuoted(rule.QianZui), SqlQuoted(BianHaoBhw(rule)), SqlQuoted(ruleName))};
}

QString SaveFailureText(const QString &serverMessage)
{
    if (serverMessage.toUpper().contains(u"UNQ1_BHGZ"))
        return QStringLiteral("已经有其他单据使用了该前缀！单据前缀不可相同！");
    return QStringLiteral("修改单据编号规则失败！") + serverMessage;
}

} // namespace bhgz
