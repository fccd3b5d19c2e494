// Shows the data grid over a 10,000-row packet of delivery notes, with a locked
// column, sort marks in the titles, check boxes and a footer row of sums.
//   grid_demo [screenshot.png]   (under Xvfb: xvfb-run -a build/bench/grid/grid_demo out.png)
//   grid_demo --entry [screenshot.png]   the entry grid of a delivery note instead
#include "shared/Cols_vm.h"

#include "platform/grid/DataGrid.h"

#include <QApplication>
#include <QScrollBar>
#include <QTimeZone>
#include <QTimer>

#include <cstdio>

using platform::Currency;
using platform::OleVariant;
using platform::db::DataPacket;
using platform::db::FieldType;
using platform::grid::DataGrid;
using platform::grid::FooterKind;

namespace {

// The texts are null-terminated UTF-16 literals, which fromUtf16() reads up to the terminator.
// Columns given no decimals carry -1.
TColInfo_vm column(const char16_t *field, const char16_t *caption, TSuJuLeiXin_vm type, int width,
                   TAlignment align, int decimals = -1)
{
    TColInfo_vm c;
    c.DbZdm = QString::fromUtf16(field);
    c.CxXsm = QString::fromUtf16(caption);
    c.Sjlx = type;
    c.Lk = width;
    c.Dqfs = align;
    c.XSWS = decimals;
    return c;
}

// Each row below lists its values in the order of these ten fields, and the field names are the
// ones main() binds its columns to.
DataPacket notes(int rows)
{
    DataPacket p;
    p.fields = {{u"djbh"_qs, FieldType::String, 20, 0},  {u"rq"_qs, FieldType::Date, 0, 0},
                {u"wldw"_qs, FieldType::String, 60, 0},  {u"jsr"_qs, FieldType::String, 20, 0},
                {u"djje"_qs, FieldType::Numeric, 18, 4}, {u"yhje"_qs, FieldType::Numeric, 18, 4},
                {u"yjje"_qs, FieldType::Numeric, 18, 4}, {u"ysh"_qs, FieldType::String, 1, 0},
                {u"yjq"_qs, FieldType::String, 1, 0},    {u"bz"_qs, FieldType::String, 80, 0}};
    // With five customers and three staff members taken by remainder, the same pair comes back
    // every 15 rows.
    const QStringList customers{u"华东五金商行"_qs, u"新华建材有限公司"_qs, u"东方机电"_qs,
                                u"永安汽配城"_qs, u"宏达装饰工程部"_qs};
    const QStringList staff{u"张三"_qs, u"李四"_qs, u"王五"_qs};
    const QDateTime day(QDate(2026, 12, 31), QTime(0, 0), QTimeZone::utc());
    for (int r = 0; r < rows; ++r) {
        // 7919 shares no factor with 500000, so the amounts look scattered yet do not repeat
        // within the first 500,000 rows. Row 1 gives 7919 * 100 + 1234 = 793134 raw units. The
        // product is taken in 64 bits because an int would overflow from row 271,180 on.
        const qint64 amount = (qint64(r) * 7919 % 500000) * 100 + 1234;
        // Numbers count down and dates go back one day every 40 rows: of 10,000 rows, the first is
        // SHD2026010000 on 2026-12-31 and the last SHD2026000001 on 2026-04-26. Every third row
        // has its full amount settled and the settled flag "1"; the others have half. The raw
        // amount is always even, so halving loses nothing.
        p.rows.append(
            {OleVariant(QStringLiteral("SHD2026%1").arg(rows - r, 6, 10, QChar(u'0'))),
             OleVariant(day.addDays(-(r / 40))), OleVariant(customers.at(r % customers.size())),
             OleVariant(staff.at(r % staff.size())), OleVariant(Currency::fromRaw(amount)),
             OleVariant(Currency::fromRaw(r % 7 == 0 ? 50000 : 0)),
             OleVariant(Currency::fromRaw(r % 3 == 0 ? amount : amount / 2)),
             OleVariant(r % 4 ? u"1"_qs : u"0"_qs), OleVariant(r % 3 ? u"0"_qs : u"1"_qs),
             OleVariant(r % 5 ? QString() : u"月结客户"_qs)});
    }
    return p;
}

// The line grid of a delivery note, filled from its column set.
int entryDemo(QApplication &app, const QString &out)
{
    TCols_vm cols;
    // The captions double as keys: the cells below are written and read by caption, so a text
    // changed here must be changed there too.
    cols.ColInfos = {column(u"spmc", u"商品名称", sjlxWb, 180, taLeftJustify),
                     column(u"xhgg", u"型号规格", sjlxWb, 100, taLeftJustify),
                     column(u"dw", u"单位", sjlxWb, 50, taCenter),
                     column(u"dj", u"单价", sjlxXs, 80, taRightJustify, 2),
                     column(u"sl", u"数量", sjlxXs, 70, taRightJustify, 2),
                     column(u"je", u"金额", sjlxXs, 90, taRightJustify, 2),
                     column(u"bz", u"备注", sjlxWb, 140, taLeftJustify)};
    TMyStringGrid2 grid;
    grid.setWindowTitle(u"送货单明细"_qs);
    grid.SetRowCount(9);
    cols.FillStrGrdCol(&grid);
    grid.SetXuHaoLieBiaoTi(u"序号"_qs);
    // Five values per line, in the order of the captions list in the loop. The amount is left out
    // because it is computed from price and quantity.
    const QList<QStringList> lines{{u"六角螺丝 M8"_qs, u"M8x30"_qs, u"盒"_qs, u"12.5"_qs, u"4"_qs},
                                   {u"平垫片"_qs, u"Φ8"_qs, u"包"_qs, u"3.2"_qs, u"10"_qs},
                                   {u"膨胀螺栓"_qs, u"M10"_qs, u"个"_qs, u"1.15"_qs, u"120"_qs}};
    // Row 0 holds the titles, so line r goes into grid row r + 1.
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList captions{u"商品名称"_qs, u"型号规格"_qs, u"单位"_qs, u"单价"_qs,
                                   u"数量"_qs};
        for (int c = 0; c < captions.size(); ++c)
            grid.SetCellValue(captions.at(c), r + 1, lines[r][c]);
        // Price and quantity are read back from the grid as Currency, not taken from the texts
        // above. The first line gives 12.5 * 4 = 50, rounded to the two decimals its column shows.
        const Currency price = grid.GetCellValue(u"单价"_qs, r + 1, Currency());
        const Currency qty = grid.GetCellValue(u"数量"_qs, r + 1, Currency());
        grid.SetCellValue(u"金额"_qs, r + 1, (price * qty).rounded(2));
    }
    // The three lines fill rows 1 to 3, so the mark goes in row 4; another line would need it
    // moved down.
    grid.SetCells(0, 4, u"*"_qs);
    // Other columns keep the style they were passed. The handler is in place before the timer
    // below opens an editor.
    grid.OnGetEditStyle = [](int col, int, TEditStyle &style) {
        if (col == 1)
            style = esEllipsis;
    };
    grid.resize(760, 260);
    grid.show();
    if (out.isEmpty())
        return app.exec();
    // The timers fire only once exec() runs below. The lambdas hold references to locals of this
    // function, which stay alive because exec() does not return until the inner one calls exit().
    QTimer::singleShot(300, &app, [&] {
        grid.SetCurrentCell(1, 2);
        grid.edit(grid.currentIndex());
        // The second delay gives the editor time to appear before the window is grabbed.
        QTimer::singleShot(200, &app, [&] {
            const bool ok = grid.grab().save(out);
            std::fprintf(stderr, "%s %s\n", ok ? "saved" : "could not save", qPrintable(out));
            // The result of saving becomes the return value of exec() and so the exit code of the
            // program.
            app.exit(ok ? 0 : 1);
        });
    });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The font is set on the application before any window exists, so both grids take it up.
    QFont font(u"Noto Sans CJK SC"_qs);
    font.setPointSize(10);
    app.setFont(font);
    // The switch is recognised only as the first argument; otherwise that argument is taken as the
    // screenshot path further down.
    if (argc > 1 && QByteArray(argv[1]) == "--entry")
        return entryDemo(app, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());

