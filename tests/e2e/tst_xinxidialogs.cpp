// The record dialogs and the classification chooser against a real server on loopback:
// client A saves through a dialog, client B's windows receive the change command with the
// row read back; refused saves, the "save and add the next" loop, records gone meanwhile,
// the operator renaming himself, and choosing or adding a class.

#include "client/basedata/BaseDataWindows.h"
#include "client/basedata/CaKanXuanZeBase.h"
#include "client/basedata/FenLeiXuanZe.h"
#include "client/basedata/JiBenZiLiaoGuanLiBase.h"
#include "client/basedata/SangPinZiLiaoXinXi.h"
#include "client/basedata/WangLaiDanWeiXinXi.h"
#include "client/basedata/YuanGonZiLiaoXinXi.h"
#include "client/shell/WindowCatalog.h"
#include "platform/db/DataPacket.h"
#include "shared/CommandNumbers.h"
#include "shared/IniUtils.h"
#include "shared/MD5.h"
#include "tests/client/shell/ClientFixture.h"
#include "tests/support/TestServer.h"
#include "tests/support/WidgetChild.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

using platform::OleVariant;
using platform::db::DataPacket;
using namespace clienttest;

namespace {

// All the SQL these tests run, through runSql or rows, goes to this one database, so a row put in
// by a test is also what the dialogs find.
const QString kZt = QStringLiteral("zt001");
const QString kSecond = QStringLiteral("王五");
// The part before the bar is the same text that initTestCase sets as the application name, so the
// two have to change together.
const QString kSaved = QStringLiteral("TallyvanTest|保存成功！");

QString info(const QString &text)
{
    return infoText(text);
}

// Plays one of client B's open lists. It keeps only the two record commands, so that other
// commands arriving through ExecuteCmd cannot upset the tests that wait for exactly one entry.
class RecordingWindow final : public TFrmBase
{
public:
    QList<TCommandInfo> received;
    void ExecuteCmd(const TCommandInfo &Cmd) override
    {
        if (Cmd.MessageID == cmd::RecordAdded || Cmd.MessageID == cmd::RecordModified)
            received.append(Cmd);
    }
};

// One logged-in client with its own data module. A failure does not throw: it only leaves ok
// false, so init has to check ok before a test uses dm.
struct Client
{
    Client(ProgramState &state, quint16 port, const QString &name) : dm(std::make_unique<TDm1>())
    {
        ok = state.connectOnLoopback(*dm, port);
        QString text;
        // The login is tried only when the connection succeeded. It sends the digest of an empty
        // password, so an operator used here must have been created without one.
        ok = ok && dm->dmDenLuYanZen(name, MD5StringHex(QString()), text);
    }
    std::unique_ptr<TDm1> dm;
    bool ok = false;
};

// The kind comes from the data rows of saveReachesTheOtherClient. Any text other than "wldw" or
// "ygzl" gives the product dialog, so a new kind needs its own branch here or it would quietly
// test products.
std::unique_ptr<TFrmJiBenZiLiaoXinXiBase> makeDialog(const QString &kind, TDm1 &dm)
{
    if (kind == u"wldw")
        return std::make_unique<TFrmWangLaiDanWeiXinXi>(dm);
    if (kind == u"ygzl")
        return std::make_unique<TFrmYuanGonZiLiaoXinXi>(dm);
    return std::make_unique<TFrmSangPinZiLiaoXinXi>(dm);
}

using testsupport::child;

QString edit(QWidget *w, const char *name)
{
    auto *e = child<QLineEdit>(w, QString::fromLatin1(name));
    return e ? e->text() : QStringLiteral("<none>");
}

// setText replaces the whole content and emits textChanged but not textEdited. The boxes are
// filled in the order of their names, since QMap sorts its keys, not in the order a test writes
// them.
void type(QWidget *w, const QMap<QString, QString> &texts)
{
    for (auto it = texts.begin(); it != texts.end(); ++it)
        child<QLineEdit>(w, it.key())->setText(it.value());
}

// click() runs the save before it returns, so the tests look at prompts, visibility and rows right
// after it. On a disabled button click() does nothing, and those checks would then fail.
void save(QWidget *w)
{
    child<QPushButton>(w, QStringLiteral("btn1"))->click();
}

// Screenshots go to $TALLYVAN_SCREENSHOT_DIR when it is set (run under a real display).
void screenshot(QWidget *w, const char *name)
{
    const QString dir = qEnvironmentVariable("TALLYVAN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // Gives the window system time to show and paint the window before it is grabbed.
    QTest::qWait(200);
    w->grab().save(QDir(dir).filePath(QString::fromLatin1(name)));
}

// The row travels as XML in the first element of the variant array, whose index is asked for and
// not assumed to be 0. Text that does not parse gives a default packet, so the caller's checks on
// the row fail and nothing empty is dereferenced.
DataPacket packetOf(const TCommandInfo &c)
{
    QString error;
    return DataPacket::fromXml(c.NeiRon.at(c.NeiRon.lowBound()).toString(), &error)
        .value_or(DataPacket{});
}

} // namespace

class TestXinXiDialogs final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void saveReachesTheOtherClient_data();
    void saveReachesTheOtherClient();
    void refusedSaveKeepsWhatWasTyped();
    void saveAndAddTheNext();
    void recordGoneBeforeReading();
    void recordGoneBeforeSaving();
    void invalidModeCloses();
    void operatorRenamesHimself();
    void chooserShowsAndReturnsTheClass();
    void chooserAddsClasses();
    void chooserPaintsItsProgress();
    void dialogTakesTheChosenClass();
    void pickDialogFlows();

private:
    // Waits until the dialog's deferred reading ran (lbl1 carries the caption).
    static bool ready(QWidget *dialog)
    {
        // The label is looked up once. If it does not exist the condition stays false, and the
        // caller's QVERIFY fails after the five seconds without a null pointer being used.
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("lbl1"));
        return QTest::qWaitFor([&] { return label && !label->text().isEmpty(); }, 5000);
    }
    QStringList rows(const QString &sql);

    // Declared from what is used to what uses it: the clients connect through the state to the
    // server. Reverse destruction therefore ends with the state and then the server, as cleanup
    // does by hand.
    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<ProgramState> m_state;
    std::unique_ptr<Client> m_a, m_b;
    std::unique_ptr<RecordingWindow> m_list; // one of B's lists
};

