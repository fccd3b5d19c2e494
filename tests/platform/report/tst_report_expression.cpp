/*
 * Runs report expressions from template text to printed text and compares the result with fixed
 * strings. makeReport() builds a small report around one text, and printed() prepares it and
 * returns what the title shows, along with the errors collected on the way. The values and errors
 * tests go through printed(), the check test asks the same report for problems without preparing
 * it, and the formats test calls the formatter directly. Qt Test pairs each test slot with the
 * slot of the same name plus _data and runs it once per row, so both names must change together.
 */
#include "platform/report/Report.h"
#include "platform/report/ReportExpression.h"

#include <QtTest>

// Lets OleVariant travel through QVariant, which the value column in formats_data() and its QFETCH
// depend on. The macro has to stand outside any namespace and before the first use of the type as
// a column.
Q_DECLARE_METATYPE(platform::OleVariant)

using namespace platform;
using namespace platform::report;

namespace {

// A report whose title prints one text; the text is what a template author would write.
Report makeReport(const QString &text)
{
    Report r;
    // A reference into r, so the bands appended below land in the report that is returned.
    ReportTemplate &t = r.reportTemplate();
    Band title;
    title.type = BandType::ReportTitle;
    title.name = QStringLiteral("Title");
    title.height = 10;
    // The title holds this one object, which is why printed() can take the first item of the first
    // page as the result. Another object or band ahead of it would shift that index.
    ReportObject o;
    o.name = QStringLiteral("Memo1");
    o.width = 190;
    o.wordWrap = false;
    o.text = text;
    title.objects.append(o);
    t.bands.append(title);
    // The band name is what SUM(..., Lines) and COUNT(Lines) refer to, while the dataset name ties
    // it to the three detail rows set below. The title comes before this band, so totals printed
    // there cover rows that have not been printed yet.
    Band data;
    data.type = BandType::Data;
    data.name = QStringLiteral("Lines");
    data.dataset = QStringLiteral("从表");
    data.height = 5;
    t.bands.append(data);

    // One master row. The last column, bz, is null and gets no alias below, so it serves the null
    // cases and is reached by its field name.
    auto master = std::make_shared<TableDataSource>(
        QStringList{QStringLiteral("khmc"), QStringLiteral("zje"), QStringLiteral("rq"),
                    QStringLiteral("bz")},
        QList<QList<OleVariant>>{{QStringLiteral("上海甲乙商贸"),
                                  Currency::fromRaw(12345600), // 1234.56
                                  QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC),
                                  OleVariant::null()}});
    // Each entry maps a field name to an alias. ZJE is written in capitals although the column is
    // zje, so the total is found only if this match ignores case.
    r.setDataset(ReportDataset(QStringLiteral("主表"), master,
                               {QStringLiteral("khmc=客户名称"), QStringLiteral("ZJE=总金额"),
                                QStringLiteral("rq=日期")}));
    // Raw money counts ten-thousandths: 105000, 20000 and 7500 are 10.5, 2 and 0.75, which add up
    // to 13.25. The null quantity in the middle row separates an average over two values from one
    // over three.
    auto lines = std::make_shared<TableDataSource>(
        QStringList{QStringLiteral("spmc"), QStringLiteral("je"), QStringLiteral("sl")},
        QList<QList<OleVariant>>{
            {QStringLiteral("螺丝"), Currency::fromRaw(105000), OleVariant(3)},
            {QStringLiteral("螺母"), Currency::fromRaw(20000), OleVariant::null()},
            {QStringLiteral("垫片"), Currency::fromRaw(7500), OleVariant(10)}});
    r.setDataset(ReportDataset(
        QStringLiteral("从表"), lines,
        {QStringLiteral("spmc=商品名称"), QStringLiteral("je=金额"), QStringLiteral("sl=数量")}));
    r.registerFunction({QStringLiteral("f数字转大写金额"), QStringLiteral("Velmora函数"),
                        QStringLiteral("function f数字转大写金额(xx: extended): string;"),
                        QStringLiteral("数字到大写金额")});
    // Registered so that the name is known, but the handler has no branch for it and throws. That
    // gives the errors test a function that fails while running rather than one that is unknown.
    r.registerFunction({QStringLiteral("fFail"), QStringLiteral("test"), QString(), QString()});
    r.registerFunction({QStringLiteral("f细项记录数"), QStringLiteral("Velmora函数"),
                        QStringLiteral("function f细项记录数(): Integer;"),
                        QStringLiteral("当前单据明细记录数")});
    // Names are compared in upper case, so the handler works whichever spelling it is handed, the
    // registered one or the one typed in the expression.
    r.setFunctionHandler([](const QString &name, const QList<OleVariant> &args) -> OleVariant {
        if (name.toUpper() == QStringLiteral("F数字转大写金额"))
            return OleVariant(QStringLiteral("大写(") + args.value(0).toString() + u')');
        // With no arguments the answer is 3, the number of detail rows. Stray arguments would turn
        // it negative, for example -1 for one, so a call that passes something by mistake fails
        // the comparison.
        if (name.toUpper() == QStringLiteral("F细项记录数"))
            return args.isEmpty() ? OleVariant(3) : OleVariant(-int(args.size()));
        throw std::runtime_error("boom");
    });
    r.setReportDate(QDateTime(QDate(2026, 12, 31), QTime(8, 30), Qt::UTC));
    return r;
}

