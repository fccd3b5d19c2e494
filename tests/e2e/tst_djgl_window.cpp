// The delivery-note list against a real server on loopback: first load, filters, the date
// tree and quick find, the actions with their guards, payments, batch settlement, printing
// refused after another client's un-approval, and the other client's changes reaching the list.

#include "client/basedata/BaseDataWindows.h"
#include "client/documents/DanJuXinXiBase.h"
#include "client/documents/DocumentWindows.h"
#include "client/documents/PiLiangJieZang.h"
#include "client/documents/SonHuoDanGuanLi.h"
#include "client/printing/DanJuMuBanXuanZe.h"
#include "client/shell/WindowCatalog.h"
#include "platform/grid/DataGrid.h"
#include "shared/CommandNumbers.h"
#include "shared/MD5.h"
#include "shared/SqlText.h"
#include "tests/client/documents/DocumentSeed.h"
#include "tests/client/shell/ClientFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestServer.h"
#include "tests/support/WidgetChild.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

using platform::OleVariant;
using testsupport::child;
using namespace clienttest;

namespace {

// The account set that every direct SQL call in these tests runs against, and the one the second
// operator is added to.
const QString kZt = QStringLiteral("zt001");
const QString kAdmin = QStringLiteral("默认员工");
// This operator does not exist until initTestCase adds it, so the second client can log in only
// after that step.
const QString kOther = QStringLiteral("王五");

// One connected program instance with its own data module. Two of these share a single
// ProgramState, which lets one test process act as two workstations.
struct Client
{
    Client(ProgramState &state, quint16 port) : dm(std::make_unique<TDm1>())
    {
        connected = state.connectOnLoopback(*dm, port);
    }
    // The reply text is dropped, so a refused login shows only as false.
    bool login(const QString &name)
    {
        QString text;
        return dm->dmDenLuYanZen(name, MD5StringHex(QString()), text);
    }
    std::unique_ptr<TDm1> dm;
    bool connected = false;
};

// Wraps a single statement in a one-element array, the form in which the data module calls below
// take their SQL.
OleVariant one(const QString &s)
{
    return OleVariant::array({OleVariant(s)});
}

// Text of the status line. It is empty until the list has loaded, and opened() relies on that.
QString statusOf(QWidget *w)
{
    return child<QTextEdit>(w, "REdt1")->toPlainText();
}

// The default name is the grid of notes; pass "DbGrdEhCb" for the grid with the lines of the
// current note.
platform::grid::DataGrid *gridOf(QWidget *w, const char *name = "DbGrdEhZb")
{
    return child<platform::grid::DataGrid>(w, name);
}

// Joins the serials in the row order of the grid's data, for example "N05 N04", so one comparison
// checks filtering, sorting and position together. An empty list gives an empty string.
QString serials(QWidget *w)
{
    const platform::db::DataPacket &p = gridOf(w)->dataPacket();
    QStringList out;
    for (int r = 0; r < p.rowCount(); ++r)
        out << p.value(r, p.fieldIndex(u"lsh")).toString();
    return out.join(u' ');
}

// The search has to be recursive because the year nodes sit below the root. Month texts repeat
// under different years and the first match wins, so the tests look up a year here and reach its
// month by index. Returns null when nothing matches.
QTreeWidgetItem *node(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Select for one note with the column set that ShdZbzdSetPro fills in. Save and approval calls
// take it along with the change, so that the row can be read again afterwards. For a new note the
// argument is the serial placeholder, because the serial is not known yet.
QString readBack(const QString &lsh)
{
    TCols_vm cols;
    ShdZbzdSetPro(cols);
    return cols.GetSql() + " from shdzbst where lsh = " + SqlQuoted(lsh);
}

} // namespace

// Client m_a owns the windows under test and m_b plays the other workstation. Each test starts
// from freshly seeded notes and an empty command queue. Changes reach a window as queued commands,
// and these are processed only while dispatchUntil runs, so a test decides when its list learns of
// a change.
class TestDjglWindow final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void firstLoadTreeAndStatus();
    void filtersInTheirOrder();
    void quickFindThenTreeClick();
    void emptyViewPagesNowhere();
    void entryWindowOpensInItsMode();
    void paymentRoundsAndRefuses();
    void batchSettlementByNumbers();
    void printRefusedAfterOthersUnapproval();
    void otherClientsChangesReachTheList();
    void ownAddBecomesCurrent();
    void remoteSaveIntoAnEmptyList();

private:
    // Drives the command timer by hand until done() holds, for at most 100 rounds of 50 ms, about
    // five seconds plus processing. The condition is tested before the first round, so one that is
    // already true processes nothing; add a check on the queue length where the command itself
    // must have been handled. done() runs repeatedly and must not change anything.
    template <class Done> bool dispatchUntil(Done done)
    {
        for (int i = 0; i < 100 && !done(); ++i) {
            m_a->dm->tmr1Timer();
            // Keeps the timer from firing by itself during the wait below, which runs the event
            // loop.
            m_a->dm->tmr1().stop();
            QTest::qWait(50);
        }
        return done();
    }
    // Sets the window up before showing it, then waits up to ten seconds for the status line to
    // fill. Tests that change the stored notes must do so before this call if the first load is to
    // see them.
    bool opened(TFrmSonHuoDanGuanLi &w)
    {
        w.ChuShiZhi();
        w.show();
        return QTest::qWaitFor([&] { return !statusOf(&w).isEmpty(); }, 10000);
    }
    // Queues the answer for the next amount dialog. Call it before the click that opens the
    // dialog, because that click returns only once the dialog is finished. The text is captured by
    // value since the handler runs after this method has returned.
    void answerInput(const QString &text)
    {
        m_state->prompts().dialogHandlers.push_back([text](QDialog *d) {
            child<QLineEdit>(d, "edtValue")->setText(text);
            child<QPushButton>(d, "btnOk")->click();
            return d->result();
        });
    }
    // Returns an empty string when no message was shown, so a missing message fails the comparison
    // instead of reading past the list.
    QString lastMessage() const
    {
        const QStringList m = m_state->prompts().messages();
        return m.isEmpty() ? QString() : m.last();
    }
    // Reads one value through the second client, so the result comes from the database and not
    // from the list under test. A refused query gives "query failed", which stays distinct from
    // the empty string returned when there is no row.
    QString value(const QString &sql)
    {
        QString error;
        OleVariant data;
        if (!m_b->dm->dmGetSj2(one(sql), data, QxNoneNeeded))
            return QStringLiteral("query failed");
        const auto p = platform::db::DataPacket::fromXml(data.at(0).toString(), &error);
        return p && p->rowCount() ? p->value(0, 0).displayText() : QString();
    }
    // Throws the waiting commands away without processing them, so changes made in one test do not
    // reach the window of the next.
    void drainQueue()
    {
        while (m_a->dm->CmdList().CmdCount() > 0)
            m_a->dm->CmdList().DelFirstCommand();
    }

