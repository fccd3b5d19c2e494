// Line and total arithmetic, local checks, statement building and refusal mapping of the
// delivery-note entry.

#include "client/documents/SonHuoDanLogic.h"

#include <QtTest>

using namespace shd;
using platform::Currency;

namespace {

// Independent reference for the amount table: decimal strings to scaled integers, rounding
// half away from zero by integer division, no Currency anywhere.
struct Scaled
{
    __int128 units = 0; // value x 10^scale
    // Number of decimal places held in units: 1.25 is units 125 with scale 2.
    int scale = 0;
};

// Reads "-0.125" as units -125 at scale 3. Only digits, a minus and a point are expected; any
// other character would be counted as a digit, so the table must hold plain decimals. Empty text
// gives 0.
Scaled scaledFromText(const QString &text)
{
    Scaled s;
    bool negative = false;
    bool afterPoint = false;
    for (const QChar c : text) {
        if (c == u'-')
            negative = true;
        else if (c == u'.')
            afterPoint = true;
        else {
            // Digits go into one integer whichever side of the point they are on; only those after
            // it raise the scale.
            s.units = s.units * 10 + (c.unicode() - u'0');
            if (afterPoint)
                ++s.scale;
        }
    }
    if (negative)
        s.units = -s.units;
    return s;
}

// Gives 1 for n of zero or less. The result fits the signed 128-bit type up to n = 38, far above
// the scales used here.
__int128 pow10i(int n)
{
    __int128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// Fewer places than asked for means padding with zeros, which is exact. Otherwise the sign is
// taken off first, so that halves move away from zero on both sides: 3.705 becomes 3.71 at two
// places, and -0.125 becomes -0.13.
Scaled roundTo(Scaled v, int decimals)
{
    if (v.scale <= decimals)
        return {v.units * pow10i(decimals - v.scale), decimals};
    const __int128 d = pow10i(v.scale - decimals);
    const __int128 mag = v.units < 0 ? -v.units : v.units;
    __int128 q = mag / d;
    // Doubling the remainder finds the half without fractions: for 3705 and d = 10 the remainder
    // is 5, 10 >= 10 holds, and 370 becomes 371.
    if ((mag % d) * 2 >= d)
        ++q;
    return {v.units < 0 ? -q : q, decimals};
}

// Writes the digits from the right and always at least scale + 1 of them, so units 5 at scale 2
// comes out as "0.05". Zero has no sign, hence a small negative rounded to nothing reads "0.0" and
// not "-0.0".
QString textOf(Scaled v)
{
    const bool negative = v.units < 0;
    __int128 mag = negative ? -v.units : v.units;
    QString digits;
    for (int i = 0; i <= v.scale || mag != 0; ++i) {
        // The i > 0 part keeps a point from being added at scale 0, where 6 must read "6".
        if (i == v.scale && i > 0)
            digits.prepend(u'.');
        digits.prepend(QChar(u'0' + int(mag % 10)));
        mag /= 10;
    }
    return negative ? u'-' + digits : digits;
}

} // namespace

// Each test named X takes its rows from X_data, which Qt Test runs first; the remaining slots hold
// their cases inline. Nothing is kept between tests, so they can be moved or run singly.
class TestShdLogic final : public QObject
{
    Q_OBJECT

private slots:
    void line_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("dj");
        QTest::addColumn<QString>("sl");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("wantDj");
        QTest::addColumn<QString>("wantSl");
        QTest::addColumn<QString>("wantJe");
        QTest::newRow("1.005 at 3 decimals") << "甲"
                                             << "1.005"
                                             << "1" << 3 << "1.005"
                                             << "1.000"
                                             << "1.005";
        // A binary double holds 1.005 as slightly less and would round it to 1.00. The wanted 1.01
        // pins decimal arithmetic.
        QTest::newRow("half up at 2") << "甲"
                                      << "1.005"
                                      << "1" << 2 << "1.01"
                                      << "1.00"
                                      << "1.01";
        QTest::newRow("100 x 0.1 exact") << "甲"
                                         << "0.1"
                                         << "100" << 2 << "0.10"
                                         << "100.00"
                                         << "10.00";
        QTest::newRow("3 x 0.1") << "甲"
                                 << "0.1"
                                 << "3" << 2 << "0.10"
                                 << "3.00"
                                 << "0.30";
        // Text that is no number stays in its cell, trimmed, so the user can correct it. The other
        // cell is still formatted, and the amount is left empty instead of showing 0.00.
        QTest::newRow("abc quantity kept, no amount") << "甲"
                                                      << "2.5"
                                                      << " abc" << 2 << "2.50"
                                                      << "abc"
                                                      << "";
        QTest::newRow("abc price kept, no amount") << "甲"
                                                   << "abc"
                                                   << "3" << 2 << "abc"
                                                   << "3.00"
                                                   << "";
        // A comma is neither a decimal point nor a thousands separator here, so "1,2" is handled
        // like any other text that isn't a number.
        QTest::newRow("comma kept") << "甲"
                                    << "2"
                                    << "1,2" << 2 << "2.00"
                                    << "1,2"
                                    << "";
        // An empty cell differs from a bad one: it counts as 0, is shown as 0.00 and still gives
        // an amount.
        QTest::newRow("empty counts 0") << "甲"
                                        << ""
                                        << "3" << 2 << "0.00"
                                        << "3.00"
                                        << "0.00";
        QTest::newRow("blanks trimmed") << "甲"
                                        << " 2 "
                                        << " 3 " << 0 << "2"
                                        << "3"
                                        << "6";
        QTest::newRow("4 decimals") << "甲"
                                    << "0.3333"
                                    << "3" << 4 << "0.3333"
                                    << "3.0000"
                                    << "0.9999";
        QTest::newRow("negative rounds away") << "甲"
                                              << "-0.125"
                                              << "1" << 2 << "-0.13"
                                              << "1.00"
                                              << "-0.13";
        // A name of blanks alone counts as empty and wipes price, quantity and amount, although 5
        // and 2 are valid.
        QTest::newRow("empty name clears row") << "  "
                                               << "5"
                                               << "2" << 2 << ""
                                               << ""
                                               << "";
        QTest::newRow("exponent kept") << "甲"
                                       << "1e3"
                                       << "1" << 2 << "1e3"
                                       << "1.00"
                                       << "";
    }
    void line()
    {
        QFETCH(QString, name);
        QFETCH(QString, dj);
        QFETCH(QString, sl);
        QFETCH(int, decimals);
        QFETCH(QString, wantDj);
        QFETCH(QString, wantSl);
        QFETCH(QString, wantJe);
        const LineAmounts a = calcLine(name, dj, sl, {decimals, decimals, decimals});
        QCOMPARE(a.dj, wantDj);
        QCOMPARE(a.sl, wantSl);
        QCOMPARE(a.je, wantJe);
        QVERIFY(!a.overflow);
        // The flag is expected only for text that is not blank, cannot be parsed and belongs to a
        // named row. A cleared row therefore reports no bad cells.
        QCOMPARE(a.badPrice, !dj.trimmed().isEmpty() && !Currency::parse(dj.trimmed()) &&
                                 !name.trimmed().isEmpty());
        QCOMPARE(a.badQty, !sl.trimmed().isEmpty() && !Currency::parse(sl.trimmed()) &&
                               !name.trimmed().isEmpty());
    }

