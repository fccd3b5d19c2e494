// The delivery-note window offscreen against a real server: a note typed in add mode is
// saved and approved, and another client's window receives the new note.

#include "client/basedata/BaseDataWindows.h"
#include "client/basedata/JiBenZiLiaoGuanLiBase.h"
#include "client/basedata/ShiShiTiShiFrames.h"
#include "client/documents/DanJuXinXiLogic.h"
#include "client/documents/DocumentWindows.h"
#include "client/documents/SonHuoDanXinXi.h"
#include "client/shell/BaseForm.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "client/shell/WindowCatalog.h"
#include "platform/db/DataPacket.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DataGridModel.h"
#include "server/ServerMethodsUnit1.h"
#include "shared/MyStringGrid2.h"
#include "tests/client/shell/ClientFixture.h"
#include "tests/support/DbServerSet.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace clienttest;

namespace {

// Names the account set in the calls that add an operator, run set-up SQL or attach a database
// server. loggedIn is given only a port and an operator name, so a new value here does not by
// itself move the clients to another set.
const QString kZt = QStringLiteral("zt001");
const QString kAdmin = QStringLiteral("默认员工");

// Stands in for a program window: the test only constructs it, and commands handed to ExecuteCmd
// are kept in arrival order instead of being acted on. It serves as a receiver of broadcasts and,
// through its Handle, as the opener of another window.
class RecordingWindow final : public TFrmBase
{
public:
    QList<TCommandInfo> received;
    void ExecuteCmd(const TCommandInfo &Cmd) override { received.append(Cmd); }
};

// Keys as a person types them: each goes to whatever has the focus then (a grid cell's
// editor opens on the first).
void typeText(const QString &text)
{
    // The key code is 0 and the character travels in the event's text, so ideographs that have no
    // Qt::Key can be typed. The focus is asked for again before the release, because the press may
    // have opened a cell editor that now holds it. Some widget must have the focus before the
    // call.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &release);
    }
}

// For keys that do have a code, such as Return, Up and Down. The focus widget is looked up once,
// so press and release go to the same widget even if the press moves the focus.
void key(Qt::Key k)
{
    QTest::keyClick(QApplication::focusWidget(), k);
}

} // namespace

