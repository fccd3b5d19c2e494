/*
 * Turns the filter values of a window into a where clause, a readable description and a one-row
 * data packet. ZhunBeiTiaoJian has to run first, because the checks treat a name of blanks as
 * filled in. SqlTiaoJian then validates and builds clause and description, TiaoJianJiLu turns the
 * same values plus that description into named fields, and TiaoJianJiLuPacket gives those fields
 * types and widths. Groups that are hidden, or that the window kind cannot have, are masked out
 * and add no condition.
 */
#include "client/reports/TonJiTiaoJian.h"

#include "platform/db/DataPacket.h"
#include "shared/SqlText.h"
#include "shared/TextCodec.h"

#include <QDateTime>
#include <QHash>

namespace {

const QString buXian = QStringLiteral("不限");
const QString wu = QStringLiteral("无");
// Every piece of the description ends with this separator, and SqlTiaoJian cuts the last one off.
const QString qie = QStringLiteral(" 且 ");

// Groups a window kind can offer at all.
TiaoJianZu kindGroups(TonJiLeiXin leiXin, const TiaoJianZu &zu)
{
    // Starts from the shown groups and only switches flags off, so a hidden group can never come
    // back here. Document reconciliation and overall statistics lose the product group; the two
    // detail kinds lose settlement and audit.
    TiaoJianZu out = zu;
    if (leiXin == TonJiLeiXin::DanJuDuiZang || leiXin == TonJiLeiXin::XiaoSouZenTi) {
        out.sangPin = false;
    }
    if (leiXin == TonJiLeiXin::MinXiDuiZang || leiXin == TonJiLeiXin::XiaoSouMinXi) {
        out.zangKuanSenHe = false;
    }
    return out;
}

// Changes only a to z. Chinese, full-width and accented characters stay as they are, and the
// length cannot change.
QString upperLatin(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            c = QChar(c.unicode() - 'a' + 'A');
        }
    }
    return out;
}

// The relation, the category path and the list of subcategories are left as they came.
void trimGroup(MinFenLeiTiaoJian &g)
{
    g.minCen = g.minCen.trimmed();
    g.fenLeiBianHao = g.fenLeiBianHao.trimmed();
}

QString categoryList(const QString &code, const QStringList &subtree)
{
    // An empty subtree falls back to the code itself, so the clause never becomes "in ()", which
    // is not valid SQL. A filled subtree is used alone: it must contain the chosen code too if
    // rows filed directly under that code are to match.
    const QStringList &codes = subtree.isEmpty() ? QStringList{code} : subtree;
    QStringList quoted;
    for (const QString &c : codes) {
        quoted << SqlQuoted(c);
    }
    return quoted.join(QLatin1Char(','));
}

// Collects the clause and its description side by side, so each condition is added to both or to
// neither. An unknown relation is noted in error and building goes on; SqlTiaoJian looks at error
// at the end and then discards the partial result.
struct Builder
{
    QString sql;
    QString text;
    QString error;

    // Relation 等于 with value A on column wldw adds " and wldw ='A'" to the clause and “客户名称”等于“A”
    // to the description. The value is quoted only for SQL; the description shows it as typed.
    // Column names are inserted unquoted, so they must be constants from the code.
    void name(const QString &column, const QString &guanXi, const QString &value,
              const QString &caption)
    {
        QString fragment;
        if (!GuanXiSql(guanXi, value, &fragment)) {
            error = QStringLiteral("关系错误！");
            return;
        }
        sql += QStringLiteral(" and ") + column + QLatin1Char(' ') + fragment;
        text += caption + guanXi + QStringLiteral("“") + value + QStringLiteral("”") + qie;
    }

    // The clause compares category codes while the description shows the readable path, so code
    // and path must belong to the same category. Including subcategories gives an "in" list;
    // otherwise a single code is compared.
    void category(const QString &inColumn, const QString &eqColumn, bool hanZi, const QString &code,
                  const QStringList &subtree, const QString &path, const QString &caption)
    {
        if (hanZi) {
            sql += QStringLiteral(" and ") + inColumn + QStringLiteral(" in (") +
                   categoryList(code, subtree) + QLatin1Char(')');
            text += caption + QStringLiteral("包含于“");
        } else {
            sql += QStringLiteral(" and ") + eqColumn + QStringLiteral(" = ") + SqlQuoted(code);
            text += caption + QStringLiteral("等于“");
        }
        text += path + QStringLiteral("”") + qie;
    }

