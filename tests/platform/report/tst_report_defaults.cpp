#include "platform/report/DefaultTemplates.h"
#include "platform/report/Report.h"
#include "tests/support/TestPaths.h"

#include <QFile>
#include <QtTest>

using namespace platform;
using namespace platform::report;

namespace {

// One empty row per dataset, fields named by the alias lines "Field=Alias".
void addDataset(Report &r, const QString &name, const QStringList &aliasLines)
{
    QStringList fields;
    for (const QString &line : aliasLines)
        fields << line.section(u'=', 0, 0);
    QList<OleVariant> row;
    for (qsizetype i = 0; i < fields.size(); ++i)
        row << OleVariant(QStringLiteral("1"));
    r.setDataset(ReportDataset(
        name, std::make_shared<TableDataSource>(fields, QList<QList<OleVariant>>{row}),
        aliasLines));
}

const QStringList Company = {"gsm=公司名称", "GSDZ=公司地址", "LXR=联系人",
                             "DH=电话",      "CZ=传真",       "YB=邮编",
                             "WZ=网站",      "YJ=邮件",       "Dlyh=当前操作员"};
const QStringList NoteMaster = {"LSH=流水号",    "DJBH=单据编号", "DDH=订单号",    "WLDW=客户名称",
                                "JSR=经手人",    "CYDW=承运单位", "CYR=承运人",    "CYDH=承运电话",
                                "YDHM=运单号码", "YF=运费",       "DJJE=单据金额", "YHJE=优惠金额",
                                "BDYS=本单应收", "YJJE=本单已收", "YJYE=应收余额", "YJQ=已结清",
                                "FPHM=发票号码", "YWRQ=业务日期", "LRSJ=录入时间", "LRY=录入员",
                                "BZ=备注",       "SHR=审核人",    "YSH=已审核",    "SHSJ=审核时间",
                                "DFDZ=收货地址", "DFDH=收货电话", "DFLXR=收货人"};
const QStringList NoteLines = {"XH=序号", "SPMC=商品名称", "XHGG=型号规格", "DW=单位",
                               "DJ=单价", "SL=数量",       "JE=金额",       "BZ=备注"};
const QStringList LineDetail = {"LSH=流水号",    "DJBH=单据编号", "DDH=订单号", "WLDW=客户名称",
                                "JSR=经手人",    "YWRQ=业务日期", "YSH=已审核", "XH=序号",
                                "SPMC=商品名称", "XHGG=型号规格", "DW=单位",    "DJ=单价",
                                "SL=数量",       "JE=金额",       "BZ=备注"};
const QStringList Conditions = {"QiRi=起日",
                                "ZhiRi=止日",
                                "ZangKuanZuangTai=账款状态",
                                "SenHeZuangTai=审核状态",
                                "WangLaiDanWeiMinGx=往来单位名称条件方式",
                                "WangLaiDanWeiMin=往来单位名称",
                                "WangLaiDanWeiFenLei=往来单位分类",
                                "WangLaiDanWeiHanZiLei=往来单位分类统计含子类",
                                "JinSouRenMin=经手人名",
                                "JinSouRenMinGx=经手人名条件方式",
                                "JinSouRenFenLei=经手人分类",
                                "JinSouRenHanZiLei=经手人分类统计含子类",
                                "PinMin=商品名称",
                                "PinMinGx=商品名称条件方式",
                                "XinHao=商品型号",
                                "XinHaoGx=商品型号条件方式",
                                "SangPinFenLei=商品分类",
                                "SangPinHanZiLei=商品分类统计含子类",
                                "ZonTiaoJian=统计条件"};

QStringList detailColumns(const QString &key)
{
    return {"RQ=" + key, "ZSL=总数量", "PJJ=均价", "zje=总金额"};
}
QStringList overallColumns(const QString &key)
{
    return {"rq=" + key,      "DJZE=单据总额",    "YHZE=优惠总额", "YinSZE=应收总额",
            "YiSZE=已收总额", "YSZYE=应收总余额", "YFZE=运费总额"};
}

// The datasets the print windows hand to each type of template.
void addDatasetsFor(Report &r, const QString &type)
{
    addDataset(r, QStringLiteral("系统设置"), Company);
    if (type == u"ShdMb") {
        addDataset(r, QStringLiteral("主表"), NoteMaster);
        addDataset(r, QStringLiteral("从表"), NoteLines);
        addDataset(r, QStringLiteral("空行"), {QStringLiteral("xh=序号")});
        r.registerFunction({QStringLiteral("f数字转大写金额"), {}, {}, {}});
        r.setFunctionHandler([](const QString &, const QList<OleVariant> &) {
            return OleVariant(QStringLiteral("壹元整"));
        });
        return;
    }
    addDataset(r, QStringLiteral("统计条件"), Conditions);
    if (type == u"ShMxTjMb")
        addDataset(r, QStringLiteral("明细表"), LineDetail);
    else if (type == u"ShdjTjMb")
        addDataset(r, QStringLiteral("主表"), NoteMaster);
    else if (type.startsWith(u"XsMxtj"))
        addDataset(r, QStringLiteral("主表"),
                   detailColumns(type.endsWith(u"KhMb")    ? QStringLiteral("客户名称")
                                 : type.endsWith(u"JsrMb") ? QStringLiteral("经手人姓名")
                                 : type.endsWith(u"SpMb")  ? QStringLiteral("商品")
                                                           : QStringLiteral("日期")));
    else
        addDataset(r, QStringLiteral("主表"),
                   overallColumns(type.endsWith(u"KhMb")    ? QStringLiteral("客户名称")
                                  : type.endsWith(u"JsrMb") ? QStringLiteral("经手人姓名")
                                                            : QStringLiteral("日期")));
}

} // namespace

