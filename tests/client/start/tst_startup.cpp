/*
 * Runs the client's start-up from the server connection to the login against a scripted server,
 * with the modal dialogs answered from a queue. scriptServer installs handlers that read their
 * answers from a Script and write back the passwords and statements they received. StampLink and
 * StampProxy wrap the fake link so that a test can choose the client stamp the server reports. The
 * steps test takes the whole sequence through its possible outcomes by scenario name; the others
 * look closely at the login dialog and the server settings dialog.
 */
#include "client/shell/ClientGlobals.h"
#include "client/shell/DenLu.h"
#include "client/shell/SuJuMuKuai.h"
#include "client/shell/ZuCuangKou.h"
#include "platform/db/DataPacket.h"
#include "shared/IniUtils.h"
#include "shared/SCCanSuLei.h"
#include "tests/client/shell/FakeServerLink.h"
#include "tests/client/start/ClientRoot.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WidgetChild.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using platform::OleVariant;
using platform::db::DataPacket;
using platform::db::FieldDef;
using platform::db::FieldType;

// Lets StartResult travel through a QVariant, which addColumn and QFETCH need. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(StartResult)

namespace {

const QString EmptyMd5 = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");

// Each row gives its values in the order of the fields, one value per field.
DataPacket packet(const QList<FieldDef> &fields, const QList<QList<OleVariant>> &rows)
{
    DataPacket p;
    p.fields = fields;
    p.rows = rows;
    return p;
}

// A link whose proxy reports a given client stamp; everything else goes to the inner one.
class StampProxy final : public IServerMethods
{
public:
    StampProxy(std::unique_ptr<IServerMethods> inner, qint64 stamp)
        : m_inner(std::move(inner)), m_stamp(stamp)
    {}
// Writes a forwarding override for methods that take an in and an out value and return bool; those
// with another shape are written out by hand. Because of override, a name or signature that is not
// in IServerMethods fails to compile.
#define FWD(m)                                                                                     \
    bool m(const OleVariant &i, OleVariant &o) override                                            \
    {                                                                                              \
        return m_inner->m(i, o);                                                                   \
    }
    QString EchoString(const QString &v) override
    {
        return m_inner->EchoString(v);
    }
    QString ReverseString(const QString &v) override
    {
        return m_inner->ReverseString(v);
    }
    bool smGetZtLst(OleVariant &o) override
    {
        return m_inner->smGetZtLst(o);
    }
    FWD(smGetCmd)
    FWD(smGetYhLb)
    FWD(smDlYz)
    FWD(smGetSj1)
    FWD(smGetSj2)
    FWD(smExCmd)
    FWD(smGetNewBianHao)
    FWD(smDjbcA)
    FWD(smDjbcU)
    FWD(smDjSh)
    FWD(smDjZfHf)
    FWD(smDjSc)
    FWD(smMbXg)
    FWD(smMbJr)
    FWD(smExit)
#undef FWD
    qint64 smGetV() override
    {
        return m_stamp;
    }
    QByteArray smGetFileStream() override
    {
        // Not a valid package, so an update that downloads it ends in the check failure that the
        // "newer server" row expects.
        return QByteArray("not a package");
    }

private:
    std::unique_ptr<IServerMethods> m_inner;
    qint64 m_stamp;
};

// Hands out proxies that report the chosen stamp and forwards the rest to the wrapped link, which
// it owns.
class StampLink final : public IServerLink
{
public:
    StampLink(std::unique_ptr<IServerLink> inner, qint64 stamp)
        : m_inner(std::move(inner)), m_stamp(stamp)
    {}
    void setProperty(const QString &n, const QString &v) override { m_inner->setProperty(n, v); }
    QString property(const QString &n) const override { return m_inner->property(n); }
    QList<Property> properties() const override { return m_inner->properties(); }
    bool open(QString *e) override { return m_inner->open(e); }
    bool isOpen() const override { return m_inner->isOpen(); }
    void close() override { m_inner->close(); }
    void abort() override { m_inner->abort(); }
    std::unique_ptr<IServerLink> clone(QString *e) const override
    {
        // A clone is wrapped as well; otherwise proxies created from it would report the stamp of
        // the inner link. When the inner clone fails, null is returned and the error text is left
        // in e.
        auto inner = m_inner->clone(e);
        return inner ? std::make_unique<StampLink>(std::move(inner), m_stamp) : nullptr;
    }
    std::unique_ptr<IServerMethods> createProxy() override
    {
        auto inner = m_inner->createProxy();
        return inner ? std::make_unique<StampProxy>(std::move(inner), m_stamp) : nullptr;
    }

private:
    std::unique_ptr<IServerLink> m_inner;
    qint64 m_stamp;
};

// What the scripted server answers and what it saw.
struct Script
{
    // Equal to the client's own stamp by default, so no update is offered.
    qint64 stamp = ClientBuildStamp;
    // False leaves the TXM column out of the smGetSj2 answer, which start-up takes as a database
    // that needs the structure upgrade.
    bool hasTxm = true;
    // False makes the smGetSj1 answer carry no settings row, so the client has to fall back on its
    // defaults.
    bool xtszRow = true;
    QString refusedLogin; // non-empty: the login answers False with this text
    // The password of each login call in order, refused calls included.
    QStringList sentPasswords;
    QStringList executed; // every statement of every smExCmd
};

// The handlers keep a reference to s and read it when they are called. Script must therefore
// outlive the server's use, while its fields may still be changed after this call.
void scriptServer(fake::FakeServer &server, Script &s)
{
    // Offers a single account set, zt001. A local folder for a different set is thus one that the
    // server no longer knows.
    server.on("smGetZtLst", [](const OleVariant &, OleVariant &out) {
        const DataPacket p =
            packet({{"ZTM", FieldType::String, 50, 0},
                    {"ZTDIR", FieldType::String, 50, 0},
                    {"JLRQ", FieldType::Timestamp, 0, 0},
                    {"BZ", FieldType::String, 100, 0}},
                   {{OleVariant(QStringLiteral("演示账套")), OleVariant(QStringLiteral("zt001")),
                     OleVariant::null(), OleVariant(QString())}});
        TsmGetZtLst_Out o;
        o.ZtLst = p.toXml();
        out = o.ToOle();
        return true;
    });
    server.on("smGetYhLb", [](const OleVariant &, OleVariant &out) {
        out = OleVariant(
            packet({{"ygxm", FieldType::String, 10, 0}}, {{OleVariant(QStringLiteral("默认员工"))}})
                .toXml());
        return true;
    });
    server.on("smDlYz", [&s](const OleVariant &, OleVariant &out) {
        TsmDlYz_Out o;
        // The user comes in through the out value, which serves in both directions; the in value
        // is not used.
        o.FromOle(out);
        TUser u;
        u.FromOle(o.YhOle);
        // Recorded before the decision, so a refused login leaves its password in the list too.
        s.sentPasswords << u.Pass;
        if (!s.refusedLogin.isEmpty()) {
            o.ReStr = s.refusedLogin;
            out = o.ToOle();
            return false;
        }
        u.ID = "1";
        u.QuanXian = QString(44, '1');
        o.Id = "S1";
        o.ReStr = QString();
        o.YhOle = u.ToOle();
        out = o.ToOle();
        return true;
    });
    // The data set has no rows, because only its column list matters here: with or without TXM.
    server.on("smGetSj2", [&s](const OleVariant &, OleVariant &out) {
        QList<FieldDef> fields{{"ID", FieldType::String, 20, 0},
                               {"SPMC", FieldType::String, 50, 0}};
        if (s.hasTxm)
            fields << FieldDef{"TXM", FieldType::String, 100, 0};
        TsmGetSj_Out o;
        o.JgData = OleVariant::array({OleVariant(packet(fields, {}).toXml())});
        out = o.ToOle();
        return true;
    });
    server.on("smGetSj1", [&s](const OleVariant &, OleVariant &out) {
        QList<QList<OleVariant>> rows;
        // The decimals 3, 1 and 4 differ from one another and from the default 2, so a mixed-up
        // column or a row that was not read shows in the checks.
        if (s.xtszRow)
            rows << QList<OleVariant>{OleVariant(3), OleVariant(1), OleVariant(4),
                                      OleVariant(QStringLiteral("维尔公司")), OleVariant(0)};
        const DataPacket xtsz = packet({{"djxsw", FieldType::Integer, 0, 0},
                                        {"slxsw", FieldType::Integer, 0, 0},
                                        {"jexsw", FieldType::Integer, 0, 0},
                                        {"gsm", FieldType::String, 50, 0},
                                        {"ZDJXSP", FieldType::Integer, 0, 0}},
                                       rows);
        const DataPacket dymb =
            packet({{"mblx", FieldType::String, 50, 0},
                    {"mbm", FieldType::String, 100, 0},
                    {"mb", FieldType::Blob, 0, 0}},
                   {{OleVariant(QStringLiteral("送货单")), OleVariant(QStringLiteral("默认")),
                     OleVariant(QByteArray("<report/>"))}});
        TsmGetSj_Out o;
        // The order is fixed: settings first, print templates second. Both are sent in binary
        // form, unlike the XML packets of the other answers.
        o.JgData = OleVariant::array({OleVariant(xtsz.toBinary()), OleVariant(dymb.toBinary())});
        out = o.ToOle();
        return true;
    });
    server.on("smExCmd", [&s](const OleVariant &in, OleVariant &out) {
        TsmExCmd_in i;
        i.FromOle(in);
        // Flattens the batches into one list, so a test sees the statements in the order they were
        // sent but not how they were grouped.
        for (const OleVariant &e : i.ExeSql.elements())
            s.executed << e.toString();
        TsmExCmd_Out o;
        o.FromOle(out);
        out = o.ToOle();
        return true;
    });
    server.answerEmptyPolls();
    server.on("smExit", [](const OleVariant &, OleVariant &) { return true; });
}

// Makes a handler that shows the dialog, clicks one button and returns the result. The name is
// kept as a pointer, so pass a string literal or something else that lives until the handler runs.
std::function<int(QDialog *)> pressAfterShow(const char *button)
{
    return [button](QDialog *d) {
        d->show();
        testsupport::child<QPushButton>(d, button)->click();
        return d->result();
    };
}

} // namespace

