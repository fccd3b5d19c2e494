/*
 * Builds the statements of the reconciliation and statistics windows and holds the table that
 * configures them. XiaoSouTonJiSql takes the grouping and kind from a table row and wraps a ready
 * where clause in an aggregate query, while DuiZangSql lists single rows using a column set's
 * fields and sort. Both insert the where clause as it stands, so its values must already be
 * quoted. The table is built once and shared, and the field names in HeJiZiDuan have to follow the
 * columns these statements return.
 */
#include "client/reports/TonJiSql.h"

#include "client/shell/DefaultColInfos.h"

namespace {

// These keys become the visible group label, such as 2024年 or 2024年5月. monthKey is put together
// from yearKey during static initialisation, so yearKey has to stay above it.
const QString yearKey = QStringLiteral("cast(extract(year from ywrq) as varchar(4)) || '年'");
const QString monthKey =
    yearKey + QStringLiteral(" || cast(extract(month from ywrq) as varchar(2)) || '月'");
const QString yearGroup = QStringLiteral(" group by extract(year from ywrq)");
const QString monthGroup =
    QStringLiteral(" group by extract(year from ywrq), extract(month from ywrq)");
// Sorting uses the extracted numbers, not the label, because the month is not padded: as text,
// 2024年10月 would come before 2024年2月.
const QString monthOrder =
    QStringLiteral(" order by extract(year from ywrq), extract(month from ywrq) asc");

// Gives the expression selected as the group label. It may use only columns that groupTail groups
// by for the same value, otherwise the database rejects the aggregate query; change the two
// switches together.
QString groupKey(TonJiFenZu fenZu)
{
    switch (fenZu) {
    case TonJiFenZu::AnYue:
        return monthKey;
    case TonJiFenZu::AnNian:
        return yearKey;
    case TonJiFenZu::AnKeHu:
        return QStringLiteral("wldw");
    case TonJiFenZu::AnJinSouRen:
        return QStringLiteral("jsr");
    case TonJiFenZu::AnSangPin:
        // Name and model are joined with a space for display only; groupTail still groups and
        // sorts by the two columns separately.
        return QStringLiteral("spmc ||' ' || xhgg");
    case TonJiFenZu::AnRi:
        break;
    }
    return QStringLiteral("ywrq");
}

// The tail follows directly after the where clause, so each part starts with its own space.
QString groupTail(TonJiFenZu fenZu)
{
    switch (fenZu) {
    case TonJiFenZu::AnYue:
        return monthGroup + monthOrder;
    case TonJiFenZu::AnNian:
        return yearGroup + QStringLiteral(" order by extract(year from ywrq) asc");
    case TonJiFenZu::AnKeHu:
        return QStringLiteral(" group by wldw order by wldw asc");
    case TonJiFenZu::AnJinSouRen:
        return QStringLiteral(" group by jsr order by jsr asc");
    case TonJiFenZu::AnSangPin:
        return QStringLiteral(" group by spmc, xhgg order by spmc asc, xhgg asc");
    case TonJiFenZu::AnRi:
        break;
    }
    return QStringLiteral(" group by ywrq order by ywrq asc");
}

// The names are read as Latin-1, so this helper suits plain ASCII field names but not Chinese
// text.
QStringList fields(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names) {
        out << QString::fromLatin1(n);
    }
    return out;
}

// These lists use the field names and the order that TiaoJianJiLu writes. Note that the customer
// group puts the relation before the name, while the handler and product groups put it after.
// Renaming a field means changing both places.
const QStringList customer = fields(
    {"WangLaiDanWeiMinGx", "WangLaiDanWeiMin", "WangLaiDanWeiFenLei", "WangLaiDanWeiHanZiLei"});
const QStringList handler =
    fields({"JinSouRenMin", "JinSouRenMinGx", "JinSouRenFenLei", "JinSouRenHanZiLei"});
const QStringList product =
    fields({"PinMin", "PinMinGx", "XinHao", "XinHaoGx", "SangPinFenLei", "SangPinHanZiLei"});