void TestXinXiDialogs::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("TallyvanTest"));
}

// Runs before each test and each data row. Every one gets a new server and database, which is why
// the tests can reuse short ids such as '1' or 'a' and compare whole lists of messages.
void TestXinXiDialogs::init()
{
    m_server = std::make_unique<testsupport::TestServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    QString error;
    // The second operator gets the fixed id 21, which operatorRenamesHimself relies on, and an
    // empty password, which the Client constructor logs in with.
    QVERIFY2(m_server->addOperator(kZt, QStringLiteral("21"), kSecond, QString(),
                                   testsupport::TestServer::allRights(), &error),
             qPrintable(error));
    m_state = std::make_unique<ProgramState>();
    // Has to be set before the clients are made, because their constructors connect at once.
    m_state->setConnectionPassword(m_server->password());
    // The program's operator (CurUser) is the one who logged in last: B's, whose polling
    // asks under that name.
    m_a = std::make_unique<Client>(*m_state, m_server->port(), QStringLiteral("默认员工"));
    m_b = std::make_unique<Client>(*m_state, m_server->port(), kSecond);
    QVERIFY(m_a->ok && m_b->ok);
    // Only B's timer is started here. B polls for commands with it, and that is how a change saved
    // by A gets to m_list.
    m_b->dm->tmr1().start(TDm1::DispatchIntervalMs);
    m_list = std::make_unique<RecordingWindow>();
    // Forgets whatever was shown while connecting and logging in, so that a test can compare the
    // complete list of messages with its own.
    m_state->prompts().shown.clear();
}

// A failed check in init returns at once, so either client may still be null here. Both data
// modules are closed before either is destroyed, and the server goes last because everything else
// depends on it.
void TestXinXiDialogs::cleanup()
{
    m_list.reset();
    if (m_a)
        m_a->dm->CloseDm();
    if (m_b)
        m_b->dm->CloseDm();
    m_a.reset();
    m_b.reset();
    m_state.reset();
    m_server.reset();
}

// Reads through a connection of its own, so a test sees what is really stored and not what a
// dialog believes it saved. A row becomes one text with its cells joined by bars, such as
// "华'南|a|2". A failed attach or query gives an empty list, which none of the expected lists here
// equals.
QStringList TestXinXiDialogs::rows(const QString &sql)
{
    platform::db::Database db;
    QString error;
    QStringList out;
    if (!db.attach(m_server->databasePath(kZt), {}, &error)) {
        qWarning() << error;
        return out;
    }
    const auto p = db.query(sql, {}, &error);
    for (int r = 0; p && r < p->rowCount(); ++r) {
        QStringList cells;
        // Null is spelled out to keep it apart from an empty text: the second employee in
        // saveAndAddTheNext has to read "乙||2016-01-05", with an empty xb and not a null one.
        for (int f = 0; f < p->fieldCount(); ++f)
            cells << (p->value(r, f).isNull() ? QStringLiteral("null") : p->value(r, f).toString());
        out << cells.join(u'|');
    }
    db.detach();
    return out;
}