    // Members are destroyed in reverse order, so the catalog scope goes before the catalog it
    // points to, and the clients go before the state and server they were connected with.
    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<ProgramState> m_state;
    std::unique_ptr<Client> m_a; // the client whose windows are open
    std::unique_ptr<Client> m_b; // another client of the same account set
    WindowCatalog m_catalog;
    std::unique_ptr<ScopedWindowCatalog> m_catalogScope;
};

void TestDjglWindow::initTestCase()
{
    m_server = std::make_unique<testsupport::TestServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    QString error;
    QVERIFY2(m_server->addOperator(kZt, "21", kOther, QString(),
                                   testsupport::TestServer::allRights(), &error),
             qPrintable(error));
    m_state = std::make_unique<ProgramState>();
    // The password has to be in the state before the clients are built, because their constructor
    // connects at once.
    m_state->setConnectionPassword(m_server->password());
    m_a = std::make_unique<Client>(*m_state, m_server->port());
    m_b = std::make_unique<Client>(*m_state, m_server->port());
    QVERIFY(m_a->connected && m_b->connected);
    QVERIFY(m_b->login(kOther));
    QVERIFY(m_a->login(kAdmin));
    // From here on commands are processed only by dispatchUntil.
    m_a->dm->tmr1().stop();
    // The expected texts in the tests, such as 7.00, 100.00 and 12.35, are written for two
    // decimals.
    XtszInfo.DanJiaXiaoSu = XtszInfo.SuLiangXiaoSu = XtszInfo.JinEXiaoSu = 2;
    RegisterBaseDataWindows(m_catalog);
    RegisterDocumentWindows(m_catalog);
    m_catalogScope = std::make_unique<ScopedWindowCatalog>(&m_catalog);
}

// Qt Test calls this even when initTestCase has failed, so the clients may not exist and are
// checked before they are closed.
void TestDjglWindow::cleanupTestCase()
{
    m_catalogScope.reset();
    if (m_a && m_b) {
        m_a->dm->CloseDm();
        m_b->dm->CloseDm();
    }
}

