/*
 * Fills a Report with fixed sample data so that a template can be prepared and shown without a
 * database. Each of the two functions builds in-memory tables, pairs them with a dataset name and
 * a list of column=caption entries, and hands them over through setDataset. The delivery note also
 * registers two script functions and one handler that answers both. Values are literals or
 * computed from the row index, so the same arguments give the same data on each run. The demo's
 * main sets the template first, calls one of these functions, and then checks and prepares the
 * report.
 */
#include "SampleData.h"

#include "shared/StrUtils.h"

namespace reportdemo {

using namespace platform;
using namespace platform::report;

void fillDeliveryNote(Report &report, int lineCount, int minimum)
{
    // Row values are matched to the column names by position, so a column added to or moved in the
    // first list needs the same change in the row below it.
    auto company = std::make_shared<TableDataSource>(
        QStringList{"gsm", "GSDZ", "LXR", "DH", "CZ", "YB", "WZ", "YJ", "Dlyh"},
        QList<QList<OleVariant>>{{QStringLiteral("宁波恒达五金有限公司"),
                                  QStringLiteral("宁波市江北区环城北路88号"),
                                  QStringLiteral("王经理"), QStringLiteral("0574-87654321"),
                                  QStringLiteral("0574-87654322"), QStringLiteral("315000"),
                                  QString(), QString(), QStringLiteral("李会计")}});
    report.setDataset(
        ReportDataset(QStringLiteral("系统设置"), company,
                      {"GSM=公司名称", "GSDZ=公司地址", "LXR=联系人", "DH=电话", "CZ=传真",
                       "YB=邮编", "WZ=网站", "YJ=邮件", "Dlyh=当前操作员"}));

    // One record stands for the whole note. YWRQ is midnight in UTC, which keeps the date free of
    // the machine's time zone, and DJJE is an empty variant, so the note's head carries no amount
    // of its own.
    auto master = std::make_shared<TableDataSource>(
        QStringList{"LSH", "DJBH", "DDH", "WLDW", "JSR", "CYDW", "YWRQ", "LRY", "BZ", "DFDZ",
                    "DFDH", "DFLXR", "DJJE"},
        QList<QList<OleVariant>>{
            {QStringLiteral("202612310001"), QStringLiteral("SHD20261231001"),
             QStringLiteral("DD-8812"), QStringLiteral("杭州明远五金经营部"),
             QStringLiteral("张三"), QStringLiteral("顺通物流"),
             QDateTime(QDate(2026, 12, 31), QTime(0, 0), Qt::UTC), QStringLiteral("李会计"),
             QStringLiteral("货到付款"), QStringLiteral("杭州市拱墅区莫干山路1号"),
             QStringLiteral("13800000000"), QStringLiteral("赵先生"), OleVariant()}});
    report.setDataset(
        ReportDataset(QStringLiteral("主表"), master,
                      {"LSH=流水号", "DJBH=单据编号", "DDH=订单号", "WLDW=客户名称", "JSR=经手人",
                       "CYDW=承运单位", "YWRQ=业务日期", "LRY=录入员", "BZ=备注", "DFDZ=收货地址",
                       "DFDH=收货电话", "DFLXR=收货人", "DJJE=单据金额"}));

    const char *names[][3] = {{"不锈钢六角螺栓", "M8×30", "盒"},
                              {"镀锌平垫片", "Φ8", "包"},
                              {"尼龙防松螺母", "M8", "盒"},
                              {"膨胀螺丝", "M10×80", "个"},
                              {"十字沉头自攻钉", "ST4.2×25", "盒"}};
    // The lsh column repeats the note's LSH value, which ties each line to the record above; it
    // gets no caption in the list passed to setDataset.
    auto lines = std::make_shared<TableDataSource>(
        QStringList{"lsh", "XH", "SPMC", "XHGG", "DW", "DJ", "SL", "JE", "BZ"});
    // A `lineCount` of zero or less adds no rows, and the dataset is still registered with its
    // columns.
    for (int i = 0; i < lineCount; ++i) {
        const auto &n = names[i % 5];
        // A raw Currency counts ten-thousandths: 125000 is 12.50, and each line adds 37500, or
        // 3.75.
        const Currency price = Currency::fromRaw(125000 + 37500 * i); // 12.50, 16.25, ...
        const Currency quantity = Currency::fromInt(10 + 5 * i);
        // For i = 1 the row holds number 2, price 16.25, quantity 15 and amount 243.75. The amount
        // is multiplied as Currency, so no binary floating point enters it.
        lines->addRow({QStringLiteral("202612310001"), OleVariant(i + 1), QString::fromUtf8(n[0]),
                       QString::fromUtf8(n[1]), QString::fromUtf8(n[2]), price, quantity,
                       price * quantity, i == 0 ? QStringLiteral("加急") : QString()});
    }
    report.setDataset(ReportDataset(QStringLiteral("从表"), lines,
                                    {"XH=序号", "SPMC=商品名称", "XHGG=型号规格", "DW=单位",
                                     "DJ=单价", "SL=数量", "JE=金额", "BZ=备注"}));
    // The padding lives in a dataset of its own, computed from the same `lineCount`, so the line
    // table holds only real lines.
    report.setDataset(ReportDataset(QStringLiteral("空行"),
                                    TableDataSource::blankLines(lineCount, minimum),
                                    {QStringLiteral("xh=序号")}));

    report.registerFunction({QStringLiteral("f数字转大写金额"), QStringLiteral("Velmora函数"),
                             QStringLiteral("function f数字转大写金额(xx: extended): string;"),
                             QStringLiteral("数字到大写金额")});
    report.registerFunction({QStringLiteral("f单个整数转中文数"), QStringLiteral("Velmora函数"),
                             QStringLiteral("function f单个整数转中文数(xx: Integer): Integer;"),
                             QStringLiteral("单个阿拉伯数字转为中文数字")});
    // One handler receives the calls by name. The name is upper-cased before comparing, so the
    // literals here must be written with a capital F; the Chinese characters have no case. A call
    // without arguments reads a default variant through value(0), and an unknown name yields 0.
    report.setFunctionHandler([](const QString &name, const QList<OleVariant> &args) {
        const QString upper = name.toUpper();
        if (upper == QStringLiteral("F数字转大写金额"))
            return OleVariant(JinEDaXie(args.value(0).toDouble()));
        if (upper == QStringLiteral("F单个整数转中文数"))
            return OleVariant(SuZiDaXie(args.value(0).toInt()));
        return OleVariant(0);
    });
}

void fillMonthlyStatistics(Report &report, int months)
{
    auto company = std::make_shared<TableDataSource>(
        QStringList{"gsm", "Dlyh"},
        QList<QList<OleVariant>>{
            {QStringLiteral("宁波恒达五金有限公司"), QStringLiteral("李会计")}});
    report.setDataset(
        ReportDataset(QStringLiteral("系统设置"), company, {"gsm=公司名称", "Dlyh=当前操作员"}));
    auto conditions = std::make_shared<TableDataSource>(
        QStringList{"QiRi", "ZhiRi", "WangLaiDanWeiMin", "JinSouRenMin", "ZonTiaoJian"},
        QList<QList<OleVariant>>{{QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC),
                                  QDateTime(QDate(2026, 12, 31), QTime(0, 0), Qt::UTC),
                                  QStringLiteral("全部"), QStringLiteral("全部"),
                                  QStringLiteral("已审核单据")}});
    report.setDataset(ReportDataset(QStringLiteral("统计条件"), conditions,
                                    {"QiRi=起日", "ZhiRi=止日", "WangLaiDanWeiMin=往来单位名称",
                                     "JinSouRenMin=经手人名", "ZonTiaoJian=统计条件"}));
    auto rows = std::make_shared<TableDataSource>(QStringList{"RQ", "ZSL", "PJJ", "zje"});
    // The remainders vary the figures within fixed bounds: quantity stays in 120 to 209 and price
    // in 18.50 to 24.4999. For m = 3, 111 % 90 = 21 gives a quantity of 141.
    for (int m = 0; m < months; ++m) {
        const Currency quantity = Currency::fromInt(120 + (m * 37) % 90);
        const Currency price = Currency::fromRaw(185000 + (m * 7919) % 60000);
        // The month number wraps after twelve rows while the year is fixed, so a thirteenth row is
        // labelled as January 2026 again.
        rows->addRow(
            {QStringLiteral("2026年%1月").arg(m % 12 + 1), quantity, price, quantity * price});
    }
    report.setDataset(ReportDataset(QStringLiteral("主表"), rows,
                                    {"RQ=日期", "ZSL=总数量", "PJJ=均价", "zje=总金额"}));
}

} // namespace reportdemo