// Each test slot builds its own server and ProgramState, so none relies on rows left by another.
// XtszInfo, CurUser and Dm1 are program-wide, so the slots that compare formatted amounts set the
// decimal places themselves.
class TestShdWindow final : public QObject
{
    Q_OBJECT

private slots:
    void typeSaveApproveAndBroadcast()
    {
        testsupport::TestServer server;
        QVERIFY2(server.isValid(), qPrintable(server.error()));
        QString error;
        // The second client needs an operator of its own, added before it logs in under that name
        // below.
        QVERIFY(server.addOperator(kZt, QStringLiteral("21"), QStringLiteral("王五"), QString(),
                                   testsupport::TestServer::allRights(), &error));
        ProgramState state;
        state.setConnectionPassword(server.password());
        auto a = loggedIn(state, server.port(), kAdmin);
        QVERIFY(a);
        // Both clients live in this process. The command thread of a is stopped here and the
        // dispatch timer of b is started below, so that the command the watcher records comes over
        // b's link and not from the client that saved.
        a->StopCmdHread();
        auto b = loggedIn(state, server.port(), QStringLiteral("王五"));
        QVERIFY(b);
        b->tmr1().start(TDm1::DispatchIntervalMs);
        RecordingWindow watcher;
        // The decimal places fix how amounts are rounded and shown. The two flags are needed by
        // the end of the test, which expects a customer row and a product row that nothing here
        // inserts directly.
        XtszInfo.DanJiaXiaoSu = XtszInfo.SuLiangXiaoSu = XtszInfo.JinEXiaoSu = 2;
        XtszInfo.ZiDonJiXinDanWei = XtszInfo.ZiDonJiXinSangPin = true;
        // Emptied after both logins, because the message list is later compared as a whole with
        // exactly one entry.
        state.prompts().shown.clear();

        TFrmSonHuoDanXinXi w(*a);
        // Mode 2 is add mode. It must be set before ChuShiZhi, the same order the catalog keeps
        // when it opens this window.
        w.DanJuXianShiFangShi = 2;
        w.ChuShiZhi();
        w.show();
        auto *number = w.findChild<QLineEdit *>(QStringLiteral("EdtDjbh"));
        // The number arrives some time after show, so the event loop has to run until it is there.
        // The later comparison with the next number needs a real first value.
        QTRY_VERIFY(!number->text().isEmpty());
        QVERIFY(number->isReadOnly());
        // The apostrophe is deliberate: the name has to survive the SQL that stores it and the XML
        // packet that is broadcast. The query at the end doubles it, as an SQL literal requires.
        w.findChild<QLineEdit *>(QStringLiteral("EdtWangLaiDanWei"))
            ->setText(QStringLiteral("新客户'甲"));
        // Cells are addressed by column caption and line number, so the column order does not
        // matter. The amount is never entered: the window must work it out. In binary floating
        // point 0.1 times 3 gives 0.30000000000000004, while the note total is expected to read
        // exactly 0.3.
        TMyStringGrid2Model &g = w.StrGrd1()->Content();
        g.SetCellValue(QStringLiteral("商品名称"), 1, QStringLiteral("螺丝"));
        g.SetCellValue(QStringLiteral("单价"), 1, QStringLiteral("0.1"));
        g.SetCellValue(QStringLiteral("数量"), 1, QStringLiteral("3"));
        // Copied now, because a successful save replaces the text of the field with the next
        // number.
        const QString preview = number->text();
        // This button saves and approves in one go: ysh reads back as 1 further down. The click
        // returns only when that is done, so the messages can be compared without waiting.
        w.findChild<QPushButton *>(QStringLiteral("btn3"))->click();
        QCOMPARE(state.prompts().messages(), QStringList{infoText(QStringLiteral("保存成功！"))});
        QVERIFY(state.prompts().unexpected.isEmpty());
        // fLSH keeps the serial of the note just saved even though the fields have been emptied.
        // The checks on the packet and on the server find the note by it.
        QVERIFY(!w.fLSH.isEmpty());
        // continue adding: the window empties and shows the next number
        QCOMPARE(g.GetCellValue(QStringLiteral("商品名称"), 1), QString());
        QVERIFY(number->text() != preview && !number->text().isEmpty());

        // the registrations of the customer and the product come first
        const auto noteAdded = [&] {
            for (const TCommandInfo &c : watcher.received)
                if (c.MessageID == cmd::RecordAdded && c.Par1.toString() == u"Shdzbst")
                    return c;
            return TCommandInfo{};
        };
        QTRY_VERIFY_WITH_TIMEOUT(noteAdded().MessageID == cmd::RecordAdded, 10000);
        const TCommandInfo got = noteAdded();
        // The command carries the new row itself as XML in the first element of NeiRon. The packet
        // is tested before it is read, since the macro leaves the function when parsing fails or
        // the row count is not 1.
        const auto packet = platform::db::DataPacket::fromXml(got.NeiRon.at(0).toString(), &error);
        QVERIFY2(packet && packet->rowCount() == 1, qPrintable(error));
        QCOMPARE(packet->value(0, packet->fieldIndex(u"lsh")).toString(), w.fLSH);
        QCOMPARE(packet->value(0, packet->fieldIndex(u"wldw")).toString(),
                 QStringLiteral("新客户'甲"));
        QCOMPARE(packet->value(0, packet->fieldIndex(u"djje")).displayText(),
                 QStringLiteral("0.3"));
        // approved, and the new product was registered
        const auto back =
            danju::query(*a, {QStringLiteral("select ysh from shdzb where lsh = '%1'").arg(w.fLSH),
                              QStringLiteral("select id from spzl where spmc = '螺丝'"),
                              QStringLiteral("select id from wldwzl where dwmc = '新客户''甲'")});
        QVERIFY(back);
        QCOMPARE(back->at(0).value(0, 0).displayText(), QStringLiteral("1"));
        QCOMPARE(back->at(1).rowCount(), 1);
        QCOMPARE(back->at(2).rowCount(), 1);
        // The window is closed while its data module is still connected. It is also declared after
        // both clients, so it is destroyed before them.
        w.close();
        a->CloseDm();
        b->CloseDm();
    }