void TestDjglWindow::init()
{
    QString error;
    // Clears the tables that the seed fills. Only the employees y1 and y2 are removed from ygzl,
    // so other rows there survive from test to test.
    QVERIFY2(m_server->runSql(kZt,
                              {"delete from shdzb", "delete from wldwzl", "delete from wldwfl",
                               "delete from ygfl", "delete from ygzl where id in ('y1', 'y2')"},
                              &error),
             qPrintable(error));
    QVERIFY2(m_server->runSql(kZt, doctest::seedNotes(), &error), qPrintable(error));
    // Settings that an earlier test left in this file must not influence the next window.
    QFile::remove(ZtInfo.IniFile);
    m_state->prompts().shown.clear();
    drainQueue();
}

// Fails a test that raised a prompt it had not scripted. The list is emptied before the check,
// because QVERIFY2 returns on failure and the entries would otherwise be blamed on the next test
// as well.
void TestDjglWindow::cleanup()
{
    const QStringList unexpected = std::exchange(m_state->prompts().unexpected, {});
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
}

void TestDjglWindow::firstLoadTreeAndStatus()
{
    TFrmSonHuoDanGuanLi w(*m_a->dm);
    QVERIFY(opened(w));
    QCOMPARE(w.windowTitle(), QString("送货单据管理"));
    // Total, page size, page count with the current page, and rows on this page: six notes at 50
    // per page fit on one page.
    QCOMPARE(statusOf(&w), QString("共6条. 50条/页.共1页第1页.当前页：6条"));
    QCOMPARE(serials(&w), QString("N06 N05 N04 N03 N02 N01")); // serials newest first
    // The tree runs from the current year down to the oldest valid note's year.
    auto *tree = child<QTreeWidget>(&w, "tvYeWuRiQi");
    QTreeWidgetItem *root = tree->topLevelItem(0);
    QCOMPARE(root->text(0), QString("(所有日期)"));
    QCOMPARE(tree->currentItem(), root);
    // Taken from the clock because the top year node moves on every year, while the bottom one is
    // fixed by the seeded notes.
    const int thisYear = QDate::currentDate().year();
    QCOMPARE(root->child(0)->text(0), QString::number(thisYear) + "年");
    QCOMPARE(root->child(root->childCount() - 1)->text(0), QString("2024年"));
    QCOMPARE(root->child(0)->childCount(), 12);
    QCOMPARE(root->child(0)->child(2)->text(0), QString("3月"));
    // The lines of the current note, with their sums.
    gridOf(&w)->setCurrentRow(5);
    // The lines may arrive after the row change, so the count is retried. Row 5 is N01, the last
    // serial in the list.
    QTRY_COMPARE(gridOf(&w, "DbGrdEhCb")->dataPacket().rowCount(), 2);
    auto *lines = gridOf(&w, "DbGrdEhCb")->model();
    QStringList footers;
    // Only filled footer cells are collected, in column order: the label and the two sums.
    for (int c = 0; c < lines->columnCountOfGrid(); ++c)
        if (!lines->footerText(0, c).isEmpty())
            footers << lines->footerText(0, c);
    QCOMPARE(footers, (QStringList{"合计", "7.00", "100.00"}));
    w.resize(1180, 680);
    testsupport::screenshot(&w, "delivery-note-management.png");
    // The month node of March 2025.
    tree->setCurrentItem(node(tree, "2025年")->child(2));
    QCOMPARE(serials(&w), QString("N05 N04"));
    w.close();
}

void TestDjglWindow::filtersInTheirOrder()
{
    TFrmSonHuoDanGuanLi w(*m_a->dm);
    QVERIFY(opened(w));
    child<QCheckBox>(&w, "chkShenHe")->click();
    // The exact text is compared, double blanks included, so a change in how the clauses are
    // joined shows up here.
    QCOMPARE(w.SqlTiaoJian(), QString(" where  (ysh  = 1)"));
    QCOMPARE(serials(&w), QString("N06 N05 N03 N01"));
    child<QCheckBox>(&w, "chkZhangKuan")->click();
    child<QRadioButton>(&w, "rbWjq")->click();
    // The customer picker, scripted: the name "客A".
    m_state->prompts().dialogHandlers.push_back([](QDialog *d) {
        child<QLineEdit>(d, "EdtMinCen")->setText("客A");
        child<QPushButton>(d, "btn3")->click();
        return d->result();
    });
    child<QCheckBox>(&w, "chkKeHu")->click();
    // The clauses follow a fixed order of approval, settlement and customer. Together they reduce
    // the four approved notes to N06.
    QCOMPARE(w.SqlTiaoJian(), QString(" where  (ysh  = 1) and  (yjq  = 0) and (wldw = '客A')"));
    QCOMPARE(serials(&w), QString("N06"));
    QCOMPARE(child<QLineEdit>(&w, "EdtKeHuMin")->text(), QString("客A"));
    QVERIFY(child<QPushButton>(&w, "btnKeHuGengGai")->isEnabled());
    child<QCheckBox>(&w, "chkShenHe")->click();
    // Dropping the first clause must leave no stray "and" at the front. N02 comes back because it
    // is unsettled and belongs to the same customer but is not approved.
    QCOMPARE(w.SqlTiaoJian(), QString(" where  (yjq  = 0) and (wldw = '客A')"));
    QCOMPARE(serials(&w), QString("N06 N02"));
    // A cancelled picker clears the box again and changes nothing.
    m_state->prompts().dialogHandlers.push_back([](QDialog *) { return int(QDialog::Rejected); });
    child<QCheckBox>(&w, "chkJinSouRen")->click();
    QVERIFY(!child<QCheckBox>(&w, "chkJinSouRen")->isChecked());
    QCOMPARE(serials(&w), QString("N06 N02"));
    w.close();
}

