// Checks, condition text and condition record ("统计条件") of the shared filter pane.

#include "client/reports/TonJiSql.h"
#include "client/reports/TonJiTiaoJian.h"
#include "shared/TextCodec.h"

#include <QTest>

// Needed for the condition to travel through QTest columns; the macro has to stand at global
// scope.
Q_DECLARE_METATYPE(TonJiTiaoJian)

namespace {

// The base condition of these tests. The single-digit month and first day show whether dates are
// written with leading zeros.
TonJiTiaoJian march()
{
    TonJiTiaoJian t;
    t.qiRi = QDate(2016, 3, 1);
    t.zhiRi = QDate(2016, 3, 31);
    return t;
}

// Returns a marker text for a missing name, so a field that isn't in the record can be told from
// one that is there without a value.
QVariant field(const QList<TiaoJianZiDuan> &record, const QString &name)
{
    for (const TiaoJianZiDuan &f : record) {
        if (f.name == name) {
            return f.value;
        }
    }
    return QStringLiteral("<not declared>");
}

// Null is tested first, since a null flag would otherwise read as false. A field left empty and a
// tick that is off thus give different texts.
QString show(const QVariant &v)
{
    if (v.isNull()) {
        return QStringLiteral("<empty>");
    }
    if (v.typeId() == QMetaType::Bool) {
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return v.toString();
}

// "Field=value" of the named fields.
QStringList pick(const QList<TiaoJianZiDuan> &record, const QStringList &names)
{
    QStringList out;
    for (const QString &n : names) {
        out << n + "=" + show(field(record, n));
    }
    return out;
}

// The order of these names is also the order of the expected lists in record_data(), because
// pick() returns its lines in the order asked.
const QStringList customerFields = {"WangLaiDanWeiMinGx", "WangLaiDanWeiMin", "WangLaiDanWeiFenLei",
                                    "WangLaiDanWeiHanZiLei"};
const QStringList productFields = {"PinMin",   "PinMinGx",      "XinHao",
                                   "XinHaoGx", "SangPinFenLei", "SangPinHanZiLei"};

} // namespace

class TestTonJiTiaoJian final : public QObject
{
    Q_OBJECT

private slots:
    void checks_data();
    void checks();
    void conditionText_data();
    void conditionText();
    void record_data();
    void record();
    void recordFieldsMatchPrintDeclarations();
    void longTextsCutOnCharacters();
    void overallNamesUpperCased();
    void overallNamesTurnedOnlyWhenCompared_data();
    void overallNamesTurnedOnlyWhenCompared();
    void quotesDoubledInClause();
};

// Each row gives a condition and the message it must produce; an empty message means it is
// accepted. The variable is carried from row to row, so some cases rest on settings made above
// them.
void TestTonJiTiaoJian::checks_data()
{
    QTest::addColumn<TonJiTiaoJian>("t");
    QTest::addColumn<QString>("message");
    TonJiTiaoJian t = march();
    QTest::newRow("fine") << t << QString();
    t.zhiRi = t.qiRi;
    QTest::newRow("one day") << t << QString();
    t.zhiRi = t.qiRi.addDays(-1);
    QTest::newRow("end before start") << t << "统计时间段中止日应该大于等于起日！";
    t = march();
    t.danWei.xuanZe = true;
    // Spaces alone count as empty, because checks() prepares the condition first and preparation
    // trims the name.
    t.danWei.minCen = "   ";
    QTest::newRow("blank customer") << t << "选择了按客户名称统计，则客户名称不能为空！";
    // The blank customer is still set, so two rules are broken at once. Only the message about the
    // period may appear, which fixes the order of the checks.
    t.zhiRi = t.qiRi.addDays(-1);
    QTest::newRow("period first") << t << "统计时间段中止日应该大于等于起日！";
    t = march();
    t.danWei.xuanZe = true;
    t.danWei.anMinCen = false;
    QTest::newRow("customer category") << t << "选择了按客户分类统计，则必须指定客户分类！";
    t = march();
    t.jinSouRen.xuanZe = true;
    QTest::newRow("handler name") << t << "选择了按经手人名统计，则经手人姓名不能为空！";
    t.jinSouRen.anMinCen = false;
    QTest::newRow("handler category") << t << "选择了按经手人分类统计，则必须指定经手人分类！";
    t = march();
    // pinMinXuanZe is not set, yet an empty product name is refused as soon as the group itself is
    // ticked by name.
    t.sangPin.xuanZe = true;
    QTest::newRow("product name, tick or not") << t << "选择了按商品名统计，则商品名不能为空！";
    t.sangPin.anSangPin = false;
    QTest::newRow("product category") << t << "选择了按商品分类统计，则必须指定商品分类！";
}

// Uses the detail type because the product group has no effect in overall statistics, where its
// two messages could not appear. The flag ok must agree with the message: set exactly when there
// is none.
void TestTonJiTiaoJian::checks()
{
    QFETCH(TonJiTiaoJian, t);
    QFETCH(QString, message);
    ZhunBeiTiaoJian(t, TonJiLeiXin::XiaoSouMinXi);
    const TiaoJianJieGuo r = SqlTiaoJian(t, TonJiLeiXin::XiaoSouMinXi, TiaoJianZu{});
    QCOMPARE(r.message, message);
    QCOMPARE(r.ok, message.isEmpty());
}

// The expected texts fix the wording, the order of the parts and the joining word 且. Dates appear
// without leading zeros, as in 2016/3/1. The type travels as an int, which needs no declaration as
// a meta type.
void TestTonJiTiaoJian::conditionText_data()
{
    QTest::addColumn<TonJiTiaoJian>("t");
    QTest::addColumn<int>("leiXin");
    QTest::addColumn<QString>("text");
    const int mx = int(TonJiLeiXin::XiaoSouMinXi);
    const int zt = int(TonJiLeiXin::XiaoSouZenTi);
    TonJiTiaoJian t = march();
    QTest::newRow("nothing ticked") << t << zt << "“日期范围”在“2016/3/1至2016/3/31”";
    t.zangKuanXuanZe = true;
    t.zangKuan = "未结清";
    t.senHeXuanZe = true;
    t.senHe = "已审核";
    QTest::newRow("settlement and approval")
        << t << zt << "“日期范围”在“2016/3/1至2016/3/31” 且 “款项未结清” 且 “单据已审核”";
    // The same condition as in the row before. Detail statistics have no settlement or approval
    // groups, so both must drop out of the text although they are still ticked.
    QTest::newRow("settlement hidden in detail") << t << mx << "“日期范围”在“2016/3/1至2016/3/31”";
    t = march();
    t.danWei.xuanZe = true;
    t.danWei.guanXi = "包含";
    t.danWei.minCen = "X";
    QTest::newRow("customer contains, last")
        << t << mx << "“日期范围”在“2016/3/1至2016/3/31” 且 “客户名称”包含“X”";
    // The customer part is still set from the row before, so this row also checks that customer
    // comes before handler. With the subtree included the relation reads 包含于; the last row of this
    // function shows 等于 for a category alone.
    t.jinSouRen.xuanZe = true;
    t.jinSouRen.anMinCen = false;
    t.jinSouRen.fenLeiBianHao = "g1";
    t.jinSouRen.fenLeiLuJin = "(所有)\\销售部\\";
    t.jinSouRen.hanZiFenLei = true;
    QTest::newRow("customer then handler subtree")
        << t << mx
        << "“日期范围”在“2016/3/1至2016/3/31” 且 “客户名称”包含“X” 且 “经手人分类”包含于“(所有)"
           "\\销售部\\”";
    t = march();
    t.sangPin.xuanZe = true;
    t.sangPin.pinMin = "螺丝";
    t.sangPin.pinMinXuanZe = true;
    t.sangPin.xinHaoXuanZe = true;
    t.sangPin.xinHaoGuanXi = "不等于";
    t.sangPin.xinHao = "M3";
    QTest::newRow("product name and model")
        << t << mx
        << "“日期范围”在“2016/3/1至2016/3/31” 且 “商品名称”等于“螺丝” 且 “型号规格”不等于“M3”";
    // Product settings stay in the condition but must not show in the overall type.
    QTest::newRow("no product in overall") << t << zt << "“日期范围”在“2016/3/1至2016/3/31”";
    t.sangPin.anSangPin = false;
    t.sangPin.fenLeiBianHao = "s1";
    t.sangPin.fenLeiLuJin = "五金";
    QTest::newRow("product category alone")
        << t << mx << "“日期范围”在“2016/3/1至2016/3/31” 且 “商品分类”等于“五金”";
}

// The condition is used without preparation, so names appear in the text exactly as the rows give
// them.
void TestTonJiTiaoJian::conditionText()
{
    QFETCH(TonJiTiaoJian, t);
    QFETCH(int, leiXin);
    QFETCH(QString, text);
    const TiaoJianJieGuo r = SqlTiaoJian(t, TonJiLeiXin(leiXin), TiaoJianZu{});
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.caXunTiaoJian, text);
}

