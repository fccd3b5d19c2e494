// The operator window and the permission editor against a real server on loopback: adding,
// removing, passwords and rights, the refusals that send nothing, and a second client whose
// windows and logged-in operator follow the changes at once.

#include "client/shell/CaoZuoYuanGuanLi.h"
#include "client/shell/CaoZuoYuanLogic.h"
#include "client/shell/CaoZuoYuanQuanXianGuanLi.h"
#include "client/shell/SuJuMuKuai.h"
#include "platform/db/Database.h"
#include "server/PassHash.h"
#include "shared/CommandNumbers.h"
#include "shared/MD5.h"
#include "tests/client/shell/ClientFixture.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestServer.h"
#include "tests/support/WidgetChild.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using platform::OleVariant;
using namespace clienttest;
using testsupport::child;

namespace {

const QString kZt = QStringLiteral("zt001");
const QString kAdmin = QStringLiteral("默认员工");
const QString kOther = QStringLiteral("王五");

// One client program in miniature. The clients of a test share one process and therefore one
// global CurUser, so a test with two of them has to put the right operator there before either one
// acts.
struct Client
{
    // A constructor cannot return the outcome, so it is kept in connected, which the tests check
    // before they log in.
    Client(ProgramState &state, quint16 port) : dm(std::make_unique<TDm1>())
    {
        connected = state.connectOnLoopback(*dm, port);
    }
    // Sends the MD5 digest of the password; the default argument stands for the empty password. A
    // successful login overwrites the global CurUser, whichever client made it.
    bool login(const QString &name, const QString &password = QString())
    {
        QString text;
        return dm->dmDenLuYanZen(name, MD5StringHex(password), text);
    }
    std::unique_ptr<TDm1> dm;
    bool connected = false;
};

// One value of the account set's database, read through an attachment of its own.
QString dbValue(testsupport::TestServer &server, const QString &sql)
{
    platform::db::Database db;
    QString error;
    // Failures come back as text in angle brackets, so the comparison in the test fails and shows
    // the cause.
    if (!db.attach(server.databasePath(kZt), {}, &error))
        return QStringLiteral("<attach: ") + error + u'>';
    const auto packet = db.query(sql, {}, &error);
    // The packet is read after this detach, so nothing below may go back to the database.
    db.detach();
    if (!packet)
        return QStringLiteral("<query: ") + error + u'>';
    return packet->rowCount() == 0 ? QStringLiteral("<none>") : packet->value(0, 0).displayText();
}

// Answers the next input boxes with these texts (nullopt: cancel).
void answerInputs(testsupport::ScriptedPrompts &prompts,
                  const QList<std::optional<QString>> &answers)
{
    for (const std::optional<QString> &answer : answers) {
        // The answer is captured by value because the handler runs later, when the list passed in
        // may be gone.
        prompts.dialogHandlers.push_back([answer](QDialog *d) {
            if (!answer)
                return int(QDialog::Rejected);
            d->findChild<QLineEdit *>(QStringLiteral("edtValue"))->setText(*answer);
            return int(QDialog::Accepted);
        });
    }
}

// Skipping empty parts matters for the empty queue: splitting an empty text would otherwise give a
// list with one empty entry, and the comparison with an empty QStringList would fail.
QStringList drainIds(TCommandList &list)
{
    return queuedIds(list).split(u',', Qt::SkipEmptyParts);
}

} // namespace

class TestOperators final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addRemoveAndRightsReachTheOtherClient();
    void refusalsSendNothing_data();
    void refusalsSendNothing();
    void passwordsChangeWhatLoginAccepts();
    void editorWritesFortyFourCharacters_data();
    void editorWritesFortyFourCharacters();

private:
    // Declared in the order of creation: the client needs the state and the server's port. cleanup
    // releases them in the reverse order.
    std::unique_ptr<testsupport::TestServer> m_server;
    std::unique_ptr<ProgramState> m_state;
    std::unique_ptr<Client> m_a;
};

void TestOperators::init()
{
    m_server = std::make_unique<testsupport::TestServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    QString error;
    QVERIFY2(m_server->addOperator(kZt, QStringLiteral("21"), kOther, QStringLiteral("w5"),
                                   testsupport::TestServer::allRights(), &error),
             qPrintable(error));
    // These two rows cover what addOperator does not: 赵六 is an employee who is no operator yet
    // (kdl 0), and Tom is an operator whose capital letter the "add tom" case relies on.
    QVERIFY2(m_server->runSql(kZt,
                              {QStringLiteral("insert into ygzl (id, ygxm, kdl) values "
                                              "('22', '赵六', 0)"),
                               QStringLiteral("insert into ygzl (id, ygxm, kdl) values "
                                              "('23', 'Tom', 1)")},
                              &error),
             qPrintable(error));
    m_state = std::make_unique<ProgramState>();
    // Has to be set before the client is built, since its constructor connects at once.
    m_state->setConnectionPassword(m_server->password());
    m_a = std::make_unique<Client>(*m_state, m_server->port());
    QVERIFY(m_a->connected);
    QVERIFY(m_a->login(kAdmin));
    QCOMPARE(CurUser.Name, kAdmin);
}

