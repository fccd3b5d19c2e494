// The delivery-note window keeps what was typed: number cells that are not numbers and a
// discount above the note refuse the save and leave the entry as it was; closing a changed
// window asks first; a view adds no rows and leaves the remembered row count alone.

#include "client/documents/DanJuXinXiLogic.h"
#include "client/documents/SonHuoDanXinXi.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "shared/IniUtils.h"
#include "shared/MyStringGrid2.h"
#include "tests/client/shell/ClientFixture.h"
#include "tests/support/TestServer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace clienttest;

namespace {

const QString kZt = QStringLiteral("zt001");
const QString kName = QStringLiteral("商品名称");
const QString kPrice = QStringLiteral("单价");
const QString kQty = QStringLiteral("数量");
const QString kSection = QStringLiteral("ShdXxSname");
const QString kRowCount = QStringLiteral("StrGrd1RowCount");

// The window is built on *dm and is declared after it, so it is destroyed first. A new member that
// the window uses belongs above w.
struct Fixture
{
    testsupport::TestServer server;
    ProgramState state;
    std::unique_ptr<TDm1> dm;
    std::unique_ptr<TFrmSonHuoDanXinXi> w;

    // Opens the window in the given mode over one stored note, A1, with a single line of 2 × 3 =
    // 6. It returns false on any failed step, so callers wrap it in QVERIFY and never work with a
    // null window.
    bool open(int mode)
    {
        QString error;
        if (!server.isValid() ||
            !server.runSql(kZt,
                           {"insert into wldwzl(id, dwmc) values ('1', '甲公司')",
                            "insert into shdzb(lsh, djbh, wldw, jsr, ywrq, yx) values "
                            "('A1','SHD1','甲公司','默认员工','2016-1-2',1)",
                            "insert into shdcb(lsh, xh, spmc, xhgg, dj, sl, je) values "
                            "('A1',1,'螺丝','M6',2,3,6)"},
                           &error))
            return false;
        state.setConnectionPassword(server.password());
        dm = loggedIn(state, server.port());
        if (!dm)
            return false;
        dm->StopCmdHread();
        // Keeps this timer from firing while the tests run the event loop.
        dm->tmr1().stop();
        XtszInfo.DanJiaXiaoSu = XtszInfo.SuLiangXiaoSu = XtszInfo.JinEXiaoSu = 2;
        // Automatic registration is off, so a save with goods that were never seeded, such as 垫圈,
        // stays a plain save of the note.
        XtszInfo.ZiDonJiXinSangPin = XtszInfo.ZiDonJiXinDanWei = XtszInfo.ZiDonJiXinYuanGon = false;
        w = std::make_unique<TFrmSonHuoDanXinXi>(*dm);
        // The mode and, except when adding, the id of the stored note must be in place before
        // ChuShiZhi sets the window up from them.
        w->DanJuXianShiFangShi = std::uint8_t(mode);
        if (mode != shd::Add)
            w->fLSH = QStringLiteral("A1");
        w->ChuShiZhi();
        w->show();
        auto *number = edit("EdtDjbh");
        // The number appears once the window has its data. The explicit limit of ten seconds turns
        // a server that does not answer into a failed open.
        if (!QTest::qWaitFor([&] { return !number->text().isEmpty(); }, 10000))
            return false;
        QTest::qWait(20); // a loaded note fills its lines with the header
        state.prompts().shown.clear();
        return true;
    }
    QLineEdit *edit(const char *name) const
    {
        return w->findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    TMyStringGrid2Model &grid() const { return w->StrGrd1()->Content(); }
    // Fills a line through the grid model, not by key presses. Rows count from 1, matching the row
    // number that the save message shows.
    void line(int row, const QString &name, const QString &price, const QString &qty)
    {
        grid().SetCellValue(kName, row, name);
        grid().SetCellValue(kPrice, row, price);
        grid().SetCellValue(kQty, row, qty);
        w->JiSuanJinE(row); // as leaving the row does
    }
    // Asks the database and not the window. A failed query gives -1, which can never equal an
    // expected count; the seeded note makes the starting value 1.
    int storedNotes() const
    {
        const auto got = danju::query(*dm, {QStringLiteral("select lsh from shdzb")});
        return got ? got->first().rowCount() : -1;
    }
};

} // namespace

class TestShdEntryGuard final : public QObject
{
    Q_OBJECT

private slots:
    // Some of these could pass for numbers elsewhere: "1e3" is valid floating-point text and the
    // full-width characters are Unicode digits. The window must refuse them all the same.
    void numberCellThatIsNoNumber_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("typed");
        QTest::newRow("exponent price") << kPrice << "1e3";
        QTest::newRow("letters quantity") << kQty << "abc";
        QTest::newRow("comma quantity") << kQty << "1,2";
        QTest::newRow("full-width digits price") << kPrice << "１２";
    }
    void numberCellThatIsNoNumber()
    {
        QFETCH(QString, caption);
        QFETCH(QString, typed);
        Fixture f;
        QVERIFY(f.open(shd::Add));
        f.edit("EdtWangLaiDanWei")->setText(QStringLiteral("甲公司"));
        f.line(1, QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("3"));
        f.line(2, QStringLiteral("垫圈"), QStringLiteral("0.5"), QStringLiteral("4"));
        f.grid().SetCellValue(caption, 2, typed);
        f.w->JiSuanJinE(2);
        // The recalculation must leave the typed text in the cell. If it replaced the text with a
        // number, the save below would find nothing to refuse and the user's entry would be lost.
        QCOMPARE(f.grid().GetCellValue(caption, 2), typed);
        f.w->button(1)->click();
        // The message repeats the row, the column caption and the text exactly as typed, so the
        // user can find the cell.
        QCOMPARE(f.state.prompts().messages(),
                 QStringList{infoText(QStringLiteral("第2行“%1”中的“%2”不是数字，请改正后再保存！")
                                          .arg(caption, typed))});
        QVERIFY(f.w->isVisible());
        QCOMPARE(f.grid().GetCellValue(caption, 2), typed);
        QCOMPARE(f.grid().GetCellValue(kName, 2), QStringLiteral("垫圈"));
        QCOMPARE(f.grid().GetCellValue(QStringLiteral("金额"), 1), QStringLiteral("6.00"));
        // Still just the seeded note: the refusal comes before anything is stored.
        QCOMPARE(f.storedNotes(), 1);
        // mended, the same note saves
        f.grid().SetCellValue(caption, 2, QStringLiteral("2"));
        // The earlier refusal would otherwise still be in the list compared below.
        f.state.prompts().shown.clear();
        f.w->button(1)->click();
        QCOMPARE(f.state.prompts().messages(), QStringList{infoText(QStringLiteral("保存成功！"))});
        QCOMPARE(f.storedNotes(), 2);
    }