    // Typing looks up customers and products in the frames; Up and Down move the frame's
    // row, Enter takes it; Enter on an empty name opens the product list as a picker.
    void lookupsAndPickers()
    {
        testsupport::TestServer server;
        QVERIFY2(server.isValid(), qPrintable(server.error()));
        QString error;
        // Both tables are cleared first so that the matches are known: 甲 finds one customer, while
        // 螺 finds both products. The two products differ in every column that is copied into the
        // line, so a mixed-up row would show.
        QVERIFY2(server.runSql(kZt,
                               {"delete from spzl", "delete from wldwzl",
                                "insert into wldwzl(id, dwmc, lxdz, lxdh, lxr) values "
                                "('W1', '甲公司', '杭州文三路1号', '0571-1', '王经理')",
                                "insert into spzl(id, spmc, xhgg, dw, dj) values "
                                "('S1', '螺丝', 'M6', '个', 0.5)",
                                "insert into spzl(id, spmc, xhgg, dw, dj) values "
                                "('S2', '螺母', 'M8', '只', 0.25)"},
                               &error),
                 qPrintable(error));
        ProgramState state;
        state.setConnectionPassword(server.password());
        auto dm = loggedIn(state, server.port(), kAdmin);
        QVERIFY(dm);
        dm->StopCmdHread();
        XtszInfo.DanJiaXiaoSu = XtszInfo.SuLiangXiaoSu = XtszInfo.JinEXiaoSu = 2;
        XtszInfo.QiYonShiShiTiShi = true;
        XtszInfo.ShiShiTiShiHs = 10;
        // The product picker is opened by the note window and not by the test, so it has to be
        // found in a catalog, and Dm1 must point to this client for windows that use the
        // program-wide module. The scope object is declared after the catalog and therefore lets
        // go of it first.
        WindowCatalog catalog;
        ScopedWindowCatalog scoped(&catalog);
        Dm1 = dm.get();
        RegisterBaseDataWindows(catalog);

        TFrmSonHuoDanXinXi w(*dm);
        w.DanJuXianShiFangShi = 2;
        w.ChuShiZhi();
        w.show();
        // QApplication::focusWidget gives null unless a window of the application is active, and
        // the typing helpers send their events there.
        QApplication::setActiveWindow(&w);
        QTRY_VERIFY(!w.findChild<QLineEdit *>(QStringLiteral("EdtDjbh"))->text().isEmpty());

        auto *customer = w.findChild<QLineEdit *>(QStringLiteral("EdtWangLaiDanWei"));
        customer->setFocus();
        typeText(QStringLiteral("甲"));
        // Being visible is not enough: Return takes the current row, so the wait also covers the
        // row being set once the answer has arrived.
        QTRY_VERIFY(w.WldwSsTs()->isVisible() && w.WldwSsTs()->DbGrd1()->currentRow() == 0);
        key(Qt::Key_Return);
        QCOMPARE(customer->text(), QStringLiteral("甲公司"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("EdtDuiFangDiZhi"))->text(),
                 QStringLiteral("杭州文三路1号"));
        QVERIFY(!w.WldwSsTs()->isVisible());
        QVERIFY(!customer->hasFocus()); // moved on

        TMyStringGrid2 *grid = w.StrGrd1();
        TMyStringGrid2Model &g = grid->Content();
        grid->setFocus();
        // SetCurrentCell takes the column first and then the line, while GetCellValue takes the
        // caption first and then the line.
        grid->SetCurrentCell(g.ColOfCaption(QStringLiteral("商品名称")), 1);
        typeText(QStringLiteral("螺"));
        TFrmSangPinShiShiTiShi *products = w.SpSsTs();
        QTRY_VERIFY(products->isVisible() && products->DbGrd1()->dataPacket().rowCount() == 2);
        // Reads the name from the frame's own packet at its current row, afresh on each call. The
        // order of the two products is not assumed: the test remembers which came first and which
        // second.
        const auto highlighted = [&] {
            const auto &p = products->DbGrd1()->dataPacket();
            return p.value(products->DbGrd1()->currentRow(), p.fieldIndex(u"spmc")).toString();
        };
        const QString first = highlighted();
        key(Qt::Key_Down);
        const QString second = highlighted();
        QVERIFY(second != first);
        // Moving through the frame must leave the note alone; the name is written only when Enter
        // takes the row.
        QCOMPARE(g.GetCellValue(QStringLiteral("商品名称"), 1).isEmpty(), true);
        key(Qt::Key_Up);
        QCOMPARE(highlighted(), first);
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QVERIFY(!products->isVisible());
        QCOMPARE(g.GetCellValue(QStringLiteral("商品名称"), 1), second);
        // The expected values follow whichever product was second. For S2 they are M8, 只 and 0.25,
        // for S1 they are M6, 个 and 0.50, where the stored 0.5 is shown with the two decimals set
        // above.
        const bool nut = second == QStringLiteral("螺母");
        QCOMPARE(g.GetCellValue(QStringLiteral("型号规格"), 1), nut ? "M8" : "M6");
        QCOMPARE(g.GetCellValue(QStringLiteral("单位"), 1), nut ? "只" : "个");
        QCOMPARE(g.GetCellValue(QStringLiteral("单价"), 1), nut ? "0.25" : "0.50");
        QCOMPARE(grid->Col(), g.ColOfCaption(QStringLiteral("数量")));
        // Typed without choosing a cell, so the digit lands wherever taking the product left the
        // cursor. An unchanged name shows that the editor was not still open on the name cell.
        typeText(QStringLiteral("4"));
        key(Qt::Key_Return);
        QCOMPARE(g.GetCellValue(QStringLiteral("商品名称"), 1), second); // not typed over

        // Enter on an empty name: the product list as a picker, its row into the line.
        state.prompts().dialogHandlers.push_back([](QDialog *d) {
            d->show();
            auto *list = qobject_cast<TFrmJiBenZiLiaoGuanLiBase *>(d);
            auto *rows = d->findChild<platform::grid::DataGrid *>(QStringLiteral("DbGrdEh1"));
            if (!list || !rows ||
                !QTest::qWaitFor([&] { return rows->model()->rowCount() == 2; }, 10000))
                return int(QDialog::Rejected);
            // The row is found by value because the list's order is not assumed. Emitting
            // enterPressed takes the row as Enter in the grid would, without depending on the
            // focus.
            const int row = rows->model()->findRow(u"SPMC", platform::OleVariant(u"螺丝"));
            rows->setCurrentRow(row);
            emit rows->enterPressed(row);
            return d->result();
        });
        grid->setFocus();
        grid->SetCurrentCell(g.ColOfCaption(QStringLiteral("商品名称")), 2);
        key(Qt::Key_Return);
        QVERIFY(state.prompts().dialogHandlers.empty());
        QCOMPARE(g.GetCellValue(QStringLiteral("商品名称"), 2), QStringLiteral("螺丝"));
        QCOMPARE(g.GetCellValue(QStringLiteral("单位"), 2), QStringLiteral("个"));
        QCOMPARE(g.GetCellValue(QStringLiteral("单价"), 2), QStringLiteral("0.50"));
        QCOMPARE(grid->Col(), g.ColOfCaption(QStringLiteral("单价"))); // before 数量
        QVERIFY(state.prompts().messages().isEmpty());
        state.prompts().questionAnswers.push_back(true); // give up the typed note
        w.close();
        QVERIFY(state.prompts().unexpected.isEmpty());
        QVERIFY(!w.isVisible());
        dm->CloseDm();
    }