void TestOperators::cleanup()
{
    // The client is created last in init, so it is still null if an earlier check there stopped
    // the set-up.
    if (m_a)
        m_a->dm->CloseDm();
    m_a.reset();
    m_state.reset();
    m_server.reset();
}

void TestOperators::addRemoveAndRightsReachTheOtherClient()
{
    Client b(*m_state, m_server->port());
    QVERIFY(b.connected);
    // B's login replaces CurUser, so both operators are saved here and swapped in by hand for the
    // rest of the test.
    const TUser adminUser = CurUser;
    QVERIFY(b.login(kOther, QStringLiteral("w5")));
    const TUser otherUser = CurUser;
    QVERIFY(otherUser.GetQuanXian(21));
    CurUser = adminUser;

    TFrmCaoZuoYuanGuanLi windowA(*m_a->dm);
    // Calling the timer's slot directly loads the list at once, without waiting for the timer.
    windowA.tmr1Timer();
    const QStringList listed = windowA.Names();
    // Compared as sets, so the order of the list does not matter. 赵六 is absent because his kdl is
    // 0. The parentheses keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(QSet<QString>(listed.cbegin(), listed.cend()),
             (QSet<QString>{kAdmin, kOther, QStringLiteral("Tom")}));
    windowA.show();
    testsupport::screenshot(&windowA, QStringLiteral("operators.png"));
    TFrmCaoZuoYuanGuanLi windowB(*b.dm);
    windowB.tmr1Timer();
    // Selected so that the later checks can show that B's selection survives an addition and a
    // removal made by A.
    windowB.SetCurrentName(kOther);

    // Supplies the chosen employee in place of a picker on the screen.
    windowA.PickEmployee = [](QWidget *) { return std::optional<QString>(QStringLiteral("赵六")); };
    windowA.btnTjClick();
    QCOMPARE(m_state->prompts().messages().last(), infoText(QStringLiteral("添加操作员成功！")));
    QCOMPARE(dbValue(*m_server, QStringLiteral("select kdl from ygzl where id = '22'")), u"1");
    // The change must also be queued as a command, since that is how the other client hears of it.
    QVERIFY(drainIds(m_a->dm->CmdList()).contains(QStringLiteral("1139")));

    // B's dispatcher hands the forwarded commands to its windows; B runs the dispatch
    // with its own operator logged in.
    CurUser = otherUser;
    b.dm->tmr1().start(TDm1::DispatchIntervalMs);
    // The macro runs the event loop while it polls, which lets B's timer fire and the command
    // arrive; a single check would come too early.
    QTRY_VERIFY_WITH_TIMEOUT(windowB.Names().contains(QStringLiteral("赵六")), 10000);
    QCOMPARE(windowB.CurrentName(), kOther);

    CurUser = adminUser;
    // Gives A's own window the command by hand, so that 赵六 is in its list before he is selected
    // for removal.
    windowA.ExecuteCmd([] {
        TCommandInfo c;
        c.MessageID = cmd::OperatorAdded;
        c.Par1 = OleVariant(QStringLiteral("赵六"));
        return c;
    }());
    windowA.SetCurrentName(QStringLiteral("赵六"));
    windowA.btnScClick();
    QCOMPARE(m_state->prompts().messages().last(), infoText(QStringLiteral("操作员删除成功！")));
    QCOMPARE(dbValue(*m_server, QStringLiteral("select kdl from ygzl where id = '22'")), u"0");
    // Removing an operator clears kdl and leaves the employee's row in place.
    QCOMPARE(dbValue(*m_server, QStringLiteral("select ygxm from ygzl where id = '22'")), u"赵六");
    CurUser = otherUser;
    QTRY_VERIFY_WITH_TIMEOUT(!windowB.Names().contains(QStringLiteral("赵六")), 10000);
    QCOMPARE(windowB.CurrentName(), kOther);

    // Rights taken from B in A's editor apply to B's operator at once.
    b.dm->tmr1().stop();
    // B's timer is stopped before the admin becomes CurUser again; a dispatch by B in between
    // would apply the rights command to the wrong operator.
    CurUser = adminUser;
    TFrmCaoZuoYuanQuanXianGuanLi editor(*m_a->dm);
    // The name has to be set before the load, which reads the rights of this operator.
    editor.CtrlMemberName = kOther;
    editor.tmr1Timer();
    editor.show();
    testsupport::screenshot(&editor, QStringLiteral("operator_rights.png"));
    QVERIFY(editor.Box(21)->isChecked());
    editor.Box(21)->setChecked(false);
    editor.btnSaveClick();
    QCOMPARE(m_state->prompts().messages().last(), infoText(QStringLiteral("修改权限成功！")));
    const QString stored =
        dbValue(*m_server, QStringLiteral("select qx from ygzl where ygxm = '王五'"));
    QCOMPARE(stored.size(), 44);
    // Rights are numbered from 1 and the text from 0, so right 21 is the character at index 20.
    QCOMPARE(stored.at(20), u'0');
    CurUser = otherUser;
    b.dm->tmr1().start(TDm1::DispatchIntervalMs);
    QTRY_COMPARE_WITH_TIMEOUT(CurUser.QuanXian, stored, 10000);
    QVERIFY(!CurUser.GetQuanXian(21));
    // The neighbouring right is still there, so the change hit one position and not a range.
    QVERIFY(CurUser.GetQuanXian(22));
    b.dm->CloseDm();
    CurUser = adminUser;
    QVERIFY2(m_state->prompts().unexpected.isEmpty(),
             qPrintable(m_state->prompts().unexpected.join(u'\n')));
}