// Each row names the dialog, its table, and two boxes with their columns. All three names contain
// an apostrophe, and the customer's double quotes too, so the value has to survive the SQL
// statement as well as the XML of the change command.
void TestXinXiDialogs::saveReachesTheOtherClient_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("nameEdit");
    QTest::addColumn<QString>("nameColumn");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extraEdit");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("extraColumn");
    QTest::addColumn<QString>("stored"); // the extra value as the table holds it

    // The address is 50 characters outside ASCII and is expected back at full length, so counting
    // bytes instead of characters somewhere on the way would show.
    QTest::newRow("customer") << "wldw"
                              << "wldwzl"
                              << "edtDwmc"
                              << "dwmc"
                              << "O'Neil 贸易\"公司\""
                              << "edtLxdz" << QString(50, u'路') << "lxdz" << QString(50, u'路');
    QTest::newRow("employee") << "ygzl"
                              << "ygzl"
                              << "EdtYgxm"
                              << "ygxm"
                              << "赵'六"
                              << "EdtSjhm"
                              << "13800138000"
                              << "sjhm"
                              << "13800138000";
    QTest::newRow("product") << "spzl"
                             << "spzl"
                             << "edtSpmc"
                             << "spmc"
                             << "螺丝'M6"
                             << "EdtDj"
                             << "12.5"
                             << "dj"
                             << "12.5";
}