// Returns the printed title text and, if asked, copies out the errors. When prepare() fails, a
// marker string comes back and the error list is left as it was, so the text comparison is what
// shows the failure.
QString printed(const QString &text, QStringList *errors = nullptr)
{
    Report r = makeReport(text);
    if (!r.prepare())
        return QStringLiteral("<no prepare>");
    if (errors)
        *errors = r.prepared().errors;
    // value(0) yields a default object when a list is empty, so a report without pages or items
    // gives an empty text and a failed comparison instead of an out-of-range access.
    return r.prepared().pages.value(0).items.value(0).text;
}

} // namespace

class TestReportExpression final : public QObject
{
    Q_OBJECT

private slots:
    void values_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("literal only") << "送货单"
                                      << "送货单";
        QTest::newRow("field by alias") << "客户：[主表.客户名称]"
                                        << "客户：上海甲乙商贸";
        QTest::newRow("field by name, other case") << "[主表.KHMC]"
                                                   << "上海甲乙商贸";
        QTest::newRow("alias ignoring case") << "[主表.zje]"
                                             << "1234.56";
        QTest::newRow("quoted names") << "[\"主表\".\"客户名称\"]"
                                      << "上海甲乙商贸";
        // In binary floating point this sum would be 0.30000000000000004, so the row requires
        // decimal arithmetic for literals with a fraction.
        QTest::newRow("money exact") << "[0.1 + 0.2]"
                                     << "0.3";
        // Multiplication goes first: 2 + 12 - 1 = 13. Working strictly left to right would give
        // 19.
        QTest::newRow("integer arithmetic") << "[2 + 3 * 4 - 1]"
                                            << "13";
        QTest::newRow("parentheses") << "[(2 + 3) * 4]"
                                     << "20";
        // The minus applies to the field alone: -1234.56 + 1 = -1233.56. If it covered the whole
        // sum, the result would be -1235.56.
        QTest::newRow("unary minus") << "[-主表.总金额 + 1]"
                                     << "-1233.56";
        QTest::newRow("division gives money") << "[10 / 4]"
                                              << "2.5";
        QTest::newRow("money times int") << "[主表.总金额 * 2]"
                                         << "2469.12";
        QTest::newRow("string concat") << "['A' + 'B' + 1]"
                                       << "AB1";
        QTest::newRow("quote doubled") << "['it''s']"
                                       << "it's";
        QTest::newRow("comparison true") << "[主表.总金额 > 1000]"
                                         << "True";
        QTest::newRow("comparison string") << "['abc' <> 'abd']"
                                           << "True";
        QTest::newRow("and or not") << "[(1 < 2) and not (2 < 1) or false]"
                                    << "True";
        // Both sides are equal here, so the row also requires that the literal and the stored
        // amount compare exactly.
        QTest::newRow("iif") << "[IIF(主表.总金额 >= 1234.56, '大', '小')]"
                             << "大";
        // The branch not chosen must stay unevaluated. Otherwise 1 / 0 would add an error and
        // replace the text with the marker.
        QTest::newRow("iif lazy") << "[iif(1 = 1, 'ok', 1 / 0)]"
                                  << "ok";
        QTest::newRow("null is blank") << "<[主表.bz]>"
                                       << "<>";
        QTest::newRow("null compares as blank") << "[IIF(主表.bz = '', 'blank', 'x')]"
                                                << "blank";
        QTest::newRow("sum over band") << "[SUM(从表.金额, Lines)]"
                                       << "13.25";
        QTest::newRow("sum default band") << "[SUM(从表.金额)]"
                                          << "13.25";
        QTest::newRow("count") << "[COUNT(Lines)]"
                               << "3";
        // (3 + 10) / 2 = 6.5. Counting the null as zero would give 13 / 3.
        QTest::newRow("avg skips null") << "[AVG(从表.数量)]"
                                        << "6.5";
        QTest::newRow("min") << "[MIN(从表.金额)]"
                             << "0.75";
        // Text is ordered by character code: both candidates start with the same character, and 母
        // (U+6BCD) is above 丝 (U+4E1D). A pinyin ordering would pick the other one.
        QTest::newRow("max text") << "[MAX(从表.商品名称)]"
                                  << "螺母";
        // The argument is evaluated per row before summing: 21 + 4 + 1.5 = 26.5.
        QTest::newRow("sum of product") << "[SUM(从表.金额 * 2)]"
                                        << "26.5";
        // The report date is set with a time of 8:30, and by default only the day is printed.
        QTest::newRow("date") << "[Date]"
                              << "2026-12-31";
        QTest::newRow("date field") << "[主表.日期]"
                                    << "2026-03-05";
        QTest::newRow("page") << "第[Page]页"
                              << "第1页";
        QTest::newRow("registered function") << "[f数字转大写金额(主表.总金额)]"
                                             << "大写(1234.56)";
        QTest::newRow("function any case") << "[F数字转大写金额(0)]"
                                           << "大写(0)";
        // A registered function may be written like a plain name. This and the next three rows
        // must give the same count as the call with empty brackets.
        QTest::newRow("function without brackets") << "[f细项记录数]"
                                                   << "3";
        QTest::newRow("function without brackets, other case") << "[F细项记录数 + 1]"
                                                               << "4";
        QTest::newRow("function without brackets in a condition")
            << "[IIF(f细项记录数 < 10, 'pad', 'full')]"
            << "pad";
        QTest::newRow("function with empty brackets") << "[f细项记录数()]"
                                                      << "3";
        QTest::newRow("two expressions") << "[1]-[2]"
                                         << "1-2";
        // A closing bracket inside quotes belongs to the string and must not end the expression.
        QTest::newRow("bracket inside string") << "['[x]']"
                                               << "[x]";
    }
    void values()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QStringList errors;
        QCOMPARE(printed(text, &errors), expected);
        // Matching text is not enough: an expression that printed correctly but still logged an
        // error fails here.
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    }

    // A faulty expression prints the marker and is reported; the rest of the text stays.
    void errors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("errorPart");
        const QString m = QString::fromUtf16(ErrorMarker);
        // The letters around the brackets show that only the faulty expression is replaced by the
        // marker.
        QTest::newRow("unknown field") << "a[主表.nope]b"
                                       << "a" + m + "b"
                                       << "nope";
        QTest::newRow("unknown dataset") << "[某表.x]" << m << "某表";
        QTest::newRow("unknown function") << "[NoSuch(1)]" << m << "NoSuch";
        QTest::newRow("division by zero") << "[1 / 0]" << m << "除数为零";
        QTest::newRow("syntax") << "[1 +]" << m << "不完整";
        // The open quote swallows the closing bracket, so no complete expression is found and the
        // text is printed as written. The unclosed bracket in the last row behaves the same way.
        QTest::newRow("unclosed quote") << "['abc]"
                                        << "['abc]"
                                        << "未闭合";
        QTest::newRow("handler throws") << "[fFail()]" << m << "boom";
        QTest::newRow("handler throws, no brackets") << "[fFail]" << m << "boom";
        QTest::newRow("unknown name") << "[fNoSuch]" << m << "fNoSuch";
        QTest::newRow("text in arithmetic") << "['x' * 2]" << m << "运算";
        // This row and the next three feed nesting or length that could exhaust the stack of a
        // recursive parser or evaluator. Each must end in an ordinary error.
        QTest::newRow("deep parentheses")
            << "[" + QString(500, u'(') + "1" + QString(500, u')') + "]" << m << "过深";
        // The expected part is just 过, which fits both the "too deep" and the "too long" wording,
        // so either limit may stop this input first.
        QTest::newRow("deep minus") << "[" + QString(100000, u'-') + "1]" << m << "过";
        QTest::newRow("deep not") << "[" + QString("not ").repeated(5000) + "true]" << m << "过";
        QTest::newRow("long chain") << "[" + QString("1+").repeated(3000) + "1]" << m << "过长";
        QTest::newRow("unclosed bracket") << "total [1 + 2"
                                          << "total [1 + 2"
                                          << "未闭合";
    }
    void errors()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(QString, errorPart);
        QStringList errors;
        QCOMPARE(printed(text, &errors), expected);
        // Exactly one error per faulty text: a failure must not be reported again as it passes up
        // through the expression. The count also guards the errors[0] accesses below.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(errorPart), qPrintable(errors[0]));
        // The message has to name the object, so that a template author can find the faulty text.
        QVERIFY2(errors[0].contains(QStringLiteral("Memo1")), qPrintable(errors[0]));
    }

    // An empty problem means the text must pass without complaint. Otherwise check() must report
    // one problem containing the given part.
    void checkFindsProblemsBeforePrinting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        QTest::newRow("sound") << "[主表.客户名称] [SUM(从表.金额)] [Page]"
                               << "";
        QTest::newRow("unknown field") << "[主表.无此字段]"
                                       << "无此字段";
        QTest::newRow("unknown function") << "[foo(1)]"
                                          << "foo";
        QTest::newRow("syntax") << "[(1]"
                                << "缺少";
        // One letter away from the built-in Page, so names must match whole and not by prefix.
        QTest::newRow("unknown name") << "[Pages]"
                                      << "Pages";
        QTest::newRow("function without brackets") << "[f细项记录数] [f细项记录数()]"
                                                   << "";
        QTest::newRow("unknown function without brackets") << "[f无此函数]"
                                                           << "f无此函数";
    }
    void checkFindsProblemsBeforePrinting()
    {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        const QStringList problems = makeReport(text).check();
        if (problem.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        } else {
            QCOMPARE(problems.size(), 1);
            QVERIFY2(problems[0].contains(problem), qPrintable(problems[0]));
        }
    }

    void formats_data()
    {
        QTest::addColumn<OleVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("grouping") << OleVariant(Currency::fromRaw(12345678900)) << "number:#,##0.00"
                                  << "1,234,567.89";
        // Raw -50 is -0.005, exactly half a cent. It goes away from zero to -0.01; rounding half
        // to even would give zero.
        QTest::newRow("round half away") << OleVariant(Currency::fromRaw(-50)) << "number:0.00"
                                         << "-0.01";
        QTest::newRow("negative grouped") << OleVariant(-1234567) << "number:#,##0"
                                          << "-1,234,567";
        QTest::newRow("pad decimals") << OleVariant(5) << "number:0.00"
                                      << "5.00";
        QTest::newRow("optional decimals dropped")
            << OleVariant(Currency::fromInt(10)) << "number:#,##0.##"
            << "10";
        QTest::newRow("optional decimals kept")
            << OleVariant(Currency::fromRaw(12500)) << "number:#,##0.##"
            << "1.25";
        // A 0 after the point forces a digit and a # allows one: 1.5 fills the first place and the
        // second is dropped. With 0.00 it would be 1.50.
        QTest::newRow("optional decimal partly")
            << OleVariant(Currency::fromRaw(15000)) << "number:0.0#"
            << "1.5";
        // The double nearest to 2.675 lies slightly below it, so rounding the binary value would
        // give 2.67. Expecting 2.68 means rounding starts from the decimal digits as written.
        QTest::newRow("double as written") << OleVariant(2.675) << "number:0.00"
                                           << "2.68";
        QTest::newRow("double negative") << OleVariant(-2.675) << "number:0.00"
                                         << "-2.68";
        // Large doubles must come out in full digits, without an exponent, for the grouping to
        // work.
        QTest::newRow("double large") << OleVariant(1.5e15) << "number:#,##0"
                                      << "1,500,000,000,000,000";
        // Once the value rounds to zero the minus sign has to go too, so -0.00 must not appear.
        QTest::newRow("tiny negative prints as zero") << OleVariant(-0.001) << "number:0.00"
                                                      << "0.00";
        // Text that reads as a number is formatted like one, here 12.345 to 12.35, while the next
        // row shows that other text passes through unchanged.
        QTest::newRow("text number") << OleVariant(QStringLiteral("12.345")) << "number:0.00"
                                     << "12.35";
        QTest::newRow("text not a number") << OleVariant(QStringLiteral("n/a")) << "number:0.00"
                                           << "n/a";
        QTest::newRow("date") << OleVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC))
                              << "date:yyyy年M月d日"
                              << "2026年1月2日";
        // Null gives an empty text even with a format that forces digits, so it stays distinct
        // from 0.00.
        QTest::newRow("null") << OleVariant::null() << "number:0.00"
                              << "";
    }
    void formats()
    {
        QFETCH(OleVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(expression::formatValue(value, format), expected);
    }
};

// Supplies main() and runs the slots above. The moc include after it is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestReportExpression)
#include "tst_report_expression.moc"
