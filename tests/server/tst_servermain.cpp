// The server's main window and its service control: start and stop on the port of the
// settings, the port rules, the account-set buttons driven with scripted prompts, closing,
// the minute tick and the single-instance guard.

#include "platform/grid/DataGrid.h"
#include "platform/rpc/RpcClient.h"
#include "server/IpDisplay.h"
#include "server/Update.h"
#include "server/ZuCuangKou.h"
#include "shared/IniUtils.h"
#include "shared/MD5.h"
#include "shared/SCCanSuLei.h"
#include "tests/server/tst_update_http.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestPaths.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>

using testsupport::ScriptedPrompts;
using Window = TFrmZCK_QmrvxS_201109211012;

namespace {

// Binds to port 0 so that the system picks an unused port, then gives it up when `probe` is
// destroyed. Nothing holds the number after the return, so it serves both as a port to listen on
// soon and as an address where nobody answers.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// QFile::copy() carries the source's permissions over and does not overwrite an existing target.
// The owner's write bit is added because the databases in the build folder may be read-only while
// the tests write to their copies. If the copy fails, the permissions are left alone.
bool copyFile(const QString &from, const QString &to)
{
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
}

// Answers an InputDlg with `text`.
std::function<int(QDialog *)> typeText(const QString &text)
{
    // `text` is captured by value: the function is queued in dialogHandlers and runs when the
    // dialog comes up, after the caller's argument is gone.
    return [text](QDialog *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("edtValue"));
        // A dialog without this edit is answered as cancelled, so a script that meets the wrong
        // dialog shows up as a failed check instead of a null access.
        if (!edit)
            return int(QDialog::Rejected);
        edit->setText(text);
        // No button is pressed here; the returned code alone stands for the user's answer, with
        // the text already in the edit.
        return int(QDialog::Accepted);
    };
}

// For prompts the user backs out of; the dialog's fields stay as they were.
std::function<int(QDialog *)> cancelDialog()
{
    return [](QDialog *) { return int(QDialog::Rejected); };
}

// Fills the dialog "账套信息" and presses "确定".
std::function<int(QDialog *)> accountSetInfo(const QString &name, const QString &folder,
                                             const QString &remark = QString())
{
    // Captures by value for the same reason as typeText(): the three strings must live until the
    // dialog is shown.
    return [=](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("Edtztm"))->setText(name);
        dialog->findChild<QLineEdit *>(QStringLiteral("EdtZtwjj"))->setText(folder);
        dialog->findChild<QLineEdit *>(QStringLiteral("EdtBeiZu"))->setText(remark);
        // Pressing the dialog's own button, instead of returning Accepted, makes its checks and
        // its trimming and lower-casing run. result() then tells whether it took the input:
        // Accepted, or still 0 when a rule refused it.
        dialog->findChild<QPushButton *>(QStringLiteral("btn1"))->click();
        return dialog->result();
    };
}

// Picks the texts of one kind out of everything recorded, in the order shown. The record grows
// over the whole test, so tests clear `shown` before a step whose texts they want to compare
// alone. Kinds in use here are "message", "question", "dialog", "save" and "open".
QStringList texts(const ScriptedPrompts &prompts, const QString &kind = QStringLiteral("message"))
{
    QStringList out;
    for (const auto &s : prompts.shown) {
        if (s.kind == kind)
            out << s.text;
    }
    return out;
}

// A client of the window's service on loopback, opened.
bool openClient(platform::rpc::RpcClient &client, quint16 port, QString *why)
{
    client.setProperty(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    client.setProperty(QStringLiteral("Port"), QString::number(port));
    // Has to equal the ConnectionPassword that init() writes to the settings.
    client.setProperty(QStringLiteral("Password"), QStringLiteral("conn-pass"));
    // Both limits are in milliseconds: 5 seconds to connect and 30 seconds for an answer, so a
    // server that hangs fails the test instead of blocking it.
    client.setConnectTimeout(5000);
    client.setReadTimeout(30000);
    return client.open(why);
}

// Logs the default operator (empty password) into `folder`; the server's answer in `out`.
bool loginDefault(platform::rpc::RpcClient &client, const QString &folder, TsmDlYz_Out *out)
{
    TsmDlYz_In in;
    in.DbDir = folder;
    *out = TsmDlYz_Out();
    TUser user;
    user.Name = QStringLiteral("默认员工");
    // The password goes out as its MD5 in hexadecimal, not as typed text.
    user.Pass = MD5StringHex(QString());
    out->YhOle = user.ToOle();
    // The second entry is a place for the server's answer: call() works on `params`, and the
    // filled record is read back from index 1.
    QList<platform::OleVariant> params{in.ToOle(), out->ToOle()};
    const bool ok = client.call(QStringLiteral("TServerMethods1.smDlYz"), params).toBool();
    // Read back even when the login was refused, since ReStr then holds the reason;
    // unopenedSetIsShownLoggedAndRefused() compares that text.
    out->FromOle(params.at(1));
    return ok;
}

} // namespace

// Each test works on its own temporary server folder with its own port and scripted prompts, made
// by init() and dropped by cleanup(). Some tests drive the parts (TServerContainer1,
// TServiceControl) directly, some the window, and the last group runs the built program as a
// process. Qt Test calls the private slots as tests, which is why the helpers stand in a separate
// private section.
class TestServerMain final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this pair around every test function and, for tests with rows, around every
    // single row, so no row sees files or settings left by another.
    void init();
    void cleanup();

    // A slot ending in _data builds the table for the slot of the same name, which then runs once
    // per row and reads its columns with QFETCH.
    void portClamp_data();
    void portClamp();
    void portInput_data();
    void portInput();
    void stopKeepsSessionsAndEmptiesPool();
    void busyPortFailsAndStaysStopped();
    void unreachableDbServerStopsTheStart();
    void unopenedSetIsShownLoggedAndRefused();

    void firstShowStartsService();
    void demoAccountSetServesTheDefaultOperator();
    void stopAndStartButton();
    void changePort_data();
    void changePort();
    void accountSetDialogRules_data();
    void accountSetDialogRules();
    void accountSetsThroughButtons();
    void failedRestoreSaysWhyAndLogs();
    void passwordPromptCancelledOrWrong();
    void changePasswordThroughButton();
    void updateRefusedWhileRunning();
    void updateWithoutUpdateServer();
    void serviceStaysOffWhileUpdating();
    void closeAsksFirst();
    void minuteTickAdvances();
    void trayMenuNamesTheAction();
    void singleInstance();
    void quietStartNamesPortAndSetting();
    void quietStartKeepsServiceAtFirstShow();
    void quietStartSaysWhyTheDbServerFailed();
    void programEndsWhenPortTaken();
    void programEndsWhenDemoCannotBeMade();
    void programEndsOnSignal_data();
    void programEndsOnSignal();
    void hideNeedsTrayIcon();
    void neverLeftStayOnTop();
    void backupFolderRemembered();

private:
    // Usable only between init() and cleanup(), as m_root is null outside them; the same holds for
    // iniFile() and dataPath().
    QString root() const { return m_root->path(); }
    void startAsRunScriptDoes(QProcess &server, const QString &program);
    QString iniFile() const { return m_root->filePath(QStringLiteral("set/Set.Ini")); }
    QString dataPath() const { return m_root->filePath(QStringLiteral("data")); }
    std::unique_ptr<Window> openWindow();
    void click(Window &w, const char *name);

    // Owns the folder on disk and deletes it with everything in it when reset.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Holds a plain pointer to *m_prompts, so it must go first. Declared after m_prompts, it is
    // also destroyed before it when the members are torn down.
    std::unique_ptr<platform::ScopedPrompts> m_scope;
    // The port written to the settings for the current test; a service started from those settings
    // is expected to listen on it.
    quint16 m_port = 0;
};

// Builds the smallest folder a server can run on: data/ with copies of the two databases, and
// set/Set.Ini with the port, the loopback address, the connection password and the page for the
// address lookup. All of it must be in place before a test constructs a window or a
// TServiceControl on root().
void TestServerMain::init()
{
    // Tests hide and close their only window. By default Qt would take that as the end of the
    // application, which the following tests still need.
    QApplication::setQuitOnLastWindowClosed(false);
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    QVERIFY(QDir().mkpath(dataPath()));
    QVERIFY(QDir().mkpath(m_root->filePath(QStringLiteral("set"))));
    const QString built = testsupport::binaryDir() + QStringLiteral("/data/");
    QVERIFY(copyFile(built + QStringLiteral("main.mdb"), dataPath() + QStringLiteral("/main.mdb")));
    QVERIFY(copyFile(built + QStringLiteral("data.mdb"), dataPath() + QStringLiteral("/data.mdb")));
    m_port = freePort();
    QVERIFY(IniWriteInteger(ServerIni::DataPort, ServerIni::WindowSection, m_port, iniFile()));
    // Keeps the service on loopback, so that the tests open no port to the network.
    QVERIFY(IniWriteString(ServerIni::ListenAddress, ServerIni::Section,
                           QStringLiteral("127.0.0.1"), iniFile()));
    QVERIFY(IniWriteString(ServerIni::ConnectionPassword, ServerIni::Section,
                           QStringLiteral("conn-pass"), iniFile()));
    // The address pages stay on loopback: a port nobody listens on.
    QVERIFY(IniWriteString(ServerIni::IpPages, ServerIni::Section,
                           QStringLiteral("http://127.0.0.1:%1/").arg(freePort()), iniFile()));
    // The scope takes a raw pointer, so the script object has to exist first.
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_scope = std::make_unique<platform::ScopedPrompts>(m_prompts.get());
}

