// Printing against a real server on loopback: a changed design reaches the server and the
// local store, rename, delete and import go to the server first and then locally, and a
// delivery note saved on the server prints from the management and the entry window (right,
// approval, template chooser) to a PDF file that holds what the note says.

#include "client/documents/SonHuoDanGuanLi.h"
#include "client/documents/SonHuoDanXinXi.h"
#include "client/printing/DanJuDaYin.h"
#include "client/printing/DanJuMuBanXuanZe.h"
#include "client/printing/PrintTarget.h"
#include "client/printing/SonHuoDanDaYin.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPrinting.h"
#include "shared/MD5.h"
#include "shared/MyStringGrid2.h"
#include "tests/client/printing/PrintingFixture.h"
#include "tests/support/TestServer.h"
#include "tests/support/WidgetChild.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace printingtest;
using platform::OleVariant;
using platform::report::ReportPrinting;
using testsupport::child;

namespace {

const QString kZt = QStringLiteral("zt001");
const QString kAdmin = QStringLiteral("默认员工");
const QString kNoRight = QStringLiteral("李四"); // every right but 39
const QString kShd = QStringLiteral("送货单");   // the account set's delivery-note template

} // namespace

class TestPrintingServer final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void design_data();
    void design();
    void change_data();
    void change();
    void listPrints_data();
    void listPrints();
    void entryWindowPrints_data();
    void entryWindowPrints();
    void saveApprovePrint();

private:
    // Called by the tests and not by init, because each data row chooses its operator and the
    // stores must be filled after that login.
    bool start(const QString &operatorName);
    QByteArray serverBody(const QString &name);
    QStringList serverNames();
    QByteArray localBody(const QString &name);
    // A print window over the server's delivery-note template, as the chooser leaves it.
    std::unique_ptr<TFrmSonHuoDanDaYin> window();

    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<clienttest::ProgramState> m_state;
    std::unique_ptr<TDm1> m_dm;
};

void TestPrintingServer::init()
{
    m_server = std::make_unique<testsupport::TestServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    QString error;
    // The right named here is left out of the full set, so the server refuses this operator's
    // template changes.
    QVERIFY2(m_server->addOperator(kZt, "9", kNoRight, QString(),
                                   testsupport::TestServer::allRights({QxMuBanGuanLi}), &error),
             qPrintable(error));
    m_state = std::make_unique<clienttest::ProgramState>();
    m_state->setConnectionPassword(m_server->password());
    // The chosen printer is static state that outlives a test, so the choice of an earlier row is
    // cleared.
    ReportPrinting::setCurrentPrinter(QString());
}

void TestPrintingServer::cleanup()
{
    // Any prompt that no test step had announced fails the test here, which covers every test of
    // the class.
    QVERIFY2(m_state->prompts().unexpected.isEmpty(),
             qPrintable(m_state->prompts().unexpected.join('\n')));
    // The data module goes first, while the state and the server it is connected to still exist.
    m_dm.reset();
    m_state.reset();
    m_server.reset();
}

// Connects and logs in, then fills the local store from the server as the start-up does.
// The operator's own copy of the rights holds every right, so only the server can refuse.
bool TestPrintingServer::start(const QString &operatorName)
{
    m_dm = std::make_unique<TDm1>();
    if (!m_state->connectOnLoopback(*m_dm, m_server->port()))
        return false;
    QString reStr;
    // Both operators used here have the empty password.
    if (!m_dm->dmDenLuYanZen(operatorName, MD5StringHex(QString()), reStr))
        return false;
    // Must follow the login, which fills CurUser with the server's rights.
    CurUser.QuanXian = QString(QuanXianCount, u'1');
    // The local store has to be attached before the rows below can be written to it.
    if (!attachStore(*m_dm))
        return false;
    OleVariant data;
    if (!m_dm->dmGetSj1(OleVariant::array({OleVariant(u"select mblx, mbm, mb from dymb")}), data,
                        QxNoneNeeded))
        return false;
    // The answer is an array with one entry per statement; one statement was sent, so its rows are
    // entry 0, in binary form.
    const auto rows = platform::db::DataPacket::fromBinary(data.at(0).toBytes(), nullptr);
    if (!rows)
        return false;
    // Columns are read by position and depend on the order in the select: type, name, body. The
    // first row that cannot be stored ends the start-up with false.
    for (int r = 0; r < rows->rowCount(); ++r)
        if (!putTemplate(*m_dm, rows->value(r, 0).toString(), rows->value(r, 1).toString(),
                         rows->value(r, 2).toBytes()))
            return false;
    return true;
}

