/*
 * Tests the server's session table and its connection pool, with no GUI. Session tests build a
 * TServerClasses on a TMinuteTick, create sessions through login() and move time by setting the
 * tick, so nothing waits for real minutes. Pool tests run on real database files that
 * makeAccountSet() puts into a temporary folder, and the pool learns the permitted names from a
 * callback such as the one listed() returns. In those tests the leases are declared after the
 * pool, so they are destroyed, and hand back their connections, before it goes.
 */
#include "platform/db/Transaction.h"
#include "server/ServerClass.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using platform::OleVariant;

namespace {

TCommandInfo command(int id, const QString &par1 = QString())
{
    TCommandInfo c;
    c.MessageID = id;
    c.Par1 = par1;
    return c;
}

// AddSc() takes the ID by reference and fills in an empty one, so the by-value parameter doubles
// as the result: pass nothing to get a new session's ID back.
QString login(TServerClasses &table, const QString &dbDir, QString id = QString())
{
    table.AddSc(id, dbDir);
    return id;
}

// Two sessions of one account set: one causes commands, the other polls for them.
struct CauserAndListener
{
    // The order of the members matters: Table is built on Tick, and both IDs come from logins into
    // Table while the struct is being initialised.
    TMinuteTick Tick;
    TServerClasses Table{Tick};
    QString Causer = login(Table, "zt001");
    QString Listener = login(Table, "zt001");
};

} // namespace

class tst_ServerClass final : public QObject
{
    Q_OBJECT

private slots:
    // Sessions
    void newIdsAreFifteenRandomDigits();
    void sameCandidateTwiceIsFormedAgain();
    void knownIdKeepsItsSession();
    void unknownIdGetsExactlyThatSession();
    void commandsReachOnlyOtherSessionsOfTheSet();
    void queueKeepsTheNewest31();
    void excelImportIsNeverQueued();
    void pollTakesTheOldestFirst();
    void expiry_data();
    void expiry();
    void ownPollNeverExpiresItself();
    void expiryFollowsTheTick();
    void expiredOrUnknownPollAnswersNone();
    void logoutIgnoresCaseAndUnknownIds();
    void concurrentUseLosesNothing();

    // Pool
    void init();
    void simultaneousLeasesGetDifferentConnections();
    void namesDifferingInCaseShareConnections();
    void failedOpenLeavesThePoolAsItWas();
    void refusedNamesOpenNoFile_data();
    void refusedNamesOpenNoFile();
    void brokenAttachmentIsDroppedNotLentAgain();
    void statementFailureKeepsTheConnection();
    void movedLeaseReleasesOnce();

private:
    bool makeAccountSet(const QString &folder);
    TDbConSettings settings() const;
    TDbCons::FolderCheck listed(QStringList folders) const;

