/*
 * Drives the account-set chooser against a fake server inside a temporary program folder. Test
 * rows become a data packet in XML, the fake server returns it for smGetZtLst, and the chooser
 * fetches it through a connected TDm1 and shows it in its grid. The tests share the globals
 * AppInfo, ZtInfo and AskOnClose, so each one points AppInfo at its own folder first. The
 * connection must stand before the chooser is initialised and shown. What is checked is the
 * current row, the messages, the chosen set in ZtInfo, and which local folders remain.
 */
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "client/shell/ZangTaoXuanZe.h"
#include "client/shell/ZuCuangKou.h"
#include "platform/db/DataPacket.h"
#include "platform/grid/DataGrid.h"
#include "shared/IniUtils.h"
#include "shared/SCCanSuLei.h"
#include "tests/client/shell/FakeServerLink.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/WidgetChild.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using platform::OleVariant;
using platform::db::DataPacket;
using platform::db::FieldType;

namespace {

// "name:folder" entries become the server's list; "fail" makes the call fail.
QString listXml(const QStringList &sets, const OleVariant &created = OleVariant::null())
{
    // Rows are filled by position, so the values below must keep the order of these fields.
    DataPacket p;
    p.fields = {{"ZTM", FieldType::String, 50, 0},
                {"ZTDIR", FieldType::String, 50, 0},
                {"JLRQ", FieldType::Timestamp, 0, 0},
                {"BZ", FieldType::String, 100, 0}};
    // The entry "一号:zt001" is split at the colon into the name "一号" and the folder "zt001". All
    // rows share the same creation time, which is null unless a test passes one.
    for (const QString &s : sets)
        p.rows << QList<OleVariant>{OleVariant(s.section(':', 0, 0)),
                                    OleVariant(s.section(':', 1, 1)), created,
                                    OleVariant(QString())};
    return p.toXml();
}

// A server whose account-set list is `xml`.
std::shared_ptr<fake::FakeServer> listingServer(const QString &xml)
{
    auto server = std::make_shared<fake::FakeServer>();
    // The handler keeps its own copy of the XML, since it runs long after this function has
    // returned.
    server->on("smGetZtLst", [xml](const OleVariant &, OleVariant &out) {
        TsmGetZtLst_Out o;
        o.ZtLst = xml;
        out = o.ToOle();
        return true;
    });
    server->answerEmptyPolls();
    return server;
}

} // namespace

class TestChooser final : public QObject
{
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
    void failedListClosesTheDialog();
    void enterEntersAndDatesFit();
};

void TestChooser::choose_data()
{
    // An empty chosenDir marks a row in which entering is refused. The row then names the expected
    // message, and the dialog must stay open.
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<QString>("last"); // stored last account set
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<QString>("message"); // after pressing "进入当前账套"
    QTest::addColumn<QString>("chosenDir");

    // The stored "DEMO" has to find "Demo", the second entry, so row 1 becomes current and zt002
    // is entered without any selection by the user.
    QTest::newRow("last one is current, case ignored")
        << QStringList{"一号:zt001", "Demo:zt002"} << "DEMO" << 1 << ""
        << "zt002";
    QTest::newRow("unknown last one leaves the first")
        << QStringList{"一号:zt001", "二号:zt002"} << "旧账套" << 0 << ""
        << "zt001";
    QTest::newRow("no last one") << QStringList{"一号:zt001"} << "" << 0 << ""
                                 << "zt001";
    // With no rows the grid has no current row, -1, and pressing the button gives a message
    // instead of a choice.
    QTest::newRow("empty list") << QStringList{} << "" << -1 << "友情提示：|没有登录的账套"
                                << "";
    // The folder name comes from the server and would lead out of the data folder, so it must be
    // refused before any folder is made from it.
    QTest::newRow("unsafe folder name refused") << QStringList{"坏:../../escape"} << "" << 0
                                                << "友情提示：|账套文件夹名称不合规范：../../escape"
                                                << "";
}

