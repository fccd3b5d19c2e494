// Account-set administration against embedded Firebird: create, list, backup while a client
// is attached, restore, delete, the folder-name rules and the administration password.

#include "server/ListDb.h"
#include "server/ZangTaoGuanLi.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using platform::OleVariant;

namespace {

// QFile::copy does not overwrite an existing target, so the old file is removed first. The result
// of that removal is ignored, since a target that does not exist yet is the normal case.
bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    // A copy takes over the permissions of its source. If the built database is read-only, the
    // copy would be too, so the owner's write permission is added for the tests that change or
    // overwrite these files.
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
}

QString firstValue(platform::db::Database &db, const QString &sql)
{
    QString why;
    const auto rows = db.query(sql, {}, &why);
    if (!rows || rows->rowCount() == 0)
        return QStringLiteral("<none: %1>").arg(why);
    return rows->value(0, 0).displayText();
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so every case
// works on its own temporary folder with new copies of the databases. A test may therefore damage
// a template, delete rows or leave files behind without touching the next one.
class TestAdmin final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void folderNames_data();
    void folderNames();

    void passwordHash();
    void passwordCheck_data();
    void passwordCheck();
    void passwordChangeReplacesClearValue();
    void passwordTableWithoutRow();

    void createListsAndFillsDatabase();
    void createRefused_data();
    void createRefused();
    void createKeepsForeignDatabase();
    void createCleansUpAfterFailure_data();
    void createCleansUpAfterFailure();

    void backupWhileAttachedAndRestore();
    void backupKeepsEarlierFileOnFailure();
    void failedRestoreKeepsDatabase();

    void deleteRemovesRowAndFolder();
    void deleteRefusesOtherFolders_data();
    void deleteRefusesOtherFolders();

private:
    // The data folder is one level below the temporary root. Backups and the "outside" folder are
    // placed beside it, so they never show up in listings of the data folder.
    QString dataPath() const { return m_root->filePath(QStringLiteral("data")); }
    void setStoredPassword(const QString &mm);
    QString storedPassword();
    int listRows(const QString &where = QString());

    // Declared in order of dependence: the administration object is built over the list, and the
    // list's database lies in the folder. Members are destroyed in reverse, so even without
    // cleanup() the folder would go last.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<TListDb> m_list;
    std::unique_ptr<TZangTaoGuanLi> m_admin;
};

// If a check fails in here, Qt Test does not run the test function, so the tests can rely on an
// existing data folder, both database files and a connected list.
void TestAdmin::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    QVERIFY(QDir().mkpath(dataPath()));
    const QString built = testsupport::binaryDir() + QStringLiteral("/data/");
    QVERIFY2(copyFile(built + QStringLiteral("main.mdb"), dataPath() + QStringLiteral("/main.mdb")),
             qPrintable(built));
    QVERIFY(copyFile(built + QStringLiteral("data.mdb"), dataPath() + QStringLiteral("/data.mdb")));
    // The list must exist before the administration object, which gets it by dereferencing the
    // pointer.
    m_list = std::make_unique<TListDb>();
    m_admin = std::make_unique<TZangTaoGuanLi>(*m_list, dataPath(), platform::db::ConnectOptions{});
    QString why;
    // Has to succeed before any test runs, because the helpers and several tests use m_list->Con()
    // directly.
    QVERIFY2(m_admin->ConToZangTaoLieBiao(&why), qPrintable(why));
}

// Users go before what they use: first the administration object, then the list, and last the
// QTemporaryDir, whose destructor removes the folder with the database files in it. Calling
// reset() on an empty pointer does nothing, so an init() that stopped half way is no problem.
void TestAdmin::cleanup()
{
    m_admin.reset();
    m_list.reset();
    m_root.reset();
}

