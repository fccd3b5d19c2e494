/*
 * Drives the main window and the system settings dialog against a scripted server, so that what an
 * action sends, shows and changes can be checked without a network or a user. A test builds a
 * Fixture first, which connects the data module and fills the shared globals (AppInfo, ZtInfo,
 * XtszInfo, AskOnClose); login() then sets CurUser where an operator is needed. Prompt answers are
 * queued before the action, because the dialogs run inside the call that opens them. Afterwards
 * the test compares the messages, the SQL batches recorded by smExCmd and the globals.
 */
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "client/shell/WindowCatalog.h"
#include "client/shell/XiTonSeZhi.h"
#include "client/shell/ZuCuangKou.h"
#include "shared/EmptyDb.h"
#include "shared/MD5.h"
#include "shared/SCCanSuLei.h"
#include "tests/client/shell/FakeServerLink.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/WidgetChild.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

using platform::OleVariant;

namespace {

// A connected data module over a scripted server whose smExCmd records what it ran.
struct Fixture
{
    QTemporaryDir root;
    testsupport::ScriptedPrompts prompts;
    // Points at prompts, so it is declared after it: members are destroyed in reverse order, which
    // ends the scope before the object goes. The same holds for installed and catalog.
    platform::ScopedPrompts scope{&prompts};
    std::shared_ptr<fake::FakeServer> server = std::make_shared<fake::FakeServer>();
    // One entry per smExCmd call, refused calls included; rights holds the NeedQx of the same call
    // at the same index.
    QList<QStringList> batches;
    QList<int> rights;
    QString refuse; // non-empty: smExCmd answers False with this text
    std::unique_ptr<TDm1> dm;
    WindowCatalog catalog;
    ScopedWindowCatalog installed{&catalog};

    // The order matters. ZtInfo.Path is built from AppInfo.DataPath, so AppInfo comes first, and
    // both the server handlers and the answer to the settings dialog must be in place before
    // dmConToServer uses them.
    Fixture()
    {
        RegisterShellWindows(catalog);
        AppInfo = MakeAppInfo(root.path(), QString());
        QDir().mkpath(AppInfo.SetPath);
        ZtInfo = TZtInfo{};
        ZtInfo.Name = "演示账套";
        ZtInfo.DirName = "zt001";
        ZtInfo.Path = AppInfo.DataPath + "zt001/";
        ZtInfo.IniFile = ZtInfo.Path + "Set.Ini";
        QDir().mkpath(ZtInfo.Path);
        // Captures the fixture, not the text, so a test can set refuse after construction and
        // still have it apply to the next call.
        server->on("smExCmd", [this](const OleVariant &in, OleVariant &out) {
            TsmExCmd_in i;
            i.FromOle(in);
            QStringList batch;
            // A call whose ExeSql is not an array is still recorded, as an empty batch, which
            // keeps batches and rights equally long.
            if (i.ExeSql.isArray())
                for (const OleVariant &e : i.ExeSql.elements())
                    batch << e.toString();
            batches << batch;
            rights << i.NeedQx;
            TsmExCmd_Out o;
            // Starts from the value the caller passed in, so ReStr is the one field set here
            // before it goes back.
            o.FromOle(out);
            o.ReStr = refuse;
            out = o.ToOle();
            return refuse.isEmpty();
        });
        server->answerEmptyPolls();
        server->on("smExit", [](const OleVariant &, OleVariant &) { return true; });
        dm = std::make_unique<TDm1>(fake::linkFactory(server));
        prompts.dialogHandlers.push_back(fake::settingsAnswer());
        dm->dmConToServer();
        // The globals outlive a test, so settings left by an earlier data row are dropped here.
        XtszInfo = TXtszInfo{};
        AskOnClose = true;
    }
    // The main window starts with no operator; this logs one in with every right.
    static void login()
    {
        CurUser = TUser{};
        CurUser.ID = "1";
        // The apostrophe is there to show up in the generated SQL, where it has to be doubled.
        CurUser.Name = "O'Neil";
        CurUser.Pass = MD5StringHex("old");
        // One character per right, with right n at index n - 1; tests take a right away by writing
        // '0' at that index.
        CurUser.QuanXian = QString(44, '1');
    }
    // A test declares its window after the fixture, so the window is already gone here. The server
    // and prompts are still alive while CloseDm runs, because members are destroyed after this
    // body.
    ~Fixture()
    {
        AskOnClose = false;
        dm->CloseDm();
    }
};

// The menu item at "top/sub/item", or null.
QAction *menuAction(QMainWindow &window, const QString &path)
{
    QList<QAction *> actions = window.menuBar()->actions();
    QAction *found = nullptr;
    // Goes down one menu level per part: for "系统维护/相关设置/系统设置" it searches the menu bar, then the
    // menu of the first match, then that of the second. A part without a match ends the search
    // with null.
    for (const QString &part : path.split('/')) {
        found = nullptr;
        for (QAction *a : actions)
            if (a->text() == part)
                found = a;
        if (!found)
            return nullptr;
        if (found->menu())
            actions = found->menu()->actions();
    }
    return found;
}

} // namespace

