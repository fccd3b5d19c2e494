// Every window the main menu or the graphic menu names is registered once every library has
// registered, so that no entry stays disabled.

#include "client/app/AppWindows.h"
#include "client/app/TuXinCuangKou.h"
#include "client/shell/ClientGlobals.h"
#include "client/shell/WindowCatalog.h"
#include "client/shell/ZuCuangKou.h"
#include "tests/support/ScriptedPrompts.h"

#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every item of the menu bar that opens something, as "path|class" (class empty for the
// main window's own handlers).
void collect(const QList<QAction *> &actions, const QString &path, QList<QAction *> *items,
             QStringList *paths)
{
    // Submenus are walked recursively and only leaf entries are stored. Entry B in menu A gets the
    // path A/B. Both lists grow together, so one index fits both.
    for (QAction *a : actions) {
        if (a->isSeparator())
            continue;
        const QString here = path.isEmpty() ? a->text() : path + '/' + a->text();
        if (a->menu()) {
            collect(a->menu()->actions(), here, items, paths);
            continue;
        }
        items->append(a);
        paths->append(here);
    }
}

} // namespace

class TestAllWindows final : public QObject
{
    Q_OBJECT

private slots:
    void everyMenuEntryOpensARegisteredWindow()
    {
        // Declaration order matters: the window goes first at the end of the test, while the
        // prompts and the catalog it was built with still exist.
        QTemporaryDir root;
        testsupport::ScriptedPrompts prompts;
        platform::ScopedPrompts scope(&prompts);
        WindowCatalog catalog;
        ScopedWindowCatalog installed(&catalog);
        RegisterAllWindows(catalog);
        AppInfo = MakeAppInfo(root.path(), QString());
        TFrmZuCuangKou window(root.filePath("TallyvanClient"), QString());

        QList<QAction *> items;
        QStringList paths;
        collect(window.menuBar()->actions(), QString(), &items, &paths);
        // Without a fixed count, a walk that found no entries would pass the loop below.
        QCOMPARE(items.size(), 27);
        QStringList missing;
        // An entry without a class belongs to the main window and must be enabled. One whose class
        // is absent must be disabled; that passes the comparison here, so its name is kept for the
        // final one, which prints the whole list.
        for (int i = 0; i < items.size(); ++i) {
            const QString cls = items[i]->data().toString();
            if (!cls.isEmpty() && !catalog.contains(cls))
                missing << cls;
            QCOMPARE(items[i]->isEnabled(), cls.isEmpty() || catalog.contains(cls));
        }
        // Graphic menu classes join the same list; a name already noted is not added twice.
        for (const tuxin::Button &b : tuxin::Buttons()) {
            const QString cls = QString::fromLatin1(b.className);
            if (!catalog.contains(cls) && !missing.contains(cls))
                missing << cls;
        }
        QCOMPARE(missing, QStringList{});
        QVERIFY(catalog.contains(QString::fromLatin1(GraphicMenuClass)));
    }
};

QTEST_MAIN(TestAllWindows)
#include "tst_allwindows.moc"