void TestDjglWindow::quickFindThenTreeClick()
{
    TFrmSonHuoDanGuanLi w(*m_a->dm);
    QVERIFY(opened(w));
    auto *field = child<QComboBox>(&w, "cbb1");
    field->setCurrentText("单据金额");
    // Setting the text from code does not emit activated, which Qt sends only for a user's choice,
    // so the signal is raised by hand for the window to react to the new field.
    emit field->activated(field->currentIndex());
    // The second character is the letter O, so the input is no number: the search is refused and
    // all six notes stay listed.
    child<QLineEdit>(&w, "Edt1")->setText("7O");
    child<QPushButton>(&w, "btn12")->click();
    QCOMPARE(lastMessage(), infoText("请输入正确的“数字”"));
    QCOMPARE(serials(&w), QString("N06 N05 N04 N03 N02 N01"));
    child<QComboBox>(&w, "cbb2")->setCurrentText(">");
    child<QLineEdit>(&w, "Edt1")->setText(" 70 ");
    child<QPushButton>(&w, "btn12")->click();
    // The blanks around the number are removed in the edit field itself, not just in the query.
    QCOMPARE(child<QLineEdit>(&w, "Edt1")->text(), QString("70"));
    QCOMPARE(serials(&w), QString("N04 N02 N01"));
    auto *tree = child<QTreeWidget>(&w, "tvYeWuRiQi");
    // A find result gets its own top-level node beside the date root, and that node becomes the
    // current one.
    QCOMPARE(tree->currentItem()->text(0), QString("(查找结果)"));
    QCOMPARE(tree->topLevelItemCount(), 2);
    // Any tree action afterwards leaves the find result.
    tree->setCurrentItem(node(tree, "2024年"));
    QCOMPARE(tree->topLevelItemCount(), 1);
    // The year condition replaces the find condition instead of being added to it.
    QCOMPARE(w.SqlTiaoJian(), QString(" where (extract (year from ywrq) = 2024)"));
    QCOMPARE(serials(&w), QString("N03 N02 N01"));
    QCOMPARE(w.Paging().currentPage, 1);
    w.close();
}

void TestDjglWindow::emptyViewPagesNowhere()
{
    QVERIFY(m_server->runSql(kZt, {"delete from shdzb"}));
    TFrmSonHuoDanGuanLi w(*m_a->dm);
    QVERIFY(opened(w));
    // With no notes the page count is 0 while the current page still reads 1, and the paging
    // buttons below must leave it there.
    QCOMPARE(statusOf(&w), QString("共0条. 50条/页.共0页第1页.当前页：0条"));
    auto *root = child<QTreeWidget>(&w, "tvYeWuRiQi")->topLevelItem(0);
    // Without any note to supply an oldest year, the tree still offers the current one.
    QCOMPARE(root->childCount(), 1);
    QCOMPARE(root->child(0)->text(0), QString::number(QDate::currentDate().year()) + "年");
    for (const char *name : {"btn20", "btn16"}) {
        child<QPushButton>(&w, name)->click();
        QCOMPARE(lastMessage(), infoText("当前已是最后一页!"));
        QCOMPARE(w.Paging().currentPage, 1);
    }
    // No dialog handler is queued, because the message must come before any entry window opens.
    child<QPushButton>(&w, "btnXiuGai")->click();
    QCOMPARE(lastMessage(), infoText("当前没有可供操作的记录！"));
    w.close();
}