// A query on the server's own account-set database, through an attachment of the test's.
static std::optional<platform::db::DataPacket> serverQuery(testsupport::TestServer &server,
                                                           const QString &sql)
{
    // Reading past the client shows what the server really stored, whatever the client believes. A
    // failed attach or query gives nullopt.
    platform::db::Database db;
    QString error;
    if (!db.attach(server.databasePath(kZt), {}, &error))
        return std::nullopt;
    return db.query(sql, {}, &error);
}

QByteArray TestPrintingServer::serverBody(const QString &name)
{
    const auto rows = serverQuery(*m_server, templatesql::get("ShdMb", name));
    // The text none also covers a failed query and a name found more than once, so either one
    // fails the comparison with a real body.
    return rows && rows->rowCount() == 1 ? rows->value(0, rows->fieldIndex(u"mb")).toBytes()
                                         : QByteArray("none");
}

QStringList TestPrintingServer::serverNames()
{
    // Names keep the order of the query, and change() compares them unsorted, so its expected
    // lists have to follow that order. A failed query gives an empty list.
    QStringList names;
    const auto rows = serverQuery(*m_server, templatesql::list("ShdMb"));
    for (int r = 0; rows && r < rows->rowCount(); ++r)
        names << rows->value(r, 0).toString();
    return names;
}

QByteArray TestPrintingServer::localBody(const QString &name)
{
    QByteArray body;
    int rows = 0;
    QString error;
    TLocalTemplates(m_dm->SqlConXiangGuanSeZhi()).body("ShdMb", name, &body, &rows, &error);
    // A store that cannot be read leaves the row count at 0 and so gives none, in line with
    // serverBody.
    return rows == 1 ? body : QByteArray("none");
}

std::unique_ptr<TFrmSonHuoDanDaYin> TestPrintingServer::window()
{
    // The print window works on a template file, so the body from the local store is written out
    // first; an empty body counts as a failure.
    const QString file = ZtInfo.Path + "temp.fr3";
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(localBody(kShd)) <= 0)
        return nullptr;
    // Closed before the window is given the path, so the whole body has been written when it is
    // read.
    f.close();
    auto w = std::make_unique<TFrmSonHuoDanDaYin>(nullptr, 1);
    w->SetDataModule(m_dm.get());
    w->MuBanLeiXin = "ShdMb";
    w->MuBanMin = kShd;
    w->MuBanFile = file;
    w->SetZb(noteMaster());
    w->SetCb(noteLines(2));
    return w;
}

// Answers the designer: `edit` changes the design, then it is saved (or closed unsaved).
static void answerDesigner(testsupport::ScriptedPrompts &p, bool change)
{
    p.dialogHandlers.push_back([change](QDialog *d) {
        // A dialog of another kind is rejected unanswered, and the checks after it then fail.
        auto *designer = qobject_cast<platform::report::ReportDesigner *>(d);
        if (!designer)
            return int(QDialog::Rejected);
        if (change) {
            // A small change to the first band is enough to make the saved bytes differ from the
            // stored ones.
            designer->designTemplate().bands[0].height += 3;
            designer->save(nullptr);
        }
        // Returned after a save too, as when the designer is simply closed. The two cases differ
        // only in the saved file, so the program cannot go by the dialog's result.
        return int(QDialog::Rejected);
    });
}

void TestPrintingServer::design_data()
{
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("message");
    // The server would refuse this operator any change: no message means nothing was sent.
    QTest::newRow("closed unchanged: nothing sent") << kNoRight << false << QString();
    // The operator's own copy of the rights is full, so the attempt gets past the client and it is
    // the server that says no.
    QTest::newRow("changed, server refuses: stores keep the old design")
        << kNoRight << true << clienttest::infoText("保存模板失败！");
    QTest::newRow("changed: server and local store take it") << kAdmin << true << QString();
}

