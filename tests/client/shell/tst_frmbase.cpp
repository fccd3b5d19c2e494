// The window base: MDI tabs, stored sizes of sizeable dialogs, window ids and the registry.

#include "ClientFixture.h"
#include "client/shell/BaseForm.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace clienttest;

namespace {

// Records what the window base tells its host, in call order and without dropping repeats, so a
// tab freed twice would appear as two entries in freed.
class Host final : public IMdiHost
{
public:
    QStringList added;
    QStringList captions;
    QStringList activated;
    QStringList freed;
    // The size ClientAreaSize answers; the tab test expects a shown MDI child's sub window to take
    // exactly these 900 by 600 pixels.
    QSize area{900, 600};

    void tsAdd(const QString &name, const QString &caption) override
    {
        added << name;
        captions << caption;
    }
    void TsActive(const QString &name) override { activated << name; }
    void TsFree(const QString &name) override { freed << name; }
    QSize ClientAreaSize() const override { return area; }
};

// A minimal window whose close can be refused. It counts the closes that the base class carried
// through, which lets a test tell an accepted end from a vetoed one and a single run from a double
// one.
class Window final : public TFrmBase
{
public:
    explicit Window(const QString &iniFile = QString(), QWidget *parent = nullptr)
        : TFrmBase(parent)
    {
        // This name comes back in the tab name ("_FrmTest" followed by the window id) and in the
        // stored size lookups, so both sets of expectations depend on it.
        sName = QStringLiteral("FrmTest");
        fIniFile = iniFile;
        setWindowTitle(QStringLiteral("测试窗口"));
        // The design size. Tests treat 400 by 300 as the sign that no stored size was applied, so
        // the sizes they store differ from it.
        resize(400, 300);
    }
    void ChuShiZhi() override { initialised = true; }
    bool initialised = false;
    bool refuseClose = false;
    int closesHandled = 0; // close handling that ran to the end

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // A refusal returns before the base class sees the event, so none of its close handling
        // runs: no size is stored and no tab is freed.
        if (refuseClose) {
            event->ignore();
            return;
        }
        TFrmBase::closeEvent(event);
        // Tested after the base call because the base handler may change the event's state; a
        // close it ignores is not counted.
        if (event->isAccepted())
            ++closesHandled;
    }
};

// A window with a line edit and two plain buttons; `makeDefault` names the button the window
// makes its default ("" for none).
class ButtonWindow final : public TFrmBase
{
public:
    // Qt treats push buttons inside a QDialog as auto-default, so Enter in the edit could press
    // one nobody chose. Apart from the optional setDefault on the second button, this constructor
    // leaves those properties alone, so the tests see what the base class does about it.
    explicit ButtonWindow(const QString &makeDefault)
    {
        auto *layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        first = new QPushButton(QStringLiteral("查询"), this);
        first->setObjectName(QStringLiteral("first"));
        second = new QPushButton(QStringLiteral("确定"), this);
        second->setObjectName(QStringLiteral("second"));
        layout->addWidget(edit);
        layout->addWidget(first);
        layout->addWidget(second);
        if (makeDefault == u"second")
            second->setDefault(true);
        connect(first, &QPushButton::clicked, this, [this] { pressed << QStringLiteral("first"); });
        connect(second, &QPushButton::clicked, this,
                [this] { pressed << QStringLiteral("second"); });
    }
    QLineEdit *edit = nullptr;
    QPushButton *first = nullptr;
    QPushButton *second = nullptr;
    // Clicks in order, repeats included, so the list shows both which button Enter reached and how
    // many times.
    QStringList pressed;
};

// A main window with an MDI area, installed as the host of the windows' tabs.
struct MdiMain
{
    // Declared before main, so it is destroyed after main and the MDI area that main owns.
    Host host;
    QMainWindow main;
    QMdiArea *area = new QMdiArea(&main);

