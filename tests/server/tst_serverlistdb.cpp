/*
 * Tests the lookup of account set folders in TListDb on a copy of main.mdb, to which init() adds
 * two rows before the list is opened. insert() writes through an attachment of its own, so the
 * list is not told of such rows, while other tests change or query the table through the list's
 * own connection under Lock().
 */
#include "server/ListDb.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using platform::OleVariant;

class tst_ListDb final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void findFolder_data();
    void findFolder();
    void newRowIsFoundWithoutBeingTold();
    void removedRowIsForgottenWhenTold();
    void closedListFindsNothing();
    void lockSerialisesUsers();

private:
    bool insert(const QString &name, const QString &folder);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<TListDb> m_list;
};

void tst_ListDb::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = QDir(m_dir->path()).filePath("main.mdb");
    QVERIFY(QFile::copy(QDir(testsupport::binaryDir()).filePath("data/main.mdb"), m_path));
    // QFile::copy() also copies the permissions, so a read-only test file would give a copy that
    // takes no rows.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(insert("甲", "zt001"));
    QVERIFY(insert("乙", "abc9"));
    m_list = std::make_unique<TListDb>();
    QString error;
    QVERIFY2(m_list->Open(m_path, {}, &error), qPrintable(error));
}

// Attaches and detaches on every call, also after a failure, so no second attachment stays open
// beside the list.
bool tst_ListDb::insert(const QString &name, const QString &folder)
{
    platform::db::Database db;
    QString error;
    const bool ok =
        db.attach(m_path, {}, &error) && db.execute("insert into ZTLB (ZTM, ZTDIR) values (?, ?)",
                                                    {OleVariant(name), OleVariant(folder)}, &error);
    if (!ok)
        qWarning() << error;
    db.detach();
    return ok;
}

// An empty folder column means that the name must not be found.
void tst_ListDb::findFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::newRow("as listed") << "zt001"
                               << "zt001";
    QTest::newRow("other case") << "ZT001"
                                << "zt001";
    QTest::newRow("digits last") << "ABC9"
                                 << "abc9";
    QTest::newRow("unknown") << "zt002"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("prefix only") << "zt00"
                                 << "";
    QTest::newRow("with a blank") << " zt001"
                                  << "";
    // "%" is a wildcard in an SQL LIKE; here it has to count as an ordinary character and match
    // nothing.
    QTest::newRow("pattern") << "zt%"
                             << "";
    QTest::newRow("path") << "../zt001"
                          << "";
}

void tst_ListDb::findFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    const auto found = m_list->FindFolder(name);
    QCOMPARE(found.value_or(QString()), folder);
}

void tst_ListDb::newRowIsFoundWithoutBeingTold()
{
    QVERIFY(m_list->FindFolder("zt001"));
    // This miss must not be kept as a lasting answer, since another attachment adds the row right
    // afterwards.
    QVERIFY(!m_list->FindFolder("zt777"));
    QVERIFY(insert("丙", "zt777"));
    QCOMPARE(m_list->FindFolder("zt777").value_or(QString()), QStringLiteral("zt777"));
}

void tst_ListDb::removedRowIsForgottenWhenTold()
{
    QVERIFY(m_list->FindFolder("abc9"));
    {
        // The connection is shared, so the deletion runs under the lock. The block releases it
        // before FoldersChanged() is called; what a lookup would answer in between is left open.
        auto guard = m_list->Lock();
        QString error;
        QVERIFY2(m_list->Con().execute("delete from ZTLB where ZTDIR = 'abc9'", {}, &error),
                 qPrintable(error));
    }
    m_list->FoldersChanged();
    QVERIFY(!m_list->FindFolder("abc9"));
    QVERIFY(m_list->FindFolder("zt001"));
}

void tst_ListDb::closedListFindsNothing()
{
    m_list->Close();
    QVERIFY(!m_list->IsOpen());
    QVERIFY(!m_list->FindFolder("zt001"));
}

void tst_ListDb::lockSerialisesUsers()
{
    // Checks from many threads while the "main window" holds the connection for a while.
    std::atomic<int> found = 0;
    std::atomic<bool> inside = false;
    std::atomic<bool> overlap = false;
    std::vector<std::thread> threads;
    {
        auto guard = m_list->Lock();
        inside = true;
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([&] {
                for (int k = 0; k < 50; ++k) {
                    if (m_list->FindFolder(k % 2 ? "zt001" : "nothere")) {
                        // A hit while the flag is set means that a lookup got through although the
                        // lock was held.
                        if (inside.load())
                            overlap = true;
                        ++found;
                    }
                }
            });
        }
        QString error;
        QVERIFY(m_list->Con().query("select count(*) from ZTLB", {}, &error));
        // Gives the threads time to reach the lock while it is still held.
        QTest::qWait(50);
        // Cleared before the guard goes at the end of the block, so a lookup let in by the release
        // can no longer see it set.
        inside = false;
    }
    for (auto &t : threads)
        t.join();
    QVERIFY(!overlap.load());
    // Only odd k asks for the listed name, which makes 25 hits in each of the 8 threads, 200 in
    // all.
    QCOMPARE(found.load(), 8 * 25);
}

QTEST_GUILESS_MAIN(tst_ListDb)
#include "tst_serverlistdb.moc"
