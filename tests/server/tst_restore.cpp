// Restores and backups that never lose an account set, on the embedded engine and on the
// tests' private Firebird server: backups cut short, empty, damaged or of another database
// leave the set exactly as it was; a backup that fails part way leaves no file under its
// name; a database server killed while a restore writes over the set's database leaves the
// data where the next service start brings them back, and the server window (or the program's
// standard error) says what that start did.

#include "platform/db/Services.h"
#include "server/ZangTaoGuanLi.h"
#include "server/ZuCuangKou.h"
#include "shared/IniUtils.h"
#include "tests/support/DatabaseDigest.h"
#include "tests/support/DbServerSet.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

using testsupport::FirebirdServer;
using testsupport::TestServer;
using Window = TFrmZCK_QmrvxS_201109211012;

namespace {

const QString Folder = QStringLiteral("rs1");

// Products, categories and customers enough for a backup of some hundred kilobytes.
const QString FillSql = QStringLiteral(
    "execute block as declare i integer = 0; begin "
    "while (i < 20) do begin insert into spfl (lbbh, lbmc) values ('c' || :i, '类' || :i); "
    "i = i + 1; end i = 0; "
    "while (i < 2500) do begin insert into spzl (id, spmc, xhgg, dw, dj, lbbh, txm) values "
    "('p' || :i, '商品' || :i, 'X-' || (:i * 7), '个', :i * 1.25, 'c' || mod(:i, 20), "
    "'TXM' || :i); i = i + 1; end i = 0; "
    "while (i < 300) do begin insert into wldwzl (id, dwmc, lxdz) values ('w' || :i, "
    "'客户' || :i, '地址' || :i); i = i + 1; end end");

// One account set "rs1" and its administration, on the embedded engine or on `fb`.
struct SetUnderTest
{
    std::unique_ptr<TestServer> server;
    std::unique_ptr<TZangTaoGuanLi> admin;
    TDbServer db; // where the set lives (Host empty: embedded)
    QTemporaryDir files;
    QString error;