    MdiMain()
    {
        // Installed at construction, so a test that creates its MdiMain first has the host in
        // place before its child windows exist.
        TFrmBase::SetMdiHost(&host);
        main.setCentralWidget(area);
    }
    // A destructor body runs before the members are destroyed, so the static host pointer is
    // cleared while host is still alive, and children still open in the area do not report to it
    // as they go.
    ~MdiMain() { TFrmBase::SetMdiHost(nullptr); }
};

// How a test ends a window.
void endWindow(TFrmBase &w, const QString &way)
{
    // Escape goes to the focused widget when there is one, so the key has to travel up from an
    // editor to the window as it does for a user. An unknown way does nothing, and the caller's
    // checks then fail.
    if (way == u"close")
        w.close();
    else if (way == u"accept")
        w.accept();
    else if (way == u"reject")
        w.reject();
    else if (way == u"done")
        w.done(7);
    else if (way == u"esc")
        QTest::keyClick(w.focusWidget() ? w.focusWidget() : &w, Qt::Key_Escape);
}

} // namespace

// Each slot with a _data partner runs once per row. Tests end windows through endWindow and then
// compare the host's lists, the close counter and the ini file.
class TestFrmBase final : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every row, also when a failed check left the test early, so the static pointer
    // does not carry a test's local Host into the next row.
    void cleanup() { TFrmBase::SetMdiHost(nullptr); }
    void mdiChildrenGetTabsOfTheirOwn();
    void sizeableDialogKeepsItsSize_data();
    void sizeableDialogKeepsItsSize();
    void idsAndRegistry();
    void everyEndRunsTheCloseHandlingOnce_data();
    void everyEndRunsTheCloseHandlingOnce();
    void modalLoopEndsWithTheResult_data();
    void modalLoopEndsWithTheResult();
    void mdiChildEndedAnyWayLeavesNoTab_data();
    void mdiChildEndedAnyWayLeavesNoTab();
    void enterPressesOnlyTheWindowsOwnDefault_data();
    void enterPressesOnlyTheWindowsOwnDefault();
};

void TestFrmBase::mdiChildrenGetTabsOfTheirOwn()
{
    ProgramState state;
    Host host;
    TFrmBase::SetMdiHost(&host);
    QMainWindow main;
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.show();

    // Created without a parent; addSubWindow below hands each window to a sub window, which then
    // owns it.
    auto *a = new Window;
    auto *b = new Window;
    a->ChuShiZhi();
    QVERIFY(a->initialised);
    QMdiSubWindow *subA = area->addSubWindow(a);
    QMdiSubWindow *subB = area->addSubWindow(b);
    subA->show();
    subB->show();
    QVERIFY(a->IsMdiChild());
    QCOMPARE(host.added.size(), 2);
    // Both windows share one name and one caption, so the window id at the end of the tab name is
    // what keeps the tabs apart.
    QVERIFY(host.added.at(0) != host.added.at(1));
    QCOMPARE(host.added.at(0), QStringLiteral("_FrmTest") + QString::number(a->Handle()));
    QCOMPARE(host.captions, (QStringList{QStringLiteral("测试窗口"), QStringLiteral("测试窗口")}));
    QCOMPARE(subA->size(), host.area);
    QCOMPARE(subA->pos(), QPoint(0, 0));

    area->setActiveSubWindow(subA);
    // Activation can arrive through the event loop, hence the retrying check.
    QTRY_VERIFY(host.activated.contains(a->TabSheetName));

    QPointer<Window> guardA(a);
    QPointer<QMdiSubWindow> guardSub(subA);
    // Copied before the close, because the window holding TabSheetName is deleted by it.
    const QString tabA = a->TabSheetName;
    QVERIFY(a->close());
    QTRY_VERIFY(guardA.isNull());
    QVERIFY(guardSub.isNull());
    QCOMPARE(host.freed, QStringList{tabA});
    // A destroyed window left in the registry would show up as a null QPointer, which is what this
    // looks for.
    QVERIFY(!TFrmBase::OpenWindows().contains(QPointer<TFrmBase>()));
}