    // Replaced by init(); destroying the old object deletes its folder and the databases in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// ---------------------------------------------------------------------------------------------
// Sessions

void tst_ServerClass::newIdsAreFifteenRandomDigits()
{
    TMinuteTick tick;
    TServerClasses table(tick);
    QSet<QString> seen;
    const QRegularExpression shape(QStringLiteral("^[0-9]{15}$"));
    for (int i = 0; i < 200; ++i) {
        const QString id = login(table, QStringLiteral("zt001"));
        QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
        QVERIFY2(!seen.contains(id), qPrintable(id));
        seen.insert(id);
    }
    // The tick never moved and nobody polled, so no session can have expired and all 200 must
    // still be there.
    QCOMPARE(table.SessionCount(), 200);
}

void tst_ServerClass::sameCandidateTwiceIsFormedAgain()
{
    // Two logins in the same millisecond: the source repeats itself and the table asks again.
    QStringList candidates{"260101120000001", "260101120000001", "260101120000001",
                           "260101120000002"};
    TMinuteTick tick;
    // The first login draws one candidate. The second draws ...001 twice, finds it taken both
    // times, and settles on ...002. The list must then be empty, which proves exactly four draws.
    TServerClasses table(tick, [&] { return candidates.takeFirst(); });
    QCOMPARE(login(table, "zt001"), QStringLiteral("260101120000001"));
    QCOMPARE(login(table, "zt001"), QStringLiteral("260101120000002"));
    QVERIFY(candidates.isEmpty());
}

void tst_ServerClass::knownIdKeepsItsSession()
{
    TMinuteTick tick;
    TServerClasses table(tick);
    // The two spellings name one account set, so the command caused by the second session lands in
    // the queue of the first.
    const QString b = login(table, QStringLiteral("ZtB"));
    const QString other = login(table, QStringLiteral("ztb"));
    table.AddCmd(other, "ztb", command(1134, "spzl"));

    // A login into A that brings B's session ID keeps B's session as it was.
    QString again = b;
    QVERIFY(table.AddSc(again, QStringLiteral("zta")));
    QCOMPARE(again, b);
    QCOMPARE(table.SessionCount(), 2);
    const auto info = table.Session(b);
    QVERIFY(info);
    // Neither the set nor the queue may change: the session stays in ztb, not zta, and its one
    // waiting command survives the repeated login.
    QCOMPARE(info->DbDir, QStringLiteral("ztb"));
    QCOMPARE(info->PendingCommands, 1);
}

void tst_ServerClass::unknownIdGetsExactlyThatSession()
{
    TMinuteTick tick;
    TServerClasses table(tick);
    QString id = QStringLiteral("ABC123");
    QVERIFY(table.AddSc(id, QStringLiteral("ZT001")));
    // The caller's string is rewritten to the stored lower-case form, while lookups accept any
    // case.
    QCOMPARE(id, QStringLiteral("abc123"));
    const auto info = table.Session(QStringLiteral("Abc123"));
    QVERIFY(info);
    QCOMPARE(info->DbDir, QStringLiteral("zt001"));
}

void tst_ServerClass::commandsReachOnlyOtherSessionsOfTheSet()
{
    TMinuteTick tick;
    TServerClasses table(tick);
    const QString causer = login(table, "zt001");
    const QString sameSet = login(table, "ZT001");
    const QString otherSet = login(table, "zt002");

    // "zt001", "ZT001" and "Zt001" are one set here. The causer belongs to it too but must not get
    // its own command back.
    QVERIFY(table.AddCmd(causer.toUpper(), QStringLiteral("Zt001"), command(1135, "x")));
    QCOMPARE(table.GetCmd(causer).MessageID, cmd::None);
    QCOMPARE(table.GetCmd(otherSet).MessageID, cmd::None);
    const TCommandInfo got = table.GetCmd(sameSet);
    QCOMPARE(got.MessageID, 1135);
    QCOMPARE(got.Par1, OleVariant(QStringLiteral("x")));
    // A poll removes what it returns, so the second one finds the queue empty.
    QCOMPARE(table.GetCmd(sameSet).MessageID, cmd::None);
}

void tst_ServerClass::queueKeepsTheNewest31()
{
    CauserAndListener s;
    // 32 commands are one more than the queue holds, which leaves numbers 2 to 32, 31 in all.
    for (int i = 1; i <= 32; ++i)
        s.Table.AddCmd(s.Causer, "zt001", command(1134, QString::number(i)));
    QCOMPARE(s.Table.Session(s.Listener)->PendingCommands, TServerClasses::MaxQueuedCommands);
    // The first one was pushed out; the rest arrive in order.
    for (int i = 2; i <= 32; ++i)
        QCOMPARE(s.Table.GetCmd(s.Listener).Par1, OleVariant(QString::number(i)));
    QCOMPARE(s.Table.GetCmd(s.Listener).MessageID, cmd::None);
}

void tst_ServerClass::excelImportIsNeverQueued()
{
    CauserAndListener s;
    // AddCmd() reports success although nothing is queued, so its result does not tell a caller
    // whether a command will be delivered.
    QVERIFY(s.Table.AddCmd(s.Causer, "zt001", command(cmd::ExcelImported, "spzl")));
    QCOMPARE(s.Table.Session(s.Listener)->PendingCommands, 0);
    QCOMPARE(s.Table.GetCmd(s.Listener).MessageID, cmd::None);
}

void tst_ServerClass::pollTakesTheOldestFirst()
{
    CauserAndListener s;
    // Carries more than an ID and one parameter, because the record is compared as a whole with
    // what the poll returns.
    TCommandInfo full = command(1134, "spzl");
    full.Par2 = QStringLiteral("p2");
    full.NeiRon = OleVariant::array({QStringLiteral("<DATAPACKET/>")});
    full.CtrlFormHandle = 77;
    s.Table.AddCmd(s.Causer, "zt001", full);
    s.Table.AddCmd(s.Causer, "zt001", command(1136));
    QCOMPARE(s.Table.GetCmd(s.Listener), full);
    QCOMPARE(s.Table.GetCmd(s.Listener).MessageID, 1136);
}

// Each row gives the tick of the last use, the tick of the poll and whether the session survives.
// It is freed when last use + 10 is below the current tick.
void tst_ServerClass::expiry_data()
{
    QTest::addColumn<uint>("lastUsed");
    QTest::addColumn<uint>("now");
    QTest::addColumn<bool>("alive");
    QTest::newRow("4+10 < 15 is freed") << 4u << 15u << false;
    QTest::newRow("5+10 = 15 stays") << 5u << 15u << true;
    QTest::newRow("just created") << 15u << 15u << true;
    QTest::newRow("idle from tick 0") << 0u << 11u << false;
    // 0xFFFFFFF8 + 10 does not fit into 32 bits. Wrapped round to 2 it would be below 0xFFFFFFFF
    // and free a session idle for only 7 ticks, so the sum must not wrap.
    QTest::newRow("near the top of the counter") << 0xFFFFFFF8u << 0xFFFFFFFFu << true;
}

void tst_ServerClass::expiry()
{
    QFETCH(uint, lastUsed);
    QFETCH(uint, now);
    QFETCH(bool, alive);
    TMinuteTick tick;
    TServerClasses table(tick);
    tick.Set(lastUsed);
    const QString idle = login(table, "zt001");
    tick.Set(now);
    const QString poller = login(table, "zt002");
    // The sweep is done by the poll of a session in another account set: expiry is not limited to
    // the poller's own set. The poller itself logged in at the current tick and so is not idle.
    table.GetCmd(poller);
    QCOMPARE(bool(table.Session(idle)), alive);
    QVERIFY(table.Session(poller));
}

void tst_ServerClass::ownPollNeverExpiresItself()
{
    TMinuteTick tick;
    TServerClasses table(tick);
    const QString id = login(table, "zt001");
    // The session was last used at 0, and 0 + 10 is far below 1000. It survives only because its
    // own poll counts as a use before it could be judged idle.
    tick.Set(1000);
    QCOMPARE(table.GetCmd(id).MessageID, cmd::None);
    const auto info = table.Session(id);
    QVERIFY(info);
    QCOMPARE(info->LastUseTime, 1000u);
}

void tst_ServerClass::expiryFollowsTheTick()
{
    TMinuteTick tick;
    TServerClasses table(tick);
    const QString idle = login(table, "zt001");
    tick.Set(5);
    const QString poller = login(table, "zt001");
    // At this tick the first poll moves the poller's last use from 5 to 10, which the later steps
    // build on.
    tick.Set(10);
    for (int i = 0; i < 3; ++i) {
        table.GetCmd(poller);
        QVERIFY(table.Session(idle)); // 0 + 10 is not below 10
    }
    // Tick 11: 0 + 10 is below 11, so the idle session goes, while the poller, last used at 10,
    // stays.
    tick.Advance();
    table.GetCmd(QStringLiteral("unknown")); // any poll expires, even one of no session
    QVERIFY(!table.Session(idle));
    QVERIFY(table.Session(poller));
    // The idle session, polling itself at last, is not revived.
    QCOMPARE(table.GetCmd(idle).MessageID, cmd::None);
    QCOMPARE(table.SessionCount(), 1);
    // Going back and forth, every poll still sees the idleness of its tick.
    tick.Set(20);
    table.GetCmd(QStringLiteral("unknown"));
    QVERIFY(table.Session(poller)); // last polled at 10: 10 + 10 is not below 20
    // The last use, 10, now lies ahead of the clock. Judging by the unsigned difference 3 - 10
    // would give a huge idle time and free the session; 10 + 10 is simply not below 3.
    tick.Set(3);
    table.GetCmd(QStringLiteral("unknown"));
    QVERIFY(table.Session(poller));
    // The polls with an unknown ID did not refresh the poller, so it still counts from 10, and 20
    // is below 21.
    tick.Set(21);
    table.GetCmd(QStringLiteral("unknown"));
    QVERIFY(!table.Session(poller));
}

void tst_ServerClass::expiredOrUnknownPollAnswersNone()
{
    TMinuteTick tick;
    TServerClasses table(tick);
    const QString gone = login(table, "zt001");
    const QString causer = login(table, "zt001");
    table.AddCmd(causer, "zt001", command(1134));
    // Both sessions were last used at 0 and are overdue at 20, but the causer polls and thereby
    // saves itself.
    tick.Set(20);
    table.GetCmd(causer); // expires `gone` and its queue
    QVERIFY(!table.Session(gone));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(table.GetCmd(gone).MessageID, cmd::None);
        QCOMPARE(table.GetCmd(QStringLiteral("999999999999999")).MessageID, cmd::None);
    }
    // The poll of an unknown ID neither revives nor creates a session.
    QCOMPARE(table.SessionCount(), 1);
}