void TestPrintingServer::design()
{
    QFETCH(QString, operatorName);
    QFETCH(bool, changed);
    QFETCH(QString, message);
    QVERIFY(start(operatorName));
    auto w = window();
    // Taken from the server before the designer runs; it is the reference for both outcomes.
    const QByteArray before = serverBody(kShd);
    answerDesigner(m_state->prompts(), changed);
    w->SheJiMuBan();

    const QStringList messages = m_state->prompts().messages();
    QFile f(w->MuBanFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray designed = f.readAll();
    // The working file changes as soon as the designer saves, even if the server then refuses.
    // That is why the stores are checked apart from it.
    QCOMPARE(designed != before, changed);
    if (message.isEmpty()) {
        QCOMPARE(messages, QStringList{});
        // Also right for the unchanged row, where designed equals the body read at the start.
        QCOMPARE(serverBody(kShd), designed);
        QCOMPARE(localBody(kShd), designed);
        QVERIFY(w->Preview()->pageCount() > 0); // shown again
    } else {
        QCOMPARE(messages.size(), 1);
        // The server's reason follows the message.
        QVERIFY2(messages.first().startsWith(message) && messages.first().size() > message.size(),
                 qPrintable(messages.first()));
        QCOMPARE(serverBody(kShd), before);
        QCOMPARE(localBody(kShd), before);
    }
}

void TestPrintingServer::change_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("failing"); // "", "server" or "local"
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("serverAfter");
    QTest::addColumn<QStringList>("localAfter");

    // The names both stores hold before the action; a server that refuses must leave them like
    // this.
    const QStringList both{"Note", "Note(1)", kShd};
    // The imported file is Note.fr3. Note and Note(1) are taken, so the next free name is Note(2).
    const QStringList added{"Note", "Note(1)", "Note(2)", kShd};
    const QStringList renamed{"Note", "Note(1)", "新名"};
    const QStringList removed{"Note", "Note(1)"};
    const QString server = clienttest::infoText("%1");
    QTest::newRow("import") << "add"
                            << ""
                            << "" << added << added;
    QTest::newRow("import, server refuses")
        << "add"
        << "server" << clienttest::infoText("保存模板失败！") << both << both;
    // The server is changed first, so a failure of the local store leaves the two apart: the
    // server has Note(2), the local store does not.
    QTest::newRow("import, local fails")
        << "add"
        << "local" << clienttest::infoText("更新本地模板失败！") << added << both;
    QTest::newRow("rename") << "rename"
                            << ""
                            << "" << renamed << renamed;
    QTest::newRow("rename, server refuses")
        << "rename"
        << "server" << clienttest::infoText("修改模板名称的操作失败！") << both << both;
    // Here the server already has the new name and the local store still has the old one, and the
    // message must say so.
    QTest::newRow("rename, local fails")
        << "rename"
        << "local"
        << clienttest::errorText("服务器中的模板名已修改，但在修改本机模板时出错！", 201104171008)
        << renamed << both;
    QTest::newRow("delete") << "delete"
                            << ""
                            << "" << removed << removed;
    QTest::newRow("delete, server refuses")
        << "delete"
        << "server" << clienttest::infoText("删除模板的操作失败！") << both << both;
    // After this failure the template is gone from the server but still in the local store and in
    // the list.
    QTest::newRow("delete, local fails")
        << "delete"
        << "local"
        << clienttest::errorText("模板已从服务器删除，但在删除本机模板时出错！", 201104171008)
        << removed << both;
}