void TestFrmBase::sizeableDialogKeepsItsSize_data()
{
    QTest::addColumn<bool>("sizeable");
    QTest::addColumn<bool>("withIni");
    QTest::addColumn<QSize>("reopened"); // the size the second window shows with
    QTest::addColumn<bool>("written");
    QTest::newRow("sizeable") << true << true << QSize(640, 480) << true;
    // Storing does not depend on the sizeable border but restoring does, so this row expects a
    // written file and still the design size.
    QTest::newRow("fixed writes, never reads") << false << true << QSize(400, 300) << true;
    QTest::newRow("no ini") << true << false << QSize(400, 300) << false;
}

void TestFrmBase::sizeableDialogKeepsItsSize()
{
    QFETCH(bool, sizeable);
    QFETCH(bool, withIni);
    QFETCH(QSize, reopened);
    QFETCH(bool, written);

    ProgramState state;
    const QString ini = withIni ? ZtInfo.IniFile : QString();
    {
        // The inner scope closes and destroys the first window before the second one opens, so a
        // size can pass between them through the ini file alone.
        Window first(ini);
        first.SetBorderSizeable(sizeable);
        first.show();
        QCOMPARE(first.size(), QSize(400, 300)); // nothing stored yet: the design size
        if (sizeable)
            first.resize(640, 480);
        first.close();
    }
    QCOMPARE(QFile::exists(ZtInfo.IniFile), written);
    if (written)
        QCOMPARE(IniReadInteger(QStringLiteral("FormWidth"), QStringLiteral("FrmTest"),
                                ZtInfo.IniFile, 0),
                 sizeable ? 640 : 400);
    // The fixed window stored its own design width of 400, so reading it back would go unnoticed.
    // With 999 in the file, a window that did read would open at the wrong width.
    if (!sizeable)
        IniWriteInteger(QStringLiteral("FormWidth"), QStringLiteral("FrmTest"), 999,
                        ZtInfo.IniFile);
    Window second(ini);
    second.SetBorderSizeable(sizeable);
    second.show();
    QCOMPARE(second.size(), reopened);
    second.close();
}

void TestFrmBase::idsAndRegistry()
{
    // Counts are compared with this starting list, so windows that were already registered do not
    // disturb the test.
    QList<QPointer<TFrmBase>> before = TFrmBase::OpenWindows();
    std::uint32_t firstId = 0;
    {
        Window a;
        Window b;
        QVERIFY(a.Handle() != 0 && b.Handle() != 0);
        QVERIFY(a.Handle() != b.Handle());
        QCOMPARE(TFrmBase::FindByHandle(b.Handle()), &b);
        const auto open = TFrmBase::OpenWindows();
        QCOMPARE(open.size(), before.size() + 2);
        // With two windows added, index size - 2 is a and the last entry is b.
        QCOMPARE(open.at(open.size() - 2).data(), &a); // creation order
        firstId = a.Handle();
    }
    // Neither window was shown or closed here, so destruction alone has to take them out of the
    // registry and make the id unknown again.
    QCOMPARE(TFrmBase::OpenWindows().size(), before.size());
    QCOMPARE(TFrmBase::FindByHandle(firstId), nullptr);
}

void TestFrmBase::everyEndRunsTheCloseHandlingOnce_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<int>("result"); // the dialog's result afterwards
    // Five ways, each accepted and refused, give ten rows. A refused end expects result 0 even for
    // done(7), because a vetoed end must not leave its result behind.
    for (const char *way : {"close", "accept", "reject", "done", "esc"}) {
        const int result = QByteArray(way) == "accept" ? int(QDialog::Accepted)
                           : QByteArray(way) == "done" ? 7
                                                       : int(QDialog::Rejected);
        QTest::addRow("%s", way) << QString::fromLatin1(way) << false << result;
        QTest::addRow("%s refused", way) << QString::fromLatin1(way) << true << 0;
    }
}

