// The base-data lists against a real server on loopback: first load, paging, search, sort,
// export, the picker, class commands, and changes made by a second client.

#include "client/basedata/BaseDataWindows.h"
#include "client/basedata/JiBenZiLiaoSql.h"
#include "client/basedata/SangPinZiLiaoGuanLi.h"
#include "client/basedata/WangLaiDanWeiGuanLi.h"
#include "client/basedata/YuanGonZiLiaoGuanLi.h"
#include "client/shell/WindowCatalog.h"
#include "platform/grid/DataGrid.h"
#include "platform/xls/XlsReader.h"
#include "shared/MD5.h"
#include "shared/MyStringGrid2.h"
#include "shared/TreeUtils.h"
#include "tests/client/shell/ClientFixture.h"
#include "tests/support/TestServer.h"
#include "tests/support/WidgetChild.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

using platform::OleVariant;
using testsupport::child;
using namespace clienttest;

namespace {

const QString kZt = QStringLiteral("zt001");
// An operator the account set already has; kOther is added in initTestCase.
const QString kAdmin = QStringLiteral("默认员工");
const QString kOther = QStringLiteral("王五");

// 120 products: 30 in class A, 20 in its child A1, 70 in class B; names "商品001"...
QStringList productSeed()
{
    // The third value is the key of the parent class, null at the first level, and the fourth is
    // the depth: A1 lies under A at depth 2.
    QStringList sql{
        "insert into spfl (lbbh, lbmc, flbh, cc) values ('A', '甲类', null, 1)",
        "insert into spfl (lbbh, lbmc, flbh, cc) values ('A1', '甲一', 'A', 2)",
        "insert into spfl (lbbh, lbmc, flbh, cc) values ('B', '乙类', null, 1)",
    };
    // The price equals the running number, so sorting by price and by name give the same order and
    // expected rows can be worked out. For i = 7 the row is p007, 商品007, price 7, class A; i = 31
    // is the first in A1 and i = 51 the first in B.
    for (int i = 1; i <= 120; ++i) {
        const QString cls = i <= 30 ? "A" : i <= 50 ? "A1" : "B";
        sql << QString("insert into spzl (id, spmc, dj, lbbh) values ('p%1', '商品%1', %2, '%3')")
                   .arg(i, 3, 10, QChar('0'))
                   .arg(i)
                   .arg(cls);
    }
    // An employee for the picker test, with a digest in mm that must not come back to the client.
    sql << "insert into ygzl (id, ygxm, mm, kdl) values ('e1', '张三', "
           "'0123456789abcdef0123456789abcdef', 0)";
    return sql;
}

OleVariant texts(const QStringList &list)
{
    // dmExcSql takes its statements as a variant array, even when there is just one.
    QList<OleVariant> elements;
    for (const QString &s : list)
        elements << OleVariant(s);
    return OleVariant::array(elements);
}

struct Client
{
    Client(ProgramState &state, quint16 port) : dm(std::make_unique<TDm1>())
    {
        // The result is kept rather than checked, because a constructor cannot use the QVERIFY
        // macros; initTestCase checks it.
        connected = state.connectOnLoopback(*dm, port);
    }
    bool login(const QString &name)
    {
        // The message that comes back is dropped, so a failed login shows merely as false.
        QString text;
        return dm->dmDenLuYanZen(name, MD5StringHex(QString()), text);
    }
    std::unique_ptr<TDm1> dm;
    bool connected = false;
};

// A product list that records what it would open instead of opening it.
class ProductList final : public TFrmJiBenZiLiaoGuanLiBase
{
public:
    explicit ProductList(TDm1 &dm) : TFrmJiBenZiLiaoGuanLiBase(dm, SpzlGuanLiConfig()) {}
    QStringList opened; // "mode|id|class key|class path"
    QStringList names;  // answers to the class-name question, in order

protected:
    void OpenRecordDialog(int mode, const QString &id) override
    {
        // The three strings go in through one arg call, which replaces them in a single pass; a
        // percent sign in a class path is therefore not taken for a place marker. Adding a record
        // gives an empty id, as in "2||A1|...".
        opened << QString("%1|%2|%3|%4").arg(mode).arg(id, CurentLbbh(), CurentLbPath());
    }
    std::optional<QString> AskClassName(const QString &, const QString &) override
    {
        // With no answer queued, the question counts as cancelled.
        if (names.isEmpty())
            return std::nullopt;
        return names.takeFirst();
    }
};

// Screenshots go to $TALLYVAN_SCREENSHOT_DIR when it is set (run under a real display).
void screenshot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("TALLYVAN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // Gives the window time to paint before it is grabbed.
    QTest::qWait(300);
    w->grab().save(QDir(dir).filePath(name));
}

QString statusOf(QWidget *w)
{
    // The status stays empty until the first page has arrived, which opened() and the dialog
    // handlers use as the sign that a list is ready.
    return child<QTextEdit>(w, "REdt1")->toPlainText();
}

platform::grid::DataGrid *gridOf(QWidget *w)
{
    return child<platform::grid::DataGrid>(w, "DbGrdEh1");
}

QString currentId(TFrmJiBenZiLiaoGuanLiBase &w)
{
    // The id of the selected row, in text form so that it can be compared directly.
    return w.CurrentValue("ID").displayText();
}

QTreeWidgetItem *nodeNamed(QTreeWidget *tree, const QString &text)
{
    // Searches all levels for the exact text and returns null when there is none, so tests also
    // use it to wait for a class to appear or vanish. Of several equal names the first found is
    // returned.
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

class TestBaseDataLists final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void firstLoadPagesAndStatus();
    void emptyListPagesNowhere();
    void classSelectionAndSubClasses();
    void searchAndCloseSearch();
    void titleSortTurnsAndMarks();
    void columnAndSortSettingsReachTheList();
    void exportWritesEveryRowOfThePage();
    void recordCommandsOpenTheDialogInItsMode();
    void listOpensTheRecordDialog();
    void listOpensTheImportWithItsFields();
    void classCommandsGoThroughTheServer();
    void deletedClassMovesAnotherWindowsSelection();
    void rootDeleteLeavesAnEmptyTree();
    void treeOutOfStepIsTold();
    void rootDeleteElsewhereShowsTheWholeTable();
    void secondClientsChangesReachTheList();
    void concurrentDeleteKeepsAValidRow();
    void pickerReturnsTheChosenRow();

private:
    // Offers A's queued commands to the open windows until `done` holds.
    template <class Done> bool dispatchUntil(Done done)
    {
        // Checks before the first round and gives up after 100 rounds of 50 ms, about five
        // seconds. The final call of done() decides, so a condition met in the last wait still
        // counts.
        for (int i = 0; i < 100 && !done(); ++i) {
            // Commands are dispatched by hand and the timer is stopped again, so it does not fire
            // on its own during the wait below.
            m_a->dm->tmr1Timer();
            m_a->dm->tmr1().stop();
            QTest::qWait(50);
        }
        return done();
    }
    bool opened(TFrmJiBenZiLiaoGuanLiBase &w)
    {
        w.show();
        // Loading goes on after show() has returned; this runs the event loop until the status is
        // filled, for at most ten seconds.
        return QTest::qWaitFor([&] { return !statusOf(&w).isEmpty(); }, 10000);
    }
    // Two lists of the same client, one to act in and one that watches what it does.
    bool openedTogether(TFrmJiBenZiLiaoGuanLiBase &acting, TFrmJiBenZiLiaoGuanLiBase &watching)
    {
        // The acting window is fully loaded before the watching one starts.
        acting.ChuShiZhi();
        if (!opened(acting))
            return false;
        watching.ChuShiZhi();
        return opened(watching);
    }
    void drainQueue()
    {
        // Throws the commands away without offering them to a window.
        while (m_a->dm->CmdList().CmdCount() > 0)
            m_a->dm->CmdList().DelFirstCommand();
    }
    // Types `text` into the next input dialog and confirms it.
    void answerInput(const QString &text)
    {
        // Has to be called before the click that opens the dialog, because that click does not
        // return until the dialog is closed. The text is captured by value since the handler runs
        // after this function has ended.
        m_state->prompts().dialogHandlers.push_back([text](QDialog *d) {
            child<QLineEdit>(d, "edtValue")->setText(text);
            child<QPushButton>(d, "btnOk")->click();
            return d->result();
        });
    }
    QString firstMessage() const
    {
        // The first message since the list was last cleared, which init() does before each test.
        const QStringList m = m_state->prompts().messages();
        return m.isEmpty() ? QString() : m.first();
    }

    // Members are destroyed in reverse order: the catalog scope goes before the catalog, the
    // clients before the program state they were connected through, and the server last.
    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<ProgramState> m_state;
    std::unique_ptr<Client> m_a; // the client whose windows are open
    std::unique_ptr<Client> m_b; // another client of the same account set
    WindowCatalog m_catalog;
    std::unique_ptr<ScopedWindowCatalog> m_catalogScope;
};

void TestBaseDataLists::initTestCase()
{
    m_server = std::make_unique<testsupport::TestServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    QString error;
    QVERIFY2(m_server->addOperator(kZt, "21", kOther, QString(),
                                   testsupport::TestServer::allRights(), &error),
             qPrintable(error));
    m_state = std::make_unique<ProgramState>();
    m_state->setConnectionPassword(m_server->password());
    XtszInfo.DanJiaXiaoSu = 2; // as an empty settings table gives at start-up
    m_a = std::make_unique<Client>(*m_state, m_server->port());
    m_b = std::make_unique<Client>(*m_state, m_server->port());
    QVERIFY(m_a->connected && m_b->connected);
    // Both clients live in one process and share CurUser. A, whose windows are tested, logs in
    // last.
    QVERIFY(m_b->login(kOther));
    QVERIFY(m_a->login(kAdmin));
    // Right 24 is the one the export test takes away, so it has to be held at the start.
    QVERIFY(CurUser.GetQuanXian(24));
    RegisterBaseDataWindows(m_catalog);
    // Installed after the windows are registered; the picker test opens its lists by name through
    // it.
    m_catalogScope = std::make_unique<ScopedWindowCatalog>(&m_catalog);
}

void TestBaseDataLists::cleanupTestCase()
{
    // The catalog is withdrawn before the connections are closed.
    m_catalogScope.reset();
    m_a->dm->CloseDm();
    m_b->dm->CloseDm();
}

void TestBaseDataLists::init()
{
    QString error;
    // The class, product and partner tables are emptied, but only the seeded e1 leaves the
    // employee table, so that the other employees stay.
    QVERIFY2(m_server->runSql(kZt,
                              {"delete from spfl", "delete from spzl", "delete from wldwzl",
                               "delete from ygzl where id = 'e1'"},
                              &error),
             qPrintable(error));
    QVERIFY2(m_server->runSql(kZt, productSeed(), &error), qPrintable(error));
    // Windows keep page size, search field and sort settings in this file. Without the removal,
    // the 100 rows per page set in the first test would break the later ones, which expect 50.
    QFile::remove(ZtInfo.IniFile);
    m_state->prompts().shown.clear();
    // Commands left by the previous test would otherwise reach the windows of the next one.
    drainQueue();
}

void TestBaseDataLists::cleanup()
{
    // The list is emptied while it is read, so an unexpected prompt fails the test that caused it
    // and not the following ones too.
    const QStringList unexpected = std::exchange(m_state->prompts().unexpected, {});
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
}

void TestBaseDataLists::firstLoadPagesAndStatus()
{
    TFrmSangPinZiLiaoGuanLi w(*m_a->dm);
    w.ChuShiZhi();
    QCOMPARE(w.windowTitle(), QString("商品资料管理"));
    QCOMPARE(w.sName, QString("SpzlGlSname"));
    QVERIFY(opened(w));
    auto *tree = child<QTreeWidget>(&w, "tv1");
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->currentItem()->text(0), QString("(所有)"));
    // The first-level classes 甲类 and 乙类; 甲一 sits below 甲类 and is not counted here.
    QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
    QVERIFY(nodeNamed(tree, "甲一")->parent() == nodeNamed(tree, "甲类"));
    // 120 rows at 50 a page make three pages, the last one partly filled.
    QCOMPARE(statusOf(&w), QString("共120条. 50条/页.共3页第1页.当前页：50条"));
    // The numbers are bold, the words are not.
    QTextCursor at(child<QTextEdit>(&w, "REdt1")->document());
    // A cursor reports the format of the character before it. In "共120条" position 2 follows the 1
    // and position 5 follows 条.
    at.setPosition(2);
    QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
    at.setPosition(5);
    QVERIFY(at.charFormat().fontWeight() != int(QFont::Bold));
    // Default sort: names descending.
    QCOMPARE(currentId(w), QString("p120"));