void TestServerMain::cleanup()
{
    // m_prompts is null when init() stopped at a failed check before creating it. Otherwise a
    // prompt that came up without being scripted fails the test here, even if the test body itself
    // checked nothing about prompts.
    if (m_prompts)
        QVERIFY2(m_prompts->unexpected.isEmpty(), qPrintable(m_prompts->unexpected.join(u'|')));
    // The scope points into m_prompts and goes before it; the folder goes last, after the objects
    // that belong to the test.
    m_scope.reset();
    m_prompts.reset();
    m_root.reset();
}

// Showing the window for the first time also starts the service, so on return it either runs on
// m_port or has recorded its complaint in m_prompts. Anything the start should see, such as
// changed settings, must be written before this call. Tests that leave the window open set
// AskBeforeExit to false at the end, because the exit question of closeAsksFirst() is not scripted
// there.
std::unique_ptr<Window> TestServerMain::openWindow()
{
    auto w = std::make_unique<Window>(root());
    w->show();
    return w;
}

// The click is handled before this returns, including the dialogs it opens, so the answers have to
// be queued beforehand. A missing button marks the test as failed but leaves only this helper, not
// the calling test.
void TestServerMain::click(Window &w, const char *name)
{
    auto *button = w.findChild<QPushButton *>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    // QPushButton::click() does nothing on a disabled button.
    button->click();
}

// How a stored port is read: a number outside the range is pulled to the nearer end, so 0 and -5
// give 1 and 70000 gives 65535, while a missing or unreadable value gives the default 1687. This
// differs from typed input, which portInput() shows being refused.
void TestServerMain::portClamp_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("port");
    QTest::newRow("missing") << QString() << 1687;
    QTest::newRow("zero") << QStringLiteral("0") << 1;
    QTest::newRow("negative") << QStringLiteral("-5") << 1;
    QTest::newRow("too large") << QStringLiteral("70000") << 65535;
    QTest::newRow("plain") << QStringLiteral("8080") << 8080;
    QTest::newRow("not a number") << QStringLiteral("abc") << 1687;
}

void TestServerMain::portClamp()
{
    QFETCH(QString, stored);
    QFETCH(int, port);
    // Drops the settings from init(), which already hold m_port; the "missing" row needs a file
    // without the key.
    QFile::remove(iniFile());
    // A null string means that nothing is stored.
    if (!stored.isNull())
        QVERIFY(IniWriteString(ServerIni::DataPort, ServerIni::WindowSection, stored, iniFile()));
    // The parts are built in order of dependence: the container refers to the sessions and the
    // list, the control to the container. As locals they are destroyed the other way round, so no
    // part outlives what it refers to.
    TMinuteTick tick;
    TServerClasses sessions(tick);
    TListDb list;
    TServerContainer1 container(sessions, list, {});
    TServiceControl control(container, MakeAppInfo(root()));
    QCOMPARE(control.ReadPort(), port);
}

// The accepted form is an optional single plus sign followed by plain digits, with blanks allowed
// around the whole but not inside, and a value from 1 to 65535. Whatever does not fit is refused,
// not clamped.
void TestServerMain::portInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("port"); // 0: refused
    QTest::newRow("plain") << QStringLiteral("8080") << 8080;
    QTest::newRow("blanks around") << QStringLiteral("  8080 ") << 8080;
    QTest::newRow("lowest") << QStringLiteral("1") << 1;
    QTest::newRow("highest") << QStringLiteral("65535") << 65535;
    QTest::newRow("leading zero") << QStringLiteral("080") << 80;
    QTest::newRow("leading zeros, six digits") << QStringLiteral("001687") << 1687;
    // The number of digits says nothing about the range: this long text is still 65535, so a limit
    // on length would wrongly refuse it.
    QTest::newRow("many leading zeros") << QStringLiteral("000000000000000000065535") << 65535;
    QTest::newRow("plus sign") << QStringLiteral("+8080") << 8080;
    QTest::newRow("plus sign, blanks around") << QStringLiteral(" +080 ") << 80;
    QTest::newRow("plus sign alone") << QStringLiteral("+") << 0;
    QTest::newRow("two plus signs") << QStringLiteral("++80") << 0;
    QTest::newRow("blank after plus") << QStringLiteral("+ 80") << 0;
    QTest::newRow("plus zero") << QStringLiteral("+0") << 0;
    // One above the limit. The sign must not open a way round the range check.
    QTest::newRow("plus above range") << QStringLiteral("+65536") << 0;
    // The minus sign is refused as such, although the value would be zero and fail anyway.
    QTest::newRow("minus zero") << QStringLiteral("-0") << 0;
    QTest::newRow("leading zeros above range") << QStringLiteral("0065536") << 0;
    QTest::newRow("decimal point") << QStringLiteral("1687.0") << 0;
    // Guards against a conversion that detects the base by itself and would read this as 16.
    QTest::newRow("hexadecimal") << QStringLiteral("0x10") << 0;
    QTest::newRow("hexadecimal with dollar") << QStringLiteral("$10") << 0;
    QTest::newRow("above range") << QStringLiteral("70000") << 0;
    QTest::newRow("zero") << QStringLiteral("0") << 0;
    QTest::newRow("negative") << QStringLiteral("-1") << 0;
    QTest::newRow("blank inside") << QStringLiteral("80 80") << 0;
    // Unicode counts these characters as digits, so a test such as QChar::isDigit() would let them
    // through; only ASCII digits count.
    QTest::newRow("full-width digits") << QStringLiteral("８０８０") << 0;
    // Larger than a 64-bit integer holds. Overflow has to end in a refusal, not in a wrapped
    // number that happens to lie in the range.
    QTest::newRow("huge") << QStringLiteral("99999999999999999999") << 0;
}

void TestServerMain::portInput()
{
    QFETCH(QString, typed);
    QFETCH(int, port);
    // ParsePort() gives an empty optional on refusal. Mapping that to 0 is unambiguous, because 0
    // itself is outside the range and can't be a valid result.
    QCOMPARE(TServiceControl::ParsePort(typed).value_or(0), port);
}

// Stopping throws away the pooled database connections but keeps the sessions, so a client that
// logged in before a stop is still known after the next start. The test uses the parts without a
// window, to look into the pool directly.
void TestServerMain::stopKeepsSessionsAndEmptiesPool()
{
    TMinuteTick tick;
    TServerClasses sessions(tick);
    TListDb list;
    TZangTaoGuanLi admin(list, dataPath(), {});
    QString why;
    // The list database has to be connected before Create() can enter a set in it.
    QVERIFY2(admin.ConToZangTaoLieBiao(&why), qPrintable(why));
    TAdminFailure failure;
    // GetCon() below needs an existing set, in the folder "shop", to connect to.
    QVERIFY(admin.Create(QStringLiteral("Shop"), QStringLiteral("shop"), {}, &failure));

    TServerContainer1 container(sessions, list, {});
    TServiceControl control(container, MakeAppInfo(root()));
    QVERIFY2(control.StartServer(&why), qPrintable(why));
    QVERIFY(control.IsRunning());
    QCOMPARE(container.Port(), m_port);
    {
        // The lease ends with this block, before the count is taken. That the count is still 1
        // shows that the connection goes back to the pool and isn't closed with the lease.
        TDbConLease lease;
        QVERIFY2(container.DbCons()->GetCon(QStringLiteral("shop"), lease, &why), qPrintable(why));
    }
    QCOMPARE(container.DbCons()->Count(), 1);
    QString id;
    QVERIFY(sessions.AddSc(id, QStringLiteral("shop")));

    control.StopServer();
    QVERIFY(!control.IsRunning());
    // The pool exists only while the service runs, so DbCons() has to be checked for null after a
    // stop.
    QVERIFY(container.DbCons() == nullptr);
    QCOMPARE(sessions.SessionCount(), 1);
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, m_port);
    // The flag alone would not prove the stop; the port must really have no listener any more.
    QVERIFY(!probe.waitForConnected(1000));

    QVERIFY2(control.StartServer(&why), qPrintable(why));
    // The new start brings a new, empty pool; connections from before the stop are not taken over.
    QCOMPARE(container.DbCons()->Count(), 0);
    // The id handed out before the stop still finds its session.
    QVERIFY(sessions.Session(id).has_value());
}