    void refusals()
    {
        QCOMPARE(numberCellRefusal({}), QString());
        // Two bad cells are passed in and only the first, row 3, is reported.
        QCOMPARE(numberCellRefusal({{3, "数量", "1,2"}, {4, "单价", "x"}}),
                 QStringLiteral("第3行“数量”中的“1,2”不是数字，请改正后再保存！"));
        // The parse result is dereferenced straight away, so the lambda may be given valid numbers
        // only.
        const auto c = [](const char *t) { return *Currency::parse(QString::fromLatin1(t)); };
        // Discount comes first, document total second. A discount equal to the total is accepted,
        // also when both are 0; one cent more, 211.51 against 211.50, is refused.
        QCOMPARE(discountRefusal(c("211.50"), c("211.50"), 2), QString());
        QCOMPARE(discountRefusal(c("0"), c("0"), 2), QString());
        QCOMPARE(discountRefusal(c("500"), c("211.5"), 2),
                 QStringLiteral("优惠金额（500.00）不能大于单据金额（211.50）！"));
        QVERIFY(!discountRefusal(c("211.51"), c("211.50"), 2).isEmpty());
    }

    void mixedDecimals()
    {
        // price at 3, quantity at 0, amount at 2: the amount rounds the exact product
        const LineAmounts a =
            calcLine(QStringLiteral("甲"), QStringLiteral("1.235"), QStringLiteral("3"), {3, 0, 2});
        // Rounding the price to the amount's two places first would give 1.24 x 3 = 3.72, so the
        // 3.71 shows that each setting applies to its own cell.
        QCOMPARE(a.je, QStringLiteral("3.71")); // 3.705 half away from zero
    }

