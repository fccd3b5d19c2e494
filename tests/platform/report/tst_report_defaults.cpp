/*
 * Checks the default report templates by filling them with made-up datasets, preparing them and,
 * for the long-data tests, exporting a PDF and reading its words back. Alias lists describe the
 * datasets, addDatasetsFor picks those a template type needs, and the function passed to it
 * decides between short and longest values. checkPrintsWhole then prepares and exports the report,
 * and wholenessProblem compares the PDF's words with the prepared cells. The PDF tests skip when
 * pdftotext is missing or cannot read a probe file.
 */
#include "platform/report/DefaultTemplates.h"
#include "platform/report/Report.h"
#include "platform/report/ReportExport.h"
#include "tests/support/PdfWords.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace platform;
using namespace platform::report;
using testsupport::PdfWord;
using testsupport::pdfWords;

namespace {

// One empty row per dataset, fields named by the alias lines "Field=Alias".
void addDataset(Report &r, const QString &name, const QStringList &aliasLines)
{
    // The name before the "=" becomes the source's column, while the whole lines go to
    // ReportDataset, which takes the aliases from them. Each cell holds the text "1".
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
// The spelling of the field names counts here: noteWithLongDataPrintsWhole looks its cells up with
// a case-sensitive indexOf on this list.
const QStringList NoteMaster = {"LSH=流水号",    "DJBH=单据编号", "DDH=订单号",    "WLDW=客户名称",
                                "JSR=经手人",    "CYDW=承运单位", "CYR=承运人",    "CYDH=承运电话",
                                "YDHM=运单号码", "YF=运费",       "DJJE=单据金额", "YHJE=优惠金额",
                                "BDYS=本单应收", "YJJE=本单已收", "YJYE=应收余额", "YJQ=已结清",
                                "FPHM=发票号码", "YWRQ=业务日期", "LRSJ=录入时间", "LRY=录入员",
                                "BZ=备注",       "SHR=审核人",    "YSH=已审核",    "SHSJ=审核时间",
                                "DFDZ=收货地址", "DFDH=收货电话", "DFLXR=收货人"};
// The order is relied on: noteWithLongDataPrintsWhole writes its line rows by position, from the
// number in the first cell to the remark in the last. Moving an entry means moving the cells of
// those rows too.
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
    // The group key keeps the field name RQ whatever it groups by; only its alias changes. With
    // 客户名称 the first line is "RQ=客户名称", and longValue later chooses the key's text by that alias.
    return {"RQ=" + key, "ZSL=总数量", "PJJ=均价", "zje=总金额"};
}
QStringList overallColumns(const QString &key)
{
    return {"rq=" + key,      "DJZE=单据总额",    "YHZE=优惠总额", "YinSZE=应收总额",
            "YiSZE=已收总额", "YSZYE=应收总余额", "YFZE=运费总额"};
}

// What a field holds at its longest: texts of their column's width, amounts up to
// 9,999,999,999.99.  `kind` of each field, by name.
enum class Kind { Text, Code, Number, Integer, Date };
struct LongField
{
    const char *field;
    Kind kind;
    // Zero for dates and integers, whose value longValue fixes without a width.
    int width; // characters
};
// The first entry whose name matches, in whatever case, decides the value. A field with no entry
// here, such as DJ, SL or JE, ends up with the largest amount, or with a group key's text if it is
// rq. A new text field therefore needs its own entry to be tried at its full width.
const LongField LongFields[] = {
    {"gsm", Kind::Text, 50},
    {"GSDZ", Kind::Text, 50},
    {"LXR", Kind::Text, 10},
    {"DH", Kind::Code, 50},
    {"CZ", Kind::Code, 20},
    {"YB", Kind::Code, 20},
    {"WZ", Kind::Code, 50},
    {"YJ", Kind::Code, 20},
    {"Dlyh", Kind::Text, 20},
    {"LSH", Kind::Code, 20},
    {"DJBH", Kind::Code, 30},
    {"DDH", Kind::Code, 100},
    {"WLDW", Kind::Text, 100},
    {"JSR", Kind::Text, 50},
    {"CYDW", Kind::Text, 100},
    {"CYR", Kind::Text, 50},
    {"CYDH", Kind::Code, 100},
    {"YDHM", Kind::Code, 100},
    {"FPHM", Kind::Code, 100},
    {"LRY", Kind::Text, 50},
    {"BZ", Kind::Text, 200},
    {"SHR", Kind::Text, 50},
    {"DFDZ", Kind::Text, 200},
    {"DFDH", Kind::Code, 100},
    {"DFLXR", Kind::Text, 50},
    {"SPMC", Kind::Text, 100},
    {"XHGG", Kind::Text, 100},
    {"DW", Kind::Text, 20},
    {"YWRQ", Kind::Date, 0},
    {"LRSJ", Kind::Date, 0},
    {"SHSJ", Kind::Date, 0},
    {"QiRi", Kind::Date, 0},
    {"ZhiRi", Kind::Date, 0},
    {"XH", Kind::Integer, 0},
    {"YJQ", Kind::Integer, 0},
    {"YSH", Kind::Integer, 0},
    // The conditions' widths are bytes of the ANSI code page: two to an ideograph.
    {"ZangKuanZuangTai", Kind::Text, 3},
    {"SenHeZuangTai", Kind::Text, 3},
    {"ZonTiaoJian", Kind::Text, 512},
    {"WangLaiDanWeiMinGx", Kind::Text, 5},
    {"WangLaiDanWeiMin", Kind::Text, 100},
    {"WangLaiDanWeiFenLei", Kind::Text, 250},
    {"JinSouRenMin", Kind::Text, 10},
    {"JinSouRenMinGx", Kind::Text, 5},
    {"JinSouRenFenLei", Kind::Text, 100},
    {"PinMin", Kind::Text, 100},
    {"PinMinGx", Kind::Text, 5},
    {"XinHao", Kind::Text, 50},
    {"XinHaoGx", Kind::Text, 5},
    {"SangPinFenLei", Kind::Text, 250},
};

// Filler of 25 characters that longValue repeats until a text reaches its width. It contains no
// space, so it adds no word gap to a cell.
const QString Ideographs = QStringLiteral("杭州明远五金经营部温岭市泽国镇工业区送货单金额客户");

OleVariant longValue(const QString &field, const QString &alias)
{
    // Case is ignored because the lists differ in it: the "xh" of the blank lines matches XH here
    // and gets the integer 1.
    for (const LongField &f : LongFields) {
        if (field.compare(QLatin1String(f.field), Qt::CaseInsensitive) != 0)
            continue;
        switch (f.kind) {
        case Kind::Number:
            break;
        case Kind::Integer:
            return OleVariant(qint64(1));
        case Kind::Date:
            return OleVariant(QDateTime(QDate(2016, 12, 31), QTime(0, 0)));
        case Kind::Code: {
            QString s;
            // Counts the digits round: i = 0 gives 1, i = 8 gives 9 and i = 9 gives 0. A width of
            // 20 yields 12345678901234567890, so a lost or swapped digit shows in the comparison.
            for (int i = 0; i < f.width; ++i)
                s += QChar(u'0' + (i + 1) % 10);
            return OleVariant(s);
        }
        case Kind::Text: {
            QString s = alias;
            // The alias leads, so a problem message shows which field the text belongs to; the
            // filler follows up to the width.
            for (int i = 0; s.size() < f.width; ++i)
                s += Ideographs[i % Ideographs.size()];
            // The cut matters when the alias alone is longer than the width: 账款状态 has four
            // characters for a width of 3 and becomes 账款状, the loop above not having run at all.
            return OleVariant(s.left(f.width));
        }
        }
    }
    // The statistics' group keys: a customer's, a handler's or a product's name and model.
    if (field.compare(u"rq", Qt::CaseInsensitive) == 0)
        return OleVariant(
            alias == u"日期" ? QStringLiteral("2016年12月")
                             : (alias + Ideographs.repeated(8)).left(alias == u"商品" ? 201 : 100));
    // What is left is taken for an amount. The optional is dereferenced unchecked, which relies on
    // this literal being one that parse accepts.
    return OleVariant(*Currency::parse(u"9999999999.99"));
}

// One row per dataset, every field at its longest.
void addLongDataset(Report &r, const QString &name, const QStringList &aliasLines)
{
    // The signature is that of addDataset, so addDatasetsFor can take either one as its AddDataset
    // argument.
    QStringList fields;
    QList<OleVariant> row;
    for (const QString &line : aliasLines) {
        fields << line.section(u'=', 0, 0);
        // fields.last() is the name just added, so the two lists stay in step. The section from 1
        // on is the alias that longValue starts its text with.
        row << longValue(fields.last(), line.section(u'=', 1));
    }
    r.setDataset(ReportDataset(
        name, std::make_shared<TableDataSource>(fields, QList<QList<OleVariant>>{row}),
        aliasLines));
}

using AddDataset = void (*)(Report &, const QString &, const QStringList &);

// The datasets the print windows hand to each type of template.
void addDatasetsFor(Report &r, const QString &type, AddDataset addDataset = ::addDataset)
{
    // In this function addDataset is the parameter, which hides the function of the same name;
    // ::addDataset below means the function itself.
    addDataset(r, QStringLiteral("系统设置"), Company);
    // The delivery note is the one type without the conditions dataset: it gets header, lines and
    // blank lines, and returns before the statistics' part.
    if (type == u"ShdMb") {
        addDataset(r, QStringLiteral("主表"), NoteMaster);
        addDataset(r, QStringLiteral("从表"), NoteLines);
        addDataset(r, QStringLiteral("空行"), {QStringLiteral("xh=序号")});
        // The template's call needs the name registered as well as a handler that answers it;
        // without the name, check() would have an unknown function to deal with.
        r.registerFunction({QStringLiteral("f数字转大写金额"), {}, {}, {}});
        // The capital figures of the largest amount a note can hold.
        r.setFunctionHandler([addDataset](const QString &, const QList<OleVariant> &) {
            return OleVariant(
                addDataset == ::addDataset
                    ? QStringLiteral("壹元整")
                    : QStringLiteral("玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"));
        });
        return;
    }
    addDataset(r, QStringLiteral("统计条件"), Conditions);
    // The suffix of the type chooses the alias of the group key. XsMxtjAnKhMb gets detailColumns
    // with 客户名称; XstjAnKhMb lacks the XsMxtj prefix and gets overallColumns with the same alias.
    // Types ending in none of the listed suffixes, such as XsMxtjAnYMb, are grouped by 日期.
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

QString withoutSpaces(QString s)
{
    // Wrapped lines and word gaps leave no trace in the joined words of a PDF, so the expected
    // text has to lose its white space before the two can be compared.
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// What keeps the PDF's words from being the report's cells, printed whole: empty when none.
// Each word belongs to the one text cell (or chart) its centre lies in.
QString wholenessProblem(const PreparedReport &report, const QList<PdfWord> &words)
{
    const double slack = 0.3; // mm of rounding between our layout and pdftotext's boxes
    QHash<QPair<int, int>, QString> found; // (page, item) -> its words, in reading order
    for (const PdfWord &w : words) {
        // value() gives an empty page for a page number the report does not have, so such a word
        // ends up with no owner and is reported.
        const QList<PreparedItem> &items = report.pages.value(w.page).items;
        QList<int> owners;
        bool inChart = false;
        for (int i = 0; i < items.size(); ++i) {
            // The centre decides which cell owns a word, so a box that slightly crosses a border
            // still has one owner. Whether it really fits is asked separately below.
            if (!items[i].rect.normalized().contains(w.box.center()))
                continue;
            if (items[i].type == ObjectType::Chart)
                inChart = true;
            else if (items[i].type == ObjectType::Text && !items[i].text.isEmpty())
                owners << i;
        }
        // Words inside a chart are left out, since the chart draws them itself and no text cell
        // holds them to compare with.
        if (inChart)
            continue;
        // No owner means stray text, and two or more mean overlapping cells. Cells with an empty
        // text were not counted, so they may lie under a filled one.
        if (owners.size() != 1)
            return QStringLiteral("“%1” on page %2 lies in %3 cells")
                .arg(w.text)
                .arg(w.page + 1)
                .arg(owners.size());
        const PreparedItem &owner = items[owners[0]];
        if (!owner.rect.normalized().adjusted(-slack, -slack, slack, slack).contains(w.box))
            return QStringLiteral("“%1” runs out of %2").arg(w.text, owner.name);
        // The words are joined without a separator in the order they come, so “A B” collects as
        // “AB”. Words out of reading order would make a whole cell look wrong.
        found[{w.page, owners[0]}] += w.text;
    }
    // The first pass sees only words that exist. This one starts from the cells, so it also finds
    // a cell whose text was cut short or did not print at all; an empty cell matches the empty
    // default.
    for (int p = 0; p < report.pages.size(); ++p) {
        const QList<PreparedItem> &items = report.pages[p].items;
        for (int i = 0; i < items.size(); ++i) {
            const QString expected = withoutSpaces(items[i].text);
            if (items[i].type == ObjectType::Text && found.value({p, i}) != expected)
                return QStringLiteral("%1 on page %2 prints “%3” for “%4”")
                    .arg(items[i].name)
                    .arg(p + 1)
                    .arg(found.value({p, i}), expected);
        }
    }
    return {};
}

} // namespace

class TestReportDefaults final : public QObject
{
    Q_OBJECT

private slots:
    void everyType_data()
    {
        QTest::addColumn<QString>("type");
        // The rows come from the list of types itself, so a type added there is tested without a
        // change here. longDataPrintsWhole uses the same rows.
        for (const QString &t : defaults::templateTypes())
            QTest::newRow(qPrintable(t)) << t;
    }

    // The repository's file is the default template, saved.
    void everyType()
    {
        QFETCH(QString, type);
        const ReportTemplate t = defaults::templateFor(type);
        // An unknown type yields a template without bands, which would pass the checks below with
        // nothing in it.
        QVERIFY(!t.bands.isEmpty());
        QFile f(testsupport::sourceDir() + QStringLiteral("/templates/") + type +
                QStringLiteral(".fr3"));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        // The comparison is byte by byte, so a change to a default template calls for its file to
        // be written again.
        QVERIFY2(f.readAll() == t.toXml(),
                 "templates/ is out of step: rerun report_demo --write-templates templates");

        Report r;
        r.setTemplate(t);
        addDatasetsFor(r, type);
        // check() runs before prepare(), so problems of the template are listed together before
        // any page is built.
        const QStringList problems = r.check();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY(r.prepare());
        QVERIFY2(r.prepared().errors.isEmpty(), qPrintable(r.prepared().errors.join(u'\n')));
        // Everything stays inside the printable width.
        const double right = t.page.pageWidth() - t.page.rightMargin + 0.01;
        for (const PreparedItem &item : r.prepared().pages[0].items)
            QVERIFY2(item.rect.right() <= right, qPrintable(item.name));
    }

    // Every field at its longest prints whole inside its own cell.
    void longDataPrintsWhole_data() { everyType_data(); }
    void longDataPrintsWhole()
    {
        QFETCH(QString, type);
        Report r;
        r.setTemplate(defaults::templateFor(type));
        addDatasetsFor(r, type, addLongDataset);
        checkPrintsWhole(r, type);
    }

    // A note as customers fill it in: a name of 31 and an address of 37 characters, amounts in
    // the hundred millions; the page goes to docs/screenshots when they are being taken.
    void noteWithLongDataPrintsWhole()
    {
        Report r;
        r.setTemplate(defaults::templateFor(QStringLiteral("ShdMb")));
        // This supplies the whole set first, including the function's name. The calls below reuse
        // the dataset names and the handler to put the note's own values in place of the short
        // ones.
        addDatasetsFor(r, QStringLiteral("ShdMb"));
        // A fixed date keeps the printed page from depending on the day the test runs.
        r.setReportDate(QDateTime(QDate(2016, 12, 31), QTime(9, 30)));
        r.setDataset(ReportDataset(
            QStringLiteral("系统设置"),
            std::make_shared<TableDataSource>(
                QStringList{"gsm", "GSDZ", "DH", "CZ", "Dlyh"},
                QList<QList<OleVariant>>{{OleVariant(QStringLiteral("温岭市恒通紧固件有限公司")),
                                          OleVariant(QStringLiteral("温岭市城东街道万昌中路")),
                                          OleVariant(QStringLiteral("0576-86000000")),
                                          OleVariant(QStringLiteral("0576-86000001")),
                                          OleVariant(QStringLiteral("默认员工"))}}),
            {"gsm=公司名称", "GSDZ=公司地址", "DH=电话", "CZ=传真", "Dlyh=当前操作员"}));
        QList<OleVariant> master;
        QStringList fields;
        for (const QString &line : NoteMaster) {
            fields << line.section(u'=', 0, 0);
            // Fields that are not set below stay as empty text, and each keeps its place, since
            // the row must be as long as the field list.
            master << OleVariant(QString());
        }
        auto set = [&](const char *field, const OleVariant &v) {
            // The field must be spelled as in NoteMaster: indexOf gives -1 for an unknown name,
            // which is no valid index into the row.
            master[fields.indexOf(QLatin1String(field))] = v;
        };
        set("WLDW", OleVariant(QStringLiteral("浙江省温岭市泽国镇明远五金机电设备经营部有限公司")));
        set("DFDZ", OleVariant(QStringLiteral(
                        "浙江省台州市温岭市泽国镇工业区创业路一百二十八号三号楼二单元六零三室")));
        set("DJBH", OleVariant(QStringLiteral("SHD20161231000123")));
        set("YWRQ", OleVariant(QDateTime(QDate(2016, 12, 31), QTime(0, 0))));
        set("DFLXR", OleVariant(QStringLiteral("王建国")));
        set("DFDH", OleVariant(QStringLiteral("0576-86123456 13800138000")));
        set("DDH", OleVariant(QStringLiteral("PO-2016-12-0088")));
        set("JSR", OleVariant(QStringLiteral("默认员工")));
        set("LRY", OleVariant(QStringLiteral("默认员工")));
        set("CYDW", OleVariant(QStringLiteral("台州顺达物流有限公司温岭分公司")));
        set("BZ", OleVariant(QStringLiteral(
                      "货到付款，请于收货后三日内核对数量，如有破损请在签收单上注明。")));
        r.setDataset(ReportDataset(
            QStringLiteral("主表"),
            std::make_shared<TableDataSource>(fields, QList<QList<OleVariant>>{master}),
            NoteMaster));
        auto money = [](const char *s) {
            return OleVariant(*Currency::parse(QString::fromLatin1(s)));
        };
        // The amounts are price times quantity: 1234567.8 × 100 = 123456780, 0.81 × 1000000 =
        // 810000, and 0.35 × -274.29 rounds to -96.00. Together they make 124266684.00, the total
        // looked for further down.
        const QList<QList<OleVariant>> lines = {
            {OleVariant(1), OleVariant(QStringLiteral("不锈钢内六角圆柱头螺钉（全螺纹）")),
             OleVariant(QStringLiteral("M12×80 A2-70")), OleVariant(QStringLiteral("千只")),
             money("1234567.8"), money("100"), money("123456780"), OleVariant(QString())},
            {OleVariant(2), OleVariant(QStringLiteral("平垫圈")), OleVariant(QStringLiteral("M12")),
             OleVariant(QStringLiteral("个")), money("0.81"), money("1000000"), money("810000"),
             OleVariant(QStringLiteral("加急"))},
            {OleVariant(3), OleVariant(QStringLiteral("六角螺母")),
             OleVariant(QStringLiteral("M12")), OleVariant(QStringLiteral("个")), money("0.35"),
             money("-274.29"), money("-96.00"), OleVariant(QStringLiteral("退货"))}};
        QStringList lineFields;
        for (const QString &line : NoteLines)
            lineFields << line.section(u'=', 0, 0);
        r.setDataset(ReportDataset(QStringLiteral("从表"),
                                   std::make_shared<TableDataSource>(lineFields, lines),
                                   NoteLines));
        r.setDataset(ReportDataset(QStringLiteral("空行"), TableDataSource::blankLines(3, 10),
                                   {QStringLiteral("xh=序号")}));
        // These are the capital figures of 124266684. The text does not follow the lines, so
        // changing an amount above means changing it here and in the expected total.
        r.setFunctionHandler([](const QString &, const QList<OleVariant> &) {
            return OleVariant(QStringLiteral("壹亿贰仟肆佰贰拾陆万陆仟陆佰捌拾肆元整"));
        });
        const QString pdf = checkPrintsWhole(r, QStringLiteral("ShdMb"));
        // An empty path means checkPrintsWhole has already recorded a skip or a failure, so there
        // is no PDF to go on with.
        if (pdf.isEmpty())
            return;
        // The bold total of the hundred millions prints whole beside its capital figures.
        bool total = false;
        for (const PreparedItem &item : r.prepared().pages[0].items)
            total = total || (item.name == u"Total" && item.text == u"124,266,684.00");
        QVERIFY(total);
        QProcess png;
        // With -singlefile pdftoppm adds no page number, only ".png", to the name it is given.
        // Chopping the four characters of ".pdf" turns ShdMb.pdf into ShdMb, and the picture
        // becomes ShdMb.png beside it.
        png.start(QStringLiteral("pdftoppm"), // the page's top at 80 dpi, in grey
                  {QStringLiteral("-png"), QStringLiteral("-gray"), QStringLiteral("-r"),
                   QStringLiteral("80"), QStringLiteral("-H"), QStringLiteral("520"),
                   QStringLiteral("-singlefile"), pdf, pdf.chopped(4)});
        QVERIFY(png.waitForFinished(60000));
        const QString shots = qEnvironmentVariable("TALLYVAN_SCREENSHOT_DIR");
        // Without the variable the picture stays in the temporary directory and goes away with it.
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            const QString target =
                QDir(shots).filePath(QStringLiteral("delivery-note-long-data.png"));
            // QFile::copy does not overwrite, so a picture from an earlier run has to go first.
            QFile::remove(target);
            QVERIFY(QFile::copy(pdf.chopped(4) + QStringLiteral(".png"), target));
        }
    }

    void typesAreTheFourteenOfTheChooser()
    {
        // Comparing the lists fixes the order of the types as well as their names.
        QCOMPARE(defaults::templateTypes(),
                 (QStringList{"ShdMb", "ShMxTjMb", "ShdjTjMb", "XsMxtjAnRMb", "XsMxtjAnYMb",
                              "XsMxtjAnNMb", "XsMxtjAnKhMb", "XsMxtjAnJsrMb", "XsMxtjAnSpMb",
                              "XstjAnRMb", "XstjAnYMb", "XstjAnNMb", "XstjAnKhMb", "XstjAnJsrMb"}));
        QVERIFY(defaults::templateFor(QStringLiteral("NoSuchMb")).bands.isEmpty());
    }

private:
    // Prepares `r`, writes it to a PDF and reads the PDF back with pdftotext: every text cell's
    // words lie inside the cell, each word in one cell only, and together they give the cell's
    // text.  Returns the PDF's path; empty (the test skipped) without a pdftotext that reads
    // the word boxes of a known PDF.
    QString checkPrintsWhole(Report &r, const QString &name)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            // QSKIP contains a plain return, which does not compile in a method that returns a
            // QString, so the function behind it is called and the return written out. The qFail
            // calls below do the same for QFAIL.
            QTest::qSkip("pdftotext (poppler-utils) is not installed", __FILE__, __LINE__);
            return {};
        }
        const QString probe = m_dir.filePath(QStringLiteral("probe.pdf"));
        {
            // A short note goes through the same export and reading first. If even its words
            // cannot be read, the tool is at fault rather than the layout, and the test is skipped
            // instead of failed.
            Report tiny;
            tiny.setTemplate(defaults::templateFor(QStringLiteral("ShdMb")));
            addDatasetsFor(tiny, QStringLiteral("ShdMb"));
            // The steps depend on each other: the file is read only if preparing and exporting
            // succeeded. An empty word list counts as unreadable too, since this note does print
            // text.
            const auto words = tiny.prepare() && exports::toPdf(tiny.prepared(), probe, nullptr)
                                   ? pdfWords(probe)
                                   : std::nullopt;
            if (!words || words->isEmpty()) {
                QTest::qSkip("pdftotext cannot read the word boxes of a known PDF", __FILE__,
                             __LINE__);
                return {};
            }
        }
        // QVERIFY also returns without a value, which the lambda allows. That return leaves the
        // lambda only, while the failure is recorded for the running test.
        [&] {
            QVERIFY(r.prepare());
            QVERIFY2(r.prepared().errors.isEmpty(), qPrintable(r.prepared().errors.join(u'\n')));
        }();
        // The name must differ from "probe", whose file lies in the same directory. The two tests
        // that print ShdMb use one name, so the later overwrites the earlier file.
        const QString pdf = m_dir.filePath(name + QStringLiteral(".pdf"));
        QString error;
        if (!exports::toPdf(r.prepared(), pdf, &error)) {
            QTest::qFail(qPrintable(error), __FILE__, __LINE__);
            return {};
        }
        const auto words = pdfWords(pdf);
        if (!words) {
            QTest::qFail("pdftotext could not read the PDF", __FILE__, __LINE__);
            return {};
        }
        // The prepared report is the yardstick here: the PDF is compared with the cells it was
        // written from, not with the template.
        const QString problem = wholenessProblem(r.prepared(), *words);
        if (!problem.isEmpty()) {
            QTest::qFail(qPrintable(problem), __FILE__, __LINE__);
            return {};
        }
        return pdf;
    }

    // One directory serves all the tests of this object and is deleted with it, so the paths
    // checkPrintsWhole returns are good only while the object lives.
    QTemporaryDir m_dir;
};

// Laying out text needs fonts, which Qt offers only with a GUI application, so the guiless main
// would not do.
QTEST_MAIN(TestReportDefaults)
#include "tst_report_defaults.moc"