// Writes the value into the table exactly as given, without hashing, so a test can set up a clear
// password as well as a hashed one. A failing QVERIFY leaves only this helper; the caller goes on,
// but the test is already marked as failed.
void TestAdmin::setStoredPassword(const QString &mm)
{
    // The lock object is held to the end of the function and so covers the whole use of the
    // connection. Every direct access to Con() in this class follows the same pattern.
    auto lock = m_list->Lock();
    QString why;
    QVERIFY2(
        m_list->Con().execute(QStringLiteral("update ZTGLMM set MM = ?"), {OleVariant(mm)}, &why),
        qPrintable(why));
}

// Reads the raw column, bypassing CheckPassword, to show what form ChangePassword really stored.
QString TestAdmin::storedPassword()
{
    auto lock = m_list->Lock();
    return firstValue(m_list->Con(), QStringLiteral("select MM from ZTGLMM"));
}

// The condition is appended as it stands after a blank, so it has to bring its own "where"
// keyword. Without one, all rows of the list are counted.
int TestAdmin::listRows(const QString &where)
{
    auto lock = m_list->Lock();
    return firstValue(m_list->Con(), QStringLiteral("select count(*) from ztlb ") + where).toInt();
}

// The rule is plain a-z, A-Z and 0-9 with at least one character. The full-width and accented rows
// matter because QChar::isLetter() is true for such characters too; a check built on it would let
// them pass.
void TestAdmin::folderNames_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("valid");
    QTest::newRow("lower letters and digits") << QStringLiteral("shop1") << true;
    // Upper case is valid as input, but Create stores the folder in lower case, as
    // createListsAndFillsDatabase shows with " Shop1 " becoming "shop1".
    QTest::newRow("upper case") << QStringLiteral("Shop1") << true;
    QTest::newRow("digits only") << QStringLiteral("2024") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("underscore") << QStringLiteral("shop_1") << false;
    QTest::newRow("hyphen") << QStringLiteral("shop-1") << false;
    QTest::newRow("blank inside") << QStringLiteral("shop 1") << false;
    QTest::newRow("full-width letter") << QStringLiteral("ｓhop") << false;
    QTest::newRow("chinese") << QStringLiteral("账套一") << false;
    QTest::newRow("accented latin") << QStringLiteral("café") << false;
    QTest::newRow("parent") << QStringLiteral("..") << false;
    QTest::newRow("path") << QStringLiteral("a/b") << false;
    QTest::newRow("backslash path") << QStringLiteral("..\\x") << false;
}

void TestAdmin::folderNames()
{
    QFETCH(QString, folder);
    QFETCH(bool, valid);
    QCOMPARE(TZangTaoGuanLi::IsValidFolderName(folder), valid);
}

// Two hashes of the same password differ, yet both verify. Verify gets only the stored text and
// the typed password, so the salt has to be part of the stored text, and comparing two hashes for
// equality says nothing about the passwords.
void TestAdmin::passwordHash()
{
    const QString a = AdminPassword::Hash(QStringLiteral("secret"));
    const QString b = AdminPassword::Hash(QStringLiteral("secret"));
    QVERIFY(a.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY2(a != b, "each stored value has a salt of its own");
    QVERIFY(AdminPassword::IsHashed(a));
    QVERIFY(AdminPassword::Verify(a, QStringLiteral("secret")));
    QVERIFY(AdminPassword::Verify(b, QStringLiteral("secret")));
    // Blanks and letter case count: neither side is trimmed or folded before the comparison.
    QVERIFY(!AdminPassword::Verify(a, QStringLiteral("secret ")));
    QVERIFY(!AdminPassword::Verify(a, QStringLiteral("Secret")));
    // A hash is never accepted as its own clear text.
    QVERIFY(!AdminPassword::Verify(a, a));
}

// Covers both forms the table may hold, hashed and clear. The enum values travel as int, and
// passwordCheck casts its result the same way before comparing.
void TestAdmin::passwordCheck_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected");
    const int match = int(TZangTaoGuanLi::PasswordCheck::Match);
    const int wrong = int(TZangTaoGuanLi::PasswordCheck::Wrong);
    // The password ends in a blank on purpose for the rows below: if either hashing or checking
    // trimmed its input, "k9" would match and the second row would fail.
    const QString hash = AdminPassword::Hash(QStringLiteral("k9 "));
    QTest::newRow("hash, right") << hash << QStringLiteral("k9 ") << match;
    QTest::newRow("hash, not trimmed") << hash << QStringLiteral("k9") << wrong;
    QTest::newRow("clear, right") << QStringLiteral("123") << QStringLiteral("123") << match;
    QTest::newRow("clear, wrong") << QStringLiteral("123") << QStringLiteral("124") << wrong;
    QTest::newRow("clear, blank added") << QStringLiteral("123") << QStringLiteral(" 123") << wrong;
    QTest::newRow("clear chinese") << QStringLiteral("密码") << QStringLiteral("密码") << match;
    QTest::newRow("clear empty") << QString() << QString() << match;
    QTest::newRow("clear empty, typed") << QString() << QStringLiteral("x") << wrong;
}