class TestReportDefaults final : public QObject
{
    Q_OBJECT

private slots:
    void everyType_data()
    {
        QTest::addColumn<QString>("type");
        for (const QString &t : defaults::templateTypes())
            QTest::newRow(qPrintable(t)) << t;
    }

    // The repository's file is the default template, saved.
    void everyType()
    {
        QFETCH(QString, type);
        const ReportTemplate t = defaults::templateFor(type);
        QVERIFY(!t.bands.isEmpty());
        QFile f(testsupport::sourceDir() + QStringLiteral("/templates/") + type +
                QStringLiteral(".fr3"));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        QVERIFY2(f.readAll() == t.toXml(),
                 "templates/ is out of step: rerun report_demo --write-templates templates");

        Report r;
        r.setTemplate(t);
        addDatasetsFor(r, type);
        const QStringList problems = r.check();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY(r.prepare());
        QVERIFY2(r.prepared().errors.isEmpty(), qPrintable(r.prepared().errors.join(u'\n')));
        // Everything stays inside the printable width.
        const double right = t.page.pageWidth() - t.page.rightMargin + 0.01;
        for (const PreparedItem &item : r.prepared().pages[0].items)
            QVERIFY2(item.rect.right() <= right, qPrintable(item.name));
    }

    void typesAreTheFourteenOfTheChooser()
    {
        QCOMPARE(defaults::templateTypes(),
                 (QStringList{"ShdMb", "ShMxTjMb", "ShdjTjMb", "XsMxtjAnRMb", "XsMxtjAnYMb",
                              "XsMxtjAnNMb", "XsMxtjAnKhMb", "XsMxtjAnJsrMb", "XsMxtjAnSpMb",
                              "XstjAnRMb", "XstjAnYMb", "XstjAnNMb", "XstjAnKhMb", "XstjAnJsrMb"}));
        QVERIFY(defaults::templateFor(QStringLiteral("NoSuchMb")).bands.isEmpty());
    }
};

QTEST_MAIN(TestReportDefaults)
#include "tst_report_defaults.moc"