// Takes one record through its whole life: A adds it, B's list receives it, A modifies it, B's
// list receives that, and A views it. The later steps use the id that the first save produced.
void TestXinXiDialogs::saveReachesTheOtherClient()
{
    QFETCH(QString, kind);
    QFETCH(QString, table);
    QFETCH(QString, nameEdit);
    QFETCH(QString, nameColumn);
    QFETCH(QString, name);
    QFETCH(QString, extraEdit);
    QFETCH(QString, extra);
    QFETCH(QString, extraColumn);
    QFETCH(QString, stored);
    // A global setting for the decimals of prices. With 2, the stored 12.5 is shown as "12.50"
    // when the product is opened again, which is checked further down. It is set before the
    // dialogs are made.
    XtszInfo.DanJiaXiaoSu = 2;

    auto add = makeDialog(kind, *m_a->dm);
    // Mode, target window and class path are all given before ChuShiZhi, and the dialog is shown
    // after it. The other tests keep the same order.
    add->DanJuXianShiFangShi = jbxx::Add;
    // The command carries this handle to B, where it comes back as CtrlFormHandle. Both clients
    // live in this one process, so B's list can be addressed directly.
    add->CmdFormHwnd = m_list->Handle();
    add->CurentLbPath = QStringLiteral("(所有)");
    add->fIsShowModal = true;
    add->ChuShiZhi();
    add->show();
    QVERIFY(ready(add.get()));
    // With the box ticked a successful save empties the dialog and leaves it open for the next
    // record. It is cleared here because the test expects the dialog to close.
    child<QCheckBox>(add.get(), QStringLiteral("chkAfterSaveAdd"))->setChecked(false);
    QVERIFY(add->windowTitle().endsWith(QStringLiteral(" @ 添加")));
    type(add.get(), {{nameEdit, name}, {extraEdit, extra}});
    save(add.get());
    QCOMPARE(m_state->prompts().messages(), QStringList{kSaved});
    QVERIFY(!add->isVisible());
    // The id is made while saving, as the test never sets one. The hidden dialog still exists, so
    // its IDValue can be read and used to look up the row.
    const QString id = add->IDValue;
    QCOMPARE(id.size(), 17);
    QCOMPARE(rows(QStringLiteral("select %1, %2 from %3 where id = '%4'")
                      .arg(nameColumn, extraColumn, table, id)),
             QStringList{name + u'|' + stored});

    // Delivery depends on B's polling, so the test waits and does not check at once. takeFirst
    // empties the list again, which lets the later wait for one entry mean the modification alone.
    QTRY_COMPARE_WITH_TIMEOUT(m_list->received.size(), 1, 10000);
    TCommandInfo got = m_list->received.takeFirst();
    QCOMPARE(got.MessageID, int(cmd::RecordAdded));
    QCOMPARE(got.Par1.toString(), table);
    QCOMPARE(got.CtrlFormHandle, m_list->Handle());
    DataPacket p = packetOf(got);
    QCOMPARE(p.rowCount(), 1);
    QCOMPARE(jbxx::packetText(p, 0, "id"), id);
    QCOMPARE(jbxx::packetText(p, 0, qPrintable(nameColumn)), name);

    // Modify what was added: the dialog reads it, the change goes out as 1135 and it closes.
    auto modify = makeDialog(kind, *m_a->dm);
    modify->DanJuXianShiFangShi = jbxx::Modify;
    modify->IDValue = id;
    modify->CmdFormHwnd = m_list->Handle();
    modify->ChuShiZhi();
    modify->show();
    QVERIFY(ready(modify.get()));
    QCOMPARE(edit(modify.get(), qPrintable(nameEdit)), name);
    QVERIFY(!child<QCheckBox>(modify.get(), QStringLiteral("chkAfterSaveAdd"))->isVisible());
    // The table holds 12.5, but the box shows the price with the two decimals set at the top of
    // this test.
    if (kind == u"spzl")
        QCOMPARE(edit(modify.get(), "EdtDj"), QStringLiteral("12.50"));
    if (kind == u"spzl")
        screenshot(modify.get(), "record-dialog-product.png");
    if (kind == u"wldw")
        screenshot(modify.get(), "record-dialog-customer.png");
    // Only the name is typed again; the second box keeps what the dialog read from the database.
    type(modify.get(), {{nameEdit, name + QStringLiteral("二")}});
    save(modify.get());
    QVERIFY(!modify->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(m_list->received.size(), 1, 10000);
    got = m_list->received.takeFirst();
    QCOMPARE(got.MessageID, int(cmd::RecordModified));
    p = packetOf(got);
    QCOMPARE(jbxx::packetText(p, 0, qPrintable(nameColumn)), name + QStringLiteral("二"));
    if (kind == u"ygzl")
        QCOMPARE(jbxx::packetText(p, 0, "mm"), QString());

    // View: read-only, nothing to save.
    auto view = makeDialog(kind, *m_a->dm);
    view->DanJuXianShiFangShi = jbxx::View;
    view->IDValue = id;
    view->ChuShiZhi();
    view->show();
    QVERIFY(ready(view.get()));
    QVERIFY(view->windowTitle().endsWith(QStringLiteral(" @ 查看")));
    QVERIFY(!child<QPushButton>(view.get(), QStringLiteral("btn1"))->isVisible());
    QVERIFY(child<QLineEdit>(view.get(), nameEdit)->isReadOnly());
    // The record was saved without choosing a class. Read back, its path is the root followed by
    // one backslash, unlike the bare "(所有)" that the add dialog was given.
    QCOMPARE(edit(view.get(), "EdtLbPath"), QStringLiteral("(所有)\\"));
    QVERIFY(m_state->prompts().unexpected.isEmpty());
}

// Covers both kinds of refusal in one dialog: a name that already exists in the table, then a name
// that is blank.
void TestXinXiDialogs::refusedSaveKeepsWhatWasTyped()
{
    QString error;
    QVERIFY2(m_server->runSql(kZt,
                              {QStringLiteral("insert into wldwzl(id, dwmc) values ('1', "
                                              "'甲公司')")},
                              &error),
             qPrintable(error));
    TFrmWangLaiDanWeiXinXi dialog(*m_a->dm);
    dialog.DanJuXianShiFangShi = jbxx::Add;
    dialog.ChuShiZhi();
    dialog.show();
    QVERIFY(ready(&dialog));
    type(&dialog, {{QStringLiteral("edtDwmc"), QStringLiteral("甲公司")},
                   {QStringLiteral("edtLxr"), QStringLiteral("李四")}});
    save(&dialog);
    QCOMPARE(m_state->prompts().messages(),
             QStringList{info(QStringLiteral("数据库中已存在相同记录！"))});
    QVERIFY(dialog.isVisible());
    // Being visible proves little by itself, since a dialog that is to add the next record stays
    // open after a successful save too. Only the texts still in the boxes show that the save was
    // refused and nothing was emptied.
    QCOMPARE(edit(&dialog, "edtDwmc"), QStringLiteral("甲公司"));
    QCOMPARE(edit(&dialog, "edtLxr"), QStringLiteral("李四"));

    // A check refuses before anything is sent, and keeps the input too.
    m_state->prompts().shown.clear();
    // Two spaces count as no name, so the check has to look at the trimmed text.
    type(&dialog, {{QStringLiteral("edtDwmc"), QStringLiteral("  ")}});
    save(&dialog);
    QCOMPARE(m_state->prompts().messages(),
             QStringList{info(QStringLiteral("单位名称不能为空！"))});
    QVERIFY(dialog.isVisible());
    QCOMPARE(edit(&dialog, "edtLxr"), QStringLiteral("李四"));
}

// Saves two employees in one dialog without reopening it, and compares what is emptied in between
// with what is kept.
void TestXinXiDialogs::saveAndAddTheNext()
{
    TFrmYuanGonZiLiaoXinXi dialog(*m_a->dm);
    dialog.DanJuXianShiFangShi = jbxx::Add;
    dialog.CurentLbPath = QStringLiteral("(所有)");
    dialog.ChuShiZhi();
    dialog.show();
    QVERIFY(ready(&dialog));
    auto *again = child<QCheckBox>(&dialog, QStringLiteral("chkAfterSaveAdd"));
    // In add mode the box starts out ticked here, without any setting having been written by the
    // test.
    QVERIFY(again->isVisible() && again->isChecked());
    child<QDateEdit>(&dialog, QStringLiteral("dtp1"))->setDate(QDate(2016, 1, 5));
    type(&dialog, {{QStringLiteral("EdtYgxm"), QStringLiteral("甲")},
                   {QStringLiteral("edtBz"), QStringLiteral("第一")}});
    save(&dialog);
    // Kept now because the second save puts its own id into IDValue.
    const QString first = dialog.IDValue;
    QVERIFY(dialog.isVisible());
    QCOMPARE(edit(&dialog, "EdtYgxm"), QString());
    QCOMPARE(edit(&dialog, "EdtLbPath"), QString());
    // Index -1 means that no entry is selected, so the second employee is stored with an empty xb
    // although the first one had the preset 男.
    QCOMPARE(child<QComboBox>(&dialog, QStringLiteral("cbbXb"))->currentIndex(), -1);
    type(&dialog, {{QStringLiteral("EdtYgxm"), QStringLiteral("乙")}});
    // Enter in the remark saves.
    child<QLineEdit>(&dialog, QStringLiteral("edtBz"))->setFocus();
    QTest::keyClick(child<QLineEdit>(&dialog, QStringLiteral("edtBz")), Qt::Key_Return);
    QCOMPARE(m_state->prompts().messages(), (QStringList{kSaved, kSaved}));
    // The ids grow as text in the order of saving. The query below relies on that when it sorts by
    // id and expects 甲 before 乙.
    QVERIFY(dialog.IDValue > first);
    // The date pickers are not emptied: the second employee keeps the first one's date.
    QCOMPARE(rows(QStringLiteral("select ygxm, xb, cast(csrq as varchar(10)) from ygzl where "
                                 "id in ('%1', '%2') order by id")
                      .arg(first, dialog.IDValue)),
             (QStringList{QStringLiteral("甲|男|2016-01-05"), QStringLiteral("乙||2016-01-05")}));
    dialog.reject();
    // The default passed is false, so a true result can only come from the ini file: the dialog
    // stored the state of the box under its own section.
    QVERIFY(IniReadBool(QStringLiteral("chkAfterSaveAdd"), QStringLiteral("YgzlXxSname"),
                        ZtInfo.IniFile, false));
}

// The dialog closes by itself when its record cannot be read, so the test waits for it to
// disappear and not for the caption that ready looks for. The apostrophe in the id also has to get
// through the lookup without breaking the statement.
void TestXinXiDialogs::recordGoneBeforeReading()
{
    TFrmSangPinZiLiaoXinXi dialog(*m_a->dm);
    dialog.DanJuXianShiFangShi = jbxx::Modify;
    dialog.IDValue = QStringLiteral("no'such");
    dialog.ChuShiZhi();
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 5000);
    QCOMPARE(m_state->prompts().messages(), QStringList{info(jbxx::RecordMissing)});
}

