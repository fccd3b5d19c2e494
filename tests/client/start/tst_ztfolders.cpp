/*
 * Tests the local folders of account sets: which names are accepted, which folders are pruned
 * against the server's list, and how a folder is created on entry from the "defzt" template. Each
 * test builds its own temporary tree, makes one or two calls and compares the directory listings
 * afterwards. The checks concentrate on deletion and creation staying inside the data folder, also
 * when links or path-like names are involved.
 */
#include "client/shell/ZangTaoXuanZe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool touch(const QString &path, const QByteArray &data = "x")
{
    // Opening for writing does not create folders, so the parent has to exist. An existing file is
    // truncated.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QStringList entries(const QString &dir)
{
    // Hidden and system entries are included, so a stray file or a dangling link cannot escape the
    // comparison. Sorting makes the result independent of the file system's order.
    QStringList names =
        QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    names.sort();
    return names;
}

} // namespace

class TestZtFolders final : public QObject
{
    Q_OBJECT

private slots:
    void safeDir_data();
    void safeDir();
    void prune_data();
    void prune();
    void pruneNeverLeavesTheDataFolder();
    void enter();
    void enterRefusesUnsafeNames();
    void enterWithoutTemplate();
};

void TestZtFolders::safeDir_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("letters and digits") << "zt001" << true;
    QTest::newRow("upper case") << "ZT2016" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("path") << "a/b" << false;
    QTest::newRow("backslash path") << "..\\x" << false;
    QTest::newRow("absolute") << "/etc" << false;
    QTest::newRow("blank") << "zt 1" << false;
    // This row and the next hold characters that Unicode classes as letters or digits, so a check
    // built on QChar::isLetterOrNumber would wrongly accept them.
    QTest::newRow("ideographs") << "账套" << false;
    QTest::newRow("full-width digit") << "zt１" << false;
    QTest::newRow("dot") << "zt.1" << false;
}

void TestZtFolders::safeDir()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(IsSafeZtDir(name), safe);
}

void TestZtFolders::prune_data()
{
    QTest::addColumn<QStringList>("local");
    QTest::addColumn<QStringList>("server");
    QTest::addColumn<QStringList>("remaining");
    QTest::newRow("stale folder goes")
        << QStringList{"zt001", "zt009"} << QStringList{"zt001"} << QStringList{"zt001"};
    // Names are matched without regard to case, and the folder keeps the spelling it has on disk.
    QTest::newRow("case differs, stays")
        << QStringList{"ZT001"} << QStringList{"zt001"} << QStringList{"ZT001"};
    // An empty list is taken literally and clears everything local. A caller must not pass one
    // merely because fetching the list failed.
    QTest::newRow("empty server list removes all")
        << QStringList{"a1", "b2"} << QStringList{} << QStringList{};
    QTest::newRow("nothing local") << QStringList{} << QStringList{"zt001"} << QStringList{};
    // "c3" is known to the server but not local; pruning does not create it.
    QTest::newRow("all listed") << QStringList{"a1", "b2"} << QStringList{"b2", "a1", "c3"}
                                << QStringList{"a1", "b2"};
}

void TestZtFolders::prune()
{
    QFETCH(QStringList, local);
    QFETCH(QStringList, server);
    QFETCH(QStringList, remaining);
    QTemporaryDir root;
    const QString data = root.filePath("data") + "/";
    QVERIFY(QDir().mkpath(data));
    for (const QString &name : local) {
        // The nested file means that a stale folder cannot be removed with a plain rmdir; deletion
        // has to be recursive.
        QVERIFY(QDir(data).mkpath(name + "/sub"));
        QVERIFY(touch(data + name + "/sub/Set.Ini"));
    }
    QVERIFY(touch(data + "note.txt")); // files beside the folders are no account sets
    QStringList deleted;
    PruneLocalZtFolders(data, server, &deleted);
    QStringList expected = remaining;
    expected << "note.txt";
    expected.sort();
    QCOMPARE(entries(data), expected);
    // Counts folders, not the files in them: for "zt001" and "zt009" against "zt001" it is 2 - 1 =
    // 1.
    QCOMPARE(deleted.size(), local.size() - remaining.size());
}

