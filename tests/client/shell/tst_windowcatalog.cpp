// The window catalog: registration, permission refusals, modal or tab, unknown classes.

#include "client/shell/BaseForm.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/WindowCatalog.h"
#include "shared/IniUtils.h"
#include "tests/support/ScriptedPrompts.h"

#include <QDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Records what the catalog did to it, in order.
class Probe final : public TFrmBase
{
public:
    // The log must outlive the probe, because the destructor writes to it as well.
    Probe(QStringList *log, QWidget *owner) : TFrmBase(owner), m_log(log)
    {
        *m_log << QStringLiteral("created");
    }
    ~Probe() override { *m_log << QStringLiteral("freed"); }
    // The mode is read at the moment of the call, so the entry "ChuShiZhi modal" or "ChuShiZhi
    // tab" also proves that the catalog had set fIsShowModal before it got here.
    void ChuShiZhi() override
    {
        *m_log << (fIsShowModal ? QStringLiteral("ChuShiZhi modal")
                                : QStringLiteral("ChuShiZhi tab"));
    }
    // Written by a configure callback and read back through the result, to show that the
    // configured window and the returned one are the same object.
    int mode = 0;

private:
    QStringList *m_log;
};

// The member order carries the lifetimes: prompts stands before scope and catalog before
// installed, so each scope object goes before the object it points to. The log is destroyed before
// the catalog, so a probe still alive after the destructor body would write to a dead list.
struct Fixture
{
    QTemporaryDir dir;
    testsupport::ScriptedPrompts prompts;
    platform::ScopedPrompts scope{&prompts};
    WindowCatalog catalog;
    ScopedWindowCatalog installed{&catalog};
    QStringList log;
    QList<QPointer<TFrmBase>> tabs;

    Fixture()
    {
        // Every fixture starts from fresh globals with all 44 rights granted. Permission number n
        // is the character at n - 1, so a test withdraws one right by writing '0' there.
        CurUser = TUser{};
        CurUser.QuanXian = QString(44, u'1');
        ZtInfo = TZtInfo{};
        // The settings file lies in the temporary folder and does not exist yet, so an IsShowModal
        // key is absent until a test writes it.
        ZtInfo.IniFile = dir.filePath(QStringLiteral("Set.Ini"));
        // The host takes the window without showing it or giving it a parent. It logs "tab" and
        // keeps a guarded pointer, which leaves the freeing to the fixture.
        catalog.tabHost = [this](TFrmBase *w) {
            log << QStringLiteral("tab");
            tabs << w;
        };
    }
    ~Fixture()
    {
        // The tab windows must go here, while the log they write to still exists. A window freed
        // earlier has set its QPointer to null, and deleting null does nothing.
        for (const QPointer<TFrmBase> &w : std::as_const(tabs))
            delete w.data();
        CurUser = TUser{};
    }
    // The caption is the name plus a fixed suffix, so "TFrmA" gives "TFrmA窗口". The factory
    // captures this fixture, so its entries must not be opened after the fixture is gone. An empty
    // section ties the entry to no IsShowModal key.
    void add(const QString &name, int permission, OpenAs as, const QString &section = {})
    {
        catalog.add({name, name + QStringLiteral("窗口"), permission, as, section,
                     [this](QWidget *owner) { return new Probe(&log, owner); }});
    }
    // The next modal window is answered with `result` after the log notes it was shown.
    void answerDialog(int result)
    {
        // Handlers are queued before the window opens, because the modal call returns only once it
        // has an answer. The parent's object name goes into the log, so a test can check which
        // widget owns the dialog; "-" stands for no parent.
        prompts.dialogHandlers.push_back([this, result](QDialog *d) {
            log << QStringLiteral("exec ") +
                       (d->parent() ? d->parent()->objectName() : QStringLiteral("-"));
            return result;
        });
    }
};

} // namespace

// Each test builds its own Fixture, so entries, rights, the settings file and the log do not carry
// over from one test or data row to the next.
class TestWindowCatalog final : public QObject
{
    Q_OBJECT

private slots:
    void registration();
    void unknownClassOpensNothing();
    void refusal_data();
    void refusal();
    void modalOrTab_data();
    void modalOrTab();
    void configureRunsBeforeChuShiZhi();
    void modalResultReadBeforeFree();
    void noTabHostShowsOnItsOwn();
};

void TestWindowCatalog::registration()
{
    Fixture f;
    // The spy is attached before the first add, so it counts each registration.
    QSignalSpy added(&f.catalog, &WindowCatalog::entryAdded);
    QVERIFY(!f.catalog.contains("TFrmA"));
    f.add("TFrmA", 2, OpenAs::Tab);
    f.add("TFrmB", 21, OpenAs::Modal);
    QCOMPARE(f.catalog.find("TFrmB")->permission, 21);
    QCOMPARE(f.catalog.find("TFrmA")->caption, QString("TFrmA窗口"));
    // Registering a class again replaces its entry instead of adding a second one.
    f.add("TFrmA", 5, OpenAs::Modal);
    QCOMPARE(f.catalog.find("TFrmA")->permission, 5);
    // Two new classes and one replacement make three signals: a replacement is announced like a
    // new entry, with the class name as the first argument.
    QCOMPARE(added.size(), 3);
    QCOMPARE(added.last().first().toString(), QString("TFrmA"));
    // Class names are exact, as the menus spell them.
    QVERIFY(!f.catalog.contains("tfrma"));
}