// With a database server that does not answer, the service stays stopped and the window shows
// the server's own message, in a box and under the state label.
void TestServerMain::unreachableDbServerStopsTheStart()
{
    // The form is host/port. Nobody listens on the chosen port, so the connection is refused on
    // loopback without leaving the machine.
    QVERIFY(IniWriteString(ServerIni::DbHost, ServerIni::Section,
                           QStringLiteral("127.0.0.1/%1").arg(freePort()), iniFile()));
    // A recognisable password, so that the checks below can tell if it leaks into the message or
    // the log.
    QVERIFY(IniWriteString(ServerIni::DbPassword, ServerIni::Section,
                           QStringLiteral("secret-db-pass"), iniFile()));
    auto w = openWindow();
    // The failed start happened during the first show, so its one message is already recorded
    // here.
    const QStringList shown = texts(*m_prompts);
    QCOMPARE(shown.size(), 1);
    const QString head =
        QStringLiteral("连接数据库服务器失败，服务没有开启。数据库服务器的信息：\n");
    QVERIFY2(shown.first().startsWith(head), qPrintable(shown.first()));
    // A fragment of the database engine's own wording. Finding it shows that the engine's text
    // reaches the user and isn't replaced by a general phrase.
    QVERIFY2(shown.first().contains(QLatin1String("network request")), qPrintable(shown.first()));
    QVERIFY(!shown.first().contains(QLatin1String("secret-db-pass")));
    QVERIFY(!w->ServiceControl().IsRunning());
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbl4"))->text(),
             QStringLiteral("服务已停止。"));
    auto *answer = w->findChild<QLabel *>(QStringLiteral("lblDbServer"));
    QVERIFY(answer && answer->isVisible());
    // The box is gone once closed; the label keeps the identical text readable.
    QCOMPARE(answer->text(), shown.first());
    // Every line can be read: the label has the height its wrapped text needs, inside an area
    // that shows several lines and scrolls for the rest.
    QCoreApplication::processEvents();
    // A widget placed in a QScrollArea becomes a child of its viewport, so the area is two steps
    // up from the label.
    auto *area = qobject_cast<QScrollArea *>(answer->parentWidget()->parentWidget());
    QVERIFY(area);
    // Room for at least five lines of text without scrolling.
    QVERIFY(area->viewport()->height() >= 5 * answer->fontMetrics().lineSpacing());
    // Equality in both directions: the bar shows when the label is taller than the viewport and
    // stays away when it fits.
    QCOMPARE(area->verticalScrollBar()->isVisible(), answer->height() > area->viewport()->height());
    // For a wrapped label the height needed depends on the width; less than heightForWidth() would
    // cut off the last lines.
    QVERIFY2(answer->height() >= answer->heightForWidth(answer->width()),
             qPrintable(QStringLiteral("%1 < %2")
                            .arg(answer->height())
                            .arg(answer->heightForWidth(answer->width()))));
    QFile log(m_root->filePath(QStringLiteral("set/Log.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    QVERIFY2(logged.contains(QLatin1String("network request")), qPrintable(logged));
    QVERIFY(!logged.contains(QLatin1String("secret-db-pass")));
}

// One account set whose database does not open: the service runs all the same, the window and
// the log name the set, its logins are refused with a text that says so, and the other set is
// served.
void TestServerMain::unopenedSetIsShownLoggedAndRefused()
{
    {
        // This window is never shown and so starts no service; it only creates the two sets. The
        // block ends its life before the file below is overwritten.
        Window maker(root());
        QString why;
        for (const char *folder : {"broken", "good"})
            QVERIFY2(maker.CreateWithoutPrompt(QStringLiteral("账套") + QLatin1String(folder),
                                               QLatin1String(folder), {}, &why),
                     qPrintable(why));
        maker.AskBeforeExit = false;
    }
    {
        QFile junk(dataPath() + QStringLiteral("/broken/data.mdb"));
        QVERIFY(junk.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file stays in place but its content is no database, so the set is still listed while
        // opening it fails.
        junk.write(QByteArray(70000, 'x'));
    }
    auto w = openWindow();
    // One set that does not open is reported in the label, not in a box, and does not count as a
    // failed start.
    QVERIFY2(texts(*m_prompts).isEmpty(), qPrintable(texts(*m_prompts).join(u'|')));
    QVERIFY(w->ServiceControl().IsRunning());
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbl4"))->text(),
             QStringLiteral("服务运行中。"));
    const QList<TUnopenedSet> unopened = w->ServiceControl().Container().UnopenedSets();
    QCOMPARE(unopened.size(), 1);
    QCOMPARE(unopened.first().Set.Folder, QStringLiteral("broken"));
    auto *answer = w->findChild<QLabel *>(QStringLiteral("lblDbServer"));
    QVERIFY(answer && answer->isVisible());
    // The label must show exactly the text the helper builds from the container's list, so the
    // window adds no wording of its own.
    QCOMPARE(answer->text(), UnopenedSetsText(unopened));
    QVERIFY(answer->text().contains(QStringLiteral("账套“账套broken”（文件夹 broken）")));
    QFile log(m_root->filePath(QStringLiteral("set/Log.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Only the first line of the set's text is looked for in the log.
    QVERIFY(QString::fromUtf8(log.readAll())
                .contains(UnopenedSetText(unopened.first()).section(u'\n', 0, 0)));

    platform::rpc::RpcClient client;
    QString why;
    QVERIFY2(openClient(client, m_port, &why), qPrintable(why));
    TsmDlYz_Out out;
    // A login to the healthy set works while the other one is broken.
    QVERIFY2(loginDefault(client, QStringLiteral("good"), &out), qPrintable(out.ReStr));
    QVERIFY(!loginDefault(client, QStringLiteral("broken"), &out));
    // The refused client gets the text for a database that cannot be opened, not one about a wrong
    // name or password.
    QCOMPARE(out.ReStr, TServerMethods1::NoConnectionText(TDbConFailure::CannotOpen, {}));
    client.close();

    // A start that finds every set well clears the report.
    w->ServiceControl().StopServer();
    // QFile::copy() does not replace an existing file, so the junk has to be removed first. The
    // copy of the good set's database then makes this set open again.
    QVERIFY(QFile::remove(dataPath() + QStringLiteral("/broken/data.mdb")));
    QVERIFY(QFile::copy(dataPath() + QStringLiteral("/good/data.mdb"),
                        dataPath() + QStringLiteral("/broken/data.mdb")));
    // The same button stops or starts depending on the state; the service was stopped above, so
    // this is a start.
    click(*w, "btn7");
    QVERIFY(w->ServiceControl().IsRunning());
    QVERIFY(!answer->isVisible());
    w->AskBeforeExit = false;
}

// Checks a taken port at two levels: the control must fail with a reason and leave no pool behind,
// and the window must report it, show the stopped state on its labels and button, and recover once
// another port is set.
void TestServerMain::busyPortFailsAndStaysStopped()
{
    // Lives to the end of the test, so the original port stays taken and the last start can
    // succeed only on the new one.
    QTcpServer blocker;
    QVERIFY(blocker.listen(QHostAddress::LocalHost, m_port));
    {
        // In a block of its own, so that these parts are gone before the window builds its own set
        // on the same folder.
        TMinuteTick tick;
        TServerClasses sessions(tick);
        TListDb list;
        TServerContainer1 container(sessions, list, {});
        TServiceControl control(container, MakeAppInfo(root()));
        QString why;
        QVERIFY(!control.StartServer(&why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!control.IsRunning());
        // A failed start must undo what it had set up; a pool left behind would look like a
        // running service.
        QVERIFY(container.DbCons() == nullptr);
    }
    auto w = openWindow();
    const QStringList shown = texts(*m_prompts);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith(
                 QStringLiteral("服务启动失败！请检查端口是否被占用。错误信息：\n")),
             qPrintable(shown.first()));
    QVERIFY(!w->ServiceControl().IsRunning());
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbl4"))->text(),
             QStringLiteral("服务已停止。"));
    QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("btn7"))->text(),
             QStringLiteral("开启服务"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbl7"))->text(),
             QStringLiteral("内网IP：服务已停止"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbl8"))->text(),
             QStringLiteral("公网IP：服务已停止"));
    // The port can be changed now, and the service then starts on the new one.
    const quint16 other = freePort();
    // Must be queued before the click, because the prompt opens during it.
    m_prompts->dialogHandlers.push_back(typeText(QString::number(other)));
    click(*w, "btn3");
    QCOMPARE(w->findChild<QSpinBox *>(QStringLiteral("SEdtSuJu"))->value(), int(other));
    click(*w, "btn7");
    QVERIFY(w->ServiceControl().IsRunning());
    // The running service uses the number just typed, which shows that the start reads the port
    // afresh.
    QCOMPARE(w->ServiceControl().Container().Port(), other);
    w->AskBeforeExit = false;
}

void TestServerMain::firstShowStartsService()
{
    TAdminFailure failure;
    {
        // The block releases the list database before the window opens the same file.
        TListDb list;
        TZangTaoGuanLi admin(list, dataPath(), {});
        QString why;
        QVERIFY(admin.ConToZangTaoLieBiao(&why));
        // Made before the window exists, so the grid can only have the row by loading the list
        // itself.
        QVERIFY(admin.Create(QStringLiteral("一号店"), QStringLiteral("shop1"), {}, &failure));
    }
    auto w = openWindow();
    QVERIFY2(texts(*m_prompts).isEmpty(), qPrintable(texts(*m_prompts).join(u'|')));
    QVERIFY(w->ServiceControl().IsRunning());
    QCOMPARE(w->windowTitle(), QStringLiteral("TallyvanServer V16.10.01"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbl5"))->text(),
             QStringLiteral("网络版服务端 V16.10.01"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbl4"))->text(),
             QStringLiteral("服务运行中。"));
    QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("btn7"))->text(),
             QStringLiteral("停止服务"));
    QCOMPARE(w->findChild<QSpinBox *>(QStringLiteral("SEdtSuJu"))->value(), int(m_port));
    QCOMPARE(w->findChild<QTabWidget *>(QStringLiteral("pgc1"))->currentIndex(), 0);
    QTcpSocket probe;
    // A real connection shows that the service listens, whatever the labels say.
    probe.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(probe.waitForConnected(3000));

    auto *grid = w->findChild<platform::grid::DataGrid *>(QStringLiteral("DbGrdEh1"));
    QVERIFY(grid);
    QCOMPARE(grid->columnCount(), 4);
    QCOMPARE(grid->columnTitle(0), QStringLiteral("账套名"));
    QCOMPARE(grid->columnTitle(3), QStringLiteral("建立日期"));
    QCOMPARE(grid->dataPacket().rowCount(), 1);
    // Row 0, column 1: the column after the set's name holds its folder.
    QCOMPARE(grid->dataPacket().value(0, 1).displayText(), QStringLiteral("shop1"));
    // The labels read "being fetched" until the first refresh is done, then show its result.
    auto *lbl7 = w->findChild<QLabel *>(QStringLiteral("lbl7"));
    auto *lbl8 = w->findChild<QLabel *>(QStringLiteral("lbl8"));
    // GetIp() returns at once and the result comes later through the event loop, so the two texts
    // for "being fetched" can be checked directly after the call.
    w->GetIp();
    QCOMPARE(lbl7->text(), QStringLiteral("内网IP：正在获取。"));
    QCOMPARE(lbl8->text(), QStringLiteral("公网IP：正在获取。"));
    // The address page in the settings points to a loopback port without a listener, so the lookup
    // of the public address has to end in this failure text. QTRY keeps the event loop running
    // while it waits, for up to 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(lbl8->text() == QStringLiteral("公网IP：取公网IP失败！"), 10000);
    // Only the prefix is compared, because the local address depends on the machine.
    QVERIFY(lbl7->text().startsWith(QStringLiteral("内网IP：")));
    w->AskBeforeExit = false;
}

// A set created without prompts can be logged into at once by its default operator, while the
// service is already running.
void TestServerMain::demoAccountSetServesTheDefaultOperator()
{
    auto w = openWindow();
    QString why;
    QVERIFY2(w->CreateWithoutPrompt(QStringLiteral("演示账套"), QStringLiteral("demo"), {}, &why),
             qPrintable(why));
    // Asking again for the same name and folder succeeds and adds no row, so a start script may
    // request its demo set on every run. Creating through the button instead refuses a name that
    // exists.
    QVERIFY(w->CreateWithoutPrompt(QStringLiteral("演示账套"), QStringLiteral("demo"), {}, &why));
    QCOMPARE(w->findChild<platform::grid::DataGrid *>(QStringLiteral("DbGrdEh1"))
                 ->dataPacket()
                 .rowCount(),
             1);

    platform::rpc::RpcClient client;
    QVERIFY2(openClient(client, m_port, &why), qPrintable(why));
    TsmDlYz_Out out;
    QVERIFY(loginDefault(client, QStringLiteral("demo"), &out));
    QVERIFY(!out.Id.isEmpty());
    // One successful login makes exactly one session, counted in the window's own session table.
    QCOMPARE(w->ServerClasses().SessionCount(), 1);
    client.close();
    w->AskBeforeExit = false;
}

// One button does both: it stops a running service and starts a stopped one, and its caption names
// the action that comes next. Neither direction may bring up a message.
void TestServerMain::stopAndStartButton()
{
    auto w = openWindow();
    QVERIFY(w->ServiceControl().IsRunning());
    click(*w, "btn7");
    QVERIFY(!w->ServiceControl().IsRunning());
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbl4"))->text(),
             QStringLiteral("服务已停止。"));
    QCOMPARE(w->findChild<QLabel *>(QStringLiteral("lbl8"))->text(),
             QStringLiteral("公网IP：服务已停止"));
    click(*w, "btn7");
    QVERIFY(w->ServiceControl().IsRunning());
    QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("btn7"))->text(),
             QStringLiteral("停止服务"));
    QVERIFY(texts(*m_prompts).isEmpty());
    w->AskBeforeExit = false;
}

// The outcomes are a refusal because the service runs, a refusal because of the input, a change
// that is stored, and quiet withdrawal. Cancelling and entering only blanks both belong to the
// last: no message and no change.
void TestServerMain::changePort_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("typed"); // null: cancel
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("stored"); // the port in the settings afterwards; 0: unchanged
    QTest::newRow("while running")
        << true << QString() << QStringLiteral("请先停止服务, 然后再更改端口") << 0;
    QTest::newRow("blanks around") << false << QStringLiteral(" 8080 ") << QString() << 8080;
    QTest::newRow("decimal point") << false << QStringLiteral("1687.0")
                                   << QStringLiteral("端口号只能为1-65535之间的整数!") << 0;
    QTest::newRow("hex") << false << QStringLiteral("0x10")
                         << QStringLiteral("端口号只能为1-65535之间的整数!") << 0;
    QTest::newRow("above range") << false << QStringLiteral("70000")
                                 << QStringLiteral("端口号只能为1-65535之间的整数!") << 0;
    QTest::newRow("empty") << false << QStringLiteral("   ") << QString() << 0;
    QTest::newRow("cancelled") << false << QString() << QString() << 0;
}