void TestChooser::choose()
{
    QFETCH(QStringList, sets);
    QFETCH(QString, last);
    QFETCH(int, currentRow);
    QFETCH(QString, message);
    QFETCH(QString, chosenDir);

    QTemporaryDir root;
    AppInfo = MakeAppInfo(root.path(), QString());
    QVERIFY(QDir().mkpath(AppInfo.SetPath));
    QVERIFY(QDir().mkpath(AppInfo.AppPath + "defzt"));
    QVERIFY(QDir().mkpath(AppInfo.DataPath + "ZT001")); // the server's zt001, other case
    // No data row lists a folder of this name, so it must disappear in every row, even when the
    // server's list is empty.
    QVERIFY(QDir().mkpath(AppInfo.DataPath + "gone"));
    if (!last.isEmpty())
        QVERIFY(IniWriteString("LastZangTao", "LastZangTao", last, AppInfo.IniFile));
    // Clears what an earlier row chose; otherwise the check for an empty path after a refusal
    // could fail on old values.
    ZtInfo = TZtInfo{};

    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    auto server = listingServer(listXml(sets));
    // The chooser is declared after this object and is therefore destroyed before it.
    TDm1 dm(fake::linkFactory(server));
    // The answer is queued before connecting, so it is ready if the connection asks for its
    // settings.
    prompts.dialogHandlers.push_back(fake::settingsAnswer());
    QVERIFY(dm.dmConToServer());

    TFrmZangTaoXuanZe chooser;
    chooser.ChuShiZhi();
    chooser.show();
    QCOMPARE(chooser.DbGrd1()->dataPacket().rowCount(), int(sets.size()));
    QCOMPARE(chooser.DbGrd1()->currentRow(), currentRow);
    // Local folders of account sets the server no longer has are gone; case does not count.
    QVERIFY(QFileInfo(AppInfo.DataPath + "ZT001").isDir() || !sets.join(',').contains("zt001"));
    QVERIFY(!QFileInfo::exists(AppInfo.DataPath + "gone"));

    testsupport::child<QPushButton>(&chooser, "btn1")->click();
    // All messages are joined, so an unexpected extra one fails the comparison too; an empty
    // string demands that none was shown.
    QCOMPARE(prompts.messages().join('\n'), message);
    // HadSelect and the visibility are two sides of one result: a choice sets the flag and closes
    // the dialog, a refusal does neither.
    QCOMPARE(chooser.HadSelect, !chosenDir.isEmpty());
    QCOMPARE(chooser.isVisible(), chosenDir.isEmpty());
    if (!chosenDir.isEmpty()) {
        QCOMPARE(ZtInfo.DirName, chosenDir);
        QVERIFY(QFileInfo(ZtInfo.Path).isDir());
        // The name and not the folder is stored, which is the value the "last" column feeds in to
        // pick the current row.
        QCOMPARE(IniReadString("LastZangTao", "LastZangTao", AppInfo.IniFile, {}), ZtInfo.Name);
        // The grid's layout is kept for the next time.
        QVERIFY(QFileInfo::exists(AppInfo.SetPath + "ztxzSnamedg1.db"));
    } else {
        QVERIFY(ZtInfo.Path.isEmpty());
        // Climbing two levels up from the data folder is what "../../escape" would do; nothing may
        // have been created there.
        QVERIFY(!QFileInfo::exists(root.filePath("escape")));
    }
    AskOnClose = false;
    dm.CloseDm();
}

void TestChooser::failedListClosesTheDialog()
{
    QTemporaryDir root;
    AppInfo = MakeAppInfo(root.path(), QString());
    QVERIFY(QDir().mkpath(AppInfo.SetPath));
    // This folder would be a candidate for clean-up if the failed call were mistaken for an empty
    // list.
    QVERIFY(QDir().mkpath(AppInfo.DataPath + "zt001"));
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    auto server = std::make_shared<fake::FakeServer>();
    // The handler returns false and leaves the output untouched, so the call itself fails; that
    // differs from an empty list, which succeeds with no rows.
    server->on("smGetZtLst", [](const OleVariant &, OleVariant &) { return false; });
    TDm1 dm(fake::linkFactory(server));
    prompts.dialogHandlers.push_back(fake::settingsAnswer());
    QVERIFY(dm.dmConToServer());
    TFrmZangTaoXuanZe chooser;
    chooser.ChuShiZhi();
    chooser.show();
    QVERIFY(prompts.messages().contains("友情提示：|取得账套列表失败!"));
    // The message is expected as soon as show returns, while the closing is waited for, as it may
    // need the event loop.
    QTRY_VERIFY(!chooser.isVisible());
    QVERIFY(!chooser.HadSelect);
    // A failed list deletes nothing.
    QVERIFY(QFileInfo(AppInfo.DataPath + "zt001").isDir());
    AskOnClose = false;
    dm.CloseDm();
}

// Enter on the list enters the current account set as a double-click does; the creation
// time is shown whole.
void TestChooser::enterEntersAndDatesFit()
{
    QTemporaryDir root;
    AppInfo = MakeAppInfo(root.path(), QString());
    QVERIFY(QDir().mkpath(AppInfo.SetPath));
    QVERIFY(QDir().mkpath(AppInfo.AppPath + "defzt"));
    ZtInfo = TZtInfo{};
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    // The time has a nonzero value in each part, so a display that dropped the seconds or the
    // whole time would be noticed.
    auto server =
        listingServer(listXml({"一号:zt001", "二号:zt002"},
                              OleVariant(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)))));
    TDm1 dm(fake::linkFactory(server));
    prompts.dialogHandlers.push_back(fake::settingsAnswer());
    QVERIFY(dm.dmConToServer());

    TFrmZangTaoXuanZe chooser;
    chooser.ChuShiZhi();
    chooser.show();
    platform::grid::DataGrid *grid = chooser.DbGrd1();
    QTableView *view = grid->view();
    // The column is looked up by field name, so the test does not depend on its position; -1 means
    // not found.
    int jlrq = -1;
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->column(c).fieldName.compare("JLRQ", Qt::CaseInsensitive) == 0)
            jlrq = c;
    }
    QVERIFY(jlrq >= 0);
    QCOMPARE(grid->columnTitle(jlrq), QString("建立时间"));
    const QString shown = view->model()->index(0, jlrq).data().toString();
    QVERIFY2(shown.contains("23:59:58"), qPrintable(shown));
    // The column must be strictly wider than the text measured in the view's own font, or the end
    // of the time would be cut off.
    QVERIFY2(view->columnWidth(jlrq) > view->fontMetrics().horizontalAdvance(shown),
             qPrintable(QString::number(view->columnWidth(jlrq))));

    // The second row is chosen on purpose: row 0 is current by default, so only zt002 proves that
    // Enter uses the current row.
    grid->setCurrentRow(1);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(chooser.HadSelect);
    QVERIFY(!chooser.isVisible());
    QCOMPARE(ZtInfo.DirName, QString("zt002"));
    QVERIFY(prompts.messages().isEmpty());
    AskOnClose = false;
    dm.CloseDm();
}

QTEST_MAIN(TestChooser)
#include "tst_chooser.moc"