    child<QPushButton>(&w, "btn16")->click();
    // Pages 1 and 2 take 100 rows, which leaves 20 for page 3.
    QCOMPARE(statusOf(&w), QString("共120条. 50条/页.共3页第3页.当前页：20条"));
    // Going on from the last page changes nothing but tells the user so.
    child<QPushButton>(&w, "btn20")->click();
    QCOMPARE(firstMessage(), infoText("当前已是最后一页!"));
    child<QPushButton>(&w, "btn19")->click();
    QCOMPARE(w.Paging().currentPage, 2);
    child<QPushButton>(&w, "btn17")->click();
    QCOMPARE(w.Paging().currentPage, 1);
    answerInput("3");
    child<QPushButton>(&w, "btn15")->click();
    QCOMPARE(w.Paging().currentPage, 3);
    // A new page size also returns to page 1: the list was on page 3, and 120 rows at 100 a page
    // have just two.
    answerInput("100");
    child<QPushButton>(&w, "btn18")->click();
    QCOMPARE(statusOf(&w), QString("共120条. 100条/页.共2页第1页.当前页：100条"));
    w.close();
    // The page size is kept for the next opening.
    TFrmSangPinZiLiaoGuanLi again(*m_a->dm);
    again.ChuShiZhi();
    QVERIFY(opened(again));
    QCOMPARE(again.Paging().rowsPerPage, 100);
}