    QString location() const { return db.Location(Folder); }
    QString folderPath() const { return QDir(server->dataPath()).filePath(Folder); }
    QString digest(QString *why) const
    {
        return testsupport::DatabaseDigest(location(), db.Options, why);
    }
    // Backs the set up into a file of the test's own (goodBackup()), and says in `digest`
    // what it held then.
    bool backUpGood(QString *digest, QString *why)
    {
        *digest = this->digest(why);
        return !digest->isEmpty() && backUp(goodBackup(), why);
    }
    QString goodBackup() const { return QDir(files.path()).filePath(QStringLiteral("good.VmBak")); }
    bool backUp(const QString &file, QString *why) const
    {
        TAdminFailure failure;
        if (admin->BackupZangTao(Folder, file, &failure))
            return true;
        *why = failure.Box + u' ' + failure.Log;
        return false;
    }
    bool run(const QString &sql, QString *why) const
    {
        platform::db::Database con;
        return con.attach(location(), db.Options, why) && con.execute(sql, {}, why) &&
               con.detach(why);
    }
};

std::unique_ptr<SetUnderTest> makeSet(FirebirdServer *fb)
{
    auto set = std::make_unique<SetUnderTest>();
    TestServer::Options options;
    options.accountSets = fb ? QStringList{} : QStringList{Folder};
    options.start = false;
    set->server = std::make_unique<TestServer>(options);
    if (!set->server->isValid()) {
        set->error = set->server->error();
        return set;
    }
    const QString dataPath = set->server->dataPath();
    set->admin = std::make_unique<TZangTaoGuanLi>(set->server->listDb(), dataPath,
                                                  platform::db::ConnectOptions{});
    if (fb) {
        if (!testsupport::UseDbServer(*set->server, *fb, Folder, &set->error))
            return set;
        set->db = testsupport::DbServerFor(*fb, *set->server);
        set->admin->SetDbServer(set->db);
    } else {
        // The template, as every root of the program holds it.
        const QString from =
            QDir(testsupport::binaryDir()).filePath(QStringLiteral("data/data.mdb"));
        if (!QFile::copy(from, QDir(dataPath).filePath(QStringLiteral("data.mdb")))) {
            set->error = QStringLiteral("cannot copy ") + from;
            return set;
        }
        set->db.DataPath = QDir::cleanPath(dataPath);
    }
    if (!set->run(FillSql, &set->error))
        set->error = QStringLiteral("filling the set: ") + set->error;
    return set;
}

// What a restore must not leave: a trial copy beside the set, a marker or its stream.
QStringList leftOvers(const SetUnderTest &set)
{
    QStringList left;
    for (const QString &name : QDir(set.folderPath()).entryList(QDir::Files)) {
        if (name != QStringLiteral("data.mdb"))
            left << name;
    }
    const QStringList own{QStringLiteral("main.mdb"), QStringLiteral("data.mdb"),
                          QStringLiteral("data.VmBak")};
    for (const QString &name : QDir(set.server->dataPath()).entryList(QDir::Files)) {
        if (!own.contains(name))
            left << name;
    }
    return left;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The program's settings in the set's root: the service on a free loopback port, the set's
// database server as `db` names it, the address pages on a port nobody listens on.
bool writeSettings(const SetUnderTest &set)
{
    const QString ini = QDir(set.server->setPath()).filePath(QStringLiteral("Set.Ini"));
    const QString s = ServerIni::Section;
    return IniWriteInteger(ServerIni::DataPort, ServerIni::WindowSection, freePort(), ini) &&
           IniWriteString(ServerIni::ListenAddress, s, QStringLiteral("127.0.0.1"), ini) &&
           IniWriteString(ServerIni::ConnectionPassword, s, QStringLiteral("conn-pass"), ini) &&
           IniWriteString(ServerIni::IpPages, s,
                          QStringLiteral("http://127.0.0.1:%1/").arg(freePort()), ini) &&
           IniWriteString(ServerIni::DbHost, s, set.db.Host, ini) &&
           IniWriteString(QStringLiteral("DbUser"), s, set.db.Options.user, ini) &&
           IniWriteString(ServerIni::DbPassword, s, set.db.Options.password, ini);
}

// Runs the program over the set's root as the start script does; its standard error once it
// ended (empty when it kept running; then it is ended).
QString runProgramToItsEnd(const SetUnderTest &set, int *status)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(
        testsupport::binaryDir() + QStringLiteral("/server/app/TallyvanServer"),
        {QStringLiteral("--root"), set.server->root(), QStringLiteral("--exit-on-start-failure")});
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished();
        return {};
    }
    *status = program.exitCode();
    return QString::fromLocal8Bit(program.readAllStandardError());
}

// Runs `act` once, from a thread of its own, as soon as `ready` holds (asked every 0.2 ms).
class WhenReady final
{
public:
    WhenReady(std::function<bool()> ready, std::function<void()> act)
        : m_thread([this, ready = std::move(ready), act = std::move(act)] {
              while (!m_stop) {
                  if (ready()) {
                      act();
                      m_done = true;
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::microseconds(200));
              }
          })
    {}
    ~WhenReady() { stop(); }
    WhenReady(const WhenReady &) = delete;
    WhenReady &operator=(const WhenReady &) = delete;

    // Stops watching; whether `act` ran.
    bool stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_done;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread; // last: it starts once the flags exist
};

} // namespace

class tst_Restore final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void badBackupLeavesTheSet_data();
    void badBackupLeavesTheSet();
    void goodBackupReplacesTheSet_data();
    void goodBackupReplacesTheSet();
    void backupFailingPartWayLeavesNoFile_data();
    void backupFailingPartWayLeavesNoFile();
    void secondPassFailureMendedAtOnce();
    void serverKilledWhileReplacingComesBack_data();
    void serverKilledWhileReplacingComesBack();

private:
    // Null for the embedded engine; skips when the server rows cannot run here.
    bool pickServer(bool onServer, FirebirdServer **fb);
    // The filled set "rs1" on the engine of the row; false (the row skipped or failed) when
    // it cannot be made.
    bool setUp(bool onServer, std::unique_ptr<SetUnderTest> *set);

    std::unique_ptr<FirebirdServer> m_fb;
};

void tst_Restore::initTestCase()
{
    m_fb = std::make_unique<FirebirdServer>();
}

void tst_Restore::cleanupTestCase()
{
    m_fb.reset();
}