void TestServerMain::changePort()
{
    QFETCH(bool, running);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, stored);
    auto w = openWindow();
    // The window comes up with the service running, so the rows that expect it stopped press the
    // button once.
    if (!running)
        click(*w, "btn7");
    QCOMPARE(w->ServiceControl().IsRunning(), running);
    // No answer is queued for the running case. The refusal must come before the prompt, and a
    // prompt that came up all the same would be without a script.
    if (!running)
        m_prompts->dialogHandlers.push_back(typed.isNull() ? cancelDialog() : typeText(typed));
    click(*w, "btn3");
    QCOMPARE(texts(*m_prompts), message.isEmpty() ? QStringList() : QStringList{message});
    // A stored value of 0 in the table means that the port from init() stays; the row with 8080
    // expects 8080 in both the file and the spin box.
    const int expected = stored ? stored : int(m_port);
    // The default of 0 makes a missing key fail the comparison, since `expected` can't be 0.
    QCOMPARE(IniReadInteger(ServerIni::DataPort, ServerIni::WindowSection, iniFile(), 0), expected);
    QCOMPARE(w->findChild<QSpinBox *>(QStringLiteral("SEdtSuJu"))->value(), expected);
    QCOMPARE(w->ServiceControl().IsRunning(), running); // the new port counts from the next start
    w->AskBeforeExit = false;
}

// The folder is trimmed and lower-cased before it is checked, and the field keeps that form after
// a refusal too: "A_b" is refused and stands there as "a_b". Letters mean a-z only, so a
// full-width letter fails like an underscore does.
void TestServerMain::accountSetDialogRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<QString>("folderAfter");
    const QString rule = QStringLiteral("账套文件夹只能使用a-z字母加0-9数字组成，大小写不限！");
    QTest::newRow("upper case folder") << QStringLiteral(" 店 ") << QStringLiteral(" Shop1 ")
                                       << QString() << QStringLiteral("shop1");
    QTest::newRow("empty name") << QStringLiteral(" ") << QStringLiteral("a")
                                << QStringLiteral("账套名不能为空！") << QStringLiteral("a");
    QTest::newRow("empty folder") << QStringLiteral("n") << QString()
                                  << QStringLiteral("账套文件夹不能为空！") << QString();
    QTest::newRow("underscore") << QStringLiteral("n") << QStringLiteral("A_b") << rule
                                << QStringLiteral("a_b");
    QTest::newRow("hyphen") << QStringLiteral("n") << QStringLiteral("a-b") << rule
                            << QStringLiteral("a-b");
    QTest::newRow("full-width") << QStringLiteral("n") << QStringLiteral("ａb") << rule
                                << QStringLiteral("ａb");
    QTest::newRow("chinese") << QStringLiteral("n") << QStringLiteral("账套") << rule
                             << QStringLiteral("账套");
}

void TestServerMain::accountSetDialogRules()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    QFETCH(QString, folderAfter);
    // The dialog is driven directly, without being run through exec(), so its result() can be read
    // after the button press.
    TFrmZangTaoXinXi dialog;
    dialog.Edtztm->setText(name);
    dialog.EdtZtwjj->setText(folder);
    dialog.findChild<QPushButton *>(QStringLiteral("btn1"))->click();
    QCOMPARE(texts(*m_prompts), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(dialog.HadSave, message.isEmpty());
    // 0 is the result of a dialog that hasn't been finished: on a refusal it must stay open for
    // correction.
    QCOMPARE(dialog.result(), message.isEmpty() ? int(QDialog::Accepted) : 0);
    QCOMPARE(dialog.EdtZtwjj->text(), folderAfter);
}