void TestPrintingServer::change()
{
    QFETCH(QString, action);
    QFETCH(QString, failing);
    QFETCH(QString, message);
    QFETCH(QStringList, serverAfter);
    QFETCH(QStringList, localAfter);

    // Both stores hold Note and Note(1) beside the account set's own template.
    QVERIFY(start(kAdmin));
    TDm1TemplateServer admin(*m_dm);
    TLocalTemplates local(m_dm->SqlConXiangGuanSeZhi());
    // Added through the same path as a real import, which needs an operator with the template
    // right.
    for (const QString name : {"Note", "Note(1)"})
        QVERIFY(AddTemplate(admin, local, "ShdMb", name, defaultShd()).ok());
    // The templates had to be added by the admin; only now does the operator without the right log
    // in, and start() refills the local store from the server. admin and local were built on the
    // old data module and are not used after this.
    if (failing == u"server") {
        m_dm.reset();
        QVERIFY(start(kNoRight));
    }

    TfrmDanJuMuBanXuanZe d(nullptr, m_dm.get());
    d.MuBanLeiXin = "ShdMb";
    d.LoadAll();
    auto *list = child<QListWidget>(&d, "lst1");
    // value(0) gives null if the name is not in the list, which the check below catches.
    list->setCurrentItem(list->findItems(kShd, Qt::MatchExactly).value(0));
    QVERIFY(list->currentItem());
    // Detached only after the list is loaded and the template selected, so the failure hits the
    // local half of the change and nothing before it.
    if (failing == u"local")
        QVERIFY(m_dm->SqlConXiangGuanSeZhi().detach());

    auto &p = m_state->prompts();
    QTemporaryDir dir;
    if (action == u"add") {
        QVERIFY(platform::report::defaults::templateFor("ShdMb").saveToFile(
            dir.filePath("Note.fr3"), nullptr));
        // Answers are queued before the click, because the click runs the whole action, prompts
        // included, before it returns.
        p.fileAnswers.push_back(dir.filePath("Note.fr3"));
        child<QPushButton>(&d, "btnJiaRuMuBan")->click();
    } else if (action == u"rename") {
        p.dialogHandlers.push_back([](QDialog *dlg) {
            dlg->findChild<QLineEdit *>("edtValue")->setText("新名");
            return int(QDialog::Accepted);
        });
        child<QPushButton>(&d, "btnXiuGaiMinCen")->click();
    } else {
        // Answers the confirmation with yes.
        p.questionAnswers.push_back(true);
        child<QPushButton>(&d, "btnShanChuMuBan")->click();
    }

    const QStringList messages = p.messages();
    if (message.isEmpty()) {
        QCOMPARE(messages, QStringList{});
    } else {
        QCOMPARE(messages.size(), 1);
        // Only the start is compared, since a reason may follow the message.
        QVERIFY2(messages.first().startsWith(message), qPrintable(messages.first()));
    }
    QCOMPARE(serverNames(), serverAfter);
    // The store was detached for the action and has to be open again before its names can be read.
    if (failing == u"local")
        QVERIFY(m_dm->ConToDyMbDb());
    QCOMPARE(localNames(*m_dm, "ShdMb"), localAfter);
    // The list shows what the local store took.
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    // Both sides are sorted, so the check covers which names are shown and not their order.
    shown.sort();
    QStringList expected = localAfter;
    expected.sort();
    QCOMPARE(shown, expected);
}

// A delivery note saved on the server, seeded with SQL.
static bool seedNote(testsupport::TestServer &server, bool approved = false)
{
    QStringList sql{
        "insert into wldwzl(id, dwmc) values ('201601010000001', '甲公司')",
        QStringLiteral("insert into shdzb(lsh, djbh, wldw, jsr, ywrq, lrsj, lry, djje, yx, ysh) "
                       "values ('L0001', 'SHD001', '甲公司', '默认员工', '2016-12-3', "
                       "current_timestamp, '默认员工', 123.45, 1, %1)")
            .arg(approved ? 1 : 0)};
    // Number, goods, price and quantity. The amounts are 2.5 × 10 = 25, 1.25 × 20 = 25 and 0.81 ×
    // 5 = 4.05, together 54.05. The master row holds 123.45 instead, so a print shows which of the
    // two the total comes from.
    const char *lines[][4] = {{"1", "螺丝钉", "2.5", "10"},
                              {"2", "内六方螺栓", "1.25", "20"},
                              {"3", "平垫圈", "0.81", "5"}};
    // Placeholders %3 and %4 appear twice, so the database works out each amount from the same
    // price and quantity it stores.
    for (const auto &l : lines)
        sql << QStringLiteral("insert into shdcb(lsh, xh, spmc, dw, dj, sl, je) values "
                              "('L0001', %1, '%2', '个', %3, %4, %3 * %4)")
                   .arg(l[0], QString::fromUtf8(l[1]), l[2], l[3]);
    return server.runSql(kZt, sql);
}

