// Every window of the client, opened the way the program opens it, on a screen of the size
// TALLYVAN_TEST_SCREEN names ("1024x768" unless set): the client starts like the program
// (server settings, account set, login) against a real server, then every entry of the menu
// bar and every button of the graphic menu is used in turn.  Each window that opens, as a tab
// or a modal dialog with its owner, is checked for what a person would see wrong (see
// tests/support/LayoutCheck.h) and photographed into the build tree; then the buttons that
// open further windows from it (">>" pickers, permissions, sort and column settings, Excel
// import, filters, batch settlement) are pressed, and so on three levels deep.  At the end
// every window the catalog registers must have been opened.

#include "client/app/AppWindows.h"
#include "client/app/TuXinCuangKou.h"
#include "client/shell/BaseForm.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/SuJuMuKuai.h"
#include "client/shell/WindowCatalog.h"
#include "client/shell/ZuCuangKou.h"
#include "platform/grid/DataGrid.h"
#include "platform/prompts/Prompts.h"
#include "platform/report/ReportPrinting.h"
#include "tests/client/documents/DocumentSeed.h"
#include "tests/client/start/ClientRoot.h"
#include "tests/support/LayoutCheck.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <deque>
#include <functional>

namespace {

// Called from main, which builds the screen from it, and from initTestCase, which compares the
// real screen with it, so both work from one value. "1280x800" gives 1280 by 800; text that does
// not split into two parts at the "x" gives 1024 by 768.
QSize screenSize()
{
    const QString text = qEnvironmentVariable("TALLYVAN_TEST_SCREEN", QStringLiteral("1024x768"));
    const QStringList parts = text.split(QLatin1Char('x'));
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize(1024, 768);
}

// Buttons that open another window; pressing them changes nothing stored.
const QStringList kOpeners = {QStringLiteral(">>"),       QStringLiteral("设置权限"),
                              QStringLiteral("单列排序"), QStringLiteral("多列排序"),
                              QStringLiteral("设置"),     QStringLiteral("Excel导入"),
                              QStringLiteral("更改"),     QStringLiteral("批量结账")};

// Answers every prompt with "cancel" and hands modal windows to the test.
class VisitingPrompts final : public platform::Prompts
{
public:
    // Must be set before a dialog runs through execDialog, because calling an empty std::function
    // throws. Its return value is what the code that ran the dialog receives as the result.
    std::function<int(QDialog *)> onDialog;
    // Grows until a menu row clears it; visitDialog quotes it to explain a dialog that closed
    // itself.
    QStringList messages;

    void message(QWidget *, platform::MessageKind, const QString &caption,
                 const QString &text) override
    {
        messages << caption + QLatin1Char('|') + text;
    }
    // Answering no keeps the visit from confirming what a window asks about; the prefix tells
    // questions from plain messages in a fault text.
    bool question(QWidget *, const QString &, const QString &text) override
    {
        messages << QStringLiteral("question|") + text;
        return false;
    }
    std::optional<QString> input(QWidget *, const QString &, const QString &, const QString &,
                                 bool) override
    {
        return std::nullopt;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString folderName(QWidget *, const QString &, const QString &) override { return {}; }
    int execDialog(QDialog *dialog) override { return onDialog(dialog); }
};

// This is the name in the meta-object, so a subclass without Q_OBJECT would be reported under its
// base class.
QString classOf(const QWidget *w)
{
    return QString::fromLatin1(w->metaObject()->className());
}

} // namespace

// Qt Test runs the slots in declaration order, and the last one depends on that:
// everyCatalogWindowOpened reads what the two menu tests put into m_visited. Run alone it would
// report the windows they would have opened. The _data slots run after initTestCase and can
// therefore read the live menu bar.
class TestEveryWindow final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fromMenuBar_data();
    void fromMenuBar();
    void fromGraphicMenu_data();
    void fromGraphicMenu();
    void everyCatalogWindowOpened();

private:
    // Runs inside the call that opened the dialog, so the opener waits until it returns. It serves
    // the start-up dialogs as well as the visited ones.
    int visitDialog(QDialog *d);
    void visitTab(TFrmBase *w);
    void inspect(QWidget *w, const QStringList &faults, QWidget *shot);
    void pressOpeners(QWidget *w);
    // Runs `act`, then visits and closes the tabs it opened.
    void openAndVisit(const std::function<void()> &act);
    TFrmTuXinCanDan *graphicMenu() const;

