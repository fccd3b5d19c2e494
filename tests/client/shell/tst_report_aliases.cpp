/*
 * Checks how column sets, company data and statistics conditions become report datasets whose
 * fields templates address by caption. Helpers build one-row packets from a column set or a list
 * of field names, and the dataset functions add the aliases in "field=caption" form. One test
 * feeds such datasets to a Report holding a default template and expects its check to find no
 * problems; the others compare alias lines, names and values directly. Fields are matched by name
 * throughout, so the captions here have to agree with the templates character for character.
 */
#include "client/shell/DefaultColInfos.h"
#include "client/shell/ReportAliases.h"
#include "platform/report/DefaultTemplates.h"
#include "platform/report/Report.h"

#include <QtTest>

// Lets the function pointer travel through a QTest data column and QFETCH. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(TLbzdSetProcedure)

using namespace platform;
using namespace platform::report;

namespace {

// A one-row packet holding every field of the column set (the shown and the hidden ones).
db::DataPacket packetOf(const TCols_vm &cols)
{
    db::DataPacket p;
    QList<OleVariant> row;
    // Field and value are appended in the same pass, so the row lines up with the field list.
    // Every column goes in whatever its display mode; leaving some out is the job of the alias
    // lines.
    for (const TColInfo_vm &c : cols.ColInfos) {
        p.fields.append({c.DbZdm, db::FieldType::String, 50, 0});
        row.append(OleVariant(QStringLiteral("1")));
    }
    p.rows.append(row);
    return p;
}

// Fills an empty column set through the given procedure. The pointer is called unchecked, so a
// caller with an optional procedure tests it first.
TCols_vm colsOf(TLbzdSetProcedure pro)
{
    TCols_vm cols;
    pro(cols);
    return cols;
}

db::DataPacket conditionRecord(const QStringList &fields)
{
    db::DataPacket p;
    QList<OleVariant> row;
    for (const QString &f : fields) {
        p.fields.append({f, db::FieldType::String, 200, 0});
        // Each value is its field's name plus a suffix, for example "QiRi值", so a test can tell
        // which field a value came from.
        row.append(OleVariant(f + QStringLiteral("值")));
    }
    p.rows.append(row);
    return p;
}

// The groups are joined with + to form each window's condition list. Order counts, since alias
// lines follow the order in which fields are declared.
const QStringList Customer = {"WangLaiDanWeiMinGx", "WangLaiDanWeiMin", "WangLaiDanWeiFenLei",
                              "WangLaiDanWeiHanZiLei"};
const QStringList Handler = {"JinSouRenMin", "JinSouRenMinGx", "JinSouRenFenLei",
                             "JinSouRenHanZiLei"};
const QStringList Product = {"PinMin",   "PinMinGx",      "XinHao",
                             "XinHaoGx", "SangPinFenLei", "SangPinHanZiLei"};
const QStringList Period = {"QiRi", "ZhiRi", "ZangKuanZuangTai", "SenHeZuangTai"};

} // namespace