// Goes through the table rather than calling AdminPassword directly, so it also covers reading the
// value and telling a clear one from a hash.
void TestAdmin::passwordCheck()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(int, expected);
    setStoredPassword(stored);
    QString why;
    QCOMPARE(int(m_admin->CheckPassword(typed, &why)), expected);
}

// Starts from a clear password and shows that one change turns it into a hash, after which the old
// password is refused. ChangePassword takes only the new password, so checking the old one is up
// to its caller.
void TestAdmin::passwordChangeReplacesClearValue()
{
    setStoredPassword(QStringLiteral("123"));
    TAdminFailure failure;
    QVERIFY(m_admin->ChangePassword(QStringLiteral("new pass"), &failure));
    const QString mm = storedPassword();
    QVERIFY2(AdminPassword::IsHashed(mm), qPrintable(mm));
    QString why;
    QCOMPARE(m_admin->CheckPassword(QStringLiteral("123"), &why),
             TZangTaoGuanLi::PasswordCheck::Wrong);
    QCOMPARE(m_admin->CheckPassword(QStringLiteral("new pass"), &why),
             TZangTaoGuanLi::PasswordCheck::Match);
    // An empty new password is allowed, and hashed as well.
    QVERIFY(m_admin->ChangePassword(QString(), &failure));
    // Reads the column again, since the hash from the first change was already there and the next
    // check alone would not show in which form the value is stored.
    QVERIFY(AdminPassword::IsHashed(storedPassword()));
    QCOMPARE(m_admin->CheckPassword(QString(), &why), TZangTaoGuanLi::PasswordCheck::Match);
}

// Without a row there is no password to compare with, and the answer is NoSingleRow, not a match,
// even for an empty input. ChangePassword fails as well instead of adding a row.
void TestAdmin::passwordTableWithoutRow()
{
    {
        // The inner block ends the lock before m_admin is used below.
        auto lock = m_list->Lock();
        QString why;
        QVERIFY(m_list->Con().execute(QStringLiteral("delete from ZTGLMM"), {}, &why));
    }
    QString why;
    QCOMPARE(m_admin->CheckPassword(QString(), &why), TZangTaoGuanLi::PasswordCheck::NoSingleRow);
    TAdminFailure failure;
    QVERIFY(!m_admin->ChangePassword(QStringLiteral("x"), &failure));
    QCOMPARE(failure.Box, QStringLiteral("密码修改失败！"));
    QCOMPARE(failure.ErrNo, TZangTaoGuanLi::ErrNoChangePassword);
}