    // A group that is not ticked adds nothing. A ticked one filters either by name or by category,
    // not by both.
    void group(const MinFenLeiTiaoJian &g, const QString &nameColumn, const QString &inColumn,
               const QString &eqColumn, const QString &nameCaption, const QString &catCaption)
    {
        if (!g.xuanZe) {
            return;
        }
        if (g.anMinCen) {
            name(nameColumn, g.guanXi, g.minCen, nameCaption);
        } else {
            category(inColumn, eqColumn, g.hanZiFenLei, g.fenLeiBianHao, g.ziFenLeiBianHao,
                     g.fenLeiLuJin, catCaption);
        }
    }
};

// Limits count GBK bytes, where a Chinese character takes two: 已结清 exactly fills a limit of 6, and
// a handler name of 20 holds ten such characters. The limits must agree with the widths in
// TiaoJianJiLuPacket.
QVariant cut(const QString &text, int bytes)
{
    return CutToGbkBytes(text, bytes);
}

// A hidden group gives null in all four fields. A visible one that does not filter gives 不限 for
// name and category and 无 for the relation. When filtering by name, the category still reads 不限,
// and the other way round.
void groupFields(QList<TiaoJianZiDuan> &out, const MinFenLeiTiaoJian &g, bool visible, bool danWei)
{
    const bool byName = visible && g.xuanZe && g.anMinCen;
    const bool byCat = visible && g.xuanZe && !g.anMinCen;
    const QVariant gx = visible ? cut(byName ? g.guanXi : wu, 10) : QVariant();
    const QVariant name = visible ? cut(byName ? g.minCen : buXian, danWei ? 200 : 20) : QVariant();
    const QVariant cat =
        visible ? cut(byCat ? g.fenLeiLuJin : buXian, danWei ? 500 : 200) : QVariant();
    // The subcategory flag is recorded for every visible group, even when the group is not ticked
    // or filters by name.
    const QVariant hanZi = visible ? QVariant(g.hanZiFenLei) : QVariant();
    if (danWei) {
        out << TiaoJianZiDuan{"WangLaiDanWeiMinGx", gx} << TiaoJianZiDuan{"WangLaiDanWeiMin", name}
            << TiaoJianZiDuan{"WangLaiDanWeiFenLei", cat}
            << TiaoJianZiDuan{"WangLaiDanWeiHanZiLei", hanZi};
    } else {
        out << TiaoJianZiDuan{"JinSouRenMin", name} << TiaoJianZiDuan{"JinSouRenMinGx", gx}
            << TiaoJianZiDuan{"JinSouRenFenLei", cat} << TiaoJianZiDuan{"JinSouRenHanZiLei", hanZi};
    }
}

// Follows the same null, 不限 and 无 scheme as groupFields, but name and model each have their own
// tick and can both be filled in.
void productFields(QList<TiaoJianZiDuan> &out, const SangPinTiaoJian &p, bool visible)
{
    const bool bySp = visible && p.xuanZe && p.anSangPin;
    const bool byName = bySp && p.pinMinXuanZe;
    const bool byModel = bySp && p.xinHaoXuanZe;
    const bool byCat = visible && p.xuanZe && !p.anSangPin;
    const auto v = [visible](const QVariant &value) { return visible ? value : QVariant(); };
    out << TiaoJianZiDuan{"PinMin", v(cut(byName ? p.pinMin : buXian, 200))}
        << TiaoJianZiDuan{"PinMinGx", v(cut(byName ? p.pinMinGuanXi : wu, 10))}
        << TiaoJianZiDuan{"XinHao", v(cut(byModel ? p.xinHao : buXian, 100))}
        << TiaoJianZiDuan{"XinHaoGx", v(cut(byModel ? p.xinHaoGuanXi : wu, 10))}
        << TiaoJianZiDuan{"SangPinFenLei", v(cut(byCat ? p.fenLeiLuJin : buXian, 500))}
        << TiaoJianZiDuan{"SangPinHanZiLei", v(p.hanZiFenLei)};
}