// Each test builds its own data and shares no state with the others, so rows can run in any order.
class TestReportAliases final : public QObject
{
    Q_OBJECT

private slots:
    void colsAliasLinesLeaveOutNeverShownColumns_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("printed");
        QTest::newRow("shown") << int(lxsXianShi) << true;
        // Hidden in the grid still prints; of the four modes, lxsBiYin alone drops the column's
        // line.
        QTest::newRow("hidden in the grid") << int(lxsYinCang) << true;
        QTest::newRow("always shown") << int(lxsBiXian) << true;
        QTest::newRow("never shown") << int(lxsBiYin) << false;
    }
    void colsAliasLinesLeaveOutNeverShownColumns()
    {
        QFETCH(int, mode);
        QFETCH(bool, printed);
        TCols_vm cols;
        // Keeps the default display mode and is expected in every row, which shows that leaving
        // out the second column does not affect its neighbour.
        TColInfo_vm first;
        first.DbZdm = QStringLiteral("DJBH");
        first.CxXsm = QStringLiteral("单据编号");
        TColInfo_vm second;
        second.DbZdm = QStringLiteral("wldw");
        second.CxXsm = QStringLiteral("客户名称");
        // The data column carries the mode as an int, so it is cast back to the enum here.
        second.XSFS = TLieXianShiFangShi(mode);
        cols.ColInfos = {first, second};
        const QStringList expected =
            printed ? QStringList{"DJBH=单据编号", "wldw=客户名称"} : QStringList{"DJBH=单据编号"};
        QCOMPARE(ColsAliasLines(cols), expected);
    }

    // The default templates name fields by the default columns' captions, the company data
    // and the condition record's aliases: with the datasets built here they check clean.
    void defaultTemplatesFindEveryName_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("listName");
        QTest::addColumn<TLbzdSetProcedure>("listPro");
        QTest::addColumn<TLbzdSetProcedure>("linesPro");
        QTest::addColumn<QStringList>("conditions");
        QTest::addColumn<bool>("overall");
        // The one row with a lines procedure and without conditions: it gets the two line
        // datasets, while the other rows get a condition dataset instead.
        QTest::newRow("delivery note")
            << "ShdMb"
            << "主表" << TLbzdSetProcedure(ShdZbzdSetPro) << TLbzdSetProcedure(ShdCbzdSetPro)
            << QStringList() << false;
        QTest::newRow("detail reconciliation")
            << "ShMxTjMb"
            << "明细表" << TLbzdSetProcedure(ShdMxZbzdSetPro) << TLbzdSetProcedure(nullptr)
            << Period + Customer + Handler + Product << false;
        QTest::newRow("document reconciliation")
            << "ShdjTjMb"
            << "主表" << TLbzdSetProcedure(ShdZbzdSetPro) << TLbzdSetProcedure(nullptr)
            << Period + Customer + Handler << false;
        // The overall flag selects the other alias spelling, and the list gains ZonTiaoJian. Both
        // have to fit this template, which looks fields up by those names.
        QTest::newRow("overall sales by month")
            << "XstjAnYMb"
            << "主表" << TLbzdSetProcedure(XstjZbzdSetPro) << TLbzdSetProcedure(nullptr)
            << Period + Customer + Handler + QStringList{"ZonTiaoJian"} << true;
    }
    void defaultTemplatesFindEveryName()
    {
        QFETCH(QString, type);
        QFETCH(QString, listName);
        QFETCH(TLbzdSetProcedure, listPro);
        QFETCH(TLbzdSetProcedure, linesPro);
        QFETCH(QStringList, conditions);
        QFETCH(bool, overall);
        Report r;
        r.setTemplate(defaults::templateFor(type));
        const TCols_vm list = colsOf(listPro);
        r.setDataset(ColsDataset(listName, packetOf(list), list));
        // A null procedure means the report has no detail lines, so both the lines and the blank
        // filler rows are left out.
        if (linesPro) {
            const TCols_vm lines = colsOf(linesPro);
            r.setDataset(ColsDataset(QStringLiteral("从表"), packetOf(lines), lines));
            r.setDataset(ReportDataset(QStringLiteral("空行"), TableDataSource::blankLines(0, 3),
                                       {QStringLiteral("xh=序号")}));
        }
        // An empty list adds no condition dataset at all rather than one without fields.
        if (!conditions.isEmpty())
            r.setDataset(TonJiTiaoJianDataset(conditionRecord(conditions), conditions,
                                              overall ? TiaoJianAliases::XiaoSouZenTi
                                                      : TiaoJianAliases::Standard));
        // An empty company record will do, because this test looks at whether names are found and
        // not at what they hold.
        r.setDataset(XiTonSeZhiDataset(TXtszInfo{}, QStringLiteral("张三")));
        // Datasets and the function are registered before check runs, so that it sees the complete
        // set of names.
        r.registerFunction({QStringLiteral("f数字转大写金额"), QStringLiteral("Velmora函数"),
                            QString(), QString()});
        const QStringList problems = r.check();
        // Joins all problems into the failure message, so one run shows every name a template
        // could not find.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void companyDataset_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("company") << "公司名称"
                                 << "宁波恒达五金有限公司";
        // The same field is reached by its field name as well as by its caption, and in another
        // letter case, so the lookup must ignore case.
        QTest::newRow("company by field, other case") << "GSM"
                                                      << "宁波恒达五金有限公司";
        QTest::newRow("address") << "公司地址"
                                 << "宁波市江北区环城北路88号";
        QTest::newRow("contact") << "联系人"
                                 << "王经理";
        QTest::newRow("phone") << "电话"
                               << "0574-87654321";
        QTest::newRow("fax") << "传真"
                             << "0574-87654322";
        QTest::newRow("postcode") << "邮编"
                                  << "315000";
        QTest::newRow("web") << "网站"
                             << "www.example.cn";
        QTest::newRow("mail") << "邮件"
                              << "hd@example.cn";
        // The operator is not part of the company record; it comes from the second argument of
        // XiTonSeZhiDataset.
        QTest::newRow("operator") << "当前操作员"
                                  << "李会计";
    }
    void companyDataset()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // Every field gets a value of its own, so two swapped fields would fail. Phone and fax
        // differ in their last digit alone.
        TXtszInfo x;
        x.GonSiMin = QStringLiteral("宁波恒达五金有限公司");
        x.GonSiDiZhi = QStringLiteral("宁波市江北区环城北路88号");
        x.LianXiRen = QStringLiteral("王经理");
        x.DianHua = QStringLiteral("0574-87654321");
        x.CuanZen = QStringLiteral("0574-87654322");
        x.YouBian = QStringLiteral("315000");
        x.WangZan = QStringLiteral("www.example.cn");
        x.YouJian = QStringLiteral("hd@example.cn");
        const ReportDataset ds = XiTonSeZhiDataset(x, QStringLiteral("李会计"));
        QCOMPARE(ds.userName(), QStringLiteral("系统设置"));
        QCOMPARE(ds.rowCount(), 1);
        const int f = ds.fieldIndex(name);
        // A name that is not found gives a negative index, so this has to hold before the value is
        // read.
        QVERIFY(f >= 0);
        QCOMPARE(ds.value(0, f).toString(), expected);
    }

    void conditionAliases_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("overall");
        QTest::addColumn<QStringList>("expected");
        // ZhiRi is declared first and so comes out first: the lines keep the caller's order
        // instead of sorting or following the record.
        QTest::newRow("period, in the order declared")
            << QStringList{"ZhiRi", "QiRi"} << false << QStringList{"ZhiRi=止日", "QiRi=起日"};
        QTest::newRow("customer category")
            << QStringList{"WangLaiDanWeiFenLei", "WangLaiDanWeiHanZiLei"} << false
            << QStringList{"WangLaiDanWeiFenLei=往来单位分类",
                           "WangLaiDanWeiHanZiLei=往来单位分类统计含子类"};
        // Takes the two category fields of the row above and expects other captions for both, so a
        // mix-up of the alias styles shows here.
        QTest::newRow("overall statistics spell two their own way")
            << QStringList{"WangLaiDanWeiFenLei", "WangLaiDanWeiHanZiLei", "WangLaiDanWeiMin"}
            << true
            << QStringList{"WangLaiDanWeiFenLei=往来单单位分类",
                           "WangLaiDanWeiHanZiLei=往来单位含子类", "WangLaiDanWeiMin=往来单位名称"};
        QTest::newRow("product and summary")
            << QStringList{"PinMin", "SangPinHanZiLei", "ZonTiaoJian"} << false
            << QStringList{"PinMin=商品名称", "SangPinHanZiLei=商品分类统计含子类",
                           "ZonTiaoJian=统计条件"};
        // A field without a known alias still yields a line, with nothing after the equals sign,
        // so the result keeps one line per declared field.
        QTest::newRow("unknown field keeps its name")
            << QStringList{"BeiZhu"} << false << QStringList{"BeiZhu="};
    }
    void conditionAliases()
    {
        QFETCH(QStringList, fields);
        QFETCH(bool, overall);
        QFETCH(QStringList, expected);
        QCOMPARE(TonJiTiaoJianAliasLines(fields, overall ? TiaoJianAliases::XiaoSouZenTi
                                                         : TiaoJianAliases::Standard),
                 expected);
    }

    // The reconciliation window sends the whole record; a print window that declares fewer
    // fields shows the template only those.
    void conditionRecordShowsDeclaredFieldsOnly()
    {
        // Twelve fields are sent and four declared. Three of the four are among those sent;
        // ZonTiaoJian is declared but absent from the record.
        const QStringList sent = Period + Customer + Handler;
        const QStringList declared = {"QiRi", "ZhiRi", "JinSouRenMin", "ZonTiaoJian"};
        const ReportDataset ds = TonJiTiaoJianDataset(conditionRecord(sent), declared);
        QCOMPARE(ds.userName(), QStringLiteral("统计条件"));
        // The declared list sets both the selection and the order of the names, including the
        // field the record lacks.
        QCOMPARE(ds.displayNames(), (QStringList{"起日", "止日", "经手人名", "统计条件"}));
        QCOMPARE(ds.value(0, ds.fieldIndex(QStringLiteral("经手人名"))).toString(),
                 QStringLiteral("JinSouRenMin值"));
        // A field that was declared but not sent exists with a null value, so a template naming it
        // still finds it.
        QVERIFY(ds.value(0, ds.fieldIndex(QStringLiteral("统计条件"))).isNull());
        // A field that was sent but not declared cannot be reached, either by its caption or, as
        // the next check shows, by its field name.
        QCOMPARE(ds.fieldIndex(QStringLiteral("往来单位名称")), -1);
        QCOMPARE(ds.fieldIndex(QStringLiteral("WangLaiDanWeiMin")), -1);
    }
};

QTEST_MAIN(TestReportAliases)
#include "tst_report_aliases.moc"