    // Every mix of 0..4 decimals for price, quantity and amount over pairs whose exact
    // product needs up to eight decimals; the reference rounds the shown price and
    // quantity, multiplies exactly and rounds the product once.
    void lineAmountTable_data()
    {
        QTest::addColumn<QString>("dj");
        QTest::addColumn<QString>("sl");
        QTest::addColumn<int>("djDecimals");
        QTest::addColumn<int>("slDecimals");
        QTest::addColumn<int>("jeDecimals");
        // Twelve pairs times 125 mixes of decimals make 1500 rows. They include negative factors,
        // products too small to show, and 0.14285, whose fifth decimal must be rounded away before
        // anything else.
        const QList<QPair<QString, QString>> pairs{
            {"1.99", "2.505"},      {"0.0033", "1.5"},
            {"1.2345", "6.7895"},   {"-2.4449", "3.3335"},
            {"0.0001", "0.0001"},   {"9999.9999", "9999.9999"},
            {"0.5", "0.5"},         {"12.3456", "0.0005"},
            {"-0.0050", "-0.9999"}, {"123456.7891", "3.0007"},
            {"0.0625", "0.125"},    {"7", "0.14285"}};
        for (const auto &[dj, sl] : pairs)
            for (int a = 0; a <= 4; ++a)
                for (int b = 0; b <= 4; ++b)
                    for (int c = 0; c <= 4; ++c)
                        QTest::addRow("%s x %s at %d/%d/%d", qPrintable(dj), qPrintable(sl), a, b,
                                      c)
                            << dj << sl << a << b << c;
    }
    // Take 1.99 x 2.505 at 2/2/2: the quantity is shown as 2.51, the exact product is 4.9949 and
    // the amount 4.99. Multiplying the typed 2.505 would give 4.98495 and so 4.98, which would not
    // agree with the figures on the note.
    void lineAmountTable()
    {
        QFETCH(QString, dj);
        QFETCH(QString, sl);
        QFETCH(int, djDecimals);
        QFETCH(int, slDecimals);
        QFETCH(int, jeDecimals);
        // the cell texts carry at most four decimals, as the strict parser keeps them
        const Scaled price = roundTo(roundTo(scaledFromText(dj), 4), djDecimals);
        // Rounding happens twice on purpose, first to the four places a cell can carry and then to
        // the places shown. Going straight to the shown places can differ from that in some cases.
        const Scaled qty = roundTo(roundTo(scaledFromText(sl), 4), slDecimals);
        // Multiplying the units and adding the scales keeps the product exact, with at most 4 + 4
        // = 8 decimals. It is rounded only once, in the last comparison.
        const Scaled product{price.units * qty.units, price.scale + qty.scale};
        const LineAmounts a =
            calcLine(QStringLiteral("甲"), dj, sl, {djDecimals, slDecimals, jeDecimals});
        QVERIFY(!a.overflow);
        QCOMPARE(a.dj, textOf(price));
        QCOMPARE(a.sl, textOf(qty));
        QCOMPARE(a.je, textOf(roundTo(product, jeDecimals)));
    }

    void overflowIsFlaggedNotWrapped()
    {
        // The product is 8.1e20, more than a 64-bit integer holds even without decimals. The line
        // must raise its flag and leave the amount empty, never show a wrapped figure.
        const LineAmounts a = calcLine(QStringLiteral("甲"), QStringLiteral("900000000000000"),
                                       QStringLiteral("900000"), {2, 2, 2});
        QVERIFY(a.overflow);
        QVERIFY(a.je.isEmpty());
        // The list names the rows whose amount overflowed, and the message has to quote them. The
        // second argument stands for the document total, which totalOverflow() passes with an
        // empty list.
        QVERIFY(!overflowRefusal({3}, false).isEmpty());
        QVERIFY(overflowRefusal({3}, false).contains(QStringLiteral("第3行")));
    }