void TestBaseDataLists::emptyListPagesNowhere()
{
    TFrmWangLaiDanWeiGuanLi w(*m_a->dm);
    w.ChuShiZhi();
    QVERIFY(opened(w));
    // With no rows there are 0 pages, yet the current page is still 1. Code that assumes the
    // current page is at most the page count would fail here.
    QCOMPARE(statusOf(&w), QString("共0条. 50条/页.共0页第1页.当前页：0条"));
    QCOMPARE(gridOf(&w)->dataPacket().rowCount(), 0);
    for (const char *name : {"btn20", "btn16"}) {
        // Cleared in each round, so the comparison sees the message of this button alone.
        m_state->prompts().shown.clear();
        child<QPushButton>(&w, name)->click();
        QCOMPARE(m_state->prompts().messages(), QStringList{infoText("当前已是最后一页!")});
        QCOMPARE(w.Paging().currentPage, 1);
    }
    m_state->prompts().shown.clear();
    // A record command without a current row has to be refused with a message rather than open a
    // dialog.
    child<QPushButton>(&w, "btn4")->click();
    QCOMPARE(m_state->prompts().messages(), QStringList{infoText("当前没有记录供操作！")});
}

void TestBaseDataLists::classSelectionAndSubClasses()
{
    TFrmSangPinZiLiaoGuanLi w(*m_a->dm);
    w.ChuShiZhi();
    QVERIFY(opened(w));
    // Leaves page 1 on purpose, so that the return to it on a class change is visible.
    child<QPushButton>(&w, "btn16")->click(); // page 3 ...
    auto *tree = child<QTreeWidget>(&w, "tv1");
    tree->setCurrentItem(nodeNamed(tree, "甲类")); // ... and a class shows its page 1
    // The 30 products of 甲类 and the 20 of its child 甲一, since sub-classes are included at first.
    QCOMPARE(statusOf(&w), QString("共50条. 50条/页.共1页第1页.当前页：50条"));
    child<QCheckBox>(&w, "ChkZiFenLei")->click(); // without sub-classes
    QCOMPARE(statusOf(&w), QString("共30条. 50条/页.共1页第1页.当前页：30条"));
    tree->setCurrentItem(nodeNamed(tree, "乙类"));
    // The sub-class box is still off here, but 乙类 has no children, so its 70 products are the same
    // either way.
    QCOMPARE(w.Paging().recordCount, 70);
    w.resize(1100, 600);
    screenshot(&w, "basedata_products.png");
}

void TestBaseDataLists::searchAndCloseSearch()
{
    TFrmSangPinZiLiaoGuanLi w(*m_a->dm);
    w.ChuShiZhi();
    QVERIFY(opened(w));
    auto *cbb1 = child<QComboBox>(&w, "cbb1");
    auto *cbb2 = child<QComboBox>(&w, "cbb2");
    QCOMPARE(cbb1->currentText(), QString("商品名称"));
    QCOMPARE(cbb2->currentText(), QString("包含"));
    child<QLineEdit>(&w, "Edt1")->setText("商品01");
    child<QPushButton>(&w, "btn12")->click();
    QCOMPARE(w.Paging().recordCount, 10); // 商品010 .. 商品019
    auto *tree = child<QTreeWidget>(&w, "tv1");
    // A search adds a second top-level node next to the root and selects it.
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(tree->currentItem()->text(0), QString("(查找结果)"));
    QVERIFY(child<QPushButton>(&w, "btn29")->isVisible());
    // The class check box leaves a search alone.
    child<QCheckBox>(&w, "ChkZiFenLei")->click();
    QCOMPARE(w.Paging().recordCount, 10);

    // Numbers are parsed: a wrong one sends nothing.
    cbb1->setCurrentIndex(cbb1->findText("单价"));
    // setCurrentIndex does not emit activated, which Qt keeps for choices by the user, so the test
    // emits it to make the window switch the operators to those for numbers.
    emit cbb1->activated(cbb1->currentIndex());
    QCOMPARE(cbb2->currentText(), QString("="));
    cbb2->setCurrentText(">");
    // Begins like a number but is none. The value must be refused as a whole, and the earlier
    // result of 10 rows stays.
    child<QLineEdit>(&w, "Edt1")->setText("100 or 1=1");
    child<QPushButton>(&w, "btn12")->click();
    QCOMPARE(firstMessage(), infoText("请输入正确的“数字”"));
    QCOMPARE(w.Paging().recordCount, 10);
    child<QLineEdit>(&w, "Edt1")->setText("100");
    child<QPushButton>(&w, "btn12")->click();
    // Prices 101 to 120, as the comparison is strict.
    QCOMPARE(w.Paging().recordCount, 20);
    QCOMPARE(tree->topLevelItemCount(), 2); // still one search node

    // Closing the search removes its node and lists all products again.
    child<QPushButton>(&w, "btn29")->click();
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(w.Paging().recordCount, 120);
    QVERIFY(!child<QPushButton>(&w, "btn29")->isVisible());
    w.close();
    TFrmSangPinZiLiaoGuanLi again(*m_a->dm);
    again.ChuShiZhi();
    QVERIFY(opened(again));
    // The field of the last search is remembered for the next opening.
    QCOMPARE(child<QComboBox>(&again, "cbb1")->currentText(), QString("单价"));
}