void TestWindowCatalog::unknownClassOpensNothing()
{
    Fixture f;
    f.add("TFrmA", 2, OpenAs::Tab);
    // This has to precede the call that warns. The text must match exactly, and QtTest fails the
    // test if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, "No window of class TFrmNone is registered");
    const OpenResult r = f.catalog.open("TFrmNone");
    QVERIFY(!r.opened);
    QVERIFY(r.window.isNull());
    // Neither a probe nor a prompt may appear: an unknown class is reported by the warning and the
    // empty result only.
    QVERIFY(f.log.isEmpty());
    QVERIFY(f.prompts.shown.isEmpty());
}

void TestWindowCatalog::refusal_data()
{
    // The index is the 1-based permission number, and each number brings its own permission name
    // into the text: 37 gives “生成对账单”, 4 gives “操作员管理”.
    QTest::addColumn<int>("as");
    QTest::addColumn<int>("refusal"); // -1: the default for how it opens
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("tab") << int(OpenAs::Tab) << -1 << 37 << "该操作需要“生成对账单”权限";
    QTest::newRow("dialog") << int(OpenAs::Modal) << -1 << 4 << "此操作需要：“操作员管理”权限";
    QTest::newRow("new record") << int(OpenAs::Modal) << int(Refusal::NewRecord) << 27
                                << "当前用户没有“客户添加”权限！";
    // The wording follows the refusal kind and not the way of opening: this tab entry gets the
    // same sentence form as the modal "new record" row.
    QTest::newRow("new document as a tab")
        << int(OpenAs::Tab) << int(Refusal::NewRecord) << 8 << "当前用户没有“送货单添加”权限！";
}

void TestWindowCatalog::refusal()
{
    QFETCH(int, as);
    QFETCH(int, refusal);
    QFETCH(int, index);
    QFETCH(QString, text);
    Fixture f;
    f.add("TFrmA", index, OpenAs(as));
    // Only this one right is withdrawn. For index 37 that is character 36, while the other 43 stay
    // '1', so a check of the wrong position would let the window open.
    CurUser.QuanXian[index - 1] = u'0';
    OpenOptions options;
    // With -1 the option stays unset, which makes the catalog choose the default wording from the
    // way the entry opens.
    if (refusal >= 0)
        options.refusal = Refusal(refusal);
    const OpenResult r = f.catalog.open("TFrmA", options);
    QVERIFY(!r.opened);
    // Messages are recorded as title and text joined by "|". Comparing the whole list also proves
    // that the refusal is shown exactly once.
    QCOMPARE(f.prompts.messages(), QStringList{"友情提示：|" + text});
    // RefusalText is asked directly with the same default rule, Tab for a tab entry and Dialog for
    // a modal one, so the function and the prompt must agree.
    QCOMPARE(RefusalText(
                 options.refusal.value_or(as == int(OpenAs::Tab) ? Refusal::Tab : Refusal::Dialog),
                 index),
             text);
    QVERIFY(f.log.isEmpty()); // nothing was even created

    // With the right granted the same entry opens.
    CurUser.QuanXian[index - 1] = u'1';
    // Only a modal entry runs through the prompts and needs an answer in the queue. The answer is
    // Rejected, yet the open counts as successful: opened tells that the window was shown, not how
    // it was closed.
    if (as == int(OpenAs::Modal))
        f.answerDialog(QDialog::Rejected);
    QVERIFY(f.catalog.open("TFrmA", options).opened);
}

void TestWindowCatalog::modalOrTab_data()
{
    // The rows fix the precedence: an override in the options beats the stored IsShowModal value,
    // and that value beats the entry's own mode.
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("section"); // the entry's IsShowModal section
    QTest::addColumn<QString>("ini");     // IsShowModal as stored; "" for none
    QTest::addColumn<int>("forced");      // -1 for no override
    QTest::addColumn<bool>("modal");
    const int tab = int(OpenAs::Tab);
    const int modal = int(OpenAs::Modal);
    QTest::newRow("tab entry") << tab << ""
                               << "" << -1 << false;
    QTest::newRow("modal entry") << modal << ""
                                 << "" << -1 << true;
    // A section without a stored key counts as true, so even an entry registered as a tab opens as
    // a modal window.
    QTest::newRow("ini key absent: modal") << tab << "ShdXxSname"
                                           << "" << -1 << true;
    QTest::newRow("ini key false: tab") << modal << "ShdXxSname"
                                        << "0" << -1 << false;
    QTest::newRow("ini key true") << tab << "ShdXxSname"
                                  << "1" << -1 << true;
    QTest::newRow("forced modal over ini") << tab << "ShdXxSname"
                                           << "0" << modal << true;
    // This entry has no section, so the override is tested directly against the entry's mode.
    QTest::newRow("forced tab over entry") << modal << ""
                                           << "" << tab << false;
}