void TestXinXiDialogs::recordGoneBeforeSaving()
{
    QString error;
    QVERIFY(m_server->runSql(
        kZt, {QStringLiteral("insert into wldwzl(id, dwmc) values ('7', '丙')")}, &error));
    TFrmWangLaiDanWeiXinXi dialog(*m_a->dm);
    dialog.DanJuXianShiFangShi = jbxx::Modify;
    dialog.IDValue = QStringLiteral("7");
    dialog.ChuShiZhi();
    dialog.show();
    QVERIFY(ready(&dialog));
    QCOMPARE(edit(&dialog, "edtDwmc"), QStringLiteral("丙"));
    // The row disappears after the dialog has read it, so only the save can notice. The message is
    // the same as for a record missing at the start, but here the dialog stays open with the typed
    // text.
    QVERIFY(m_server->runSql(kZt, {QStringLiteral("delete from wldwzl where id = '7'")}, &error));
    type(&dialog, {{QStringLiteral("edtDwmc"), QStringLiteral("丁")}});
    save(&dialog);
    QCOMPARE(m_state->prompts().messages(), QStringList{info(jbxx::RecordMissing)});
    QVERIFY(dialog.isVisible());
    QCOMPARE(edit(&dialog, "edtDwmc"), QStringLiteral("丁"));
}

void TestXinXiDialogs::invalidModeCloses()
{
    TFrmWangLaiDanWeiXinXi dialog(*m_a->dm);
    // Stands for a mode the dialog does not know. It is refused in the deferred step after show,
    // so the test has to wait for the closing.
    dialog.DanJuXianShiFangShi = 7;
    dialog.ChuShiZhi();
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 5000);
    QCOMPARE(m_state->prompts().messages(),
             QStringList{info(QStringLiteral("载入参数选项错误！"))});
}

// CurUser is one global for both clients. Saving an employee must change its name only when the
// saved id is the operator's own, even though the dialog belongs to client A and CurUser was set
// by B's login.
void TestXinXiDialogs::operatorRenamesHimself()
{
    // The client runs as the last operator who logged in.
    QCOMPARE(CurUser.Name, kSecond);
    const QString self = CurUser.ID;
    QCOMPARE(self, QStringLiteral("21"));
    const QStringList admin = rows(QStringLiteral("select id from ygzl where ygxm = '默认员工'"));
    QCOMPARE(admin.size(), 1);
    // The other employee goes first. After that pass CurUser.Name must still be 王五; after the
    // second, with id 21, it must be 王五新.
    for (const QString &id : {admin.first(), self}) {
        TFrmYuanGonZiLiaoXinXi dialog(*m_a->dm);
        dialog.DanJuXianShiFangShi = jbxx::Modify;
        dialog.IDValue = id;
        dialog.ChuShiZhi();
        dialog.show();
        QVERIFY(ready(&dialog));
        type(&dialog,
             {{QStringLiteral("EdtYgxm"), edit(&dialog, "EdtYgxm") + QStringLiteral("新")}});
        save(&dialog);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(CurUser.Name, id == self ? kSecond + QStringLiteral("新") : kSecond);
    }
    // The operator's rights and digest stay as they were.
    QCOMPARE(rows(QStringLiteral("select kdl from ygzl where id = '%1'").arg(self)),
             QStringList{QStringLiteral("1")});
}

