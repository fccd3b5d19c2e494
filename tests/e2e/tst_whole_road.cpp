// The whole system in one run: a real server on a temporary root with a new account set, and
// two clients in this process.  Client A starts like the program (settings, chooser, login,
// graphic menu) and enters base data and a note through the graphic menu; client B, logged
// in as another operator, receives the note in its management window, approves, prints,
// records a payment and settles the month; A then sees it in the statistics.  Each step
// checks what it left on the server.

#include "client/app/AppWindows.h"
#include "client/app/TuXinCuangKou.h"
#include "client/basedata/FenLeiXuanZe.h"
#include "client/basedata/JiBenZiLiaoGuanLiBase.h"
#include "client/basedata/JiBenZiLiaoXinXiBase.h"
#include "client/documents/DanJuXinXiLogic.h"
#include "client/documents/PiLiangJieZang.h"
#include "client/documents/SonHuoDanGuanLi.h"
#include "client/documents/SonHuoDanXinXi.h"
#include "client/printing/DanJuMuBanXuanZe.h"
#include "client/printing/PrintTarget.h"
#include "client/reports/TonJiChuangKouBase.h"
#include "client/reports/TonJiMianBan.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "client/shell/WindowCatalog.h"
#include "client/shell/ZuCuangKou.h"
#include "platform/db/DataPacket.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/ReportPrinting.h"
#include "server/ZangTaoGuanLi.h"
#include "shared/MD5.h"
#include "shared/MyStringGrid2.h"
#include "tests/client/start/ClientRoot.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"
#include "tests/support/WidgetChild.h"
#include "tools/IconGen/Icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using testsupport::child;
using testsupport::screenshot;

namespace {

// The folder under which the account set is created, and the name the client must report after
// choosing it. The class, customer and barcode below are repeated as literals in some of the
// SELECT texts, so a changed value has to be changed there too.
const QString kFolder = QStringLiteral("shop1");
const QString kAdmin = QStringLiteral("默认员工");
const QString kWatcher = QStringLiteral("王五");
const QString kClass = QStringLiteral("批发客户");
const QString kCustomer = QStringLiteral("甲公司");
const QString kProduct = QStringLiteral("内六角螺栓");
const QString kBarcode = QStringLiteral("6901234567892");

// The process holds two clients; the program-wide data module and operator follow the one
// that acts.
class Acting final
{
public:
    // Remembers who was acting and puts this client in place until the end of the scope. Scopes
    // may be nested: a step of client B calls rows(), which acts as A for one query and then gives
    // B back. CurUser is copied, so whatever a login writes into it is lost at the end of the
    // scope unless it was saved.
    Acting(TDm1 &dm, const TUser &user) : m_dm(Dm1), m_user(CurUser)
    {
        Dm1 = &dm;
        CurUser = user;
    }
    ~Acting()
    {
        Dm1 = m_dm;
        CurUser = m_user;
    }
    // A copy would put the earlier values back a second time, at the wrong moment.
    Acting(const Acting &) = delete;
    Acting &operator=(const Acting &) = delete;

private:
    TDm1 *m_dm;
    TUser m_user;
};

// Queues the answer to the server settings dialog, so it must be called before the step that opens
// that dialog. The port is captured by value because the handler runs after this function has
// returned.
void answerSettings(testsupport::ScriptedPrompts &prompts, quint16 port)
{
    prompts.dialogHandlers.push_back([port](QDialog *d) {
        child<QRadioButton>(d, "rbIP")->setChecked(true);
        child<QLineEdit>(d, "EdtIP")->setText("127.0.0.1");
        child<QLineEdit>(d, "EdtSuJuFuWu")->setText(QString::number(port));
        child<QPushButton>(d, "btn1")->click();
        return d->result();
    });
}

// Queues the answer to a one-line input box, used both for a class name and for an amount. It must
// be in the queue before the click or trigger, since that call does not return until the box is
// closed.
void answerInput(testsupport::ScriptedPrompts &prompts, const QString &text)
{
    prompts.dialogHandlers.push_back([text](QDialog *d) {
        child<QLineEdit>(d, "edtValue")->setText(text);
        child<QPushButton>(d, "btnOk")->click();
        return d->result();
    });
}

// Page and caption must both match an entry of the button table; without a match the result is
// null. Most callers click the result at once, so a renamed caption must be changed in them as
// well.
QToolButton *menuButton(TFrmTuXinCanDan *menu, int page, const QString &caption)
{
    for (const tuxin::Button &b : tuxin::Buttons())
        if (b.page == page && QString::fromUtf16(b.caption) == caption)
            return menu->button(b);
    return nullptr;
}

// Gives values as the packet displays them, so numbers come without padding: a price of 12.5 reads
// "12.5" and an amount of 50 reads "50", not "50.00".
QString packetText(const platform::db::DataPacket &p, int row, const char *field)
{
    return p.value(row, p.fieldIndex(QString::fromLatin1(field))).displayText();
}

} // namespace