void TestWindowCatalog::modalOrTab()
{
    QFETCH(int, entry);
    QFETCH(QString, section);
    QFETCH(QString, ini);
    QFETCH(int, forced);
    QFETCH(bool, modal);
    Fixture f;
    // An empty value writes nothing, which is how the "key absent" row gets its missing key. "0"
    // is stored as false, since only "1" compares equal.
    if (!ini.isEmpty())
        IniWriteBool("IsShowModal", section, ini == "1", ZtInfo.IniFile);
    f.add("TFrmA", 2, OpenAs(entry), section);
    OpenOptions options;
    QWidget opener;
    opener.setObjectName("opener");
    options.owner = &opener;
    if (forced >= 0)
        options.openAs = OpenAs(forced);
    // The decision is asked for on its own before opening, so the query and the real open below
    // are both held to the expected mode.
    QCOMPARE(f.catalog.opensModal(*f.catalog.find("TFrmA"), options), modal);
    if (modal)
        f.answerDialog(QDialog::Accepted);
    const OpenResult r = f.catalog.open("TFrmA", options);
    QVERIFY(r.opened);
    if (modal) {
        // Owned by the opener, shown through the prompts, freed after it closed.
        QCOMPARE(f.log, QStringList({"created", "ChuShiZhi modal", "exec opener", "freed"}));
        // The window is already gone when open returns, so the dialog result has to travel in
        // OpenResult by itself.
        QVERIFY(r.window.isNull());
        QCOMPARE(r.dialogResult, int(QDialog::Accepted));
    } else {
        QCOMPARE(f.log, QStringList({"created", "ChuShiZhi tab", "tab"}));
        QVERIFY(!r.window.isNull());
        QCOMPARE(f.tabs.size(), 1);
        // The host received the same object that the caller gets back.
        QCOMPARE(f.tabs.first().data(), r.window.data());
        QVERIFY(!r.window->fIsShowModal);
    }
    // An empty queue shows that the modal case used its one answer.
    QVERIFY(f.prompts.dialogHandlers.empty());
}

void TestWindowCatalog::configureRunsBeforeChuShiZhi()
{
    Fixture f;
    f.add("TFrmA", 2, OpenAs::Tab);
    OpenOptions options;
    options.configure = [&f](TFrmBase *w) {
        // The opener sees the mode already set, as its fields must be before ChuShiZhi.
        f.log << (w->fIsShowModal ? QStringLiteral("configure modal")
                                  : QStringLiteral("configure tab"));
        // The cast holds because the factory of every entry added through the fixture makes a
        // Probe.
        static_cast<Probe *>(w)->mode = 2;
    };
    const OpenResult r = f.catalog.open("TFrmA", options);
    // The order is the contract: configure runs after creation and before ChuShiZhi, so values set
    // by the opener are in place when the window initialises itself.
    QCOMPARE(f.log, QStringList({"created", "configure tab", "ChuShiZhi tab", "tab"}));
    QCOMPARE(static_cast<Probe *>(r.window.data())->mode, 2);
}

void TestWindowCatalog::modalResultReadBeforeFree()
{
    Fixture f;
    f.add("TFrmA", 2, OpenAs::Modal);
    OpenOptions options;
    // The callback must run after the dialog has ended and before the window is freed; that gap is
    // where a caller can still read the window's fields.
    options.closed = [&f](TFrmBase *) { f.log << QStringLiteral("closed"); };
    // The handler is pushed directly instead of through answerDialog, so the expected log has no
    // "exec" entry.
    f.prompts.dialogHandlers.push_back([](QDialog *) { return int(QDialog::Rejected); });
    const OpenResult r = f.catalog.open("TFrmA", options);
    QCOMPARE(f.log, QStringList({"created", "ChuShiZhi modal", "closed", "freed"}));
    QCOMPARE(r.dialogResult, int(QDialog::Rejected));
}

void TestWindowCatalog::noTabHostShowsOnItsOwn()
{
    Fixture f;
    // Without a host the catalog must show a tab entry as a window of its own.
    f.catalog.tabHost = nullptr;
    f.add("TFrmA", 2, OpenAs::Tab);
    const OpenResult r = f.catalog.open("TFrmA");
    QVERIFY(r.opened);
    QVERIFY(r.window->isVisible());
    // This window never reached the tabs list, so the fixture will not free it. It has to be
    // closed here and be gone before the log is destroyed; the wait lets pending events run until
    // the pointer is null.
    r.window->close(); // frees itself
    QTRY_VERIFY(r.window.isNull());
    QCOMPARE(f.log.last(), QString("freed"));
}

QTEST_MAIN(TestWindowCatalog)
#include "tst_windowcatalog.moc"