void TestZtFolders::pruneNeverLeavesTheDataFolder()
{
    QTemporaryDir root;
    const QString data = root.filePath("data") + "/";
    const QString outside = root.filePath("outside");
    QVERIFY(QDir().mkpath(data));
    QVERIFY(QDir().mkpath(outside + "/deep"));
    QVERIFY(touch(outside + "/keep.txt"));
    QVERIFY(touch(outside + "/deep/keep2.txt"));
    // A link in the data folder that looks like a stale account set.
    QVERIFY(QFile::link(outside, data + "linked"));
    // A stale account set holding a link to the outside folder.
    QVERIFY(QDir(data).mkpath("stale"));
    // A recursive delete that followed this link would empty the outside folder. The link itself
    // must go, and its target must stay.
    QVERIFY(QFile::link(outside, data + "stale/escape"));
    QVERIFY(QFile::link(outside + "/keep.txt", data + "stale/file.lnk"));

    // Neither "linked" nor "stale" is on the list, so both are candidates for removal.
    PruneLocalZtFolders(data, {"zt001"});

    QVERIFY(!QFileInfo::exists(data + "stale"));
    // isSymLink looks at the link itself, whereas exists() would look at its target.
    QVERIFY(QFileInfo(data + "linked").isSymLink()); // a link is never entered
    QCOMPARE(entries(outside), (QStringList{"deep", "keep.txt"}));
    QCOMPARE(entries(outside + "/deep"), QStringList{"keep2.txt"});
}

void TestZtFolders::enter()
{
    QTemporaryDir root;
    const QString app = root.path() + "/";
    const QString data = app + "data/";
    QVERIFY(QDir().mkpath(app + "defzt/layouts"));
    QVERIFY(touch(app + "defzt/dymb.mdb", "template"));
    QVERIFY(touch(app + "defzt/layouts/a.db", "layout"));
    QVERIFY(QDir().mkpath(data));

    TZtInfo zt;
    QString error;
    // The first entry finds no "zt001" folder and has to build it from the template, sub-folders
    // included.
    QVERIFY2(EnterZt(data, app, "演示账套", "zt001", &zt, &error), qPrintable(error));
    QCOMPARE(zt.Name, QString("演示账套"));
    QCOMPARE(zt.DirName, QString("zt001"));
    QCOMPARE(zt.Path, data + "zt001/");
    QCOMPARE(zt.IniFile, data + "zt001/Set.Ini");
    // The listing has no Set.Ini: entry fills in the path of the settings file but does not create
    // it.
    QCOMPARE(entries(zt.Path), (QStringList{"dymb.mdb", "layouts"}));
    QVERIFY(QFileInfo::exists(zt.Path + "layouts/a.db"));

    // The next entry reuses the folder as it is.
    QVERIFY(touch(zt.IniFile, "[FrmDenLu]\r\nLastUser=a\r\n"));
    // Differs from the template's content, so a second copy of the template would be noticed.
    QVERIFY(touch(zt.Path + "dymb.mdb", "changed"));
    TZtInfo again;
    QVERIFY(EnterZt(data, app, "演示账套", "zt001", &again, &error));
    QFile f(zt.Path + "dymb.mdb");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("changed"));
    QVERIFY(QFileInfo::exists(again.IniFile));
}

void TestZtFolders::enterRefusesUnsafeNames()
{
    QTemporaryDir root;
    const QString app = root.path() + "/";
    // "inner" and the template both exist, so "inner/x" could be created if the name were not
    // refused.
    QVERIFY(QDir().mkpath(app + "data/inner"));
    QVERIFY(QDir().mkpath(app + "defzt"));
    for (const QString &bad : {QString("../escape"), QString("inner/x"), QString("")}) {
        TZtInfo zt;
        QString error;
        QVERIFY(!EnterZt(app + "data/", app, "x", bad, &zt, &error));
        QVERIFY(!error.isEmpty());
        // A refused entry leaves the result unfilled, so no caller can go on with a half-set path.
        QVERIFY(zt.Path.isEmpty());
    }
    // This is where "../escape" would lead from the data folder.
    QVERIFY(!QFileInfo::exists(app + "escape"));
    QVERIFY(!QFileInfo::exists(app + "data/inner/x"));
}

void TestZtFolders::enterWithoutTemplate()
{
    QTemporaryDir root;
    const QString app = root.path() + "/";
    QVERIFY(QDir().mkpath(app + "data"));
    TZtInfo zt;
    QString error;
    QVERIFY(!EnterZt(app + "data/", app, "x", "zt001", &zt, &error));
    QCOMPARE(error, QString("写入文件失败，请查看软件是否具有当前目录读写权限！"));
    // No empty folder may remain: the next entry would take it for a finished account set and
    // reuse it as it is.
    QVERIFY(!QFileInfo::exists(app + "data/zt001"));
}

QTEST_GUILESS_MAIN(TestZtFolders)
#include "tst_ztfolders.moc"