    std::unique_ptr<testsupport::TestServer> m_server;
    QTemporaryDir m_root;
    // Declared before m_promptScope, which holds a pointer to it, so that it is destroyed later;
    // m_catalog and m_catalogScope stand in the same order.
    VisitingPrompts m_prompts;
    std::unique_ptr<platform::ScopedPrompts> m_promptScope;
    WindowCatalog m_catalog;
    std::unique_ptr<ScopedWindowCatalog> m_catalogScope;
    std::unique_ptr<TFrmZuCuangKou> m_window;
    std::unique_ptr<TDm1> m_dm;

    // Answers for the start-up's dialogs, in order; afterwards dialogs are visited.
    std::deque<std::function<void(QDialog *)>> m_startAnswers;
    QString m_shotDir;
    int m_shots = 0;
    // Number of pressOpeners calls now running inside one another.
    int m_depth = 0;
    QStringList m_faults;    // of the current row
    QSet<QString> m_visited; // window classes seen
    QSet<QString> m_pressed; // "class/button" already pressed
};

void TestEveryWindow::initTestCase()
{
    const QSize size = screenSize();
    // The layout checks mean something only at the requested size. main sets up the screen just
    // for the offscreen platform; on another one the real screen has to match or the run ends
    // here.
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), size);
    m_shotDir =
        testsupport::binaryDir() +
        QStringLiteral("/screenshots/every-window-%1x%2").arg(size.width()).arg(size.height());
    // Clears the pictures of an earlier run, so the folder shows this run alone.
    QDir(m_shotDir).removeRecursively();
    QVERIFY(QDir().mkpath(m_shotDir));

    QApplication::setApplicationName(QStringLiteral("VelmoraTallyvan")); // as the program
    platform::report::ReportPrinting::setCurrentPrinter(QString());
    // Set before the scope below puts m_prompts in use, so no dialog can meet an empty handler.
    m_prompts.onDialog = [this](QDialog *d) { return visitDialog(d); };
    m_promptScope = std::make_unique<platform::ScopedPrompts>(&m_prompts);
    m_catalogScope = std::make_unique<ScopedWindowCatalog>(&m_catalog);
    RegisterAllWindows(m_catalog);
    // Several windows share one class; the catalog names each one it makes.
    for (const QString &cls : m_catalog.classNames()) {
        WindowEntry entry = *m_catalog.find(cls);
        // The capture copies the old factory before the assignment replaces it, so the wrapper
        // calls the original and not itself. The catalog name is recorded when the factory is
        // called, which keeps apart windows that classOf would report under one name.
        entry.create = [this, cls, create = entry.create](QWidget *owner) {
            m_visited << cls;
            return create(owner);
        };
        m_catalog.add(entry);
    }

    m_server = std::make_unique<testsupport::TestServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->error()));
    QString error;
    // The notes go in before the client starts, so that the management window has rows and
    // visitTab can press its print button.
    QVERIFY2(m_server->runSql(QStringLiteral("zt001"), doctest::seedNotes(), &error),
             qPrintable(error));
    TAppInfo_vm app;
    QVERIFY(clientroot::make(m_root.path(), &app, m_server->password()));
    const quint16 port = m_server->port();
    // The three answers are consumed from the front in the order the start-up opens its dialogs:
    // server settings, account set, login. They are only queued here and run later from tmr1Timer,
    // which is why the port is captured by value.
    m_startAnswers.push_back([port](QDialog *d) {
        d->findChild<QRadioButton *>("rbIP")->setChecked(true);
        d->findChild<QLineEdit *>("EdtIP")->setText("127.0.0.1");
        d->findChild<QLineEdit *>("EdtSuJuFuWu")->setText(QString::number(port));
        d->findChild<QPushButton *>("btn1")->click();
    });
    m_startAnswers.push_back([](QDialog *d) {
        d->findChild<platform::grid::DataGrid *>("DbGrd1")->setCurrentRow(0);
        d->findChild<QPushButton *>("btn1")->click();
    });
    m_startAnswers.push_back([](QDialog *d) {
        d->findChild<QComboBox *>("cbb1")->setEditText(QStringLiteral("默认员工"));
        d->findChild<QPushButton *>("btn1")->click();
    });

    m_window = std::make_unique<TFrmZuCuangKou>(m_root.filePath("TallyvanClient"), QString());
    // The start is run by the direct call of tmr1Timer below, once the window is exposed, so that
    // its result can be compared.
    m_window->SetAutoStart(false);
    m_dm = std::make_unique<TDm1>();
    AskOnClose = true;
    m_window->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_window->tmr1Timer(), StartResult::Ok);
    // An answer left over would be given to the first dialog of a later test in place of a visit,
    // so the queue has to be empty before going on.
    QVERIFY2(m_startAnswers.empty(), "a start-up dialog did not open");
    QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join('\n')));
    QVERIFY(graphicMenu());
    m_visited << classOf(graphicMenu());
    // The graphic menu is already open after the start and openAndVisit treats it as an old tab,
    // so it is recorded and checked here.
    inspect(graphicMenu(),
            testsupport::layoutFaultsInArea(graphicMenu(), m_window->MdiArea()->viewport()->size()),
            m_window.get());
    QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join('\n')));
}