// Answers the chooser: the delivery-note template, `printer`, then `button`.
static void answerChooser(testsupport::ScriptedPrompts &p, const QString &printer,
                          const QString &button)
{
    p.dialogHandlers.push_back([printer, button](QDialog *d) {
        auto *chooser = qobject_cast<TfrmDanJuMuBanXuanZe *>(d);
        if (!chooser)
            return int(QDialog::Rejected);
        // The handler fills the list itself, since the template can be selected only once it is
        // there.
        chooser->LoadAll();
        auto *list = child<QListWidget>(d, "lst1");
        list->setCurrentItem(list->findItems(kShd, Qt::MatchExactly).value(0));
        child<QComboBox>(d, "Cbb1")->setCurrentText(printer);
        screenshot(d, "print-template-chooser.png");
        child<QPushButton>(d, button)->click();
        // The button has closed the dialog by now; its own result is passed on, so cancelling and
        // printing differ as they would for a user.
        return d->result();
    });
}

// The seeded note as pdftotext reads the PDF: customer, every line, the capital figures of
// the amount, and blank lines 4 to 10 padding the three lines to the default minimum.
static void checkPrintedNote(const QString &pdf)
{
    QProcess text;
    // The -layout option keeps text in its place on the page, and the last argument sends the
    // result to standard output.
    text.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY2(text.waitForFinished(30000), "pdftotext did not finish");
    // Compared exactly: 角, 金 and 户 must not come out as the radicals that share their glyphs.
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The amount in capitals is 54.05, the sum of the three lines and not the 123.45 of the master
    // row.
    for (const QString &s : QStringList{"客户名称：甲公司", "金额", "SHD001", "螺丝钉",
                                        "内六方螺栓", "平垫圈", "伍拾肆元零伍分整"})
        QVERIFY2(printed.contains(s), qPrintable(s + " missing in:\n" + printed));
    // The number must stand alone between line breaks, so digits inside a price or the note's
    // number do not count as a blank line.
    for (int n = 4; n <= 10; ++n)
        QVERIFY2(QRegularExpression(QStringLiteral("(^|\\n)\\s*%1\\s*(\\n|$)").arg(n))
                     .match(printed)
                     .hasMatch(),
                 qPrintable(QString::number(n)));
}

void TestPrintingServer::listPrints_data()
{
    QTest::addColumn<bool>("approved");
    QTest::addColumn<bool>("printRight");
    QTest::addColumn<QString>("button"); // of the chooser
    QTest::addColumn<QString>("message");
    QTest::newRow("approved: printed to a PDF file") << true << true << "btnDaYin" << QString();
    QTest::newRow("approved: previewed") << true << true << "btnYuLan" << QString();
    // The unapproved note is refused although the operator holds the print right.
    QTest::newRow("not approved") << false << true << "btnDaYin"
                                  << clienttest::infoText("此单据未审核，不能打印！");
    // Approved, so the missing right is the only thing that can stop this print.
    QTest::newRow("no print right, asked after the chooser")
        << true << false << "btnDaYin" << clienttest::infoText("当前用户没有“打印”权限！");
    QTest::newRow("chooser cancelled") << true << true << "btnQuXiao" << QString();
}

