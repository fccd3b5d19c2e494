/*
 * Holds the default columns of each grid kind as constant tables and copies one of them into a
 * column list. setDef picks the table and sort for a kind, and ApplyLbzdSet writes them over the
 * list element by element, taking the decimals from the system settings. The small procedures at
 * the end bind one kind each to the global XtszInfo, which gives them the common signature of
 * TLbzdSetProcedure. The settings are read at the moment of the call, so a list filled earlier
 * keeps its old decimals until its procedure runs again.
 */
#include "client/shell/DefaultColInfos.h"

#include "client/shell/ClientGlobals.h"

#include <span>

namespace {

// Which of the system settings gives a decimal column its decimals.
enum class Dec { None, Price, Quantity, Amount };

// The tables fill this by position, so the member order must not change without changing every
// row. Members left out take the defaults below; to set a late one, a row must spell out all those
// before it, as the rows ending in `false, true` do to reach canInport.
struct ColDef
{
    const char *field;
    // Also the key by which the column dialog finds a column when saving, so no two rows of one
    // table may share a caption.
    const char *caption;
    TSuJuLeiXin_vm type;
    TLieXianShiFangShi show;
    // Has an effect in sjlxXs rows alone; ApplyLbzdSet ignores it for other types.
    Dec dec = Dec::None;
    TLieTianXieFangShi fill = ltxTianXie;
    bool sfzd = false;
    bool canInport = false;
    TAlignment align = taCenter;
};

// The span points into the constant tables below, which live as long as the program, so a SetDef
// can be returned by value.
struct SetDef
{
    const char *sortField; // null: the set leaves the sort alone
    const char *sortValue;
    bool writesCanInport;
    std::span<const ColDef> cols;
};

// Short names that keep the table rows readable. Xs is the column type sjlxXs here, not the
// TSetType value of the same name that the column dialog uses.
constexpr auto Wb = sjlxWb;
constexpr auto Zs = sjlxZs;
constexpr auto Xs = sjlxXs;
constexpr auto Rq = sjlxRq;
constexpr auto Rqsj = sjlxRqsj;
constexpr auto Lj = sjlxLj;
constexpr auto Show = lxsXianShi;
// The column dialog never changes the show state of Must columns, and it does not list Hide
// columns when it edits show states.
constexpr auto Must = lxsBiXian;
constexpr auto Hide = lxsBiYin;

// The remark row is the one row in all the tables with an alignment of its own; the others take
// taCenter.
const ColDef ZtCols[] = {
    {"ZTM", "账套名", Wb, Show},
    {"ZTDIR", "账套文件夹", Wb, Show},
    {"JLRQ", "建立时间", Rqsj, Show},
    {"BZ", "备注", Wb, Show, Dec::None, ltxTianXie, false, false, taLeftJustify},
};

// Every column but the two hidden ones, LBBH and ID, is marked canInport. The unit price takes its
// decimals from the price setting.
const ColDef SpzlCols[] = {
    {"SPMC", "商品名称", Wb, Must, Dec::None, ltxTianXie, false, true},
    {"XHGG", "型号规格", Wb, Must, Dec::None, ltxTianXie, false, true},
    {"DW", "单位", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"DJ", "单价", Xs, Show, Dec::Price, ltxTianXie, false, true},
    {"BZ", "备注", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"LBBH", "类别编号", Wb, Hide},
    {"JM", "助记码", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"ID", "ID", Wb, Hide},
    {"TXM", "条形码", Wb, Must, Dec::None, ltxTianXie, false, true},
};

// The six money columns, YF to YJYE, share the amount setting. WLXX and WLDWXX are also of type
// sjlxXs but name no setting, so their decimals become -1. The hidden columns use their field name
// as caption, which keeps the captions distinct.
const ColDef ShdZbCols[] = {
    {"LSH", "流水号", Wb, Show},
    {"DJBH", "单据编号", Wb, Show},
    {"DDH", "订单号", Wb, Show},
    {"WLDW", "客户名称", Wb, Show},
    {"JSR", "经手人", Wb, Show},
    {"CYDW", "承运单位", Wb, Show},
    {"CYR", "承运人", Wb, Show},
    {"CYDH", "承运电话", Wb, Show},
    {"YDHM", "运单号码", Wb, Show},
    {"YF", "运费", Xs, Show, Dec::Amount},
    {"DJJE", "单据金额", Xs, Show, Dec::Amount},
    {"YHJE", "优惠金额", Xs, Show, Dec::Amount},
    {"BDYS", "本单应收", Xs, Show, Dec::Amount},
    {"YJJE", "本单已收", Xs, Show, Dec::Amount},
    {"YJYE", "应收余额", Xs, Show, Dec::Amount},
    {"YJQ", "已结清", Lj, Show},
    {"FPHM", "发票号码", Wb, Show},
    {"YWRQ", "业务日期", Rq, Show},
    {"LRSJ", "录入时间", Rqsj, Show},
    {"LRY", "录入员", Wb, Show},
    {"BZ", "备注", Wb, Show},
    {"SHR", "审核人", Wb, Show},
    {"YSH", "已审核", Lj, Show},
    {"SHSJ", "审核时间", Wb, Show},
    {"DFDZ", "收货地址", Wb, Show},
    {"DFDH", "收货电话", Wb, Show},
    {"DFLXR", "收货人", Wb, Show},
    {"WLXX", "WLXX", Xs, Hide},
    {"WLDWXX", "WLDWXX", Xs, Hide},
    {"WLDWID", "WLDWID", Wb, Hide},
    {"WLDWLBBH", "WLDWLBBH", Wb, Hide},
    {"JSRID", "JSRID", Wb, Hide},
    {"JSRLBBH", "JSRLBBH", Wb, Hide},
};

// The one table that sets fill states. lsh and XH are ltxBiBuTian, so the dialog leaves them out
// when it edits fill states; the others are ltxBiTian, which saving the dialog never changes.
const ColDef ShdCbCols[] = {
    {"lsh", "lsh", Wb, Hide, Dec::None, ltxBiBuTian},
    {"XH", "序号", Zs, Show, Dec::None, ltxBiBuTian},
    {"SPMC", "商品名称", Wb, Show, Dec::None, ltxBiTian},
    {"XHGG", "型号规格", Wb, Show, Dec::None, ltxBiTian},
    {"DW", "单位", Wb, Show, Dec::None, ltxBiTian},
    {"DJ", "单价", Xs, Show, Dec::Price, ltxBiTian},
    {"SL", "数量", Xs, Show, Dec::Quantity, ltxBiTian},
    // The window computes the amount, so its cells are not edited.
    {"JE", "金额", Xs, Show, Dec::Amount, ltxBiTian, true},
    {"BZ", "备注", Wb, Show, Dec::None, ltxBiTian},
};

// Joins fields of the note with those of its lines, so price, quantity and amount each follow
// their own setting. The three hidden columns stand last.
const ColDef ShdMxZbCols[] = {
    {"LSH", "流水号", Wb, Show},
    {"DJBH", "单据编号", Wb, Show},
    {"DDH", "订单号", Wb, Show},
    {"WLDW", "客户名称", Wb, Show},
    {"JSR", "经手人", Wb, Show},
    {"YWRQ", "业务日期", Rq, Show},
    {"YSH", "已审核", Lj, Show},
    {"XH", "序号", Zs, Show},
    {"SPMC", "商品名称", Wb, Show},
    {"XHGG", "型号规格", Wb, Show},
    {"DW", "单位", Wb, Show},
    {"DJ", "单价", Xs, Show, Dec::Price},
    {"SL", "数量", Xs, Show, Dec::Quantity},
    {"JE", "金额", Xs, Show, Dec::Amount},
    {"BZ", "备注", Wb, Show},
    {"WLDWLBBH", "WLDWLBBH", Wb, Hide},
    {"JSRLBBH", "JSRLBBH", Wb, Hide},
    {"SPLBBH", "SPLBBH", Wb, Hide},
};

// The overall statistics: the grouping key, then six sums.
#define XSTJ_SUMS                                                                                  \
    {"DJZE", "单据总额", Xs, Show, Dec::Amount}, {"YHZE", "优惠总额", Xs, Show, Dec::Amount},      \
        {"YinSZE", "应收总额", Xs, Show, Dec::Amount},                                             \
        {"YiSZE", "已收总额", Xs, Show, Dec::Amount},                                              \
        {"YSZYE", "应收总余额", Xs, Show, Dec::Amount},                                            \
    {                                                                                              \
        "YFZE", "运费总额", Xs, Show, Dec::Amount                                                  \
    }

// The grouping key stands first and is Must, so the dialog cannot hide it. All three tables call
// it RQ, or rq, whatever it holds: by customer or by salesperson, only the caption tells the user
// what the values are.
const ColDef XstjCols[] = {{"RQ", "日期", Wb, Must}, XSTJ_SUMS};
const ColDef XstjAnKhCols[] = {{"rq", "客户名称", Wb, Must}, XSTJ_SUMS};
const ColDef XstjAnJsrCols[] = {{"rq", "经手人姓名", Wb, Must}, XSTJ_SUMS};

// The detail statistics: the grouping key, quantity, average price and amount.
#define XSMXTJ_SUMS                                                                                \
    {"ZSL", "总数量", Xs, Show, Dec::Quantity}, {"PJJ", "均价", Xs, Show, Dec::Price},             \
    {                                                                                              \
        "zje", "总金额", Xs, Show, Dec::Amount                                                     \
    }

// All four tables use the field RQ for the key and differ in nothing but its caption.
const ColDef XsMxtjCols[] = {{"RQ", "日期", Wb, Must}, XSMXTJ_SUMS};
const ColDef XsMxtjAnKhCols[] = {{"RQ", "客户名称", Wb, Must}, XSMXTJ_SUMS};
const ColDef XsMxtjAnJsrCols[] = {{"RQ", "经手人姓名", Wb, Must}, XSMXTJ_SUMS};
const ColDef XsMxtjAnSpCols[] = {{"RQ", "商品", Wb, Must}, XSMXTJ_SUMS};

#undef XSTJ_SUMS
#undef XSMXTJ_SUMS

// The row order is the default column order, since ApplyLbzdSet copies by index. As with the
// products, LBBH and ID are hidden and not marked canInport.
const ColDef WldwCols[] = {
    {"DWMC", "客户名称", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"KHH", "开户行", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"ZH", "账号", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"SH", "税号", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"LXR", "联系人", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"LXDH", "联系电话", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"LXDZ", "联系地址", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"DZYX", "电子邮箱", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"BZ", "备注", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"LBBH", "类别编号", Wb, Hide},
    {"JM", "助记码", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"ID", "ID", Wb, Hide},
    {"CZ", "传真", Wb, Show, Dec::None, ltxTianXie, false, true},
};

// KDL, MM and QX are hidden like LBBH and ID, so the dialog does not offer them for display, and
// none of the five is marked canInport.
const ColDef YgzlCols[] = {
    {"YGXM", "员工姓名", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"XB", "性别", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"CSRQ", "出生日期", Rq, Show, Dec::None, ltxTianXie, false, true},
    {"RQRQ", "入企日期", Rq, Show, Dec::None, ltxTianXie, false, true},
    {"SFZH", "身份证号", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"SJHM", "手机号码", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"DZYJ", "电子邮件", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"BZ", "备注", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"LBBH", "类别编号", Wb, Hide},
    {"JM", "助记码", Wb, Show, Dec::None, ltxTianXie, false, true},
    {"KDL", "可登录", Xs, Hide},
    {"MM", "密码", Wb, Hide},
    {"QX", "权限", Wb, Hide},
    {"ID", "ID", Wb, Hide},
};

// Products, customers and employees are the sets that write CanInport. The statistics and the
// lines with their master's data name no sort.
SetDef setDef(LbzdSetKind kind)
{
    // Without a default label, compilers can warn when a new kind has no case here.
    switch (kind) {
    case LbzdSetKind::Zt:
        return {"ZTM", "DESC", false, ZtCols};
    case LbzdSetKind::Spzl:
        return {"SPMC", "DESC", true, SpzlCols};
    case LbzdSetKind::ShdZb:
        return {"LSH", "DESC", false, ShdZbCols};
    case LbzdSetKind::ShdCb:
        return {"XH", "ASC", false, ShdCbCols};
    case LbzdSetKind::ShdMxZb:
        return {nullptr, nullptr, false, ShdMxZbCols};
    case LbzdSetKind::Xstj:
        return {nullptr, nullptr, false, XstjCols};
    case LbzdSetKind::XsMxtj:
        return {nullptr, nullptr, false, XsMxtjCols};
    case LbzdSetKind::XsMxtjAnKh:
        return {nullptr, nullptr, false, XsMxtjAnKhCols};
    case LbzdSetKind::XsMxtjAnJsr:
        return {nullptr, nullptr, false, XsMxtjAnJsrCols};
    case LbzdSetKind::XsMxtjAnSp:
        return {nullptr, nullptr, false, XsMxtjAnSpCols};
    case LbzdSetKind::XstjAnKh:
        return {nullptr, nullptr, false, XstjAnKhCols};
    case LbzdSetKind::XstjAnJsr:
        return {nullptr, nullptr, false, XstjAnJsrCols};
    case LbzdSetKind::Wldw:
        return {"DWMC", "DESC", true, WldwCols};
    case LbzdSetKind::Ygzl:
        return {"YGXM", "DESC", true, YgzlCols};
    }
    // Reached by a number outside the enum; the empty span then makes ApplyLbzdSet shrink the list
    // to no columns.
    return {nullptr, nullptr, false, {}};
}

// With DanJiaXiaoSu at 2, a Dec::Price column gets 2; Dec::None gives -1, the same value
// ApplyLbzdSet writes for columns that are not sjlxXs.
int decimalsOf(Dec dec, const TXtszInfo &settings)
{
    switch (dec) {
    case Dec::Price:
        return settings.DanJiaXiaoSu;
    case Dec::Quantity:
        return settings.SuLiangXiaoSu;
    case Dec::Amount:
        return settings.JinEXiaoSu;
    case Dec::None:
        break;
    }
    return -1;
}

} // namespace