void TestEveryWindow::cleanupTestCase()
{
    // Cleared before close(), since VisitingPrompts would answer a question asked while closing
    // with no.
    AskOnClose = false;
    if (m_window)
        m_window->close();
    // Qt Test runs this slot even when initTestCase failed half way, so the window and the data
    // module may still be null.
    if (m_dm) {
        m_dm->SqlConXiangGuanSeZhi().detach();
        m_dm->CloseDm();
    }
    // The window goes before the data module, and the prompts go last so that a dialog raised
    // during the teardown still reaches m_prompts.
    m_window.reset();
    m_dm.reset();
    m_catalogScope.reset();
    m_promptScope.reset();
}

TFrmTuXinCanDan *TestEveryWindow::graphicMenu() const
{
    // Looked up afresh on each call; null when no sub-window holds the menu, which callers check
    // before using its buttons.
    for (QMdiSubWindow *sub : m_window->MdiArea()->subWindowList())
        if (auto *menu = qobject_cast<TFrmTuXinCanDan *>(sub->widget()))
            return menu;
    return nullptr;
}

void TestEveryWindow::inspect(QWidget *w, const QStringList &faults, QWidget *shot)
{
    // Faults are collected and not asserted here, because a failing QVERIFY leaves just the
    // function it stands in and this one may run deep inside nested dialogs. The test slot asserts
    // on the list at the end.
    for (const QString &f : faults)
        m_faults << f;
    // The running number is padded to three digits, as in "007_name.png", so files sort in the
    // order of the visit. For a tab the picture is of the whole main window, for a dialog of the
    // dialog itself.
    const QString name = QStringLiteral("%1_%2.png")
                             .arg(++m_shots, 3, 10, QLatin1Char('0'))
                             .arg(w->objectName().isEmpty() ? classOf(w) : w->objectName());
    shot->grab().save(QDir(m_shotDir).filePath(name));
}