void tst_ServerClass::logoutIgnoresCaseAndUnknownIds()
{
    TMinuteTick tick;
    TServerClasses table(tick);
    QString id = QStringLiteral("abcdef");
    table.AddSc(id, "zt001");
    // Logging out an unknown ID also answers true, so the session count is what shows that nobody
    // else was removed.
    QVERIFY(table.FreeSc(QStringLiteral("nobody")));
    QCOMPARE(table.SessionCount(), 1);
    QVERIFY(table.FreeSc(QStringLiteral("ABCDEF")));
    QCOMPARE(table.SessionCount(), 0);
    QVERIFY(table.FreeSc(QStringLiteral("abcdef")));
    // The freed slot is taken by the next session.
    login(table, "zt001");
    QCOMPARE(table.SessionCount(), 1);
}

void tst_ServerClass::concurrentUseLosesNothing()
{
    // Writers, pollers, logins and logouts at once: every command queued for the listener
    // arrives exactly once and in each writer's order.
    TMinuteTick tick;
    // The tick stays where it is throughout, so no session expires during the run and the listener
    // can be looked up at any time.
    TServerClasses table(tick);
    const QString listener = login(table, "zt001");
    constexpr int writers = 4;
    constexpr int perWriter = 2000;
    std::vector<std::thread> threads;
    std::vector<QString> causers;
    for (int w = 0; w < writers; ++w)
        causers.push_back(login(table, "zt001"));
    std::atomic<bool> writing = true;
    // Needs no lock: only the poller thread touches it until that thread has been joined.
    QList<TCommandInfo> received;
    std::thread poller([&] {
        // A queue holds 31 at most, so the listener polls while the writers work; writers
        // pace themselves by the listener's backlog.
        for (;;) {
            // Read the flag before polling: an empty answer after the writers were done
            // means nothing more can come, whereas one read before could miss their last adds.
            const bool writersDone = !writing.load();
            const TCommandInfo c = table.GetCmd(listener);
            if (c.MessageID != cmd::None)
                received.append(c);
            else if (writersDone)
                break;
        }
    });
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < perWriter; ++i) {
                // Each of the four writers may see 20 waiting and then add one, so the queue
                // reaches 24 at most. That is below 31, where the oldest would be pushed out and
                // the count at the end would fail.
                while (table.Session(listener)->PendingCommands > 20)
                    std::this_thread::yield();
                // The ID tells the writer and Par1 its running number, so the order can be checked
                // for each writer separately.
                table.AddCmd(causers[w], "zt001", command(1134 + w, QString::number(i)));
                // Creates and frees sessions amid the traffic. They belong to another set, so the
                // writers' commands never go to them.
                QString churn;
                table.AddSc(churn, "zt009");
                table.FreeSc(churn);
            }
        });
    }
    for (auto &t : threads)
        t.join();
    // Cleared only after all writers are joined. The poller may then treat an empty answer as the
    // end, and must be joined itself before its results are read.
    writing = false;
    poller.join();
    QCOMPARE(received.size(), writers * perWriter);
    // Holds the number expected next from each writer. A command 1136 with "5" comes from writer 2
    // and is right only if next[2] is 5, so a lost, doubled or swapped command shows up at once.
    std::vector<int> next(writers, 0);
    for (const TCommandInfo &c : received) {
        const int w = c.MessageID - 1134;
        QCOMPARE(c.Par1.toString().toInt(), next[w]);
        ++next[w];
    }
}