// Month and day are not padded, so 5 March 2024 reads 2024/3/5. This form is for the description;
// the clause takes its dates from SqlDate.
QString slashDate(const QDate &d)
{
    return QStringLiteral("%1/%2/%3").arg(d.year()).arg(d.month()).arg(d.day());
}

} // namespace

// Changes the condition in place, and a second run has no further effect. Trimming covers every
// group, hidden or not, while the upper-casing below is limited to the overall statistics.
void ZhunBeiTiaoJian(TonJiTiaoJian &t, TonJiLeiXin leiXin, const TiaoJianZu &zu)
{
    trimGroup(t.danWei);
    trimGroup(t.jinSouRen);
    t.sangPin.pinMin = t.sangPin.pinMin.trimmed();
    t.sangPin.xinHao = t.sangPin.xinHao.trimmed();
    t.sangPin.fenLeiBianHao = t.sangPin.fenLeiBianHao.trimmed();
    if (leiXin != TonJiLeiXin::XiaoSouZenTi)
        return;
    // Only a name that is compared is turned; an edit the statistic ignores stays as typed.
    if (zu.danWei && t.danWei.xuanZe && t.danWei.anMinCen)
        t.danWei.minCen = upperLatin(t.danWei.minCen);
    if (zu.jinSouRen && t.jinSouRen.xuanZe && t.jinSouRen.anMinCen)
        t.jinSouRen.minCen = upperLatin(t.jinSouRen.minCen);
}

// Returns the first problem found, or an empty string when all is well. Equal dates pass, so a
// single day is a valid period. Groups switched off in zu are not checked, so leftover input in
// them cannot block a query.
QString TiaoJianJianCha(const TonJiTiaoJian &t, const TiaoJianZu &zu)
{
    if (!t.qiRi.isValid() || !t.zhiRi.isValid() || t.qiRi > t.zhiRi) {
        return QStringLiteral("统计时间段中止日应该大于等于起日！");
    }
    if (zu.danWei && t.danWei.xuanZe) {
        if (t.danWei.anMinCen && t.danWei.minCen.isEmpty()) {
            return QStringLiteral("选择了按客户名称统计，则客户名称不能为空！");
        }
        if (!t.danWei.anMinCen && t.danWei.fenLeiBianHao.isEmpty()) {
            return QStringLiteral("选择了按客户分类统计，则必须指定客户分类！");
        }
    }
    if (zu.jinSouRen && t.jinSouRen.xuanZe) {
        if (t.jinSouRen.anMinCen && t.jinSouRen.minCen.isEmpty()) {
            return QStringLiteral("选择了按经手人名统计，则经手人姓名不能为空！");
        }
        if (!t.jinSouRen.anMinCen && t.jinSouRen.fenLeiBianHao.isEmpty()) {
            return QStringLiteral("选择了按经手人分类统计，则必须指定经手人分类！");
        }
    }
    if (zu.sangPin && t.sangPin.xuanZe) {
        if (t.sangPin.anSangPin && t.sangPin.pinMin.isEmpty()) {
            return QStringLiteral("选择了按商品名统计，则商品名不能为空！");
        }
        if (!t.sangPin.anSangPin && t.sangPin.fenLeiBianHao.isEmpty()) {
            return QStringLiteral("选择了按商品分类统计，则必须指定商品分类！");
        }
    }
    return QString();
}

// Writes the operator and value without the column, which Builder::name puts in front. The
// fragment pointer must not be null. Only these four words are accepted; any other clears the
// fragment and returns false.
bool GuanXiSql(const QString &guanXi, const QString &text, QString *fragment)
{
    if (guanXi == QStringLiteral("等于")) {
        *fragment = QStringLiteral("=") + SqlQuoted(text);
    } else if (guanXi == QStringLiteral("包含")) {
        *fragment = QStringLiteral(" like ") + SqlLikeContains(text);
    } else if (guanXi == QStringLiteral("不等于")) {
        *fragment = QStringLiteral("<>") + SqlQuoted(text);
    } else if (guanXi == QStringLiteral("不包含")) {
        *fragment = QStringLiteral(" not like ") + SqlLikeContains(text);
    } else {
        fragment->clear();
        return false;
    }
    return true;
}