// May run on a fresh or a used list. A list of 4 columns given the 9 product columns keeps its
// first 4 elements and gains 5; a longer list loses its tail.
void ApplyLbzdSet(TCols_vm &Lbzd, LbzdSetKind kind, const TXtszInfo &settings)
{
    const SetDef def = setDef(kind);
    // A set without a sort leaves whatever sort the list had before.
    if (def.sortField) {
        const QString field = QString::fromUtf8(def.sortField);
        const QString value = QString::fromUtf8(def.sortValue);
        // The sort is written both as one-element lists and as single values, and the two forms
        // must agree.
        Lbzd.SortFields = TStrArr_vm{field};
        Lbzd.SortValues = TStrArr_vm{value};
        Lbzd.SortField = field;
        Lbzd.SortValue = value;
        Lbzd.SortType = SingleFieldSort;
    }
    // Elements kept from before keep their Xh; new ones start zeroed.
    Lbzd.ColInfos.resize(qsizetype(def.cols.size()));
    // Copies by index, not by field: after the user has reordered a list, element 0 becomes the
    // table's first column again but keeps the Xh it had. The saved layout therefore has to be
    // read after this call, not before it.
    for (qsizetype i = 0; i < Lbzd.ColInfos.size(); ++i) {
        const ColDef &c = def.cols[size_t(i)];
        TColInfo_vm &col = Lbzd.ColInfos[i];
        col.DbZdm = QString::fromUtf8(c.field);
        col.CxXsm = QString::fromUtf8(c.caption);
        // Every column starts at the same width, so a second call also wipes widths the user had
        // set.
        col.Lk = 80;
        col.Dqfs = c.align;
        col.Sjlx = c.type;
        col.XSFS = c.show;
        col.XSWS = c.type == sjlxXs ? decimalsOf(c.dec, settings) : -1;
        col.SFZD = c.sfzd;
        col.TXfs = c.fill;
        // For the other sets, kept elements hold on to the flag they already had.
        if (def.writesCanInport)
            col.CanInport = c.canInport;
    }
}