void TestBaseDataLists::titleSortTurnsAndMarks()
{
    TFrmSangPinZiLiaoGuanLi w(*m_a->dm);
    w.ChuShiZhi();
    QVERIFY(opened(w));
    platform::grid::DataGrid *grid = gridOf(&w);
    // The column is looked up by field name, because its position depends on the settings.
    int dj = -1;
    for (int i = 0; i < grid->columnCount(); ++i) {
        if (grid->column(i).fieldName == "DJ")
            dj = i;
    }
    QVERIFY(dj >= 0);
    // Here an arrow up marks descending order and an arrow down ascending order.
    QVERIFY(grid->columnTitle(0).endsWith("↑")); // 商品名称, descending
    // The first click on another title sorts ascending, which brings price 1 to the top, and takes
    // the mark from the old title. The second click turns the direction.
    emit grid->titleClicked(dj);
    QCOMPARE(currentId(w), QString("p001"));
    QCOMPARE(grid->columnTitle(dj), QString("单价↓"));
    QCOMPARE(grid->columnTitle(0), QString("商品名称"));
    emit grid->titleClicked(dj);
    QCOMPARE(currentId(w), QString("p120"));
    QCOMPARE(grid->columnTitle(dj), QString("单价↑"));
}

void TestBaseDataLists::columnAndSortSettingsReachTheList()
{
    // "设置": 单价 moved above 单位, 单位 hidden.  "多列排序": 单价 ascending, then the names.
    TFrmSangPinZiLiaoGuanLi w(*m_a->dm);
    w.ChuShiZhi();
    QVERIFY(opened(w));
    // The handler is queued before the click, which opens the dialog and returns when it has been
    // closed.
    m_state->prompts().dialogHandlers.push_back([](QDialog *d) {
        auto *grid = child<TMyStringGrid2>(d, "StrGrd1");
        int price = -1;
        // Row 0 holds the titles, so the search starts at 1. The row stays -1 if 单价 is not
        // offered.
        for (int r = 1; r < grid->RowCount(); ++r) {
            if (grid->Cells(1, r) == u"单价")
                price = r;
        }
        // Moving 单价 up swaps it with 单位, so the row number that held 单价 now holds 单位. The same
        // number is therefore selected again for hiding.
        grid->SetCurrentCell(1, price);
        child<QPushButton>(d, "btnUp")->click();
        grid->SetCurrentCell(1, price); // 单位, now below 单价
        child<QPushButton>(d, "btnState")->click();
        child<QPushButton>(d, "btnSave")->click();
        return d->result();
    });
    child<QPushButton>(&w, "btn13")->click();
    platform::grid::DataGrid *grid = gridOf(&w);
    QStringList shown;
    for (int i = 0; i < grid->columnCount(); ++i) {
        if (grid->column(i).visible)
            shown << grid->column(i).fieldName;
    }
    // DJ now stands where the unit column was, and the hidden unit column is missing.
    QCOMPARE(shown, (QStringList{"SPMC", "XHGG", "DJ", "BZ", "JM", "TXM"}));

    m_state->prompts().dialogHandlers.push_back([](QDialog *d) {
        child<QRadioButton>(d, "rbDuoLie")->click();
        auto *list = child<QListWidget>(d, "lst1");
        list->setCurrentItem(list->findItems("单价", Qt::MatchExactly).value(0));
        child<QPushButton>(d, "btnAdd")->click();
        auto *rows = child<QTableWidget>(d, "ValLstEdt1");
        // The names are already in row 0 and 单价 is appended as row 1; one step up makes it the
        // first sort key.
        rows->selectRow(1);
        child<QPushButton>(d, "btnUp")->click();
        // The direction sits in a combo box inside the cell. Setting it to 升 gives "asc" below,
        // while the names keep their "desc".
        if (auto *box = qobject_cast<QComboBox *>(rows->cellWidget(0, 1)))
            box->setCurrentText("升");
        child<QPushButton>(d, "btnSave")->click();
        return d->result();
    });
    child<QPushButton>(&w, "btn22")->click();
    QCOMPARE(w.Lbzd.SortFields, (QStringList{"DJ", "SPMC"}));
    QCOMPARE(w.Lbzd.SortValues, (QStringList{"asc", "desc"}));
    QCOMPARE(child<QPushButton>(&w, "btn22")->text(), QString("多列排序"));
    QCOMPARE(currentId(w), QString("p001")); // the cheapest first
    // Returns -1 for an unknown field. The grid pointer is captured by value and stays valid as
    // long as the window does.
    auto columnOf = [grid](const QString &field) {
        for (int i = 0; i < grid->columnCount(); ++i) {
            if (grid->column(i).fieldName == field)
                return i;
        }
        return -1;
    };
    QCOMPARE(grid->columnTitle(columnOf("DJ")), QString("单价↓"));
    QCOMPARE(grid->columnTitle(columnOf("SPMC")), QString("商品名称↑"));

    // A title outside the sort changes nothing; one inside turns its direction.
    emit grid->titleClicked(columnOf("BZ"));
    QCOMPARE(currentId(w), QString("p001"));
    emit grid->titleClicked(columnOf("DJ"));
    // Turning 单价 to descending brings the highest price, 120, to the top.
    QCOMPARE(currentId(w), QString("p120"));
    QCOMPARE(grid->columnTitle(columnOf("DJ")), QString("单价↑"));
    QVERIFY(m_state->prompts().messages().isEmpty());
}