int TestEveryWindow::visitDialog(QDialog *d)
{
    // Shown with show() and not exec(), so control stays here while qWait processes the events.
    d->show();
    if (!QTest::qWaitForWindowExposed(d))
        m_faults << classOf(d) + QStringLiteral(": not shown");
    QTest::qWait(150); // the deferred first load
    if (!m_startAnswers.empty()) {
        inspect(d, testsupport::layoutFaults(d), d);
        // Copied and removed from the queue before it runs: a dialog opened by the answer then
        // finds the next answer in front. The result is whatever the clicked button left in the
        // dialog.
        const auto answer = m_startAnswers.front();
        m_startAnswers.pop_front();
        answer(d);
        return d->result();
    }
    m_visited << classOf(d);
    // A dialog may give up during the wait above, for instance after a failed load; the collected
    // messages then go into the fault.
    if (!d->isVisible()) {
        m_faults << classOf(d) + QStringLiteral(" closed itself: ") + m_prompts.messages.join(';');
        return QDialog::Rejected;
    }
    QStringList faults = testsupport::layoutFaults(d);
    // A dialog belongs to the window that opened it and opens over it.
    QWidget *owner = d->parentWidget() ? d->parentWidget()->window() : nullptr;
    // For a parent inside a tab, window() leads to the main window. Testing the centre lets a
    // dialog larger than its owner pass. With an owner of 1024x768 at 0,0, a dialog 600 wide at x
    // 900 has its centre at x 1199 and is reported.
    if (!owner)
        faults << classOf(d) + QStringLiteral(": opened without an owner");
    else if (!owner->frameGeometry().contains(d->frameGeometry().center()))
        faults << QStringLiteral("%1: at %2,%3, not over its owner %4")
                      .arg(classOf(d))
                      .arg(d->x())
                      .arg(d->y())
                      .arg(classOf(owner));
    inspect(d, faults, d);
    pressOpeners(d);
    // Closed after its openers were pressed, because they need the dialog visible and enabled. The
    // caller sees Rejected, as if the user had cancelled.
    d->reject();
    return QDialog::Rejected;
}

void TestEveryWindow::visitTab(TFrmBase *w)
{
    m_visited << classOf(w);
    QTest::qWait(150);
    inspect(w, testsupport::layoutFaultsInArea(w, m_window->MdiArea()->viewport()->size()),
            m_window.get());
    // The management window's filters open their pick dialog once ticked, and its printing
    // opens the template chooser for an approved note (the oldest seeded one, last in the list).
    for (const char *name : {"chkKeHu", "chkJinSouRen"})
        if (auto *box = w->findChild<QCheckBox *>(name); box && !box->isChecked())
            box->click();
    if (auto *grid = w->findChild<platform::grid::DataGrid *>("DbGrdEhZb");
        grid && grid->dataPacket().rowCount() > 0) {
        grid->setCurrentRow(grid->dataPacket().rowCount() - 1);
        // Pressed outside pressOpeners, so m_pressed does not hold it back on a later visit of the
        // same window.
        if (auto *print = w->findChild<QPushButton *>("btnDaYin"))
            openAndVisit([print] { print->click(); });
    }
    pressOpeners(w);
}

void TestEveryWindow::pressOpeners(QWidget *w)
{
    // A tab opened from the menu presses its buttons at depth 0, the window behind one at 1, the
    // next at 2. A window reached from there is still inspected, but its own openers stay
    // unpressed, which ends the recursion.
    if (m_depth >= 3)
        return;
    ++m_depth;
    const auto buttons = w->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons) {
        // findChildren also returns buttons of dialogs parented to this window, hence the
        // comparison of windows. isVisibleTo leaves out buttons on pages that are not in front.
        if (!b || b->window() != w->window() || !kOpeners.contains(b->text()) ||
            !b->isVisibleTo(w) || !b->isEnabled() || b->isCheckable())
            continue;
        // A click on a button with a menu would pop the menu up and wait for a choice.
        if (auto *push = qobject_cast<QPushButton *>(b); push && push->menu())
            continue;
        // The object name separates two ">>" buttons of one class. Keys stay for the whole run, so
        // a button met again from another menu entry is skipped.
        const QString key = classOf(w) + QLatin1Char('/') + b->objectName() + b->text();
        if (m_pressed.contains(key))
            continue;
        // Recorded before the click, so a window that opens another of its own class does not
        // press the same button again.
        m_pressed << key;
        openAndVisit([b] { b->click(); });
    }
    --m_depth;
}