    TCols_vm cols;
    // The positions in this list are the column numbers used for the sort marks and footers below:
    // 1 is the date, and 4, 5 and 6 are the three money columns. Inserting a column means
    // renumbering them.
    cols.ColInfos = {column(u"djbh", u"单据编号", sjlxWb, 130, taLeftJustify),
                     column(u"rq", u"单据日期", sjlxRq, 90, taCenter),
                     column(u"wldw", u"客户名称", sjlxWb, 150, taLeftJustify),
                     column(u"jsr", u"经手人", sjlxWb, 60, taCenter),
                     column(u"djje", u"单据金额", sjlxXs, 100, taRightJustify, 2),
                     column(u"yhje", u"优惠金额", sjlxXs, 90, taRightJustify, 2),
                     column(u"yjje", u"已结金额", sjlxXs, 100, taRightJustify, 2),
                     column(u"ysh", u"已审核", sjlxLj, 60, taCenter),
                     column(u"yjq", u"已结清", sjlxLj, 60, taCenter),
                     column(u"bz", u"备注", sjlxWb, 160, taLeftJustify)};
    cols.SetSuoDinLieSu(1);

    DataGrid grid;
    grid.setWindowTitle(u"送货单管理"_qs);
    cols.FillDbgrdCol(&grid);
    grid.setDataPacket(notes(10000));
    cols.FormatCds(grid.model());
    // Sorted by date descending, then amount ascending: the marks the list windows set.
    grid.setSortMark(1, platform::grid::SortMark::Descending);
    grid.setSortMark(4, platform::grid::SortMark::Ascending);
    grid.setFooterRowCount(1);
    for (int c : {4, 5, 6})
        grid.setFooter(0, c, {FooterKind::Sum, {}, Qt::AlignRight});
    grid.setFooter(0, 0, {FooterKind::StaticText, u"合计"_qs, Qt::AlignCenter});
    grid.setSumListActive(true);
    grid.resize(1000, 560);
    grid.show();
    grid.setCurrentRow(2);

    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (out.isEmpty())
        return app.exec();
    QTimer::singleShot(300, &app, [&] {
        // A scroll bar clamps the value to its range. The column widths add up to 1000, the same
        // as the window, so the actual move can be less than 120.
        grid.view()->horizontalScrollBar()->setValue(120); // the locked column stays
        QTimer::singleShot(200, &app, [&] {
            const bool ok = grid.grab().save(out);
            std::fprintf(stderr, "%s %s\n", ok ? "saved" : "could not save", qPrintable(out));
            app.exit(ok ? 0 : 1);
        });
    });
    return app.exec();
}