// Separates three states of a field: absent from the record, present but empty because the window
// hides its group, and 不限 or 无 because the group is shown but not used. Which one applies depends
// on the window as well as on the condition.
void TestTonJiTiaoJian::record_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<TonJiTiaoJian>("t");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");

    TonJiTiaoJian t = march();
    // The subtree tick is recorded even with the group switched off, while the name, relation and
    // category fall back to their neutral words.
    t.danWei.hanZiFenLei = true;
    QTest::newRow("customer cleared: 无, 不限 and the tick")
        << "TFrmXiaoSouMinXiTonJiAnRi" << t << customerFields
        << QStringList{"WangLaiDanWeiMinGx=无", "WangLaiDanWeiMin=不限", "WangLaiDanWeiFenLei=不限",
                       "WangLaiDanWeiHanZiLei=true"};
    t.danWei.xuanZe = true;
    t.danWei.guanXi = "不包含";
    t.danWei.minCen = "客户";
    QTest::newRow("customer by name")
        << "TFrmXiaoSouZenTiTonJiAnYue" << t << customerFields
        << QStringList{"WangLaiDanWeiMinGx=不包含", "WangLaiDanWeiMin=客户",
                       "WangLaiDanWeiFenLei=不限", "WangLaiDanWeiHanZiLei=true"};
    // The condition is unchanged from the row before; only the window differs. This one hides the
    // customer group, so even the tick is left empty instead of showing true.
    QTest::newRow("customer group hidden stays empty")
        << "TFrmXiaoSouMinxiTonJiAnKeHu" << t << customerFields
        << QStringList{"WangLaiDanWeiMinGx=<empty>", "WangLaiDanWeiMin=<empty>",
                       "WangLaiDanWeiFenLei=<empty>", "WangLaiDanWeiHanZiLei=<empty>"};
    t = march();
    t.danWei.xuanZe = true;
    t.danWei.anMinCen = false;
    t.danWei.fenLeiBianHao = "c1";
    // The record takes this readable path, not the code c1 used for selecting.
    t.danWei.fenLeiLuJin = "(所有)\\华东\\";
    QTest::newRow("customer by category, reconciliation")
        << "TFrmSonHuoDanJuTonJi" << t << customerFields
        << QStringList{"WangLaiDanWeiMinGx=无", "WangLaiDanWeiMin=不限",
                       "WangLaiDanWeiFenLei=(所有)\\华东\\", "WangLaiDanWeiHanZiLei=false"};
    t = march();
    // The name is ticked and filled in while the group as a whole is off. The group decides, so
    // all product fields must show their neutral words.
    t.sangPin.xuanZe = false;
    t.sangPin.pinMinXuanZe = true;
    t.sangPin.pinMin = "螺丝";
    const QStringList productOff = {"PinMin=不限", "PinMinGx=无",        "XinHao=不限",
                                    "XinHaoGx=无", "SangPinFenLei=不限", "SangPinHanZiLei=false"};
    QTest::newRow("product cleared, name still ticked")
        << "TFrmSonHuoMinXiTonJi" << t << productFields << productOff;
    QTest::newRow("product cleared, detail statistics")
        << "TFrmXiaoSouMinxiTonJiAnJinSouRen" << t << productFields << productOff;
    t.sangPin.xuanZe = true;
    QTest::newRow("product name ticked, model not")
        << "TFrmSonHuoMinXiTonJi" << t << productFields
        << QStringList{"PinMin=螺丝", "PinMinGx=等于",      "XinHao=不限",
                       "XinHaoGx=无", "SangPinFenLei=不限", "SangPinHanZiLei=false"};
    QTest::newRow("no product fields for notes")
        << "TFrmSonHuoDanJuTonJi" << t << QStringList{"PinMin", "ZonTiaoJian"}
        << QStringList{"PinMin=<not declared>", "ZonTiaoJian=<not declared>"};
    t = march();
    t.zangKuanXuanZe = true;
    t.zangKuan = "未结清";
    const QStringList status = {"ZangKuanZuangTai", "SenHeZuangTai"};
    QTest::newRow("status, overall")
        << "TFrmXiaoSouZenTiTonJiAnRi" << t << status
        << QStringList{"ZangKuanZuangTai=未结清", "SenHeZuangTai=不限"};
    QTest::newRow("status, note reconciliation")
        << "TFrmSonHuoDanJuTonJi" << t << status
        << QStringList{"ZangKuanZuangTai=未结清", "SenHeZuangTai=不限"};
    // Hidden status fields are treated differently by window: line reconciliation writes 不限, while
    // the detail statistics in the next row leave them empty. Merging the two rules would break
    // one of these rows.
    QTest::newRow("status hidden in line reconciliation reads 不限")
        << "TFrmSonHuoMinXiTonJi" << t << status
        << QStringList{"ZangKuanZuangTai=不限", "SenHeZuangTai=不限"};
    QTest::newRow("status hidden in detail statistics stays empty")
        << "TFrmXiaoSouMinXiTonJiAnYue" << t << status
        << QStringList{"ZangKuanZuangTai=<empty>", "SenHeZuangTai=<empty>"};
    // The date fields read in ISO form with leading zeros, while the text in ZonTiaoJian writes
    // the same dates with slashes and without zeros.
    QTest::newRow("dates and text")
        << "TFrmXiaoSouZenTiTonJiAnRi" << t << QStringList{"QiRi", "ZhiRi", "ZonTiaoJian"}
        << QStringList{"QiRi=2016-03-01", "ZhiRi=2016-03-31",
                       "ZonTiaoJian=“日期范围”在“2016/3/1至2016/3/31”"
                       " 且 “款项未结清”"};
}