void TestDjglWindow::entryWindowOpensInItsMode()
{
    TFrmSonHuoDanGuanLi w(*m_a->dm);
    QVERIFY(opened(w));
    QStringList seen; // "mode|lsh|own"
    // Notes how the list set up the entry window, then rejects it so that nothing is saved. The
    // last part is 1 when the window carries this list's handle.
    auto record = [&](QDialog *d) {
        auto *entry = qobject_cast<TFrmDanJuXinXiBase *>(d);
        seen << QString("%1|%2|%3")
                    .arg(entry->DanJuXianShiFangShi)
                    .arg(entry->fLSH)
                    .arg(entry->CmdFormHwnd == w.Handle());
        return int(QDialog::Rejected);
    };
    gridOf(&w)->setCurrentRow(1); // N05, approved
    m_state->prompts().dialogHandlers.push_back(record);
    child<QPushButton>(&w, "btnChaKan")->click();
    child<QPushButton>(&w, "btnXiuGai")->click();
    QCOMPARE(lastMessage(), infoText("单据已审核，如需修改请先反审本单！"));
    gridOf(&w)->setCurrentRow(2); // N04, not approved
    m_state->prompts().dialogHandlers.push_back(record);
    child<QPushButton>(&w, "btnXiuGai")->click();
    m_state->prompts().dialogHandlers.push_back(record);
    child<QPushButton>(&w, "btnTianJia")->click();
    // Viewing gives mode 1, editing mode 4 and adding mode 2. The serial is empty for a new note,
    // and the refused edit of N05 leaves no entry.
    QCOMPARE(seen, (QStringList{"1|N05|1", "4|N04|1", "2||1"}));
    // Without the right: the refusal text names the action.
    const QString rights = CurUser.QuanXian;
    // Rights are held as one character each and counted from 1, so right 9 sits at index 8; '0'
    // withholds it. The old string is put back below because CurUser outlives this window.
    CurUser.QuanXian[9 - 1] = u'0';
    child<QPushButton>(&w, "btnXiuGai")->click();
    QCOMPARE(lastMessage(), infoText("当前用户没有“修改”权限！"));
    CurUser.QuanXian = rights;
    w.close();
}

void TestDjglWindow::paymentRoundsAndRefuses()
{
    TFrmSonHuoDanGuanLi w(*m_a->dm);
    QVERIFY(opened(w));
    gridOf(&w)->setCurrentRow(3); // N03: 50 due, 20 received
    auto &p = m_state->prompts();
    answerInput("-5");
    child<QPushButton>(&w, "btnShouKuan")->click();
    QCOMPARE(lastMessage(), infoText("金额不能为负数！"));
    // Exponent notation is refused, although a general number conversion would read it as 100.
    answerInput("1e2");
    child<QPushButton>(&w, "btnShouKuan")->click();
    QCOMPARE(lastMessage(), infoText("请输入正确的数字类型！"));
    QString asked, prefilled;
    // Capturing by reference is fine here because the handler runs inside the click below, while
    // both strings still exist.
    p.dialogHandlers.push_back([&asked, &prefilled](QDialog *d) {
        asked = d->findChild<QLabel *>() ? d->findChild<QLabel *>()->text() : QString();
        prefilled = child<QLineEdit>(d, "edtValue")->text();
        child<QLineEdit>(d, "edtValue")->setText("12.345");
        child<QPushButton>(d, "btnOk")->click();
        return d->result();
    });
    child<QPushButton>(&w, "btnShouKuan")->click();
    QCOMPARE(lastMessage(), infoText("修改已收金额成功！"));
    QVERIFY2(asked.contains("当前单据应收金额为：50 请输入已收金额！"), qPrintable(asked));
    // The dialog proposes the full amount due, not the 20 already received.
    QCOMPARE(prefilled, QString("50"));
    // 12.345 is stored as 12.35, so the rounding has taken place before the value reaches the
    // database.
    QCOMPARE(value("select yjje from shdzb where lsh = 'N03'"), QString("12.35"));
    // The read-back refreshes the row in place, the current row stays.
    const auto yjje = [&] {
        const auto &d = gridOf(&w)->dataPacket();
        return d.value(3, d.fieldIndex(u"YJJE")).displayText();
    };
    QVERIFY(dispatchUntil([&] { return yjje() == "12.35"; }));
    QCOMPARE(w.CurrentValue("lsh").toString(), QString("N03"));
    // A discount through the context menu's action.
    answerInput("0.005");
    child<QAction>(&w, "NYouHui")->trigger();
    QCOMPARE(lastMessage(), infoText("修改优惠金额成功！"));
    // Half a cent rounds up to 0.01 and does not vanish.
    QCOMPARE(value("select yhje from shdzb where lsh = 'N03'"), QString("0.01"));
    w.close();
}