    // A save whose link to the server breaks is refused, the data module queues 1129 (it
    // reconnects from there), and the window keeps everything typed.
    void failedSaveKeepsTheNote_data()
    {
        QTest::addColumn<bool>("dbServerDown"); // false: the link to the server breaks
        QTest::newRow("link lost") << false;
        QTest::newRow("database server down") << true;
    }

    // A save that cannot reach the server, or whose server cannot reach its database server,
    // says so and keeps everything typed in the open window.
    void failedSaveKeepsTheNote()
    {
        QFETCH(bool, dbServerDown);
        // Declared before the test server, so it is destroyed after the server that uses it. It
        // stays null in the row where the link is lost.
        std::unique_ptr<testsupport::FirebirdServer> fb;
        testsupport::TestServer::Options options;
        if (dbServerDown) {
            fb = std::make_unique<testsupport::FirebirdServer>();
            // A machine without Firebird skips this row, whereas a Firebird that is present but
            // did not come up is a failure.
            if (!fb->isAvailable())
                QSKIP(qPrintable(QStringLiteral("Firebird server tests skipped: ") +
                                 fb->whyUnavailable()));
            QVERIFY2(fb->isValid(), qPrintable(fb->error()));
            // The account set is to live on the Firebird server, so the test server is built
            // without sets and not yet started. UseDbServer below puts the set in place, and start
            // comes only after that.
            options.accountSets = {};
            options.start = false;
        }
        testsupport::TestServer server(options);
        QVERIFY2(server.isValid(), qPrintable(server.error()));
        QString error;
        if (dbServerDown) {
            QVERIFY2(testsupport::UseDbServer(server, *fb, kZt, &error), qPrintable(error));
            QVERIFY2(server.start(&error), qPrintable(error));
        }
        ProgramState state;
        state.setConnectionPassword(server.password());
        auto dm = loggedIn(state, server.port(), kAdmin);
        QVERIFY(dm);
        dm->StopCmdHread();
        // With the thread and the timer both stopped, nothing takes commands out of the queue, and
        // the checks below can look at what the save itself put there.
        dm->tmr1().stop();
        XtszInfo.DanJiaXiaoSu = XtszInfo.SuLiangXiaoSu = XtszInfo.JinEXiaoSu = 2;
        TFrmSonHuoDanXinXi w(*dm);
        w.DanJuXianShiFangShi = 2;
        w.ChuShiZhi();
        w.show();
        QTRY_VERIFY(!w.findChild<QLineEdit *>(QStringLiteral("EdtDjbh"))->text().isEmpty());
        w.findChild<QLineEdit *>(QStringLiteral("EdtWangLaiDanWei"))
            ->setText(QStringLiteral("甲公司"));
        TMyStringGrid2Model &g = w.StrGrd1()->Content();
        g.SetCellValue(QStringLiteral("商品名称"), 1, QStringLiteral("螺丝"));
        g.SetCellValue(QStringLiteral("单价"), 1, QStringLiteral("0.5"));
        g.SetCellValue(QStringLiteral("数量"), 1, QStringLiteral("3"));
        // Leftovers from the start-up are dropped, so that after the click the queue holds only
        // what the save caused. The messages are cleared for the same reason.
        while (dm->CmdList().CmdCount() > 0)
            dm->CmdList().DelFirstCommand();
        state.prompts().shown.clear();
        // The break comes only now, after the number was fetched and the note entered, so that the
        // save is the first thing to meet it.
        if (dbServerDown)
            fb->stop();
        else
            server.stop();
        w.button(1)->click();
        const QStringList messages = state.prompts().messages();
        QCOMPARE(messages.size(), 1);
        if (dbServerDown) {
            // Here the server still answers and supplies the reason, so the full text can be
            // compared. With the link gone the rest of the message depends on how the connection
            // failed, and only its opening is checked.
            QCOMPARE(messages.first(),
                     infoText(QStringLiteral("保存到数据库失败！") +
                              TServerMethods1::NoConnectionText(TDbConFailure::DbServerDown, {})));
            QCOMPARE(dm->CmdList().CmdCount(), 0); // the link to the server is fine
        } else {
            QVERIFY2(messages.first().startsWith(infoText(QStringLiteral("保存到数据库失败！"))),
                     qPrintable(messages.first()));
            QCOMPARE(dm->CmdList().PeekFirstCommand().MessageID, int(cmd::ConnectionLost));
        }
        QVERIFY(w.isVisible());
        // No serial was taken over, so the window still treats the note as unsaved. The amount of
        // 1.50 below is the window's own result for 0.5 times 3 and must survive along with what
        // was typed.
        QVERIFY(w.fLSH.isEmpty());
        QCOMPARE(g.GetCellValue(QStringLiteral("商品名称"), 1), QStringLiteral("螺丝"));
        QCOMPARE(g.GetCellValue(QStringLiteral("金额"), 1), QStringLiteral("1.50"));
        QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("EdtWangLaiDanWei"))->text(),
                 QStringLiteral("甲公司"));
        // The queued loss of connection is dropped rather than dispatched, so no reconnect starts
        // while the window closes.
        while (dm->CmdList().CmdCount() > 0)
            dm->CmdList().DelFirstCommand();
        state.prompts().questionAnswers.push_back(true); // give up the unsaved note
        w.close();
        QVERIFY(state.prompts().unexpected.isEmpty());
    }

    // Other windows open the entry window by mode through the catalog: the mode's right is
    // tested (a view needs none), the mode, serial and opener's id are set before ChuShiZhi.
    void openedByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("withoutRight");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("numberShown");
        // withoutRight is the right taken away, counted from 1: 8 is adding and 9 is modifying.
        // Modify without 8 must therefore still open, modify without 9 must be refused, and
        // copy-add without 9 must open because it needs 8. The word "new" is a marker for a number
        // other than SHD9.
        QTest::newRow("view without the add right") << 1 << 8 << QString() << "SHD9";
        QTest::newRow("modify") << 4 << 8 << QString() << "SHD9";
        QTest::newRow("modify without its right") << 4 << 9 << QxMeiYouText(9) << QString();
        QTest::newRow("copy-add gets a new number") << 3 << 9 << QString() << "new";
    }
    void openedByMode()
    {
        QFETCH(int, mode);
        QFETCH(int, withoutRight);
        QFETCH(QString, refusal);
        QFETCH(QString, numberShown);
        testsupport::TestServer server;
        QVERIFY2(server.isValid(), qPrintable(server.error()));
        QString error;
        // The note has serial L9 and number SHD9. The window is opened by the serial, and the
        // number is what its field should show.
        QVERIFY2(server.runSql(kZt,
                               {"insert into wldwzl(id, dwmc) values ('W1', '甲公司')",
                                "insert into shdzb(lsh, djbh, wldw, jsr, ywrq, lrsj, lry, yx) "
                                "values ('L9', 'SHD9', '甲公司', '默认员工', '2016-12-3', "
                                "current_timestamp, '默认员工', 1)"},
                               &error),
                 qPrintable(error));
        ProgramState state;
        state.setConnectionPassword(server.password());
        auto dm = loggedIn(state, server.port(), kAdmin);
        QVERIFY(dm);
        dm->StopCmdHread();
        // Rights are counted from 1 but the string from 0, so right 8 is at index 7. This comes
        // after the login, which fills CurUser.
        CurUser.QuanXian[withoutRight - 1] = u'0';
        WindowCatalog catalog;
        ScopedWindowCatalog scoped(&catalog);
        RegisterDocumentWindows(catalog);
        RecordingWindow opener;
        QString number, customer;
        int shownMode = 0;
        std::uint32_t cmdForm = 0;
        // Runs while the modal call below is waiting. What it sees is copied into the locals,
        // because the window is closed before the checks, and because the QtTest macros return
        // without a value and so cannot be used in a lambda that returns int.
        state.prompts().dialogHandlers.push_back([&](QDialog *d) {
            auto *w = qobject_cast<TFrmSonHuoDanXinXi *>(d);
            if (!w)
                return int(QDialog::Rejected);
            w->show();
            auto *edit = w->findChild<QLineEdit *>(QStringLiteral("EdtDjbh"));
            // A number that never comes shows in the checks after the dialog.
            (void)QTest::qWaitFor([&] { return !edit->text().isEmpty(); }, 10000);
            QTest::qWait(50); // the number preview follows the load in copy-add
            number = edit->text();
            customer = w->findChild<QLineEdit *>(QStringLiteral("EdtWangLaiDanWei"))->text();
            shownMode = w->DanJuXianShiFangShi;
            cmdForm = w->CmdFormHwnd;
            w->close();
            return int(QDialog::Rejected);
        });
        OpenOptions options;
        options.openAs = OpenAs::Modal;
        const OpenResult r = OpenSonHuoDanXinXi(mode, QStringLiteral("L9"), &opener, options);
        // opened tells whether the window was let through, not how the dialog ended: the handler
        // answers Rejected in every row, yet three of the four rows expect true.
        QCOMPARE(r.opened, refusal.isEmpty());
        if (!refusal.isEmpty()) {
            QCOMPARE(state.prompts().messages(), QStringList{infoText(refusal)});
            // The refusal comes before any dialog, so the handler was not used up. It refers to
            // locals of this function and is dropped while they still exist.
            state.prompts().dialogHandlers.clear();
        } else {
            QCOMPARE(shownMode, mode);
            QCOMPARE(cmdForm, opener.Handle());
            QCOMPARE(customer, QStringLiteral("甲公司"));
            if (numberShown == u"new")
                QVERIFY(!number.isEmpty() && number != u"SHD9");
            else
                QCOMPARE(number, numberShown);
        }
        dm->CloseDm();
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in this .cpp and
// not in a header.
QTEST_MAIN(TestShdWindow)
#include "tst_shd_window.moc"