void TestXinXiDialogs::chooserShowsAndReturnsTheClass()
{
    QString error;
    // The values are key, name, parent key and depth. A top class has a null parent and depth 1,
    // so 'a1x' at depth 3 is reached through 'a1' and 'a'.
    QVERIFY(m_server->runSql(kZt,
                             {QStringLiteral("insert into wldwfl values ('a', 'A', null, 1)"),
                              QStringLiteral("insert into wldwfl values ('b', 'B', null, 1)"),
                              QStringLiteral("insert into wldwfl values ('a1', 'A1', 'a', 2)"),
                              QStringLiteral("insert into wldwfl values ('a1x', 'A1x', 'a1', 3)")},
                             &error));
    TfrmFenLeiXuanZe chooser(*m_a->dm);
    chooser.FlTb = QStringLiteral("wldwfl");
    // The key is given before show, which fills the tree and selects the matching node. Without a
    // key the root stays selected, as rootOnly shows further down.
    chooser.SelectedFenLei = QStringLiteral("a1x");
    chooser.show();
    QCOMPARE(chooser.selectedKey(), QStringLiteral("a1x"));
    QCOMPARE(chooser.selectedPath(), QStringLiteral("(所有)\\A\\A1\\A1x"));
    // The parent has to be open, or the preselected class would be hidden in a folded tree.
    QVERIFY(chooser.selectedNode()->parent()->isExpanded());
    // The two buttons add classes. FlTjQx is not set here, so they stay hidden; chooserAddsClasses
    // sets it and finds btn3 visible.
    QVERIFY(!child<QPushButton>(&chooser, QStringLiteral("btn3"))->isVisible());
    QVERIFY(!child<QPushButton>(&chooser, QStringLiteral("btn4"))->isVisible());
    child<QPushButton>(&chooser, QStringLiteral("btn1"))->click();
    QVERIFY(chooser.HadSelected);

    // The root has a path but an empty key, which lets callers tell "no class" from a real one.
    // Leaving through btn2 keeps HadSelected false.
    TfrmFenLeiXuanZe rootOnly(*m_a->dm);
    rootOnly.FlTb = QStringLiteral("wldwfl");
    rootOnly.show();
    QCOMPARE(rootOnly.selectedPath(), QStringLiteral("(所有)"));
    QCOMPARE(rootOnly.selectedKey(), QString());
    child<QPushButton>(&rootOnly, QStringLiteral("btn2"))->click();
    QVERIFY(!rootOnly.HadSelected);
}

// The progress panel is painted with each count while the tree fills, not only at the end.
void TestXinXiDialogs::chooserPaintsItsProgress()
{
    QString error;
    QStringList sql;
    // arg replaces both places of %1, so the first round inserts key p1 with name P1.
    for (int i = 1; i <= 4; ++i)
        sql << QStringLiteral("insert into ygfl values ('p%1', 'P%1', null, 1)").arg(i);
    QVERIFY(m_server->runSql(kZt, sql, &error));
    // Notes the label's text at the moment of each paint. The cast is allowed because the filter
    // is installed on that one label only, and returning false lets the painting go on. Declared
    // before the chooser, the log outlives the label it watches.
    struct PaintLog final : QObject
    {
        QStringList texts;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                texts << static_cast<QLabel *>(o)->text();
            return false;
        }
    } painted;
    TfrmFenLeiXuanZe chooser(*m_a->dm);
    chooser.FlTb = QStringLiteral("ygfl");
    child<QLabel>(&chooser, QStringLiteral("Panel1"))->installEventFilter(&painted);
    chooser.show();
    // The tree is complete when show returns, so there is nothing to wait for.
    QCOMPARE(chooser.tv1()->topLevelItem(0)->childCount(), 4);
    // Qt merges paint requests that wait for the event loop. Had the panel only been updated, the
    // earlier counts would be missing from the log; finding 1 to 4 shows that each was painted as
    // it was reached.
    for (int i = 1; i <= 4; ++i)
        QVERIFY2(
            painted.texts.contains(QStringLiteral("正在取得分类树，已到到（%1）个分类。").arg(i)),
            qPrintable(painted.texts.join(u'|')));
    QVERIFY(!child<QLabel>(&chooser, QStringLiteral("Panel1"))->isVisible());
    chooser.close();
}