// QtTest runs private slots as tests, so the steps are plain private methods that wholeRoad calls
// in a fixed order. They build on each other through the members: the class key, the serial and
// the number found in one step are what later steps look for.
class TestWholeRoad final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wholeRoad();

private:
    void startClientA();
    void startClientB();
    void addCustomerClass();
    void addCustomer();
    void addProduct();
    void enterNote();
    void openListOnB();
    void noteReachesB();
    void approveOnB();
    void printOnB();
    void paymentOnB();
    void settleMonthOnB();
    void statisticsByCustomer();

    // Rows of one query, read on the server by client A.
    platform::db::DataPacket rows(const QString &sql);
    TFrmTuXinCanDan *graphicMenu() const;
    QString messagesSoFar() const { return m_prompts.messages().join('\n'); }

    // The scope objects are held by pointer so that cleanupTestCase can release them in a chosen
    // order, after the windows and clients that may still use them.
    std::unique_ptr<testsupport::TestServer> m_server;
    QTemporaryDir m_root;
    testsupport::ScriptedPrompts m_prompts;
    std::unique_ptr<platform::ScopedPrompts> m_promptScope;
    WindowCatalog m_catalog;
    std::unique_ptr<ScopedWindowCatalog> m_catalogScope;

    std::unique_ptr<TFrmZuCuangKou> m_window; // client A's main window
    std::unique_ptr<TDm1> m_a;
    // The operators as they were right after each login. Acting needs them to switch CurUser along
    // with the data module.
    TUser m_userA;
    std::unique_ptr<TDm1> m_b;
    TUser m_userB;
    std::unique_ptr<TFrmSonHuoDanGuanLi> m_list; // client B's management window

    QString m_classKey;
    QString m_customerId;
    QString m_productId;
    QString m_lsh;
    QString m_djbh;
    QString m_owed = QStringLiteral("0.00"); // what the customer still owes on the note
};

void TestWholeRoad::initTestCase()
{
    // Prompts are taken over first, so that no dialog opened later can wait for a person.
    m_promptScope = std::make_unique<platform::ScopedPrompts>(&m_prompts);
    m_catalogScope = std::make_unique<ScopedWindowCatalog>(&m_catalog);
    // The graphic menu opens its windows through the catalog, so they must be registered before a
    // step clicks a button.
    RegisterAllWindows(m_catalog);
    QApplication::setWindowIcon(TallyvanIcon("client")); // as the program does
    platform::report::ReportPrinting::setCurrentPrinter(QString());
}

void TestWholeRoad::cleanupTestCase()
{
    // Turned off before the windows close, so that closing the main window does not ask. This
    // function also runs after a failed step, when some members may never have been created, which
    // is why each part tests its pointer.
    AskOnClose = false;
    if (m_b) {
        // B's window goes first, while B is the acting client. The scope ends before m_b is reset,
        // so Dm1 no longer points to that module when it is destroyed.
        Acting as(*m_b, m_userB);
        m_list.reset();
        m_b->SqlConXiangGuanSeZhi().detach();
        m_b->CloseDm();
    }
    if (m_window)
        m_window->close();
    if (m_a) {
        m_a->SqlConXiangGuanSeZhi().detach();
        m_a->CloseDm();
    }
    m_window.reset();
    m_b.reset();
    m_a.reset();
    m_catalogScope.reset();
    m_promptScope.reset();
}

platform::db::DataPacket TestWholeRoad::rows(const QString &sql)
{
    // Always asks through client A, whichever client the calling step acts for. A failed query and
    // an empty answer both give an empty packet, so callers compare the row count before they
    // trust a value.
    Acting as(*m_a, m_userA);
    const auto got = danju::query(*m_a, {sql});
    return got && !got->isEmpty() ? got->first() : platform::db::DataPacket{};
}

TFrmTuXinCanDan *TestWholeRoad::graphicMenu() const
{
    // Looked up on each call among the tabs that are open. The result is null when the menu is not
    // there, and the main window must already exist.
    for (QMdiSubWindow *sub : m_window->MdiArea()->subWindowList())
        if (auto *menu = qobject_cast<TFrmTuXinCanDan *>(sub->widget()))
            return menu;
    return nullptr;
}