// The management window's "打印" on the selected note: the chooser, the print right, the
// note read again from the server and its approval, then the print window.
void TestPrintingServer::listPrints()
{
    QFETCH(bool, approved);
    QFETCH(bool, printRight);
    QFETCH(QString, button);
    QFETCH(QString, message);
    // Seeded before the login and the window, so the first load already finds the note.
    QVERIFY(seedNote(*m_server, approved));
    QVERIFY(start(kAdmin));
    // Right 13 is the character at index 12. It is taken after start(), which sets every right,
    // and only from the client's copy.
    if (!printRight)
        CurUser.QuanXian[13 - 1] = u'0';
    TFrmSonHuoDanGuanLi w(*m_dm);
    w.ChuShiZhi();
    w.show();
    auto *grid = child<platform::grid::DataGrid>(&w, "DbGrdEhZb");
    // The rows arrive from the server after the window is shown; selecting row 0 earlier would
    // select nothing.
    QTRY_COMPARE(grid->dataPacket().rowCount(), 1);
    grid->setCurrentRow(0);
    auto &p = m_state->prompts();
    answerChooser(p, QString::fromUtf16(PdfFilePrinter), button);
    QTemporaryDir out;
    const QString pdf = out.filePath("note.pdf");
    // A file name is asked for only when the print goes through, so an answer is queued for that
    // case alone and must be used up.
    const bool printed = message.isEmpty() && button == "btnDaYin";
    if (printed)
        p.fileAnswers.push_back(pdf);
    int pages = 0;
    double zoom = 0;
    const bool previewed = message.isEmpty() && button == "btnYuLan";
    if (previewed) {
        // Queued behind the chooser's handler, so it meets the second dialog. Capturing by
        // reference is fine because it runs during the click below, while pages and zoom still
        // exist.
        p.dialogHandlers.push_back([&](QDialog *d) {
            auto *preview = qobject_cast<TFrmSonHuoDanDaYin *>(d);
            if (!preview)
                return int(QDialog::Rejected);
            preview->show();
            preview->resize(1100, 760);
            pages = preview->Preview()->pageCount();
            screenshot(preview, "delivery-note-print-preview.png");
            // The zoom is set through the box, as a user would, and then read from the preview:
            // 200% must give 2.0.
            child<QComboBox>(d, "Cbb1")->setCurrentText("200%");
            zoom = preview->Preview()->zoom();
            preview->close();
            return int(QDialog::Rejected);
        });
    }
    child<QPushButton>(&w, "btnDaYin")->click();
    QCOMPARE(p.messages(), message.isEmpty() ? QStringList{} : QStringList{message});
    QVERIFY(p.dialogHandlers.empty()); // the chooser came first in every case
    QVERIFY(p.fileAnswers.empty());
    // Checked for every row: a refusal, a preview or a cancelled chooser must not leave a file.
    QCOMPARE(QFile::exists(pdf), printed);
    if (printed)
        checkPrintedNote(pdf);
    // Three lines padded to ten fit on a single page. Without a preview both values keep their
    // initial 0.
    QCOMPARE(pages, previewed ? 1 : 0);
    QCOMPARE(zoom, previewed ? 2.0 : 0.0);
    w.close();
}

void TestPrintingServer::entryWindowPrints_data()
{
    QTest::addColumn<bool>("approved");
    QTest::addColumn<bool>("printRight");
    QTest::addColumn<QString>("button"); // of the chooser
    QTest::addColumn<QString>("message");
    QTest::newRow("approved: printed to a PDF file") << true << true << "btnDaYin" << QString();
    QTest::newRow("not approved") << false << true << "btnDaYin"
                                  << clienttest::infoText("此单据未审核，不能打印！");
    // This window takes the name of the right from QuanXianMinCen, so the expected text is built
    // the same way.
    QTest::newRow("no print right, asked after the chooser")
        << true << false << "btnDaYin"
        << clienttest::infoText("当前用户没有“" + QuanXianMinCen(13) + "”权限！");
    QTest::newRow("chooser cancelled") << true << true << "btnQuXiao" << QString();
}