bool tst_Restore::pickServer(bool onServer, FirebirdServer **fb)
{
    *fb = nullptr;
    if (!onServer)
        return true;
    if (!m_fb->isAvailable()) {
        QTest::qSkip(
            qPrintable(QStringLiteral("Firebird server rows skipped: ") + m_fb->whyUnavailable()),
            __FILE__, __LINE__);
        return false;
    }
    if (!m_fb->isRunning()) {
        QString why;
        if (!m_fb->start(&why)) {
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
            return false;
        }
    }
    *fb = m_fb.get();
    return true;
}

bool tst_Restore::setUp(bool onServer, std::unique_ptr<SetUnderTest> *set)
{
    FirebirdServer *fb = nullptr;
    if (!pickServer(onServer, &fb))
        return false;
    *set = makeSet(fb);
    if (!(*set)->error.isEmpty()) {
        QTest::qFail(qPrintable((*set)->error), __FILE__, __LINE__);
        return false;
    }
    return true;
}

void tst_Restore::badBackupLeavesTheSet_data()
{
    QTest::addColumn<bool>("onServer");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("percent"); // of the good backup kept, or where the byte flips
    for (const bool onServer : {false, true}) {
        const char *mode = onServer ? "server" : "embedded";
        for (const int percent : {5, 25, 50, 75, 90, 95, 99})
            QTest::addRow("%s, cut to %d%%", mode, percent) << onServer << "cut" << percent;
        QTest::addRow("%s, empty file", mode) << onServer << "empty" << 0;
        for (const int percent : {30, 50, 70})
            QTest::addRow("%s, flipped byte at %d%%", mode, percent)
                << onServer << "flip" << percent;
        QTest::addRow("%s, backup of another database", mode) << onServer << "foreign" << 0;
    }
}

void tst_Restore::badBackupLeavesTheSet()
{
    QFETCH(bool, onServer);
    QFETCH(QString, damage);
    QFETCH(int, percent);
    std::unique_ptr<SetUnderTest> set;
    if (!setUp(onServer, &set))
        return;

    QString why;
    QString atBackup;
    QVERIFY2(set->backUpGood(&atBackup, &why), qPrintable(why));
    const QString good = set->goodBackup();
    TAdminFailure failure;
    // The set moves on after its backup, so that any restore would show.
    QVERIFY2(set->run(QStringLiteral("delete from spzl where id starting 'p1'"), &why),
             qPrintable(why));
    QVERIFY2(
        set->run(QStringLiteral("insert into wldwzl (id, dwmc) values ('late', '后来的')"), &why),
        qPrintable(why));
    const QString before = set->digest(&why);
    QVERIFY2(!before.isEmpty(), qPrintable(why));

    QByteArray bytes = testsupport::readBytes(good);
    QVERIFY(bytes.size() > 100000);
    if (damage == QLatin1String("cut")) {
        bytes.truncate(int(qint64(bytes.size()) * percent / 100));
    } else if (damage == QLatin1String("empty")) {
        bytes.clear();
    } else if (damage == QLatin1String("flip")) {
        const int at = int(qint64(bytes.size()) * percent / 100);
        bytes[at] = char(bytes.at(at) ^ 0xFF);
    } else {
        testsupport::TempDatabase other;
        QVERIFY2(other.isValid(), qPrintable(other.error()));
        QVERIFY(other.run({QStringLiteral("create table spzl (id varchar(20) primary key, "
                                          "spmc varchar(50))"),
                           QStringLiteral("insert into spzl values ('1', 'x')")}));
        const QString foreign = QDir(set->files.path()).filePath(QStringLiteral("other.VmBak"));
        QVERIFY2(platform::db::backupDatabase(other.path(), foreign, {}, {}, &why),
                 qPrintable(why));
        bytes = testsupport::readBytes(foreign);
        QVERIFY(!bytes.isEmpty());
    }
    const QString bad = QDir(set->files.path()).filePath(QStringLiteral("bad.VmBak"));
    QVERIFY(testsupport::writeBytes(bad, bytes));

    const bool restored = set->admin->RestoreZangTao(Folder, bad, &failure);
    if (restored && damage == QLatin1String("flip")) {
        // The backup format has no checksum: where the byte lies inside a stored value, that
        // value restores changed and nothing can tell.  Where it breaks the structure the
        // restore must fail; and whatever it hit, no row and no part of the schema may go.
        QCOMPARE(set->digest(&why).section(u' ', 0, -2), atBackup.section(u' ', 0, -2));
        QCOMPARE(leftOvers(*set).join(u' '), QString());
        return;
    }
    QVERIFY2(!restored, "a bad backup restored");
    QVERIFY2(failure.Box.startsWith(QStringLiteral("账套数据恢复失败！\n")),
             qPrintable(failure.Box));
    QVERIFY2(failure.Box.contains(QStringLiteral("账套原有的数据没有改动")),
             qPrintable(failure.Box));
    QCOMPARE(failure.ErrNo, TZangTaoGuanLi::ErrNoRestore);
    QVERIFY(!failure.Log.isEmpty());
    QCOMPARE(set->digest(&why), before);
    QCOMPARE(leftOvers(*set).join(u' '), QString());
}

