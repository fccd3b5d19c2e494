// The graphic menu: its panels follow the page, refusals name the permission, the entry
// window opens modally or as a tab by the account set's ini, and its tab cannot be closed.

#include "client/app/AppWindows.h"
#include "client/app/TuXinCuangKou.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/WindowCatalog.h"
#include "client/shell/ZuCuangKou.h"
#include "shared/IniUtils.h"
#include "tests/support/ScriptedPrompts.h"

#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// A catalog holding the graphic menu and, under every class its buttons name, a plain window
// that records how it was opened.
struct Fixture
{
    // Members are destroyed in reverse order, so the two scopes end before the prompts and the
    // catalog they point to, and the folder goes last.
    QTemporaryDir root;
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope{&prompts};
    WindowCatalog catalog;
    ScopedWindowCatalog installed{&catalog};
    QStringList created; // "class|owner is the menu" per window made

    Fixture()
    {
        // AppInfo comes first because SetPath and DataPath, used for the folders below, are read
        // from it.
        AppInfo = MakeAppInfo(root.path(), QString());
        QDir().mkpath(AppInfo.SetPath);
        // ZtInfo and CurUser are globals. Assigning a default value first keeps fields set by an
        // earlier row out of this one.
        ZtInfo = TZtInfo{};
        ZtInfo.DirName = QStringLiteral("zt001");
        ZtInfo.Path = AppInfo.DataPath + QStringLiteral("zt001/");
        ZtInfo.IniFile = ZtInfo.Path + QStringLiteral("Set.Ini");
        QDir().mkpath(ZtInfo.Path);
        CurUser = TUser{};
        CurUser.Name = QStringLiteral("张三");
        // One character per right, '1' meaning granted. Rights count from 1, so right 8 sits at
        // index 7.
        CurUser.QuanXian = QString(44, QLatin1Char('1'));
        // The real windows are registered first and the loop only fills the gaps, so a real entry
        // is not replaced by a plain one. The same test skips a class that a second button names.
        RegisterAppWindows(catalog);
        for (const tuxin::Button &b : tuxin::Buttons()) {
            const QString cls = QString::fromLatin1(b.className);
            if (catalog.contains(cls))
                continue;
            WindowEntry e{cls, cls, QxNoneNeeded, OpenAs::Tab, {}, nullptr};
            // Only this class gets a right and a modal section. The section is the name that
            // entryWindowModalOrTab writes to the ini and passes to CreateDanJuXinXi; the other
            // plain windows need no right and open as tabs.
            if (cls == u"TFrmSonHuoDanXinXi") {
                e.permission = 8;
                e.modalSection = QStringLiteral("ShdXxSname");
            }
            // The class name is captured by value because the loop variable is gone when the
            // window is made. The owner shows the kind of opening: a window made with an owner is
            // recorded as owned, one made with null as a tab. Capturing this ties the entry to the
            // life of the fixture.
            e.create = [this, cls](QWidget *owner) {
                created << cls + (owner ? QStringLiteral("|owned") : QStringLiteral("|tab"));
                auto *w = new TFrmBase(owner);
                w->setWindowTitle(cls);
                return w;
            };
            catalog.add(e);
        }
    }
    // The user is global, so rights changed by one test must not reach the next.
    ~Fixture() { CurUser = TUser{}; }
};

// Page and caption must both match. qFatal ends the program, so the function does not run off its
// end without a value.
const tuxin::Button &buttonNamed(int page, const QString &caption)
{
    for (const tuxin::Button &b : tuxin::Buttons())
        if (b.page == page && QString::fromUtf16(b.caption) == caption)
            return b;
    qFatal("no button %s", qPrintable(caption));
}

QColor panelColour(TFrmTuXinCanDan &menu, int i)
{
    return menu.panel(i)->palette().color(QPalette::Window);
}

} // namespace

class TestTuXinCanDan final : public QObject
{
    Q_OBJECT

private slots:
    void panelMarksItsPage_data();
    void panelMarksItsPage();
    void refusalNamesThePermission_data();
    void refusalNamesThePermission();
    void entryWindowModalOrTab_data();
    void entryWindowModalOrTab();
    void firstTabCannotBeClosed();
    void everyButtonOpensItsWindow();
};

void TestTuXinCanDan::panelMarksItsPage_data()
{
    QTest::addColumn<bool>("byPanel"); // else by the page's tab
    QTest::addColumn<int>("page");
    QTest::newRow("click 明细统计") << true << 4;
    QTest::newRow("click 系统维护") << true << 0;
    QTest::newRow("tab 送货对账") << false << 2;
    QTest::newRow("tab 整体统计") << false << 3;
}