// Qt Test runs each private slot, and a slot named with _data supplies the rows for the slot of
// the same name. The test body runs once per row, so each row gets a Fixture of its own.
class TestMainWindow final : public QObject
{
    Q_OBJECT

private slots:
    void passwordChange_data();
    void passwordChange();
    void clearAllData_data();
    void clearAllData();
    void permissions_data();
    void permissions();
    void sameWindowTwiceGivesTwoTabs();
    void closeAsks();
    void menus_data();
    void menus();
    void menuWaitsForItsWindow_data();
    void menuWaitsForItsWindow();
    void systemSettingsSave_data();
    void systemSettingsSave();
};

// A row lists exactly as many inputs as prompts are expected. "wrong old password" has one,
// because the old password is checked before the new one is asked for.
void TestMainWindow::passwordChange_data()
{
    QTest::addColumn<QStringList>("inputs"); // "" for a cancelled prompt
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sent");
    QTest::newRow("changed") << QStringList{"old", "new", "new"} << false
                             << "友情提示：|密码修改成功！" << true;
    QTest::newRow("wrong old password")
        << QStringList{"bad"} << false << "友情提示：|旧密码输入错误!" << false;
    QTest::newRow("confirmation differs") << QStringList{"old", "new", "neu"} << false
                                          << "友情提示：|两次所输入的密码不相同!" << false;
    QTest::newRow("cancelled at the first prompt") << QStringList{""} << false << "" << false;
    QTest::newRow("cancelled at the confirmation")
        << QStringList{"old", "new", ""} << false << "" << false;
    // The server's text 不行 is expected in the middle of the client's own message. The statement
    // counts as sent although it had no effect.
    QTest::newRow("refused by the server")
        << QStringList{"old", "new", "new"} << true
        << "软件出错：|修改用户密码错误!错误：不行错误号为：201005120737" << true;
}