void TestFrmBase::everyEndRunsTheCloseHandlingOnce()
{
    QFETCH(QString, way);
    QFETCH(bool, refuse);
    QFETCH(int, result);

    ProgramState state;
    Window w(ZtInfo.IniFile);
    w.refuseClose = refuse;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A width other than the design size, so 520 in the ini file proves that this close stored it.
    // The border was not made sizeable, and the size is still expected.
    w.resize(520, 410);
    int finished = 0;
    connect(&w, &QDialog::finished, &w, [&finished] { ++finished; });

    endWindow(w, way);

    // For accept, reject, done and Escape the risk is handling the end twice, once through the
    // dialog's result and once through the close event; the counter and the finished signal must
    // both stop at 1.
    QCOMPARE(w.closesHandled, refuse ? 0 : 1);
    QCOMPARE(w.isVisible(), refuse);
    QCOMPARE(finished, refuse ? 0 : 1);
    QCOMPARE(w.result(), result);
    const int stored =
        IniReadInteger(QStringLiteral("FormWidth"), QStringLiteral("FrmTest"), ZtInfo.IniFile, 0);
    // The read's fallback is 0, so 0 means that a refused close wrote nothing.
    QCOMPARE(stored, refuse ? 0 : 520);

    // Shown and ended again, it handles that end once more.
    if (!refuse) {
        // Whatever keeps the handling to one run per end must be reset by showing the window
        // again; otherwise the count would stay at 1.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.close();
        QCOMPARE(w.closesHandled, 2);
    }
}

void TestFrmBase::modalLoopEndsWithTheResult_data()
{
    // There are no refusing rows, since a refused end leaves the window open and exec would go on
    // waiting.
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("result");
    QTest::newRow("accept") << "accept" << int(QDialog::Accepted);
    QTest::newRow("reject") << "reject" << int(QDialog::Rejected);
    QTest::newRow("done") << "done" << 7;
    QTest::newRow("esc") << "esc" << int(QDialog::Rejected);
    QTest::newRow("close") << "close" << int(QDialog::Rejected);
}

void TestFrmBase::modalLoopEndsWithTheResult()
{
    QFETCH(QString, way);
    QFETCH(int, result);

    ProgramState state;
    Window w(ZtInfo.IniFile);
    // Queued before exec and fired inside its event loop, so the window is ended while it is
    // modal. The reference captures stay valid because exec blocks this scope.
    QTimer::singleShot(0, &w, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        endWindow(w, way);
    });
    QCOMPARE(w.exec(), result);
    QCOMPARE(w.closesHandled, 1);
    QVERIFY(!w.isVisible());
}

void TestFrmBase::mdiChildEndedAnyWayLeavesNoTab_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("refuse");
    for (const char *way : {"close", "accept", "reject", "esc"}) {
        QTest::addRow("%s", way) << QString::fromLatin1(way) << false;
        QTest::addRow("%s refused", way) << QString::fromLatin1(way) << true;
    }
}