void TestWholeRoad::wholeRoad()
{
    // The order matters: B's list is opened before anything is entered, so the note can reach it
    // only as a broadcast and not with its first load.
    const std::initializer_list<void (TestWholeRoad::*)()> steps = {
        &TestWholeRoad::startClientA,
        &TestWholeRoad::startClientB,
        &TestWholeRoad::openListOnB,
        &TestWholeRoad::addCustomerClass,
        &TestWholeRoad::addCustomer,
        &TestWholeRoad::addProduct,
        &TestWholeRoad::enterNote,
        &TestWholeRoad::noteReachesB,
        &TestWholeRoad::approveOnB,
        &TestWholeRoad::printOnB,
        &TestWholeRoad::paymentOnB,
        &TestWholeRoad::settleMonthOnB,
        &TestWholeRoad::statisticsByCustomer,
    };
    for (auto step : steps) {
        (this->*step)();
        // A failed QVERIFY or QCOMPARE returns only from the step it stands in. Without this test
        // the next steps would run on missing data and hide the first failure.
        if (QTest::currentTestFailed())
            return;
        // Checked after each step, so a prompt nobody expected is reported with the step that
        // caused it.
        QVERIFY2(m_prompts.unexpected.isEmpty(), qPrintable(m_prompts.unexpected.join('\n')));
    }
}

// A new account set made by the server's create path; client A starts on it like the
// program: server settings, chooser, login, and the graphic menu as its first tab.
void TestWholeRoad::startClientA()
{
    testsupport::TestServer::Options options;
    // The server is built without an account set and not started, because the set is made by the
    // administration code below, directly on the server's data folder.
    options.accountSets = {};
    options.start = false;
    m_server = std::make_unique<testsupport::TestServer>(options);
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    QVERIFY(QFile::copy(testsupport::binaryDir() + "/data/data.mdb",
                        QDir(m_server->dataPath()).filePath("data.mdb")));
    {
        // The block destroys the administration object before the server is started on the same
        // list and folder.
        TZangTaoGuanLi admin(m_server->listDb(), m_server->dataPath() + '/', {});
        QString error;
        QVERIFY2(admin.ConToZangTaoLieBiao(&error), qPrintable(error));
        TAdminFailure failure;
        QVERIFY2(admin.Create("新店", kFolder, {}, &failure),
                 qPrintable(failure.Box + failure.Log));
    }
    QString error;
    QVERIFY2(m_server->addOperator(kFolder, "21", kWatcher, QString(),
                                   testsupport::TestServer::allRights(), &error),
             qPrintable(error));
    QVERIFY2(m_server->start(&error), qPrintable(error));

    TAppInfo_vm app;
    QVERIFY(clientroot::make(m_root.path(), &app, m_server->password()));
    // Three handlers are queued in the order in which the start-up opens its dialogs: server
    // settings, account set chooser, login. Another order would hand a dialog to the wrong
    // handler.
    answerSettings(m_prompts, m_server->port());
    m_prompts.dialogHandlers.push_back([](QDialog *d) {
        d->show();
        auto *grid = child<platform::grid::DataGrid>(d, "DbGrd1");
        // One account set has been created, so the first row is the one wanted.
        grid->setCurrentRow(0);
        child<QPushButton>(d, "btn1")->click();
        return d->result();
    });
    m_prompts.dialogHandlers.push_back([](QDialog *d) {
        d->show();
        child<QComboBox>(d, "cbb1")->setEditText(kAdmin);
        child<QPushButton>(d, "btn1")->click();
        return d->result();
    });

    m_window = std::make_unique<TFrmZuCuangKou>(m_root.filePath("TallyvanClient"), QString());
    // Keeps the window from starting by itself, so that the call of tmr1Timer below runs the start
    // once and its result can be checked.
    m_window->SetAutoStart(false);
    m_a = std::make_unique<TDm1>();
    AskOnClose = true;
    m_window->resize(1280, 800);
    m_window->show();
    // Runs the whole start, including the three scripted dialogs, before it returns. The global
    // operator and account set can therefore be compared directly afterwards.
    QCOMPARE(m_window->tmr1Timer(), StartResult::Ok);
    QCOMPARE(messagesSoFar(), QString());
    QVERIFY2(m_prompts.unexpected.isEmpty(), qPrintable(m_prompts.unexpected.join('\n')));
    QCOMPARE(ZtInfo.DirName, kFolder);
    QCOMPARE(CurUser.Name, kAdmin);
    // Kept for every later step of client A, since CurUser will switch between the two operators
    // from here on.
    m_userA = CurUser;
    QCOMPARE(m_server->sessions().SessionCount(), 1);
    // The graphic menu is the first tab, on its page "业务管理".
    QCOMPARE(m_window->RPgc1()->tabText(0), QString("图形菜单"));
    TFrmTuXinCanDan *menu = graphicMenu();
    QVERIFY(menu);
    QCOMPARE(menu->pgc1()->currentIndex(), 1);
    QCOMPARE(child<QLabel>(menu, "lblVersion")->text(), "V" + AppInfo.Version);
    screenshot(m_window.get(), "graphic_menu.png");
}