    // The note is 211.5 × 1 = 211.50. A discount of 500 is refused, while one of exactly 211.50 is
    // saved, so the limit itself is allowed.
    void discountAboveTheNote()
    {
        Fixture f;
        QVERIFY(f.open(shd::Add));
        f.edit("EdtWangLaiDanWei")->setText(QStringLiteral("甲公司"));
        f.line(1, QStringLiteral("螺丝"), QStringLiteral("211.5"), QStringLiteral("1"));
        f.edit("EdtYouHuiJinE")->setText(QStringLiteral("500"));
        f.w->button(1)->click();
        QCOMPARE(f.state.prompts().messages(),
                 QStringList{
                     infoText(QStringLiteral("优惠金额（500.00）不能大于单据金额（211.50）！"))});
        QVERIFY(f.w->isVisible());
        // The message formats the discount as 500.00, but the field must keep what was typed.
        QCOMPARE(f.edit("EdtYouHuiJinE")->text(), QStringLiteral("500"));
        QCOMPARE(f.storedNotes(), 1);
        f.edit("EdtYouHuiJinE")->setText(QStringLiteral("211.50"));
        f.state.prompts().shown.clear();
        f.w->button(1)->click();
        QCOMPARE(f.state.prompts().messages(), QStringList{infoText(QStringLiteral("保存成功！"))});
        QCOMPARE(f.storedNotes(), 2);
    }