void TestDjglWindow::batchSettlementByNumbers()
{
    TFrmSonHuoDanGuanLi w(*m_a->dm);
    QVERIFY(opened(w));
    auto &p = m_state->prompts();
    QString period;
    p.dialogHandlers.push_back([&period](QDialog *d) {
        d->show();
        period = child<QComboBox>(d, "cbb3")->currentText();
        child<QRadioButton>(d, "rb1")->click();
        child<QPushButton>(d, "btnOk")->click(); // no numbers yet
        // Leading, trailing and doubled blanks must not produce empty numbers.
        child<QLineEdit>(d, "EdtDanJuBianHao")->setText(" D02  D03 D04 D06 ");
        testsupport::screenshot(d, "batch-settlement.png");
        child<QPushButton>(d, "btnOk")->click();
        return d->result();
    });
    p.questionAnswers.push_back(true);
    child<QPushButton>(&w, "btnPiLiangJieZang")->click();
    QCOMPARE(period, QString("上月")); // opened on "上月" of today
    // Both messages come from one dialog: the refusal leaves it open, so the second click can
    // succeed.
    QCOMPARE(p.messages(),
             (QStringList{infoText("单据编号不能为空！"), infoText("批量结账成功！")}));
    // The confirmation is a question and does not appear among the messages above, so it is looked
    // up in the full record of prompts.
    QVERIFY(std::any_of(p.shown.begin(), p.shown.end(), [](const auto &s) {
        return s.kind == "question" && s.text == pljz::kConfirm;
    }));
    // Settling raises N03 from 20 to its full 50, while N01, which was not named, keeps its 100.
    // The inner select sorts first so that the joined text has a stable order.
    QCOMPARE(value("select list(lsh || '=' || yjje, ' ') from (select lsh, yjje from shdzb "
                   "order by lsh)"),
             QString("N01=100.0000 N02=90.0000 N03=50.0000 N04=80.0000 N05=0.0000 N06=0.0000"));
    // The page is reloaded on 1137 with the current row kept.
    gridOf(&w)->setCurrentRow(3);
    const auto yjq = [&] {
        const auto &d = gridOf(&w)->dataPacket();
        return d.value(3, d.fieldIndex(u"YJQ")).displayText();
    };
    QVERIFY(dispatchUntil([&] { return yjq() == "1"; }));
    QCOMPARE(w.CurrentValue("lsh").toString(), QString("N03"));
    w.close();
}

void TestDjglWindow::printRefusedAfterOthersUnapproval()
{
    TFrmSonHuoDanGuanLi w(*m_a->dm);
    QVERIFY(opened(w));
    gridOf(&w)->setCurrentRow(1); // N05, approved when the list was loaded
    QString text;
    TCommandInfo cmd;
    cmd.MessageID = cmd::RecordModified;
    cmd.Par1 = OleVariant(QStringLiteral("shdzbst"));
    // The false flag withdraws the approval of N05. No command is dispatched to the first client
    // afterwards, so its list still shows the note as approved and the refusal cannot come from
    // the listed row.
    QVERIFY2(m_b->dm->dmDjsh(12, text, "N05", "shdzb", cmd, false, one(readBack("N05"))),
             qPrintable(text));
    // Answers the template picker as accepted with a preset choice, so no template has to be
    // picked in the dialog.
    m_state->prompts().dialogHandlers.push_back([](QDialog *d) {
        qobject_cast<TfrmDanJuMuBanXuanZe *>(d)->XuanZeJieGuo = MbXzYl;
        return int(QDialog::Accepted);
    });
    child<QPushButton>(&w, "btnDaYin")->click();
    QCOMPARE(lastMessage(), infoText("此单据未审核，不能打印！"));
    w.close();
}