void TestMainWindow::passwordChange()
{
    QFETCH(QStringList, inputs);
    QFETCH(bool, refused);
    QFETCH(QString, message);
    QFETCH(bool, sent);
    Fixture f;
    if (refused)
        f.refuse = "不行";
    QStringList asked;
    for (const QString &in : inputs) {
        // The input is captured by value because the handler runs after the loop variable is gone;
        // asked is shared by all the handlers and collects the prompt texts in order.
        f.prompts.dialogHandlers.push_back([in, &asked](QDialog *d) {
            asked << testsupport::child<QLabel>(d, "lblPrompt")->text();
            auto *edit = testsupport::child<QLineEdit>(d, "edtValue");
            // A prompt that does not mask its input is rejected. In a row with more prompts to
            // come this leaves handlers in the queue, and the test fails.
            if (edit->echoMode() != QLineEdit::Password)
                return int(QDialog::Rejected);
            edit->setText(in);
            testsupport::child<QPushButton>(d, in.isEmpty() ? "btnCancel" : "btnOk")->click();
            return d->result();
        });
    }
    TFrmZuCuangKou window(f.root.filePath("TallyvanClient"), QString());
    Fixture::login();
    window.XiuGaiMiMaClick();
    QCOMPARE(f.prompts.messages().join('\n'), message);
    // A handler left over means that fewer prompts appeared than the row expects.
    QVERIFY(f.prompts.dialogHandlers.empty());
    const QStringList prompts{"先输入旧密码!", "请输入当前操作员新密码!", "请确认您的新密码!"};
    // The expected texts are the first inputs.size() prompts: {"bad"} gives only the first,
    // {"old", "new", ""} all three.
    QCOMPARE(asked, prompts.mid(0, inputs.size()));
    QCOMPARE(f.batches.size(), sent ? 1 : 0);
    if (sent) {
        // Only the digest of the new password goes into the statement, and O'Neil becomes
        // 'O''Neil' so that the quote does not end the SQL literal.
        QCOMPARE(f.batches.first(), QStringList{"update ygzl set mm = '" + MD5StringHex("new") +
                                                "' where ygxm = 'O''Neil'"});
        QCOMPARE(f.rights.first(), 2);
    }
    // The digest in memory follows the server: it changes only after an accepted update, so a
    // refused one leaves the old password valid for the next check.
    QCOMPARE(CurUser.Pass, MD5StringHex(sent && !refused ? "new" : "old"));
}

void TestMainWindow::clearAllData_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("message");
    QTest::newRow("confirmed") << true << false << "友情提示：|数据清除成功，软件将自动关闭！";
    QTest::newRow("declined") << false << false << "";
    QTest::newRow("refused") << true << true << "友情提示：|清除数据失败！没有权限";
}

void TestMainWindow::clearAllData()
{
    QFETCH(bool, yes);
    QFETCH(bool, refused);
    QFETCH(QString, message);
    Fixture f;
    if (refused)
        f.refuse = "没有权限";
    f.prompts.questionAnswers.push_back(yes);
    TFrmZuCuangKou window(f.root.filePath("TallyvanClient"), QString());
    Fixture::login();
    // Shown first, so that isVisible() being false further down proves that the action closed the
    // window.
    window.show();
    window.QingChuSuJuClick();
    QCOMPARE(f.prompts.messages().join('\n'), message);
    QCOMPARE(f.batches.size(), yes ? 1 : 0);
    if (yes) {
        // The whole statement list has to travel in one call, under right 40.
        QCOMPARE(f.batches.first(), GetEmptyDbSqls());
        QCOMPARE(f.rights.first(), 40);
    }
    const bool closed = yes && !refused;
    // Success turns AskOnClose off, which lets the window close itself without the usual
    // confirmation. A declined or refused clearing leaves both the flag and the window as they
    // were.
    QCOMPARE(bool(AskOnClose), !closed);
    QCOMPARE(window.isVisible(), !closed);
    QVERIFY(f.prompts.questionAnswers.empty()); // no second question on the forced close
}

// The index counts from 1, so 37 refers to character 36 of QuanXian.
void TestMainWindow::permissions_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::newRow("reconciliation") << 37 << "生成对账单";
    QTest::newRow("statistics") << 38 << "销售情况统计";
}

void TestMainWindow::permissions()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    Fixture f;
    TFrmZuCuangKou window(f.root.filePath("TallyvanClient"), QString());
    Fixture::login();
    CurUser.QuanXian[index - 1] = '0';
    // A QPointer turns null when its object is deleted. The check below thus proves that a refused
    // ShowMdiChild destroys the window it was given, so a caller must not use its pointer after
    // false.
    QPointer<TFrmBase> child(new TFrmBase);
    QVERIFY(!window.ShowMdiChild(child, index));
    QCOMPARE(f.prompts.messages(), QStringList{"友情提示：|该操作需要“" + name + "”权限"});
    QVERIFY(child.isNull());
    QCOMPARE(window.RPgc1()->count(), 0);

    // The settings dialog's own refusal has a colon.
    CurUser.QuanXian[2] = '0';
    // Messages add up over the test, so the first refusal is dropped to compare the second alone.
    // Index 2, cleared above, is right 3.
    f.prompts.shown.clear();
    menuAction(window, "系统维护/相关设置/系统设置")->trigger();
    QCOMPARE(f.prompts.messages(),
             QStringList{"友情提示：|此操作需要：“" + QuanXianMinCen(3) + "”权限"});
}