// The entry window's "打印" in view mode: the chooser, then the print window on the note it
// shows, read again from the server; the window stays open.
void TestPrintingServer::entryWindowPrints()
{
    QFETCH(bool, approved);
    QFETCH(bool, printRight);
    QFETCH(QString, button);
    QFETCH(QString, message);
    QVERIFY(seedNote(*m_server, approved));
    QVERIFY(start(kAdmin));
    if (!printRight)
        CurUser.QuanXian[13 - 1] = u'0';
    TFrmSonHuoDanXinXi w(*m_dm);
    // Mode and note key have to be set before ChuShiZhi, which starts the loading of the note.
    w.DanJuXianShiFangShi = 1;
    w.fLSH = "L0001";
    w.ChuShiZhi();
    w.show();
    // Waits until the customer is shown, the sign that the note has been loaded.
    QTRY_COMPARE(child<QLineEdit>(&w, "EdtWangLaiDanWei")->text(), QStringLiteral("甲公司"));
    auto &p = m_state->prompts();
    answerChooser(p, QString::fromUtf16(PdfFilePrinter), button);
    QTemporaryDir out;
    const QString pdf = out.filePath("note.pdf");
    // Queued for every row, unlike in listPrints; the rows that do not print drop it at the end.
    p.fileAnswers.push_back(pdf);
    // The button is addressed by its position, so its caption is checked before the click.
    QCOMPARE(w.button(4)->text(), QStringLiteral("打印"));
    w.button(4)->click();
    QCOMPARE(p.messages(), message.isEmpty() ? QStringList{} : QStringList{message});
    QVERIFY(p.dialogHandlers.empty()); // the chooser came first in every case
    QVERIFY(w.isVisible());
    const bool printed = message.isEmpty() && button == "btnDaYin";
    QCOMPARE(QFile::exists(pdf), printed);
    // The file is read only if it was printed; otherwise the unused answer is removed.
    if (printed)
        checkPrintedNote(pdf);
    else
        p.fileAnswers.clear();
    w.close();
}

// "保存/审核/打印" of a new note: saved, approved, then printed from what the server holds.
void TestPrintingServer::saveApprovePrint()
{
    // Needed for the customer 甲公司, whom the new note names; the seeded note itself is not touched
    // here.
    QVERIFY(seedNote(*m_server));
    QVERIFY(start(kAdmin));
    // Two decimals for price, quantity and amount, so the amount prints as 70.00.
    XtszInfo.DanJiaXiaoSu = XtszInfo.SuLiangXiaoSu = XtszInfo.JinEXiaoSu = 2;
    TFrmSonHuoDanXinXi w(*m_dm);
    // Mode 2 opens the window for a new note, so no key is set.
    w.DanJuXianShiFangShi = 2;
    w.ChuShiZhi();
    w.show();
    // The window fills in the note's number itself; the entries below wait until it is there.
    QTRY_VERIFY(!child<QLineEdit>(&w, "EdtDjbh")->text().isEmpty());
    child<QLineEdit>(&w, "EdtWangLaiDanWei")->setText(QStringLiteral("甲公司"));
    TMyStringGrid2Model &g = w.StrGrd1()->Content();
    // Cells are addressed by column title and row. The amount is left out, so the printed 70.00
    // shows that it was worked out from 0.35 × 200.
    g.SetCellValue(QStringLiteral("商品名称"), 1, QStringLiteral("六方螺母"));
    g.SetCellValue(QStringLiteral("单价"), 1, QStringLiteral("0.35"));
    g.SetCellValue(QStringLiteral("数量"), 1, QStringLiteral("200"));
    auto &p = m_state->prompts();
    answerChooser(p, QString::fromUtf16(PdfFilePrinter), "btnDaYin");
    QTemporaryDir out;
    const QString pdf = out.filePath("new.pdf");
    p.fileAnswers.push_back(pdf);
    // The same position as the print button of view mode; here it saves, approves and prints in
    // one click.
    w.button(4)->click();
    // Saving reports itself, while approval and printing stay silent. An unapproved note would
    // have added the refusal to the list.
    QCOMPARE(p.messages(), QStringList{clienttest::infoText("保存成功！")});
    QVERIFY(p.dialogHandlers.empty());
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY2(text.waitForFinished(30000), "pdftotext did not finish");
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // 70.00 and 柒拾元整 are the same amount in figures and in capitals, and both must come from the
    // new line.
    for (const QString &s : QStringList{"甲公司", "六方螺母", "70.00", "柒拾元整", "金额"})
        QVERIFY2(printed.contains(s), qPrintable(s + " missing in:\n" + printed));
    w.close();
}

QTEST_MAIN(TestPrintingServer)
#include "tst_printing_server.moc"