// Client B: another operator of the same account set on a connection of its own.
void TestWholeRoad::startClientB()
{
    answerSettings(m_prompts, m_server->port());
    m_b = std::make_unique<TDm1>();
    // B has no operator yet, so A's serves as a placeholder until the login replaces it. The new
    // one must be copied to m_userB inside this function, because the end of the scope brings the
    // earlier operator back.
    Acting as(*m_b, m_userA);
    // B dispatches nothing while it is still logging in; the timer is started at the end, when the
    // client is complete.
    m_b->tmr1().stop();
    QVERIFY(m_b->dmConToServer());
    QString text;
    // The login takes the MD5 hex text of the password, not the password itself. It must match
    // what addOperator was given when the server was set up.
    QVERIFY2(m_b->dmDenLuYanZen(kWatcher, MD5StringHex(QString()), text), qPrintable(text));
    m_userB = CurUser;
    QCOMPARE(m_userB.Name, kWatcher);
    // Two sessions show that B has a connection of its own and does not share A's.
    QCOMPARE(m_server->sessions().SessionCount(), 2);
    // The same workstation folder: the templates A's start-up fetched serve B's prints too.
    QVERIFY(m_b->ConToDyMbDb());
    m_b->tmr1().start(TDm1::DispatchIntervalMs);
}

// The customer list opened from the graphic menu as a tab; a class below the root.
void TestWholeRoad::addCustomerClass()
{
    Acting as(*m_a, m_userA);
    QToolButton *open = menuButton(graphicMenu(), 1, "客户资料管理");
    QVERIFY(open && open->isEnabled());
    open->click();
    QCOMPARE(m_window->RPgc1()->count(), 2);
    QCOMPARE(m_window->RPgc1()->tabText(1), QString("客户资料管理"));
    // The window just opened is the last one in the MDI area's list, whose default order is the
    // order of creation.
    auto *list = qobject_cast<TFrmJiBenZiLiaoGuanLiBase *>(
        m_window->MdiArea()->subWindowList().last()->widget());
    QVERIFY(list);
    // Text in this field is taken as the sign that the list has loaded; the tree is not touched
    // before that.
    QTRY_VERIFY_WITH_TIMEOUT(!child<QTextEdit>(list, "REdt1")->toPlainText().isEmpty(), 10000);
    auto *tree = child<QTreeWidget>(list, "tv1");
    QVERIFY(tree->topLevelItemCount() > 0);
    // The new class goes below the selected node, so the root is selected before the action is
    // triggered.
    tree->setCurrentItem(tree->topLevelItem(0));
    answerInput(m_prompts, kClass);
    list->findChild<QAction *>("N2")->trigger();
    QCOMPARE(m_prompts.shown.last().text, QString("分类添加成功！"));
    const auto classes = rows("select lbbh, lbmc, flbh from wldwfl where lbmc = '批发客户'");
    QCOMPARE(classes.rowCount(), 1);
    // The key is read from the server and kept, so the customer entered next can be checked
    // against the class really stored.
    m_classKey = packetText(classes, 0, "lbbh");
    QVERIFY(!m_classKey.isEmpty());
    // The list's tree follows its own command.
    QTRY_VERIFY_WITH_TIMEOUT(
        !tree->findItems(kClass, Qt::MatchExactly | Qt::MatchRecursive).isEmpty(), 10000);
}