// The text from SqlTiaoJian is handed on to TiaoJianJiLu, so ZonTiaoJian in the record can't
// differ from the condition really used.
void TestTonJiTiaoJian::record()
{
    QFETCH(QString, window);
    QFETCH(TonJiTiaoJian, t);
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);
    const TonJiChuangKou *w = TonJiChuangKouOf(window);
    QVERIFY(w);
    const TiaoJianJieGuo r = SqlTiaoJian(t, w->leiXin, w->zu);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(pick(TiaoJianJiLu(t, w->leiXin, w->zu, r.caXunTiaoJian), names), values);
}

// Every field a print window declares is one the record carries.
void TestTonJiTiaoJian::recordFieldsMatchPrintDeclarations()
{
    // The check runs one way only: a record may carry more fields than a window prints. Field
    // names don't depend on the text, so an empty one is passed.
    for (const TonJiChuangKou &w : TonJiChuangKouBiao()) {
        QStringList record;
        for (const TiaoJianZiDuan &f : TiaoJianJiLu(march(), w.leiXin, w.zu, QString())) {
            record << f.name;
        }
        for (const QString &declared : w.daYinZiDuan) {
            QVERIFY2(record.contains(declared), qPrintable(w.className + ": " + declared));
        }
    }
}

// Field widths count GBK bytes, in which each of these Chinese characters takes two. The customer
// name of 600 characters must be cut to 100, which is 200 bytes.
void TestTonJiTiaoJian::longTextsCutOnCharacters()
{
    TonJiTiaoJian t = march();
    t.danWei.xuanZe = true;
    t.danWei.minCen = QString(600, QChar(0x5BA2)); // 1200 GBK bytes
    t.jinSouRen.xuanZe = true;
    t.jinSouRen.minCen = "a" + QString(12, QChar(0x5F20)); // 25 bytes
    ZhunBeiTiaoJian(t, TonJiLeiXin::XiaoSouZenTi);
    const TiaoJianJieGuo r = SqlTiaoJian(t, TonJiLeiXin::XiaoSouZenTi, TiaoJianZu{});
    QVERIFY(r.ok);
    const auto rec = TiaoJianJiLu(t, TonJiLeiXin::XiaoSouZenTi, TiaoJianZu{}, r.caXunTiaoJian);
    QCOMPARE(field(rec, "WangLaiDanWeiMin").toString(), QString(100, QChar(0x5BA2)));
    // 20 bytes: the letter and 9 characters; the 10th would straddle the width
    QCOMPARE(field(rec, "JinSouRenMin").toString(), "A" + QString(9, QChar(0x5F20)));
    // The whole text has its own limit of 1024 bytes. It holds the full customer name of 1200
    // bytes, not the shortened field, and the size check below makes sure that something was
    // really cut off.
    QCOMPARE(field(rec, "ZonTiaoJian").toString(), CutToGbkBytes(r.caXunTiaoJian, 1024));
    QVERIFY(field(rec, "ZonTiaoJian").toString().size() < r.caXunTiaoJian.size());
}