const QStringList period = fields({"QiRi", "ZhiRi", "ZangKuanZuangTai", "SenHeZuangTai"});
const QString zon = QStringLiteral("ZonTiaoJian");

QStringList productThenZon()
{
    // The copy has six entries, so the insert lands at index 5 and the boolean field stays last.
    // The shared product list is not touched.
    QStringList out = product;
    out.insert(out.size() - 1, zon); // ZonTiaoJian before SangPinHanZiLei
    return out;
}

QList<TonJiChuangKou> build()
{
    using L = TonJiLeiXin;
    using F = TonJiFenZu;
    const auto C = RiQiLieBiao::ChanYong;
    const QString common = QStringLiteral("前1月");
    const TiaoJianZu all;
    // The flags stand for settlement and audit, customer, handler and product, in that order. The
    // detail masks leave out the first and the overall masks the last, which agrees with what
    // kindGroups allows for those kinds.
    const TiaoJianZu noProduct{true, true, true, false};
    const TiaoJianZu noSettle{false, true, true, true};
    const TiaoJianZu mxNoCustomer{false, false, true, true};
    const TiaoJianZu mxNoProduct{false, true, true, false};
    const TiaoJianZu ztNoCustomer{true, false, true, false};
    const TiaoJianZu ztNoHandler{true, true, false, false};
    const auto std = TiaoJianAliases::Standard;
    const auto zt = TiaoJianAliases::XiaoSouZenTi;

    // Shared by the day, month and year detail reports, which also print through the same class; a
    // change here reaches all three rows.
    const QStringList mxRiQi = period + customer + handler +
                               fields({"PinMin", "PinMinGx", "XinHao", "XinHaoGx", "SangPinFenLei",
                                       "ZonTiaoJian", "SangPinHanZiLei"});
    const QString mxRiQiDy = QStringLiteral("TFrmxiaoSouMinXitonJiDaYinAnRiQi");
    const QString mxDyCap = QStringLiteral("销售明细情况报表打印");
    const QStringList ztRiQi = period + customer + handler + QStringList{zon};
    const QString ztRiQiDy = QStringLiteral("TFrmxiaoSouZenTitonJiDaYinAnRiQi");
    const QString ztDyCap = QStringLiteral("销售整体情况报表打印");
    const QString zb = QStringLiteral("主表");

    // The rows are filled by position, so the values must follow the member order of
    // TonJiChuangKou. Many neighbours are plain strings, and swapping two of them would still
    // compile.
    return {
        {"TFrmSonHuoDanJuTonJi", "送货单据对账", "ShdjTjSname", "ShdjTjMb", L::DanJuDuiZang,
         F::AnRi, noProduct, ShdZbzdSetPro, C, common, "TFrmSonHuoDanJuDuiZangDaYin",
         "送货单对账打印", zb, period + customer + handler, std, "shdzbst"},
        {"TFrmSonHuoMinXiTonJi", "送货明细对账", "ShMxTjSname", "ShMxTjMb", L::MinXiDuiZang,
         F::AnRi, noSettle, ShdMxZbzdSetPro, C, common, "TFrmSonHuoMinXiDuiZangDaYin",
         "送货明细打印", "明细表", period + customer + handler + product, std, "shdMxSt"},

        {"TFrmXiaoSouMinXiTonJiAnRi", "销售明细情况日报表", "XsMxtjAnRSName", "XsMxtjAnRMb",
         L::XiaoSouMinXi, F::AnRi, noSettle, XsMxtjZbzdSetPro, C, common, mxRiQiDy, mxDyCap, zb,
         mxRiQi, std, "shdmxst"},
        {"TFrmXiaoSouMinXiTonJiAnYue", "销售明细情况月报表", "XsMxtjAnYSName", "XsMxtjAnYMb",
         L::XiaoSouMinXi, F::AnYue, noSettle, XsMxtjZbzdSetPro, RiQiLieBiao::AnYue, "今年",
         mxRiQiDy, mxDyCap, zb, mxRiQi, std, "shdmxst"},
        {"TFrmXiaoSouMinXiTonJiAnNian", "销售明细情况年报表", "XsMxtjAnNSName", "XsMxtjAnNMb",
         L::XiaoSouMinXi, F::AnNian, noSettle, XsMxtjZbzdSetPro, RiQiLieBiao::AnNian, "近3年",
         mxRiQiDy, mxDyCap, zb, mxRiQi, std, "shdmxst"},
        {"TFrmXiaoSouMinxiTonJiAnKeHu", "销售明细情况客户报表", "XsMxtjAnKhSName", "XsMxtjAnKhMb",
         L::XiaoSouMinXi, F::AnKeHu, mxNoCustomer, XsMxtjAnKhZbzdSetPro, C, common,
         "TFrmXiaoSouMinXiTonJiAnKehuDaYin", "销售明细情况客户报表", zb,
         period + handler + productThenZon(), std, "shdmxst"},
        {"TFrmXiaoSouMinxiTonJiAnJinSouRen", "销售明细情况经手人报表", "XsMxtjAnJsrSName",
         "XsMxtjAnJsrMb", L::XiaoSouMinXi, F::AnJinSouRen, noSettle, XsMxtjAnJsrZbzdSetPro, C,
         common, "TFrmXiaoSouMinXiTonJiDaYinAnJinSouRen", mxDyCap, zb,
         period + customer + product + QStringList{zon}, std, "shdmxst"},
        {"TFrmXiaoSouMinxiTonJiAnSangPin", "销售明细统计商品报表", "XsMxtjAnSpSName",
         "XsMxtjAnSpMb", L::XiaoSouMinXi, F::AnSangPin, mxNoProduct, XsMxtjAnSpZbzdSetPro, C,
         common, "TFrmXiaoSouMinXiTonJiDaYinAnSangPin", mxDyCap, zb,
         period + customer +
             fields({"JinSouRenMin", "JinSouRenMinGx", "JinSouRenFenLei", "ZonTiaoJian",
                     "JinSouRenHanZiLei"}),
         std, "shdmxst"},

        {"TFrmXiaoSouZenTiTonJiAnRi", "销售整体情况日报表", "XstjAnRSName", "XstjAnRMb",
         L::XiaoSouZenTi, F::AnRi, noProduct, XstjZbzdSetPro, C, common, ztRiQiDy, ztDyCap, zb,
         ztRiQi, zt, "shdzbst"},
        {"TFrmXiaoSouZenTiTonJiAnYue", "销售整体情况月报表", "XstjAnYSName", "XstjAnYMb",
         L::XiaoSouZenTi, F::AnYue, noProduct, XstjZbzdSetPro, RiQiLieBiao::AnYue, "近6月",
         ztRiQiDy, ztDyCap, zb, ztRiQi, zt, "shdzbst"},
        {"TFrmXiaoSouZenTiTonJiAnNian", "销售整体情况年报表", "XstjAnNSName", "XstjAnNMb",
         L::XiaoSouZenTi, F::AnNian, noProduct, XstjZbzdSetPro, RiQiLieBiao::AnNian, "近3年",
         ztRiQiDy, ztDyCap, zb, ztRiQi, zt, "shdzbst"},
        {"TFrmXiaoSouZenTiTonJiAnKeHu", "销售整体情况客户报表", "XstjAnKhSName", "XstjAnKhMb",
         L::XiaoSouZenTi, F::AnKeHu, ztNoCustomer, XstjAnKhZbzdSetPro, C, common,
         "TFrmXiaoSouZenTitonJiDaYinAnKeHu", ztDyCap, zb, period + handler + QStringList{zon}, zt,
         "shdzbst"},
        {"TFrmXiaoSouZenTiTonJiAnJinSouRen", "销售整体情况经手人报表", "XstjAnJsrSName",
         "XstjAnJsrMb", L::XiaoSouZenTi, F::AnJinSouRen, ztNoHandler, XstjAnJsrZbzdSetPro, C,
         common, "TFrmXiaoSouZenTiTonJiDanYinAnJinSouRen", ztDyCap, zb,
         period + customer + QStringList{zon}, zt, "shdzbst"},
    };
}

} // namespace