// A customer from the graphic menu's "新增客户": the dialog opens in add mode at the root
// class, under the menu; the new class is chosen with ">>".
void TestWholeRoad::addCustomer()
{
    Acting as(*m_a, m_userA);
    TFrmTuXinCanDan *menu = graphicMenu();
    int mode = 0;
    std::uint32_t cmdForm = 0;
    QString presetPath;
    QWidget *owner = nullptr;
    m_prompts.dialogHandlers.push_back([&](QDialog *d) {
        auto *dialog = qobject_cast<TFrmJiBenZiLiaoXinXiBase *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        // The values are copied out and compared after the click: QCOMPARE returns without a value
        // and cannot be used in a lambda that returns int. They are read before anything is typed,
        // so they show how the menu opened the dialog.
        mode = dialog->DanJuXianShiFangShi;
        cmdForm = dialog->CmdFormHwnd;
        presetPath = dialog->CurentLbPath;
        owner = dialog->parentWidget();
        d->show();
        child<QLineEdit>(d, "edtDwmc")->setText(kCustomer);
        child<QLineEdit>(d, "edtLxr")->setText("赵六");
        child<QLineEdit>(d, "edtLxdh")->setText("0571-88880000");
        // The class chooser opens inside this dialog while its handler is still running. Putting
        // the answer at the front makes it the next one used, whatever else is queued, and it has
        // to be there before btn3 is clicked.
        m_prompts.dialogHandlers.push_front([](QDialog *c) {
            auto *chooser = qobject_cast<TfrmFenLeiXuanZe *>(c);
            if (!chooser)
                return int(QDialog::Rejected);
            chooser->show();
            // The search goes through all levels because the class lies below the root. If it is
            // missing, the chooser is rejected and the class comparison after the save fails.
            const auto found =
                chooser->tv1()->findItems(kClass, Qt::MatchExactly | Qt::MatchRecursive);
            if (found.isEmpty())
                return int(QDialog::Rejected);
            chooser->tv1()->setCurrentItem(found.first());
            chooser->btn1Click();
            return chooser->result();
        });
        child<QPushButton>(d, "btn3")->click();
        child<QCheckBox>(d, "chkAfterSaveAdd")->setChecked(false);
        child<QPushButton>(d, "btn1")->click();
        return d->result();
    });
    menuButton(menu, 1, "新增客户")->click();
    QVERIFY(m_prompts.dialogHandlers.empty());
    // Mode 2 is add mode. The handle and the parent show that the dialog belongs to the menu,
    // which is also where its commands are to go.
    QCOMPARE(mode, 2);
    QCOMPARE(cmdForm, menu->Handle());
    QCOMPARE(presetPath, QString("所有\\"));
    QCOMPARE(owner, menu);
    QCOMPARE(m_prompts.shown.last().text, QString("保存成功！"));
    const auto customers = rows("select id, dwmc, lbbh, lxr from wldwzl where dwmc = '甲公司'");
    QCOMPARE(customers.rowCount(), 1);
    // The stored class is the chosen one and not the root the dialog started with.
    QCOMPARE(packetText(customers, 0, "lbbh"), m_classKey);
    QCOMPARE(packetText(customers, 0, "lxr"), QString("赵六"));
    m_customerId = packetText(customers, 0, "id");
}

// A product with a barcode from the graphic menu's "新增商品": the root class, add mode.
void TestWholeRoad::addProduct()
{
    Acting as(*m_a, m_userA);
    TFrmTuXinCanDan *menu = graphicMenu();
    // The customer list is still the front tab, so the graphic menu is brought forward again.
    m_window->RPgc1()->setCurrentIndex(0);
    int mode = 0;
    std::uint32_t cmdForm = 0;
    QString classPath;
    QWidget *owner = nullptr;
    m_prompts.dialogHandlers.push_back([&](QDialog *d) {
        auto *dialog = qobject_cast<TFrmJiBenZiLiaoXinXiBase *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        mode = dialog->DanJuXianShiFangShi;
        cmdForm = dialog->CmdFormHwnd;
        classPath = dialog->CurentLbPath;
        owner = dialog->parentWidget();
        d->show();
        child<QLineEdit>(d, "edtSpmc")->setText(kProduct);
        child<QLineEdit>(d, "edtXhgg")->setText("M8x30");
        child<QLineEdit>(d, "EdtDanWei")->setText("盒");
        // The barcode is what the note's line will be filled from, so the later scan depends on
        // this field being stored.
        child<QLineEdit>(d, "EdtTxm")->setText(kBarcode);
        child<QLineEdit>(d, "EdtDj")->setText("12.5");
        child<QCheckBox>(d, "chkAfterSaveAdd")->setChecked(false);
        child<QPushButton>(d, "btn1")->click();
        return d->result();
    });
    menuButton(menu, 1, "新增商品")->click();
    QCOMPARE(mode, 2);
    QCOMPARE(cmdForm, menu->Handle());
    QCOMPARE(classPath, QString("所有\\"));
    QCOMPARE(owner, menu);
    QCOMPARE(m_prompts.shown.last().text, QString("保存成功！"));
    const auto products =
        rows("select id, spmc, txm, dj, dw from spzl where txm = '6901234567892'");
    QCOMPARE(products.rowCount(), 1);
    QCOMPARE(packetText(products, 0, "spmc"), kProduct);
    QCOMPARE(packetText(products, 0, "dj"), QString("12.5"));
    m_productId = packetText(products, 0, "id");
}