void TestBaseDataLists::exportWritesEveryRowOfThePage()
{
    TFrmSangPinZiLiaoGuanLi w(*m_a->dm);
    w.ChuShiZhi();
    QVERIFY(opened(w));
    QTemporaryDir dir;
    const QString file = dir.filePath("商品.xls");
    // The name is given without an extension, yet the file is expected under "商品.xls", so the
    // export has to add it.
    m_state->prompts().fileAnswers.push_back(dir.filePath("商品"));
    child<QPushButton>(&w, "SpeedButton1")->click();
    platform::xls::XlsReader reader;
    QString error;
    QVERIFY2(reader.open(file, &error), qPrintable(error));
    QList<QList<OleVariant>> rows;
    QVERIFY2(reader.readSheet(0, &rows, &error), qPrintable(error));
    // The export covers the page on screen, 50 of the 120 products, plus the title row.
    QCOMPARE(rows.size(), 51); // titles + the page
    QCOMPARE(rows.at(1).at(0).displayText(), QString("商品120"));
    // The header shows the sort; the sheet gets the caption alone.
    QCOMPARE(gridOf(&w)->columnTitle(0), QString("商品名称↑"));
    QCOMPARE(rows.at(0).at(0).displayText(), QString("商品名称"));
    // An existing file is only replaced when confirmed.
    m_state->prompts().fileAnswers.push_back(file);
    // The answer is no, so the export must stop after asking.
    m_state->prompts().questionAnswers.push_back(false);
    child<QPushButton>(&w, "SpeedButton1")->click();
    QCOMPARE(m_state->prompts().shown.last().text, QString("目标文件已存在，确认覆盖目标文件吗？"));
    // Without the export right nothing is asked.
    const TUser saved = CurUser;
    // The numbers passed to allRights are the rights left out.
    CurUser.QuanXian = testsupport::TestServer::allRights({24});
    m_state->prompts().shown.clear();
    child<QPushButton>(&w, "SpeedButton1")->click();
    // CurUser is global and a failing QCOMPARE leaves the function at once, so it is restored
    // before the comparison.
    CurUser = saved;
    QCOMPARE(m_state->prompts().messages(), QStringList{infoText(QxMeiYouText(24))});
}

void TestBaseDataLists::recordCommandsOpenTheDialogInItsMode()
{
    ProductList w(*m_a->dm);
    w.ChuShiZhi();
    QVERIFY(opened(w));
    auto *tree = child<QTreeWidget>(&w, "tv1");
    // The selected class goes into each recorded call, both as key A1 and as the full path.
    tree->setCurrentItem(nodeNamed(tree, "甲一"));
    const QString id = currentId(w);
    // The four commands are told apart by their mode, 1 to 4. Mode 2 adds a record and so carries
    // no id; the others name the current row.
    child<QPushButton>(&w, "btn4")->click();
    child<QPushButton>(&w, "btn5")->click();
    w.findChild<QAction *>("N10")->trigger();
    child<QPushButton>(&w, "btn6")->click();
    QCOMPARE(
        w.opened,
        (QStringList{"1|" + id + "|A1|(所有)\\甲类\\甲一", "2||A1|(所有)\\甲类\\甲一",
                     "3|" + id + "|A1|(所有)\\甲类\\甲一", "4|" + id + "|A1|(所有)\\甲类\\甲一"}));
    const TUser saved = CurUser;
    // Takes away the rights to add (21) and to modify (22). Both buttons must then answer with a
    // message.
    CurUser.QuanXian = testsupport::TestServer::allRights({21, 22});
    child<QPushButton>(&w, "btn5")->click();
    child<QPushButton>(&w, "btn6")->click();
    CurUser = saved;
    QCOMPARE(m_state->prompts().messages(),
             (QStringList{infoText("当前用户没有“商品资料添加”权限！"),
                          infoText("当前用户没有“商品资料修改”权限！")}));
    // Still the four calls from before: a refused command does not get as far as the dialog.
    QCOMPARE(w.opened.size(), 4);
}

void TestBaseDataLists::listOpensTheRecordDialog()
{
    // The real window: "添加" opens the product dialog with the selected class, the save
    // comes back to the list as its own change; "查看" opens the current row read-only.
    TFrmSangPinZiLiaoGuanLi w(*m_a->dm);
    w.ChuShiZhi();
    QVERIFY(opened(w));
    auto *tree = child<QTreeWidget>(&w, "tv1");
    tree->setCurrentItem(nodeNamed(tree, "甲一"));
    QString caption, path;
    // Capturing by reference is fine here, as the handler runs inside the click below while the
    // locals still exist.
    m_state->prompts().dialogHandlers.push_back([&](QDialog *d) {
        d->show();
        auto *label = d->findChild<QLabel *>("lbl1");
        // The label is filled when the dialog has loaded. On a timeout the dialog is rejected, and
        // the empty caption then fails the comparison after the click.
        if (!QTest::qWaitFor([&] { return label && !label->text().isEmpty(); }, 5000))
            return int(QDialog::Rejected);
        caption = d->windowTitle();
        path = child<QLineEdit>(d, "EdtLbPath")->text();
        // Switched off so that the dialog closes after saving instead of offering a further
        // record.
        child<QCheckBox>(d, "chkAfterSaveAdd")->setChecked(false);
        // The apostrophe checks that the text survives its way through the SQL statement.
        child<QLineEdit>(d, "edtSpmc")->setText("新加的'品");
        child<QPushButton>(d, "btn1")->click();
        return d->result();
    });
    child<QPushButton>(&w, "btn5")->click();
    QCOMPARE(caption, QString("商品资料信息 @ 添加"));
    QCOMPARE(path, QString("(所有)\\甲类\\甲一"));
    QCOMPARE(m_state->prompts().messages(),
             QStringList{QCoreApplication::applicationName() + "|保存成功！"});
    platform::grid::DataGridModel *model = gridOf(&w)->model();
    // Seeded ids such as p120 have four characters and generated ones 17, so this waits until the
    // new record is the current row.
    QVERIFY(dispatchUntil([&] { return currentId(w).size() == 17; }));
    const int row = gridOf(&w)->currentRow();
    QCOMPARE(model->cellText(row, 0), QString("新加的'品"));

    QString viewed;
    bool readOnly = false;
    m_state->prompts().dialogHandlers.push_back([&](QDialog *d) {
        d->show();
        auto *label = d->findChild<QLabel *>("lbl1");
        if (!QTest::qWaitFor([&] { return label && !label->text().isEmpty(); }, 5000))
            return int(QDialog::Rejected);
        caption = d->windowTitle();
        viewed = child<QLineEdit>(d, "edtSpmc")->text();
        // Viewing must both lock the field and hide the save button.
        readOnly = child<QLineEdit>(d, "edtSpmc")->isReadOnly() &&
                   !child<QPushButton>(d, "btn1")->isVisible();
        return int(QDialog::Rejected);
    });
    child<QPushButton>(&w, "btn4")->click();
    QCOMPARE(caption, QString("商品资料信息 @ 查看"));
    QCOMPARE(viewed, QString("新加的'品"));
    QVERIFY(readOnly);
}