// Two windows with the same title and the same right are not merged into one tab, and a single
// closeChild() removes both. QTRY_COMPARE keeps processing events while it waits, so the tabs may
// disappear after the call returns.
void TestMainWindow::sameWindowTwiceGivesTwoTabs()
{
    Fixture f;
    TFrmZuCuangKou window(f.root.filePath("TallyvanClient"), QString());
    Fixture::login();
    window.show();
    for (int i = 0; i < 2; ++i) {
        auto *child = new TFrmBase;
        child->setWindowTitle("送货单据管理");
        QVERIFY(window.ShowMdiChild(child, 2));
    }
    QCOMPARE(window.RPgc1()->count(), 2);
    QCOMPARE(window.RPgc1()->tabText(0), window.RPgc1()->tabText(1));
    window.closeChild();
    QTRY_COMPARE(window.RPgc1()->count(), 0);
}

// A "no" must leave the window open and send nothing to the server; a "yes" closes it and sends
// smExit exactly once.
void TestMainWindow::closeAsks()
{
    Fixture f;
    TFrmZuCuangKou window(f.root.filePath("TallyvanClient"), QString());
    Fixture::login();
    window.show();
    f.prompts.questionAnswers.push_back(false);
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QCOMPARE(f.prompts.shown.last().text, QString("确认要关闭软件吗？"));
    QVERIFY(f.server->callsOf("smExit").isEmpty());
    f.prompts.questionAnswers.push_back(true);
    QVERIFY(window.close());
    QCOMPARE(f.server->callsOf("smExit").size(), 1);
}

// The rows marked "later" belong to windows that RegisterShellWindows does not put in the
// catalogue, so their items exist but stay disabled until something registers them.
void TestMainWindow::menus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("system settings") << "系统维护/相关设置/系统设置" << true;
    QTest::newRow("lookup settings") << "系统维护/相关设置/杂项设置" << true;
    QTest::newRow("password") << "系统维护/修改当前用户密码" << true;
    QTest::newRow("clear data") << "系统维护/清除所有数据" << true;
    QTest::newRow("quit") << "系统维护/退出系统" << true;
    QTest::newRow("operators") << "系统维护/操作员管理" << true;
    QTest::newRow("delivery notes, later") << "业务管理/送货单据管理" << false;
    QTest::newRow("reconciliation, later") << "送货对账/送货单据对账" << false;
    QTest::newRow("product report, later") << "明细统计/商品报表" << false;
    QTest::newRow("contact") << "联系我们/联系我们" << true;
}

void TestMainWindow::menus()
{
    QFETCH(QString, path);
    QFETCH(bool, enabled);
    Fixture f;
    TFrmZuCuangKou window(f.root.filePath("TallyvanClient"), QString());
    QAction *found = menuAction(window, path);
    QVERIFY2(found, qPrintable(path));
    QCOMPARE(found->isEnabled(), enabled);
}

// The class name ties a menu item to its catalogue entry, so it must be spelled as the menu has
// it, including the small x in Minxi. OpenAs is carried as an int and cast back in the test.
void TestMainWindow::menuWaitsForItsWindow_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("as");
    QTest::newRow("management window, as a tab") << "业务管理/商品资料管理"
                                                 << "TFrmSangPinZiLiaoGuanLi" << int(OpenAs::Tab);
    QTest::newRow("reconciliation, modal") << "送货对账/送货单据对账"
                                           << "TFrmSonHuoDanJuTonJi" << int(OpenAs::Modal);
    QTest::newRow("statistics, lower-case x")
        << "明细统计/商品报表"
        << "TFrmXiaoSouMinxiTonJiAnSangPin" << int(OpenAs::Tab);
}