void tst_Restore::goodBackupReplacesTheSet_data()
{
    QTest::addColumn<bool>("onServer");
    QTest::addColumn<bool>("beforeBarcodes");
    for (const bool onServer : {false, true}) {
        const char *mode = onServer ? "server" : "embedded";
        QTest::addRow("%s", mode) << onServer << false;
        QTest::addRow("%s, a set from before the barcode column", mode) << onServer << true;
    }
}

// The checks that refuse bad backups let every good one through, rows and all, also of a set
// that the client's upgrade has not yet given its barcode column.
void tst_Restore::goodBackupReplacesTheSet()
{
    QFETCH(bool, onServer);
    QFETCH(bool, beforeBarcodes);
    std::unique_ptr<SetUnderTest> set;
    if (!setUp(onServer, &set))
        return;
    QString why;
    if (beforeBarcodes) {
        for (const char *sql :
             {"ALTER PROCEDURE FUN_SPXQ (V_ID ID_HAO, V_SY Varchar(10)) RETURNS (ID ID_HAO) AS "
              "begin suspend; end",
              "ALTER TRIGGER SPZL_BIU0 AS BEGIN IF (NEW.LBBH = '') THEN NEW.LBBH = NULL; END",
              "ALTER TABLE SPZL DROP CONSTRAINT UNQ_SPZL_txm", "ALTER TABLE SPZL DROP TXM"})
            QVERIFY2(set->run(QString::fromLatin1(sql), &why), qPrintable(why));
    }
    QString atBackup;
    QVERIFY2(set->backUpGood(&atBackup, &why), qPrintable(why));
    const QString good = set->goodBackup();
    TAdminFailure failure;
    QVERIFY(set->run(QStringLiteral("delete from spzl"), &why));
    QVERIFY2(set->admin->RestoreZangTao(Folder, good, &failure), qPrintable(failure.Log));
    const QString restored = set->digest(&why);
    QVERIFY2(!restored.isEmpty(),
             qPrintable(QStringLiteral("the restored set cannot be read: ") + why));
    QCOMPARE(restored, atBackup);
    QCOMPARE(leftOvers(*set).join(u' '), QString());
}

void tst_Restore::backupFailingPartWayLeavesNoFile_data()
{
    QTest::addColumn<bool>("onServer");
    QTest::newRow("embedded, the file may not grow") << false;
    QTest::newRow("server, killed while it streams") << true;
}

// A backup cut off part way leaves no file under the chosen name, and an earlier one there
// stays as it was.
void tst_Restore::backupFailingPartWayLeavesNoFile()
{
    QFETCH(bool, onServer);
    std::unique_ptr<SetUnderTest> set;
    if (!setUp(onServer, &set))
        return;
    QTemporaryDir files;
    const QString target = QDir(files.path()).filePath(QStringLiteral("set.VmBak"));
    QVERIFY(testsupport::writeBytes(target, "an earlier backup"));
    TAdminFailure failure;
    bool done = false;
    if (onServer) {
        const QString partial = target + QStringLiteral(".part");
        WhenReady killer([&] { return QFileInfo(partial).size() > 32 * 1024; },
                         [&] { m_fb->kill(); });
        done = set->admin->BackupZangTao(Folder, target, &failure);
        QVERIFY2(killer.stop(), "the backup ended before the watcher saw it");
    } else {
        // The engine writes the backup itself here; the file system refuses to let it grow.
        // A client keeps the set open, so that the engine's files for it exist at their size
        // before the limit applies.
        platform::db::Database client;
        QString why;
        QVERIFY2(client.attach(set->location(), {}, &why), qPrintable(why));
        testsupport::FileSizeLimit limit(64 * 1024);
        QVERIFY2(limit.isSet(), "cannot limit the file size");
        done = set->admin->BackupZangTao(Folder, target, &failure);
    }
    QVERIFY2(!done, "a backup that was cut off succeeded");
    QCOMPARE(failure.ErrNo, TZangTaoGuanLi::ErrNoBackup);
    QCOMPARE(testsupport::readBytes(target), QByteArray("an earlier backup"));
    QCOMPARE(QDir(files.path()).entryList(QDir::Files), QStringList{QStringLiteral("set.VmBak")});
}