void TestBaseDataLists::listOpensTheImportWithItsFields()
{
    // "Excel导入" offers the list's importable columns, in the list's order.
    TFrmSangPinZiLiaoGuanLi w(*m_a->dm);
    w.ChuShiZhi();
    QVERIFY(opened(w));
    QStringList offered;
    m_state->prompts().dialogHandlers.push_back([&](QDialog *d) {
        auto *grid = child<TMyStringGrid2>(d, "StrGrd1");
        // Row 0 is the header of the mapping grid; the field names start at row 1.
        for (int r = 1; r < grid->Content().RowCount(); ++r)
            offered << grid->Content().Cells(1, r);
        // The dialog is rejected, so nothing is imported.
        return int(QDialog::Rejected);
    });
    child<QPushButton>(&w, "btn9")->click();
    QCOMPARE(offered,
             (QStringList{"商品名称", "型号规格", "单位", "单价", "备注", "助记码", "条形码"}));
}

void TestBaseDataLists::classCommandsGoThroughTheServer()
{
    ProductList w(*m_a->dm);
    w.ChuShiZhi();
    QVERIFY(opened(w));
    auto *tree = child<QTreeWidget>(&w, "tv1");
    // At the root a sibling is refused and a child is a first-level class.
    w.names = {"新类"};
    w.findChild<QAction *>("N1")->trigger();
    QCOMPARE(firstMessage(), infoText("此为系统分类，不可添加同级分类！"));
    w.findChild<QAction *>("N2")->trigger();
    QCOMPARE(m_state->prompts().messages().last(), infoText("分类添加成功！"));
    // The message comes from the server's answer, but the tree changes when the command has been
    // dispatched, hence the wait.
    QVERIFY(dispatchUntil([&] { return nodeNamed(tree, "新类") != nullptr; }));
    QTreeWidgetItem *added = nodeNamed(tree, "新类");
    QVERIFY(added->parent() == tree->topLevelItem(0));
    QString error;
    const QString key = NodeData(added)->ID;
    QCOMPARE(key.size(), 17);

    // A duplicate name among siblings is told in words.
    tree->setCurrentItem(nodeNamed(tree, "甲类"));
    // The blanks are trimmed before the names are compared, so this equals the existing 新类. 甲类 is
    // on the same level, which makes the two siblings.
    w.names = {" 新类 "};
    w.findChild<QAction *>("N1")->trigger();
    QCOMPARE(m_state->prompts().messages().last(), infoText("本级分类已存在相同的类别名称！"));

    // Rename, then the same name again sends nothing.
    tree->setCurrentItem(added);
    // Two answers for two commands: the first renames, the second gives the name the class already
    // has.
    w.names = {"改名'类", "改名'类"};
    w.findChild<QAction *>("N4")->trigger();
    QCOMPARE(m_state->prompts().messages().last(), infoText("分类修改成功！"));
    QVERIFY(dispatchUntil([&] { return added->text(0) == "改名'类"; }));
    const int shown = m_state->prompts().messages().size();
    w.findChild<QAction *>("N4")->trigger();
    // No further message means that the unchanged name was not sent.
    QCOMPARE(m_state->prompts().messages().size(), shown);

    // A record delete goes to the server and comes back as a command.
    tree->setCurrentItem(tree->topLevelItem(0));
    // Selecting the root first lists all products, so there is a row to delete.
    const QString id = currentId(w);
    m_state->prompts().questionAnswers.push_back(true);
    child<QPushButton>(&w, "btn7")->click();
    QCOMPARE(m_state->prompts().messages().last(), infoText("删除成功！"));
    QVERIFY(dispatchUntil([&] { return gridOf(&w)->model()->findRow(u"ID", id) < 0; }));
    // The page shrinks from 50 to 49 rows; it is not filled up from the next page.
    QCOMPARE(gridOf(&w)->dataPacket().rowCount(), 49);
}

void TestBaseDataLists::deletedClassMovesAnotherWindowsSelection()
{
    ProductList acting(*m_a->dm);
    TFrmSangPinZiLiaoGuanLi watching(*m_a->dm);
    QVERIFY(openedTogether(acting, watching));
    auto *tree = child<QTreeWidget>(&watching, "tv1");
    tree->setCurrentItem(nodeNamed(tree, "甲一"));
    QCOMPARE(watching.Paging().recordCount, 20);

    auto *actingTree = child<QTreeWidget>(&acting, "tv1");
    // Deleting 甲类 also takes its child 甲一, the class shown by the watching window.
    actingTree->setCurrentItem(nodeNamed(actingTree, "甲类"));
    m_state->prompts().questionAnswers.push_back(true);
    acting.findChild<QAction *>("N5")->trigger();
    QCOMPARE(m_state->prompts().messages().last(), infoText("分类删除成功！"));
    QVERIFY(dispatchUntil([&] { return nodeNamed(tree, "甲类") == nullptr; }));
    // The watching window showed a class under the deleted one: it moved to the root.
    QCOMPARE(tree->currentItem()->text(0), QString("(所有)"));
    // 120 products less the 30 of 甲类 and the 20 of 甲一.
    QCOMPARE(watching.Paging().recordCount, 70);
    QCOMPARE(nodeNamed(actingTree, "甲类"), nullptr);
}

void TestBaseDataLists::rootDeleteLeavesAnEmptyTree()
{
    TFrmSangPinZiLiaoGuanLi w(*m_a->dm);
    w.ChuShiZhi();
    QVERIFY(opened(w));
    auto *tree = child<QTreeWidget>(&w, "tv1");
    m_state->prompts().questionAnswers.push_back(true);
    // The root is still selected after loading, so this deletes all classes and products. The
    // first prompt must warn of that.
    w.findChild<QAction *>("N5")->trigger();
    QCOMPARE(m_state->prompts().shown.first().text,
             QString("此为根分类，此操作将删除所有资料，请谨慎操作！"));
    QVERIFY(dispatchUntil([&] { return tree->topLevelItem(0)->childCount() == 0; }));
    // The root node itself stays and remains selected, so the window still has something to list.
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->currentItem()->text(0), QString("(所有)"));
    QCOMPARE(statusOf(&w), QString("共0条. 50条/页.共0页第1页.当前页：0条"));
}