void TestTonJiTiaoJian::overallNamesUpperCased()
{
    TonJiTiaoJian t = march();
    t.danWei.xuanZe = true;
    t.danWei.minCen = "  acme ltd 客户  ";
    // Copied before preparation, which changes its argument, so both types start from the same
    // typed name. Both must lose the outer spaces, but only the overall type turns the letters to
    // upper case.
    TonJiTiaoJian detail = t;
    ZhunBeiTiaoJian(t, TonJiLeiXin::XiaoSouZenTi);
    ZhunBeiTiaoJian(detail, TonJiLeiXin::XiaoSouMinXi);
    QCOMPARE(t.danWei.minCen, QString("ACME LTD 客户"));
    QCOMPARE(detail.danWei.minCen, QString("acme ltd 客户"));
    const TiaoJianJieGuo r = SqlTiaoJian(t, TonJiLeiXin::XiaoSouZenTi, TiaoJianZu{});
    QVERIFY(r.sqlTiaoJian.endsWith(" and wldw ='ACME LTD 客户'"));
    QVERIFY(r.caXunTiaoJian.endsWith("“客户名称”等于“ACME LTD 客户”"));
}

// Upper case is expected only if the group is shown, ticked and set to compare by name. Each of
// the other rows turns off exactly one of these, for the customer and for the handler. Spaces are
// trimmed in all of them.
void TestTonJiTiaoJian::overallNamesTurnedOnlyWhenCompared_data()
{
    QTest::addColumn<bool>("customer"); // else the handler group
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("byName");
    QTest::addColumn<QString>("expected");
    for (const bool customer : {true, false}) {
        const char *who = customer ? "customer" : "handler";
        QTest::addRow("%s ticked by name", who) << customer << true << true << true << "ACME 甲";
        QTest::addRow("%s not ticked", who) << customer << true << false << true << "acme 甲";
        QTest::addRow("%s by class", who) << customer << true << true << false << "acme 甲";
        QTest::addRow("%s hidden", who) << customer << false << true << true << "acme 甲";
    }
}

