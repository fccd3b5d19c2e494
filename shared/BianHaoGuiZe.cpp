#include "shared/BianHaoGuiZe.h"

namespace {

int digitOf(QChar c)
{
    return (c >= u'0' && c <= u'9') ? c.unicode() - u'0' : -1;
}

} // namespace

bool BianHaoGuiZeFromRow(const QString &stm, const QString &qz, const QString &bhw,
                         TBianHaoGuiZeInfo &rule, QString *error)
{
    const QString digits = bhw.size() < 4 ? QStringLiteral("4223") : bhw;
    int d[4] = {};
    for (int i = 0; i < 4; ++i) {
        d[i] = digitOf(digits.at(i));
        if (d[i] < 0) {
            if (error)
                *error = QStringLiteral("numbering rule %1: bhw \"%2\" is not four digits")
                             .arg(stm, bhw);
            return false;
        }
    }
    TBianHaoGuiZeInfo read;
    read.MinCen = stm;
    read.QianZui = qz;
    read.Nian = (d[0] == 0 || d[0] == 2 || d[0] == 4) ? d[0] : 4;
    read.Yue = (d[1] == 0 || d[1] == 2) ? d[1] : 2;
    read.Ri = (d[2] == 0 || d[2] == 2) ? d[2] : 2;
    read.Sun = d[3];
    rule = read;
    return true;
}

TBianHaoGuiZeInfo BuiltInBianHaoGuiZe(const QString &StName)
{
    return TBianHaoGuiZeInfo{StName, QStringLiteral("No."), 0, 0, 0, 9};
}

QString BianHaoBhw(const TBianHaoGuiZeInfo &rule)
{
    return QString::number(rule.Nian) + QString::number(rule.Yue) + QString::number(rule.Ri) +
           QString::number(rule.Sun);
}

QString BianHaoTou(const TBianHaoGuiZeInfo &Rule, const QDate &today)
{
    QString head = Rule.QianZui;
    if (Rule.Nian == 0)
        return head;
    head += today.toString(Rule.Nian == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"));
    if (Rule.Yue == 2)
        head += today.toString(QStringLiteral("MM"));
    if (Rule.Ri == 2)
        head += today.toString(QStringLiteral("dd"));
    return head;
}

QString BianHaoWithSerial(const QString &head, int width, qint64 n)
{
    const QString digits = QString::number(n);
    return head + QString(qMax(0, qBound(0, width, 9) - int(digits.size())), u'0') + digits;
}

QString FirstBianHao(const TBianHaoGuiZeInfo &rule, const QDate &today)
{
    return BianHaoWithSerial(BianHaoTou(rule, today), rule.Sun, 1);
}