// A class command the tree cannot take (its parent, or the class, is not in this tree) is
// shown and logged, not dropped silently.
void TestBaseDataLists::treeOutOfStepIsTold()
{
    TFrmSangPinZiLiaoGuanLi w(*m_a->dm);
    w.ChuShiZhi();
    QVERIFY(opened(w));
    // Lets the check of the log numbers below see the entries of this test alone.
    m_state->clearLog();
    // A class this tree never heard of.
    QVERIFY(m_server->runSql(kZt, {"insert into spfl (lbbh, lbmc, flbh, cc) values ('C', '丙类', "
                                   "null, 1)"}));
    QString text;
    TCommandInfo added;
    added.MessageID = cmd::FlAdded;
    // For an added class Par1 names the parent, here C, which the tree does not have. Par2 names
    // the class table.
    added.Par1 = QString("C");
    added.Par2 = QString("spfl");
    // The first array changes the data and the second reads back the new row that goes with the
    // command.
    QVERIFY2(m_b->dm->dmExcSql(texts({jbzl::insertClassSql("spfl", "C1", "丙一", "C", 2)}),
                               texts({jbzl::readClassSql("spfl", "C1")}), 19, added, text),
             qPrintable(text));
    QVERIFY(dispatchUntil([&] { return !m_state->prompts().messages().isEmpty(); }));
    QCOMPARE(m_state->prompts().messages(),
             QStringList{"软件出错：|有新分类加入，但在更新分类树时出错！错误号为：201010060932"});
    QCOMPARE(m_state->logNumbers(), QStringList{"201010060932"});
    m_state->prompts().shown.clear();
    TCommandInfo renamed;
    renamed.MessageID = cmd::FlRenamed;
    // For a rename Par1 names the class itself. C is unknown to the tree, so the change has no
    // node to go to.
    renamed.Par1 = QString("C");
    renamed.Par2 = QString("spfl");
    QVERIFY2(m_b->dm->dmExcSql(texts({jbzl::renameClassSql("spfl", "C", "丙类改")}),
                               texts({jbzl::readClassSql("spfl", "C")}), 20, renamed, text),
             qPrintable(text));
    QVERIFY(dispatchUntil([&] { return !m_state->prompts().messages().isEmpty(); }));
    QCOMPARE(m_state->prompts().messages(),
             QStringList{"软件出错：|有分类被修改，但在更新分类树时出错！错误号为：201010060932"});
    // A class the tree holds still takes the change quietly.
    m_state->prompts().shown.clear();
    auto *tree = child<QTreeWidget>(&w, "tv1");
    // The same command is reused with a class the tree does hold, which shows that the earlier
    // errors came from the missing node.
    renamed.Par1 = QString("B");
    QVERIFY2(m_b->dm->dmExcSql(texts({jbzl::renameClassSql("spfl", "B", "乙类改")}),
                               texts({jbzl::readClassSql("spfl", "B")}), 20, renamed, text),
             qPrintable(text));
    QVERIFY(dispatchUntil([&] { return nodeNamed(tree, "乙类改") != nullptr; }));
    QVERIFY(m_state->prompts().messages().isEmpty());
}

// Another window clears the root while this one shows a class: this one shows "(所有)" and
// lists what "(所有)" holds from then on; a record another client adds is counted.
void TestBaseDataLists::rootDeleteElsewhereShowsTheWholeTable()
{
    ProductList acting(*m_a->dm);
    TFrmSangPinZiLiaoGuanLi watching(*m_a->dm);
    QVERIFY(openedTogether(acting, watching));
    auto *tree = child<QTreeWidget>(&watching, "tv1");
    // The watching window shows a class that is about to vanish, not the root.
    tree->setCurrentItem(nodeNamed(tree, "乙类"));
    QCOMPARE(watching.Paging().recordCount, 70);
    m_state->prompts().questionAnswers.push_back(true);
    acting.findChild<QAction *>("N5")->trigger();
    QVERIFY(dispatchUntil([&] { return tree->topLevelItem(0)->childCount() == 0; }));
    QCOMPARE(tree->currentItem()->text(0), QString("(所有)"));
    QCOMPARE(statusOf(&watching), QString("共0条. 50条/页.共0页第1页.当前页：0条"));
    // A record without a class: "(所有)" lists it.
    QVERIFY(m_server->runSql(kZt, {"insert into spzl (id, spmc, dj) values ('q1', '无类', 1)"}));
    // A row inserted directly raises no command, so the list has to be refreshed by hand.
    child<QPushButton>(&watching, "btn27")->click();
    QCOMPARE(statusOf(&watching), QString("共1条. 50条/页.共1页第1页.当前页：1条"));
    // An empty list that gets a record from another client counts it.
    QVERIFY(m_server->runSql(kZt, {"delete from spzl"}));
    child<QPushButton>(&watching, "btn27")->click();
    QCOMPARE(statusOf(&watching), QString("共0条. 50条/页.共0页第1页.当前页：0条"));
    // What is left from the root delete is dropped, so the next change seen comes from B's insert.
    drainQueue();
    TCommandInfo added;
    added.MessageID = cmd::RecordAdded;
    added.Par1 = QString("spzl");
    QString text;
    QVERIFY2(m_b->dm->dmExcSql(texts({"insert into spzl (id, spmc, dj) values ('n1', '新品', 7)"}),
                               texts({"select * from spzl where id = 'n1'"}), 21, added, text),
             qPrintable(text));
    // The row arrives through the command without a refresh, and the status line has to follow
    // from 0 to 1 page.
    QVERIFY(dispatchUntil([&] { return gridOf(&watching)->dataPacket().rowCount() == 1; }));
    QCOMPARE(statusOf(&watching), QString("共1条. 50条/页.共1页第1页.当前页：1条"));
}