void TestXinXiDialogs::chooserAddsClasses()
{
    QString error;
    QVERIFY(m_server->runSql(kZt, {QStringLiteral("insert into ygfl values ('a', 'A', null, 1)")},
                             &error));
    // Queues the reply for the next dialog that opens, so it has to be called before the click
    // that opens it. The name is captured by value because the handler runs after this function
    // has returned.
    auto answer = [this](const QString &name) {
        m_state->prompts().dialogHandlers.push_back([name](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("edtValue"))->setText(name);
            return int(QDialog::Accepted);
        });
    };
    TfrmFenLeiXuanZe chooser(*m_a->dm);
    chooser.FlTb = QStringLiteral("ygfl");
    // Set before show, so that the add buttons are offered.
    chooser.FlTjQx = 31;
    chooser.show();
    QVERIFY(child<QPushButton>(&chooser, QStringLiteral("btn3"))->isVisible());
    // A sibling of the root is refused before anything is asked.
    chooser.btn3Click();
    QCOMPARE(m_state->prompts().messages().last(),
             info(QStringLiteral("此为系统分类，不可添加同级分类！")));
    // A child of A, then a sibling of that child under A.
    chooser.tv1()->setCurrentItem(chooser.tv1()->topLevelItem(0)->child(0));
    // The spaces around the name are dropped and the apostrophe stays, as the path and the stored
    // row show.
    answer(QStringLiteral(" 华'南 "));
    chooser.btn4Click();
    QCOMPARE(m_state->prompts().messages().last(), info(QStringLiteral("分类添加成功！")));
    // The class just added becomes the selected one. The next btn3Click therefore adds beside 华'南
    // and not beside A.
    const QString child1 = chooser.selectedKey();
    QCOMPARE(chooser.selectedPath(), QStringLiteral("(所有)\\A\\华'南"));
    answer(QStringLiteral("华北"));
    chooser.btn3Click();
    const QString child2 = chooser.selectedKey();
    // The new keys grow as text, so sorting by lbbh gives the order of adding. Both rows have
    // parent a and depth 2, since the sibling takes over the parent and depth of the class it was
    // added beside.
    QVERIFY(child2 > child1);
    QCOMPARE(chooser.selectedPath(), QStringLiteral("(所有)\\A\\华北"));
    QCOMPARE(rows(QStringLiteral("select lbmc, flbh, cc from ygfl where lbbh in ('%1', '%2') "
                                 "order by lbbh")
                      .arg(child1, child2)),
             (QStringList{QStringLiteral("华'南|a|2"), QStringLiteral("华北|a|2")}));
    // The same name again under A is refused with the engine's reason mapped.
    answer(QStringLiteral("华北"));
    chooser.btn3Click();
    QCOMPARE(m_state->prompts().messages().last(),
             info(QStringLiteral("本级分类已存在相同的类别名称！")));
    // A refused addition leaves the selection where it was, on the class 华北 added before.
    QCOMPARE(chooser.selectedKey(), child2);
    QVERIFY(m_state->prompts().unexpected.isEmpty());
}

void TestXinXiDialogs::dialogTakesTheChosenClass()
{
    QString error;
    QVERIFY(m_server->runSql(kZt,
                             {QStringLiteral("insert into spfl values ('s', '五金', null, 1)"),
                              QStringLiteral("insert into spfl values ('s1', '螺丝', 's', 2)")},
                             &error));
    TFrmSangPinZiLiaoXinXi dialog(*m_a->dm);
    dialog.DanJuXianShiFangShi = jbxx::Add;
    // Written differently from the chooser's own root, "(所有)", so the path compared after the
    // choice can only have come from the chooser.
    dialog.CurentLbPath = QStringLiteral("所有\\");
    dialog.ChuShiZhi();
    dialog.show();
    QVERIFY(ready(&dialog));
    QCOMPARE(edit(&dialog, "EdtLbPath"), QStringLiteral("所有\\"));
    // Registered before the click, because btn3 runs the chooser as a dialog and returns only when
    // it is finished. The chooser is shown first, as its tree is filled by that.
    m_state->prompts().dialogHandlers.push_back([](QDialog *d) {
        auto *chooser = qobject_cast<TfrmFenLeiXuanZe *>(d);
        chooser->show();
        // Goes from the root to 五金 and on to 螺丝, the only child at each level.
        auto *node = chooser->tv1()->topLevelItem(0)->child(0)->child(0);
        chooser->tv1()->setCurrentItem(node);
        screenshot(chooser, "class-chooser.png");
        chooser->btn1Click();
        return chooser->result();
    });
    child<QPushButton>(&dialog, QStringLiteral("btn3"))->click();
    QCOMPARE(edit(&dialog, "EdtLbPath"), QStringLiteral("(所有)\\五金\\螺丝"));
    // The path is for the user, while the key beside it is what gets saved: the row must hold s1
    // in lbbh.
    QCOMPARE(edit(&dialog, "edtLbbh"), QStringLiteral("s1"));
    type(&dialog, {{QStringLiteral("edtSpmc"), QStringLiteral("M6")}});
    child<QCheckBox>(&dialog, QStringLiteral("chkAfterSaveAdd"))->setChecked(false);
    save(&dialog);
    QCOMPARE(rows(QStringLiteral("select lbbh from spzl where id = '%1'").arg(dialog.IDValue)),
             QStringList{QStringLiteral("s1")});
}