// Takes the list alone, so that a window can keep a pointer to it as a TLbzdSetProcedure. XtszInfo
// must hold the account set's settings before the call, because the decimals are copied and not
// looked up later.
void ZtLbzdSetPro(TCols_vm &Lbzd)
{
    ApplyLbzdSet(Lbzd, LbzdSetKind::Zt, XtszInfo);
}

void SpzlLbzdSetPro(TCols_vm &Lbzd)
{
    ApplyLbzdSet(Lbzd, LbzdSetKind::Spzl, XtszInfo);
}

void ShdZbzdSetPro(TCols_vm &Lbzd)
{
    ApplyLbzdSet(Lbzd, LbzdSetKind::ShdZb, XtszInfo);
}

// The line set is the one sorted "ASC", by XH; the other sets that name a sort use "DESC".
void ShdCbzdSetPro(TCols_vm &Lbzd)
{
    ApplyLbzdSet(Lbzd, LbzdSetKind::ShdCb, XtszInfo);
}

void ShdMxZbzdSetPro(TCols_vm &Lbzd)
{
    ApplyLbzdSet(Lbzd, LbzdSetKind::ShdMxZb, XtszInfo);
}

void XstjZbzdSetPro(TCols_vm &Lbzd)
{
    ApplyLbzdSet(Lbzd, LbzdSetKind::Xstj, XtszInfo);
}