// Walks one account set through its life: create, refuse a duplicate, back up, overwrite or not,
// restore, delete. The steps build on each other: the restore reads the file of the backup, and
// the deletion needs the service that was stopped for the restore. Moving a step changes what the
// later ones find.
void TestServerMain::accountSetsThroughButtons()
{
    auto w = openWindow();
    // From here on each account-set action is expected to ask for this password first.
    QVERIFY(w->ZangTaoGuanLi().ChangePassword(QStringLiteral("pw"), nullptr));
    auto *grid = w->findChild<platform::grid::DataGrid *>(QStringLiteral("DbGrdEh1"));

    // Create while the service runs.
    m_prompts->dialogHandlers.push_back(typeText(QStringLiteral("pw")));
    m_prompts->dialogHandlers.push_back(
        accountSetInfo(QStringLiteral("一号店"), QStringLiteral("Shop1"), QStringLiteral("r")));
    click(*w, "btnBtn5");
    QCOMPARE(texts(*m_prompts), QStringList{QStringLiteral("创建成功！")});
    QCOMPARE(grid->dataPacket().rowCount(), 1);
    // The folder was entered as "Shop1" and is created in lower case.
    QVERIFY(QFile::exists(dataPath() + QStringLiteral("/shop1/data.mdb")));
    // A duplicate in another case is refused.
    m_prompts->shown.clear();
    m_prompts->dialogHandlers.push_back(typeText(QStringLiteral("pw")));
    m_prompts->dialogHandlers.push_back(
        accountSetInfo(QStringLiteral("一号店"), QStringLiteral("other")));
    click(*w, "btnBtn5");
    QCOMPARE(texts(*m_prompts), QStringList{QStringLiteral("已存在名为：一号店 的账套！")});

    // Backup while serving.
    m_prompts->shown.clear();
    // Given without an extension, to show that the backup adds .VmBak by itself.
    const QString backup = m_root->filePath(QStringLiteral("b1"));
    m_prompts->dialogHandlers.push_back(typeText(QStringLiteral("pw")));
    m_prompts->fileAnswers.push_back(backup);
    click(*w, "btnBtn8");
    QCOMPARE(texts(*m_prompts), QStringList{QStringLiteral("账套数据备份成功！")});
    QVERIFY(QFileInfo(backup + QStringLiteral(".VmBak")).size() > 0);
    // Backing up over it asks first; No keeps the file.
    m_prompts->shown.clear();
    m_prompts->dialogHandlers.push_back(typeText(QStringLiteral("pw")));
    // This time the extension is part of the answer, so the path is the file written just before.
    m_prompts->fileAnswers.push_back(backup + QStringLiteral(".VmBak"));
    m_prompts->questionAnswers.push_back(false);
    click(*w, "btnBtn8");
    QCOMPARE(texts(*m_prompts, QStringLiteral("question")),
             QStringList{QStringLiteral("文件已存在，确认覆盖目标文件吗？")});
    // Declining to overwrite ends in the same message as a backup that failed.
    QCOMPARE(texts(*m_prompts), QStringList{QStringLiteral("账套数据备份失败！")});

    // Delete and restore are refused while serving, before the password is asked.
    m_prompts->shown.clear();
    click(*w, "btnBtn6");
    click(*w, "btnBtn10");
    QCOMPARE(texts(*m_prompts),
             (QStringList{QStringLiteral("此操作必须先停止服务器工作，无客户端连接的情况下进行操作"
                                         "！在“状态”标签停止服务器。"),
                          QStringLiteral("此操作必须先停止服务器工作！在“状态”标签停止服务器。")}));
    // Exactly two entries, the two refusals. A password prompt would have been recorded as well
    // and raised the count.
    QCOMPARE(m_prompts->shown.size(), 2);

    click(*w, "btn7"); // stop
    QVERIFY(!w->ServiceControl().IsRunning());
    {
        // Adds a row after the backup was taken, so the restore has something to undo. The block
        // closes this connection before the restore replaces the database.
        platform::db::Database db;
        QString why;
        QVERIFY(db.attach(dataPath() + QStringLiteral("/shop1/data.mdb"), {}, &why));
        QVERIFY(db.execute(QStringLiteral("insert into spfl (lbbh, lbmc) values ('x', 'later')"),
                           {}, &why));
    }
    m_prompts->shown.clear();
    m_prompts->dialogHandlers.push_back(typeText(QStringLiteral("pw")));
    // Restoring asks twice; the second question names the set about to be replaced.
    m_prompts->questionAnswers = {true, true};
    m_prompts->fileAnswers.push_back(backup + QStringLiteral(".VmBak"));
    click(*w, "btnBtn10");
    // value(1) gives an empty string when there was no second question, so a missing one fails the
    // comparison instead of reading past the end.
    QCOMPARE(texts(*m_prompts, QStringLiteral("question")).value(1),
             QStringLiteral("请再次确认，您要将要恢复的账套名为：一号店"));
    QCOMPARE(texts(*m_prompts), QStringList{QStringLiteral("账套数据恢复成功！")});
    {
        platform::db::Database db;
        QString why;
        QVERIFY(db.attach(dataPath() + QStringLiteral("/shop1/data.mdb"), {}, &why));
        const auto rows = db.query(QStringLiteral("select count(*) from spfl"), {}, &why);
        QVERIFY(rows);
        // The row added after the backup is gone, which shows that the data came from the file and
        // not merely that a success message appeared.
        QCOMPARE(rows->value(0, 0).displayText(), QStringLiteral("0"));
    }

    // Delete: answering No keeps it; Yes removes row and folder.
    m_prompts->shown.clear();
    m_prompts->dialogHandlers.push_back(typeText(QStringLiteral("pw")));
    // The password is accepted, but No to the question must leave the row in place and bring no
    // message.
    m_prompts->questionAnswers.push_back(false);
    click(*w, "btnBtn6");
    QVERIFY(texts(*m_prompts).isEmpty());
    QCOMPARE(grid->dataPacket().rowCount(), 1);
    m_prompts->dialogHandlers.push_back(typeText(QStringLiteral("pw")));
    m_prompts->questionAnswers.push_back(true);
    click(*w, "btnBtn6");
    QCOMPARE(texts(*m_prompts), QStringList{QStringLiteral("删除成功！")});
    QCOMPARE(grid->dataPacket().rowCount(), 0);
    // The folder on disk goes as well, not just the entry in the list.
    QVERIFY(!QFileInfo::exists(dataPath() + QStringLiteral("/shop1")));
    // With no row left every row operation says so.
    m_prompts->shown.clear();
    // Nothing is queued for this click: the check for a row comes before the password prompt.
    click(*w, "btnBtn8");
    QCOMPARE(texts(*m_prompts), QStringList{QStringLiteral("没有可供操作的账套！")});
    w->AskBeforeExit = false;
}