void TestDjglWindow::otherClientsChangesReachTheList()
{
    TFrmSonHuoDanGuanLi w(*m_a->dm);
    QVERIFY(opened(w));
    auto *tree = child<QTreeWidget>(&w, "tvYeWuRiQi");
    gridOf(&w)->setCurrentRow(2); // N04
    // Another client's note, dated two years past the newest year node: appended at the end,
    // the current row stays, both missing years go on top of the tree.
    const int newest = QDate::currentDate().year();
    TCommandInfo add;
    add.MessageID = cmd::RecordAdded;
    add.Par1 = OleVariant(QStringLiteral("Shdzbst"));
    QString text;
    QString lsh;
    // Both numbers are sent as placeholders, in the insert and in the read-back alike. The serial
    // given to the new note comes back in lsh, which the checks below use.
    QVERIFY2(m_b->dm->dmDjbcA(one(QString("insert into shdzb (lsh, djbh, wldw, ywrq) values "
                                          "('||L|S|H||', '||D|J|B|H||', '客A', '%1-06-01')")
                                      .arg(newest + 2)),
                              one(readBack("||L|S|H||")), 8, add, "Shdzbst", text, lsh),
             qPrintable(text));
    QVERIFY(dispatchUntil([&] { return serials(&w).endsWith(lsh); }));
    QCOMPARE(w.CurrentValue("lsh").toString(), QString("N04"));
    QTreeWidgetItem *root = tree->topLevelItem(0);
    QCOMPARE(root->child(0)->text(0), QString::number(newest + 2) + "年");
    QCOMPARE(root->child(1)->text(0), QString::number(newest + 1) + "年");
    QCOMPARE(root->child(2)->text(0), QString::number(newest) + "年");
    // Another client deletes the current row: the list moves to its neighbour, the count drops.
    TCommandInfo del;
    del.MessageID = cmd::RecordDeleted;
    del.Par1 = OleVariant(QStringLiteral("shdzbst"));
    del.Par2 = OleVariant(QStringLiteral("N04"));
    QVERIFY2(m_b->dm->dmDjSc(10, text, "N04", "shdzb", del), qPrintable(text));
    QVERIFY(dispatchUntil([&] { return !serials(&w).contains("N04"); }));
    // N04 stood in row 2, and the row after it, N03, takes its place as the current one.
    QCOMPARE(w.CurrentValue("lsh").toString(), QString("N03"));
    // Six seeded notes plus one added minus one deleted make six again.
    QVERIFY2(statusOf(&w).startsWith("共6条."), qPrintable(statusOf(&w)));
    // While a find result is shown another client's change does not touch the list...
    auto *field = child<QComboBox>(&w, "cbb1");
    field->setCurrentText("单据编号");
    emit field->activated(field->currentIndex());
    child<QComboBox>(&w, "cbb2")->setCurrentText("等于");
    child<QLineEdit>(&w, "Edt1")->setText("D02");
    child<QPushButton>(&w, "btn12")->click();
    QCOMPARE(serials(&w), QString("N02"));
    TCommandInfo change;
    change.MessageID = cmd::RecordModified;
    change.Par1 = OleVariant(QStringLiteral("shdzbst"));
    QVERIFY(m_b->dm->dmDjsh(11, text, "N02", "shdzb", change, true, one(readBack("N02"))));
    const auto ysh = [&] { return w.CurrentValue("ysh").displayText(); };
    // Gives the command time to arrive. Without this wait the queue could still be empty, and the
    // check that follows would pass before anything had been processed.
    QTest::qWait(300);
    dispatchUntil([&] { return m_a->dm->CmdList().CmdCount() == 0; });
    QCOMPARE(ysh(), QString("0"));
    // ...but a change made from this window does.
    m_state->prompts().shown.clear();
    // N02 is approved on the server by now, although the list still shows 0, so withdrawing the
    // approval succeeds.
    child<QPushButton>(&w, "btnFanShen")->click();
    QCOMPARE(lastMessage(), infoText("单据反审成功！"));
    // The shown value is 0 already, so the empty queue is what proves that the command has been
    // handled.
    QVERIFY(dispatchUntil([&] { return ysh() == "0" && m_a->dm->CmdList().CmdCount() == 0; }));
    child<QPushButton>(&w, "btnShenHe")->click();
    QVERIFY(dispatchUntil([&] { return ysh() == "1"; }));
    w.close();
}

void TestDjglWindow::ownAddBecomesCurrent()
{
    TFrmSonHuoDanGuanLi w(*m_a->dm);
    QVERIFY(opened(w));
    // Starts on the first row, so the later move to the appended note is visible.
    gridOf(&w)->setCurrentRow(0);
    // What the entry window opened from this list sends: its command names the list.
    TCommandInfo add;
    add.MessageID = cmd::RecordAdded;
    add.Par1 = OleVariant(QStringLiteral("Shdzbst"));
    // This handle separates the window's own addition from another client's: here the new note
    // becomes current, whereas a note added without it leaves the current row alone.
    add.CtrlFormHandle = w.Handle();
    QString text;
    QString lsh;
    QVERIFY2(m_a->dm->dmDjbcA(
                 OleVariant::array(
                     {OleVariant(QStringLiteral("insert into shdzb (lsh, djbh, wldw, ywrq) values "
                                                "('||L|S|H||', '||D|J|B|H||', '客B', "
                                                "'2025-05-05')")),
                      OleVariant(QStringLiteral("insert into shdcb (lsh, xh, spmc, dj, sl, je) "
                                                "values ('||L|S|H||', 1, '垫片', 1, 5, 5)"))}),
                 one(readBack("||L|S|H||")), 8, add, "Shdzbst", text, lsh),
             qPrintable(text));
    QVERIFY(dispatchUntil([&] { return serials(&w).endsWith(lsh); }));
    QCOMPARE(w.CurrentValue("lsh").toString(), lsh);
    // The line inserted together with the note has been loaded too, so the lines follow the move
    // to the new row.
    QCOMPARE(w.ClientDataSetCb().rowCount(), 1);
    w.close();
}