void XsMxtjZbzdSetPro(TCols_vm &Lbzd)
{
    ApplyLbzdSet(Lbzd, LbzdSetKind::XsMxtj, XtszInfo);
}

// Has four columns like the other detail statistics, so changing from one grouping to another on
// the same list neither adds nor removes elements.
void XsMxtjAnKhZbzdSetPro(TCols_vm &Lbzd)
{
    ApplyLbzdSet(Lbzd, LbzdSetKind::XsMxtjAnKh, XtszInfo);
}

void XsMxtjAnJsrZbzdSetPro(TCols_vm &Lbzd)
{
    ApplyLbzdSet(Lbzd, LbzdSetKind::XsMxtjAnJsr, XtszInfo);
}

void XsMxtjAnSpZbzdSetPro(TCols_vm &Lbzd)
{
    ApplyLbzdSet(Lbzd, LbzdSetKind::XsMxtjAnSp, XtszInfo);
}

// Has the same seven columns as the statistics by date, but its key field is spelled rq in lower
// case, which matters to code that compares DbZdm with regard to case.
void XstjAnKhZbzdSetPro(TCols_vm &Lbzd)
{
    ApplyLbzdSet(Lbzd, LbzdSetKind::XstjAnKh, XtszInfo);
}

void XstjAnJsrZbzdSetPro(TCols_vm &Lbzd)
{
    ApplyLbzdSet(Lbzd, LbzdSetKind::XstjAnJsr, XtszInfo);
}

void WldwLbzdSetPro(TCols_vm &Lbzd)
{
    ApplyLbzdSet(Lbzd, LbzdSetKind::Wldw, XtszInfo);
}

// No column here takes decimals from the settings: KDL is the only sjlxXs one and names none, so a
// changed setting does not alter this set.
void YgzlLbzdSetPro(TCols_vm &Lbzd)
{
    ApplyLbzdSet(Lbzd, LbzdSetKind::Ygzl, XtszInfo);
}