void TestTonJiTiaoJian::overallNamesTurnedOnlyWhenCompared()
{
    QFETCH(bool, customer);
    QFETCH(bool, shown);
    QFETCH(bool, ticked);
    QFETCH(bool, byName);
    QFETCH(QString, expected);
    TonJiTiaoJian t = march();
    // A reference, so the settings below and the preparation both act on the group inside t.
    MinFenLeiTiaoJian &group = customer ? t.danWei : t.jinSouRen;
    group.xuanZe = ticked;
    group.anMinCen = byName;
    group.minCen = " acme 甲 ";
    group.fenLeiBianHao = "K1";
    // Only the flag of the group under test is changed; the other keeps its default.
    TiaoJianZu zu;
    (customer ? zu.danWei : zu.jinSouRen) = shown;
    ZhunBeiTiaoJian(t, TonJiLeiXin::XiaoSouZenTi, zu);
    QCOMPARE(group.minCen, expected);
}

// Fixes the exact clause, spacing included: contains becomes like with percent signs, dates have
// no leading zeros, and a quote in a name or a category code is doubled.
void TestTonJiTiaoJian::quotesDoubledInClause()
{
    TonJiTiaoJian t = march();
    t.danWei.xuanZe = true;
    t.danWei.guanXi = "包含";
    t.danWei.minCen = "O'Neil";
    t.danWei.anMinCen = true;
    const TiaoJianJieGuo r = SqlTiaoJian(t, TonJiLeiXin::DanJuDuiZang, TiaoJianZu{});
    QCOMPARE(r.sqlTiaoJian, QString(" where yx = 1 and ywrq >= '2016-3-1' and ywrq <='2016-3-31'"
                                    " and wldw  like '%O''Neil%'"));
    // Switching to categories leaves the name in place, but it must no longer be used. The codes
    // are quoted one by one, so k'1 becomes 'k''1' inside the list.
    t.danWei.anMinCen = false;
    t.danWei.fenLeiBianHao = "k'1";
    t.danWei.ziFenLeiBianHao = {"k'1", "k2", "k3"};
    t.danWei.hanZiFenLei = true;
    QVERIFY(SqlTiaoJian(t, TonJiLeiXin::DanJuDuiZang, TiaoJianZu{})
                .sqlTiaoJian.endsWith(" and WLDWLBBH in ('k''1','k2','k3')"));
    QString fragment;
    // A relation word that isn't known must be reported as false and leave no SQL behind.
    QVERIFY(!GuanXiSql("大于", "x", &fragment));
    QVERIFY(fragment.isEmpty());
}

QTEST_GUILESS_MAIN(TestTonJiTiaoJian)
#include "tst_tonjitiaojian.moc"