// "新增送货单" opens the entry window modally (the default); the customer is typed, the line
// comes from the barcode, and "保存" stores the note unapproved with a server number.
void TestWholeRoad::enterNote()
{
    Acting as(*m_a, m_userA);
    // A's own copy of the note's command waits in A's queue, so what B's list shows came
    // through B's link.
    m_a->tmr1().stop();
    // The window closes inside the click below, so its serial is saved in a member from within the
    // handler.
    TFrmTuXinCanDan *menu = graphicMenu();
    QString number;
    m_prompts.dialogHandlers.push_back([&](QDialog *d) {
        auto *w = qobject_cast<TFrmSonHuoDanXinXi *>(d);
        if (!w)
            return int(QDialog::Rejected);
        w->show();
        w->resize(1000, 620);
        auto *djbh = child<QLineEdit>(w, "EdtDjbh");
        // Without a number within ten seconds the dialog is rejected. The serial then stays empty,
        // and the check after the click fails with the messages shown so far.
        if (!QTest::qWaitFor([&] { return !djbh->text().isEmpty(); }, 10000))
            return int(QDialog::Rejected);
        child<QLineEdit>(w, "EdtWangLaiDanWei")->setText(kCustomer);
        // A click is used instead of setChecked so that the box also sends clicked(), as it does
        // for a person.
        child<QCheckBox>(w, "chkScan")->click();
        child<QLineEdit>(w, "EdtBarCode")->setText(kBarcode);
        // setText presses no key, so the handler for Enter is called directly. It looks up the
        // barcode and fills the first line.
        w->EdtBarCodeEnter();
        TMyStringGrid2Model &g = w->StrGrd1()->Content();
        g.SetCellValue(QStringLiteral("数量"), 1, QStringLiteral("4"));
        w->JiSuanJinE(1);
        screenshot(w, "whole_road_entry.png");
        number = djbh->text();
        // This button saves without approving, so ysh is "0" until B approves the note in a later
        // step.
        child<QPushButton>(w, "btn1")->click();
        m_lsh = w->fLSH;
        return d->result();
    });
    menuButton(menu, 1, "新增送货单")->click();
    QVERIFY(m_prompts.dialogHandlers.empty());
    QVERIFY2(!m_lsh.isEmpty(), qPrintable(messagesSoFar()));
    QCOMPARE(m_prompts.shown.last().text, QString("保存成功！"));
    const auto notes =
        rows("select lsh, djbh, wldw, djje, ysh from shdzb where lsh = '" + m_lsh + "'");
    QCOMPARE(notes.rowCount(), 1);
    m_djbh = packetText(notes, 0, "djbh");
    QVERIFY(!m_djbh.isEmpty());
    QCOMPARE(packetText(notes, 0, "wldw"), kCustomer);
    QCOMPARE(packetText(notes, 0, "djje"), QString("50"));
    QCOMPARE(packetText(notes, 0, "ysh"), QString("0"));
    // The lines are kept in a table of their own and belong to the note by the same serial.
    const auto lines = rows("select spmc, dw, sl, dj, je from shdcb where lsh = '" + m_lsh + "'");
    QCOMPARE(lines.rowCount(), 1);
    QCOMPARE(packetText(lines, 0, "spmc"), kProduct);
    QCOMPARE(packetText(lines, 0, "sl"), QString("4"));
    QCOMPARE(packetText(lines, 0, "dj"), QString("12.5"));
    QCOMPARE(packetText(lines, 0, "je"), QString("50"));
}

// Client B opens "送货单据管理" on the empty account set.
void TestWholeRoad::openListOnB()
{
    Acting as(*m_b, m_userB);
    m_list = std::make_unique<TFrmSonHuoDanGuanLi>(*m_b);
    m_list->ChuShiZhi();
    m_list->resize(1200, 640);
    m_list->show();
    // The wait for the loaded text gives the row count its meaning: the list is empty because
    // there are no notes, not because the answer is still on its way.
    QTRY_VERIFY_WITH_TIMEOUT(!child<QTextEdit>(m_list.get(), "REdt1")->toPlainText().isEmpty(),
                             10000);
    QCOMPARE(m_list->ClientDataSetZb().rowCount(), 0);
}