// All five panels are compared, not just the chosen one: for page 4, panels 0 to 3 must be grey
// and panel 4 yellow. A panel left marked from the previous page would fail here.
void TestTuXinCanDan::panelMarksItsPage()
{
    QFETCH(bool, byPanel);
    QFETCH(int, page);
    Fixture f;
    TFrmTuXinCanDan menu;
    menu.show();
    // No row asks for page 1, so each one makes a real change of page.
    QCOMPARE(menu.pgc1()->currentIndex(), 1); // "业务管理" at first
    if (byPanel)
        QTest::mouseClick(menu.panel(page), Qt::LeftButton);
    else
        menu.pgc1()->setCurrentIndex(page);
    QCOMPARE(menu.pgc1()->currentIndex(), page);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(panelColour(menu, i),
                 i == page ? QColor(0xFF, 0xFF, 0x80) : QColor(0xE4, 0xE4, 0xE4));
    QCOMPARE(menu.findChild<QLabel *>("lblVersion")->text(), QString("V16.10.01"));
}

// The third column is the number of the right to take away. The wording of the refusal differs
// between buttons, so the full text is compared.
void TestTuXinCanDan::refusalNamesThePermission_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("missing");
    QTest::addColumn<QString>("text");
    QTest::newRow("新增客户") << 1 << "新增客户" << 27 << "当前用户没有“客户添加”权限！";
    QTest::newRow("新增送货单") << 1 << "新增送货单" << 8 << "当前用户没有“送货单添加”权限！";
    QTest::newRow("系统设置") << 0 << "系统设置" << 3 << "此操作需要：“系统设置”权限";
    QTest::newRow("送货单据对账单") << 1 << "送货单据对账单" << 37 << "该操作需要“生成对账单”权限";
    QTest::newRow("按商品统计") << 4 << "按商品统计" << 38 << "该操作需要“销售情况统计”权限";
}

void TestTuXinCanDan::refusalNamesThePermission()
{
    QFETCH(int, page);
    QFETCH(QString, caption);
    QFETCH(int, missing);
    QFETCH(QString, text);
    Fixture f;
    // The number counts from 1: for 27 the character at index 26 is cleared. The other 43 rights
    // stay granted, so the refusal can only come from this one.
    CurUser.QuanXian[missing - 1] = QLatin1Char('0');
    TFrmTuXinCanDan menu;
    menu.show();
    QVERIFY(QuanXianMinCen(missing).size() > 0);
    QToolButton *button = menu.button(buttonNamed(page, caption));
    // A button stays enabled without its right; the refusal comes on the click, as one message and
    // with no window made.
    QVERIFY(button && button->isEnabled());
    button->click();
    QCOMPARE(f.prompts.shown.size(), qsizetype(1));
    QCOMPARE(f.prompts.shown.first().text, text);
    QCOMPARE(f.created, QStringList{});

    // With the right the same button opens its window.
    CurUser.QuanXian[missing - 1] = QLatin1Char('1');
    // A handler must be queued before the click in case the window opens modally; it answers in
    // place of the user. For a window that opens as a tab it is simply left in the queue.
    f.prompts.dialogHandlers.push_back([](QDialog *) { return int(QDialog::Rejected); });
    button->click();
    QCOMPARE(f.created.size(), qsizetype(1));
}

void TestTuXinCanDan::entryWindowModalOrTab_data()
{
    QTest::addColumn<QString>("iniValue"); // "" leaves the key out
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("modal");
    QTest::newRow("default") << "" << false << true;
    QTest::newRow("IsShowModal True") << "1" << false << true;
    QTest::newRow("IsShowModal False") << "0" << false << false;
    QTest::newRow("forced over False") << "0" << true << true;
}

void TestTuXinCanDan::entryWindowModalOrTab()
{
    QFETCH(QString, iniValue);
    QFETCH(bool, force);
    QFETCH(bool, modal);
    Fixture f;
    // With no value the key stays out of the ini, and the first row expects a modal window as the
    // default.
    if (!iniValue.isEmpty())
        IniWriteBool("IsShowModal", "ShdXxSname", iniValue == u"1", ZtInfo.IniFile);
    TFrmTuXinCanDan menu;
    QWidget *owner = nullptr;
    bool shownModal = false;
    // The handler runs while the dialog exists, so the owner and the modal flag are copied out
    // here for the checks after the call. It is taken from the queue when used, which is how the
    // size of the queue tells a modal opening from a tab.
    f.prompts.dialogHandlers.push_back([&](QDialog *d) {
        owner = d->parentWidget();
        shownModal = static_cast<TFrmBase *>(d)->fIsShowModal;
        return int(QDialog::Rejected);
    });
    const OpenResult r = menu.CreateDanJuXinXi(8, "ShdXxSname", "TFrmSonHuoDanXinXi", force);
    QVERIFY(r.opened);
    QCOMPARE(f.created.size(), qsizetype(1));
    if (modal) {
        QCOMPARE(f.created.first(), QString("TFrmSonHuoDanXinXi|owned"));
        QVERIFY(f.prompts.dialogHandlers.empty());
        QCOMPARE(owner, &menu);
        QVERIFY(shownModal);
    } else {
        QCOMPARE(f.created.first(), QString("TFrmSonHuoDanXinXi|tab"));
        QCOMPARE(f.prompts.dialogHandlers.size(), size_t(1)); // nothing ran modally
        // A tab window was made without an owner, so the test deletes it. The menu is on the stack
        // and must be skipped, and a QPointer is null once its window is gone.
        for (const QPointer<TFrmBase> &w : TFrmBase::OpenWindows())
            if (w && w != &menu)
                delete w.data();
    }
}