// ---------------------------------------------------------------------------------------------
// Pool

void tst_ServerClass::init()
{
    // Qt Test calls this before every test function and every data row, so no test sees the
    // databases or the log of another.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Makes <folder>/data.mdb with one empty table t and detaches again, leaving it to the pool to
// open the file by itself.
bool tst_ServerClass::makeAccountSet(const QString &folder)
{
    const QString path = QDir(m_dir->path()).filePath(folder + "/data.mdb");
    QDir().mkpath(QFileInfo(path).path());
    platform::db::Database db;
    QString error;
    if (!db.create(path, {}, &error)) {
        qWarning() << error;
        return false;
    }
    return db.execute(QStringLiteral("create table t (v integer)"), {}, &error) && db.detach();
}

TDbConSettings tst_ServerClass::settings() const
{
    TDbConSettings s;
    s.DataPath = m_dir->path();
    // The log lies in the temporary folder too, so a test reads only what its own pool wrote.
    s.LogFile = QDir(m_dir->path()).filePath("Log.txt");
    return s;
}

TDbCons::FolderCheck tst_ServerClass::listed(QStringList folders) const
{
    // The list is captured by value because the pool calls this function long after listed() has
    // returned. It answers in the list's own spelling: asked for "ZT001" it gives "zt001".
    return [folders](const QString &name) -> std::optional<QString> {
        for (const QString &f : folders) {
            if (f.compare(name, Qt::CaseInsensitive) == 0)
                return f;
        }
        return std::nullopt;
    };
}

void tst_ServerClass::simultaneousLeasesGetDifferentConnections()
{
    QVERIFY(makeAccountSet("zt001"));
    TDbCons pool(settings(), listed({"zt001"}));
    TDbConLease a, b, c;
    QVERIFY(pool.GetCon("zt001", a));
    QVERIFY(pool.GetCon("zt001", b));
    QVERIFY(a.Get() != b.Get());
    QVERIFY(a.Get()->Used.load());
    TDbCon *first = a.Get();
    a.Release();
    b.Release();
    QVERIFY(!first->Used.load());
    QVERIFY(pool.GetCon("zt001", c));
    // With both connections free again the first is lent once more, and the count of 2 shows that
    // no third was opened.
    QCOMPARE(c.Get(), first);
    QCOMPARE(pool.Count(), 2);
    // Leases taken on other threads see the flags cleared here.
    c.Release();
    std::vector<std::thread> threads;
    std::atomic<int> ok = 0;
    // Eight threads with one lease each at a time need at most eight connections. The lease ends
    // with each pass of the inner loop, and 8 * 20 passes must give 160 successes.
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            for (int k = 0; k < 20; ++k) {
                TDbConLease lease;
                if (pool.GetCon("zt001", lease) &&
                    lease.Database().query("select 1 from rdb$database", {}, nullptr))
                    ++ok;
            }
        });
    }
    for (auto &t : threads)
        t.join();
    QCOMPARE(ok.load(), 160);
    QVERIFY(pool.Count() <= 8);
}