void TestFrmBase::mdiChildEndedAnyWayLeavesNoTab()
{
    QFETCH(QString, way);
    QFETCH(bool, refuse);

    ProgramState state;
    MdiMain mdi;
    Host &host = mdi.host;
    QMdiArea *area = mdi.area;
    mdi.main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mdi.main));

    auto *child = new Window;
    child->refuseClose = refuse;
    // Gives the child a focus widget, so the Escape rows send the key to an editor inside the sub
    // window.
    auto *edit = new QLineEdit(child);
    QMdiSubWindow *sub = area->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    area->setActiveSubWindow(sub);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // Taken before the end, because an accepted one deletes the child together with its name.
    const QString tab = child->TabSheetName;
    QVERIFY(!tab.isEmpty());
    QPointer<Window> guardChild(child);
    QPointer<QMdiSubWindow> guardSub(sub);

    endWindow(*child, way);

    if (refuse) {
        // Lets queued events run first, so a deletion or tab release that was merely delayed would
        // be caught by the checks below.
        QTest::qWait(20);
        QVERIFY(guardChild);
        QVERIFY(child->isVisible());
        QVERIFY(host.freed.isEmpty());
        // A refusal must not block a later close: this one is accepted and has to meet the same
        // final checks as the other rows.
        child->refuseClose = false;
        child->close();
    } else {
        // Checked without waiting, so the tab must be gone when the ending call returns. The
        // repeat after deletion shows that destroying the window does not free it again.
        QCOMPARE(host.freed, QStringList{tab});
    }
    QTRY_VERIFY(guardSub.isNull());
    QVERIFY(guardChild.isNull());
    QCOMPARE(host.freed, QStringList{tab}); // freed once
    QVERIFY(area->subWindowList().isEmpty());
}

void TestFrmBase::enterPressesOnlyTheWindowsOwnDefault_data()
{
    QTest::addColumn<QString>("makeDefault");
    QTest::addColumn<bool>("mdi");
    QTest::addColumn<QString>("focus"); // where Enter is pressed
    QTest::addColumn<QStringList>("pressed");
    QTest::newRow("dialog, no default") << "" << false << "edit" << QStringList();
    // Three entries for three key presses in the edit: Return, keypad Enter, and Return after the
    // focus has visited the first button.
    QTest::newRow("dialog, second made default")
        << "second" << false << "edit" << QStringList{"second", "second", "second"};
    // The focused button wins over the default one, so a single Return gives "first" and not
    // "second".
    QTest::newRow("dialog, Enter on a focused button")
        << "second" << false << "first" << QStringList{"first"};
    QTest::newRow("mdi child, no default") << "" << true << "edit" << QStringList();
    QTest::newRow("mdi child, second made default")
        << "second" << true << "edit" << QStringList{"second", "second", "second"};
    QTest::newRow("mdi child, Enter on a focused button")
        << "" << true << "first" << QStringList{"first"};
}

void TestFrmBase::enterPressesOnlyTheWindowsOwnDefault()
{
    QFETCH(QString, makeDefault);
    QFETCH(bool, mdi);
    QFETCH(QString, focus);
    QFETCH(QStringList, pressed);

    ProgramState state;
    MdiMain host;
    auto *w = new ButtonWindow(makeDefault);
    // Owns the window in the dialog rows. In the MDI rows it stays empty because the sub window
    // owns the window, and a second owner would delete it twice.
    std::unique_ptr<ButtonWindow> owned;
    if (mdi) {
        host.main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host.main));
        host.area->addSubWindow(w)->show();
    } else {
        owned.reset(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    if (focus == u"first") {
        w->first->setFocus();
        QTRY_VERIFY(w->first->hasFocus());
        QTest::keyClick(w->first, Qt::Key_Return);
    } else {
        w->edit->setFocus();
        QTRY_VERIFY(w->edit->hasFocus());
        QTest::keyClick(w->edit, Qt::Key_Return);
        // The keypad key has its own key code, so it is tried separately from Return.
        QTest::keyClick(w->edit, Qt::Key_Enter, Qt::KeypadModifier);
        // Passing over a plain button does not make it the default either.
        w->first->setFocus();
        // In a plain QDialog an auto-default button becomes the default when it gets the focus;
        // going there and back checks that no trace of that remains.
        w->edit->setFocus();
        QTest::keyClick(w->edit, Qt::Key_Return);
        QVERIFY(!w->first->isDefault());
    }
    QCOMPARE(w->pressed, pressed);
}

QTEST_MAIN(TestFrmBase)
#include "tst_frmbase.moc"