// The start-up opens the menu as the first tab before it connects; neither the tab's close
// button nor the closing of every child removes it.
void TestTuXinCanDan::firstTabCannotBeClosed()
{
    Fixture f;
    AskOnClose = false;
    TFrmZuCuangKou window(f.root.filePath("TallyvanClient"), QString());
    window.SetAutoStart(false);
    window.show();
    // The start-up step is called directly so that its result can be compared. It reports no
    // connection, yet the menu must already be open.
    QCOMPARE(window.tmr1Timer(), StartResult::NoConnection); // no data module: no server
    QCOMPARE(window.RPgc1()->count(), 1);
    QCOMPARE(window.RPgc1()->tabText(0), QString("图形菜单"));
    QCOMPARE(window.MdiArea()->subWindowList().size(), 1);
    // A QPointer turns null when the widget is deleted, so the later check can tell a menu that
    // survived from one that was destroyed.
    QPointer<QWidget> menu = window.MdiArea()->subWindowList().first()->widget();
    QVERIFY(qobject_cast<TFrmTuXinCanDan *>(menu));

    // Its tab offers no close button that would do nothing.
    QCOMPARE(window.RPgc1()->tabButton(0, QTabBar::LeftSide), nullptr);
    QCOMPARE(window.RPgc1()->tabButton(0, QTabBar::RightSide), nullptr);

    // The page the user chose stays when the tab is shown again; only the first show
    // chooses "业务管理".
    auto *graphic = qobject_cast<TFrmTuXinCanDan *>(menu);
    QCOMPARE(graphic->pgc1()->currentIndex(), 1);
    // Page 3 differs from the first choice, 1, so a second show that chose the page again would be
    // noticed.
    graphic->ActivePage(3);
    graphic->hide();
    graphic->show();
    QCOMPARE(graphic->pgc1()->currentIndex(), 3);

    emit window.RPgc1()->tabCloseRequested(0);
    window.closeChild();
    // Qt carries out deferred deletion in the event loop. Without this wait, a menu already due
    // for deletion would still look alive.
    QTest::qWait(20);
    QVERIFY(menu);
    QVERIFY(!menu->isHidden());
    QCOMPARE(window.RPgc1()->count(), 1);
    QCOMPARE(window.MdiArea()->subWindowList().size(), 1);
}

// Every button opens the class it names, with the opening the table gives it.
void TestTuXinCanDan::everyButtonOpensItsWindow()
{
    Fixture f;
    TFrmTuXinCanDan menu;
    QStringList expected;
    for (const tuxin::Button &b : tuxin::Buttons()) {
        QToolButton *button = menu.button(b);
        QVERIFY2(button && button->isEnabled(), b.className);
        QCOMPARE(button->text(), QString::fromUtf16(b.caption));
        QVERIFY2(!button->icon().isNull(), b.picture);
        // An act other than Window is expected to run modally; a Window button does so only when
        // its refusal is Dialog. One handler is queued per expected modal opening, so the empty
        // queue at the end shows that each was used.
        const bool modal = b.act != tuxin::Act::Window || b.refusal == Refusal::Dialog;
        if (modal)
            f.prompts.dialogHandlers.push_back([](QDialog *) { return int(QDialog::Rejected); });
        button->click();
        expected << QString::fromLatin1(b.className) + (modal ? "|owned" : "|tab");
    }
    // Comparing the whole list checks the class, the kind of opening, the number of windows and
    // their order at once.
    QCOMPARE(f.created, expected);
    QVERIFY(f.prompts.dialogHandlers.empty());
    QCOMPARE(f.prompts.messages(), QStringList{});
    for (const QPointer<TFrmBase> &w : TFrmBase::OpenWindows())
        if (w && w != &menu)
            delete w.data();
}

QTEST_MAIN(TestTuXinCanDan)
#include "tst_tuxincandan.moc"
