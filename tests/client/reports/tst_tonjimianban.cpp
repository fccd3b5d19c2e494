// The filter pane on its own: which controls each tick and radio enables, what the pane
// reads out, the preset applied at show, and the month window's snapping while it changes.

#include "client/reports/TonJiMianBan.h"
#include "client/shell/SuJuMuKuai.h"
#include "tests/support/WidgetChild.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using testsupport::child;

// Ticks and unticks the boxes of a filter pane by object name, then checks which widgets are
// enabled and what tiaoJian() reads from them. Every test builds its own pane through pane(), with
// the present day fixed at 3 December 2016, so expected dates do not depend on the clock. Changing
// a control takes effect at once, except for a date typed by hand, which some date lists adjust
// only when the picker is left.
class TestTonJiMianBan final : public QObject
{
    Q_OBJECT

private slots:
    void enabling_data();
    void enabling();
    void productGroupClearedKeepsItsTicks();
    void presetAtShowAndSnapping();

private:
    // Today has to be replaced before ShowPane, since that call works out the preset period from
    // it.
    std::unique_ptr<TFraTonJiTiaoJian> pane()
    {
        auto p = std::make_unique<TFraTonJiTiaoJian>(m_dm);
        p->Today = [] { return QDate(2016, 12, 3); };
        p->ShowPane();
        return p;
    }
    // Shared by the panes of all tests; as a member it outlives each of them.
    TDm1 m_dm;
};

void TestTonJiMianBan::enabling_data()
{
    QTest::addColumn<QString>("tick");
    QTest::addColumn<QString>("radio");  // empty: leave the name radio chosen
    QTest::addColumn<QStringList>("on"); // enabled afterwards
    QTest::addColumn<QStringList>("off");
    // These belong to the choice by name. Both radios are among them, because either must be
    // clickable as soon as the customer is ticked.
    const QStringList name{"RbDanWeiMin", "RbDanWeiFenLei", "CbbDanWeiMinGx", "EdtDanWeiMin",
                           "BtnDanWeiMin"};
    const QStringList cls{"EdtDanWeiFenLei", "BtnDanWeiFenLei", "ChkDanWeiHanZiFenLei"};
    QTest::newRow("customer cleared")
        << ""
        << "" << QStringList{"ChkDanWei"} << name + cls + QStringList{"CbbDanWeiFenLeiGx"};
    QTest::newRow("customer by name") << "ChkDanWei"
                                      << "" << name << cls + QStringList{"CbbDanWeiFenLeiGx"};
    // Choosing the category turns the name fields off, but leaves the name radio enabled so that
    // the user can go back.
    QTest::newRow("handler by category") << "ChkYuanGon"
                                         << "RbYuanGonFenLei"
                                         << QStringList{"RbYuanGonXinMin", "EdtYuanGonFenLei",
                                                        "BtnYuanGonFenLei", "ChkYuanGonHanZiFenLei"}
                                         << QStringList{"CbbYuanGonXinMinGx", "EdtYuanGonXinMin",
                                                        "BtnYuanGonXinMin", "CbbYuanGonFenLeiGx"};
    // The outer tick opens the group and its inner ticks; each edit field stays off until its own
    // inner tick is set.
    QTest::newRow("product by name and model, nothing ticked inside")
        << "ChkSangPin"
        << "" << QStringList{"GrpSangPin", "btnSangPinZiLiao", "ChkPinMin", "ChkXinHao"}
        << QStringList{"EdtSangPinMin", "CbbSangPinMinGx", "EdtSangPinXinHao", "EdtSangPinFenLei",
                       "BtnSangPinFenLei"};
    QTest::newRow("product by category") << "ChkSangPin"
                                         << "RbSangPinFenLei"
                                         << QStringList{"EdtSangPinFenLei", "BtnSangPinFenLei",
                                                        "ChkSangPinHanZiFenLei", "btnSangPinZiLiao"}
                                         << QStringList{"ChkPinMin", "ChkXinHao", "EdtSangPinMin"};
    QTest::newRow("settlement list follows its tick")
        << "ChkZangKuanZuangTai"
        << "" << QStringList{"CbbZangKuanZuangTai"} << QStringList{"cbbSenHe"};
}

void TestTonJiMianBan::enabling()
{
    QFETCH(QString, tick);
    QFETCH(QString, radio);
    QFETCH(QStringList, on);
    QFETCH(QStringList, off);
    auto p = pane();
    if (!tick.isEmpty())
        child<QCheckBox>(p.get(), tick)->setChecked(true);
    if (!radio.isEmpty())
        child<QRadioButton>(p.get(), radio)->setChecked(true);
    // isEnabled is also false for a child of a disabled parent, so these checks cover what the
    // user meets, not just the flag of the widget itself.
    for (const QString &n : on)
        QVERIFY2(child<QWidget>(p.get(), n)->isEnabled(), qPrintable(n));
    for (const QString &n : off)
        QVERIFY2(!child<QWidget>(p.get(), n)->isEnabled(), qPrintable(n));
}