// Another workstation saves into a list that was empty: the note becomes the current row with
// its lines, and the status line counts what is shown; a change of the current note's lines
// elsewhere reaches the lines pane.
void TestDjglWindow::remoteSaveIntoAnEmptyList()
{
    QVERIFY(m_server->runSql(kZt, {"delete from shdzb"}));
    TFrmSonHuoDanGuanLi w(*m_a->dm);
    QVERIFY(opened(w));
    QCOMPARE(statusOf(&w), QString("共0条. 50条/页.共0页第1页.当前页：0条"));
    // Saves a note with its lines in one call from the second client. The note's insert comes
    // first and the lines are numbered from 1. A failure is logged, and the caller notices it by
    // checking the serial.
    const auto save = [&](const QString &customer, const QStringList &lines) {
        TCommandInfo add;
        add.MessageID = cmd::RecordAdded;
        add.Par1 = OleVariant(QStringLiteral("Shdzbst"));
        QList<OleVariant> sql{OleVariant(QString("insert into shdzb (lsh, djbh, wldw, ywrq, djje) "
                                                 "values ('||L|S|H||', '||D|J|B|H||', '%1', "
                                                 "'2025-05-05', 12)")
                                             .arg(customer))};
        for (int i = 0; i < lines.size(); ++i)
            sql << OleVariant(QString("insert into shdcb (lsh, xh, spmc, dj, sl, je) values "
                                      "('||L|S|H||', %1, '%2', 2, 3, 6)")
                                  .arg(i + 1)
                                  .arg(lines.at(i)));
        QString text, lsh;
        if (!m_b->dm->dmDjbcA(OleVariant::array(sql), one(readBack("||L|S|H||")), 8, add, "Shdzbst",
                              text, lsh))
            qWarning() << text;
        return lsh;
    };
    const auto lineNames = [&] {
        const platform::db::DataPacket &p = gridOf(&w, "DbGrdEhCb")->dataPacket();
        QStringList out;
        for (int r = 0; r < p.rowCount(); ++r)
            out << p.value(r, p.fieldIndex(u"spmc")).toString();
        return out.join(u' ');
    };
    const QString first = save("客A", {"螺丝", "垫圈"});
    QVERIFY(!first.isEmpty());
    // Compares the whole list, because the new note must be its only row.
    QVERIFY(dispatchUntil([&] { return serials(&w) == first; }));
    QCOMPARE(w.CurrentValue("lsh").toString(), first);
    QCOMPARE(lineNames(), QString("螺丝 垫圈"));
    QCOMPARE(statusOf(&w), QString("共1条. 50条/页.共1页第1页.当前页：1条"));
    w.resize(1180, 680);
    testsupport::screenshot(&w, "djgl-after-remote-save.png");
    // A second note goes to the end; the current row and its lines stay.
    const QString second = save("客B", {"螺母"});
    QVERIFY(dispatchUntil([&] { return serials(&w) == first + ' ' + second; }));
    QCOMPARE(w.CurrentValue("lsh").toString(), first);
    QCOMPARE(lineNames(), QString("螺丝 垫圈"));
    QCOMPARE(statusOf(&w), QString("共2条. 50条/页.共1页第1页.当前页：2条"));
    // The other workstation rewrites the current note's lines.
    TCommandInfo change;
    change.MessageID = cmd::RecordModified;
    change.Par1 = OleVariant(QStringLiteral("Shdzbst"));
    QString text;
    // Only the lines change: the old ones are deleted and a single new one is inserted, while the
    // note's own row stays as it was. The pane must therefore reload on the command even though
    // the current row does not move.
    QVERIFY2(
        m_b->dm->dmDjBcU(
            OleVariant::array({OleVariant(QString("delete from shdcb where lsh = '%1'").arg(first)),
                               OleVariant(QString("insert into shdcb (lsh, xh, spmc, dj, "
                                                  "sl, je) values ('%1', 1, '平垫', 1, 1, "
                                                  "1)")
                                              .arg(first))}),
            one(readBack(first)), 9, change, "Shdzbst", first, text),
        qPrintable(text));
    QVERIFY(dispatchUntil([&] { return lineNames() == "平垫"; }));
    QCOMPARE(w.CurrentValue("lsh").toString(), first);
    w.close();
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDjglWindow)
#include "tst_djgl_window.moc"
