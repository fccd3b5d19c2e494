/*
 * Builds the built-in print template of each template type out of bands of positioned text
 * objects, measured in millimetres. templateFor picks a builder by type; the list reports go
 * through listReport, which stacks title bands, a bordered table and the page footer, while the
 * delivery note puts its rows together itself. Nothing here reads data: cells hold bracketed
 * expressions over named datasets, which the report engine evaluates at print time. Band names tie
 * the pieces together, so MasterData1 has to stay the same in the table, its header and footer,
 * and the SUM calls. The page footer goes in last, and addChart counts on that.
 */
#include "platform/report/DefaultTemplates.h"

#include <algorithm>
#include <initializer_list>

namespace platform::report::defaults {

namespace {

constexpr auto Serif = "Noto Serif CJK SC";

// One table column, from which table() makes a header, a data and a footer cell. Nothing here
// scales widths down, so a table's columns have to fit the printable width. The caption is also
// the field name in the cell's expression, so rewording it breaks the lookup.
struct Column
{
    QString caption;   // the field alias the cell prints
    double width = 20; // millimetres
    bool number = false;
    bool sum = false; // summed in the footer
    QString format;
};

struct TypeInfo
{
    const char *type;
    const char *printout;
};

// Gives templateTypes its order and printoutName its names. A new row also needs a branch in
// templateFor, or that type yields an empty template.
constexpr TypeInfo Types[] = {
    {"ShdMb", "送货单"},
    {"ShMxTjMb", "送货明细对账单"},
    {"ShdjTjMb", "送货单据对账单"},
    {"XsMxtjAnRMb", "销售明细日报表"},
    {"XsMxtjAnYMb", "销售明细月报表"},
    {"XsMxtjAnNMb", "销售明细年报表"},
    {"XsMxtjAnKhMb", "销售明细客户报表"},
    {"XsMxtjAnJsrMb", "销售明细经手人报表"},
    {"XsMxtjAnSpMb", "销售明细商品报表"},
    {"XstjAnRMb", "销售整体情况日报表"},
    {"XstjAnYMb", "销售整体情况月报表"},
    {"XstjAnNMb", "销售整体情况年报表"},
    {"XstjAnKhMb", "销售整体情况客户报表"},
    {"XstjAnJsrMb", "销售整体情况经手人报表"},
};

const QString Money = QStringLiteral("number:#,##0.00");
const QString Quantity = QStringLiteral("number:#,##0.##");

// Sets place and text and leaves the rest, including the object type, at ReportObject's defaults.
// x and y count from the band's corner, not the page's.
ReportObject text(const QString &name, double x, double y, double w, double h, const QString &t)
{
    ReportObject o;
    o.name = name;
    o.x = x;
    o.y = y;
    o.width = w;
    o.height = h;
    o.text = t;
    return o;
}

Band band(BandType type, const QString &name, double height)
{
    Band b;
    b.type = type;
    b.name = name;
    b.height = height;
    return b;
}

// Title: the company name in a band of its own, so a long name grows its band rather than
// running into the printout's name; then the printout's name with an optional line under it,
// which grows too.
QList<Band> titleBands(const QString &printout, double width, double companySize, double titleSize,
                       ReportObject under)
{
    Band first = band(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 8);
    ReportObject company =
        text(QStringLiteral("Company"), 0, 0, width, 8, QStringLiteral("[系统设置.公司名称]"));
    company.fontFamily = QString::fromLatin1(Serif);
    company.fontSize = companySize;
    company.bold = true;
    company.hAlign = HAlign::Center;
    company.stretch = true;
    first.objects.append(company);
    Band second = band(BandType::ReportTitle, QStringLiteral("ReportTitle2"), 8);
    ReportObject title = text(QStringLiteral("Title"), 0, 0, width, 8, printout);
    title.fontFamily = QString::fromLatin1(Serif);
    title.fontSize = titleSize;
    title.bold = true;
    title.hAlign = HAlign::Center;
    second.objects.append(title);
    if (!under.text.isEmpty()) {
        // The caller's y and width are replaced, so the line sits right under the 8 mm title and
        // spans the whole width.
        under.y = 8;
        under.width = width;
        under.stretch = true;
        second.objects.append(under);
        // Title, line and 1 mm of space: a subtitle of 6 gives 15, a contact line of 5 gives 14.
        second.height = 8 + under.height + 1;
    }
    return {first, second};
}

QList<Band> titleBands(const QString &printout, const QString &subtitle, double width)
{
    ReportObject cond = text(QStringLiteral("Conditions"), 0, 0, width, 6, subtitle);
    cond.fontSize = 9;
    return titleBands(printout, width, 15, 14, cond);
}

double totalWidth(const QList<Column> &columns)
{
    double w = 0;
    for (const Column &c : columns)
        w += c.width;
    return w;
}

// Header, data band and footer of a bordered table over `dataset`.
QList<Band> table(const QString &dataset, const QString &dataName, const QList<Column> &columns,
                  bool footer, bool repeatHeader = true)
{
    // Centres the table in 190 mm: columns of 182 in all start at 4, columns of 190 at 0. A wider
    // table, such as the landscape ones of 275, would give a negative offset, so it is held at 0.
    const double left = std::max(0.0, (190 - totalWidth(columns)) / 2);
    Band header = band(BandType::Header, QStringLiteral("Header1"), 7);
    // The engine finds a header or footer by this name, ignoring case, so it has to match the data
    // band's own name.
    header.dataBand = dataName;
    header.repeatOnNewPage = repeatHeader;
    Band data = band(BandType::Data, dataName, 6);
    data.dataset = dataset;
    Band foot = band(BandType::Footer, QStringLiteral("Footer1"), 6);
    foot.dataBand = dataName;
    double x = left;
    for (int i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        ReportObject h = text(QStringLiteral("H%1").arg(i + 1), x, 0, c.width, 7, c.caption);
        h.bold = true;
        h.hAlign = HAlign::Center;
        h.borders = BorderAll;
        h.fillColor = QColor(0xeeeeee);
        header.objects.append(h);
        // The expression is put together from dataset and caption: 从表 and 金额 give [从表.金额].
        ReportObject d = text(QStringLiteral("D%1").arg(i + 1), x, 0, c.width, 6,
                              QStringLiteral("[%1.%2]").arg(dataset, c.caption));
        d.borders = BorderAll;
        d.stretch = true; // a wrapped name grows the whole row
        d.hAlign = c.number ? HAlign::Right : HAlign::Left;
        d.wordWrap = !c.number; // an amount shrinks to fit rather than break
        d.format = c.format;
        data.objects.append(d);
        // The first footer cell carries the label 合计 and the others start blank; they are still
        // added so the frame runs across the full row.
        ReportObject f = text(QStringLiteral("F%1").arg(i + 1), x, 0, c.width, 6,
                              i == 0 ? QStringLiteral("合计") : QString());
        // The SUM names the data band it runs over, for instance [SUM(主表.总金额, MasterData1)]. In a
        // first column that is summed, this replaces the label.
        if (c.sum)
            f.text = QStringLiteral("[SUM(%1.%2, %3)]").arg(dataset, c.caption, dataName);
        f.borders = BorderAll;
        f.bold = true;
        f.hAlign = c.number ? HAlign::Right : HAlign::Center;
        f.wordWrap = !c.number;
        f.stretch = true;
        f.format = c.format;
        foot.objects.append(f);
        x += c.width;
    }
    // The order matters to deliveryNote, which reaches the data band as index 1.
    QList<Band> out{header, data};
    if (footer)
        out.append(foot);
    return out;
}

// Operator and print date on the left, page numbers on the right. The [TotalPages] in it makes
// Report::prepare lay the report out twice, since the count is known after a full pass.
Band pageFooter()
{
    Band b = band(BandType::PageFooter, QStringLiteral("PageFooter1"), 8);
    ReportObject printed = text(QStringLiteral("Printed"), 0, 2, 95, 5,
                                QStringLiteral("打印：[系统设置.当前操作员]  [Date]"));
    printed.fontSize = 8;
    b.objects.append(printed);
    // listReport moves this object by its index 1, so it has to stay second.
    ReportObject page = text(QStringLiteral("PageNo"), 95, 2, 95, 5,
                             QStringLiteral("第 [Page] 页 / 共 [TotalPages] 页"));
    page.fontSize = 8;
    page.hAlign = HAlign::Right;
    b.objects.append(page);
    return b;
}

// Cells of one row of the note's head or foot, in a band of their own: a long value grows
// its row and the rows under it move down.
struct RowCell
{
    const char *name;
    double x, w;
    const char *text;
};

Band rowBand(BandType type, const QString &name, double height,
             std::initializer_list<RowCell> cells)
{
    Band b = band(type, name, height);
    for (const RowCell &c : cells) {
        // The cell is 6 high whatever the band's height, so a band of 7 leaves 1 mm free beneath.
        ReportObject o =
            text(QString::fromLatin1(c.name), c.x, 0, c.w, 6, QString::fromUtf8(c.text));
        o.stretch = true;
        o.vAlign = VAlign::Top; // beside a value of several lines, the others start level
        // The date format hangs on the cell's name, so renaming Date in deliveryNote would drop
        // it.
        if (QLatin1String(c.name) == QLatin1String("Date"))
            o.format = QStringLiteral("date:yyyy-MM-dd");
        b.objects.append(o);
    }
    return b;
}

// The dataset 主表 supplies the fields of head and foot, 从表 the goods lines and 空行 the padding.
// Bands of one type print in list order, so the rows of the head and of the foot have to be
// appended in sequence.
ReportTemplate deliveryNote()
{
    ReportTemplate t;
    ReportObject contact = text(
        QStringLiteral("Contact"), 0, 8, 190, 5,
        QStringLiteral("地址：[系统设置.公司地址]  电话：[系统设置.电话]  传真：[系统设置.传真]"));
    contact.fontSize = 8;
    contact.hAlign = HAlign::Center;
    t.bands.append(titleBands(QStringLiteral("送 货 单"), 190, 16, 15, contact));
    // Overrides the 14 that titleBands worked out (8 + 5 + 1), leaving 1 mm more above the
    // customer row.
    t.bands.last().height = 15;
    t.bands.append(rowBand(BandType::ReportTitle, QStringLiteral("ReportTitle3"), 6,
                           {{"Customer", 0, 110, "客户名称：[主表.客户名称]"},
                            {"Number", 110, 80, "单据编号：[主表.单据编号]"}}));
    t.bands.append(rowBand(BandType::ReportTitle, QStringLiteral("ReportTitle4"), 6,
                           {{"Address", 0, 110, "收货地址：[主表.收货地址]"},
                            {"Date", 110, 80, "业务日期：[主表.业务日期]"}}));
    t.bands.append(rowBand(BandType::ReportTitle, QStringLiteral("ReportTitle5"), 7,
                           {{"Receiver", 0, 110, "收货人：[主表.收货人]  电话：[主表.收货电话]"},
                            {"Order", 110, 80, "订单号：[主表.订单号]"}}));

    // Widths hold an amount of 9,999,999,999.99 at the table's font where they can; a larger
    // one, or a price or quantity that long, shrinks to fit its cell.
    const QList<Column> columns = {
        {QStringLiteral("序号"), 10, true, false, QString()},
        {QStringLiteral("商品名称"), 40, false, false, QString()},
        {QStringLiteral("型号规格"), 28, false, false, QString()},
        {QStringLiteral("单位"), 12, false, false, QString()},
        {QStringLiteral("单价"), 26, true, false, QStringLiteral("number:#,##0.00")},
        {QStringLiteral("数量"), 22, true, false, Quantity},
        {QStringLiteral("金额"), 30, true, false, Money},
        {QStringLiteral("备注"), 22, false, false, QString()},
    };
    // No table footer: it would print before the blank lines, and the total has to follow them, so
    // it goes into a Summary band.
    QList<Band> lines =
        table(QStringLiteral("从表"), QStringLiteral("MasterData1"), columns, false);
    // Index 1 is the data band and object 0 its 序号 cell. [Line] is the engine's row number,
    // starting at 1, so 从表 needs no 序号 field.
    lines[1].objects[0].text = QStringLiteral("[Line]");
    t.bands.append(lines);

    // Blank lines pad the note to the operator's minimum number of lines.
    Band blank = band(BandType::Data, QStringLiteral("BlankLines"), 6);
    // A data band of its own, printing one framed row for each row of 空行 and nothing when that
    // dataset has none. Header1 names MasterData1, so no second header appears.
    blank.dataset = QStringLiteral("空行");
    double x = 0;
    for (int i = 0; i < columns.size(); ++i) {
        // The number comes from the dataset, as [Line] would start again at 1 in this band. The
        // other cells are empty frames.
        ReportObject o = text(QStringLiteral("B%1").arg(i + 1), x, 0, columns[i].width, 6,
                              i == 0 ? QStringLiteral("[空行.序号]") : QString());
        o.borders = BorderAll;
        o.hAlign = i == 0 ? HAlign::Right : HAlign::Left;
        blank.objects.append(o);
        x += columns[i].width;
    }
    t.bands.append(blank);

    // The total sits under the amounts, the capital figures under the columns before them.
    const double amountX = 10 + 40 + 28 + 12 + 26 + 22;
    Band summary = band(BandType::Summary, QStringLiteral("Summary1"), 8);
    // The function in this text has to be registered with the Report; otherwise the engine prints
    // its error marker in place of the figures.
    ReportObject capital =
        text(QStringLiteral("Capital"), 0, 0, amountX, 7,
             QStringLiteral("合计金额（大写）：[f数字转大写金额(SUM(从表.金额, MasterData1))]"));
    ReportObject total = text(QStringLiteral("Total"), amountX, 0, 30, 7,
                              QStringLiteral("[SUM(从表.金额, MasterData1)]"));
    total.hAlign = HAlign::Right;
    total.format = Money;
    total.wordWrap = false;
    // An empty cell of 190 - 138 - 30 = 22 under 备注 that closes the frame.
    ReportObject rest =
        text(QStringLiteral("TotalRest"), amountX + 30, 0, 190 - amountX - 30, 7, QString());
    for (ReportObject *o : {&capital, &total, &rest}) {
        o->borders = BorderAll;
        o->bold = o != &rest;
        // When the capital figures need more height, all three cells grow to the same lower edge.
        o->stretch = true;
        summary.objects.append(*o);
    }
    t.bands.append(summary);
    t.bands.append(rowBand(BandType::Summary, QStringLiteral("Summary2"), 6,
                           {{"Handler", 0, 48, "经手人：[主表.经手人]"},
                            {"Clerk", 48, 48, "制单：[主表.录入员]"},
                            {"Carrier", 96, 48, "承运：[主表.承运单位]"},
                            {"Sign", 144, 46, "收货人签字："}}));
    t.bands.append(rowBand(BandType::Summary, QStringLiteral("Summary3"), 6,
                           {{"Remark", 0, 190, "备注：[主表.备注]"}}));
    t.bands.append(pageFooter());
    return t;
}

// The date range is there in any case and each flag adds one condition. A report with a row per
// customer or per handler leaves that condition out.
QString periodLine(bool withCustomer, bool withHandler, bool withTotalCondition)
{
    QString s = QStringLiteral("业务日期：[统计条件.起日] 至 [统计条件.止日]");
    if (withCustomer)
        s += QStringLiteral("  客户：[统计条件.往来单位名称]");
    if (withHandler)
        s += QStringLiteral("  经手人：[统计条件.经手人名]");
    if (withTotalCondition)
        s += QStringLiteral("  [统计条件.统计条件]");
    return s;
}

// Common frame of the tabular reports, with a footer row under the table for the sums. Bands are
// appended in printing order, the page footer last.
ReportTemplate listReport(const QString &printout, const QString &subtitle, const QString &dataset,
                          const QList<Column> &columns, bool landscape = false)
{
    ReportTemplate t;
    t.page.landscape = landscape;
    t.bands.append(titleBands(printout, subtitle, landscape ? 277 : 190));
    t.bands.append(table(dataset, QStringLiteral("MasterData1"), columns, true));
    Band pf = pageFooter();
    if (landscape) {
        // The number's cell is 95 wide, so starting at 182 it ends at 277, the right edge of the
        // landscape title; in portrait 95 + 95 gives 190.
        pf.objects[1].x = 182;
    }
    t.bands.append(pf);
    return t;
}

// The widths add up to 275, within the 277 used for landscape. Quantity and amount are summed, but
// not the unit price, since a sum of prices has no meaning.
ReportTemplate detailReconciliation()
{
    const QList<Column> columns = {
        {QStringLiteral("单据编号"), 26, false, false, QString()},
        {QStringLiteral("业务日期"), 22, false, false, QStringLiteral("date:yyyy-MM-dd")},
        {QStringLiteral("客户名称"), 44, false, false, QString()},
        {QStringLiteral("经手人"), 18, false, false, QString()},
        {QStringLiteral("商品名称"), 44, false, false, QString()},
        {QStringLiteral("型号规格"), 28, false, false, QString()},
        {QStringLiteral("单位"), 12, false, false, QString()},
        {QStringLiteral("单价"), 25, true, false, QStringLiteral("number:#,##0.00")},
        {QStringLiteral("数量"), 25, true, true, Quantity},
        {QStringLiteral("金额"), 31, true, true, Money},
    };
    ReportTemplate t =
        listReport(QStringLiteral("送货明细对账单"),
                   periodLine(true, true, false) +
                       QStringLiteral("  商品：[统计条件.商品名称] [统计条件.商品型号]"),
                   QStringLiteral("明细表"), columns, true);
    return t;
}

ReportTemplate documentReconciliation()
{
    const QList<Column> columns = {
        {QStringLiteral("单据编号"), 24, false, false, QString()},
        {QStringLiteral("业务日期"), 20, false, false, QStringLiteral("date:yyyy-MM-dd")},
        {QStringLiteral("客户名称"), 36, false, false, QString()},
        {QStringLiteral("经手人"), 18, false, false, QString()},
        {QStringLiteral("单据金额"), 28, true, true, Money},
        {QStringLiteral("优惠金额"), 26, true, true, Money},
        {QStringLiteral("本单应收"), 28, true, true, Money},
        {QStringLiteral("本单已收"), 28, true, true, Money},
        {QStringLiteral("应收余额"), 28, true, true, Money},
        {QStringLiteral("已结清"), 14, false, false, QString()},
        {QStringLiteral("备注"), 25, false, false, QString()},
    };
    return listReport(
        QStringLiteral("送货单据对账单"),
        periodLine(true, true, false) +
            QStringLiteral("  账款状态：[统计条件.账款状态]  审核状态：[统计条件.审核状态]"),
        QStringLiteral("主表"), columns, true);
}

// key is at once the caption of the first column and the field it prints, so it has to be a field
// of 主表. The average price has no footer sum, as averages cannot be added up.
ReportTemplate salesDetail(const QString &printout, const QString &key, bool customer, bool handler)
{
    const QList<Column> columns = {
        {key, 70, false, false, QString()},
        {QStringLiteral("总数量"), 36, true, true, Quantity},
        {QStringLiteral("均价"), 36, true, false, QStringLiteral("number:#,##0.00")},
        {QStringLiteral("总金额"), 40, true, true, Money},
    };
    ReportTemplate t =
        listReport(printout, periodLine(customer, handler, true), QStringLiteral("主表"), columns);
    return t;
}

// The widths come to 28 + 6 * 27 = 190, which fills the portrait width exactly, so another column
// means narrowing these.
ReportTemplate salesOverall(const QString &printout, const QString &key, bool customer,
                            bool handler)
{
    const QList<Column> columns = {
        {key, 28, false, false, QString()},
        {QStringLiteral("单据总额"), 27, true, true, Money},
        {QStringLiteral("优惠总额"), 27, true, true, Money},
        {QStringLiteral("应收总额"), 27, true, true, Money},
        {QStringLiteral("已收总额"), 27, true, true, Money},
        {QStringLiteral("应收总余额"), 27, true, true, Money},
        {QStringLiteral("运费总额"), 27, true, true, Money},
    };
    return listReport(printout, periodLine(customer, handler, true), QStringLiteral("主表"),
                      columns);
}

// A bar chart of the amounts under the table, for the reports by month and by year.
void addChart(ReportTemplate &t, const QString &key, const QString &value)
{
    Band summary = band(BandType::Summary, QStringLiteral("Summary1"), 72);
    ReportObject chart;
    chart.type = ObjectType::Chart;
    chart.name = QStringLiteral("Chart1");
    chart.x = 15;
    chart.y = 6;
    chart.width = 160;
    chart.height = 64;
    chart.chartType = ChartType::Bar;
    chart.dataset = QStringLiteral("主表");
    // Category and value are bare expressions without brackets, such as 主表.日期, evaluated once for
    // each row plotted.
    chart.category = QStringLiteral("主表.%1").arg(key);
    chart.value = QStringLiteral("主表.%1").arg(value);
    chart.text = value;
    chart.borders = BorderAll;
    summary.objects.append(chart);
    // Goes in just before the last band, keeping the page footer at the end. t must already hold a
    // band, as an empty list would give index -1.
    t.bands.insert(t.bands.size() - 1, summary);
}

} // namespace

QStringList templateTypes()
{
    QStringList out;
    for (const TypeInfo &t : Types)
        out.append(QString::fromLatin1(t.type));
    return out;
}

QString printoutName(const QString &type)
{
    for (const TypeInfo &t : Types)
        if (type == QLatin1String(t.type))
            return QString::fromUtf8(t.printout);
    return QString();
}

// An unknown type falls through to a template without bands, which Report::prepare refuses. The
// type is compared exactly, including case.
ReportTemplate templateFor(const QString &type)
{
    const QString name = printoutName(type);
    const QString date = QStringLiteral("日期");
    if (type == u"ShdMb")
        return deliveryNote();
    if (type == u"ShMxTjMb")
        return detailReconciliation();
    if (type == u"ShdjTjMb")
        return documentReconciliation();
    if (type == u"XsMxtjAnRMb")
        return salesDetail(name, date, true, true);
    // Month and year reports share the layout of the daily one and add a chart over the same 主表
    // rows.
    if (type == u"XsMxtjAnYMb" || type == u"XsMxtjAnNMb") {
        ReportTemplate t = salesDetail(name, date, true, true);
        addChart(t, date, QStringLiteral("总金额"));
        return t;
    }
    if (type == u"XsMxtjAnKhMb")
        return salesDetail(name, QStringLiteral("客户名称"), false, true);
    if (type == u"XsMxtjAnJsrMb")
        return salesDetail(name, QStringLiteral("经手人姓名"), true, false);
    if (type == u"XsMxtjAnSpMb")
        return salesDetail(name, QStringLiteral("商品"), true, true);
    if (type == u"XstjAnRMb")
        return salesOverall(name, date, true, true);
    if (type == u"XstjAnYMb" || type == u"XstjAnNMb") {
        ReportTemplate t = salesOverall(name, date, true, true);
        addChart(t, date, QStringLiteral("单据总额"));
        return t;
    }
    if (type == u"XstjAnKhMb")
        return salesOverall(name, QStringLiteral("客户名称"), false, true);
    if (type == u"XstjAnJsrMb")
        return salesOverall(name, QStringLiteral("经手人姓名"), true, false);
    return ReportTemplate();
}

} // namespace platform::report::defaults