// A backup cut short, restored through the button: the box names the failure and that the
// set is as it was, the log has the engine's text, and the set still holds what it held.
void TestServerMain::failedRestoreSaysWhyAndLogs()
{
    auto w = openWindow();
    QVERIFY(w->ZangTaoGuanLi().ChangePassword(QStringLiteral("pw"), nullptr));
    TAdminFailure failure;
    QVERIFY2(
        w->ZangTaoGuanLi().Create(QStringLiteral("一号店"), QStringLiteral("shop1"), {}, &failure),
        qPrintable(failure.Log));
    // The set was created past the window, so the list is loaded again to give the restore button
    // a row to work on.
    w->OpenZangTaoLieBiao();
    const QString backup = m_root->filePath(QStringLiteral("full.VmBak"));
    QVERIFY2(w->ZangTaoGuanLi().BackupZangTao(QStringLiteral("shop1"), backup, &failure),
             qPrintable(failure.Log));
    QFile full(backup);
    QVERIFY(full.open(QIODevice::ReadOnly));
    const QByteArray bytes = full.readAll();
    full.close();
    const QString cut = m_root->filePath(QStringLiteral("cut.VmBak"));
    QFile cutFile(cut);
    QVERIFY(cutFile.open(QIODevice::WriteOnly));
    // Half of a genuine backup: it begins like a proper file and fails only when the end is
    // reached, which is harder to notice than plain junk.
    cutFile.write(bytes.left(bytes.size() / 2));
    cutFile.close();
    const QString db = dataPath() + QStringLiteral("/shop1/data.mdb");
    {
        // Written after the backup, so this row exists only in the current database. If the failed
        // restore had touched the data, it would be lost.
        platform::db::Database con;
        QString why;
        QVERIFY(con.attach(db, {}, &why));
        QVERIFY(con.execute(QStringLiteral("insert into spfl (lbbh, lbmc) values ('x', 'kept')"),
                            {}, &why));
    }

    click(*w, "btn7"); // stop
    QVERIFY(!w->ServiceControl().IsRunning());
    m_prompts->shown.clear();
    m_prompts->dialogHandlers.push_back(typeText(QStringLiteral("pw")));
    m_prompts->questionAnswers = {true, true};
    m_prompts->fileAnswers.push_back(cut);
    click(*w, "btnBtn10");
    const QStringList shown = texts(*m_prompts);
    QCOMPARE(shown.size(), 1);
    // Two line breaks or more mean at least three lines: the headline, the reason and the note
    // that the old data is unchanged.
    QVERIFY2(shown.first().startsWith(QStringLiteral("账套数据恢复失败！\n")) &&
                 shown.first().contains(QStringLiteral("账套原有的数据没有改动")) &&
                 shown.first().count(u'\n') >= 2,
             qPrintable(shown.first()));
    QFile log(m_root->filePath(QStringLiteral("set/Log.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    // The log must carry the error number as well as the text, so that the entry can be found by
    // either.
    QVERIFY2(logged.contains(QString::number(TZangTaoGuanLi::ErrNoRestore)) &&
                 logged.contains(QStringLiteral("备份文件不完整或已损坏")),
             qPrintable(logged));
    platform::db::Database con;
    QString why;
    QVERIFY2(con.attach(db, {}, &why), qPrintable(why));
    const auto rows = con.query(QStringLiteral("select lbmc from spfl"), {}, &why);
    QVERIFY2(rows, qPrintable(why));
    // Exactly the row added above: the old database is still in place, neither emptied nor mixed
    // with part of the backup.
    QCOMPARE(rows->rowCount(), 1);
    QCOMPARE(rows->value(0, 0).displayText(), QStringLiteral("kept"));
    w->AskBeforeExit = false;
}

void TestServerMain::passwordPromptCancelledOrWrong()
{
    auto w = openWindow();
    QVERIFY(w->ZangTaoGuanLi().ChangePassword(QStringLiteral("pw"), nullptr));
    m_prompts->dialogHandlers.push_back(cancelDialog());
    click(*w, "btnBtn5");
    QCOMPARE(m_prompts->shown.size(), 1); // only the prompt itself
    // The trailing blank counts: the password typed for an action is compared as it stands, so
    // this one is wrong.
    m_prompts->dialogHandlers.push_back(typeText(QStringLiteral("pw ")));
    click(*w, "btnBtn5");
    QCOMPARE(texts(*m_prompts), QStringList{QStringLiteral("输入密码错误！")});
    // The two prompts and the error message. A fourth entry would mean that the dialog for a new
    // set opened despite the wrong password.
    QCOMPARE(m_prompts->shown.size(), 3); // no account-set dialog followed
    w->AskBeforeExit = false;
}

void TestServerMain::changePasswordThroughButton()
{
    auto w = openWindow();
    // A clear value left by an earlier installation still opens the page.
    {
        // The lock is held while the list's connection is used directly, and released with the
        // block before the button needs the list itself.
        auto lock = w->ListDb().Lock();
        QString why;
        QVERIFY(
            w->ListDb().Con().execute(QStringLiteral("update ZTGLMM set MM = '123'"), {}, &why));
    }
    // The page asks three times: for the old password, the new one, and the new one again. The
    // last two differ here, so nothing may change, and the next round can still start with the old
    // password.
    m_prompts->dialogHandlers.push_back(typeText(QStringLiteral("123")));
    m_prompts->dialogHandlers.push_back(typeText(QStringLiteral("new")));
    m_prompts->dialogHandlers.push_back(typeText(QStringLiteral("other")));
    click(*w, "btn5");
    QCOMPARE(texts(*m_prompts), QStringList{QStringLiteral("您两次输入的密码不一致!")});

    m_prompts->shown.clear();
    m_prompts->dialogHandlers.push_back(typeText(QStringLiteral("123")));
    // The blanks sit at different ends, yet the two entries count as equal: a new password is
    // trimmed before it is compared and stored, as the check for plain "new" confirms.
    m_prompts->dialogHandlers.push_back(typeText(QStringLiteral(" new")));
    m_prompts->dialogHandlers.push_back(typeText(QStringLiteral("new ")));
    click(*w, "btn5");
    QCOMPARE(texts(*m_prompts), QStringList{QStringLiteral("密码修改成功！")});
    QString why;
    QCOMPARE(w->ZangTaoGuanLi().CheckPassword(QStringLiteral("new"), &why),
             TZangTaoGuanLi::PasswordCheck::Match);
    // The old clear value must stop working once a new password is stored.
    QCOMPARE(w->ZangTaoGuanLi().CheckPassword(QStringLiteral("123"), &why),
             TZangTaoGuanLi::PasswordCheck::Wrong);
    w->AskBeforeExit = false;
}

void TestServerMain::updateRefusedWhileRunning()
{
    auto w = openWindow();
    click(*w, "btn9");
    QCOMPARE(texts(*m_prompts),
             QStringList{QStringLiteral("此操作必须先停止服务器工作！在“状态”标签停止服务器。")});
    // The refusal comes before the update window is opened at all.
    QVERIFY(texts(*m_prompts, QStringLiteral("dialog")).isEmpty());
    w->AskBeforeExit = false;
}

// With no update server set, "在线升级" says so and logs it instead of a network failure.
void TestServerMain::updateWithoutUpdateServer()
{
    auto w = openWindow();
    // Stopped first, as the running service would be refused before the setting is looked at.
    click(*w, "btn7");
    QVERIFY(!w->ServiceControl().IsRunning());
    // A value of blanks alone has to count as not set, like an empty one.
    for (const QString &value : {QString(), QStringLiteral("   ")}) {
        m_prompts->shown.clear();
        QVERIFY(IniWriteString(ServerIni::UpdateServer, ServerIni::Section, value, iniFile()));
        click(*w, "btn9");
        const QStringList shown = texts(*m_prompts);
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().startsWith(QStringLiteral("没有设置升级服务器")) &&
                     shown.first().contains(QStringLiteral("UpdateServer")),
                 qPrintable(shown.first()));
        QVERIFY(texts(*m_prompts, QStringLiteral("dialog")).isEmpty());
    }
    QFile log(m_root->filePath(QStringLiteral("set/Log.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    // One entry for each of the two attempts.
    QCOMPARE(logged.count(QStringLiteral("没有设置升级服务器")), 2);
    // The entry also carries the error number for this case.
    QVERIFY(logged.contains(QString::number(ServerUpdate::TFrmUpdateForm::ErrNoUpdateServer)));
    w->AskBeforeExit = false;
}

// While the update window downloads, "开启服务" cannot start the service.
void TestServerMain::serviceStaysOffWhileUpdating()
{
    const QString folder = QStringLiteral("/Soft/uptatedfile/qmrvx/net/");
    HttpResponder http;
    // One more than the program's own stamp, so the server appears to have a newer version and an
    // update is offered.
    http.set(folder + QStringLiteral("vertxt.html"), 200,
             QByteArray::number(ServerUpdate::TFrmUpdateForm::BuildStamp + 1));
    // The package must still be on its way when the timer below looks, hence the Hold mode.
    http.set(folder + QStringLiteral("app.zip"), 200, QByteArray(200000, 'x'),
             HttpResponder::Mode::Hold);
    QVERIFY(IniWriteString(ServerIni::UpdateServer, ServerIni::Section, http.url(QString()),
                           iniFile()));
    QVERIFY(IniWriteString(ServerIni::UpdatePublicKey, ServerIni::Section, QString(64, u'a'),
                           iniFile()));
    auto w = openWindow();
    click(*w, "btn7");
    QVERIFY(!w->ServiceControl().IsRunning());
    auto *start = w->findChild<QPushButton *>(QStringLiteral("btn7"));
    // `downloading` and `enabledDuring` start with the values that fail the checks at the end, so
    // the test can't pass if the download state is never reached.
    bool downloading = false;
    bool enabledDuring = true;
    bool startedDuring = false;
    m_prompts->questionAnswers = {true, true}; // update: yes; cancel on closing: yes
    // This handler plays the user in the update window. The click at its end has to process events
    // while the update runs, otherwise `poll`, a local of the handler, would never fire. The
    // captured references stay valid for the same reason: click(), and with it the whole test
    // function, is still on the stack.
    m_prompts->dialogHandlers.push_back([&](QDialog *dialog) {
        auto *form = static_cast<ServerUpdate::TFrmUpdateForm *>(dialog);
        QTimer poll;
        connect(&poll, &QTimer::timeout, dialog, [&] {
            // Looks every 20 ms and waits until the update has reached the download of the
            // package.
            if (form->CurrState != ServerUpdate::TUpdateState::UsDownLoadServerFile)
                return;
            // Stopped first, so that the events processed by the calls below can't enter this
            // function a second time.
            poll.stop();
            downloading = true;
            enabledDuring = start->isEnabled();
            // Tries the start anyway; the button should be disabled and the click without effect.
            start->click();
            startedDuring = w->ServiceControl().IsRunning();
            // Leaving during the download asks whether to cancel, which the second queued answer
            // confirms.
            form->reject();
        });
        poll.start(20);
        form->findChild<QPushButton *>(QStringLiteral("btn1"))->click();
        return form->result();
    });
    click(*w, "btn9");
    QVERIFY(downloading);
    QVERIFY(!enabledDuring);
    QVERIFY(!startedDuring);
    QVERIFY(!w->ServiceControl().IsRunning());
    // The lock on the button ends together with the update window, also after an aborted update.
    QVERIFY(start->isEnabled());
    const QStringList shown = texts(*m_prompts);
    QVERIFY2(shown.size() == 1 &&
                 shown.first().startsWith(QStringLiteral("出现意外错误，升级停止！")),
             qPrintable(shown.join(u'|')));
    w->AskBeforeExit = false;
}

void TestServerMain::closeAsksFirst()
{
    auto w = openWindow();
    // The first attempt to close is declined, the second confirmed.
    m_prompts->questionAnswers = {false, true};
    click(*w, "btn2");
    // Compared before the second click, while only one question has been recorded.
    QCOMPARE(texts(*m_prompts, QStringLiteral("question")),
             QStringList{QStringLiteral("确定要退出本软件吗？")});
    QVERIFY(w->isVisible());
    QVERIFY(w->ServiceControl().IsRunning());
    click(*w, "btn2");
    QVERIFY(!w->isVisible());
    // Closing must stop the service too, not only take the window away.
    QVERIFY(!w->ServiceControl().IsRunning());
}

void TestServerMain::minuteTickAdvances()
{
    auto w = openWindow();
    QCOMPARE(w->MinuteTick().Value(), 0u);
    auto *tmr2 = w->findChild<QTimer *>(QStringLiteral("tmr2"));
    QVERIFY(tmr2 && tmr2->isActive());
    // One minute in milliseconds; the tick counts minutes only as long as this interval stays.
    QCOMPARE(tmr2->interval(), 60000);
    // Restarts the same timer at 10 ms, so that the real handler is tested without waiting for
    // minutes.
    tmr2->start(10);
    QTRY_VERIFY(w->MinuteTick().Value() >= 2);
    w->AskBeforeExit = false;
}

void TestServerMain::trayMenuNamesTheAction()
{
    auto w = openWindow();
    auto *pm1 = w->findChild<QMenu *>(QStringLiteral("pm1"));
    auto *N1 = w->findChild<QAction *>(QStringLiteral("N1"));
    QVERIFY(pm1 && N1);
    // The caption is brought up to date when the menu is about to open. Emitting the signal by
    // hand triggers that without a menu on the screen.
    emit pm1->aboutToShow();
    QCOMPARE(N1->text(), QStringLiteral("隐藏窗口"));
    N1->trigger();
    QVERIFY(!w->isVisible());
    emit pm1->aboutToShow();
    QCOMPARE(N1->text(), QStringLiteral("恢复窗口"));
    N1->trigger();
    QVERIFY(w->isVisible());
    w->AskBeforeExit = false;
}

void TestServerMain::singleInstance()
{
    const QString name = TSingleInstance::DefaultName(root());
    // The name depends on the server folder, so servers on different folders don't shut each other
    // out.
    QVERIFY(name != TSingleInstance::DefaultName(dataPath()));
    TSingleInstance first(name);
    QVERIFY(first.Claim());
    // The spy must be in place before the second instance makes its claim, since that claim is
    // what sends the request.
    QSignalSpy shown(&first, &TSingleInstance::ShowRequested);
    TSingleInstance second(name);
    QVERIFY(!second.Claim());
    // The request arrives through the event loop, which wait() runs for up to 5 seconds.
    QVERIFY(shown.wait(5000));
}

// Started for a script: the demo account set is made first, and a taken port is reported
// with the port and the setting that changes it, without any box.
void TestServerMain::quietStartNamesPortAndSetting()
{
    QTcpServer blocker;
    // Taken on all addresses, so the service can't get the port on loopback either.
    QVERIFY(blocker.listen(QHostAddress::Any, m_port));
    // Never shown, so the start below is the only one tried.
    Window w(root());
    QString why;
    QVERIFY2(w.CreateWithoutPrompt(QStringLiteral("演示账套"), QStringLiteral("demo"), {}, &why),
             qPrintable(why));
    QVERIFY(QFileInfo(dataPath() + QStringLiteral("/demo/data.mdb")).isFile());
    // The set must be entered in the list as well as lie on the disk, or clients could not choose
    // it.
    QCOMPARE(w.ListDb().FindFolder(QStringLiteral("demo")), std::optional(QStringLiteral("demo")));
    QVERIFY(!w.StartServerQuietly(&why));
    QVERIFY(!w.ServiceControl().IsRunning());
    // Whoever reads the script's output needs all four to act: the port, the key, the section and
    // the file in which to change it.
    for (const QString &part : {QString::number(m_port), QStringLiteral("\"DataPort\""),
                                QStringLiteral("[FrmZCK_QmrvxS_201109211012]"), iniFile()})
        QVERIFY2(why.contains(part), qPrintable(why + " lacks " + part));
    QVERIFY2(m_prompts->shown.isEmpty(), qPrintable(texts(*m_prompts).join(u'|')));
    w.AskBeforeExit = false;
}

// For a script: the database server's failure in Chinese first, then the settings to check,
// then the same in English, on one sentence each.
void TestServerMain::quietStartSaysWhyTheDbServerFailed()
{
    QVERIFY(IniWriteString(ServerIni::DbHost, ServerIni::Section,
                           QStringLiteral("127.0.0.1/%1").arg(freePort()), iniFile()));
    Window w(root());
    QString why;
    QVERIFY(!w.StartServerQuietly(&why));
    QVERIFY(!w.ServiceControl().IsRunning());
    // The order of the lines is part of what is checked: Chinese first, English last.
    const QStringList lines = why.split(u'\n');
    QVERIFY2(lines.size() >= 4, qPrintable(why));
    QCOMPARE(lines.first(), QStringLiteral("连接数据库服务器失败，服务没有开启。"));
    QVERIFY2(lines.at(1).startsWith(QStringLiteral("数据库服务器 127.0.0.1/")), qPrintable(why));
    QVERIFY2(why.contains(QLatin1String("network request")), qPrintable(why));
    QVERIFY2(why.contains(QStringLiteral("请检查 ") + iniFile()), qPrintable(why));
    QVERIFY2(lines.last().startsWith(QLatin1String("(The database server 127.0.0.1/")),
             qPrintable(why));
    // The engine's text may end in a full stop of its own; joining the sentences must not produce
    // two in a row.
    QVERIFY2(!why.contains(QLatin1String("..")), qPrintable(why));
    QVERIFY2(m_prompts->shown.isEmpty(), qPrintable(texts(*m_prompts).join(u'|')));
    w.AskBeforeExit = false;
}

void TestServerMain::quietStartKeepsServiceAtFirstShow()
{
    Window w(root());
    QString why;
    QVERIFY2(w.StartServerQuietly(&why), qPrintable(why));
    QVERIFY(w.ServiceControl().IsRunning());
    // The first show normally starts the service. Here it already runs, and a second start would
    // find the port taken by itself and bring up a message, so the window has to leave it alone.
    w.show();
    QVERIFY2(texts(*m_prompts).isEmpty(), qPrintable(texts(*m_prompts).join(u'|')));
    QVERIFY(w.ServiceControl().IsRunning());
    QCOMPARE(w.ServiceControl().Container().Port(), m_port);
    // The window was shown after the start, so its port field and state label must catch up with a
    // service it did not start at that moment.
    QCOMPARE(w.findChild<QSpinBox *>(QStringLiteral("SEdtSuJu"))->value(), int(m_port));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lbl4"))->text(), QStringLiteral("服务运行中。"));
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(probe.waitForConnected(3000));
    w.AskBeforeExit = false;
}

// Returns an empty string when the program isn't there, and the tests that need it skip instead of
// failing.
static QString serverProgram()
{
    const QString program = testsupport::binaryDir() + QStringLiteral("/server/app/TallyvanServer");
    return QFileInfo(program).isExecutable() ? program : QString();
}

// Offscreen, with the demo account set and the service started before the window shows.
void TestServerMain::startAsRunScriptDoes(QProcess &server, const QString &program)
{
    // setProcessEnvironment() replaces the whole environment, so the system's is taken as the base
    // and one variable is set in it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    server.setProcessEnvironment(env);
    // --root leads the program to this test's folder and so to its port, while
    // --exit-on-start-failure makes it end with a status instead of staying open without a
    // service.
    server.start(program, {QStringLiteral("--root"), root(), QStringLiteral("--create-demo"),
                           QStringLiteral("演示账套"), QStringLiteral("--exit-on-start-failure")});
}

// The program itself, as the start script runs it: demo set made, status 3, the reason on
// standard error.
void TestServerMain::programEndsWhenPortTaken()
{
    const QString program = serverProgram();
    if (program.isEmpty())
        QSKIP("the server program is not built");
    QTcpServer blocker;
    QVERIFY(blocker.listen(QHostAddress::Any, m_port));
    QProcess server;
    startAsRunScriptDoes(server, program);
    // A full minute, because the program creates the demo set before it gets as far as the port.
    QVERIFY(server.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(server.readAllStandardError());
    QCOMPARE(server.exitCode(), 3);
    QVERIFY2(err.contains(QString::number(m_port)) && err.contains(QStringLiteral("DataPort")),
             qPrintable(err));
    // The set is there although the start failed, which shows the order: set first, then service.
    QVERIFY(QFileInfo(dataPath() + QStringLiteral("/demo/data.mdb")).isFile());
}

// Asked to make the demo set and to end when it cannot serve: a set that cannot be made ends
// the program with status 3 and the reason, instead of serving without it.
void TestServerMain::programEndsWhenDemoCannotBeMade()
{
    const QString program = serverProgram();
    if (program.isEmpty())
        QSKIP("the server program is not built");
    // Something already lies where the new set's database would go.
    QVERIFY(QDir().mkpath(dataPath() + QStringLiteral("/demo")));
    QFile junk(dataPath() + QStringLiteral("/demo/data.mdb"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // Present but no database, so the program can neither create the set nor take the file for a
    // finished one.
    junk.write("not a database");
    junk.close();
    QProcess server;
    startAsRunScriptDoes(server, program);
    const bool ended = server.waitForFinished(30000);
    // A program that keeps running is killed before the check fails, so that it doesn't outlive
    // the test and hold the port.
    if (!ended) {
        server.kill();
        server.waitForFinished();
    }
    QVERIFY2(ended, "the program kept running without its demo set");
    const QString err = QString::fromLocal8Bit(server.readAllStandardError());
    QCOMPARE(server.exitCode(), 3);
    QVERIFY2(err.contains(QStringLiteral("创建账套数据库失败！")), qPrintable(err));
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, m_port);
    // The service must not have been left listening for clients.
    QVERIFY(!probe.waitForConnected(500));
}

void TestServerMain::programEndsOnSignal_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// Shutdown, log-out, kill or Ctrl+C end a serving program as its own exit does, after the
// database engine has started (it sets handlers that would keep the program running).
void TestServerMain::programEndsOnSignal()
{
    QFETCH(int, sig);
    const QString program = serverProgram();
    if (program.isEmpty())
        QSKIP("the server program is not built");
    QProcess server;
    startAsRunScriptDoes(server, program);
    QVERIFY(server.waitForStarted());
    // The service answers on its port only after the database engine is up, so waiting for a
    // connection also makes sure that the engine's signal handlers are installed before the signal
    // is sent. The lambda runs anew on each try, with a fresh socket and 200 ms to connect.
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            return probe.waitForConnected(200);
        }(),
        60000);
    // kill() is called directly because QProcess has no way to send a signal of one's choice.
    QCOMPARE(::kill(pid_t(server.processId()), sig), 0);
    QVERIFY2(server.waitForFinished(30000), "the program kept running");
    // QProcess reports a process that died from the signal itself as CrashExit. NormalExit with
    // code 0 therefore means that the program caught the signal and left through its own exit.
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
}

// "隐藏到托盘" hides the window only behind an icon that is there; a notification area that
// appears later gets the icon, and one that goes away brings a hidden window back.
void TestServerMain::hideNeedsTrayIcon()
{
    // Captured by reference in the probe below and declared before the window, so it outlives it;
    // changing it plays a panel that comes and goes.
    bool trayThere = false;
    auto w = openWindow();
    w->SetTrayProbe([&trayThere] { return trayThere; });
    auto *tray = w->findChild<QSystemTrayIcon *>(QStringLiteral("trycn1"));
    QVERIFY(tray);
    // Called after the probe is set, so that the window judges by the scripted answer and not by
    // the desktop the test happens to run on.
    w->WatchTray();
    QVERIFY(!tray->isVisible());
    // Without an icon, hiding would leave no way back to the window, so it is only minimised.
    click(*w, "btn1");
    QVERIFY(w->isVisible());
    QVERIFY(w->isMinimized());
    w->showNormal();

    trayThere = true; // the panel starts after the server
    auto *watch = w->findChild<QTimer *>(QStringLiteral("tmrTrayWatch"));
    QVERIFY(watch && watch->isActive());
    // The window notices the change by polling; three periods leave room for a late tick.
    QTRY_VERIFY_WITH_TIMEOUT(tray->isVisible(), 3 * Window::TrayPollMs);
    click(*w, "btn1");
    // Now the icon is there to bring the window back, so the same button really hides it.
    QVERIFY(!w->isVisible());

    trayThere = false; // the panel ends
    QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 3 * Window::TrayPollMs);
    QVERIFY(!tray->isVisible());
    w->AskBeforeExit = false;
}

// Changing the port and coming back from the icon bring the window to the front, but leave
// no stay-on-top flag that would cover other programs.
void TestServerMain::neverLeftStayOnTop()
{
    auto w = openWindow();
    auto onTop = [&w] { return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); };
    click(*w, "btn7"); // stop, so the port can be changed
    m_prompts->dialogHandlers.push_back(typeText(QString::number(freePort())));
    click(*w, "btn3");
    QVERIFY(!onTop());
    // The cancelled prompt leaves by a different path than a changed port, and that path must drop
    // the flag as well.
    m_prompts->dialogHandlers.push_back(cancelDialog());
    click(*w, "btn3");
    QVERIFY(!onTop());

    auto *tray = w->findChild<QSystemTrayIcon *>(QStringLiteral("trycn1"));
    // Emitted by hand in place of a click on the icon. The first activation hides the visible
    // window, the second brings it back.
    emit tray->activated(QSystemTrayIcon::Trigger);
    QVERIFY(!w->isVisible());
    emit tray->activated(QSystemTrayIcon::Trigger);
    QVERIFY(w->isVisible());
    QVERIFY(!onTop());
    w->AskBeforeExit = false;
}

// The backup dialog opens in the backup folder, not the settings folder; the restore dialog
// opens where the last backup went, also after a restart.
void TestServerMain::backupFolderRemembered()
{
    const QString elsewhere = m_root->filePath(QStringLiteral("usb"));
    QVERIFY(QDir().mkpath(elsewhere));
    // Gives the newest entry of a kind, or an empty string when none was shown. For file dialogs
    // the recorded text is the path or folder the dialog was opened with.
    auto fileShown = [this](const QString &kind) {
        const QStringList all = texts(*m_prompts, kind);
        return all.isEmpty() ? QString() : all.last();
    };
    {
        // The block ends the first window, so the one created after it stands for a restarted
        // server and can know the folder only from what was saved.
        auto w = openWindow();
        QVERIFY(w->ZangTaoGuanLi().ChangePassword(QStringLiteral("pw"), nullptr));
        QString why;
        QVERIFY2(
            w->CreateWithoutPrompt(QStringLiteral("一号店"), QStringLiteral("shop1"), {}, &why),
            qPrintable(why));
        m_prompts->dialogHandlers.push_back(typeText(QStringLiteral("pw")));
        // The user picks another folder than the one proposed; this choice is what has to be
        // remembered.
        m_prompts->fileAnswers.push_back(QDir(elsewhere).filePath(QStringLiteral("b1")));
        click(*w, "btnBtn8");
        QCOMPARE(texts(*m_prompts), QStringList{QStringLiteral("账套数据备份成功！")});
        const QString proposed = fileShown(QStringLiteral("save"));
        QCOMPARE(QFileInfo(proposed).absolutePath(),
                 QDir(root()).filePath(QStringLiteral("backup")));
        // The backup folder must exist on disk, otherwise a file dialog could not open in it.
        QVERIFY(QFileInfo(QFileInfo(proposed).absolutePath()).isDir());
        QVERIFY2(proposed.endsWith(QStringLiteral(" 备份.VmBak")) &&
                     QFileInfo(proposed).fileName().startsWith(QStringLiteral("shop1 ")),
                 qPrintable(proposed));
        w->AskBeforeExit = false;
    }
    auto w = openWindow();
    click(*w, "btn7"); // restore needs the service stopped
    m_prompts->shown.clear();
    m_prompts->dialogHandlers.push_back(typeText(QStringLiteral("pw")));
    // No to the second question ends the restore. Only the folder in which the dialog opened
    // matters here, so the data is left as it is.
    m_prompts->questionAnswers = {true, false};
    m_prompts->fileAnswers.push_back(QDir(elsewhere).filePath(QStringLiteral("b1.VmBak")));
    click(*w, "btnBtn10");
    QCOMPARE(fileShown(QStringLiteral("open")), elsewhere);
    QCOMPARE(texts(*m_prompts), QStringList{QStringLiteral("账套数据恢复失败！")});
    // The next backup proposes the folder last used.
    m_prompts->dialogHandlers.push_back(typeText(QStringLiteral("pw")));
    // No file is chosen this time; the path proposed by the dialog is all that is looked at.
    m_prompts->fileAnswers.push_back(QString());
    click(*w, "btnBtn8");
    QCOMPARE(QFileInfo(fileShown(QStringLiteral("save"))).absolutePath(), elsewhere);
    w->AskBeforeExit = false;
}

// Provides main() with an application object and runs the class. The .moc file is included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestServerMain)
#include "tst_servermain.moc"