class TestStartUp final : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void emptyPasswordIsTheDigestOfNothing();
    void failedUserListStillShowsTheDialog();
    void settingsDialogWaitsOverItsProgram();
};

void TestStartUp::steps_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<StartResult>("result");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("connection cancelled")
        << "cancelSettings" << StartResult::NoConnection << QStringList{};
    // The client's own text followed by the reason for the failed connection; it appears once per
    // failed attempt.
    const QString refused =
        "友情提示：|连接到服务器失败！请确认服务器是否开启及客户端配置是否正确！"
        "无法连接到127.0.0.1:1687，服务器可能未开启。";
    QTest::newRow("failed twice then ok")
        << "failTwice" << StartResult::Ok << QStringList{refused, refused};
    // Two messages: the downloaded file fails its check, and the program then says that it will
    // quit. The outcome is reported as NoConnection.
    QTest::newRow("newer server") << "newer" << StartResult::NoConnection
                                  << QStringList{"友情提示：|文件较验失败！",
                                                 "友情提示：|客户端升级失败，软件将自动退出，"
                                                 "请重新启动再试！"};
    QTest::newRow("chooser cancelled")
        << "cancelChooser" << StartResult::NoAccountSet << QStringList{};
    QTest::newRow("login refused, then cancelled")
        << "refuseLogin" << StartResult::NoLogin << QStringList{"友情提示：|密码错误！"};
    QTest::newRow("upgrade needed") << "upgrade" << StartResult::Ok << QStringList{};
    QTest::newRow("settings missing") << "noSettings" << StartResult::Ok << QStringList{};
    QTest::newRow("everything there") << "ok" << StartResult::Ok << QStringList{};
}