void TestOperators::refusalsSendNothing_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::newRow("remove oneself") << "remove self"
                                    << "当前登录操作员不能被删除!";
    // init stored the name as Tom; the picked name tom must count as the same employee.
    QTest::newRow("add an operator in other case") << "add tom"
                                                   << "此员工已经是操作员！";
    QTest::newRow("own right 4 unchecked") << "own rights"
                                           << "修改当前操作员的权限时，“操作员管理权限”必须选择！";
    QTest::newRow("wrong old password") << "own password"
                                        << "旧密码输入错误!";
}

void TestOperators::refusalsSendNothing()
{
    QFETCH(QString, action);
    QFETCH(QString, message);
    // The whole table as one text, so any change to a row shows up. Joining a null would make the
    // row's entry null, hence the '-': an employee with kdl 0 and neither mm nor qx reads 赵六0--.
    const auto snapshot = [this] {
        return dbValue(*m_server, QStringLiteral("select list(ygxm || kdl || coalesce(mm, '-') "
                                                 "|| coalesce(qx, '-'), ';') from ygzl"));
    };
    const QString before = snapshot();
    TFrmCaoZuoYuanGuanLi window(*m_a->dm);
    window.tmr1Timer();
    if (action == u"remove self") {
        window.SetCurrentName(kAdmin);
        window.btnScClick();
    } else if (action == u"add tom") {
        window.PickEmployee = [](QWidget *) {
            return std::optional<QString>(QStringLiteral("tom"));
        };
        window.btnTjClick();
    } else if (action == u"own rights") {
        TFrmCaoZuoYuanQuanXianGuanLi editor(*m_a->dm);
        editor.CtrlMemberName = kAdmin;
        editor.tmr1Timer();
        QVERIFY(editor.Box(4)->isChecked());
        editor.Box(4)->setChecked(false);
        editor.btnSaveClick();
    } else {
        window.SetCurrentName(kAdmin);
        // One answer is enough: a wrong old password must end the exchange before a new one is
        // asked for.
        answerInputs(m_state->prompts(), {QStringLiteral("not the password")});
        window.btnMmClick();
    }
    QCOMPARE(m_state->prompts().messages().last(), infoText(message));
    QCOMPARE(snapshot(), before);
    QCOMPARE(drainIds(m_a->dm->CmdList()), QStringList());
    // An answer left over would mean that the password box was not opened.
    QVERIFY(m_state->prompts().dialogHandlers.empty());
}