// Name and folder are passed with blanks around them and the folder in mixed case. The checks
// expect both trimmed and the folder in lower case: " Shop1 " gives "shop1" on disk and in the
// list.
void TestAdmin::createListsAndFillsDatabase()
{
    TAdminFailure failure;
    QVERIFY2(m_admin->Create(QStringLiteral(" 一号店 "), QStringLiteral(" Shop1 "),
                             QStringLiteral("备注"), &failure),
             qPrintable(failure.Box + failure.Log));
    QVERIFY(QFileInfo(dataPath() + QStringLiteral("/shop1/data.mdb")).isFile());

    QString why;
    // List gets only the select part with its columns; the table is not named by the caller. The
    // values below are read by position in this order.
    const auto rows = m_admin->List(QStringLiteral("select ztm,ztdir,bz,jlrq"), &why);
    QVERIFY2(rows, qPrintable(why));
    QCOMPARE(rows->rowCount(), 1);
    QCOMPARE(rows->value(0, 0).displayText(), QStringLiteral("一号店"));
    QCOMPARE(rows->value(0, 1).displayText(), QStringLiteral("shop1"));
    QCOMPARE(rows->value(0, 2).displayText(), QStringLiteral("备注"));
    // No date was passed to Create, so this column has to be filled without the caller's help.
    QVERIFY(!rows->value(0, 3).isNull());
    // Clients find the new set at once.
    QCOMPARE(m_list->FindFolder(QStringLiteral("SHOP1")), std::optional(QStringLiteral("shop1")));

    // Attaches the new database through a connection of its own, so the checks look at the file
    // Create left on disk.
    platform::db::Database db;
    QVERIFY2(db.attach(m_admin->DbFile(QStringLiteral("shop1")), {}, &why), qPrintable(why));
    QCOMPARE(firstValue(db, QStringLiteral("select count(*) from ygzl")), QStringLiteral("1"));
    QCOMPARE(firstValue(db, QStringLiteral("select count(*) from bhgz")), QStringLiteral("1"));
    // The print templates of the template database: one per type, so every print finds one.
    const auto templates =
        db.query(QStringLiteral("select mblx, mbm, octet_length(mb) from dymb"), {}, &why);
    // Must come before the dereference below, because a failed query gives no result set. The
    // query asks for octet_length(mb), the size of each template, so the contents are not fetched.
    QVERIFY2(templates, qPrintable(why));
    const QString problem = testsupport::defaultTemplatesProblem(*templates);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// createRefused first creates "Shop A" in "shopa", and the first two rows collide with that set.
// Both comparisons ignore case, but the messages differ: the name is quoted as typed, the folder
// in lower case, so "SHOPA" is reported as "shopa".
void TestAdmin::createRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("box");
    QTest::newRow("name in other case") << QStringLiteral("SHOP A") << QStringLiteral("other")
                                        << QStringLiteral("已存在名为：SHOP A 的账套！");
    QTest::newRow("folder taken") << QStringLiteral("Shop B") << QStringLiteral("SHOPA")
                                  << QStringLiteral("文件夹：shopa 已被其他账套占用！");
    // The name consists of blanks only and counts as empty after trimming. The folder "x" is
    // valid, so the name is the only reason for the refusal.
    QTest::newRow("empty name") << QStringLiteral("  ") << QStringLiteral("x")
                                << QStringLiteral("账套名不能为空！");
    QTest::newRow("empty folder") << QStringLiteral("n") << QStringLiteral(" ")
                                  << QStringLiteral("账套文件夹不能为空！");
    const QString rule = QStringLiteral("账套文件夹只能使用a-z字母加0-9数字组成，大小写不限！");
    QTest::newRow("underscore") << QStringLiteral("n") << QStringLiteral("a_b") << rule;
    QTest::newRow("climbing out") << QStringLiteral("n") << QStringLiteral("../evil") << rule;
    QTest::newRow("chinese folder") << QStringLiteral("n") << QStringLiteral("店") << rule;
}