// The scenario name decides three things that must agree: the server's answers, the dialogs that
// will appear and the expected end. Handlers have to be queued in the order start-up opens the
// dialogs: server settings, then either the update form or the account set chooser, then the
// login.
void TestStartUp::steps()
{
    QFETCH(QString, scenario);
    QFETCH(StartResult, result);
    QFETCH(QStringList, messages);

    QTemporaryDir root;
    TAppInfo_vm app;
    QVERIFY(clientroot::make(root.path(), &app));
    QVERIFY(QDir(root.path()).mkpath("data/zt999")); // a set the server no longer has
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);

    Script s;
    // One more than the client's own stamp is enough to count as newer.
    s.stamp = scenario == "newer" ? ClientBuildStamp + 1 : ClientBuildStamp;
    s.hasTxm = scenario != "upgrade";
    s.xtszRow = scenario != "noSettings";
    if (scenario == "refuseLogin")
        s.refusedLogin = QStringLiteral("密码错误！");
    auto server = std::make_shared<fake::FakeServer>();
    scriptServer(*server, s);
    auto inner = fake::linkFactory(server);
    const qint64 stamp = s.stamp;

    {
        TFrmZuCuangKou window(root.filePath("TallyvanClient"), QString());
        // Keeps start-up from running by itself; the test calls tmr1Timer() once the dialog queue
        // is filled.
        window.SetAutoStart(false);
        TDm1 dm([inner, stamp] { return std::make_unique<StampLink>(inner(), stamp); });
        // Set here so that the check after the run can tell whether start-up turned it off.
        AskOnClose = true;

        if (scenario == "cancelSettings") {
            prompts.dialogHandlers.push_back(fake::settingsAnswer(true));
        } else if (scenario == "failTwice") {
            // Connections fail until the third settings dialog is answered, whose callback lifts
            // the refusal. That makes three attempts and two error messages.
            server->refuseOpen = true;
            prompts.dialogHandlers.push_back(fake::settingsAnswer(false));
            prompts.dialogHandlers.push_back(fake::settingsAnswer(false));
            prompts.dialogHandlers.push_back(
                fake::settingsAnswer(false, [server] { server->refuseOpen = false; }));
        } else {
            prompts.dialogHandlers.push_back(fake::settingsAnswer(false));
        }
        if (scenario == "newer") {
            prompts.dialogHandlers.push_back([](QDialog *d) {
                // Calls the timer method directly instead of waiting for it. The cast relies on
                // the update form being the second dialog in this scenario.
                static_cast<TFrmUpdateForm *>(d)->tmr1Timer();
                return int(QDialog::Rejected);
            });
        }
        // The two scenarios that end before the connection stands never see the chooser or the
        // login, so a handler queued for those would be left over.
        const bool passesConnect = scenario != "cancelSettings" && scenario != "newer";
        if (passesConnect)
            prompts.dialogHandlers.push_back(
                pressAfterShow(scenario == "cancelChooser" ? "btn5" : "btn1"));
        if (passesConnect && scenario != "cancelChooser") {
            if (scenario == "refuseLogin") {
                // One handler presses both buttons, because a refused login keeps the same dialog
                // open instead of starting a new one.
                prompts.dialogHandlers.push_back([](QDialog *d) {
                    d->show();
                    testsupport::child<QPushButton>(d, "btn1")->click(); // refused, stays open
                    testsupport::child<QPushButton>(d, "btn2")->click();
                    return d->result();
                });
            } else {
                prompts.dialogHandlers.push_back([](QDialog *d) {
                    d->show();
                    testsupport::child<QComboBox>(d, "cbb1")->setEditText("默认员工");
                    testsupport::child<QPushButton>(d, "btn1")->click();
                    return d->result();
                });
            }
        }

        const StartResult got = window.tmr1Timer();
        QCOMPARE(got, result);
        // Compares only the messages that contain 友情提示, so other texts the prompts recorded do not
        // count.
        QCOMPARE(prompts.messages().filter("友情提示").join('\n'), messages.join('\n'));
        QVERIFY2(prompts.unexpected.isEmpty(), qPrintable(prompts.unexpected.join('\n')));
        // A handler still in the queue means that start-up stopped earlier than the scenario says.
        QVERIFY(prompts.dialogHandlers.empty());
        // Every stop ends the program without asking.
        QCOMPARE(bool(AskOnClose), result == StartResult::Ok);
        // The outdated folder is removed once the server's list of account sets is known, so it
        // may survive only when the connection never came about.
        QVERIFY(!QFileInfo::exists(root.filePath("data/zt999")) ||
                result == StartResult::NoConnection);

        if (result == StartResult::Ok) {
            QCOMPARE(ZtInfo.DirName, QString("zt001"));
            QCOMPARE(CurUser.Name, QString("默认员工"));
            QCOMPARE(testsupport::child<QLabel>(&window, "stat1_0")->text(),
                     QString("当前账套： 演示账套"));
            QCOMPARE(testsupport::child<QLabel>(&window, "stat1_1")->text(),
                     QString("登录操作员： 默认员工"));
            // The operator's name is remembered in the ini file of the account set, but the
            // account set itself in that of the program, since it must be known before a set is
            // open.
            QCOMPARE(IniReadString("LastUser", "FrmDenLu", ZtInfo.IniFile, {}),
                     QString("默认员工"));
            QCOMPARE(IniReadString("LastZangTao", "LastZangTao", AppInfo.IniFile, {}),
                     QString("演示账套"));
            if (scenario == "upgrade") {
                // The size is compared first, because a mismatch ends the test here and keeps
                // at(2) below within range.
                QCOMPARE(s.executed.size(), 3);
                QCOMPARE(s.executed, DbStructUpgradeSqls());
                QVERIFY(s.executed.at(2).startsWith("ALTER PROCEDURE FUN_SPXQ (\r\n"));
            } else {
                QVERIFY(s.executed.isEmpty());
            }
            // Without a settings row the decimals are 2 and the three automatic flags are on. With
            // a row its values win: 3, 1 and 4 decimals, and the flag ZDJXSP at 0.
            if (scenario == "noSettings") {
                QCOMPARE(XtszInfo.DanJiaXiaoSu, 2);
                QCOMPARE(XtszInfo.SuLiangXiaoSu, 2);
                QCOMPARE(XtszInfo.JinEXiaoSu, 2);
                QVERIFY(XtszInfo.GonSiMin.isEmpty());
                QVERIFY(XtszInfo.ZiDonJiXinSangPin && XtszInfo.ZiDonJiXinDanWei &&
                        XtszInfo.ZiDonJiXinYuanGon);
            } else {
                QCOMPARE(XtszInfo.DanJiaXiaoSu, 3);
                QCOMPARE(XtszInfo.SuLiangXiaoSu, 1);
                QCOMPARE(XtszInfo.JinEXiaoSu, 4);
                QCOMPARE(XtszInfo.GonSiMin, QString("维尔公司"));
                QVERIFY(!XtszInfo.ZiDonJiXinSangPin);
            }
            // The server's row has no lookup count, so the local default of 10 holds in both
            // cases.
            QCOMPARE(XtszInfo.ShiShiTiShiHs, 10);
            // The templates reached the local store.
            auto rows =
                dm.SqlConXiangGuanSeZhi().query("select mblx, mbm, mb from dymb", {}, nullptr);
            QVERIFY(rows);
            QCOMPARE(rows->rowCount(), 1);
            // The template must come through the binary packet and the local table byte for byte.
            QCOMPARE(rows->value(0, 2).toBytes(), QByteArray("<report/>"));
        }
        // AskOnClose is turned off while the window still exists; the window is destroyed at the
        // end of this block.
        AskOnClose = false;
        dm.CloseDm();
        dm.SqlConXiangGuanSeZhi().detach();
    }
}