TiaoJianJieGuo SqlTiaoJian(const TonJiTiaoJian &t, TonJiLeiXin leiXin, const TiaoJianZu &shown)
{
    const TiaoJianZu zu = kindGroups(leiXin, shown);
    TiaoJianJieGuo out;
    // The check uses the masked groups, as the building below does, so both judge the same
    // conditions. Any message ends the work before a clause is returned.
    out.message = TiaoJianJianCha(t, zu);
    if (!out.message.isEmpty()) {
        return out;
    }
    const QString q = SqlDate(t.qiRi);
    const QString z = SqlDate(t.zhiRi);
    Builder b;
    // Both forms select the same rows; only the order of the conditions differs.
    if (leiXin == TonJiLeiXin::DanJuDuiZang) {
        b.sql = " where yx = 1 and ywrq >= " + q + " and ywrq <=" + z;
    } else {
        b.sql = " where ywrq >= " + q + " and ywrq <=" + z + " and yx = 1";
    }
    b.text = "“日期范围”在“" + slashDate(t.qiRi) + "至" + slashDate(t.zhiRi) + "”" + qie;
    if (zu.zangKuanSenHe && t.zangKuanXuanZe) {
        // Any value other than 已结清 counts as not settled.
        const bool jieQing = t.zangKuan == QStringLiteral("已结清");
        b.sql += jieQing ? QStringLiteral(" and yjq = 1") : QStringLiteral(" and yjq = 0");
        b.text += (jieQing ? QStringLiteral("“款项已结清”") : QStringLiteral("“款项未结清”")) + qie;
    }
    if (zu.zangKuanSenHe && t.senHeXuanZe) {
        // Here the test is the other way round: any value other than 未审核 counts as audited.
        const bool wei = t.senHe == QStringLiteral("未审核");
        b.sql += wei ? QStringLiteral(" and ysh = 0") : QStringLiteral(" and ysh = 1");
        b.text += (wei ? QStringLiteral("“单据未审核”") : QStringLiteral("“单据已审核”")) + qie;
    }
    if (zu.danWei) {
        b.group(t.danWei, "wldw", "WLDWLBBH", "WLDWLBBH", "“客户名称”", "“客户分类”");
    }
    if (zu.jinSouRen) {
        // The spelling differs only in case, and unquoted SQL identifiers ignore case, so both
        // name the same column.
        const QString in = leiXin == TonJiLeiXin::MinXiDuiZang ? "JsRLBBH" : "JSRLBBH";
        b.group(t.jinSouRen, "jsr", in, "JSRLBBH", "“经手人”", "“经手人分类”");
    }
    // Products bypass Builder::group because name and model can apply together, giving two
    // conditions joined by "and".
    const SangPinTiaoJian &p = t.sangPin;
    if (zu.sangPin && p.xuanZe) {
        if (p.anSangPin) {
            if (p.pinMinXuanZe) {
                b.name("spmc", p.pinMinGuanXi, p.pinMin, "“商品名称”");
            }
            if (p.xinHaoXuanZe) {
                b.name("xhgg", p.xinHaoGuanXi, p.xinHao, "“型号规格”");
            }
        } else {
            b.category("SPLBBH", "SPLBBH", p.hanZiFenLei, p.fenLeiBianHao, p.ziFenLeiBianHao,
                       p.fenLeiLuJin, "“商品分类”");
        }
    }
    if (!b.error.isEmpty()) {
        out.message = b.error;
        return out;
    }
    // The date part is always present and ends with the separator, so there is always one to
    // remove.
    b.text.chop(qie.size());
    out.ok = true;
    out.sqlTiaoJian = b.sql;
    // Only the statistics kinds receive the description; for the reconciliations it is left unset.
    if (leiXin == TonJiLeiXin::XiaoSouMinXi || leiXin == TonJiLeiXin::XiaoSouZenTi) {
        out.caXunTiaoJian = b.text;
    }
    return out;
}