void TestEveryWindow::openAndVisit(const std::function<void()> &act)
{
    // Modal dialogs are visited while act() runs; what remains to be found afterwards are new
    // tabs, told apart by comparing with this list.
    const QList<QMdiSubWindow *> before = m_window->MdiArea()->subWindowList();
    act();
    QTest::qWait(20);
    // subWindowList returns a copy, so closing a tab inside the loop is harmless. Nested calls
    // have already closed the tabs they opened.
    for (QMdiSubWindow *sub : m_window->MdiArea()->subWindowList()) {
        if (before.contains(sub))
            continue;
        if (auto *w = qobject_cast<TFrmBase *>(sub->widget())) {
            visitTab(w);
            sub->close();
        }
    }
    QTest::qWait(20);
}

void TestEveryWindow::fromMenuBar_data()
{
    QTest::addColumn<QString>("path");
    // A std::function because the lambda calls itself for submenus. Entry B in menu A becomes the
    // row "A/B"; an entry without data gets no row.
    std::function<void(const QList<QAction *> &, const QString &)> collect =
        [&](const QList<QAction *> &actions, const QString &path) {
            for (QAction *a : actions) {
                if (a->isSeparator())
                    continue;
                const QString here = path.isEmpty() ? a->text() : path + '/' + a->text();
                if (a->menu())
                    collect(a->menu()->actions(), here);
                else if (!a->data().toString().isEmpty())
                    QTest::newRow(qPrintable(here)) << here;
            }
        };
    collect(m_window->menuBar()->actions(), QString());
}

void TestEveryWindow::fromMenuBar()
{
    QFETCH(QString, path);
    QAction *action = nullptr;
    QList<QAction *> level = m_window->menuBar()->actions();
    for (const QString &part : path.split('/')) {
        for (QAction *a : level)
            if (a->text() == part) {
                action = a;
                // level is replaced while the inner loop runs over it, so the break has to follow
                // at once.
                level = a->menu() ? a->menu()->actions() : QList<QAction *>{};
                break;
            }
    }
    QVERIFY(action);
    // Faults and messages gather over the whole run, so both are emptied to charge this row with
    // its own alone.
    m_faults.clear();
    m_prompts.messages.clear();
    openAndVisit([action] { action->trigger(); });
    QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join('\n')));
}

void TestEveryWindow::fromGraphicMenu_data()
{
    QTest::addColumn<int>("index");
    const QStringList pages = tuxin::PageCaptions();
    for (int i = 0; i < tuxin::Buttons().size(); ++i) {
        const tuxin::Button &b = tuxin::Buttons().at(i);
        QTest::newRow(qPrintable(pages.value(b.page) + '/' + QString::fromUtf16(b.caption))) << i;
    }
}

void TestEveryWindow::fromGraphicMenu()
{
    QFETCH(int, index);
    const tuxin::Button &b = tuxin::Buttons().at(index);
    TFrmTuXinCanDan *menu = graphicMenu();
    QVERIFY(menu);
    // An earlier row can leave another page in front; going back to the first one and choosing the
    // page gives each row the same starting point.
    m_window->RPgc1()->setCurrentIndex(0);
    menu->ActivePage(b.page);
    QToolButton *button = menu->button(b);
    QVERIFY(button);
    m_faults.clear();
    m_prompts.messages.clear();
    openAndVisit([button] { button->click(); });
    QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join('\n')));
}

void TestEveryWindow::everyCatalogWindowOpened()
{
    QStringList missing;
    for (const QString &cls : m_catalog.classNames())
        if (!m_visited.contains(cls))
            missing << cls;
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(' ')));
}

// The platform plugin reads its options while QApplication is constructed, so the file and the
// variable must be ready before that.
int main(int argc, char **argv)
{
    // The offscreen screen takes its size from a configuration file.
    const QSize size = screenSize();
    QTemporaryDir configDir;
    const QString config = configDir.filePath(QStringLiteral("screen.json"));
    {
        // The block closes and flushes the file before Qt reads it.
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, "
                                  "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                                  "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                       .arg(size.width())
                       .arg(size.height())
                       .toUtf8());
    }
    // A platform chosen by the user, such as "xcb", is left alone.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform.startsWith("offscreen"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    // Declared after the application and so destroyed before it, as widgets require.
    TestEveryWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_every_window.moc"