void TestMainWindow::menuWaitsForItsWindow()
{
    QFETCH(QString, path);
    QFETCH(QString, className);
    QFETCH(int, as);
    Fixture f;
    TFrmZuCuangKou window(f.root.filePath("TallyvanClient"), QString());
    Fixture::login();
    window.show();
    QAction *item = menuAction(window, path);
    QVERIFY(item);
    QVERIFY(!item->isEnabled());

    // A library registering later enables the item; the menu opens the window it names.
    f.catalog.add({className, "窗口", 2, OpenAs(as), {}, [](QWidget *owner) {
                       auto *w = new TFrmBase(owner);
                       w->setWindowTitle("新窗口");
                       return w;
                   }});
    QVERIFY(item->isEnabled());
    QWidget *owner = nullptr;
    // Queued for both kinds of window. A modal one uses it up and reveals its parent, while a tab
    // must leave it in the queue, which shows that no dialog was opened.
    f.prompts.dialogHandlers.push_back([&owner](QDialog *d) {
        owner = d->parentWidget();
        return int(QDialog::Accepted);
    });
    item->trigger();
    if (OpenAs(as) == OpenAs::Tab) {
        QCOMPARE(window.RPgc1()->count(), 1);
        QCOMPARE(window.RPgc1()->tabText(0), QString("新窗口"));
        QCOMPARE(window.MdiArea()->subWindowList().size(), 1);
        QCOMPARE(f.prompts.dialogHandlers.size(), size_t(1)); // nothing shown modally
    } else {
        QVERIFY(f.prompts.dialogHandlers.empty());
        QCOMPARE(owner, &window);
        QCOMPARE(window.RPgc1()->count(), 0);
    }
}

void TestMainWindow::systemSettingsSave_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("saved") << false;
    QTest::newRow("refused") << true;
}

void TestMainWindow::systemSettingsSave()
{
    QFETCH(bool, refused);
    Fixture f;
    if (refused)
        f.refuse = "磁盘满";
    XtszInfo.DanJiaXiaoSu = 2;
    XtszInfo.GonSiMin = "旧公司";
    // A copy to compare with, since the dialog works on XtszInfo through a pointer and a refused
    // save must leave it unchanged.
    const TXtszInfo before = XtszInfo;
    Fixture::login();
    TFrmXiTonSeZhi dialog(&XtszInfo);
    // The blanks at both ends must be trimmed, and the quote is doubled in the SQL only: the
    // statement holds 维尔''公司, while XtszInfo receives 维尔'公司.
    testsupport::child<QLineEdit>(&dialog, "edtGsm")->setText("  维尔'公司  ");
    testsupport::child<QPushButton>(&dialog, "btnSave")->click();
    // Delete and insert go out as one batch under right 3, so the old row is not removed in a call
    // of its own.
    QCOMPARE(f.batches.size(), 1);
    QCOMPARE(f.rights.first(), 3);
    QCOMPARE(f.batches.first().first(), QString("delete from xtsz"));
    QCOMPARE(f.batches.first().at(1),
             QString("insert into xtsz(djxsw, slxsw, jexsw, gsm, gsdz, lxr, dh, cz, yb, wz, yj, "
                     "ZDJXSP, ZDJXYG, ZDJXWLDW) values (2,0,0,'维尔''公司','','','','','','','',"
                     "0,0,0)"));
    QCOMPARE(dialog.HasSave, !refused);
    if (refused) {
        QCOMPARE(XtszInfo, before);
        QCOMPARE(f.prompts.messages(), QStringList{"友情提示：|系统设置保存失败!磁盘满"});
    } else {
        QCOMPARE(XtszInfo.GonSiMin, QString("维尔'公司"));
        // The returned command is queued for the dispatcher.
        QCOMPARE(f.dm->CmdList().PeekFirstCommand().MessageID, 1138);
    }
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