    void totals_data()
    {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("djje");
        QTest::addColumn<QString>("bdys");
        // The total adds the amounts as displayed, so it agrees with what the user can add up on
        // the note.
        QTest::newRow("sum of shown") << QStringList{"0.10", "0.10", "0.10"} << "0"
                                      << "0.30"
                                      << "0.30";
        QTest::newRow("discount") << QStringList{"10.00", "5.55"} << "0.55"
                                  << "15.55"
                                  << "15.00";
        // An unreadable amount, an empty one and an unreadable discount all count as 0, leaving
        // the 2.00 as both total and balance.
        QTest::newRow("bad cells count 0") << QStringList{"abc", "", "2.00"} << "x"
                                           << "2.00"
                                           << "2.00";
    }
    void totals()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, discount);
        QFETCH(QString, djje);
        QFETCH(QString, bdys);
        const Totals t = calcTotals(amounts, discount, 2);
        QCOMPARE(t.djje, djje);
        QCOMPARE(t.bdys, bdys);
    }

    // The two amounts add up to 1.8e15, which has to set the overflow flag on the totals.
    void totalOverflow()
    {
        const Totals t =
            calcTotals({QStringLiteral("900000000000000"), QStringLiteral("900000000000000")},
                       QStringLiteral("0"), 2);
        QVERIFY(t.overflow);
        QVERIFY(!overflowRefusal({}, true).isEmpty());
    }

    void priceModes()
    {
        QCOMPARE(priceModeFromText(QStringLiteral("最后销售价")), PriceMode::LastSale);
        // Text that matches no mode falls back to Preset.
        QCOMPARE(priceModeFromText(QStringLiteral("无此项")), PriceMode::Preset);
        // An empty query means there is nothing to look up. This holds for Zero and Preset, and
        // for CustomerLastSale while the customer is blank, since spaces do not count as a name.
        QVERIFY(priceQuery(PriceMode::Zero, "a", "b", "c").isEmpty());
        QVERIFY(priceQuery(PriceMode::Preset, "a", "b", "c").isEmpty());
        QVERIFY(priceQuery(PriceMode::CustomerLastSale, "a", "b", "  ").isEmpty());
        // LastSale ignores the customer and accepts an empty one. The latest date wins, the higher
        // serial decides within a day, and the quote in O'N is doubled to stay inside its literal.
        QCOMPARE(priceQuery(PriceMode::LastSale, "O'N", "b", ""),
                 QStringLiteral("select first 1 dj from shdmxst where spmc = 'O''N' and xhgg = 'b'"
                                " order by ywrq desc, lsh desc"));
    }

    // Each entry and the refusal the check sequence gives first.
    void checkSequence_data()
    {
        QTest::addColumn<QString>("djbh");
        QTest::addColumn<QString>("jsr");
        QTest::addColumn<QString>("wldw");
        QTest::addColumn<bool>("wlxx");
        QTest::addColumn<QString>("cydw");
        QTest::addColumn<QString>("want");
        // Every field is missing here, yet only the number is reported. Each following row fills
        // in one more field and thereby uncovers the next message.
        QTest::newRow("no number") << ""
                                   << ""
                                   << "" << true << ""
                                   << "单据编号不能为空！";
        QTest::newRow("no handler") << "S1"
                                    << ""
                                    << "" << true << ""
                                    << "经手人不能为空！";
        QTest::newRow("no customer") << "S1"
                                     << "张三"
                                     << "" << true << ""
                                     << "客户名称不能为空！";
        QTest::newRow("no carrier") << "S1"
                                    << "张三"
                                    << "甲" << true << ""
                                    << "使用物流信息为勾选状态，则承运单位一栏不能为空！";
        // With wlxx off, the empty carrier that was refused one row earlier is accepted.
        QTest::newRow("carrier off") << "S1"
                                     << "张三"
                                     << "甲" << false << ""
                                     << "";
        QTest::newRow("complete") << "S1"
                                  << "张三"
                                  << "甲" << true << "乙"
                                  << "";
    }
    void checkSequence()
    {
        Header h;
        QFETCH(QString, djbh);
        QFETCH(QString, jsr);
        QFETCH(QString, wldw);
        QFETCH(bool, wlxx);
        QFETCH(QString, cydw);
        QFETCH(QString, want);
        h.djbh = djbh;
        h.jsr = jsr;
        h.wldw = wldw;
        h.wlxx = wlxx;
        h.cydw = cydw;
        QString first;
        // The array sets the order in which the steps are asked, and the loop stops at the first
        // message. If no step objects, `first` holds the last empty answer, which is what the
        // passing rows want.
        for (int step : {StepNumber, StepHandler, StepCustomer, StepCarrier}) {
            first = headerRefusal(h, step);
            if (!first.isEmpty())
                break;
        }
        QCOMPARE(first, want);
    }

    void productLines_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QString>("want");
        // Quantities alone do not make a line: without a name neither row counts, and the note is
        // refused as empty.
        QTest::newRow("no line") << QStringList{"", ""} << QStringList{"1", "2"}
                                 << "至少有一个商品条目！";
        QTest::newRow("zero quantity")
            << QStringList{"甲", "乙"} << QStringList{"1", "0.00"} << "第2行商品数量不能为0!";
        // A quantity that cannot be read gets the same message as a zero one.
        QTest::newRow("abc quantity")
            << QStringList{"甲"} << QStringList{"abc"} << "第1行商品数量不能为0!";
        // The zero quantity in row 1 is no fault, because a row without a name is skipped before
        // its quantity matters.
        QTest::newRow("unnamed rows ignored")
            << QStringList{"", "甲"} << QStringList{"0", "1"} << "";
    }
    void productLines()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, quantities);
        QFETCH(QString, want);
        QList<ProductLine> lines;
        // The last member is the row number quoted in the message. It counts from 1, so the bad
        // line at index 1 is reported as row 2.
        for (int i = 0; i < names.size(); ++i)
            lines.append({names.at(i), {}, {}, quantities.at(i), i + 1});
        QCOMPARE(productLineRefusal(lines), want);
    }

    void saveErrors_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("want");
        // The constraint's name inside the server text picks the message. One text serves the
        // partner constraint for both customer and carrier, as it cannot tell which of them is
        // missing.
        QTest::newRow("handler fk") << "violation of FOREIGN KEY constraint \"FK_SHDZB_JSR_YGZL\""
                                    << "经手人不存在！";
        QTest::newRow("partner fk")
            << "violation of FOREIGN KEY constraint \"FK_SHDZB_WLDW\""
            << "往来单位不存在！请检查客户名称或者承运单位是否在往来单位资料中存在！";
        // An unknown constraint gets the general message followed by the server's own text in
        // lower case.
        QTest::newRow("other fk")
            << "violation of FOREIGN KEY constraint \"FK_X\""
            << "保存到数据库失败！violation of foreign key constraint \"fk_x\"";
        QTest::newRow("duplicate")
            << "violation of PRIMARY or UNIQUE KEY constraint \"UNQ_SHDZB_DJBH\""
            << "单据编号重复！";
        QTest::newRow("capitals lowered") << "NO PERMISSION"
                                          << "保存到数据库失败！no permission";
    }
    void saveErrors()
    {
        QFETCH(QString, server);
        QFETCH(QString, want);
        QCOMPARE(mapSaveError(server), want);
    }

    void badModeAndBadNumberCell()
    {
        QString error;
        // 1 is not an accepted mode, so no statements come back and the reason is put into
        // `error`.
        QVERIFY(saveSql(1, {}, "op", {}, {}, {}, 2, &error).isEmpty());
        QCOMPARE(error, QStringLiteral("传入参数错误，无法获得sql！"));
        error.clear();
        // The flag marks a column that is written as a quoted literal. DJ has it off and goes into
        // the statement bare, so its cell must be a real number; anything else makes saveSql
        // return nothing and fill `error`.
        const QList<SaveColumn> cols{{"SPMC", true, 4}, {"DJ", false, 2}};
        QVERIFY(saveSql(Add, {}, "op", {}, cols, {{"甲", "1); drop table spzl; --"}}, 2, &error)
                    .isEmpty());
        QVERIFY(error.startsWith(QStringLiteral("设置sql语句失败！")));
    }

    void linesNumberedAndQuoted()
    {
        QString error;
        const QList<SaveColumn> cols{{"SPMC", true, 4}, {"DJ", false, 2}, {"SL", false, 2}};
        // Three lines go in and two have a name. The unnamed one is dropped without using up a
        // number, so 乙 gets xh 2 and not 3.
        const QStringList sql =
            saveSql(Modify, {}, "op", "L1", cols,
                    {{"O'N", "1.5", "2"}, {"", "9", "9"}, {"乙", "", "1"}}, 2, &error);
        // One statement for the header, one delete and two inserts. The delete has to come before
        // the inserts, or it would remove the lines just written under the same lsh.
        QCOMPARE(sql.size(), 4);
        QCOMPARE(sql.at(1), QStringLiteral("delete from Shdcb where lsh = 'L1'"));
        QCOMPARE(sql.at(2), QStringLiteral("insert into Shdcb(lsh, xh, SPMC,DJ,SL) values "
                                           "('L1',1,'O''N',1.50,2.00)"));
        // An empty number cell is written as a plain 0, without the decimals that 1.00 gets from
        // its column setting.
        QVERIFY(sql.at(3).contains(QStringLiteral("('L1',2,'乙',0,1.00)")));
    }
};

QTEST_GUILESS_MAIN(TestShdLogic)
#include "tst_shd_logic.moc"