void tst_ServerClass::namesDifferingInCaseShareConnections()
{
    QVERIFY(makeAccountSet("zt001"));
    TDbCons pool(settings(), listed({"zt001"}));
    TDbCon *first = nullptr;
    {
        TDbConLease lease;
        QVERIFY(pool.GetCon("ZT001", lease));
        // Kept only to compare addresses; the pool still holds the connection after the lease has
        // ended.
        first = lease.Get();
        QCOMPARE(lease.DbDir(), QStringLiteral("zt001"));
    }
    TDbConLease again;
    QVERIFY(pool.GetCon("Zt001", again));
    QCOMPARE(again.Get(), first);
    QCOMPARE(pool.Count("zT001"), 1);
}

void tst_ServerClass::failedOpenLeavesThePoolAsItWas()
{
    QVERIFY(makeAccountSet("zt001"));
    TDbCons pool(settings(), listed({"zt001", "zt002"}));
    // Stays leased during the failure, so the count of 1 below is this connection and shows it was
    // left alone.
    TDbConLease held;
    QVERIFY(pool.GetCon("zt001", held));
    TDbConLease lease;
    QString error;
    // Listed, but its database is missing: nothing is leased, the entry is discarded.
    QVERIFY(!pool.GetCon("zt002", lease, &error));
    QVERIFY(!lease);
    QVERIFY(!error.isEmpty());
    QCOMPARE(pool.Count(), 1);
    QCOMPARE(pool.Count("zt002"), 0);
    // Opening must not create a missing database as a side effect.
    QVERIFY(!QFile::exists(QDir(m_dir->path()).filePath("zt002/data.mdb")));
    QFile log(settings().LogFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(log.readAll()).contains("201101191445"));
    // Every attempt tries again.
    QVERIFY(makeAccountSet("zt002"));
    QVERIFY(pool.GetCon("zt002", lease));
}