void TestXinXiDialogs::pickDialogFlows()
{
    QString error;
    QVERIFY(m_server->runSql(kZt,
                             {QStringLiteral("insert into wldwfl values ('a', 'A', null, 1)"),
                              QStringLiteral("insert into wldwfl values ('a1', 'A1', 'a', 2)"),
                              QStringLiteral("insert into wldwfl values ('a2', 'A2', 'a', 2)"),
                              QStringLiteral("insert into wldwfl values ('b', 'B', null, 1)")},
                             &error));
    // The pick dialog is told which list window, name column and class table to work with before
    // it is shown; here they are those of the customers.
    TFrmCaKanXuanZeBase pick(*m_a->dm);
    pick.GuaLiClass = QStringLiteral("TFrmWangLaiDanWeiGuanLi");
    pick.ZlFdName = QStringLiteral("dwmc");
    pick.FlTb = QStringLiteral("wldwfl");
    pick.show();
    auto &prompts = m_state->prompts();
    // Queues a chooser reply that walks down from the root by the names in path. An empty path
    // selects the root, and a step that matches no child leaves the walk where it is.
    auto chooseNode = [&prompts](QStringList path) {
        prompts.dialogHandlers.push_back([path](QDialog *d) {
            auto *chooser = qobject_cast<TfrmFenLeiXuanZe *>(d);
            chooser->show();
            QTreeWidgetItem *node = chooser->tv1()->topLevelItem(0);
            for (const QString &step : path) {
                for (int i = 0; i < node->childCount(); ++i) {
                    if (node->child(i)->text(0) == step) {
                        node = node->child(i);
                        break;
                    }
                }
            }
            chooser->tv1()->setCurrentItem(node);
            chooser->btn1Click();
            return chooser->result();
        });
    };

    // "名称" is chosen at first and needs a name.
    QVERIFY(child<QRadioButton>(&pick, QStringLiteral("RBtnMinCen"))->isChecked());
    pick.btn3Click();
    QCOMPARE(prompts.messages().last(), info(QStringLiteral("名称不能为空！")));
    // Switching to the class option changes which input btn3 demands: a class must be chosen now,
    // and the root does not count as one.
    child<QRadioButton>(&pick, QStringLiteral("RBtnFenLei"))->setChecked(true);
    pick.btn3Click();
    QCOMPARE(prompts.messages().last(), info(QStringLiteral("要选择一个分类！不能为：(所有)")));
    QVERIFY(pick.isVisible() && !pick.HadSelect);

    // The root is no class to filter by.
    chooseNode({});
    pick.btn1Click();
    // Only the beginning is compared, as the message goes on after the path. What matters is that
    // the key box stays empty.
    QVERIFY(prompts.messages().last().startsWith(info(QStringLiteral("所选择分类为：(所有) "))));
    QCOMPARE(edit(&pick, "EdtLbbh"), QString());
    chooseNode({QStringLiteral("A")});
    pick.btn1Click();
    QCOMPARE(edit(&pick, "EdtLbPath"), QStringLiteral("(所有)\\A"));
    QCOMPARE(edit(&pick, "EdtLbbh"), QStringLiteral("a"));
    // Holds the chosen class and the classes below it, each key in quotes and separated by commas.
    // For A that is a, a1 and a2; b is left out because it stands beside A.
    QCOMPARE(edit(&pick, "EdtFlQuan"), QStringLiteral("'a','a1','a2'"));

    // A name picked from the customer list goes into the name box without switching the
    // choice.
    QVERIFY(m_server->runSql(
        kZt, {QStringLiteral("insert into wldwzl(id, dwmc) values ('1', '甲''公司')")}, &error));
    WindowCatalog catalog;
    // The customer windows have to be registered in the catalog in scope before btn5 opens the
    // list.
    ScopedWindowCatalog scope(&catalog);
    RegisterBaseDataWindows(catalog);
    prompts.dialogHandlers.push_back([](QDialog *d) {
        auto *list = qobject_cast<TFrmJiBenZiLiaoGuanLiBase *>(d);
        // If some other dialog turns up it is rejected, and the comparison of the name box below
        // then fails without a null pointer being used.
        if (!list)
            return int(QDialog::Rejected);
        list->show();
        // A list that never loads picks nothing, which the checks after the dialog catch.
        (void)QTest::qWaitFor([list] { return list->CurrentRow() >= 0; }, 10000);
        child<QPushButton>(list, QStringLiteral("btn10"))->click();
        return list->result();
    });
    pick.btn5Click();
    QCOMPARE(edit(&pick, "EdtMinCen"), QStringLiteral("甲'公司"));
    QVERIFY(child<QRadioButton>(&pick, QStringLiteral("RBtnFenLei"))->isChecked());
    // The class option is still the chosen one and has a class by now, so the dialog accepts
    // although a name is filled in as well.
    pick.btn3Click();
    QVERIFY(pick.HadSelect);
    QVERIFY(!pick.isVisible());
    QVERIFY(prompts.unexpected.isEmpty());
}

// Creates the application object that the widgets need and runs the slots. The moc file has to be
// included because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestXinXiDialogs)
#include "tst_xinxidialogs.moc"