void TestOperators::passwordsChangeWhatLoginAccepts()
{
    TFrmCaoZuoYuanGuanLi window(*m_a->dm);
    window.tmr1Timer();
    window.SetCurrentName(kOther);
    // For another operator a single box asks for the new password; the old one is not requested.
    answerInputs(m_state->prompts(), {QStringLiteral("新密码1")});
    window.btnMmClick();
    QCOMPARE(m_state->prompts().messages().last(), infoText(QStringLiteral("密码修改成功!")));
    QVERIFY(OperatorPass::Matches(
        dbValue(*m_server, QStringLiteral("select mm from ygzl where id = '21'")),
        MD5StringHex(QStringLiteral("新密码1"))));

    // Own password: the old one first, then the new one twice; no message on success.
    window.SetCurrentName(kAdmin);
    // last() would still return the message of the previous change, so silence is checked by the
    // count.
    const int shown = int(m_state->prompts().messages().size());
    // The admin's old password is empty, as in init. The apostrophe in the new one checks that
    // such a password survives the way to the server.
    answerInputs(m_state->prompts(), {QString(), QStringLiteral("ab'c"), QStringLiteral("ab'c")});
    window.btnMmClick();
    QCOMPARE(int(m_state->prompts().messages().size()), shown);
    const QString digest = MD5StringHex(QStringLiteral("ab'c"));
    QCOMPARE(CurUser.Pass, digest);
    QVERIFY(OperatorPass::Matches(
        dbValue(*m_server, QStringLiteral("select mm from ygzl where ygxm = '默认员工'")), digest));
    // Two different new texts change nothing.
    answerInputs(m_state->prompts(),
                 {QStringLiteral("ab'c"), QStringLiteral("x"), QStringLiteral("y")});
    window.btnMmClick();
    QCOMPARE(m_state->prompts().messages().last(),
             infoText(QStringLiteral("两次所输入的密码不相同!")));
    QCOMPARE(CurUser.Pass, digest);

    Client c(*m_state, m_server->port());
    QVERIFY(c.connected);
    QVERIFY(c.login(kOther, QStringLiteral("新密码1")));
    QVERIFY(!c.login(kOther, QStringLiteral("w5")));
    // Logging in as the admin last also leaves CurUser on the operator that client A uses in
    // cleanup.
    QVERIFY(c.login(kAdmin, QStringLiteral("ab'c")));
    c.dm->CloseDm();
}

void TestOperators::editorWritesFortyFourCharacters_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("saved");
    // What a full set of rights becomes on saving: 44 characters, with 0 wherever the editor has
    // no box, such as the first two and the last four positions.
    const QString boxes = QStringLiteral("00111111111110011111111111111111111111110000");
    QTest::newRow("300 ones are cut, boxless positions cleared") << QString(300, u'1') << boxes;
    // Positions 11 to 44 count as not held, and the boxless positions 1 and 2 are cleared:
    // 0011111111 and 34 zeros make 44.
    QTest::newRow("ten characters load as padded")
        << QStringLiteral("1111111111") << QStringLiteral("0011111111") + QString(34, u'0');
    QTest::newRow("empty string") << QString() << QString(44, u'0');
    // Only the character 1 grants a right, here at positions 5 and 7; 7 characters and 37 zeros
    // make 44.
    QTest::newRow("other characters are not held")
        << QStringLiteral("xxxx1x1") << QStringLiteral("0000101") + QString(37, u'0');
}

void TestOperators::editorWritesFortyFourCharacters()
{
    QFETCH(QString, stored);
    QFETCH(QString, saved);
    QString error;
    QVERIFY2(
        m_server->runSql(
            kZt, {QStringLiteral("update ygzl set qx = '%1' where id = '21'").arg(stored)}, &error),
        qPrintable(error));
    TFrmCaoZuoYuanQuanXianGuanLi editor(*m_a->dm);
    editor.CtrlMemberName = kOther;
    editor.tmr1Timer();
    QCOMPARE(editor.windowTitle(), QStringLiteral("操作员权限设置  操作员：王五"));
    // These two boxes are hidden but still carry their values: the row of 300 ones expects a 1 at
    // both positions after saving.
    QVERIFY(editor.Box(6)->isHidden() && editor.Box(7)->isHidden());
    editor.btnSaveClick();
    QCOMPARE(dbValue(*m_server, QStringLiteral("select qx from ygzl where id = '21'")), saved);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    TCommandInfo sent;
    // Empties the queue and keeps the last rights command. Deleting the first entry on each pass
    // is what ends the loop.
    while (m_a->dm->CmdList().CmdCount() > 0) {
        if (m_a->dm->CmdList().PeekFirstCommand().MessageID == cmd::OperatorRights)
            sent = m_a->dm->CmdList().PeekFirstCommand();
        m_a->dm->CmdList().DelFirstCommand();
    }
    QCOMPARE(sent.Par1.displayText(), kOther);
    // Other clients must receive the normalised text that was saved, not the one that was loaded.
    QCOMPARE(sent.Par2.displayText(), saved);
}

// Supplies main with a QApplication. The moc file is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_MAIN(TestOperators)
#include "tst_operators_server.moc"