void tst_ServerClass::refusedNamesOpenNoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "";
    QTest::newRow("parent") << "..";
    QTest::newRow("dot") << ".";
    QTest::newRow("relative path") << "../zt001";
    QTest::newRow("nested path") << "zt001/../zt001";
    QTest::newRow("absolute path") << "/tmp";
    QTest::newRow("trailing blank") << "zt001 ";
    QTest::newRow("backslash") << "zt001\\";
    QTest::newRow("not letters") << "zt_01";
    QTest::newRow("non-ascii letter") << QString::fromUtf8("zt\xC3\xA9");
    QTest::newRow("not in the list") << "zt003";
}

void tst_ServerClass::refusedNamesOpenNoFile()
{
    QFETCH(QString, name);
    // Databases wait at every place a careless path join could reach.
    QVERIFY(makeAccountSet("zt001"));
    QVERIFY(makeAccountSet("zt003"));
    TDbConSettings s = settings();
    // The data folder is moved one level down so that wrong paths lead to real files: ".." to
    // data.mdb beside it, "../zt001" to the set made above, "." or an empty name to data.mdb
    // inside it. A refusal therefore cannot come from a file that happens to be missing.
    s.DataPath = QDir(m_dir->path()).filePath("data");
    QDir().mkpath(s.DataPath);
    QVERIFY(QFile::copy(QDir(m_dir->path()).filePath("zt001/data.mdb"),
                        QDir(m_dir->path()).filePath("data.mdb")));
    QVERIFY(QFile::copy(QDir(m_dir->path()).filePath("zt001/data.mdb"),
                        QDir(s.DataPath).filePath("data.mdb")));
    QDir().mkpath(QDir(s.DataPath).filePath("zt001"));
    QVERIFY(QFile::copy(QDir(m_dir->path()).filePath("zt001/data.mdb"),
                        QDir(s.DataPath).filePath("zt001/data.mdb")));
    QDir().mkpath(QDir(s.DataPath).filePath("zt003"));
    QVERIFY(QFile::copy(QDir(m_dir->path()).filePath("zt001/data.mdb"),
                        QDir(s.DataPath).filePath("zt003/data.mdb")));
    // zt003 has a database but is not in the list.
    QStringList asked;
    TDbCons pool(s, [&](const QString &n) -> std::optional<QString> {
        asked << n;
        if (n.compare("zt001", Qt::CaseInsensitive) == 0)
            return QStringLiteral("zt001");
        return std::nullopt;
    });
    TDbConLease lease;
    QString error;
    QVERIFY(!pool.GetCon(name, lease, &error));
    QVERIFY(!lease);
    QCOMPARE(pool.Count(), 0);
    // Names that are not plain never even reach the list.
    if (!TDbCons::IsPlainFolderName(name))
        QVERIFY(asked.isEmpty());
    // The same pool still opens the permitted name, so the refusal was due to the name and not to
    // the setup.
    QVERIFY(pool.GetCon("zt001", lease));
}

