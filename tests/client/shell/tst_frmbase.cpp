// The window base: MDI tabs, stored sizes of sizeable dialogs, window ids and the registry.

#include "ClientFixture.h"
#include "client/shell/BaseForm.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

using namespace clienttest;

namespace {

class Host final : public IMdiHost
{
public:
    QStringList added;
    QStringList captions;
    QStringList activated;
    QStringList freed;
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

class Window final : public TFrmBase
{
public:
    explicit Window(const QString &iniFile = QString(), QWidget *parent = nullptr)
        : TFrmBase(parent)
    {
        sName = QStringLiteral("FrmTest");
        fIniFile = iniFile;
        setWindowTitle(QStringLiteral("测试窗口"));
        resize(400, 300);
    }
    void ChuShiZhi() override { initialised = true; }
    bool initialised = false;
};

} // namespace

class TestFrmBase final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { TFrmBase::SetMdiHost(nullptr); }
    void mdiChildrenGetTabsOfTheirOwn();
    void sizeableDialogKeepsItsSize_data();
    void sizeableDialogKeepsItsSize();
    void idsAndRegistry();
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
    QVERIFY(host.added.at(0) != host.added.at(1));
    QCOMPARE(host.added.at(0), QStringLiteral("_FrmTest") + QString::number(a->Handle()));
    QCOMPARE(host.captions, (QStringList{QStringLiteral("测试窗口"), QStringLiteral("测试窗口")}));
    QCOMPARE(subA->size(), host.area);
    QCOMPARE(subA->pos(), QPoint(0, 0));

    area->setActiveSubWindow(subA);
    QTRY_VERIFY(host.activated.contains(a->TabSheetName));

    QPointer<Window> guardA(a);
    QPointer<QMdiSubWindow> guardSub(subA);
    const QString tabA = a->TabSheetName;
    QVERIFY(a->close());
    QTRY_VERIFY(guardA.isNull());
    QVERIFY(guardSub.isNull());
    QCOMPARE(host.freed, QStringList{tabA});
    QVERIFY(!TFrmBase::OpenWindows().contains(QPointer<TFrmBase>()));
}

void TestFrmBase::sizeableDialogKeepsItsSize_data()
{
    QTest::addColumn<bool>("sizeable");
    QTest::addColumn<bool>("withIni");
    QTest::addColumn<QSize>("reopened"); // the size the second window shows with
    QTest::addColumn<bool>("written");
    QTest::newRow("sizeable") << true << true << QSize(640, 480) << true;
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
        QCOMPARE(open.at(open.size() - 2).data(), &a); // creation order
        firstId = a.Handle();
    }
    QCOMPARE(TFrmBase::OpenWindows().size(), before.size());
    QCOMPARE(TFrmBase::FindByHandle(firstId), nullptr);
}

QTEST_MAIN(TestFrmBase)
#include "tst_frmbase.moc"