void TestBaseDataLists::secondClientsChangesReachTheList()
{
    TFrmSangPinZiLiaoGuanLi w(*m_a->dm);
    w.ChuShiZhi();
    QVERIFY(opened(w));
    const QString current = currentId(w);
    QString text;
    TCommandInfo added;
    added.MessageID = cmd::RecordAdded;
    added.Par1 = QString("spzl");
    QVERIFY2(m_b->dm->dmExcSql(
                 texts({"insert into spzl (id, spmc, dj, lbbh) values ('n1', '新''品', 7, 'B')"}),
                 texts({"select * from spzl where id = 'n1'"}), 21, added, text),
             qPrintable(text));
    platform::grid::DataGridModel *model = gridOf(&w)->model();
    QVERIFY(dispatchUntil([&] { return model->findRow(u"ID", OleVariant(QString("n1"))) >= 0; }));
    QCOMPARE(model->cellText(model->findRow(u"ID", OleVariant(QString("n1"))), 0),
             QString("新'品"));
    QCOMPARE(currentId(w), current); // another client's row does not move this window
    // The new row is put on the page on screen, which grows to 51 rows beyond its nominal 50. 121
    // rows still make three pages.
    QCOMPARE(statusOf(&w), QString("共121条. 50条/页.共3页第1页.当前页：51条"));

    TCommandInfo modified;
    modified.MessageID = cmd::RecordModified;
    modified.Par1 = QString("spzl");
    // With names descending, p119 is the second row of page 1 and therefore on screen.
    QVERIFY2(m_b->dm->dmExcSql(texts({"update spzl set spmc = '改过' where id = 'p119'"}),
                               texts({"select * from spzl where id = 'p119'"}), 22, modified, text),
             qPrintable(text));
    QVERIFY(dispatchUntil([&] {
        // The row is looked up anew in each round, as its position may have moved.
        return model->cellText(model->findRow(u"ID", OleVariant(QString("p119"))), 0) == "改过";
    }));
    QCOMPARE(currentId(w), current);
}

void TestBaseDataLists::concurrentDeleteKeepsAValidRow()
{
    TFrmSangPinZiLiaoGuanLi w(*m_a->dm);
    w.ChuShiZhi();
    QVERIFY(opened(w));
    platform::grid::DataGrid *grid = gridOf(&w);
    // The last of the 50 rows. Names run downwards from 商品120, so this is p071.
    grid->setCurrentRow(49);
    const QString last = currentId(w);
    auto deleteByB = [&](const QString &id) {
        TCommandInfo c;
        c.MessageID = cmd::RecordDeleted;
        c.Par1 = QString("spzl");
        c.Par2 = id;
        QString text;
        // A delete has no row to read back, so a plain 0 takes the place of the reading
        // statements. The id travels in Par2.
        return m_b->dm->dmExcSql(texts({"delete from spzl where id = '" + id + "'"}), OleVariant(0),
                                 23, c, text);
    };
    // Another row goes: this window stays on its row.
    const QString other =
        grid->dataPacket().value(3, grid->dataPacket().fieldIndex(u"ID")).displayText();
    QVERIFY(deleteByB(other));
    QVERIFY(dispatchUntil([&] { return grid->dataPacket().rowCount() == 49; }));
    QCOMPARE(currentId(w), last);
    // The current (last) row goes: the window moves to a row that exists.
    QVERIFY(deleteByB(last));
    QVERIFY(dispatchUntil([&] { return grid->dataPacket().rowCount() == 48; }));
    // Index 48 no longer exists once 48 rows are left, so the selection falls back to the new last
    // row, 47.
    QCOMPARE(grid->currentRow(), 47);
    QVERIFY(!currentId(w).isEmpty());
    // 118 records are left in the table and 48 on the page, and the selection is unaffected by the
    // two missing rows.
    QCOMPARE(statusOf(&w), QString("共118条. 50条/页.共3页第1页.当前页：48条"));
}

void TestBaseDataLists::pickerReturnsTheChosenRow()
{
    QString chosen, digest;
    bool hadSelect = false;
    m_state->prompts().dialogHandlers.push_back([](QDialog *d) {
        d->show();
        // The catalog opens the window by name, and the handler gets it as a plain QDialog. The
        // cast holds because both windows opened here are lists of this base class.
        auto *w = static_cast<TFrmJiBenZiLiaoGuanLiBase *>(d);
        if (!QTest::qWaitFor([&] { return !statusOf(w).isEmpty(); }, 10000))
            return int(QDialog::Rejected);
        const int row = gridOf(w)->model()->findRow(u"YGXM", OleVariant(QString("张三")));
        gridOf(w)->setCurrentRow(row);
        // Pressing Enter on a row chooses it and closes the window.
        emit gridOf(w)->enterPressed(row);
        return d->result();
    });
    OpenOptions options;
    options.openAs = OpenAs::Modal;
    // Turns the ordinary list into a picker.
    options.configure = [](TFrmBase *w) {
        static_cast<TFrmJiBenZiLiaoGuanLiBase *>(w)->ShowSelectButton();
    };
    // The chosen values are read from the window here, before it is gone. A failing QCOMPARE in
    // this lambda leaves the lambda, not the test.
    options.closed = [&](TFrmBase *w) {
        auto *list = static_cast<TFrmJiBenZiLiaoGuanLiBase *>(w);
        hadSelect = list->HadSelect;
        chosen = list->CurrentValue("YGXM").displayText();
        digest = list->CurrentValue("MM").displayText();
        // A picker keeps its settings under a name of its own.
        QCOMPARE(list->sName, QString("YgzlXzSname"));
    };
    QVERIFY(Windows().open("TFrmYuanGonZiLiaoGuanLi", options).opened);
    QVERIFY(hadSelect);
    QCOMPARE(chosen, QString("张三"));
    QCOMPARE(digest.trimmed(), QString()); // the password digest never reaches a client

    // An empty picker does not close and says so.
    m_state->prompts().dialogHandlers.push_back([](QDialog *d) {
        d->show();
        auto *w = static_cast<TFrmJiBenZiLiaoGuanLiBase *>(d);
        if (!QTest::qWaitFor([&] { return !statusOf(w).isEmpty(); }, 10000))
            return int(QDialog::Rejected);
        // The partner table is empty, so neither the select button nor Enter with row -1 has
        // anything to return.
        child<QPushButton>(w, "btn10")->click();
        emit gridOf(w)->enterPressed(-1);
        // Turns "still open" into Rejected and "has closed" into Accepted, so the dialog result
        // checked below tells which it was.
        return w->isVisible() ? int(QDialog::Rejected) : int(QDialog::Accepted);
    });
    // Replaces the earlier callback; the configure step is kept, so this list opens as a picker
    // too.
    options.closed = [&](TFrmBase *w) {
        hadSelect = static_cast<TFrmJiBenZiLiaoGuanLiBase *>(w)->HadSelect;
    };
    const OpenResult r = Windows().open("TFrmWangLaiDanWeiGuanLi", options);
    // The flag was still true from the first pick, so false here proves that this window reported
    // it.
    QVERIFY(!hadSelect);
    QCOMPARE(r.dialogResult, int(QDialog::Rejected));
    QCOMPARE(m_state->prompts().messages().last(), infoText("没有可供选择的记录！"));
}

QTEST_MAIN(TestBaseDataLists)
#include "tst_basedata_lists.moc"