QList<TiaoJianZiDuan> TiaoJianJiLu(const TonJiTiaoJian &t, TonJiLeiXin leiXin,
                                   const TiaoJianZu &shown, const QString &caXunTiaoJian)
{
    const bool tonJi = leiXin == TonJiLeiXin::XiaoSouMinXi || leiXin == TonJiLeiXin::XiaoSouZenTi;
    // The reconciliation writes every group it declares; the statistics only visible ones.
    const TiaoJianZu zu = tonJi ? kindGroups(leiXin, shown) : TiaoJianZu{};
    QList<TiaoJianZiDuan> out;
    out << TiaoJianZiDuan{"QiRi", t.qiRi} << TiaoJianZiDuan{"ZhiRi", t.zhiRi};
    // These two are masked by the shown groups even for a reconciliation. The detail
    // reconciliation therefore records 不限 here, whatever ticks remain in the condition.
    const bool jq = t.zangKuanXuanZe && kindGroups(leiXin, shown).zangKuanSenHe;
    const bool sh = t.senHeXuanZe && kindGroups(leiXin, shown).zangKuanSenHe;
    const auto v = [&](const QVariant &value) { return zu.zangKuanSenHe ? value : QVariant(); };
    out << TiaoJianZiDuan{"ZangKuanZuangTai", v(cut(jq ? t.zangKuan : buXian, 6))}
        << TiaoJianZiDuan{"SenHeZuangTai", v(cut(sh ? t.senHe : buXian, 6))};
    if (tonJi) {
        out << TiaoJianZiDuan{"ZonTiaoJian", cut(caXunTiaoJian, 1024)};
    }
    groupFields(out, t.danWei, zu.danWei, true);
    groupFields(out, t.jinSouRen, zu.jinSouRen, false);
    // The other two kinds get no product fields at all, whereas a detail window that hides the
    // group gets them with null values.
    if (leiXin == TonJiLeiXin::MinXiDuiZang || leiXin == TonJiLeiXin::XiaoSouMinXi) {
        productFields(out, t.sangPin, kindGroups(leiXin, shown).sangPin);
    }
    return out;
}

// Builds a packet with one row and derives each column's type from the field name. Definitions and
// values are appended in the same pass, so their positions always match.
platform::db::DataPacket TiaoJianJiLuPacket(const QList<TiaoJianZiDuan> &fields)
{
    using platform::OleVariant;
    using platform::db::FieldType;
    static const QHash<QString, int> widths = {
        {"ZangKuanZuangTai", 6},   {"SenHeZuangTai", 6},
        {"ZonTiaoJian", 1024},     {"WangLaiDanWeiMinGx", 10},
        {"WangLaiDanWeiMin", 200}, {"WangLaiDanWeiFenLei", 500},
        {"JinSouRenMin", 20},      {"JinSouRenMinGx", 10},
        {"JinSouRenFenLei", 200},  {"PinMin", 200},
        {"PinMinGx", 10},          {"XinHao", 100},
        {"XinHaoGx", 10},          {"SangPinFenLei", 500}};
    platform::db::DataPacket p;
    QList<OleVariant> row;
    for (const TiaoJianZiDuan &f : fields) {
        platform::db::FieldDef def{f.name};
        OleVariant value;
        if (f.name == u"QiRi" || f.name == u"ZhiRi") {
            def.type = FieldType::Date;
            if (!f.value.isNull())
                value = OleVariant(QDateTime(f.value.toDate(), QTime(0, 0)));
        } else if (f.name.endsWith(u"HanZiLei")) {
            // The name ending decides the type: a new yes/no field must end in HanZiLei, or it
            // will be stored as text.
            def.type = FieldType::Boolean;
            if (!f.value.isNull())
                value = OleVariant(f.value.toBool());
        } else {
            // A text field missing from the table above gets width 200, so a new field with
            // another limit needs an entry there.
            def.size = widths.value(f.name, 200);
            if (!f.value.isNull())
                value = OleVariant(f.value.toString());
        }
        p.fields << def;
        // A null field leaves value unset and is stored as an explicit null, so the row keeps one
        // entry per column.
        row << (value.isEmpty() ? OleVariant::null() : value);
    }
    p.rows << row;
    return p;
}