// The note saved by A appears in B's list through B's own polling, with its amount.
void TestWholeRoad::noteReachesB()
{
    Acting as(*m_b, m_userB);
    // The timer of A was stopped before the save, so A's copy must still be waiting. If the queue
    // were empty, A might have delivered the note to B's window in this shared process.
    QVERIFY(m_a->CmdList().CmdCount() > 0); // A's copy, not dispatched
    // The row is searched anew at each use, because the list may have been reloaded or sorted
    // between two calls. A result of -1 means the note is not there yet.
    const auto rowOf = [this] {
        const platform::db::DataPacket &p = m_list->ClientDataSetZb();
        for (int r = 0; r < p.rowCount(); ++r)
            if (packetText(p, r, "lsh") == m_lsh)
                return r;
        return -1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(rowOf() >= 0, 10000);
    const platform::db::DataPacket &p = m_list->ClientDataSetZb();
    QCOMPARE(packetText(p, rowOf(), "djbh"), m_djbh);
    QCOMPARE(packetText(p, rowOf(), "wldw"), kCustomer);
    // A goes on with an empty queue, so that no window sees the note twice.
    while (m_a->CmdList().CmdCount() > 0)
        m_a->CmdList().DelFirstCommand();
    m_a->tmr1().start(TDm1::DispatchIntervalMs);
    // The steps that approve, print and take the payment work on the current row, so the note is
    // selected here for them.
    child<platform::grid::DataGrid>(m_list.get(), "DbGrdEhZb")->setCurrentRow(rowOf());
    QCOMPARE(m_list->CurrentValue("lsh").toString(), m_lsh);
}

// "审核" in B's list.
void TestWholeRoad::approveOnB()
{
    Acting as(*m_b, m_userB);
    child<QPushButton>(m_list.get(), "btnShenHe")->click();
    QCOMPARE(m_prompts.messages().last(), QString("友情提示：|单据审核成功！"));
    const auto notes = rows("select ysh, shr from shdzb where lsh = '" + m_lsh + "'");
    QCOMPARE(notes.rowCount(), 1);
    QCOMPARE(packetText(notes, 0, "ysh"), QString("1"));
    // The approver is B's operator, which shows that the step acted as B although both clients
    // share one process.
    QCOMPARE(packetText(notes, 0, "shr"), kWatcher);
}

// "打印" in B's list: the template chooser, the PDF entry, a file name.
void TestWholeRoad::printOnB()
{
    Acting as(*m_b, m_userB);
    m_prompts.dialogHandlers.push_back([](QDialog *d) {
        auto *chooser = qobject_cast<TfrmDanJuMuBanXuanZe *>(d);
        if (!chooser)
            return int(QDialog::Rejected);
        // The chooser is filled by hand before a template is looked up. value(0) gives null
        // instead of failing when no template has that name.
        chooser->LoadAll();
        auto *list = child<QListWidget>(d, "lst1");
        list->setCurrentItem(list->findItems("送货单", Qt::MatchExactly).value(0));
        child<QComboBox>(d, "Cbb1")->setCurrentText(QString::fromUtf16(PdfFilePrinter));
        child<QPushButton>(d, "btnDaYin")->click();
        return d->result();
    });
    QTemporaryDir out;
    const QString pdf = out.filePath("note.pdf");
    // The PDF entry asks for a file name during the print, so the answer must be waiting before
    // the button is clicked.
    m_prompts.fileAnswers.push_back(pdf);
    // The messages pile up over the whole run, so this step compares only those added after this
    // point.
    const qsizetype before = m_prompts.messages().size();
    child<QPushButton>(m_list.get(), "btnDaYin")->click();
    QCOMPARE(m_prompts.messages().mid(before), QStringList{});
    QVERIFY(m_prompts.dialogHandlers.empty());
    QVERIFY(QFile::exists(pdf));
    QProcess text;
    // Needs the pdftotext program on the search path; the last argument sends the text to standard
    // output. The wait also fails when the program could not be started.
    text.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY2(text.waitForFinished(30000), "pdftotext did not finish");
    // Compared as the PDF gives it: a copied or searched text must name the ideographs.
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The print shows amounts with two decimals, unlike the plain "12.5" and "50" read from the
    // database, and repeats the total of 50 in words.
    for (const QString &s :
         {kCustomer, kProduct, QString("12.50"), QString("50.00"), QString("伍拾元整")})
        QVERIFY2(printed.contains(s), qPrintable(s + " missing in:\n" + printed));
}

// "收款" in B's list: 20 of the 50 received.
void TestWholeRoad::paymentOnB()
{
    Acting as(*m_b, m_userB);
    answerInput(m_prompts, "20");
    child<QPushButton>(m_list.get(), "btnShouKuan")->click();
    QCOMPARE(m_prompts.messages().last(), QString("友情提示：|修改已收金额成功！"));
    const auto notes = rows("select yjje from shdzb where lsh = '" + m_lsh + "'");
    // yjje holds what has been received so far: 20 of 50, which leaves 30 for the settlement.
    QCOMPARE(packetText(notes, 0, "yjje"), QString("20"));
}

// "批量结账" in B's list: this month's notes of the customer settled.
void TestWholeRoad::settleMonthOnB()
{
    Acting as(*m_b, m_userB);
    m_prompts.dialogHandlers.push_back([](QDialog *d) {
        auto *dialog = qobject_cast<TFrmPiLiangJieZang *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        d->show();
        child<QRadioButton>(d, "rb2")->click();
        child<QCheckBox>(d, "chkKeHu")->setChecked(true);
        // Narrows the settlement to the one customer whose note this run has entered.
        child<QLineEdit>(d, "EdtKeHuMin")->setText(kCustomer);
        child<QComboBox>(d, "cbb3")->setCurrentText("本月");
        // setCurrentText does not send activated(), which Qt keeps for a choice made by the user,
        // so the period is applied by a direct call.
        dialog->applyPeriod();
        child<QPushButton>(d, "btnOk")->click();
        return d->result();
    });
    // The settlement asks for confirmation; without a queued yes the question would count as
    // unexpected.
    m_prompts.questionAnswers.push_back(true);
    child<QPushButton>(m_list.get(), "btnPiLiangJieZang")->click();
    QCOMPARE(m_prompts.messages().last(), QString("友情提示：|批量结账成功！"));
    const auto notes = rows("select yjje from shdzb where lsh = '" + m_lsh + "'");
    // Settling raises the received amount from 20 to the full 50 instead of adding another 50 to
    // it.
    QCOMPARE(packetText(notes, 0, "yjje"), QString("50"));
    m_list->resize(1200, 640);
    screenshot(m_list.get(), "whole_road_management.png");
}

// "整体统计" → "按客户统计" from the graphic menu, as a tab, over this year: the customer's
// row holds the note's amount and what is still owed.
void TestWholeRoad::statisticsByCustomer()
{
    Acting as(*m_a, m_userA);
    TFrmTuXinCanDan *menu = graphicMenu();
    // The menu changes pages when a panel is clicked, so the page is reached the way a person
    // would do it, and the button is then taken from that page.
    QTest::mouseClick(menu->panel(3), Qt::LeftButton);
    QCOMPARE(menu->pgc1()->currentIndex(), 3);
    // Counted just before the click, so the check does not depend on how many tabs the earlier
    // steps left open.
    const int tabs = m_window->RPgc1()->count();
    menuButton(menu, 3, "按客户统计")->click();
    QCOMPARE(m_window->RPgc1()->count(), tabs + 1);
    auto *w = qobject_cast<TFrmTonJiChuangKouBase *>(
        m_window->MdiArea()->subWindowList().last()->widget());
    QVERIFY(w);
    QCOMPARE(w->Row().className, QString("TFrmXiaoSouZenTiTonJiAnKeHu"));
    child<QComboBox>(w, "cbb3")->setCurrentText("今年");
    // As with the settlement, setting the text in code is not a user's choice, so the change of
    // period is passed on by a direct call.
    w->MianBan()->Cbb3Change();
    const qsizetype before = m_prompts.messages().size();
    child<QPushButton>(w, "btn5")->click();
    QCOMPARE(m_prompts.messages().mid(before), QStringList{});
    const platform::db::DataPacket &p = w->DbGrdEh1()->dataPacket();
    // In this report the column rq holds the customer's name, the value the rows are grouped by. A
    // row of -1 means the customer is missing, and the failure then prints how many rows there
    // were.
    int row = -1;
    for (int r = 0; r < p.rowCount(); ++r)
        if (packetText(p, r, "rq") == kCustomer)
            row = r;
    QVERIFY2(row >= 0, qPrintable(QString::number(p.rowCount())));
    QCOMPARE(p.value(row, p.fieldIndex(u"djze")).toCurrency().toString(2), QString("50.00"));
    // The note is 50 and yjje reached 50 through the payment of 20 and the settlement, so nothing
    // is left: 50 - 50 = 0.00.
    QCOMPARE(p.value(row, p.fieldIndex(u"yszye")).toCurrency().toString(2), m_owed);
    w->resize(1200, 600);
    screenshot(w, "whole_road_statistics.png");
}

// The moc include below has to stay, as the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestWholeRoad)
#include "tst_whole_road.moc"
