/*
 * Does the arithmetic, checks and SQL text of a delivery note on plain strings, without touching a
 * widget or running a query. Cell texts go through calcLine to a formatted amount, the amounts go
 * through calcTotals to the note's totals, and the refusal functions answer a message, or an empty
 * string when they find nothing to refuse. saveSql turns the header and rows into an ordered list
 * of statements. Overflow in products and sums arrives as std::overflow_error and leaves as a flag
 * or nullopt.
 */
#include "client/documents/SonHuoDanLogic.h"

#include "shared/SqlText.h"

#include <stdexcept>

using platform::Currency;

namespace shd {

// Blank and unreadable text both come back as 0, so a caller that must tell them apart has to
// parse for itself, as calcLine and badNumberCells do.
Currency cellValue(const QString &text)
{
    return Currency::parse(text.trimmed()).value_or(Currency());
}

LineAmounts calcLine(const QString &name, const QString &dj, const QString &sl, Decimals d)
{
    LineAmounts out;
    if (name.trimmed().isEmpty())
        return out;
    // Empty counts 0; other text that does not parse stays as typed for the user to mend.
    const auto read = [](const QString &cell) {
        const QString t = cell.trimmed();
        return t.isEmpty() ? std::optional<Currency>(Currency()) : Currency::parse(t);
    };
    const std::optional<Currency> price = read(dj);
    const std::optional<Currency> qty = read(sl);
    out.badPrice = !price;
    out.badQty = !qty;
    // Each of the two is formatted even when the other is bad.
    out.dj = price ? price->rounded(d.dj).toString(d.dj) : dj.trimmed();
    out.sl = qty ? qty->rounded(d.sl).toString(d.sl) : sl.trimmed();
    if (!price || !qty)
        return out;
    try {
        // Multiplies the rounded values, so the amount agrees with the price and quantity shown:
        // with 2 decimals, 2.344 x 3 becomes 2.34 x 3 = 7.02, not 7.03.
        out.je = price->rounded(d.dj).timesRounded(qty->rounded(d.sl), d.je).toString(d.je);
    } catch (const std::overflow_error &) {
        out.overflow = true;
    }
    return out;
}

std::optional<Currency> sumAmounts(const QStringList &amounts)
{
    Currency sum;
    try {
        for (const QString &a : amounts)
            sum += cellValue(a);
    } catch (const std::overflow_error &) {
        return std::nullopt;
    }
    return sum;
}

Totals calcTotals(const QStringList &amounts, const QString &yhje, int jeDecimals)
{
    Totals t;
    const auto sum = sumAmounts(amounts);
    if (!sum) {
        t.overflow = true;
        return t;
    }
    // The total is rounded before the discount comes off, so the amount due follows from the shown
    // total: amounts 10.50 and 2 with a discount of 0.5 give 12.50 and 12.00.
    const Currency djje = sum->rounded(jeDecimals);
    t.djje = djje.toString(jeDecimals);
    try {
        t.bdys = (djje - cellValue(yhje)).rounded(jeDecimals).toString(jeDecimals);
    } catch (const std::overflow_error &) {
        t.overflow = true;
        t.bdys.clear();
    }
    return t;
}

QStringList priceModeTexts()
{
    return {QStringLiteral("单价为0"), QStringLiteral("预设单价"), QStringLiteral("最后销售价"),
            QStringLiteral("当前单位最后销售价")};
}

// The list position is the enum value, so priceModeTexts must keep the order of PriceMode: the
// third text has index 2 and gives LastSale. Unknown text falls back to Preset.
PriceMode priceModeFromText(const QString &text)
{
    const int i = int(priceModeTexts().indexOf(text));
    return i < 0 ? PriceMode::Preset : PriceMode(i);
}

QString priceQuery(PriceMode mode, const QString &spmc, const QString &xhgg,
                   const QString &customer)
{
    const QString head = QStringLiteral("select first 1 dj from shdmxst where spmc = ") +
                         SqlQuoted(spmc) + QStringLiteral(" and xhgg = ") + SqlQuoted(xhgg);
    // Newest business date first, with the higher lsh winning within one date; "first 1" in the
    // head keeps just that row.
    const QString order = QStringLiteral(" order by ywrq desc, lsh desc");
    if (mode == PriceMode::LastSale)
        return head + order;
    // Without a customer this ends in the empty string, not in the last sale to anybody.
    if (mode == PriceMode::CustomerLastSale && !customer.trimmed().isEmpty())
        return head + QStringLiteral(" and wldw = ") + SqlQuoted(customer.trimmed()) + order;
    return {};
}

QString amountSql(const QString &text, int jeDecimals)
{
    return SqlNumber(cellValue(text), jeDecimals);
}

namespace {

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString masterInsert(const Header &h, const QString &op, int je)
{
    // The values stand in the exact order of the 24 column names below, so a field added to one
    // list needs the same place in the other. Serial and note number go in as placeholders; h.djbh
    // is not used here.
    const QStringList values{SqlQuoted(SerialPlaceholder),
                             SqlQuoted(NumberPlaceholder),
                             SqlQuoted(h.ddh),
                             SqlQuoted(h.wldw),
                             SqlQuoted(h.dflxr),
                             SqlQuoted(h.dfdh),
                             SqlQuoted(h.dfdz),
                             SqlQuoted(h.jsr),
                             SqlQuoted(h.cydw),
                             SqlQuoted(h.cyr),
                             SqlQuoted(h.cydh),
                             SqlQuoted(h.ydhm),
                             amountSql(h.yf, je),
                             amountSql(h.djje, je),
                             amountSql(h.yjje, je),
                             amountSql(h.yhje, je),
                             SqlQuoted(h.fphm),
                             SqlDate(h.ywrq),
                             QStringLiteral("current_timestamp"),
                             SqlQuoted(op),
                             SqlQuoted(h.bz),
                             flag(h.wldwxx),
                             flag(h.wlxx),
                             QStringLiteral("1")};
    return QStringLiteral("insert into Shdzb(lsh, djbh, ddh, wldw, dflxr, dfdh, dfdz, jsr, cydw, "
                          "cyr, cydh, ydhm, yf, djje, yjje, yhje, fphm, ywrq, lrsj, lry, bz, "
                          "wldwxx, wlxx, yx) values (") +
           values.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Unlike the insert, this writes h.djbh as given. lrsj and lry are overwritten, so they tell of
// the latest save, while yx keeps its stored value.
QString masterUpdate(const Header &h, const QString &op, const QString &lsh, int je)
{
    return QStringLiteral("update Shdzb set  djbh = ") + SqlQuoted(h.djbh) +
           QStringLiteral(", ddh = ") + SqlQuoted(h.ddh) + QStringLiteral(", wldw = ") +
           SqlQuoted(h.wldw) + QStringLiteral(", dflxr = ") + SqlQuoted(h.dflxr) +
           QStringLiteral(", dfdh = ") + SqlQuoted(h.dfdh) + QStringLiteral(", dfdz = ") +
           SqlQuoted(h.dfdz) + QStringLiteral(", jsr = ") + SqlQuoted(h.jsr) +
           QStringLiteral(", cydw = ") + SqlQuoted(h.cydw) + QStringLiteral(", cyr = ") +
           SqlQuoted(h.cyr) + QStringLiteral(", cydh = ") + SqlQuoted(h.cydh) +
           QStringLiteral(", ydhm = ") + SqlQuoted(h.ydhm) + QStringLiteral(", yf = ") +
           amountSql(h.yf, je) + QStringLiteral(", djje = ") + amountSql(h.djje, je) +
           QStringLiteral(", yjje = ") + amountSql(h.yjje, je) + QStringLiteral(", yhje = ") +
           amountSql(h.yhje, je) + QStringLiteral(", fphm = ") + SqlQuoted(h.fphm) +
           QStringLiteral(", ywrq = ") + SqlDate(h.ywrq) + QStringLiteral(", wldwxx = ") +
           flag(h.wldwxx) + QStringLiteral(", wlxx = ") + flag(h.wlxx) +
           QStringLiteral(", lrsj = current_timestamp, lry = ") + SqlQuoted(op) +
           QStringLiteral(", bz = ") + SqlQuoted(h.bz) + QStringLiteral(" where lsh = ") +
           SqlQuoted(lsh);
}

} // namespace

// Add and CopyAdd with two named lines give three statements; Modify gives four, because the old
// lines are deleted and written anew. The delete must stay ahead of the inserts, which use the
// same lsh, or it would take the new lines too.
QStringList saveSql(int mode, const Header &h, const QString &operatorName, const QString &lsh,
                    const QList<SaveColumn> &columns, const QList<QStringList> &rows,
                    int jeDecimals, QString *error)
{
    QStringList out;
    if (mode == Add || mode == CopyAdd) {
        out << masterInsert(h, operatorName, jeDecimals);
    } else if (mode == Modify) {
        out << masterUpdate(h, operatorName, lsh, jeDecimals)
            << QStringLiteral("delete from Shdcb where lsh = ") + SqlQuoted(lsh);
    } else {
        if (error)
            *error = QStringLiteral("传入参数错误，无法获得sql！");
        return {};
    }
    QStringList fields;
    for (const SaveColumn &c : columns)
        fields << c.field;
    const QString serial = SqlQuoted(mode == Modify ? lsh : SerialPlaceholder);
    int name = 0;
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(QStringLiteral("SPMC"), Qt::CaseInsensitive) == 0)
            name = i;
    int n = 0;
    for (const QStringList &row : rows) {
        if (row.size() <= name || row.at(name).trimmed().isEmpty())
            continue;
        // xh counts the named rows only, so a skipped row leaves no gap: name, blank, name gives
        // xh 1 and 2. The row number in the error text below is this count as well.
        QStringList values{serial, QString::number(++n)};
        for (int i = 0; i < columns.size(); ++i) {
            // A row shorter than the column list reads as if its missing cells were empty, giving
            // an empty text or 0.
            const QString cell = i < row.size() ? row.at(i).trimmed() : QString();
            if (columns.at(i).isText) {
                values << SqlQuoted(cell);
                continue;
            }
            // Numbers only as formatted from a parsed value; an empty cell is 0.
            const auto number = cell.isEmpty() ? std::optional<QString>(SqlNumber({}, 0))
                                               : SqlNumberFromText(cell, columns.at(i).decimals);
            // One bad cell drops the whole list, so the caller never gets part of a save.
            if (!number) {
                if (error)
                    *error = QStringLiteral("设置sql语句失败！") +
                             QStringLiteral("第%1行“%2”不是数字").arg(n).arg(cell);
                return {};
            }
            values << *number;
        }
        out << QStringLiteral("insert into Shdcb(lsh, xh, ") + fields.join(QLatin1Char(',')) +
                   QStringLiteral(") values (") + values.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return out;
}

QString cmdSql(const QString &selectList, int mode, const QString &lsh)
{
    // Outside Modify the note is looked up by the same placeholder that masterInsert writes, so
    // the two must stay equal.
    return selectList + QStringLiteral(" from Shdzbst where lsh = ") +
           SqlQuoted(mode == Modify ? lsh : SerialPlaceholder);
}

QStringList loadSql(const QString &zbSelect, const QString &cbSelect, const QString &lsh)
{
    return {zbSelect + QStringLiteral(" from Shdzbst where lsh = ") + SqlQuoted(lsh),
            cbSelect + QStringLiteral(" from Shdcb where lsh = ") + SqlQuoted(lsh) +
                QStringLiteral(" order by xh")};
}

QString mapSaveError(const QString &serverText)
{
    // Both sides are lower-cased to match in any case, which is why the general message at the end
    // shows the server text in lower case. A foreign key error naming neither ygzl nor wldw ends
    // there too.
    const QString t = serverText.toLower();
    const auto has = [&](const char *phrase) {
        return t.contains(QString::fromLatin1(phrase).toLower());
    };
    if (has("FOREIGN KEY")) {
        if (has("ygzl"))
            return QStringLiteral("经手人不存在！");
        if (has("wldw"))
            return QStringLiteral(
                "往来单位不存在！请检查客户名称或者承运单位是否在往来单位资料中存在！");
    } else if (has("PRIMARY or UNIQUE KEY")) {
        return QStringLiteral("单据编号重复！");
    }
    return QStringLiteral("保存到数据库失败！") + t;
}

QString headerRefusal(const Header &h, int step)
{
    // One call tests one step, so the caller runs through the steps and decides when to stop. The
    // carrier is required only while wlxx is set.
    switch (step) {
    case StepNumber:
        return h.djbh.isEmpty() ? QStringLiteral("单据编号不能为空！") : QString();
    case StepHandler:
        return h.jsr.isEmpty() ? QStringLiteral("经手人不能为空！") : QString();
    case StepCustomer:
        return h.wldw.isEmpty() ? QStringLiteral("客户名称不能为空！") : QString();
    case StepCarrier:
        return h.wlxx && h.cydw.isEmpty()
                   ? QStringLiteral("使用物流信息为勾选状态，则承运单位一栏不能为空！")
                   : QString();
    }
    return {};
}

QString productLineRefusal(const QList<ProductLine> &lines)
{
    int kept = 0;
    for (const ProductLine &l : lines) {
        if (l.spmc.trimmed().isEmpty())
            continue;
        // Goes through cellValue, so an empty or unreadable quantity is refused here as 0.
        if (cellValue(l.sl).isZero())
            return QStringLiteral("第%1行商品数量不能为0!").arg(l.row);
        ++kept;
    }
    return kept == 0 ? QStringLiteral("至少有一个商品条目！") : QString();
}

QString overflowRefusal(const QList<int> &overflowRows, bool totalOverflow)
{
    // An overflowing line is reported ahead of the total, because it tells the user which row to
    // correct.
    if (!overflowRows.isEmpty())
        return QStringLiteral("第%1行金额超出可保存的范围，请检查单价和数量！")
            .arg(overflowRows.first());
    if (totalOverflow)
        return QStringLiteral("单据金额超出可保存的范围，请检查各行金额！");
    return {};
}

QString numberCellRefusal(const QList<NumberCell> &cells)
{
    if (cells.isEmpty())
        return {};
    const NumberCell &c = cells.first();
    // The row is filled in first; caption and text then go in together, so a %3 inside the caption
    // is not taken for a place marker.
    return QStringLiteral("第%1行“%2”中的“%3”不是数字，请改正后再保存！")
        .arg(c.row)
        .arg(c.caption, c.text);
}

QString discountRefusal(Currency discount, Currency noteAmount, int decimals)
{
    // A discount equal to the amount is allowed: 100.00 on 100.00 passes, 100.01 is refused.
    if (discount <= noteAmount)
        return {};
    return QStringLiteral("优惠金额（%1）不能大于单据金额（%2）！")
        .arg(discount.toString(decimals), noteAmount.toString(decimals));
}

} // namespace shd
