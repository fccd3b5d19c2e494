/*
 * Builds the datasets that print templates read, each a row source paired with "field=caption"
 * lines. The lines come from a column set, from a fixed table of company data, or from a lookup by
 * field name for the condition record. Packets are moved into a source held by a shared pointer.
 */
#include "client/shell/ReportAliases.h"

#include "platform/report/PacketDataSource.h"

#include <memory>
#include <utility>

using platform::OleVariant;
using platform::report::PacketDataSource;
using platform::report::ReportDataset;
using platform::report::TableDataSource;

QStringList ColsAliasLines(const TCols_vm &cols)
{
    QStringList lines;
    for (const TColInfo_vm &c : cols.ColInfos)
        if (c.XSFS != lxsBiYin)
            lines.append(c.DbZdm + u'=' + c.CxXsm);
    return lines;
}

// The packet is taken by value and moved on, so a caller that still needs its own must pass a
// copy.
ReportDataset ColsDataset(const QString &userName, platform::db::DataPacket packet,
                          const TCols_vm &cols)
{
    return ReportDataset(userName, std::make_shared<PacketDataSource>(std::move(packet)),
                         ColsAliasLines(cols));
}

ReportDataset XiTonSeZhiDataset(const TXtszInfo &xtsz, const QString &operatorName)
{
    const std::pair<const char *, QString> fields[] = {
        {"gsm=公司名称", xtsz.GonSiMin},   {"GSDZ=公司地址", xtsz.GonSiDiZhi},
        {"LXR=联系人", xtsz.LianXiRen},    {"DH=电话", xtsz.DianHua},
        {"CZ=传真", xtsz.CuanZen},         {"YB=邮编", xtsz.YouBian},
        {"WZ=网站", xtsz.WangZan},         {"YJ=邮件", xtsz.YouJian},
        {"Dlyh=当前操作员", operatorName},
    };
    QStringList names;
    QStringList lines;
    QList<OleVariant> row;
    // One literal serves twice: "gsm=公司名称" is the alias line, and the part before the first "="
    // gives the column name "gsm". Names and values grow in the same step, so the value at each
    // position belongs to the column at that position.
    for (const auto &[line, value] : fields) {
        lines.append(QString::fromUtf8(line));
        names.append(lines.last().section(u'=', 0, 0));
        row.append(OleVariant(value));
    }
    return ReportDataset(QStringLiteral("系统设置"),
                         std::make_shared<TableDataSource>(names, QList<QList<OleVariant>>{row}),
                         lines);
}

// The overall statistics look in their own table first and fall back to the common one.
// "WangLaiDanWeiHanZiLei" gives "往来单位含子类" there and "往来单位分类统计含子类" otherwise, while "QiRi" gives
// "起日" in both.
QStringList TonJiTiaoJianAliasLines(const QStringList &fields, TiaoJianAliases set)
{
    static const std::pair<const char *, const char *> aliases[] = {
        {"QiRi", "起日"},
        {"ZhiRi", "止日"},
        {"ZangKuanZuangTai", "账款状态"},
        {"SenHeZuangTai", "审核状态"},
        {"WangLaiDanWeiMinGx", "往来单位名称条件方式"},
        {"WangLaiDanWeiMin", "往来单位名称"},
        {"WangLaiDanWeiFenLei", "往来单位分类"},
        {"WangLaiDanWeiHanZiLei", "往来单位分类统计含子类"},
        {"JinSouRenMin", "经手人名"},
        {"JinSouRenMinGx", "经手人名条件方式"},
        {"JinSouRenFenLei", "经手人分类"},
        {"JinSouRenHanZiLei", "经手人分类统计含子类"},
        {"PinMin", "商品名称"},
        {"PinMinGx", "商品名称条件方式"},
        {"XinHao", "商品型号"},
        {"XinHaoGx", "商品型号条件方式"},
        {"SangPinFenLei", "商品分类"},
        {"SangPinHanZiLei", "商品分类统计含子类"},
        {"ZonTiaoJian", "统计条件"},
    };
    static const std::pair<const char *, const char *> overall[] = {
        {"WangLaiDanWeiFenLei", "往来单单位分类"},
        {"WangLaiDanWeiHanZiLei", "往来单位含子类"},
    };
    // Names match without regard to case, but the line keeps the caller's spelling: "qiri" gives
    // "qiri=起日".
    auto find = [](const auto &table, const QString &field) -> QString {
        for (const auto &[name, alias] : table)
            if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return QString::fromUtf8(alias);
        return QString();
    };
    QStringList lines;
    for (const QString &field : fields) {
        QString alias = set == TiaoJianAliases::XiaoSouZenTi ? find(overall, field) : QString();
        if (alias.isEmpty())
            alias = find(aliases, field);
        // A field found in neither table still gets a line, with nothing after the "=", so there
        // is one line for each declared field.
        lines.append(field + u'=' + alias);
    }
    return lines;
}

ReportDataset TonJiTiaoJianDataset(platform::db::DataPacket record, const QStringList &fields,
                                   TiaoJianAliases set)
{
    return ReportDataset::declared(QStringLiteral("统计条件"),
                                   std::make_shared<PacketDataSource>(std::move(record)),
                                   TonJiTiaoJianAliasLines(fields, set));
}