void TestTonJiMianBan::productGroupClearedKeepsItsTicks()
{
    auto p = pane();
    child<QCheckBox>(p.get(), "ChkSangPin")->setChecked(true);
    child<QCheckBox>(p.get(), "ChkPinMin")->setChecked(true);
    QVERIFY(child<QLineEdit>(p.get(), "EdtSangPinMin")->isEnabled());
    child<QLineEdit>(p.get(), "EdtSangPinMin")->setText("螺丝");
    child<QCheckBox>(p.get(), "ChkSangPin")->setChecked(false);
    QVERIFY(!child<QCheckBox>(p.get(), "ChkPinMin")->isEnabled());
    // Disabling the inner tick must not clear it, so ticking the group again brings the earlier
    // choice back.
    QVERIFY(child<QCheckBox>(p.get(), "ChkPinMin")->isChecked());
    const TonJiTiaoJian t = p->tiaoJian();
    // The two flags may disagree: the group is off while its inner tick still reads true. Code
    // that uses the result has to test the outer flag first.
    QVERIFY(!t.sangPin.xuanZe);
    QVERIFY(t.sangPin.pinMinXuanZe);
    // A hidden group is cleared: it cannot reach the clause.
    child<QCheckBox>(p.get(), "ChkSangPin")->setChecked(true);
    // The last flag hides the product group. It was ticked again just before, so the false below
    // can come only from the hiding.
    p->SetZu({true, true, true, false});
    QVERIFY(!p->tiaoJian().sangPin.xuanZe);
}

void TestTonJiMianBan::presetAtShowAndSnapping()
{
    auto p = pane();
    // The starting preset is the previous month, and from 3 December that is the whole of
    // November.
    QCOMPARE(child<QComboBox>(p.get(), "cbb3")->currentText(), QString("前1月"));
    QCOMPARE(p->tiaoJian().qiRi, QDate(2016, 11, 1));
    QCOMPARE(p->tiaoJian().zhiRi, QDate(2016, 11, 30));
    // The common list leaves a typed date alone.
    child<QDateEdit>(p.get(), "dtpZ")->setDate(QDate(2016, 11, 17));
    // setDate changes the value but does not emit editingFinished, which Qt sends when the user
    // leaves the field; the test therefore emits it.
    emit child<QDateEdit>(p.get(), "dtpZ")->editingFinished();
    QCOMPARE(p->tiaoJian().zhiRi, QDate(2016, 11, 17));

    // The detail month window snaps when a picker is left, the overall one while it changes.
    p->SetRiQiLieBiao(RiQiLieBiao::AnYue, "今年", false);
    // The new list and its preset item reach the dates through this call. The month list ends at
    // the last day of the current month, here 31 December.
    p->ShowPane();
    QCOMPARE(p->tiaoJian().qiRi, QDate(2016, 1, 1));
    QCOMPARE(p->tiaoJian().zhiRi, QDate(2016, 12, 31));
    child<QDateEdit>(p.get(), "dtpZ")->setDate(QDate(2016, 3, 15));
    // Still the typed day, since the third argument was false; leaving the picker then moves it to
    // 31 March.
    QCOMPARE(p->tiaoJian().zhiRi, QDate(2016, 3, 15));
    emit child<QDateEdit>(p.get(), "dtpZ")->editingFinished();
    QCOMPARE(p->tiaoJian().zhiRi, QDate(2016, 3, 31));
    p->SetRiQiLieBiao(RiQiLieBiao::AnYue, "近6月", true);
    child<QDateEdit>(p.get(), "dtpQ")->setDate(QDate(2016, 3, 15));
    // With true, the start jumps to the first of the month during setDate, with no editingFinished
    // needed.
    QCOMPARE(p->tiaoJian().qiRi, QDate(2016, 3, 1));
    p->SetRiQiLieBiao(RiQiLieBiao::AnNian, "近3年", false);
    p->ShowPane();
    // The current year counts as one of the three: 2014, 2015 and 2016.
    QCOMPARE(p->tiaoJian().qiRi, QDate(2014, 1, 1));
    QCOMPARE(p->tiaoJian().zhiRi, QDate(2016, 12, 31));
}

QTEST_MAIN(TestTonJiMianBan)
#include "tst_tonjimianban.moc"