    // How the window is left, whether the entry changed, and what the user answers.
    void closeAsksOnlyForChanges_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("how"); // "close", "esc", "cancel" (btn2)
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("answer"); // -1: no question expected; 0 No; 1 Yes
        QTest::newRow("untouched add closes") << int(shd::Add) << "close" << false << -1;
        // Filling the window from the stored note must not count as a change by the user.
        QTest::newRow("untouched modify, esc") << int(shd::Modify) << "esc" << false << -1;
        QTest::newRow("view closes") << int(shd::View) << "esc" << false << -1;
        QTest::newRow("typed add, close, no") << int(shd::Add) << "close" << true << 0;
        QTest::newRow("typed add, esc, no") << int(shd::Add) << "esc" << true << 0;
        QTest::newRow("typed add, cancel, yes") << int(shd::Add) << "cancel" << true << 1;
        QTest::newRow("changed modify, esc, yes") << int(shd::Modify) << "esc" << true << 1;
    }
    // Each way of leaving has to reach the same question, and only when the entry differs from
    // what was loaded or first shown.
    void closeAsksOnlyForChanges()
    {
        QFETCH(int, mode);
        QFETCH(QString, how);
        QFETCH(bool, change);
        QFETCH(int, answer);
        Fixture f;
        QVERIFY(f.open(mode));
        if (change)
            f.line(2, QStringLiteral("垫圈"), QStringLiteral("0.5"), QStringLiteral("4"));
        // Queued before the window is left, because the question is asked and answered inside that
        // call.
        if (answer >= 0)
            f.state.prompts().questionAnswers.push_back(answer == 1);
        if (how == u"esc")
            QTest::keyClick(f.w.get(), Qt::Key_Escape);
        else if (how == u"cancel")
            f.w->button(2)->click();
        else
            f.w->close();
        QVERIFY(f.state.prompts().unexpected.isEmpty());
        // An answer still in the queue would mean that the window closed without asking.
        QVERIFY(f.state.prompts().questionAnswers.empty());
        const bool asked = !f.state.prompts().shown.isEmpty() &&
                           f.state.prompts().shown.first().kind == u"question";
        QCOMPARE(asked, answer >= 0);
        if (asked)
            QCOMPARE(f.state.prompts().shown.first().text,
                     QStringLiteral("单据尚未保存，确定要放弃吗？"));
        // Only a No keeps the window open. Yes closes it, and so does having nothing to ask about
        // (-1).
        QCOMPARE(f.w->isVisible(), answer == 0);
        if (answer == 0) {
            QCOMPARE(f.grid().GetCellValue(kName, 2), QStringLiteral("垫圈"));
            // After a No the entry is still unsaved, so this second close asks again and needs its
            // own answer.
            f.state.prompts().questionAnswers.push_back(true);
            f.w->close();
        }
    }

    // A successful save in modify mode closes the window by itself. No answer is queued here, so
    // the test also shows that the saved entry no longer counts as changed.
    void savedNoteClosesWithoutAsking()
    {
        Fixture f;
        QVERIFY(f.open(shd::Modify));
        f.line(2, QStringLiteral("垫圈"), QStringLiteral("0.5"), QStringLiteral("4"));
        f.w->button(1)->click();
        QCOMPARE(f.state.prompts().messages(), QStringList{infoText(QStringLiteral("保存成功！"))});
        QVERIFY(f.state.prompts().unexpected.isEmpty());
        QVERIFY(!f.w->isVisible());
    }

    void enterOnTheLastCell_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("appends");
        QTest::newRow("view") << int(shd::View) << false;
        QTest::newRow("modify") << int(shd::Modify) << true;
    }
    // Return on the last cell may add a row only where the note can be edited, and the row count
    // remembered at closing must follow the grid.
    void enterOnTheLastCell()
    {
        QFETCH(int, mode);
        QFETCH(bool, appends);
        Fixture f;
        // Has to be written before open, since the window takes its number of rows from it; the
        // check for 4 rows below proves that it was read.
        IniWriteInteger(kRowCount, kSection, 4, ZtInfo.IniFile);
        QVERIFY(f.open(mode));
        TMyStringGrid2 *grid = f.w->StrGrd1();
        const int rows = grid->RowCount();
        QCOMPARE(rows, 4);
        grid->setFocus();
        grid->SetCurrentCell(grid->ColCount() - 1, rows - 1);
        // Three presses add one row in all, not three: 4 becomes 5 in modify mode and stays 4 in a
        // view.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->RowCount(), appends ? rows + 1 : rows);
        f.state.prompts().questionAnswers.push_back(true); // a modify with a new row may ask
        f.w->close();
        // Read only after the close. The default of -1 would expose an entry that had gone
        // missing.
        QCOMPARE(IniReadInteger(kRowCount, kSection, ZtInfo.IniFile, -1),
                 appends ? rows + 1 : rows);
    }
};

QTEST_MAIN(TestShdEntryGuard)
#include "tst_shd_entry_guard.moc"