// The second pass cannot write over the set's database, but the server is there: the
// checked copy is put in place at once, and the notice says so.  The set's database belongs
// to SYSDBA here, so the set's user may not replace it; SYSDBA drops it once the mending has
// begun (the copy's backup appears beside the marker), which lets the copy in.
void tst_Restore::secondPassFailureMendedAtOnce()
{
    std::unique_ptr<SetUnderTest> set;
    if (!setUp(true, &set))
        return;
    QString why;
    QString atBackup;
    QVERIFY2(set->backUpGood(&atBackup, &why), qPrintable(why));
    const QString good = set->goodBackup();
    platform::db::ConnectOptions sysdba = set->db.Options;
    sysdba.user = QStringLiteral("SYSDBA");
    sysdba.password = m_fb->sysdbaPassword();
    {
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QVERIFY2(platform::db::restoreFromDevice(in, set->location(), sysdba, true, &why),
                 qPrintable(why));
        platform::db::Database db;
        QVERIFY2(db.attach(set->location(), sysdba, &why) &&
                     db.execute(QStringLiteral("delete from wldwzl"), {}, &why),
                 qPrintable(why));
    }

    const QString stream =
        QDir(set->server->dataPath()).filePath(Folder + QStringLiteral(".restoring.stream"));
    std::atomic<bool> dropped{false};
    WhenReady owner([&] { return QFileInfo::exists(stream); },
                    [&] {
                        platform::db::Database db;
                        QString ownerWhy;
                        dropped =
                            db.attach(set->location(), sysdba, &ownerWhy) && db.drop(&ownerWhy);
                    });
    TAdminFailure failure;
    QString notice;
    const bool restored = set->admin->RestoreZangTao(Folder, good, &failure, &notice);
    owner.stop();
    QVERIFY2(dropped, "the second pass did not fail, or SYSDBA could not drop the set");
    QVERIFY2(restored, qPrintable(failure.Box));
    QVERIFY2(notice.contains(QStringLiteral("副本完成恢复")), qPrintable(notice));
    QCOMPARE(set->digest(&why), atBackup);
    QCOMPARE(leftOvers(*set).join(u' '), QString());
}

void tst_Restore::serverKilledWhileReplacingComesBack_data()
{
    QTest::addColumn<bool>("byNextRestore");
    QTest::newRow("at the next service start") << false;
    QTest::newRow("at the next restore") << true;
}