void tst_ServerClass::brokenAttachmentIsDroppedNotLentAgain()
{
    QVERIFY(makeAccountSet("zt001"));
    TDbCons pool(settings(), listed({"zt001"}));
    TDbConLease lease;
    QVERIFY(pool.GetCon("zt001", lease));
    QString error;
    // Asks the leased connection for its own attachment ID, which the second attachment needs in
    // order to end exactly this one.
    const auto me =
        lease.Database().query("select current_connection from rdb$database", {}, &error);
    QVERIFY2(me, qPrintable(error));
    const qint64 attachmentId = me->value(0, 0).toInt64();
    TDbCon *broken = lease.Get();

    // Another attachment ends ours, as a server restart or an administrator would.
    platform::db::Database admin;
    QVERIFY2(admin.attach(QDir(m_dir->path()).filePath("zt001/data.mdb"), {}, &error),
             qPrintable(error));
    QVERIFY2(admin.execute("delete from mon$attachments where mon$attachment_id = ?",
                           {OleVariant(attachmentId)}, &error),
             qPrintable(error));

    // Both starting the transaction and running the query can hit the dead attachment, so both
    // stand inside the try.
    try {
        platform::db::Transaction tr(lease.Database(), platform::db::TransactionMode::ReadOnly);
        tr.query("select count(*) from t");
        QFAIL("the ended attachment still answered");
    } catch (const platform::db::DbError &e) {
        // False means the connection is finished; after the release the pool no longer counts it.
        QVERIFY(!lease.NoteFailure(e));
    }
    lease.Release();
    QCOMPARE(pool.Count(), 0);

    TDbConLease fresh;
    QVERIFY(pool.GetCon("zt001", fresh));
    QVERIFY(fresh.Database().query("select count(*) from t", {}, &error));
    // Not compared with the fresh connection: a new object may get the address of a deleted one,
    // so the pool's count is the proof.
    Q_UNUSED(broken);
}

void tst_ServerClass::statementFailureKeepsTheConnection()
{
    QVERIFY(makeAccountSet("zt001"));
    TDbCons pool(settings(), listed({"zt001"}));
    TDbCon *con = nullptr;
    {
        TDbConLease lease;
        QVERIFY(pool.GetCon("zt001", lease));
        con = lease.Get();
        try {
            platform::db::Transaction tr(lease.Database());
            tr.query("select nothing from nowhere");
            QFAIL("a bad query ran");
        } catch (const platform::db::DbError &e) {
            // True means only the statement failed. The transaction has already been destroyed
            // when the handler runs, and the lease then returns a usable connection.
            QVERIFY(lease.NoteFailure(e));
        }
    }
    TDbConLease again;
    QVERIFY(pool.GetCon("zt001", again));
    QCOMPARE(again.Get(), con);
}

void tst_ServerClass::movedLeaseReleasesOnce()
{
    QVERIFY(makeAccountSet("zt001"));
    TDbCons pool(settings(), listed({"zt001"}));
    TDbConLease outer;
    {
        TDbConLease inner;
        QVERIFY(pool.GetCon("zt001", inner));
        // The connection passes to outer and inner is left empty, so the end of the block must not
        // mark it as free.
        outer = std::move(inner);
        QVERIFY(!inner);
    }
    QVERIFY(outer.Get()->Used.load());
    TDbConLease second;
    QVERIFY(pool.GetCon("zt001", second));
    // Had the flag been cleared by inner, the pool would lend the same connection twice.
    QVERIFY(second.Get() != outer.Get());
    TDbCon *kept = outer.Get();
    // Assigning an empty lease gives back the connection held until then.
    outer = TDbConLease();
    QVERIFY(!kept->Used.load());
}

QTEST_GUILESS_MAIN(tst_ServerClass)
#include "tst_serverclass.moc"