void TestStartUp::emptyPasswordIsTheDigestOfNothing()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("defzt"));
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    Script s;
    // The refusal keeps the dialog open, so two logins can be sent from the same one.
    s.refusedLogin = QStringLiteral("不对");
    auto server = std::make_shared<fake::FakeServer>();
    scriptServer(*server, s);
    AppInfo = MakeAppInfo(root.path(), QString());
    QDir().mkpath(AppInfo.SetPath);
    TDm1 dm(fake::linkFactory(server));
    prompts.dialogHandlers.push_back(fake::settingsAnswer(false));
    QVERIFY(dm.dmConToServer());
    ZtInfo.IniFile = root.filePath("Set.Ini");
    IniWriteString("LastUser", "FrmDenLu", "离职员工", ZtInfo.IniFile);

    TFrmDenLu login;
    login.show();
    // A stored user who is no longer an operator leaves the name empty.
    QCOMPARE(testsupport::child<QComboBox>(&login, "cbb1")->currentText(), QString());
    testsupport::child<QComboBox>(&login, "cbb1")->setEditText("默认员工");
    testsupport::child<QPushButton>(&login, "btn1")->click();
    testsupport::child<QLineEdit>(&login, "edt1")->setText("abc");
    testsupport::child<QPushButton>(&login, "btn1")->click();
    // The first login left the password field untouched, the second had "abc" typed in. Both
    // arrive as MD5 digests, so a blank password is sent as a digest too and not as an empty text.
    QCOMPARE(s.sentPasswords, (QStringList{EmptyMd5, "9098b617171e5464c43a69093fed6963"}));
    QVERIFY(!login.CanLogin);
    QVERIFY(login.isVisible());
    dm.CloseDm();
}