// The database server dies while the second pass writes over the set's database: the set
// fails to open, the restored data stay in the checked trial copy, and the next service start
// (the server running again) or the next restore of the set puts them in place; a start
// while the server is still away says where the data are.
void tst_Restore::serverKilledWhileReplacingComesBack()
{
    std::unique_ptr<SetUnderTest> set;
    if (!setUp(true, &set))
        return;
    QString why;
    // More rows make the second pass long enough to be caught in the middle.
    for (int round = 0; round < 6; ++round) {
        QVERIFY2(set->run(QStringLiteral("insert into spzl (id, spmc, xhgg, dw, dj, lbbh) select "
                                         "'r%1-' || id, spmc, xhgg, dw, dj, lbbh from spzl "
                                         "where id starting 'p'")
                              .arg(round),
                          &why),
                 qPrintable(why));
    }
    QString atBackup;
    QVERIFY2(set->backUpGood(&atBackup, &why), qPrintable(why));
    const QString good = set->goodBackup();
    TAdminFailure failure;
    QVERIFY(set->run(QStringLiteral("delete from wldwzl"), &why));

    // The marker appears just before the second pass; kill the server once that pass has
    // made the set's database anew and written a part of it.
    const QString dbFile = QDir(set->folderPath()).filePath(QStringLiteral("data.mdb"));
    const QString marker =
        QDir(set->server->dataPath()).filePath(Folder + QStringLiteral(".restoring"));
    WhenReady killer(
        [&, smallest = qint64(-1)]() mutable {
            if (!QFileInfo::exists(marker))
                return false;
            const qint64 size = QFileInfo(dbFile).size();
            if (smallest < 0 || size < smallest)
                smallest = size;
            return size > smallest + 256 * 1024;
        },
        [&] { m_fb->kill(); });
    const bool restored = set->admin->RestoreZangTao(Folder, good, &failure);
    QVERIFY2(killer.stop(), "the second pass ended before the watcher saw it");
    QVERIFY(!restored);
    QVERIFY2(failure.Box.startsWith(QStringLiteral("账套数据恢复失败！\n")),
             qPrintable(failure.Box));
    // Both ways of putting the set back failed, so the box names where the data are.
    QVERIFY2(failure.Box.contains(set->db.Location(Folder, QStringLiteral("data.restoring"))),
             qPrintable(failure.Box));
    QVERIFY2(failure.Box.contains(QStringLiteral("下次开启服务")), qPrintable(failure.Box));
    QVERIFY(QFileInfo::exists(marker));

    // A service start while the database server is still away keeps the marker and says
    // where the data are: on the program's standard error, and in the window under the
    // database server's refusal.
    const QString log = set->server->logFile();
    const QString trial = set->db.Location(Folder, QStringLiteral("data.restoring"));
    QVERIFY(writeSettings(*set));
    int status = 0;
    const QString err = runProgramToItsEnd(*set, &status);
    QCOMPARE(status, 3);
    QVERIFY2(err.contains(trial), qPrintable(err));
    QVERIFY(QFileInfo::exists(marker));
    testsupport::ScriptedPrompts prompts;
    const platform::ScopedPrompts scope(&prompts);
    auto w = std::make_unique<Window>(set->server->root());
    w->show();
    QVERIFY(!w->ServiceControl().IsRunning());
    auto *report = w->findChild<QLabel *>(QStringLiteral("lblDbServer"));
    QVERIFY(report && report->isVisible());
    QVERIFY2(report->text().startsWith(QStringLiteral("连接数据库服务器失败")),
             qPrintable(report->text()));
    QVERIFY2(report->text().contains(trial), qPrintable(report->text()));
    QCOMPARE(report->text().count(QStringLiteral("账套文件夹 %1 ").arg(Folder)), 1);
    QVERIFY(QFileInfo::exists(marker));

    QVERIFY2(m_fb->start(&why), qPrintable(why));
    QFETCH(bool, byNextRestore);
    if (byNextRestore) {
        // A new restore, of a file that is cut short, first puts the interrupted one's copy in
        // place (it must not overwrite the only whole copy of the data), then refuses the file.
        QByteArray bytes = testsupport::readBytes(good);
        bytes.truncate(bytes.size() / 2);
        const QString cut = QDir(set->files.path()).filePath(QStringLiteral("cut.VmBak"));
        QVERIFY(testsupport::writeBytes(cut, bytes));
        QVERIFY(!set->admin->RestoreZangTao(Folder, cut, &failure));
        QVERIFY2(failure.Box.contains(QStringLiteral("账套原有的数据没有改动")),
                 qPrintable(failure.Box));
    } else {
        // With the server back, the next start ("开启服务") restores the set from the trial
        // copy and the window says so.
        w->findChild<QPushButton *>(QStringLiteral("btn7"))->click();
        QVERIFY(w->ServiceControl().IsRunning());
        const QString said = report->text();
        QVERIFY(report->isVisible());
        QCOMPARE(said.count(u'\n'), 0);
        QVERIFY2(said.contains(QStringLiteral("账套文件夹 %1 ").arg(Folder)), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("完成恢复")), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("失败")), qPrintable(said));
        QVERIFY(set->server->logText().contains(said));
        w->ServiceControl().StopServer();
    }
    w->AskBeforeExit = false;
    w.reset();
    QVERIFY2(prompts.unexpected.isEmpty(), qPrintable(prompts.unexpected.join(u'|')));
    QCOMPARE(set->digest(&why), atBackup);
    QCOMPARE(leftOvers(*set).join(u' '), QString());
    // Nothing left to do at the start after that.
    QVERIFY(
        TZangTaoGuanLi::FinishInterruptedRestores(set->server->dataPath(), set->db, log).isEmpty());
}

QTEST_MAIN(tst_Restore)
#include "tst_restore.moc"
