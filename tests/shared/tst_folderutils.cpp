#include "shared/FolderUtils.h"
#include "shared/IIF.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

// Layout built for every refusal case:
//   outside/keep.txt                  a folder beside the root that must survive
//   root/data/zt1/data.mdb            an account-set folder
//   root/data/link -> ../../outside   a link inside the root pointing outside
//   root/data/file.txt                a plain file
class TestFolderUtils final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void refusals_data();
    void refusals();
    void deletesTreeWithoutFollowingLinks_data();
    void deletesTreeWithoutFollowingLinks();
    void subFolders();
    void subFoldersOfMissingFolder();
    void hostIp_data();
    void hostIp();
    void iif();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    QString m_outside;
};

void TestFolderUtils::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QDir base(m_dir->path());
    QVERIFY(base.mkpath(QStringLiteral("outside")));
    QVERIFY(base.mkpath(QStringLiteral("root/data/zt1")));
    m_root = base.filePath(QStringLiteral("root"));
    m_outside = base.filePath(QStringLiteral("outside"));
    touch(m_outside + QStringLiteral("/keep.txt"));
    touch(m_root + QStringLiteral("/data/zt1/data.mdb"));
    touch(m_root + QStringLiteral("/data/file.txt"));
    QVERIFY(QFile::link(QStringLiteral("../../outside"), m_root + QStringLiteral("/data/link")));
}

void TestFolderUtils::refusals_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "  ";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("ends in dot") << "data/.";
    QTest::newRow("ends in dot dot") << "data/zt1/..";
    QTest::newRow("climbs out") << "data/../../outside";
    QTest::newRow("the root itself") << "@root";
    QTest::newRow("outside, absolute") << "@outside";
    QTest::newRow("link pointing outside") << "data/link";
    QTest::newRow("through the link") << "data/link/sub";
    QTest::newRow("a file") << "data/file.txt";
    QTest::newRow("missing") << "data/zt9";
    QTest::newRow("system folder") << "/tmp";
}

void TestFolderUtils::refusals()
{
    QFETCH(QString, folder);
    folder.replace(QStringLiteral("@root"), m_root);
    folder.replace(QStringLiteral("@outside"), m_outside);
    QVERIFY(QDir(m_outside).mkpath(QStringLiteral("sub")));
    QString error;
    QVERIFY(!DeleteFolder(m_root, folder, &error));
    QVERIFY2(error.startsWith(QStringLiteral("文件夹删除失败！")), qPrintable(error));
    QVERIFY(QFile::exists(m_outside + QStringLiteral("/keep.txt")));
    QVERIFY(QFile::exists(m_outside + QStringLiteral("/sub")));
    QVERIFY(QFile::exists(m_root + QStringLiteral("/data/zt1/data.mdb")));
    QVERIFY(QFileInfo(m_root + QStringLiteral("/data/link")).isSymLink());
}

void TestFolderUtils::deletesTreeWithoutFollowingLinks_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("absolute");
    QTest::newRow("relative") << "data" << false;
    QTest::newRow("absolute") << "data" << true;
    QTest::newRow("trailing slash") << "data/" << false;
}

void TestFolderUtils::deletesTreeWithoutFollowingLinks()
{
    QFETCH(QString, folder);
    QFETCH(bool, absolute);
    // Deeper content, hidden files and a link to a folder outside inside the tree.
    QVERIFY(QDir(m_root).mkpath(QStringLiteral("data/zt1/set/deep")));
    touch(m_root + QStringLiteral("/data/zt1/set/deep/.hidden"));
    QVERIFY(QFile::link(m_outside, m_root + QStringLiteral("/data/zt1/set/out")));
    QVERIFY(QFile::link(m_outside + QStringLiteral("/keep.txt"),
                        m_root + QStringLiteral("/data/zt1/keep-link")));
    if (absolute)
        folder = m_root + u'/' + folder;

    QString error;
    QVERIFY2(DeleteFolder(m_root, folder, &error), qPrintable(error));
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/data")));
    QVERIFY(QFileInfo::exists(m_root));
    QVERIFY(QFile::exists(m_outside + QStringLiteral("/keep.txt")));
    QCOMPARE(QDir(m_outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"keep.txt"});
}

void TestFolderUtils::subFolders()
{
    QDir base(m_dir->path());
    QVERIFY(base.mkpath(QStringLiteral("list/b")));
    QVERIFY(base.mkpath(QStringLiteral("list/a")));
    QVERIFY(base.mkpath(QStringLiteral("list/.hidden")));
    touch(base.filePath(QStringLiteral("list/file.txt")));
    const QString list = base.filePath(QStringLiteral("list"));

    QStringList found{QStringLiteral("kept")};
    GetSubFolders(list + u'/', &found);
    QCOMPARE(found, (QStringList{"kept", list + "/.hidden", list + "/a", list + "/b"}));
    GetSubFolders(list, &found);
    QCOMPARE(found.size(), 7);
}

void TestFolderUtils::subFoldersOfMissingFolder()
{
    QStringList found;
    GetSubFolders(m_dir->filePath(QStringLiteral("none")), &found);
    GetSubFolders(QString(), &found);
    QVERIFY(found.isEmpty());
}

void TestFolderUtils::hostIp_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("ip");
    QTest::newRow("ip text") << "192.168.1.10"
                             << "192.168.1.10";
    QTest::newRow("loopback name") << "localhost"
                                   << "127.0.0.1";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("unresolvable") << "no-such-host.invalid"
                                  << "";
    QTest::newRow("too long") << QString(256, u'a') << "";
}

void TestFolderUtils::hostIp()
{
    QFETCH(QString, host);
    QFETCH(QString, ip);
    QCOMPARE(GetHostIp(host), ip);
}

void TestFolderUtils::iif()
{
    QCOMPARE(IIF(true, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a"));
    QCOMPARE(IIF(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
    QCOMPARE(IIF(true, 1, 2), 1);
    QCOMPARE(IIF(false, 1, 2), 2);
    QCOMPARE(IIF(false, qint64(1) << 40, qint64(3)), qint64(3));
    QCOMPARE(IIF(true, qint64(1) << 40, qint64(3)), qint64(1) << 40);
}

QTEST_GUILESS_MAIN(TestFolderUtils)
#include "tst_folderutils.moc"