void TestAdmin::createRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QString, box);
    TAdminFailure failure;
    // The set the other rows collide with. It also means that one list row, not zero, is the
    // expected count after the refusal.
    QVERIFY(m_admin->Create(QStringLiteral("Shop A"), QStringLiteral("shopa"), {}, &failure));
    // Taken after the first creation, so it already contains "shopa". An equal listing afterwards
    // shows that the refused call left no new folder or file.
    const QStringList before = QDir(dataPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QVERIFY(!m_admin->Create(name, folder, {}, &failure));
    QCOMPARE(failure.Box, box);
    QCOMPARE(listRows(), 1);
    QCOMPARE(QDir(dataPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

void TestAdmin::createKeepsForeignDatabase()
{
    // A folder left behind by hand, with a database in it, is neither overwritten nor removed.
    QVERIFY(QDir().mkpath(dataPath() + QStringLiteral("/old")));
    const QString foreign = dataPath() + QStringLiteral("/old/data.mdb");
    {
        // The block closes the file, and so writes its contents out, before Create looks at the
        // folder.
        QFile f(foreign);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("someone's data");
    }
    TAdminFailure failure;
    QVERIFY(!m_admin->Create(QStringLiteral("Old"), QStringLiteral("old"), {}, &failure));
    QCOMPARE(failure.Box, QStringLiteral("创建账套数据库失败！"));
    QFile f(foreign);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("someone's data"));
    QCOMPARE(listRows(), 0);
}

// The two rows fail at different places: one at the new database, the other at the row for the
// list. Each has its own message, and cleaning up must work for both.
void TestAdmin::createCleansUpAfterFailure_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("box");
    QTest::newRow("template damaged")
        << QStringLiteral("template") << QStringLiteral("创建数据库时失败002");
    QTest::newRow("row refused") << QStringLiteral("row") << QStringLiteral("创建失败！");
}

void TestAdmin::createCleansUpAfterFailure()
{
    QFETCH(QString, failure);
    QFETCH(QString, box);
    QString name = QStringLiteral("Shop");
    if (failure == QStringLiteral("template")) {
        QFile t(m_admin->TemplateFile());
        QVERIFY(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The template still exists and can be copied, but it is no database. That is why the
        // error expected below is the one for opening the new database.
        t.write(QByteArray(40000, 'x'));
    } else {
        name = QString(80, u'n'); // longer than the list's column
    }
    TAdminFailure why;
    QVERIFY(!m_admin->Create(name, QStringLiteral("shop"), {}, &why));
    QCOMPARE(why.Box, box);
    QVERIFY2(!QFileInfo::exists(dataPath() + QStringLiteral("/shop")),
             "the folder and the copy that the failed creation made are gone");
    QCOMPARE(listRows(), 0);
    // The template stays damaged in this case, so a second attempt would fail again. Only the case
    // with the long name goes on to the retry.
    if (failure == QStringLiteral("template")) {
        QCOMPARE(why.ErrNo, TZangTaoGuanLi::ErrNoOpenNewDb);
        return;
    }
    // With the cause gone, the same folder name works at once.
    QVERIFY2(m_admin->Create(QStringLiteral("Shop"), QStringLiteral("shop"), {}, &why),
             qPrintable(why.Box + why.Log));
}

// The value in spfl tells the two states apart: "before" is written ahead of the backup and
// "after" behind it. Reading "before" at the end proves that the restore brought back the saved
// state and did not just leave the database as it was.
void TestAdmin::backupWhileAttachedAndRestore()
{
    TAdminFailure failure;
    QVERIFY(m_admin->Create(QStringLiteral("Shop"), QStringLiteral("shop"), {}, &failure));
    const QString dbFile = m_admin->DbFile(QStringLiteral("shop"));
    // Blanks and Chinese characters in the path check that the file name reaches the engine
    // unharmed.
    const QString backup = m_root->filePath(QStringLiteral("shop 2026-12-31 备份.VmBak"));
    QString why;
    {
        // A client's pooled connection stays attached while the backup runs.
        platform::db::Database client;
        QVERIFY2(client.attach(dbFile, {}, &why), qPrintable(why));
        QVERIFY(client.execute(QStringLiteral("insert into spfl (lbbh, lbmc) values ('m1', "
                                              "'before')"),
                               {}, &why));
        QVERIFY2(m_admin->BackupZangTao(QStringLiteral("shop"), backup, &failure),
                 qPrintable(failure.Log));
        QVERIFY(QFileInfo(backup).size() > 0);
        QVERIFY(!QFileInfo::exists(backup + QStringLiteral(".part")));
        // The client's connection must still be able to write after the backup. It closes at the
        // end of this block, so this test holds no connection to the database during the restore.
        QVERIFY(client.execute(QStringLiteral("update spfl set lbmc = 'after'"), {}, &why));
        QCOMPARE(firstValue(client, QStringLiteral("select lbmc from spfl")),
                 QStringLiteral("after"));
    }
    QVERIFY2(m_admin->RestoreZangTao(QStringLiteral("shop"), backup, &failure),
             qPrintable(failure.Log));
    const QStringList left = QDir(dataPath() + QStringLiteral("/shop")).entryList(QDir::Files);
    // Exactly one file may remain, so any working copy the restore makes next to the database has
    // to be gone by now.
    QCOMPARE(left, QStringList{QStringLiteral("data.mdb")});
    platform::db::Database db;
    QVERIFY2(db.attach(dbFile, {}, &why), qPrintable(why));
    QCOMPARE(firstValue(db, QStringLiteral("select lbmc from spfl")), QStringLiteral("before"));
}

void TestAdmin::backupKeepsEarlierFileOnFailure()
{
    const QString backup = m_root->filePath(QStringLiteral("keep.VmBak"));
    {
        QFile f(backup);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier backup");
    }
    TAdminFailure failure;
    // No database in that folder: the engine fails.
    QVERIFY(!m_admin->BackupZangTao(QStringLiteral("missing"), backup, &failure));
    QCOMPARE(failure.Box, QStringLiteral("账套数据备份失败！"));
    QCOMPARE(failure.ErrNo, TZangTaoGuanLi::ErrNoBackup);
    QFile f(backup);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The failed run must leave the earlier backup byte for byte as it was, so the target may not
    // be emptied or overwritten before the new backup has succeeded.
    QCOMPARE(f.readAll(), QByteArray("earlier backup"));
    // Seen from the data folder, "../data" leads back to the data folder itself, where init() has
    // put a data.mdb. A file would thus be found there, and it is the folder name that has to be
    // refused.
    QVERIFY(!m_admin->BackupZangTao(QStringLiteral("../data"), backup, &failure));
}

void TestAdmin::failedRestoreKeepsDatabase()
{
    TAdminFailure failure;
    QVERIFY(m_admin->Create(QStringLiteral("Shop"), QStringLiteral("shop"), {}, &failure));
    const QString dbFile = m_admin->DbFile(QStringLiteral("shop"));
    QString why;
    {
        // The block closes this connection, so the restore below does not meet one left open by
        // the test.
        platform::db::Database db;
        QVERIFY(db.attach(dbFile, {}, &why));
        QVERIFY(db.execute(QStringLiteral("insert into spfl (lbbh, lbmc) values ('m1', 'kept')"),
                           {}, &why));
    }
    const QString damaged = m_root->filePath(QStringLiteral("damaged.VmBak"));
    {
        QFile f(damaged);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file exists and has a size but is no backup, so the failure comes from reading it
        // and not from a missing file.
        f.write(QByteArray(5000, '\x17'));
    }
    QVERIFY(!m_admin->RestoreZangTao(QStringLiteral("shop"), damaged, &failure));
    // Only the fixed first line is compared, because the text after the line break depends on the
    // cause.
    QVERIFY2(failure.Box.startsWith(QStringLiteral("账套数据恢复失败！\n")),
             qPrintable(failure.Box));
    QCOMPARE(failure.ErrNo, TZangTaoGuanLi::ErrNoRestore);
    // The added "x" gives a name that does not exist. This case has a message of its own, apart
    // from the failure while restoring.
    QVERIFY(
        !m_admin->RestoreZangTao(QStringLiteral("shop"), damaged + QStringLiteral("x"), &failure));
    QCOMPARE(failure.Box, QStringLiteral("备份文件不存在！"));

    const QStringList left = QDir(dataPath() + QStringLiteral("/shop")).entryList(QDir::Files);
    QCOMPARE(left, QStringList{QStringLiteral("data.mdb")});
    platform::db::Database db;
    QVERIFY2(db.attach(dbFile, {}, &why), qPrintable(why));
    // Both failed attempts have run by now, and the row written at the start is still there, so
    // the database was neither replaced nor emptied.
    QCOMPARE(firstValue(db, QStringLiteral("select lbmc from spfl")), QStringLiteral("kept"));
}

// The second set, "other", is the control: after the deletion its row and its database must still
// be there, along with the list database and the template in the data folder.
void TestAdmin::deleteRemovesRowAndFolder()
{
    TAdminFailure failure;
    QVERIFY(m_admin->Create(QStringLiteral("Shop"), QStringLiteral("shop"), {}, &failure));
    QVERIFY(m_admin->Create(QStringLiteral("Other"), QStringLiteral("other"), {}, &failure));
    // Shows that the set can be found at first; otherwise the last check would also pass if
    // FindFolder never found anything.
    QVERIFY(m_list->FindFolder(QStringLiteral("shop")));
    QVERIFY2(m_admin->Delete(QStringLiteral("Shop"), QStringLiteral("shop"), &failure),
             qPrintable(failure.Box + failure.Log));
    QCOMPARE(listRows(), 1);
    QVERIFY(!QFileInfo::exists(dataPath() + QStringLiteral("/shop")));
    QVERIFY(QFileInfo::exists(m_admin->DbFile(QStringLiteral("other"))));
    QVERIFY(QFileInfo::exists(m_admin->ListDbFile()));
    QVERIFY(QFileInfo::exists(m_admin->TemplateFile()));
    QVERIFY(!m_list->FindFolder(QStringLiteral("shop")));
}

// Joined to the data folder, these names lead to the root, a neighbouring folder or the data
// folder itself. "link" differs: it satisfies the rule for letters and digits, so the name check
// alone would accept it, and only looking at what the entry really is can refuse it.
void TestAdmin::deleteRefusesOtherFolders_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("parent") << QStringLiteral("..");
    QTest::newRow("sibling path") << QStringLiteral("../outside");
    QTest::newRow("data folder itself") << QString();
    QTest::newRow("dot") << QStringLiteral(".");
    QTest::newRow("link to outside") << QStringLiteral("link");
}

void TestAdmin::deleteRefusesOtherFolders()
{
    QFETCH(QString, folder);
    const QString outside = m_root->filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    // The file stands for data outside the data folder. If Delete followed the link or the path
    // upwards, it would be gone at the end.
    QFile marker(outside + QStringLiteral("/keep.txt"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    // The first argument is the target, the second the link to be made. The link exists in every
    // row, though only the last one names it.
    QVERIFY(QFile::link(outside, dataPath() + QStringLiteral("/link")));
    {
        // A row as a damaged or hand-edited list might hold it.
        auto lock = m_list->Lock();
        QString why;
        QVERIFY2(m_list->Con().execute(QStringLiteral("insert into ztlb (ztm, ztdir) values "
                                                      "('Bad', 'bad')"),
                                       {}, &why),
                 qPrintable(why));
    }
    TAdminFailure failure;
    // The list row says "bad", while the folder passed in is the one from the data row, so the
    // refusal has to hold for the argument itself, whatever the list contains.
    QVERIFY(!m_admin->Delete(QStringLiteral("Bad"), folder, &failure));
    QCOMPARE(failure.Box, QStringLiteral("删除账套文件夹失败！请查看是否该文件夹被其他程序占用！"));
    QCOMPARE(listRows(), 1); // the row stays
    QVERIFY(QFileInfo::exists(outside + QStringLiteral("/keep.txt")));
    QVERIFY(QFileInfo::exists(m_admin->ListDbFile()));
    QVERIFY(QFileInfo::exists(m_admin->TemplateFile()));
}

// Makes a main() with a QCoreApplication, so the tests run without a display. The moc output is
// included below because a class with Q_OBJECT is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestAdmin)
#include "tst_admin.moc"