// Assembles select list, view, where clause and sort in that order. GetSql must supply the select
// part without a from clause, since that is added here.
QString DuiZangSql(const TCols_vm &cols, const QString &stName, const QString &sqlTiaoJian)
{
    QStringList sort;
    if (cols.SortType == MuiltFieldSort) {
        for (int i = 0; i < cols.SortFields.size(); ++i) {
            const QString field = cols.SortFields.at(i).trimmed();
            if (!field.isEmpty()) {
                // Field and direction are paired by index, and blank fields are skipped without
                // shifting the pairs. A missing direction yields an empty string, which trimming
                // removes, leaving the database's default order. Fields ywrq, blank, djje with
                // directions desc, blank, asc give "ywrq desc,djje asc".
                sort << (field + QLatin1Char(' ') + cols.SortValues.value(i)).trimmed();
            }
        }
    } else if (!cols.SortField.trimmed().isEmpty()) {
        sort << (cols.SortField.trimmed() + QLatin1Char(' ') + cols.SortValue).trimmed();
    }
    QString sql =
        cols.GetSql() + QStringLiteral(" from ") + stName + QLatin1Char(' ') + sqlTiaoJian;
    if (!sort.isEmpty()) {
        sql += QStringLiteral(" order by ") + sort.join(QLatin1Char(','));
    }
    return sql;
}