// While the server-settings dialog waits for the user nothing is being connected: the banner
// is not drawn over the graphic menu.  The dialog stays over its own program's window, not
// over other programs' windows.
void TestStartUp::settingsDialogWaitsOverItsProgram()
{
    QTemporaryDir root;
    TAppInfo_vm app;
    QVERIFY(clientroot::make(root.path(), &app));
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    Script s;
    auto server = std::make_shared<fake::FakeServer>();
    scriptServer(*server, s);
    // Never lifted in this test: the first answer leads to a failed attempt and a second dialog,
    // and cancelling that one ends start-up with NoConnection.
    server->refuseOpen = true;
    TFrmZuCuangKou window(root.filePath("TallyvanClient"), QString());
    window.SetAutoStart(false);
    TDm1 dm(fake::linkFactory(server));
    AskOnClose = true;
    window.show();
    QStringList seen;
    for (bool cancel : {false, true}) {
        // cancel is captured by value, because the loop variable is gone when the handler runs;
        // window and seen live until the end of the test.
        prompts.dialogHandlers.push_back([&, cancel](QDialog *d) {
            // The state is noted while the dialog is open and before it is answered. A bool is
            // printed as 0 or 1, so "banner 0, owner 1, on top 0" means banner hidden, owned by
            // the main window and not kept on top.
            seen << QStringLiteral("banner %1, owner %2, on top %3")
                        .arg(window.WaitPanel()->isVisible())
                        .arg(d->parentWidget() == &window)
                        .arg(d->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            return fake::settingsAnswer(cancel)(d);
        });
    }
    QCOMPARE(window.tmr1Timer(), StartResult::NoConnection);
    // Two equal entries, one per dialog: the dialog after a failed attempt must look just like the
    // first, with the banner hidden again.
    QCOMPARE(seen, QStringList(2, QStringLiteral("banner 0, owner 1, on top 0")));
    QVERIFY(!window.WaitPanel()->isVisible());
}

void TestStartUp::failedUserListStillShowsTheDialog()
{
    QTemporaryDir root;
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope(&prompts);
    Script s;
    auto server = std::make_shared<fake::FakeServer>();
    scriptServer(*server, s);
    // Replaces the answer that scriptServer installed, so it has to come after that call.
    server->on("smGetYhLb", [](const OleVariant &, OleVariant &) { return false; });
    AppInfo = MakeAppInfo(root.path(), QString());
    QDir().mkpath(AppInfo.SetPath);
    TDm1 dm(fake::linkFactory(server));
    prompts.dialogHandlers.push_back(fake::settingsAnswer(false));
    QVERIFY(dm.dmConToServer());
    ZtInfo.IniFile = root.filePath("Set.Ini");

    TFrmDenLu login;
    login.show();
    // The failure is reported but does not stop the login: the dialog stays usable with an empty
    // name list.
    QVERIFY(prompts.messages().contains("友情提示：|取得用户列表失败！"));
    QCOMPARE(testsupport::child<QComboBox>(&login, "cbb1")->count(), 0);
    // The typed name need not be listed; the server decides.
    testsupport::child<QComboBox>(&login, "cbb1")->setEditText("默认员工");
    testsupport::child<QPushButton>(&login, "btn1")->click();
    QVERIFY(login.CanLogin);
    // An accepted login stores the typed name even though it was not in the list.
    QCOMPARE(IniReadString("LastUser", "FrmDenLu", ZtInfo.IniFile, {}), QString("默认员工"));
    AskOnClose = false;
    dm.CloseDm();
}

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