const QList<TonJiChuangKou> &TonJiChuangKouBiao()
{
    // Built on the first call and kept until the program ends. build() reads the constants above,
    // so it must not be reached from the static initialisation of another source file, where they
    // might not exist yet.
    static const QList<TonJiChuangKou> table = build();
    return table;
}

// The comparison is exact and case-sensitive, and the class names in the table mix spellings such
// as MinXi and Minxi, so a name has to be copied precisely. The pointer refers into the shared
// table and must not be deleted.
const TonJiChuangKou *TonJiChuangKouOf(const QString &className)
{
    for (const TonJiChuangKou &w : TonJiChuangKouBiao()) {
        if (w.className == className) {
            return &w;
        }
    }
    return nullptr;
}

// The label column is called rq for every grouping, so a customer report carries the customer name
// under rq. The view names are written out here; changing stName in a table row does not change
// this statement.
QString XiaoSouTonJiSql(const TonJiChuangKou &w, const QString &sqlTiaoJian)
{
    const QString key = QStringLiteral("select ") + groupKey(w.fenZu) + QStringLiteral(" rq, ");
    if (w.leiXin == TonJiLeiXin::XiaoSouMinXi) {
        // The average is total amount over total quantity, not a mean of prices: quantities 2 and
        // 3 with amounts 10 and 20 give 30 / 5 = 6. A zero or null quantity sum is replaced by 1
        // to avoid dividing by zero, so quantities 3 and -3 with amounts 30 and -20 show an
        // average of 10.
        return key +
               QStringLiteral("sum(sl) zsl, sum(je) / iif(coalesce(sum(sl), 0) = 0, 1, "
                              "coalesce(sum(sl), 0)) pjj, sum(je) zje  from shdmxst ") +
               sqlTiaoJian + groupTail(w.fenZu);
    }
    return key +
           QStringLiteral("sum(djje) djze, sum(yhje) yhze, sum(bdys) yinsze, sum(yjje) yisze, "
                          "sum(yjye) YSZYE, sum(yf) yfze from  shdzbst ") +
           sqlTiaoJian + groupTail(w.fenZu);
}

// The reconciliation kinds name columns of the view, while the statistics kinds name the aliases
// made in XiaoSouTonJiSql. Renaming an alias there needs the same change here.
QStringList HeJiZiDuan(TonJiLeiXin leiXin)
{
    switch (leiXin) {
    case TonJiLeiXin::DanJuDuiZang:
        return {"djje", "yhje", "bdys", "yjje", "yf", "yjye"};
    case TonJiLeiXin::MinXiDuiZang:
        return {"sl", "je"};
    case TonJiLeiXin::XiaoSouMinXi:
        return {"zsl", "zje"};
    case TonJiLeiXin::XiaoSouZenTi:
        break;
    }
    return {"djze", "yhze", "yinsze", "yisze", "yszye", "yfze"};
}
